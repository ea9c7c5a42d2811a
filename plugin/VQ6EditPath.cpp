// How a value of the plugin changes. Every path (the host's setParameter,
// the pages' step setters, the effect units' automation, resets) stores the
// value in the data image, sends it to the tone generator or the effect
// unit, runs the side effects of that parameter, updates the modified state
// of the edit buffer, reports the change to the host as automation unless
// the host made it, and marks it for the editor.
//
// Echoes. The plugin reports its own edits with setParameterAutomated,
// which calls the plugin's setParameter before it tells the host; the
// own-automation flag makes that call change nothing. The from-host flag
// keeps a host's value from going back to the host. Both flags are per
// thread (VQ6ThreadFlag.h), so a host edit on one thread and an editor edit
// on another never take each other's flag.
//
// Only parameters the host may automate are reported: the extra values and
// the effect parameters a host cannot automate change silently.
//
// Locks. Every setter holds the instance lock for its whole run: the pages
// call them on the GUI thread while the host automates on its own thread and
// the audio thread renders, and the side effects reach into the tone
// generator (all sound off, resets) and the units' DSPs, which only the
// holder of the instance lock may touch.
#include <algorithm>
#include <cstring>

#include "effects/dsp/fx_dsp.h"
#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

namespace VQ6 {
namespace {

// Program parameters with side effects.
constexpr int32_t kKeyAssignMode = 58;
constexpr int32_t kKeyAssignHold = 59;
constexpr int32_t kArpSwitch = 62;
constexpr int32_t kTotalVoices = 88;
constexpr int32_t kUnisonVoices = 89;
constexpr int32_t kChordMemoryMode = 0;
constexpr int32_t kMaxUnison = 16;
constexpr int32_t kMaxVoices = 128;

// Global rows with side effects.
constexpr int32_t kGlobalScaleType = 1;
constexpr int32_t kFirstVpControllerRow = 6;
constexpr int32_t kFirstVpPolarityRow = 10;
constexpr int32_t kNumVpRows = 4;

// Editor options.
constexpr int32_t kOptionKeyFocus = 0;
constexpr int32_t kOptionToolTipFadeOut = 2;
constexpr int32_t kOptionControllerAssign = 3;

// The effect unit's on/off parameter and its MIDI settings.
constexpr int32_t kFxOnOff = 0;
constexpr int32_t kFxControllerBits = 0x7F;
constexpr int32_t kFxBipolarBit = 0x80;

using trov::z7163::Quantize;

int32_t FxUnitOf(int32_t type)
{
    return type == kParamFx1 ? 0 : 1;
}

}  // namespace

int32_t CVQ6Vst::ClampStep(int32_t type, int32_t index, int32_t step) const
{
    const ParamInfo* row = FindParamInfo(type, index);
    if (!row)
        return step;
    int32_t lowest = 0;
    int32_t highest = 0;
    ParamStepRange(type, *row, lowest, highest);
    return std::clamp(step, lowest, highest);
}

// ---- setters -----------------------------------------------------------------

void CVQ6Vst::SetParamValue(int32_t type, int32_t index, float value)
{
    SetParamStep(type, index, GetParamStep(type, index, trov::z7163::SanitizeNormalized(value)));
}

void CVQ6Vst::SetParamStep(int32_t type, int32_t index, int32_t step, bool noAutomation)
{
    InstanceLock lock(*this);
    // Program parameters and extra values only: effect parameters have no
    // display step of their own (SetEffectParam sets them).
    if ((type != kParamProgram && type != kParamExtra) || !IsParamIndexInRange(type, index))
    {
        m_bFromHost = false;
        return;
    }
    const float value = GetParamValueFromStep(type, index, step);
    const int32_t clamped = type == kParamExtra ? static_cast<int32_t>(value) : ClampStep(type, index, step);
    if (IsParamValueEqual(type, index, value, clamped))
    {
        m_bFromHost = false;
        return;
    }
    if (type == kParamProgram)
    {
        StoreProgramParam(index, value);
    }
    else
    {
        m_data.edit.extra[index] = clamped;
        EditorLink().MarkParamChanged(kParamExtra, index);
    }
    OnParameterChanged(type, index, clamped);
    SetModified(!IsEditBufferUnchanged());
    if (!m_bFromHost && !noAutomation)
        ReportAutomation(ParamToFlat(type, index), value);
    EditorLink().OnParamSet(type, index, false, m_bFromHost);
    m_bFromHost = false;
}

void CVQ6Vst::SetEffectParam(int32_t type, int32_t index, float value)
{
    InstanceLock lock(*this);
    if ((type != kParamFx1 && type != kParamFx2) || !IsParamIndexInRange(type, index))
    {
        m_bFromHost = false;
        return;
    }
    const int32_t unit = FxUnitOf(type);
    trov::z7163::CZ7163FxVst* fx = m_pFxUnits[unit];
    if (!fx)
    {
        m_bFromHost = false;
        return;
    }
    value = trov::z7163::SanitizeNormalized(value);
    // The unit quantises; the edit buffer and the side effects take what the
    // unit made of the value (a raw 0.7 for a switch is "off" to the unit,
    // so it must be "off" here too).
    const float stored = fx->DoSetParameter(index, value, 0);
    m_data.edit.fx[unit].params[index] = stored;
    SetModified(!IsEditBufferUnchanged());
    OnParameterChanged(type, index, static_cast<int32_t>(stored));
    if (!m_bFromHost)
        ReportAutomation(kFirstFxParam[unit] + index, value);
    EditorLink().OnParamSet(type, index, false, m_bFromHost);
    m_bFromHost = false;
}

void CVQ6Vst::SetGlobalParamStep(int32_t type, int32_t index, int32_t step)
{
    InstanceLock lock(*this);
    if (type < kParamGlobal || type > kParamOption || !IsParamIndexInRange(type, index))
        return;
    GlobalRecord& global = m_data.global;
    IVQ6EditorLink& link = EditorLink();
    switch (type)
    {
    case kParamGlobal:
    {
        step = ClampStep(type, index, step);
        const float value = GetParamValueFromStep(type, index, step);
        if (IsParamValueEqual(type, index, value, step))
            return;
        global.params[index] = value;
        SendGlobalParamToTG(type, index, value);
        link.MarkGlobalParamChanged(type, index);
        break;
    }
    case kParamMicroTune:
    {
        step = std::clamp(step, -99, 99);
        if (IsParamValueEqual(type, index, 0.0f, step))
            return;
        const int32_t scale = Quantize(global.params[kGlobalScaleType], kNumScaleTypes, 0);
        global.microTune[scale][index] = static_cast<int8_t>(step);
        SendGlobalParamToTG(type, index, static_cast<float>(step));
        link.MarkGlobalParamChanged(type, index);
        break;
    }
    default:
    {
        // Switches and editor options: on or off.
        step = ClampStep(type, index, step);
        if (IsParamValueEqual(type, index, 0.0f, step))
            return;
        uint8_t* bytes = type == kParamSwitch ? global.switches : global.options;
        bytes[index] = static_cast<uint8_t>(step);
        link.MarkGlobalParamChanged(type, index);
        break;
    }
    }
    OnParameterChanged(type, index, step);
}

void CVQ6Vst::SendGlobalParamToTG(int32_t type, int32_t index, float value)
{
    if (!m_pTG)
        return;
    if (type == kParamGlobal)
    {
        m_pTG->SetGlobalParam(index, value);
    }
    else if (type == kParamMicroTune)
    {
        // The engine keeps the user scales only; it refuses the fixed ones.
        const int32_t scale = Quantize(m_data.global.params[kGlobalScaleType], kNumScaleTypes, 0);
        m_pTG->SetMicroTune(scale - 4, index, static_cast<int32_t>(value));
    }
}

// A change another change brings with it: the outer setter's host flag
// stays as it is until that setter ends, so a host edit that switches Hold
// off is not reported back to the host either.
void CVQ6Vst::DependentChange(int32_t index, float value)
{
    StoreProgramParam(index, value);
    OnParameterChanged(kParamProgram, index, ClampStep(kParamProgram, index, GetParamStep(kParamProgram, index, value)));
    SetModified(!IsEditBufferUnchanged());
    if (!m_bFromHost)
        ReportAutomation(index, value);
    EditorLink().OnParamSet(kParamProgram, index, false, m_bFromHost);
}

void CVQ6Vst::ReportAutomation(int32_t flat, float value)
{
    if (flat < 0 || !canParameterBeAutomated(flat))
        return;
    m_bOwnAutomation = true;
    setParameterAutomated(flat, value);
    // Normally the echo has taken it already.
    m_bOwnAutomation = false;
}

// ---- side effects ------------------------------------------------------------

void CVQ6Vst::OnParameterChanged(int32_t type, int32_t index, int32_t value)
{
    IVQ6EditorLink& link = EditorLink();
    const float* params = m_data.edit.params;
    switch (type)
    {
    case kParamProgram:
        if (index == kKeyAssignMode || index == kArpSwitch)
        {
            if (trov::z7163::IsOn(params[kKeyAssignHold]))
                DependentChange(kKeyAssignHold, GetParamValueFromStep(kParamProgram, kKeyAssignHold, 0));
            if (index == kKeyAssignMode && value == kChordMemoryMode)
            {
                SyncChordMemoryFromTG();
                link.UpdateAllLayers();
            }
        }
        else if (index == kTotalVoices)
        {
            const int32_t unison = GetParamStep(kParamProgram, kUnisonVoices, params[kUnisonVoices]);
            if (value < unison)
                DependentChange(kUnisonVoices,
                                GetParamValueFromStep(kParamProgram, kUnisonVoices, std::clamp(value, 1, kMaxUnison)));
        }
        else if (index == kUnisonVoices)
        {
            const int32_t total = GetParamStep(kParamProgram, kTotalVoices, params[kTotalVoices]);
            if (value > total)
                DependentChange(kTotalVoices,
                                GetParamValueFromStep(kParamProgram, kTotalVoices, std::clamp(value, 1, kMaxVoices)));
            if (m_pTG)
                m_pTG->SetProgramParam(kUnisonVoices, m_data.edit.params[kUnisonVoices]);
        }
        return;

    case kParamFx1:
    case kParamFx2:
        if (index == kFxOnOff)
        {
            const int32_t unit = FxUnitOf(type);
            if (value == 0)
            {
                m_iFxOffCount[unit] = -1;
                m_bFxActive[unit].store(true, std::memory_order_relaxed);
            }
            else
            {
                StartFxOffCountdown(unit);
                if (m_pFxUnits[unit])
                    m_pFxUnits[unit]->ClearPeaks();
                m_bFxActive[unit].store(false, std::memory_order_relaxed);
            }
        }
        return;

    case kParamExtra:
        if (index == kExtraAuditionRiff)
            OnAuditionRiffChanged(value);
        else if (index == kExtraAuditionTranspose && m_pAuditionPlayer)
            m_pAuditionPlayer->SetTranspose(value);
        return;

    case kParamGlobal:
        if (index == kGlobalScaleType)
        {
            // The user scale's own tuning goes with it (the engine ignores
            // the fixed scales).
            for (int32_t note = 0; note < kNumMicroTuneNotes; ++note)
            {
                if (m_pTG)
                    m_pTG->SetMicroTune(value - 4, note, m_data.global.microTune[value][note]);
                link.MarkGlobalParamChanged(kParamMicroTune, note);
            }
        }
        else if (index >= kFirstVpControllerRow && index < kFirstVpControllerRow + kNumVpRows)
        {
            SetVirtualPatchMidiCc(index, value);
        }
        else if (index >= kFirstVpPolarityRow && index < kFirstVpPolarityRow + kNumVpRows)
        {
            const int32_t slot = index - kFirstVpPolarityRow;
            for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
                if (fx)
                    fx->SetMidiSetting(slot, (fx->GetMidiSetting(slot) & kFxControllerBits) |
                                                 (value != 0 ? kFxBipolarBit : 0));
        }
        return;

    case kParamSwitch:
        if (index == kSwitchEffect1 || index == kSwitchEffect2)
            SetEffectSwitch(index - kSwitchEffect1, value != 0);
        return;

    case kParamOption:
        if (index == kOptionKeyFocus)
        {
            if (value != 0)
                link.EnableKeyFocus();
            else
                link.DisableKeyFocus();
        }
        else if (index == kOptionToolTipFadeOut)
        {
            link.SetToolTipFadeOut(value);
        }
        else if (index == kOptionControllerAssign)
        {
            if (value != 0 && !IsControllerAssignMode())
                SetControllerAssignMode(true);
            else if (value == 0 && IsControllerAssignMode())
                SetControllerAssignMode(false);
        }
        return;

    case kParamUiState:
        switch (index)
        {
        case kUiCompare: OnCompareChanged(value != 0); return;
        case kUiAudition: SetUiState(kUiAuditionRiffEdit, value, true); return;
        case kUiAuditionRiffEdit:
        case kUiProgramInfoEdit:
            // The two editing modes of the program box exclude each other
            // and the file mode.
            if (value != 0)
            {
                const int32_t other = index == kUiAuditionRiffEdit ? kUiProgramInfoEdit : kUiAuditionRiffEdit;
                if (GetUiState(other) != 0)
                    SetUiState(other, 0, false);
                if (GetUiState(kUiFileMode) != 0)
                    SetUiState(kUiFileMode, 0, false);
            }
            return;
        case kUiChordMemoryEdit:
            if (GetUiState(kUiFileMode) != 0)
                SetUiState(kUiFileMode, 0, false);
            return;
        default: return;
        }

    default: return;
    }
}

void CVQ6Vst::OnAuditionRiffChanged(int32_t phrase)
{
    InstanceLock lock(*this);
    if (m_pAuditionPlayer)
        m_pAuditionPlayer->Stop(false);
    if (m_pTG)
        m_pTG->Reset();
    AllSoundOff();
    ResetAllControllers();
    if (m_pAuditionPlayer)
    {
        m_pAuditionPlayer->SelectPhrase(phrase, false);
        if (GetUiState(kUiAudition) != 0)
            m_pAuditionPlayer->Play(false);
    }
    if (m_pTG)
        m_pTG->ResetVoicesSoft();
}

void CVQ6Vst::SetAuditionPlayer(trov::z7163::AuditionPlayer* player)
{
    if (!player)
        return;
    InstanceLock lock(*this);
    delete m_pAuditionPlayer;
    m_pAuditionPlayer = player;
    m_pAuditionPlayer->SetMidiProcessor(this);
    m_pAuditionPlayer->SetOwnerLock(&m_instanceMutex);
    m_pAuditionPlayer->SetSampleRate(sampleRate);
    m_pAuditionPlayer->SetTempo(m_fTempo);
}

// Compare on: the edit buffer (as the engine and units hold it) is put
// aside and the stored program plays. Compare off: the edits come back,
// unless the user edited while comparing; then those edits stay and the
// ones put aside are dropped.
void CVQ6Vst::OnCompareChanged(bool on)
{
    InstanceLock lock(*this);
    m_bSwitchingCompare = true;
    if (on)
    {
        SyncChordMemoryFromTG();
        SyncEffectProgramsFromUnits();
        m_data.compare = m_data.edit;
        m_data.edit = m_data.stored;
        ApplyEditBuffer();
    }
    else if (m_bComparePending)
    {
        m_bComparePending = false;
        SyncChordMemoryFromTG();
        SyncEffectProgramsFromUnits();
    }
    else
    {
        m_data.edit = m_data.compare;
        ApplyEditBuffer();
    }
    if (!on)
        std::memset(&m_data.compare, 0, sizeof m_data.compare);
    m_bSwitchingCompare = false;
    SetModified(!IsEditBufferUnchanged());
}

// ---- resets ------------------------------------------------------------------

bool CVQ6Vst::ResetGlobalParam(int32_t type, int32_t index)
{
    if (!IsParamIndexInRange(type, index))
        return false;
    const ParamInfo* row = FindParamInfo(type, index);
    if (!row)
        return false;
    InstanceLock lock(*this);
    switch (type)
    {
    case kParamGlobal:
        SetGlobalParamStep(type, index, GetParamStep(type, index, ParamDefaultValue(type, *row)));
        return true;
    case kParamMicroTune:
    {
        const int32_t scale = Quantize(m_data.global.params[kGlobalScaleType], kNumScaleTypes, 0);
        SetGlobalParamStep(type, index, DefaultMicroTune(scale, index));
        return true;
    }
    case kParamSwitch:
    case kParamOption:
        SetGlobalParamStep(type, index, row->defaultValue >= 0.5f ? 1 : 0);
        return true;
    case kParamCategory:
        SetRecordText(m_data.global.categoryNames[index], kCategoryNameSize, kCategoryNameMaxChars,
                      row->defaultText);
        EditorLink().NotifyCategoryName(index);
        return true;
    default: return false;
    }
}

bool CVQ6Vst::ResetParamToStored(int32_t type, int32_t index)
{
    if (!IsParamIndexInRange(type, index))
        return false;
    InstanceLock lock(*this);
    if (type == kParamProgram)
    {
        SetParamStep(type, index, GetParamStep(type, index, m_data.stored.params[index]));
        return true;
    }
    if (type == kParamExtra)
    {
        // The stored program's own extra value.
        SetParamStep(type, index, m_data.stored.extra[index]);
        return true;
    }
    return false;
}

// ---- modified state, interface state ---------------------------------------

void CVQ6Vst::SetModified(bool modified)
{
    if ((m_data.modified != 0) == modified)
        return;
    m_data.modified = modified ? 1 : 0;
    if (modified)
    {
        m_data.modifiedBank = m_data.currentBank;
        m_data.modifiedProgram = curProgram;
    }
    else if (m_data.modifiedBank == m_data.currentBank && m_data.modifiedProgram == curProgram)
    {
        m_data.modifiedBank = -1;
        m_data.modifiedProgram = -1;
    }
    EditorLink().NotifyModified(modified);
}

void CVQ6Vst::SetUiState(int32_t row, int32_t value, bool onlyIfChanged)
{
    if (row < 0 || row >= kNumInterfaceState)
        return;
    InstanceLock lock(*this);
    const auto byte = static_cast<int8_t>(value);
    if (onlyIfChanged && m_data.interfaceState[row] == byte)
        return;
    m_data.interfaceState[row] = byte;
    EditorLink().MarkUiStateChanged(row, byte);
    OnParameterChanged(kParamUiState, row, byte);
}

int32_t CVQ6Vst::GetUiState(int32_t row)
{
    if (row < 0 || row >= kNumInterfaceState)
        return 0;
    // The pages read it on the GUI and idle threads while a program or a
    // chunk the host sets writes it.
    InstanceLock lock(*this);
    return m_data.interfaceState[row];
}

void CVQ6Vst::SetEditorPage(int32_t value)
{
    if (value == m_iEditorPage)
        return;
    m_iEditorPage = value;
    EditorLink().NotifyEditorPage(value);
}

void CVQ6Vst::SetControllerAssignMode(bool on)
{
    InstanceLock lock(*this);
    m_bCcAssignMode.store(on, std::memory_order_relaxed);
    if (!editor)
        return;
    IVQ6EditorLink& link = EditorLink();
    uint8_t& option = m_data.global.options[kOptionControllerAssign];
    if (on)
        link.OpenControllerMap();
    else
        link.ClearControllerAssignMode();
    const uint8_t wanted = on ? 1 : 0;
    if (option != wanted)
    {
        option = wanted;
        link.MarkGlobalParamChanged(kParamOption, kOptionControllerAssign);
        OnParameterChanged(kParamOption, kOptionControllerAssign, wanted);
    }
}

}  // namespace VQ6
