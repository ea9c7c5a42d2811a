// The component state a VST3 host hands the bridge, read through a stream
// that may seek badly, read in odd pieces or misreport what it read, and
// passed to the instrument behind the bridge. A state the bridge refuses
// leaves the saved state as it was; whatever the plugin then holds saves and
// restores to itself.
//
// Input: one byte of stream behaviour (bit 0 the seek fails, bit 1 a read
// claims more than it was asked for, bit 2 reads stop with an error after
// the first), one byte of read piece size (in 1 KiB, 0 for no limit), then
// the state bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sanitizer/lsan_interface.h>

#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "fuzz/fuzz_support.h"
#include "plugin/VQ6Vst.h"
#include "pluginterfaces/base/ibstream.h"

namespace {

using namespace Steinberg;
using trov::vst3wrapper::Vst2To3BridgePlugin;

class FuzzStream : public IBStream
{
public:
    FuzzStream(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
    virtual ~FuzzStream() = default;

    bool failSeek = false;
    bool misreport = false;
    bool failAfterFirst = false;
    int32 piece = 0;  // largest read, 0 for no limit

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (failAfterFirst && reads_ > 0)
            return kResultFalse;
        ++reads_;
        int32 want = std::max(numBytes, 0);
        if (piece > 0)
            want = std::min(want, piece);
        const size_t count = std::min(bytes_.size() - position_, static_cast<size_t>(want));
        if (count)
            std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        if (numBytesRead)
            *numBytesRead = static_cast<int32>(count) + (misreport && count ? numBytes : 0);
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0 || !buffer)
            return kInvalidArgument;
        bytes_.insert(bytes_.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + numBytes);
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        if (failSeek || mode != kIBSeekSet || pos < 0 || pos > static_cast<int64>(bytes_.size()))
            return kResultFalse;
        position_ = static_cast<size_t>(pos);
        if (result)
            *result = pos;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        if (!pos)
            return kInvalidArgument;
        *pos = static_cast<int64>(position_);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    int reads_ = 0;
};

Vst2To3BridgePlugin* g_bridge = nullptr;

// The saved state, or an empty list when there is none.
std::vector<uint8_t> SavedState()
{
    FuzzStream out(nullptr, 0);
    if (g_bridge->getState(&out) != kResultOk)
        return {};
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    brevilon::fuzz::UsePrivateHome();
    setenv("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER, 1);
    g_bridge = static_cast<Vst2To3BridgePlugin*>(
        static_cast<Vst::IAudioProcessor*>(Vst2To3BridgePlugin::createInstance(nullptr)));
    FUZZ_CHECK(g_bridge->initialize(nullptr) == kResultOk, "the bridge does not initialize");
    FUZZ_CHECK(g_bridge->vst2Effect() != nullptr, "the bridge found no plugin library");
    // The plugin object lives in memory of its own mapping, which the leak
    // checker does not scan by itself; what it points to is not lost.
    __lsan_register_root_region(g_bridge->vst2Effect()->object, sizeof(VQ6::CVQ6Vst));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brevilon::fuzz::ByteReader in(data, size);
    const uint8_t behaviour = in.Byte();
    const uint8_t piece = in.Byte();
    FuzzStream stream(in.Here(), in.Left());
    stream.failSeek = (behaviour & 1) != 0;
    stream.misreport = (behaviour & 2) != 0;
    stream.failAfterFirst = (behaviour & 4) != 0;
    stream.piece = piece * 1024;

    const std::vector<uint8_t> before = SavedState();
    const tresult result = g_bridge->setState(&stream);
    const std::vector<uint8_t> after = SavedState();
    if (result != kResultOk || in.Left() == 0)
    {
        FUZZ_CHECK(after == before, "a refused or empty state changed the saved state");
        return 0;
    }
    if (!after.empty())
    {
        // Whether the plugin took the state or kept its own (its answer
        // carries no meaning), what it saves restores: after one round the
        // saved state settles and goes back and forth unchanged.
        FuzzStream first(after.data(), after.size());
        FUZZ_CHECK(g_bridge->setState(&first) == kResultOk, "the bridge refuses its own saved state");
        const std::vector<uint8_t> settled = SavedState();
        FuzzStream second(settled.data(), settled.size());
        FUZZ_CHECK(g_bridge->setState(&second) == kResultOk, "the bridge refuses its own saved state");
        FUZZ_CHECK(SavedState() == settled, "the saved state does not restore to itself");
    }
    return 0;
}
