// State chunks from hosts into the synthesizer. The first byte picks the
// kind (bit 0 set: a program chunk, else a bank chunk), the rest is the
// chunk. A refused chunk leaves the whole data image and the program number
// as they were; an accepted one is handed out again in a form that loads
// back to the same chunk. Between inputs the plugin goes back to its first
// state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "plugin/VQ6Vst.h"

namespace {

VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

VQ6::CVQ6Vst* g_plugin = nullptr;
std::vector<uint8_t> g_baseline;  // the first state, as a bank chunk

std::vector<uint8_t> Chunk(bool isPreset)
{
    void* data = nullptr;
    const VstInt32 size = g_plugin->GetChunkData(&data, isPreset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    brevilon::fuzz::UsePrivateHome();
    AEffect* effect = VQ6::PluginEntry(&QuietHost);
    FUZZ_CHECK(effect != nullptr, "the plugin was not made");
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    g_plugin = static_cast<VQ6::CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    // Closed at exit, before the library's own objects go, so that the leak
    // check sees nothing of it.
    static AEffect* s_effect = effect;
    std::atexit([] { s_effect->dispatcher(s_effect, effClose, 0, 0, nullptr, 0.0f); });
    g_baseline = Chunk(false);
    FUZZ_CHECK(g_plugin->SetChunkData(g_baseline.data(), VstInt32(g_baseline.size()), false) == 1,
               "the plugin refuses its own bank chunk");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool isPreset = data[0] & 1;
    static auto before = std::make_unique<VQ6::AllDataRecord>();
    *before = g_plugin->Data();
    const VstInt32 program = g_plugin->getProgram();

    // The chunk in a buffer of its own size, so that a read past its end
    // is seen.
    std::vector<uint8_t> chunk(data + 1, data + size);
    if (g_plugin->SetChunkData(chunk.empty() ? nullptr : chunk.data(), VstInt32(chunk.size()), isPreset) == 0)
    {
        FUZZ_CHECK(std::memcmp(before.get(), &g_plugin->Data(), sizeof(VQ6::AllDataRecord)) == 0,
                   "a refused chunk changed the data image");
        FUZZ_CHECK(g_plugin->getProgram() == program, "a refused chunk changed the program number");
        return 0;
    }
    const std::vector<uint8_t> first = Chunk(isPreset);
    FUZZ_CHECK(g_plugin->SetChunkData(first.data(), VstInt32(first.size()), isPreset) == 1,
               "the plugin refuses the chunk it handed out");
    FUZZ_CHECK(Chunk(isPreset) == first, "a chunk does not load back to itself");
    FUZZ_CHECK(g_plugin->SetChunkData(g_baseline.data(), VstInt32(g_baseline.size()), false) == 1,
               "the first state does not load again");
    return 0;
}
