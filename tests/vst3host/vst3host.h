// A small VST3 test host: loads a bundle the way hosts do on Linux
// (Contents/<machine>-linux/<name>.so, ModuleEntry, GetPluginFactory),
// creates instances of its classes with a host-application context, and
// gives the SDK's UTF-16 texts back as UTF-8.
#pragma once

#include <filesystem>
#include <string>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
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

}  // namespace brevilon::test
