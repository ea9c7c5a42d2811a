// A small VST 2.4 host for tests: loads a plugin library, records what the
// plugin asks of its host, and drives it the way a host does (dispatcher
// calls, MIDI with sample offsets, block processing, chunks).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/vst2_abi.h"

namespace brevilon::test {

// One call the plugin made to the host callback.
struct HostCall
{
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    std::string text;        // the string argument of opcodes that pass one (canDo)
    std::thread::id thread;  // the thread the plugin called from
};

struct MidiMessage
{
    int offset = 0;          // sample offset inside the block
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

class Vst2Host
{
public:
    Vst2Host();
    ~Vst2Host();

    Vst2Host(const Vst2Host&) = delete;
    Vst2Host& operator=(const Vst2Host&) = delete;

    // What the host answers.
    VstIntPtr hostVersion = 2400;
    std::string hostVendor = "Brevilon Test";
    std::string hostProduct = "Vst2TestHost";
    VstInt32 hostVendorVersion = 1;
    std::map<std::string, VstIntPtr> canDoAnswers{{"sizeWindow", 1}};
    bool timeInfoValid = false;
    VstTimeInfo timeInfo{};
    VstIntPtr sizeWindowAnswer = 1;
    VstIntPtr vendorSpecificAnswer = 0;

    // Loading. Load() opens the library and calls its entry point
    // ("VSTPluginMain", else "main"); false when either step fails.
    bool Load(const std::string& libraryPath);
    // Uses an entry point already in this process (for plugins linked in).
    bool Create(AEffect* (*entry)(audioMasterCallback));
    void Close();            // effClose; the plugin object is gone afterwards
    AEffect* Effect() const { return effect_; }
    const std::string& LoadError() const { return error_; }

    // Host -> plugin.
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    void Open();                                  // effOpen, sample rate, block size, resume
    void SetSampleRate(float rate);
    void SetBlockSize(int frames);
    void Resume();
    void Suspend();
    void SetParameter(int index, float value);
    float GetParameter(int index);
    std::string ParamString(VstInt32 opcode, int index);  // label, display or name
    std::string StringOf(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0);
    std::vector<uint8_t> GetChunk(bool preset);
    VstIntPtr SetChunk(const std::vector<uint8_t>& data, bool preset);

    // Sends MIDI for the next block; the events stay valid until the next call.
    VstIntPtr SendMidi(const std::vector<MidiMessage>& messages);
    VstIntPtr SendSysex(int offset, const std::vector<uint8_t>& dump);

    // Runs processReplacing for `frames` samples with silent inputs; the
    // outputs are kept per channel.
    void Process(int frames);
    const std::vector<float>& Output(int channel) const { return outputs_.at(channel); }

    // What the plugin asked of the host, in order.
    std::vector<HostCall> calls;
    std::vector<HostCall> CallsWith(VstInt32 opcode) const;
    // Runs `fn` inside the callback whenever the plugin calls `opcode`, before
    // the host answers (e.g. to read a parameter back while it is automated).
    void OnCall(VstInt32 opcode, std::function<void(const HostCall&)> fn);

private:
    static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt);
    VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // The plugin calls from the audio and the GUI threads at once.
    std::mutex callsMutex_;
    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    std::string error_;
    float sampleRate_ = 44100.0f;
    int blockSize_ = 512;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<VstMidiEvent> midi_;
    VstMidiSysexEvent sysex_{};
    std::vector<uint8_t> sysexData_;
    std::vector<uint8_t> eventsStorage_;
    std::vector<std::pair<VstInt32, std::function<void(const HostCall&)>>> hooks_;
};

}  // namespace brevilon::test
