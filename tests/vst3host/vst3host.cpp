// The test host's module loading, context and streams.
#include "tests/vst3host/vst3host.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstring>

#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace brevilon::test {

using namespace Steinberg;

std::string Utf16ToUtf8(const Vst::TChar* text)
{
    std::string out;
    for (size_t i = 0; text && text[i] != 0; ++i)
    {
        char32_t cp = static_cast<char16_t>(text[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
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
    return bundle / "Contents" / (std::string(name.machine) + "-linux") / (bundle.stem().string() + ".so");
}

void* Vst3Module::Symbol(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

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
    static Vst::HostApplication* host = new Vst::HostApplication;
    return host;
}

tresult PLUGIN_API CountingStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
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
    bytes_.replace(position_, std::min(bytes_.size() - position_, static_cast<size_t>(numBytes)),
                   static_cast<const char*>(buffer), static_cast<size_t>(numBytes));
    position_ += static_cast<size_t>(numBytes);
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API CountingStream::seek(int64 pos, int32 mode, int64* result)
{
    if (failSeek)
        return kResultFalse;
    int64 target = pos;
    if (mode == kIBSeekCur)
        target += static_cast<int64>(position_);
    else if (mode == kIBSeekEnd)
        target += static_cast<int64>(bytes_.size());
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

}  // namespace brevilon::test
