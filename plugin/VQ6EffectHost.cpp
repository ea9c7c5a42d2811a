// The plugin as host of its two effect units: the host callback both units
// call back through. The plugin is found through the unit's AEffect resvd1
// (while the units are being created, through the plugin under
// construction on this thread); unit 1 is the one whose object is unit 1's,
// anything else is unit 2. The callback never takes the instance lock: the
// units call it from the audio thread (time information) as well as from
// their editors.
#include <cstring>

#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

thread_local CVQ6Vst* CVQ6Vst::s_pConstructing = nullptr;

VstIntPtr VSTCALLBACK CVQ6Vst::HostCallbackForEffect(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt)
{
    CVQ6Vst* plugin = nullptr;
    if (effect && effect->resvd1)
        plugin = reinterpret_cast<CVQ6Vst*>(effect->resvd1);
    else
        plugin = s_pConstructing;
    if (!plugin)
        return opcode == audioMasterVersion ? 2400 : 0;
    int32_t unit = 1;
    if (effect && plugin->m_pFxEffects[0] && effect->object == plugin->m_pFxEffects[0]->object)
        unit = 0;
    if (effect && !plugin->m_pFxEffects[0])
        unit = 0;  // the first unit is being created
    return plugin->OnEffectRequest(unit, opcode, index, value, ptr, opt);
}

VstIntPtr CVQ6Vst::OnEffectRequest(int32_t unit, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float /*opt*/)
{
    switch (opcode)
    {
    case audioMasterVersion: return getMasterVersion();
    case audioMasterCurrentId: return getCurrentUniqueId();
    case audioMasterGetTime: return reinterpret_cast<VstIntPtr>(getTimeInfo(static_cast<VstInt32>(value)));
    case audioMasterGetSampleRate: return static_cast<VstIntPtr>(sampleRate);
    case audioMasterGetBlockSize: return blockSize;
    case audioMasterGetVendorString:
        if (ptr)
        {
            std::strncpy(static_cast<char*>(ptr), kVendorName, kVstMaxVendorStrLen - 1);
            static_cast<char*>(ptr)[kVstMaxVendorStrLen - 1] = 0;
        }
        return 1;
    case audioMasterGetProductString:
        if (ptr)
        {
            std::strncpy(static_cast<char*>(ptr), kEffectName, kVstMaxProductStrLen - 1);
            static_cast<char*>(ptr)[kVstMaxProductStrLen - 1] = 0;
        }
        return 1;
    case audioMasterBeginEdit:
        if (index >= 0 && index < trov::z7163::kFxNumParameters)
            return beginEdit(kFirstFxParam[unit] + index) ? 1 : 0;
        return 0;
    case audioMasterEndEdit:
        if (index >= 0 && index < trov::z7163::kFxNumParameters)
            return endEdit(kFirstFxParam[unit] + index) ? 1 : 0;
        return 0;
    default: return 0;
    }
}

}  // namespace VQ6
