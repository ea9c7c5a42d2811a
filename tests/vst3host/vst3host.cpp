// The test host's module loading, context and streams.
#include "tests/vst3host/vst3host.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstring>

#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace brevilon::test {

using namespace Steinberg;

// Walks the zero-terminated UTF-16 text and writes each code point as 1 to 4 UTF-8 bytes. A null
// pointer gives an empty string.
std::string Utf16ToUtf8(const Vst::TChar* text)
{
    std::string out;
    for (size_t i = 0; text && text[i] != 0; ++i)
    {
        char32_t cp = static_cast<char16_t>(text[i]);
        // A high surrogate followed by a low one joins into one code point. The next unit is only
        // read after a non-zero high surrogate, so it is at most the terminator. A lone surrogate
        // goes through as a three-byte sequence.
        if (cp >= 0xD800 && cp <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
            // takes the four-byte branch.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

Vst3Module::~Vst3Module()
{
    // The factory is released before ModuleExit. ModuleExit is called only if ModuleEntry
    // succeeded earlier.
    if (factory_)
        factory_->release();
    if (entered_)
        if (auto exitFn = reinterpret_cast<bool (*)()>(Symbol("ModuleExit")))
            exitFn();
    // The library stays loaded: objects it made may outlive this holder.
}

std::filesystem::path Vst3Module::LibraryInBundle(const std::filesystem::path& bundle)
{
    utsname name{};
    uname(&name);
    // Example: "Brevilon.vst3" on an x86_64 machine gives
    // Brevilon.vst3/Contents/x86_64-linux/Brevilon.so. The architecture folder comes from uname's
    // machine name.
    return bundle / "Contents" / (std::string(name.machine) + "-linux") / (bundle.stem().string() + ".so");
}

// Returns null for every name when no library is loaded.
void* Vst3Module::Symbol(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

// error must be non-null, since each failure path writes to it. A failure after dlopen leaves the
// handle set, so Symbol still works on it.
bool Vst3Module::Load(const std::filesystem::path& bundle, std::string* error)
{
    const std::filesystem::path library = LibraryInBundle(bundle);
    handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
    {
        *error = std::string("dlopen: ") + dlerror();
        return false;
    }
    auto entry = reinterpret_cast<bool (*)(void*)>(Symbol("ModuleEntry"));
    if (!entry || !entry(handle_))
    {
        *error = "ModuleEntry missing or refused";
        return false;
    }
    // Set only after ModuleEntry returns true, so the destructor pairs ModuleExit with a
    // successful entry only.
    entered_ = true;
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(Symbol("GetPluginFactory"));
    factory_ = getFactory ? getFactory() : nullptr;
    if (!factory_)
    {
        *error = "no factory";
        return false;
    }
    return true;
}

FUnknown* HostApplicationContext()
{
    // Made on first call and never deleted. Every caller shares this one host object, and the
    // function-local static is initialised once even if several threads call at the same time.
    static Vst::HostApplication* host = new Vst::HostApplication;
    return host;
}

tresult PLUGIN_API CountingStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    // Copies at most what is left after the position. A negative request counts as 0. largestRead
    // keeps the requested size, not the size copied.
    const size_t count = std::min(bytes_.size() - position_, static_cast<size_t>(std::max(numBytes, 0)));
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    ++reads;
    largestRead = std::max(largestRead, numBytes);
    if (numBytesRead)
        *numBytesRead = static_cast<int32>(count) + (misreport && count > 0 ? numBytes - static_cast<int32>(count) + 1 : 0);
    return kResultOk;
}

tresult PLUGIN_API CountingStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    // Overwrites existing bytes from the position onward and extends the string past its end.
    // Example: size 10, position 8, writing 4 bytes replaces 2 and leaves size 12.
    bytes_.replace(position_, std::min(bytes_.size() - position_, static_cast<size_t>(numBytes)),
                   static_cast<const char*>(buffer), static_cast<size_t>(numBytes));
    position_ += static_cast<size_t>(numBytes);
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API CountingStream::seek(int64 pos, int32 mode, int64* result)
{
    // failSeek makes every seek fail before the position is touched.
    if (failSeek)
        return kResultFalse;
    int64 target = pos;
    if (mode == kIBSeekCur)
        target += static_cast<int64>(position_);
    else if (mode == kIBSeekEnd)
        target += static_cast<int64>(bytes_.size());
    // Targets outside 0..size are refused and the position stays unchanged. Any mode other than
    // current or end counts from the start.
    if (target < 0 || target > static_cast<int64>(bytes_.size()))
        return kInvalidArgument;
    position_ = static_cast<size_t>(target);
    if (result)
        *result = target;
    return kResultOk;
}

tresult PLUGIN_API CountingStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = static_cast<int64>(position_);
    return kResultOk;
}

tresult PLUGIN_API CountingStream::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IBStream)
    QUERY_INTERFACE(iid, obj, IBStream::iid, IBStream)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ParamQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    // unreadable makes every read fail, whatever the index.
    if (unreadable || index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultOk;
}

tresult PLUGIN_API ParamQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // Points are appended in call order and not sorted. The new point's index is the count before
    // adding it.
    index = getPointCount();
    points.emplace_back(sampleOffset, value);
    return kResultOk;
}

