// A tiny instrument built on our VST 2.4 base, used to prove the base and the
// test host: four parameters, two programs kept as chunks, and audio that
// shows where MIDI arrived (an impulse at each note-on's sample offset).
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/vst2/audioeffect.h"

namespace {

// These sizes fix the per-program parameter and name tables and the note buffer; note-ons beyond
// kMaxNotes in one block are dropped.
constexpr int kNumParams = 4;
constexpr int kNumPrograms = 2;
constexpr int kMaxNotes = 256;

// Vendor-specific requests the tests send to make the probe call its host.
enum ProbeRequest
{
    kAutomate = 1,      // value = parameter, opt = new value
    kAskTempo = 2,      // returns the tempo x 1000 from getTimeInfo, or -1
    kEditGesture = 3,   // beginEdit(value), automate, endEdit(value)
    kAskHostProduct = 4, // copies the host's product string into ptr
    kAskSuspends = 5,    // how many times the host switched the probe off
    kAskResumes = 6,     // how many times the host switched the probe on
    kAskSwitchedOn = 7   // 1 while the probe is switched on
};

// Parameters live per program in params_[curProgram], so a program change swaps the whole value
// set. processEvents records note-ons and the next processReplacing turns each into one sample on
// the left channel, while the right channel carries parameter 0 as a constant. The suspend and
// resume counters are read back through vendorSpecific.
class Probe : public AudioEffectX
{
public:
    // The base receives the program and parameter counts, and the setters below fill the AEffect
    // the host reads: ID, no inputs, two outputs, replacing processing, synth, and programs as
    // chunks.
    explicit Probe(audioMasterCallback master) : AudioEffectX(master, kNumPrograms, kNumParams)
    {
        setUniqueID(CCONST('P', 'r', 'b', '1'));
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing();
        isSynth();
        programsAreChunks();
        // Only the names are set here; the member initialisers start every parameter at 0 in both
        // programs.
        std::strcpy(names_[0], "First");
        std::strcpy(names_[1], "Second");
    }

    // Indexes outside 0..3 are ignored, so nothing is written past the table.
    void setParameter(VstInt32 index, float value) override
    {
        if (index >= 0 && index < kNumParams)
            params_[curProgram][index] = value;
    }
    float getParameter(VstInt32 index) override
    {
        return (index >= 0 && index < kNumParams) ? params_[curProgram][index] : 0.0f;
    }
    void getParameterName(VstInt32 index, char* text) override
    {
        static const char* const names[kNumParams] = {"Gain", "Tone", "Width", "Mix"};
        std::strcpy(text, (index >= 0 && index < kNumParams) ? names[index] : "");
    }
    void getParameterLabel(VstInt32, char* text) override { std::strcpy(text, "%"); }
    void getParameterDisplay(VstInt32 index, char* text) override
    {
        // Rounds to the nearest percent by adding 0.5 before truncating: 0.25 gives 25.5, which
        // prints as 25.
        const int percent = static_cast<int>(getParameter(index) * 100.0f + 0.5f);
        std::snprintf(text, kVstMaxParamStrLen, "%d", percent);
    }

    void setProgramName(char* name) override
    {
        // strncpy leaves the copy unterminated when the source fills all kVstMaxProgNameLen-1
        // bytes, so the last byte is set to 0 explicitly.
        std::strncpy(names_[curProgram], name, kVstMaxProgNameLen - 1);
        names_[curProgram][kVstMaxProgNameLen - 1] = 0;
    }
    void getProgramName(char* name) override { std::strcpy(name, names_[curProgram]); }
    bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override
    {
        if (index < 0 || index >= kNumPrograms)
            return false;
        std::strcpy(text, names_[index]);
        return true;
    }

    // Chunk: the current program's name and values.
    VstInt32 getChunk(void** data, bool) override
    {
        // Layout is kVstMaxProgNameLen name bytes followed by kNumParams floats. The buffer is a
        // member, so the pointer handed to the host stays valid until the next getChunk.
        chunk_.resize(kVstMaxProgNameLen + sizeof(float) * kNumParams);
        std::memcpy(chunk_.data(), names_[curProgram], kVstMaxProgNameLen);
        std::memcpy(chunk_.data() + kVstMaxProgNameLen, params_[curProgram], sizeof(float) * kNumParams);
        *data = chunk_.data();
        return static_cast<VstInt32>(chunk_.size());
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool) override
    {
        // Only the exact size getChunk produces is accepted; a null pointer or any other size
        // returns 0 and leaves the program untouched.
        if (!data || size != static_cast<VstInt32>(kVstMaxProgNameLen + sizeof(float) * kNumParams))
            return 0;
        const auto* bytes = static_cast<const char*>(data);
        std::memcpy(names_[curProgram], bytes, kVstMaxProgNameLen);
        // The stored name is terminated even if the chunk's name bytes are not.
        names_[curProgram][kVstMaxProgNameLen - 1] = 0;
        std::memcpy(params_[curProgram], bytes + kVstMaxProgNameLen, sizeof(float) * kNumParams);
        return 1;
    }

