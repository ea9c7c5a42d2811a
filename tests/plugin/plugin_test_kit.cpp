/*
 * Wraps the plugin's entry point in a Vst2Host and adds measurements on what it renders.
 * PluginInHost creates the plugin through PluginEntry, keeps a pointer to the CVQ6Vst behind the
 * host's AEffect, and drives it with note messages sent into the host followed by Render calls.
 * The header's Left and Right read the rendered output back from the host. The free functions take
 * those buffers: RMS over a range, checks for non-finite and subnormal samples, the first loud
 * sample, a 16-bit WAV writer and a level and brightness fingerprint. SendMidiMessage goes
 * straight to an AEffect's dispatcher, without the host.
 */
#include "tests/plugin/plugin_test_kit.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace VQ6::test {

// Creation failure throws with the host's load error, so a PluginInHost always holds a plugin.
// When open is set, the order is effOpen, then the rate and block size, then resume.
PluginInHost::PluginInHost(float rate, int blockSize, bool open)
{
    if (!host.Create(&PluginEntry))
        throw std::runtime_error("the plugin was not created: " + host.LoadError());
    // fromAEffect returns the AudioEffect behind the host's AEffect, and it is cast to the
    // plugin's own class for Plugin().
    plugin_ = static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(host.Effect()));
    if (open)
    {
        host.Dispatch(effOpen);
        host.SetSampleRate(rate);
        host.SetBlockSize(blockSize);
        host.Resume();
    }
}

PluginInHost::~PluginInHost()
{
    host.Close();
}

void PluginInHost::Render(int frames)
{
    host.Process(frames);
}

void PluginInHost::NoteOn(int note, int velocity, int offset)
{
    // The status 0x90 is a note-on on the first MIDI channel; the offset goes in the message's
    // first field.
    host.SendMidi({{offset, 0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)}});
}

void PluginInHost::NoteOff(int note, int offset)
{
    // The status 0x80 is a note-off on the first channel, with release velocity 0.
    host.SendMidi({{offset, 0x80, static_cast<uint8_t>(note), 0}});
}

// to is clamped to the buffer size, so the default SIZE_MAX means the end. An empty or inverted
// range gives 0 rather than dividing by zero.
double Rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    if (to > x.size())
        to = x.size();
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

bool AllFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool AnyDenormal(const std::vector<float>& x)
{
    for (float v : x)
        if (std::fpclassify(v) == FP_SUBNORMAL)
            return true;
    return false;
}

// The index is returned as a signed long so that -1 can mean that no sample is above the
// threshold.
long FirstAbove(const std::vector<float>& x, float threshold)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return static_cast<long>(i);
    return -1;
}

void WriteStereoWav(const std::filesystem::path& path, const std::vector<float>& left,
                    const std::vector<float>& right, uint32_t sampleRate)
{
    // The header describes 16-bit PCM in two channels: 4 bytes per frame, a byte rate of rate × 4,
    // and a RIFF size of 36 plus the data bytes. For example, 48000 frames give 192000 data bytes
    // and a RIFF size of 192036.
    std::ofstream out(path, std::ios::binary);
    const auto frames = static_cast<uint32_t>(left.size());
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 4);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(sampleRate);
    u32(sampleRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(frames * 4);
    // Samples are interleaved left then right, clamped to [-1, 1] and scaled by 32767: 1.0 becomes
    // 32767, -1.0 becomes -32767 and 0.5 rounds to 16384.
    for (uint32_t i = 0; i < frames; ++i)
        for (float v : {left[i], right[i]})
            u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
}

std::vector<double> LevelAndBrightness(const std::vector<float>& left, const std::vector<float>& right,
                                       float sampleRate)
{
    std::vector<double> f;
    // A frame is a fiftieth of a second, 960 samples at 48 kHz. Only whole frames are measured,
    // and a shorter tail is dropped. Each frame adds two values: the level, then the brightness.
    const std::size_t frame = static_cast<std::size_t>(sampleRate / 50);
    for (std::size_t at = 0; at + frame <= left.size(); at += frame)
    {
        double sum = 0.0;
        int crossings = 0;
        // previous restarts at 0 in every frame, so a frame whose first sample is negative counts
        // a crossing at that sample.
        float previous = 0.0f;
        for (std::size_t i = at; i < at + frame; ++i)
        {
            const float mid = 0.5f * (left[i] + right[i]);
            sum += static_cast<double>(mid) * mid;
            if ((mid >= 0.0f) != (previous >= 0.0f))
                ++crossings;
            previous = mid;
        }
        // The 1e-10 keeps log10 finite on silence, putting the floor at -100 dB.
        f.push_back(10.0 * std::log10(sum / static_cast<double>(frame) + 1e-10));
        f.push_back(crossings / 4.0);
    }
    return f;
}

void SendMidiMessage(AEffect* effect, int status, int data1, int data2)
{
    // Value-initialised, so deltaFrames and every field not set below are 0.
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    // Laid out like the head of VstEvents with room for a single event pointer, so the list lives
    // on the stack for the one dispatcher call.
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[1];
    } list{1, 0, {reinterpret_cast<VstEvent*>(&event)}};
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f);
}

}  // namespace VQ6::test
