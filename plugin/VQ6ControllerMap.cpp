// The controller map of the plugin object: a control change moving the
// program parameter its controller drives, the assignment of controllers,
// and the four controllers of the virtual-patch MIDI sources.
#include "plugin/VQ6ControllerMap.h"

#include <algorithm>

#include "effects/unit/fx_vst.h"
#include "effects/unit/fx_vst_editor.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

namespace VQ6 {
namespace {

struct DefaultEntry
{
    uint8_t controller;
    uint8_t parameter;
};
constexpr DefaultEntry kDefaultMap[] = {
    {7, 94},   // Output Volume
    {10, 93},  // Panpot
    {18, 0},   // Master VCO Tune
    {22, 18},  // Transpose
    {23, 60},  // Arp Range
    {26, 61},  // Arp Mode
    {70, 34},  // VCA EG Sustain
    {71, 25},  // VCF Resonance
    {72, 35},  // VCA EG Release
    {73, 32},  // VCA EG Attack
    {74, 24},  // VCF Cutoff
    {75, 33},  // VCA EG Decay
    {79, 26},  // VCF EG Intensity
    {85, 27},  // VCF KBD Track
    {87, 59},  // Key Assign Hold
    {88, 62},  // Arp Switch
};

// Program parameters whose controller follows the tempo-synchronised form
// while their MG runs in tempo sync: frequency, tempo sync, times.
constexpr int32_t kMgRedirect[][3] = {{44, 46, 48}, {50, 52, 54}};

constexpr int32_t kFirstVpControllerRow = 6;
constexpr int32_t kNumVpControllerRows = 4;
constexpr uint8_t kUnitNoController = 127;
constexpr uint8_t kUnitBipolar = 0x80;

}  // namespace

uint8_t DefaultControllerMapEntry(int32_t cc)
{
    for (const DefaultEntry& e : kDefaultMap)
        if (e.controller == cc)
            return e.parameter;
    return kNoParameter;
}

int32_t CVQ6Vst::GetControllerMapEntry(int32_t controller) const
{
    if (controller < 0 || controller >= kNumAssignableControllers)
        return -1;
    const uint8_t entry = m_data.global.controllerMap.map[controller];
    return entry <= kLastProgramParam ? entry : kNoParameter;
}

int32_t CVQ6Vst::FindControllerForParam(int32_t parameter) const
{
    if (parameter < 0 || parameter > kLastProgramParam)
        return -1;
    for (int32_t c = 0; c < kNumAssignableControllers; ++c)
        if (m_data.global.controllerMap.map[c] == parameter)
            return c;
    return -1;
}

void CVQ6Vst::AssignController(int32_t parameter, int32_t controller)
{
    if (parameter < 0 || parameter > kLastProgramParam)
        return;
    uint8_t* map = m_data.global.controllerMap.map;
    IVQ6EditorLink& link = EditorLink();
    // "None" of the assign menu: the parameter keeps no controller.
    if (controller == kNoParameter)
    {
        for (int32_t c = 0; c < kNumAssignableControllers; ++c)
            if (map[c] == parameter)
            {
                map[c] = kNoParameter;
                link.NotifyControllerAssigned(parameter, kNoParameter);
            }
        return;
    }
    if (controller < 0 || controller >= kNumAssignableControllers)
        return;
    // The controller lets go of what it drove ...
    if (map[controller] != kNoParameter)
    {
        const int32_t previous = map[controller];
        map[controller] = kNoParameter;
        link.NotifyControllerAssigned(previous, kNoParameter);
    }
    // ... and the parameter of any other controller that drove it.
    for (int32_t c = 0; c < kNumAssignableControllers; ++c)
    {
        if (c != controller && map[c] == parameter)
        {
            map[c] = kNoParameter;
            link.NotifyControllerAssigned(parameter, kNoParameter);
        }
    }
    map[controller] = static_cast<uint8_t>(parameter);
    link.NotifyControllerAssigned(parameter, controller);
}

void CVQ6Vst::ApplyControllerToParam(int32_t controller, int32_t value)
{
    if (controller < 0 || controller >= kNumControllers)
        return;
    IVQ6EditorLink& link = EditorLink();
    if (controller == 1)
        link.OnModulation(value);
    if (m_bSkipCcDisplay)
        m_bSkipCcDisplay = false;
    else
        link.NotifyMidiControlChange(controller, value);

    int32_t p = m_data.global.controllerMap.map[controller];
    if (p > kLastProgramParam)
        return;
    using trov::z7163::IsOn;
    for (const auto& mg : kMgRedirect)
        if (p == mg[0] && IsOn(m_data.edit.params[mg[1]]))
            p = mg[2];

    // Controller values 0 and 1 both give the bottom, 127 the top; the
    // value lands on a display step of the parameter.
    const float x = static_cast<float>(std::clamp(value - 1, 0, 126)) / 126.0f;
    const int32_t step = GetParamStep(kParamProgram, p, x);
    const float stored = GetParamValueFromStep(kParamProgram, p, step);
    if (stored == m_data.edit.params[p])
        return;
    StoreProgramParam(p, stored);
    OnParameterChanged(kParamProgram, p, ClampStep(kParamProgram, p, step));
    SetModified(!IsEditBufferUnchanged());

    // Reported to the host as automation when asked, for what it may
    // automate.
    if (m_data.global.switches[kSwitchCcToAutomation] && !m_bFromHost && IsParamVisible(kParamProgram, p))
    {
        m_bOwnAutomation = true;
        beginEdit(p);
        setParameterAutomated(p, stored);
        endEdit(p);
        m_bOwnAutomation = false;
    }
    link.OnParamSet(kParamProgram, p, true, m_bFromHost);
    m_bFromHost = false;
}

void CVQ6Vst::SetVirtualPatchMidiCc(int32_t row, int32_t controller)
{
    if (row < kFirstVpControllerRow || row >= kFirstVpControllerRow + kNumVpControllerRows)
        return;
    if (controller < -1 || controller >= kNumAssignableControllers)
        controller = -1;
    IVQ6EditorLink& link = EditorLink();
    // No two sources share a controller: the others let go of it.
    if (controller != -1)
    {
        for (int32_t other = kFirstVpControllerRow; other < kFirstVpControllerRow + kNumVpControllerRows; ++other)
        {
            if (other == row || GetParamStep(kParamGlobal, other, m_data.global.params[other]) != controller)
                continue;
            const float none = GetParamValueFromStep(kParamGlobal, other, -1);
            m_data.global.params[other] = none;
            if (m_pTG)
                m_pTG->SetGlobalParam(other, none);
            link.MarkGlobalParamChanged(kParamGlobal, other);
        }
    }
    const int32_t slot = row - kFirstVpControllerRow;
    for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
    {
        if (!fx)
            continue;
        const int32_t polarity = fx->GetMidiSetting(slot) & kUnitBipolar;
        fx->SetMidiSetting(slot, polarity | (controller < 0 ? kUnitNoController : controller));
        if (trov::z7163::IFxUnitEditor* editor = fx->GetEditorLink())
            editor->SetSourceMenuCcName(slot, ControllerNameOf(controller));
    }
}

}  // namespace VQ6
