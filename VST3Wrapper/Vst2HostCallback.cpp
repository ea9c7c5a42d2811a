// The bridge's answers to the plugin's calls. The questions a plugin asks
// before it has an instance (version, vendor and product) are answered
// without a context; the rest need the calling instance's context, found
// through the instance map.
//
// The callback runs on whatever thread the plugin calls from: the time
// information on the processing thread, edits and window requests from the
// plugin's editor on the host's user-interface thread. Edits made on the
// processing thread (controllers the plugin turns into automation) are not
// passed to the host's component handler there; they reach the host as
// output parameter changes of the block.
#include <cstring>

#include "VST3Wrapper/Vst2HostContext.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "VST3Wrapper/Vst3Editor.h"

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

VstIntPtr Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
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
    switch (opcode)
    {
    case audioMasterAutomate:
        context->noteChange();
        if (context->owner)
            context->owner->automateFromPlugin(index, opt);
        return 0;
    case audioMasterBeginEdit:
        context->noteChange();
        if (context->owner)
            context->owner->beginEditFromPlugin(index);
        return 0;
    case audioMasterEndEdit:
        context->noteChange();
        if (context->owner)
            context->owner->endEditFromPlugin(index);
        return 0;
    case audioMasterIdle:
        // (An idle call the plugin asks for from inside its idle is dropped.)
        if (context->editorOpen && context->effect && !context->inEditorIdle)
        {
            context->inEditorIdle = true;
            context->effect->dispatcher(context->effect, effEditIdle, 0, 0, nullptr, 0.0f);
            context->inEditorIdle = false;
        }
        return 0;
    case audioMasterGetTime:
    {
        if (IsProcessingThreadOf(context))
            return reinterpret_cast<VstIntPtr>(&context->timeInfo);
        // Any other thread gets a record of its own, valid until its next
        // call: the processing thread rewrites the instance's record in
        // every block.
        thread_local VstTimeInfo copy;
        copy = VstTimeInfo{};
        const double tempo = context->sharedTempo.load(std::memory_order_relaxed);
        if (tempo > 0.0)
        {
            copy.tempo = tempo;
            copy.flags = kVstTempoValid;
        }
        return reinterpret_cast<VstIntPtr>(&copy);
    }
    case audioMasterSizeWindow:
        return resizeHostWindow(*context, index, static_cast<Steinberg::int32>(value)) ? 1 : 0;
    case audioMasterCanDo:
        return ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    case audioMasterUpdateDisplay:
    case audioMasterIOChanged:
        // The plugin says something of it changed.
        context->noteChange();
        return 0;
    default: return 0;
    }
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
