// A VST 2.4 plugin built under the plugin library's file name, which the
// bridge tests put in the bridge's plugin folder. Its shape comes from the
// environment when an instance is created:
//   BRIDGE_PROBE_INPUTS, BRIDGE_PROBE_OUTPUTS   channel counts (default 0, 2)
//   BRIDGE_PROBE_PARAMS                         parameter count (default 8)
//   BRIDGE_PROBE_FIXED                          comma list of parameters that
//                                               cannot be automated
//   BRIDGE_PROBE_NO_INSTANCE                    the entry point returns null
// Its bank chunk is whatever it was last given (chunks beginning with "BAD"
// are refused), and it counts the opcodes its host sent, which the tests
// read through the exported BridgeProbe functions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/vst2/audioeffect.h"

namespace {

constexpr int kMaxOpcodes = 128;

std::mutex g_lock;
int g_opcodeCounts[kMaxOpcodes] = {};
char g_hostProduct[kVstMaxProductStrLen + 1] = {};
int g_instances = 0;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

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

class BridgeProbe : public AudioEffectX
{
public:
    BridgeProbe(audioMasterCallback master, int params)
        : AudioEffectX(master, 1, params), values_(static_cast<size_t>(params), 0.0f),
          fixed_(EnvList("BRIDGE_PROBE_FIXED"))
    {
        setUniqueID(CCONST('P', 'r', 'b', '3'));
        setNumInputs(EnvInt("BRIDGE_PROBE_INPUTS", 0));
        setNumOutputs(EnvInt("BRIDGE_PROBE_OUTPUTS", 2));
        canProcessReplacing();
        isSynth();
        programsAreChunks();
        for (size_t i = 0; i < values_.size(); ++i)
            values_[i] = static_cast<float>(i) / 10.0f;
        const char initial[] = "probe bank chunk";
        chunk_.assign(initial, initial + sizeof initial - 1);
        std::lock_guard guard(g_lock);
        ++g_instances;
    }
    ~BridgeProbe() override
    {
        std::lock_guard guard(g_lock);
        --g_instances;
    }

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
    {
        if (opcode >= 0 && opcode < kMaxOpcodes)
        {
            std::lock_guard guard(g_lock);
            ++g_opcodeCounts[opcode];
        }
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    void setParameter(VstInt32 index, float value) override
    {
        if (index >= 0 && index < static_cast<VstInt32>(values_.size()))
            values_[static_cast<size_t>(index)] = value;
    }
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < static_cast<VstInt32>(values_.size()) ? values_[static_cast<size_t>(index)]
                                                                            : 0.0f;
    }
    bool canParameterBeAutomated(VstInt32 index) override { return fixed_.count(index) == 0; }
    void getParameterName(VstInt32 index, char* text) override
    {
        std::snprintf(text, kVstMaxParamStrLen, "P%d", static_cast<int>(index));
    }
    void getParameterDisplay(VstInt32 index, char* text) override
    {
        std::snprintf(text, kVstMaxParamStrLen, "%d%%", static_cast<int>(getParameter(index) * 100.0f + 0.5f));
    }

    VstInt32 getChunk(void** data, bool isPreset) override
    {
        if (isPreset)
            return 0;
        *data = chunk_.data();
        return static_cast<VstInt32>(chunk_.size());
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override
    {
        if (isPreset || !data || size <= 0 || (size >= 3 && std::memcmp(data, "BAD", 3) == 0))
            return 0;
        const auto* bytes = static_cast<const char*>(data);
        chunk_.assign(bytes, bytes + size);
        return 1;
    }

    void processReplacing(float**, float** outputs, VstInt32 frames) override
    {
        for (VstInt32 c = 0; c < cEffect.numOutputs; ++c)
            for (VstInt32 s = 0; s < frames; ++s)
                outputs[c][s] = 0.0f;
    }

    bool getEffectName(char* name) override { return std::strcpy(name, "Bridge Probe"), true; }
    bool getVendorString(char* text) override { return std::strcpy(text, "Brevilon"), true; }
    bool getProductString(char* text) override { return std::strcpy(text, "Bridge Probe"), true; }

private:
    std::vector<float> values_;
    std::set<int> fixed_;
    std::vector<char> chunk_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master)
{
    if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    {
        // Asked before the instance exists, as the real plugin does.
        char product[kVstMaxProductStrLen + 1] = {};
        master(nullptr, audioMasterGetProductString, 0, 0, product, 0.0f);
        std::lock_guard guard(g_lock);
        std::memcpy(g_hostProduct, product, sizeof g_hostProduct);
    }
    if (EnvInt("BRIDGE_PROBE_NO_INSTANCE", 0) != 0)
        return nullptr;
    auto* probe = new BridgeProbe(master, EnvInt("BRIDGE_PROBE_PARAMS", 8));
    return probe->getAeffect();
}

extern "C" __attribute__((visibility("default"))) int BridgeProbeOpcodeCount(int opcode)
{
    std::lock_guard guard(g_lock);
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
    std::snprintf(text, static_cast<size_t>(size), "%s", g_hostProduct);
}
