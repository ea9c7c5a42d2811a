// The bridge's answers to the plugin's calls. The questions a plugin asks
// before it has an instance (version, vendor and product) are answered
// without a context; the rest need the calling instance's context, found
// through the instance map.
#include <cstring>

#include "VST3Wrapper/Vst2HostContext.h"

namespace trov::vst3wrapper {

namespace {

constexpr char kVendorName[] = "Trov";
// The product name followed by "VST3": the plugin treats us as a plain host.
constexpr char kProductName[] = "BrevilonVST3";

VstIntPtr CopyString(void* ptr, const char* text, size_t bytesWithZero)
{
    if (!ptr)
        return -1;
    std::memcpy(ptr, text, bytesWithZero);
    return 1;
}

VstIntPtr Answer(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/, void* ptr,
                 float /*opt*/)
{
    switch (opcode)
    {
    case audioMasterVersion: return 2;
    case audioMasterCurrentId: return 1;
    case audioMasterGetVendorString: return CopyString(ptr, kVendorName, sizeof kVendorName);
    case audioMasterGetProductString: return CopyString(ptr, kProductName, sizeof kProductName);
    default: break;
    }

    Vst2HostContext* context = FindVst2HostContext(effect);
    if (!context)
        return 0;
    // The calls that need the instance (automation, edit brackets, time
    // information, idle and window size) belong to processing and the
    // editor view; until those exist they are answered with 0.
    return 0;
}

}  // namespace

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    try
    {
        return Answer(effect, opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

}  // namespace trov::vst3wrapper
