// A VST 2.4 plugin built under the plugin library's file name, which the
// bridge tests put in the bridge's plugin folder. Its shape comes from the
// environment when an instance is created:
//   BRIDGE_PROBE_INPUTS, BRIDGE_PROBE_OUTPUTS   channel counts (default 0, 2)
//   BRIDGE_PROBE_PARAMS                         parameter count (default 8)
//   BRIDGE_PROBE_FIXED                          comma list of parameters that
//                                               cannot be automated
//   BRIDGE_PROBE_NO_INSTANCE                    the entry point returns null
//   BRIDGE_PROBE_EDITOR                         "nox": an editor without a
//                                               window; "x11": one that puts
//                                               a child window into its parent
//   BRIDGE_PROBE_EDITOR_REFUSES                 the editor's open answers false
// Its bank chunk is whatever it was last given (chunks beginning with "BAD"
// are refused), and it counts the opcodes its host sent, which the tests
// read through the exported BridgeProbe functions. It logs the MIDI events,
// parameter sets and audio blocks it gets; its output channel c holds
// (c + 1) / 8 plus input channel c. Control change 99 on any channel makes
// it automate its parameter 0 to value / 127 from inside the event call.
// Clearing the log also sets the opcode counts back to 0.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "platform/vst2/audioeffect.h"
#include "tests/vst3bridge/bridge_probe_log.h"

