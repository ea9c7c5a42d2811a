// What the effect unit says about itself: parameter names, units and
// display texts, its names, pins and capabilities, and the three exported
// descriptions of its parameters.
#include <cstdio>
#include <cstring>

#include "effects/unit/fx_text.h"
#include "effects/unit/fx_vst.h"

namespace trov::z7163 {

namespace {

constexpr const char* kEffectName = "Vornex";
constexpr const char* kVendorName = "Trov";

bool IsParameter(VstInt32 index)
{
    return index >= 0 && index < kFxNumParameters;
}

bool FillPin(VstInt32 index, VstPinProperties* properties)
{
    if (!properties || index < 0 || index > 1)
        return false;
    std::snprintf(properties->label, sizeof properties->label, "%s", index == 0 ? "Lch" : "Rch");
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

}  // namespace

bool CZ7163FxVst::IsParameterAutomatable(VstInt32 index)
{
    // Not automatable: the source selectors, the unnamed and internal
    // parameters, and the effect type.
    switch (index)
    {
    case 4:
    case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
    case 19: case 20:
    case 23: case 24:
    case 27: case 28:
    case 31:
        return false;
    default:
        return true;
    }
}

void CZ7163FxVst::GetDspText(VstInt32 index, char* text, void (CZ7163FxDsp::*get)(int32_t, char*))
{
    if (!text)
        return;
    text[0] = '\0';
    // Texts are asked for on the host's threads; the DSP is rebound and its
    // state rewritten under the lock by a type change or a program load.
    UnitLock lock(*this);
    if (IsParameter(index) && m_bReady)
        (GetCurrentDsp()->*get)(index, text);
}

void CZ7163FxVst::getParameterName(VstInt32 index, char* text)
{
    GetDspText(index, text, &CZ7163FxDsp::GetParameterName);
}

void CZ7163FxVst::getParameterLabel(VstInt32 index, char* text)
{
    GetDspText(index, text, &CZ7163FxDsp::GetParameterLabel);
}

void CZ7163FxVst::getParameterDisplay(VstInt32 index, char* text)
{
    if (!text || index == 13)
        return;  // the panel variant shows whatever the caller has
    text[0] = '\0';
    if (!IsParameter(index) || !m_bReady)
        return;
    if (index == 10 || index == 15)
    {
        GetEffectFullName(GetEffectType(), text);
    }
    else if (index == 14)
    {
        FxCopyText(text, "Generic PPC", 23);
    }
    else
    {
        // As GetDspText: some texts show the DSP's live state.
        UnitLock lock(*this);
        GetCurrentDsp()->GetParameterDisplay(index, text, FxLoad(m_edit.params[index]));
    }
}

bool CZ7163FxVst::GetParameterDisplayValue(VstInt32 index, float value, char* text, VstInt32 limit)
{
    if (!text || limit <= 0 || !IsParameter(index) || !m_bReady)
        return false;
    char display[kFxTextSize] = {};
    GetCurrentDsp()->GetParameterDisplay(index, display, value);
    display[kFxTextSize - 1] = '\0';
    FxCopyText(text, display, static_cast<size_t>(limit - 1));
    return true;
}

VstIntPtr CZ7163FxVst::OnVendorRequest(VstInt32 request, VstInt32 index, void* record)
{
    if (request != 3 || !record)
        return 0;
    auto* r = static_cast<FxDisplayTextRequest*>(record);
    GetParameterDisplayValue(index, r->value, r->text, r->limit);
    return 1;
}

bool CZ7163FxVst::string2parameter(VstInt32 index, char* text)
{
    return IsParameter(index) && m_bReady && GetCurrentDsp()->StringToParameter(index, text);
}

bool CZ7163FxVst::canParameterBeAutomated(VstInt32 index)
{
    return IsParameterAutomatable(index);
}

bool CZ7163FxVst::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return FillPin(index, properties);
}

bool CZ7163FxVst::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return FillPin(index, properties);
}

bool CZ7163FxVst::getEffectName(char* name)
{
    FxCopyText(name, kEffectName, kVstMaxEffectNameLen - 1);
    return true;
}

bool CZ7163FxVst::getProductString(char* text)
{
    FxCopyText(text, kEffectName, kVstMaxProductStrLen - 1);
    return true;
}

bool CZ7163FxVst::getVendorString(char* text)
{
    FxCopyText(text, kVendorName, kVstMaxVendorStrLen - 1);
    return true;
}

VstInt32 CZ7163FxVst::getVendorVersion()
{
    return kFxVersion;
}

VstInt32 CZ7163FxVst::canDo(char* text)
{
    if (text && (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0))
        return 1;
    return -1;
}

}  // namespace trov::z7163
