/*
 * Hosts one VST 2.4 plugin for tests. Load finds the entry point in a shared library, or Create
 * takes one already linked. Either way the plugin receives the static Callback, and afterwards the
 * host pointer is stamped into the AEffect's resvd2 so later callbacks reach Answer. Answer logs
 * each call that reaches a host, under a mutex and with its thread, runs the registered hooks,
 * then returns the configured answer. Host-to-plugin traffic goes through Dispatch, which returns
 * 0 while no plugin is held. Event lists and audio buffers are members, so pointers handed to the
 * plugin stay valid until the next call of the same kind.
 */
#include "tests/vst2host/vst2host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace brevilon::test {
namespace {

// The host being constructed: the plugin may call back before its AEffect
// is known (audioMasterVersion from inside the entry point).
thread_local Vst2Host* g_constructing = nullptr;

// Writes at most capacity - 1 bytes and always ends with a terminator. For example, "Vst2TestHost"
// (12 chars) with a capacity of 5 keeps "Vst2". A null dest or zero capacity writes nothing.
void CopyString(void* dest, const std::string& text, std::size_t capacity)
{
    if (!dest || capacity == 0)
        return;
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(dest, text.data(), n);
    static_cast<char*>(dest)[n] = 0;
}

}  // namespace

Vst2Host::Vst2Host() = default;

Vst2Host::~Vst2Host()
{
    Close();
    // The library stays loaded: plugins may leave process-wide objects
    // behind, as real hosts find.
}

// Create sets resvd2 only after the entry point returns. During the entry point the effect is null
// or unstamped, so the thread-local g_constructing is used instead. With neither available, for
// instance a call from another thread during construction, it answers 2400 to audioMasterVersion
// and 0 to everything else, and nothing is logged.
VstIntPtr Vst2Host::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt)
{
    Vst2Host* host = nullptr;
    if (effect && effect->resvd2)
        host = reinterpret_cast<Vst2Host*>(effect->resvd2);
    else
        host = g_constructing;
    if (!host)
        return opcode == audioMasterVersion ? 2400 : 0;
    return host->Answer(opcode, index, value, ptr, opt);
}

VstIntPtr Vst2Host::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Only audioMasterCanDo has its ptr read as text here; for every other opcode the text stays
    // empty.
    HostCall call{opcode, index, value, opt, {}, std::this_thread::get_id()};
    if (opcode == audioMasterCanDo && ptr)
        call.text = static_cast<const char*>(ptr);
    {
        // The lock covers only the append. Hooks and the answer run unlocked, so a hook may call
        // back into the plugin without holding callsMutex_.
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls.push_back(call);
    }
    // Every hook registered for this opcode runs, in registration order, on the plugin's calling
    // thread and before the answer is returned.
    for (auto& [op, fn] : hooks_)
        if (op == opcode)
            fn(call);

    switch (opcode)
    {
    case audioMasterVersion: return hostVersion;
    case audioMasterCurrentId: return effect_ ? effect_->uniqueID : 0;
    // Returns 0, meaning no time info, unless the test sets timeInfoValid. Otherwise it returns a
    // pointer to the member timeInfo with its sample rate refreshed from the last SetSampleRate,
    // so tests need not fill that field.
    case audioMasterGetTime:
        if (!timeInfoValid)
            return 0;
        timeInfo.sampleRate = sampleRate_;
        return reinterpret_cast<VstIntPtr>(&timeInfo);
    // Truncated to an integer, so 44100.0f answers 44100.
    case audioMasterGetSampleRate: return static_cast<VstIntPtr>(sampleRate_);
    case audioMasterGetBlockSize: return blockSize_;
    case audioMasterGetVendorString: CopyString(ptr, hostVendor, kVstMaxVendorStrLen); return 1;
    case audioMasterGetProductString: CopyString(ptr, hostProduct, kVstMaxProductStrLen); return 1;
    case audioMasterGetVendorVersion: return hostVendorVersion;
    // Strings missing from canDoAnswers answer 0. The default map answers 1 only for "sizeWindow".
    case audioMasterCanDo:
        if (ptr)
        {
            auto it = canDoAnswers.find(static_cast<const char*>(ptr));
            return it != canDoAnswers.end() ? it->second : 0;
        }
        return 0;
    case audioMasterSizeWindow: return sizeWindowAnswer;
    case audioMasterVendorSpecific: return vendorSpecificAnswer;
    // These are acknowledged with 1; beyond the logging and hooks above, nothing else happens.
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay:
    case audioMasterIOChanged:
    case audioMasterWantMidi: return 1;
    default: return 0;
    }
}