namespace {

// Opcodes that are negative or at 128 and above go uncounted.
constexpr int kMaxOpcodes = 128;

// Guards every g_ value below. These are shared by all instances in the library and by the
// exported reader functions.
std::mutex g_lock;
int g_opcodeCounts[kMaxOpcodes] = {};
// One byte more than the limit, so a product string of full length stays terminated.
char g_hostProduct[kVstMaxProductStrLen + 1] = {};
// Live instances: raised in each constructor, lowered in each destructor.
int g_instances = 0;
std::vector<ProbeMidi> g_midi;
std::vector<ProbeSet> g_sets;
ProbeBlock g_block;
float g_rate = 0.0f;
int g_blockSize = 0;
ProbeEditorState g_editor;
class BridgeProbe;
// The newest probe constructed with an editor. It is cleared only when that same probe is
// destroyed.
BridgeProbe* g_editorOwner = nullptr;

// An unset or empty variable gives the fallback, and non-numeric text gives 0. For example,
// BRIDGE_PROBE_PARAMS="" gives 8, and "x" gives 0.
int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// Splits on commas and parses each field with atoi; an unset variable gives an empty set. "1,3"
// gives {1, 3}. "1," gives {1}, because the loop ends when start reaches the size. "1,,2" gives
// {0, 1, 2}, since the empty field parses as 0.
std::set<int> EnvList(const char* name)
{
    std::set<int> list;
    if (const char* text = std::getenv(name))
    {
        std::string all(text);
        size_t start = 0;
        while (start < all.size())
        {
            const size_t end = all.find(',', start);
            list.insert(std::atoi(all.substr(start, end - start).c_str()));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return list;
}

// An editor of 400 x 300 pixels; with a display it shows a child window of
// that size in its parent.
class ProbeEditor : public AEffEditor
{
public:
    ProbeEditor(AudioEffect* effect, bool withWindow, bool refuses)
        : AEffEditor(effect), withWindow_(withWindow), refuses_(refuses)
    {
    }
    ~ProbeEditor() override { close(); }

    // Points the caller at the member, so later calls see sizes set by Resize.
    bool getRect(ERect** rect) override
    {
        *rect = &rect_;
        return true;
    }
    // The parent and child are logged even when the editor refuses; refusing changes only the
    // return value. The child is 0 when no window was asked for or no display opened. The
    // !display_ guard keeps a second open from making another window. XSync makes the server
    // create the window before open returns.
    bool open(void* parent) override
    {
        systemWindow = parent;
        unsigned long child = 0;
        if (withWindow_ && !display_)
        {
            display_ = XOpenDisplay(nullptr);
            if (display_)
            {
                window_ = XCreateSimpleWindow(display_, reinterpret_cast<Window>(parent), 0, 0,
                                              static_cast<unsigned>(rect_.right - rect_.left),
                                              static_cast<unsigned>(rect_.bottom - rect_.top), 0, 0, 0x336699);
                XMapWindow(display_, window_);
                XSync(display_, False);
                child = window_;
            }
        }
        std::lock_guard guard(g_lock);
        g_editor.parent = reinterpret_cast<unsigned long>(parent);
        g_editor.child = child;
        return !refuses_;
    }
    // Also run from the destructor. The logged child goes back to 0, while the logged parent is
    // kept.
    void close() override
    {
        if (display_)
        {
            if (window_)
                XDestroyWindow(display_, window_);
            XSync(display_, False);
            XCloseDisplay(display_);
        }
        display_ = nullptr;
        window_ = 0;
        systemWindow = nullptr;
        std::lock_guard guard(g_lock);
        g_editor.child = 0;
    }
    // The editor takes a new size and asks its host to follow.
    int Resize(int width, int height)
    {
        // The rectangle changes first, so getRect reports the new size even when the host then
        // cannot follow.
        rect_.right = static_cast<VstInt16>(rect_.left + width);
        rect_.bottom = static_cast<VstInt16>(rect_.top + height);
        if (display_ && window_)
        {
            XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
            XSync(display_, False);
        }
        // When the host answers 0 or less to "sizeWindow", sizeWindow is never asked and the
        // result is -1.
        auto* fx = static_cast<AudioEffectX*>(effect);
        char canDo[] = "sizeWindow";
        if (fx->canHostDo(canDo) <= 0)
            return -1;
        return fx->sizeWindow(width, height) ? 1 : 0;
    }

private:
    // In top, left, bottom, right order this is 400 wide and 300 high.
    ERect rect_{0, 0, 300, 400};
    bool withWindow_;
    bool refuses_;
    Display* display_ = nullptr;
    Window window_ = 0;
};

// One program, and as many parameters as the entry point passes.
class BridgeProbe : public AudioEffectX
{
public:
    BridgeProbe(audioMasterCallback master, int params)
        : AudioEffectX(master, 1, params), values_(static_cast<size_t>(params)),
          fixed_(EnvList("BRIDGE_PROBE_FIXED"))
    {
        setUniqueID(CCONST('P', 'r', 'b', '3'));
        setNumInputs(EnvInt("BRIDGE_PROBE_INPUTS", 0));
        setNumOutputs(EnvInt("BRIDGE_PROBE_OUTPUTS", 2));
        canProcessReplacing();
        isSynth();
        programsAreChunks();
        for (size_t i = 0; i < values_.size(); ++i)
            values_[i].store(static_cast<float>(i) / 10.0f);
        const char initial[] = "probe bank chunk";
        // The terminator is dropped, so the initial chunk is the 16 bytes of text alone.
        chunk_.assign(initial, initial + sizeof initial - 1);
        // Any non-empty value other than "x11" gives an editor with no window; "nox" is one such
        // value.
        if (const char* kind = std::getenv("BRIDGE_PROBE_EDITOR"); kind && *kind)
        {
            editor_ = new ProbeEditor(this, std::strcmp(kind, "x11") == 0, EnvInt("BRIDGE_PROBE_EDITOR_REFUSES", 0) != 0);
            setEditor(editor_);
        }
        std::lock_guard guard(g_lock);
        ++g_instances;
        if (editor_)
            g_editorOwner = this;
    }
    ~BridgeProbe() override
    {
        std::lock_guard guard(g_lock);
        --g_instances;
        if (g_editorOwner == this)
            g_editorOwner = nullptr;
    }

    // Returns -2 when this probe has no editor; otherwise it returns the editor's result.
    int Resize(int width, int height) { return editor_ ? editor_->Resize(width, height) : -2; }

    void setSampleRate(float rate) override
    {
        // The base class takes the rate first; the global copy is what BridgeProbeLastBlock
        // reports.
        AudioEffectX::setSampleRate(rate);
        std::lock_guard guard(g_lock);
        g_rate = rate;
    }
    void setBlockSize(VstInt32 size) override
    {
        AudioEffectX::setBlockSize(size);
        std::lock_guard guard(g_lock);
        g_blockSize = size;
    }

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
    {
        // Counted before forwarding, so an opcode in range is counted whatever the base class then
        // does with it.
        if (opcode >= 0 && opcode < kMaxOpcodes)
        {
            std::lock_guard guard(g_lock);
            ++g_opcodeCounts[opcode];
        }
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    void setParameter(VstInt32 index, float value) override
    {
        // An index out of range is still logged, but no value is stored.
        if (index >= 0 && index < static_cast<VstInt32>(values_.size()))
            values_[static_cast<size_t>(index)] = value;
        std::lock_guard guard(g_lock);
        g_sets.push_back({index, value});
    }

    // Each event is logged with the total count of its list. MIDI keeps its 4 data bytes. SysEx
    // keeps the full dumpBytes as length but at most the first 8 bytes. Any other type logs length
    // 0 and zero bytes.
    VstInt32 processEvents(VstEvents* events) override
    {
        VstEvent** list = events->events;
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            const VstEvent* e = list[i];
            ProbeMidi m{};
            m.type = e->type;
            m.byteSize = e->byteSize;
            m.deltaFrames = e->deltaFrames;
            m.count = events->numEvents;
            if (e->type == kVstMidiType)
            {
                const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
                m.length = 4;
                std::memcpy(m.bytes, midi->midiData, 4);
            }
            else if (e->type == kVstSysExType)
            {
                const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(e);
                m.length = sysex->dumpBytes;
                // A 20-byte dump logs length 20 with 8 bytes; a 3-byte dump logs length 3 with 3
                // bytes.
                std::memcpy(m.bytes, sysex->sysexDump, std::min<size_t>(sizeof m.bytes, static_cast<size_t>(sysex->dumpBytes)));
            }
            {
                // The lock is released before the automation below. setParameterAutomated leads
                // back into setParameter, which takes the non-recursive g_lock. For example,
                // controller 99 with value 127 sets 1.0, and 64 sets about 0.504.
                std::lock_guard guard(g_lock);
                g_midi.push_back(m);
            }
            // A controller the plugin turns into automation of parameter 0.
            if (e->type == kVstMidiType && (m.bytes[0] & 0xF0) == 0xB0 && m.bytes[1] == 99)
                setParameterAutomated(0, static_cast<float>(m.bytes[2]) / 127.0f);
        }
        return 1;
    }
    // An index out of range reads 0.
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < static_cast<VstInt32>(values_.size()) ? values_[static_cast<size_t>(index)].load()
                                                                            : 0.0f;
    }
    // Parameters listed in BRIDGE_PROBE_FIXED report that they cannot be automated.
    bool canParameterBeAutomated(VstInt32 index) override { return fixed_.count(index) == 0; }
    void getParameterName(VstInt32 index, char* text) override
    {
        std::snprintf(text, kVstMaxParamStrLen, "P%d", static_cast<int>(index));
    }
    void getParameterDisplay(VstInt32 index, char* text) override
    {
        // The value is rounded to a whole percent: 0.3 * 100 + 0.5 truncates to 30, giving "30%",
        // and 0.125 gives "13%".
        std::snprintf(text, kVstMaxParamStrLen, "%d%%", static_cast<int>(getParameter(index) * 100.0f + 0.5f));
    }

    // Preset chunks are refused with size 0. The bank chunk is handed out as a pointer into
    // chunk_, which stays valid until the next accepted setChunk.
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        if (isPreset)
            return 0;
        *data = chunk_.data();
        return static_cast<VstInt32>(chunk_.size());
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override
    {
        // Refuses preset chunks, null or empty data, and data beginning with "BAD". Data shorter
        // than 3 bytes, such as "BA", is accepted.
        if (isPreset || !data || size <= 0 || (size >= 3 && std::memcmp(data, "BAD", 3) == 0))
            return 0;
        const auto* bytes = static_cast<const char*>(data);
        chunk_.assign(bytes, bytes + size);
        return 1;
    }

    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
    {
        // Output channel c gets (c + 1) * 0.125 plus input c when that input exists. With 0 inputs
        // and 2 outputs, every sample is 0.125 on channel 0 and 0.25 on channel 1.
        for (VstInt32 c = 0; c < cEffect.numOutputs; ++c)
            for (VstInt32 s = 0; s < frames; ++s)
                outputs[c][s] = static_cast<float>(c + 1) * 0.125f + (c < cEffect.numInputs ? inputs[c][s] : 0.0f);
        // Null when the host gives no time info for the tempo-valid request; tempo and flags are
        // then logged as 0.
        const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
        std::lock_guard guard(g_lock);
        ++g_block.blocks;
        g_block.frames = frames;
        g_block.inputsNull = inputs == nullptr;
        g_block.outputsNull = outputs == nullptr;
        g_block.timeInfo = time != nullptr;
        g_block.tempo = time ? time->tempo : 0.0;
        g_block.timeFlags = time ? time->flags : 0;
    }

    bool getEffectName(char* name) override { return std::strcpy(name, "Bridge Probe"), true; }
    bool getVendorString(char* text) override { return std::strcpy(text, "Brevilon"), true; }
    bool getProductString(char* text) override { return std::strcpy(text, "Bridge Probe"), true; }

private:
    std::vector<std::atomic<float>> values_;  // set and read from any thread
    std::set<int> fixed_;
    std::vector<char> chunk_;
    ProbeEditor* editor_ = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master)
{
    // No instance is made without a callback or when the host reports version 0. The null effect
    // is there because no instance exists yet.
    if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    {
        // Asked before the instance exists, as the real plugin does.
        char product[kVstMaxProductStrLen + 1] = {};
        master(nullptr, audioMasterGetProductString, 0, 0, product, 0.0f);
        std::lock_guard guard(g_lock);
        // The whole buffer is copied, terminator included.
        std::memcpy(g_hostProduct, product, sizeof g_hostProduct);
    }
    if (EnvInt("BRIDGE_PROBE_NO_INSTANCE", 0) != 0)
        return nullptr;
    // The probe is allocated here and handed to the host as its AEffect.
    auto* probe = new BridgeProbe(master, EnvInt("BRIDGE_PROBE_PARAMS", 8));
    return probe->getAeffect();
}

extern "C" __attribute__((visibility("default"))) int BridgeProbeOpcodeCount(int opcode)
{
    std::lock_guard guard(g_lock);
    // Opcodes out of range read 0.
    return opcode >= 0 && opcode < kMaxOpcodes ? g_opcodeCounts[opcode] : 0;
}

extern "C" __attribute__((visibility("default"))) int BridgeProbeInstances()
{
    std::lock_guard guard(g_lock);
    return g_instances;
}

extern "C" __attribute__((visibility("default"))) void BridgeProbeHostProduct(char* text, int size)
{
    std::lock_guard guard(g_lock);
    // Truncated to size, always terminated when size is positive.
    std::snprintf(text, static_cast<size_t>(size), "%s", g_hostProduct);
}

// Clears the MIDI and set logs, the last block and the opcode counts. The rate, block size, editor
// state, instance count and host product are kept.
extern "C" __attribute__((visibility("default"))) void BridgeProbeClearLog()
{
    std::lock_guard guard(g_lock);
    g_midi.clear();
    g_sets.clear();
    g_block = {};
    std::fill(std::begin(g_opcodeCounts), std::end(g_opcodeCounts), 0);
}

// Copies at most max entries but returns the full log size, so a caller can spot truncation: 300
// logged with max 256 copies 256 and returns 300.
extern "C" __attribute__((visibility("default"))) int BridgeProbeMidiLog(ProbeMidi* out, int max)
{
    std::lock_guard guard(g_lock);
    const int n = std::min(max, static_cast<int>(g_midi.size()));
    std::copy_n(g_midi.begin(), n, out);
    return static_cast<int>(g_midi.size());
}

extern "C" __attribute__((visibility("default"))) int BridgeProbeSetLog(ProbeSet* out, int max)
{
    std::lock_guard guard(g_lock);
    const int n = std::min(max, static_cast<int>(g_sets.size()));
    std::copy_n(g_sets.begin(), n, out);
    return static_cast<int>(g_sets.size());
}

extern "C" __attribute__((visibility("default"))) void BridgeProbeLastBlock(ProbeBlock* out)
{
    std::lock_guard guard(g_lock);
    *out = g_block;
    // These come from globals that BridgeProbeClearLog leaves alone, so they survive a cleared
    // block.
    out->sampleRate = g_rate;
    out->blockSize = g_blockSize;
}

extern "C" __attribute__((visibility("default"))) void BridgeProbeEditor(ProbeEditorState* out)
{
    std::lock_guard guard(g_lock);
    *out = g_editor;
}

// The open editor of the last probe made with one asks for a new size: 1
// when the host resized, 0 when not, -1 when the host cannot, -2 without an
// editor.
extern "C" __attribute__((visibility("default"))) int BridgeProbeResizeEditor(int width, int height)
{
    // The owner is read under the lock, but Resize runs outside it: Resize calls into the host,
    // and the host's reply may enter dispatcher, which takes g_lock.
    BridgeProbe* owner = nullptr;
    {
        std::lock_guard guard(g_lock);
        owner = g_editorOwner;
    }
    return owner ? owner->Resize(width, height) : -2;
}
