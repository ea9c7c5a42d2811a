// A small VST3 test host: loads a bundle the way hosts do on Linux
// (Contents/<machine>-linux/<name>.so, ModuleEntry, GetPluginFactory),
// creates instances of its classes with a host-application context, and
// gives the SDK's UTF-16 texts back as UTF-8.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace brevilon::test {

std::string Utf16ToUtf8(const Steinberg::Vst::TChar* text);

class Vst3Module
{
public:
    Vst3Module() = default;
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    // The shared library inside a bundle.
    static std::filesystem::path LibraryInBundle(const std::filesystem::path& bundle);

    // Opens the bundle's library and calls its entry; false with a message.
    bool Load(const std::filesystem::path& bundle, std::string* error);

    void* Handle() const { return handle_; }
    Steinberg::IPluginFactory* Factory() const { return factory_; }
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    bool entered_ = false;
    Steinberg::IPluginFactory* factory_ = nullptr;
};

// The host-application object handed to initialize.
Steinberg::FUnknown* HostApplicationContext();

// A memory stream that records how it was read: the largest single read and
// the number of reads. `failSeek` makes every seek fail; `misreport` makes a
// read claim one byte more than it was asked for.
class CountingStream : public Steinberg::IBStream
{
public:
    explicit CountingStream(std::string bytes) : bytes_(std::move(bytes)) {}
    virtual ~CountingStream() = default;

    bool failSeek = false;
    bool misreport = false;
    int reads = 0;
    Steinberg::int32 largestRead = 0;

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs_; }
    Steinberg::uint32 PLUGIN_API release() override { return --refs_; }  // lives on the test's stack

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    size_t position_ = 0;
    Steinberg::uint32 refs_ = 1;
};

// Objects the test owns on its stack or in members: their reference counts
// are kept but never free them.
#define BREVILON_TEST_UNKNOWN_REFS                                       \
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs_; }   \
    Steinberg::uint32 PLUGIN_API release() override { return --refs_; }  \
                                                                         \
private:                                                                 \
    Steinberg::uint32 refs_ = 1;                                         \
                                                                         \
public:

// One parameter's points in a block.
class ParamQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit ParamQueue(Steinberg::Vst::ParamID id) : id_(id) {}
    virtual ~ParamQueue() = default;

    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
    bool unreadable = false;  // getPoint fails

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    BREVILON_TEST_UNKNOWN_REFS

private:
    Steinberg::Vst::ParamID id_;
};

// A block's parameter changes, input or output.
class ParamChanges : public Steinberg::Vst::IParameterChanges
{
public:
    virtual ~ParamChanges() = default;

    // Adds a queue with these points (offset, value).
    ParamQueue& Add(Steinberg::Vst::ParamID id,
                    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points);
    // The queue of `id`, or null.
    ParamQueue* Find(Steinberg::Vst::ParamID id);
    void Clear() { queues_.clear(); }
    size_t Size() const { return queues_.size(); }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(queues_.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    BREVILON_TEST_UNKNOWN_REFS

private:
    std::vector<std::unique_ptr<ParamQueue>> queues_;
};

// A block's events.
class EventList : public Steinberg::Vst::IEventList
{
public:
    virtual ~EventList() = default;

    std::vector<Steinberg::Vst::Event> events;
    int unreadableIndex = -1;  // getEvent of this index fails

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    BREVILON_TEST_UNKNOWN_REFS

    static Steinberg::Vst::Event NoteOn(Steinberg::int32 offset, Steinberg::int16 channel, Steinberg::int16 pitch,
                                        float velocity);
    static Steinberg::Vst::Event NoteOff(Steinberg::int32 offset, Steinberg::int16 channel, Steinberg::int16 pitch,
                                         float velocity);
};

// The host's side of edits: what the plugin told it, in order.
class RecordingHandler : public Steinberg::Vst::IComponentHandler
{
public:
    virtual ~RecordingHandler() = default;

    struct Call
    {
        char kind;  // 'b' begin, 'p' perform, 'e' end
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };
    std::vector<Call> calls;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    BREVILON_TEST_UNKNOWN_REFS
};

// The host's frame around a view, with a run loop whose timers the test
// fires. Like a host it confirms a resize by telling the view its new size.
class TestFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    virtual ~TestFrame() = default;

    bool withRunLoop = true;
    bool refuseResize = false;
    std::vector<Steinberg::ViewRect> resizes;
    std::vector<std::pair<Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval>> timers;

    // Calls every registered timer once.
    void FireTimers();

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                                       Steinberg::Linux::FileDescriptor) override
    {
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override
    {
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs_; }
    Steinberg::uint32 PLUGIN_API release() override { return --refs_; }
    Steinberg::uint32 Refs() const { return refs_; }

private:
    Steinberg::uint32 refs_ = 1;
};

}  // namespace brevilon::test