    void suspend() override
    {
        ++suspends_;
        switchedOn_ = false;
    }
    void resume() override
    {
        ++resumes_;
        switchedOn_ = true;
    }

    VstInt32 processEvents(VstEvents* events) override
    {
        VstEvent* const* const list = events->events;  // numEvents entries
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            const VstEvent* e = list[i];
            // Non-MIDI events such as sysex are skipped, and so is every event once the note
            // buffer is full.
            if (e->type != kVstMidiType || noteCount_ >= kMaxNotes)
                continue;
            const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
            // A note-on on any channel has high nibble 0x9; velocity 0 means note-off and is not
            // recorded.
            if ((m->midiData[0] & 0xF0) == 0x90 && m->midiData[2] != 0)
            {
                // deltaFrames is the sample offset inside the block rendered next; velocity is
                // scaled to 0..1, so 64 becomes 64/127.
                noteOffsets_[noteCount_] = m->deltaFrames;
                noteVelocities_[noteCount_] = static_cast<float>(m->midiData[2]) / 127.0f;
                ++noteCount_;
            }
        }
        return 1;
    }

    // Writes silence on the left and parameter 0 on the right, then puts each recorded velocity at
    // its offset, dropping offsets outside the block. Clearing noteCount_ makes events last for
    // one block only.
    void processReplacing(float**, float** outputs, VstInt32 frames) override
    {
        for (VstInt32 s = 0; s < frames; ++s)
        {
            outputs[0][s] = 0.0f;
            outputs[1][s] = params_[curProgram][0];
        }
        for (int n = 0; n < noteCount_; ++n)
            if (noteOffsets_[n] >= 0 && noteOffsets_[n] < frames)
                outputs[0][noteOffsets_[n]] = noteVelocities_[n];
        noteCount_ = 0;
    }

    bool getEffectName(char* name) override { return std::strcpy(name, "Probe"), true; }
    bool getVendorString(char* text) override { return std::strcpy(text, "Brevilon"), true; }
    bool getProductString(char* text) override { return std::strcpy(text, "Probe Plugin"), true; }
    VstInt32 getVendorVersion() override { return 1000; }
    VstInt32 canDo(char* text) override
    {
        // Only the two event-receiving capabilities are claimed; any other query answers -1.
        return (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0) ? 1 : -1;
    }
    bool getOutputProperties(VstInt32 index, VstPinProperties* p) override
    {
        // There are two output pins, indexes 0 and 1, and their labels count from 1.
        if (index < 0 || index > 1)
            return false;
        std::snprintf(p->label, sizeof p->label, "Probe %d", index + 1);
        p->flags = kVstPinIsActive | kVstPinIsStereo;
        return true;
    }

    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override
    {
        switch (index)
        {
        case kAutomate: setParameterAutomated(static_cast<VstInt32>(value), opt); return 1;
        case kAskTempo:
        {
            // Only tempo is requested. The flag is checked again because a host may return info
            // without a valid tempo; 133.5 BPM comes back as 133500.
            const VstTimeInfo* info = getTimeInfo(kVstTempoValid);
            return (info && (info->flags & kVstTempoValid)) ? static_cast<VstIntPtr>(info->tempo * 1000.0) : -1;
        }
        case kEditGesture:
            beginEdit(static_cast<VstInt32>(value));
            setParameterAutomated(static_cast<VstInt32>(value), opt);
            endEdit(static_cast<VstInt32>(value));
            return 1;
        // Returns 1 only when ptr is non-null and the host supplied a product string.
        case kAskHostProduct: return ptr && getHostProductString(static_cast<char*>(ptr)) ? 1 : 0;
        case kAskSuspends: return suspends_;
        case kAskResumes: return resumes_;
        case kAskSwitchedOn: return switchedOn_ ? 1 : 0;
        default: return 0;
        }
    }

private:
    float params_[kNumPrograms][kNumParams] = {};
    char names_[kNumPrograms][kVstMaxProgNameLen] = {};
    std::vector<char> chunk_;
    int noteOffsets_[kMaxNotes] = {};
    float noteVelocities_[kMaxNotes] = {};
    int noteCount_ = 0;
    int suspends_ = 0;
    int resumes_ = 0;
    bool switchedOn_ = false;
};

}  // namespace

// Refuses to create a plugin when there is no callback or the host reports version 0, so nothing
// is allocated in those cases. The Probe is handed out only through its AEffect.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master)
{
    if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* probe = new Probe(master);
    return probe->getAeffect();
}

// Older hosts look for "main".
extern "C" __attribute__((visibility("default"))) AEffect* ProbeLegacyMain(audioMasterCallback master)
    __asm__("main");
// The asm label above gives this function the exported symbol name main, which could not be used
// directly as a C++ function name; it only forwards to VSTPluginMain.
extern "C" AEffect* ProbeLegacyMain(audioMasterCallback master)
{
    return VSTPluginMain(master);
}