tresult PLUGIN_API ParamQueue::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParamValueQueue)
    QUERY_INTERFACE(iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

ParamQueue& ParamChanges::Add(Vst::ParamID id, std::vector<std::pair<int32, Vst::ParamValue>> points)
{
    // Always adds a new queue, even when one for the id already exists. Find then returns the
    // first one with that id.
    queues_.push_back(std::make_unique<ParamQueue>(id));
    queues_.back()->points = std::move(points);
    return *queues_.back();
}

ParamQueue* ParamChanges::Find(Vst::ParamID id)
{
    for (auto& queue : queues_)
        if (queue->getParameterId() == id)
            return queue.get();
    return nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParamChanges::getParameterData(int32 index)
{
    return index >= 0 && index < getParameterCount() ? queues_[static_cast<size_t>(index)].get() : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParamChanges::addParameterData(const Vst::ParamID& id, int32& index)
{
    // Unlike Add, this reuses the queue of an id already present, so a plugin's repeated reports
    // land in one queue.
    for (size_t i = 0; i < queues_.size(); ++i)
        if (queues_[i]->getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return queues_[i].get();
        }
    index = getParameterCount();
    return &Add(id, {});
}

tresult PLUGIN_API ParamChanges::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParameterChanges)
    QUERY_INTERFACE(iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& e)
{
    // unreadableIndex makes just that one event fail to read, while the others can still be read.
    if (index < 0 || index >= getEventCount() || index == unreadableIndex)
        return kResultFalse;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Vst::Event& e)
{
    events.push_back(e);
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IEventList)
    QUERY_INTERFACE(iid, obj, Vst::IEventList::iid, Vst::IEventList)
    *obj = nullptr;
    return kNoInterface;
}

Vst::Event EventList::NoteOn(int32 offset, int16 channel, int16 pitch, float velocity)
{
    Vst::Event e{};
    e.type = Vst::Event::kNoteOnEvent;
    e.sampleOffset = offset;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    // -1 means the event carries no note id.
    e.noteOn.noteId = -1;
    return e;
}

Vst::Event EventList::NoteOff(int32 offset, int16 channel, int16 pitch, float velocity)
{
    Vst::Event e{};
    e.type = Vst::Event::kNoteOffEvent;
    e.sampleOffset = offset;
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.velocity = velocity;
    e.noteOff.noteId = -1;
    return e;
}

tresult PLUGIN_API RecordingHandler::beginEdit(Vst::ParamID id)
{
    // Each call is recorded in order, tagged 'b', 'p' or 'e' for begin, perform and end. Begin and
    // end store 0.0 as their value.
    calls.push_back({'b', id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    calls.push_back({'p', id, value});
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::endEdit(Vst::ParamID id)
{
    calls.push_back({'e', id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IComponentHandler)
    QUERY_INTERFACE(iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

void TestFrame::FireTimers()
{
    // Iterates a copy, so a handler that registers or unregisters during onTimer does not disturb
    // the loop.
    const auto now = timers;  // a handler may unregister itself
    for (const auto& timer : now)
        timer.first->onTimer();
}

tresult PLUGIN_API TestFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize)
        return kInvalidArgument;
    // The request is recorded even when it is then refused. onSize is called before success is
    // returned, so the view already knows its size when the caller sees true.
    resizes.push_back(*newSize);
    if (refuseResize)
        return kResultFalse;
    view->onSize(newSize);
    return kResultTrue;
}

tresult PLUGIN_API TestFrame::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused.
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    timers.emplace_back(handler, milliseconds);
    return kResultTrue;
}

tresult PLUGIN_API TestFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
    // Removes only the first entry for the handler. A handler that is not registered gets
    // kInvalidArgument.
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->first == handler)
        {
            timers.erase(it);
            return kResultTrue;
        }
    return kInvalidArgument;
}

tresult PLUGIN_API TestFrame::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    if (withRunLoop)
    {
        QUERY_INTERFACE(iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace brevilon::test