void Vst2Host::OnCall(VstInt32 opcode, std::function<void(const HostCall&)> fn)
{
    hooks_.emplace_back(opcode, std::move(fn));
}

// Copies the matching calls in the order they were logged.
std::vector<HostCall> Vst2Host::CallsWith(VstInt32 opcode) const
{
    std::vector<HostCall> out;
    for (const auto& c : calls)
        if (c.opcode == opcode)
            out.push_back(c);
    return out;
}

// Close first ends any plugin already held. RTLD_NOW resolves every symbol at open, so an
// unresolved one fails here with dlerror's text instead of midway through a test.
bool Vst2Host::Load(const std::string& libraryPath)
{
    Close();
    library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_)
    {
        const char* err = dlerror();
        error_ = err ? err : "dlopen failed";
        return false;
    }
    using Entry = AEffect* (*)(audioMasterCallback);
    // VSTPluginMain is tried first; "main" is the fallback name.
    auto entry = reinterpret_cast<Entry>(dlsym(library_, "VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<Entry>(dlsym(library_, "main"));
    if (!entry)
    {
        error_ = "no VST 2.4 entry point";
        return false;
    }
    return Create(entry);
}

bool Vst2Host::Create(AEffect* (*entry)(audioMasterCallback))
{
    // Set only around the entry call and only on this thread, so callbacks made during
    // construction on this thread find this host.
    g_constructing = this;
    AEffect* effect = entry(&Vst2Host::Callback);
    g_constructing = nullptr;
    if (!effect)
    {
        error_ = "the entry point returned no plugin";
        return false;
    }
    if (effect->magic != kEffectMagic)
    {
        error_ = "bad magic";
        return false;
    }
    // From here on Callback finds this host through the effect itself.
    effect->resvd2 = reinterpret_cast<VstIntPtr>(this);
    effect_ = effect;
    return true;
}

// After effClose the plugin object must not be touched. Clearing effect_ makes Dispatch return 0
// and makes a second Close do nothing.
void Vst2Host::Close()
{
    if (!effect_)
        return;
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    effect_ = nullptr;
}

VstIntPtr Vst2Host::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

// Order: effOpen, then the stored rate and block size (44100 and 512 unless changed earlier), then
// effMainsChanged 1.
void Vst2Host::Open()
{
    Dispatch(effOpen);
    SetSampleRate(sampleRate_);
    SetBlockSize(blockSize_);
    Resume();
}

void Vst2Host::SetSampleRate(float rate)
{
    // Stored before dispatching, so audioMasterGetSampleRate asked during the dispatch already
    // returns the new rate.
    sampleRate_ = rate;
    Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void Vst2Host::SetBlockSize(int frames)
{
    blockSize_ = frames;
    Dispatch(effSetBlockSize, 0, frames);
}

void Vst2Host::Resume()
{
    Dispatch(effMainsChanged, 0, 1);
}

void Vst2Host::Suspend()
{
    Dispatch(effMainsChanged, 0, 0);
}

void Vst2Host::SetParameter(int index, float value)
{
    // Calls through effect_ with no null check, unlike Dispatch, so a plugin must be held.
    effect_->setParameter(effect_, index, value);
}

float Vst2Host::GetParameter(int index)
{
    return effect_->getParameter(effect_, index);
}

std::string Vst2Host::StringOf(VstInt32 opcode, VstInt32 index, VstIntPtr value)
{
    // Generous buffer with a guard: plugins may write more than the standard's limits.
    char buffer[512];
    // Zeroing makes an untouched buffer read as an empty string. The forced final terminator
    // bounds the result at 511 characters whatever the plugin wrote.
    std::memset(buffer, 0, sizeof buffer);
    Dispatch(opcode, index, value, buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

std::string Vst2Host::ParamString(VstInt32 opcode, int index)
{
    return StringOf(opcode, index);
}

std::vector<uint8_t> Vst2Host::GetChunk(bool preset)
{
    void* data = nullptr;
    // Index 1 asks for the preset chunk and 0 for the bank. The plugin returns the size and points
    // data at its own memory, which is copied out at once; a size of 0 or below, or a null
    // pointer, gives an empty vector.
    const VstIntPtr size = Dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr Vst2Host::SetChunk(const std::vector<uint8_t>& data, bool preset)
{
    // The copy exists only for this call, so the plugin must take what it needs during
    // effSetChunk. An empty vector is sent as a null pointer with size 0.
    std::vector<uint8_t> copy = data;  // hosts hand over their own buffer
    return Dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

VstIntPtr Vst2Host::SendMidi(const std::vector<MidiMessage>& messages)
{
    // Kept in a member so the events outlive this call. For example, {offset 10, 0x90, 60, 100}
    // becomes deltaFrames 10 with midiData 0x90, 60, 100.
    midi_.assign(messages.size(), VstMidiEvent{});
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        VstMidiEvent& e = midi_[i];
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = messages[i].offset;
        e.midiData[0] = static_cast<char>(messages[i].status);
        e.midiData[1] = static_cast<char>(messages[i].data1);
        e.midiData[2] = static_cast<char>(messages[i].data2);
    }
    const std::size_t count = midi_.size();
    // The count extra pointer slots after sizeof(VstEvents) give room for count entries in the
    // trailing events array.
    eventsStorage_.assign(sizeof(VstEvents) + count * sizeof(VstEvent*), 0);
    auto* events = reinterpret_cast<VstEvents*>(eventsStorage_.data());
    events->numEvents = static_cast<VstInt32>(count);
    VstEvent** const list = events->events;  // room for count entries
    for (std::size_t i = 0; i < count; ++i)
        list[i] = reinterpret_cast<VstEvent*>(&midi_[i]);
    return Dispatch(effProcessEvents, 0, 0, events);
}

VstIntPtr Vst2Host::SendSysex(int offset, const std::vector<uint8_t>& dump)
{
    // Copied into a member so sysexDump stays valid until the next SendSysex.
    sysexData_ = dump;
    sysex_ = VstMidiSysexEvent{};
    sysex_.type = kVstSysExType;
    sysex_.byteSize = sizeof(VstMidiSysexEvent);
    sysex_.deltaFrames = offset;
    sysex_.dumpBytes = static_cast<VstInt32>(sysexData_.size());
    sysex_.sysexDump = reinterpret_cast<char*>(sysexData_.data());
    // The single pointer goes into the struct's own events array, so no extra room is added.
    eventsStorage_.assign(sizeof(VstEvents), 0);
    auto* events = reinterpret_cast<VstEvents*>(eventsStorage_.data());
    events->numEvents = 1;
    events->events[0] = reinterpret_cast<VstEvent*>(&sysex_);
    return Dispatch(effProcessEvents, 0, 0, events);
}

// Buffers are rebuilt on each call with zeroed inputs, and negative channel counts are clamped to
// 0. A side with no channels is passed as null; a plugin with 0 inputs gets inputs == nullptr.
void Vst2Host::Process(int frames)
{
    const int numIn = effect_->numInputs;
    const int numOut = effect_->numOutputs;
    inputs_.assign(static_cast<std::size_t>(std::max(numIn, 0)), std::vector<float>(frames, 0.0f));
    outputs_.assign(static_cast<std::size_t>(std::max(numOut, 0)), std::vector<float>(frames, 0.0f));
    std::vector<float*> in, out;
    for (auto& v : inputs_)
        in.push_back(v.data());
    for (auto& v : outputs_)
        out.push_back(v.data());
    effect_->processReplacing(effect_, in.empty() ? nullptr : in.data(), out.empty() ? nullptr : out.data(),
                              frames);
}

}  // namespace brevilon::test
