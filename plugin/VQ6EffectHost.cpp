// The plugin as host of its two effect units: the host callback both units
// call back through, their vendor-specific messages, the global effect
// switches and the exchange of the two effect programs. The plugin is found
// through the unit's AEffect resvd1 (while the units are being created,
// through the plugin under construction on this thread); unit 1 is the one
// whose object is unit 1's, anything else is unit 2.
//
// The callback itself takes no lock: the units call it from the audio thread
// (time information) as well as from their editors. What changes the data
// image (automation, a new effect type) goes through the edit path, which
// takes the instance lock; the units call back only after releasing their
// own lock, so the order is always instance lock, then unit lock.
#include <cstring>

#include "effects/dsp/fx_dsp.h"
#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"

namespace {

// Editor options.
constexpr int32_t kOptionKeyFocus = 0;
constexpr int32_t kOptionToolTip = 1;

// Where the effect editors sit in the synthesizer's editor: a unit's point
// plus this is the tool tip's place.
constexpr int32_t kToolTipOffsetX[2] = {58, 932};
constexpr int32_t kToolTipOffsetY = 620;

// Effect parameters the automation tool tip shows, and those the hint of a
// panel control shows.
bool ShowsAutomationTip(int32_t index)
{
    return (index >= 0 && index <= 3) || index >= 32;
}

bool ShowsHintTip(int32_t index)
{
    switch (index)
    {
    case 10:
    case 15:
    case 18:
    case 22:
    case 26:
    case 30: return true;
    default: return (index >= 0 && index <= 3) || (index >= 32 && index < 64);
    }
}

}  // namespace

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
                                   float opt)
{
    switch (opcode)
    {
    case audioMasterAutomate:
        if (!m_bEffectsReady.load(std::memory_order_acquire) || index < 0 || index >= trov::z7163::kFxNumParameters)
            return 0;
    {
        InstanceLock lock(*this);
        SetEffectParam(unit == 0 ? kParamFx1 : kParamFx2, index, opt);
        if (m_data.global.options[kOptionToolTip] != 0)
        {
            if (ShowsAutomationTip(index) && !m_bNoFxToolTip.load(std::memory_order_relaxed))
                EditorLink().RequestToolTip(unit + 1, index);
            else
                EditorLink().RequestToolTip(-1, -1);
        }
        return 0;
    }
    case audioMasterVendorSpecific: return OnEffectVendorSpecific(unit, index, value, ptr);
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

VstIntPtr CVQ6Vst::OnEffectVendorSpecific(int32_t unit, VstInt32 message, VstIntPtr value, void* ptr)
{
    if (unit < 0 || unit >= kNumFxUnits)
        return 0;
    IVQ6EditorLink& link = EditorLink();
    switch (message)
    {
    case trov::z7163::kFxHostTypeChanged:
    {
        if (!m_bEffectsReady.load(std::memory_order_acquire))
            return 0;
        InstanceLock lock(*this);
        const auto code = static_cast<int32_t>(value);
        const bool changed = m_data.edit.fx[unit].typeCode != code;
        if (changed)
        {
            m_data.edit.fx[unit].typeCode = code;
            SyncEffectProgramsFromUnits();
        }
        SetModified(!IsEditBufferUnchanged());
        return changed ? code : 0;
    }
    case trov::z7163::kFxHostParameterHint:
        if (m_data.global.options[kOptionToolTip] == 0)
            return 0;
        if (ptr && ShowsHintTip(static_cast<int32_t>(value)))
        {
            int32_t point[2];
            std::memcpy(point, ptr, sizeof point);
            link.SetToolTipPosition(point[0] + kToolTipOffsetX[unit], point[1] + kToolTipOffsetY);
            NotifyEditorEffectParam(unit + 1, static_cast<int32_t>(value));
        }
        else
        {
            NotifyEditorEffectParam(-1, -1);
        }
        return 0;
    case trov::z7163::kFxHostDragging: m_bNoFxToolTip.store(value != 0, std::memory_order_relaxed); return 0;
    case trov::z7163::kFxHostKeyFocus:
        if (value == 0 || value == 1)
            link.SetKeyFocusActive(value == 1);
        return 0;
    case trov::z7163::kFxHostEditorTypeApplied:
        if (m_bEffectsReady.load(std::memory_order_acquire))
        {
            InstanceLock lock(*this);
            SyncEffectProgramsFromUnits();
            SetModified(!IsEditBufferUnchanged());
        }
        return 0;
    case trov::z7163::kFxHostRedrawing:
        if (m_data.global.options[kOptionKeyFocus] != 0)
            link.EnableEffectKeyFocus();
        else
            link.DisableEffectKeyFocus();
        return 0;
    default: return 0;
    }
}

void CVQ6Vst::NotifyEditorEffectParam(int32_t unit, int32_t index)
{
    if (editor && m_data.global.options[kOptionToolTip] != 0)
        EditorLink().RequestToolTip(unit, index);
}

void CVQ6Vst::SetEffectSwitch(int32_t unit, bool on)
{
    if (unit < 0 || unit >= kNumFxUnits)
        return;
    InstanceLock lock(*this);
    AllSoundOff();
    trov::z7163::CZ7163FxVst* fx = m_pFxUnits[unit];
    if (on)
    {
        m_bFxSwitch[unit].store(true, std::memory_order_relaxed);
        if (fx)
            fx->EnableOnOffSwitch();
    }
    else
    {
        if (fx)
            fx->DisableOnOffSwitch();
        m_bFxSwitch[unit].store(false, std::memory_order_relaxed);
        if (fx)
            if (trov::z7163::CZ7163FxDsp* dsp = fx->GetCurrentDsp())
                dsp->Reset();
    }
}

void CVQ6Vst::SwapEffectPrograms()
{
    InstanceLock lock(*this);
    SyncEffectProgramsFromUnits();
    std::swap(m_data.edit.fx[0], m_data.edit.fx[1]);
    ApplyEditBuffer();
}

}  // namespace VQ6
