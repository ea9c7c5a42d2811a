// MIDI input of the effect unit and the Kinetra sources it drives: two gates
// (each also with a variant the damper holds), note number, velocity,
// channel pressure, pitch bend and four assignable controllers. Whenever a
// source changes, its value goes into every Kinetra value parameter whose
// selector names it, and the DSP modulates its targets from there.
//
// MIDI reaches the unit on the audio thread, directly from the synthesizer
// or through processEvents; the MIDI state is read and written as relaxed
// atomics, because a type change on another thread reads it to start the new
// DSP from the current modulation.
#include <algorithm>
#include <cstdio>

#include "effects/unit/fx_text.h"
#include "effects/unit/fx_vst.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

constexpr int32_t kNoController = kFxNoController;
constexpr int32_t kDamper = 64;
constexpr uint8_t kBipolar = kFxCcBipolar;
constexpr int32_t kNamedControllers = kFxNamedControllers;
constexpr int32_t kCcNameChars = 24;
constexpr int32_t kNumMidiSettings = 9;

enum
{
    kSourceGate1 = 1,
    kSourceGate1Damper = 2,
    kSourceGate2 = 3,
    kSourceGate2Damper = 4,
    kSourceNote = 5,
    kSourceVelocity = 6,
    kSourcePressure = 7,
    kSourceBend = 8,
    kSourceCc0 = 9,
};

enum
{
    kSettingCc0 = 0,
    kSettingReceiveControllers = 4,
    kSettingKeyFocus = 8,
};

constexpr float kGateOn = 1.0f;
constexpr float kGateOff = 0.5f;

const char* const kSourceNames[kSourceCc0] = {
    "Off", "Gate 1", "Gate 1 + Dmp", "Gate 2", "Gate 2 + Dmp", "Note No.", "Velocity", "After T.", "Pitch Bend",
};

struct CcLabel
{
    int32_t controller;
    const char* name;
};

const CcLabel kCcLabels[] = {
    {0, "Bank Select"},   {1, "Modulation"},    {2, "Breath"},          {4, "Foot Ctrl"},
    {5, "Porta Time"},    {6, "Data Entry"},    {7, "Volume"},          {10, "Pan"},
    {11, "Expression"},   {12, "FX 1 Ctrl"},    {13, "FX 2 Ctrl"},      {64, "Damper Pedal"},
    {65, "Porta Switch"}, {66, "Sostenuto Pedal"}, {67, "Soft Pedal"},  {91, "FX 1 Depth"},
    {92, "FX 2 Depth"},   {93, "FX 3 Depth"},   {94, "FX 4 Depth"},     {95, "FX 5 Depth"},
};

float SevenBitSource(int32_t value)
{
    return StepToNormalized(value - 1, 127, 0);
}

}  // namespace

// ---- input -------------------------------------------------------------------

void CZ7163FxVst::ProcessMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames)
{
    if (!IsMidiFiltered(status, data1, data2))
        DispatchMidiMessage(status, data1, data2, deltaFrames);
}

bool CZ7163FxVst::IsMidiFiltered(uint8_t status, uint8_t /*data1*/, uint8_t /*data2*/)
{
    const FxGlobalBlock& g = m_bank.global;
    switch (status & 0xF0)
    {
    case 0xB0:
        return FxLoad(g.receive[0]) == 0;
    case 0xC0:
        return FxLoad(g.receive[1]) == 0;
    case 0xD0:
        return FxLoad(g.receive[2]) == 0;
    default:
        return false;
    }
}

void CZ7163FxVst::DispatchMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 /*deltaFrames*/)
{
    // Channel messages on any channel. A data byte with its top bit set is
    // no data byte: such a message is dropped whole. Program changes and
    // channel pressure carry one data byte only.
    if (status < 0x80 || status >= 0xF0 || !m_bReady)
        return;
    const int32_t kind = status & 0xF0;
    const bool oneDataByte = kind == 0xC0 || kind == 0xD0;
    if (data1 >= 0x80 || (!oneDataByte && data2 >= 0x80))
        return;
    switch (kind)
    {
    case 0x80:
        OnNoteOff(data1);
        break;
    case 0x90:
        if (data2 != 0)
            OnNoteOn(data1, data2);
        else
            OnNoteOff(data1);
        break;
    case 0xB0:
        OnControlChange(data1, data2);
        break;
    case 0xC0:
        OnProgramChange(data1);
        break;
    case 0xD0:
        OnChannelPressure(data1);
        break;
    case 0xE0:
        OnPitchBend(data1, data2);
        break;
    default:
        break;  // polyphonic pressure
    }
}

void CZ7163FxVst::OnNoteOn(int32_t note, int32_t velocity)
{
    // Keys are counted, not note-ons: a key struck again while held stays
    // one held key, so its one note-off releases the gates.
    int32_t held = FxLoad(m_iHeldNotes);
    if (FxLoad(m_noteVelocity[note]) == 0)
        FxStore(m_iHeldNotes, ++held);
    FxStore(m_noteVelocity[note], static_cast<uint8_t>(velocity));
    if (held == 1)
    {
        SetKinetraSourceValue(nullptr, kSourceGate1, kGateOn);
        SetKinetraSourceValue(nullptr, kSourceGate1Damper, kGateOn);
    }
    // The second gates strike again at every note-on.
    SetKinetraSourceValue(nullptr, kSourceGate2, kGateOff);
    SetKinetraSourceValue(nullptr, kSourceGate2, kGateOn);
    SetKinetraSourceValue(nullptr, kSourceGate2Damper, kGateOff);
    SetKinetraSourceValue(nullptr, kSourceGate2Damper, kGateOn);
    SetKinetraSourceValue(nullptr, kSourceNote, SevenBitSource(note));
    SetKinetraSourceValue(nullptr, kSourceVelocity, SevenBitSource(velocity));
}

void CZ7163FxVst::OnNoteOff(int32_t note)
{
    int32_t held = FxLoad(m_iHeldNotes);
    if (FxLoad(m_noteVelocity[note]) != 0)
    {
        FxStore(m_noteVelocity[note], uint8_t{0});
        held = std::max(held - 1, 0);
        FxStore(m_iHeldNotes, held);
    }
    // Other keys still down keep the gates open. With none (or after the
    // notes were cleared, which leaves the gates as they were) this is the
    // last release.
    if (held > 0)
        return;
    const bool damperUp = FxLoad(m_iDamper) < kDamper;
    SetKinetraSourceValue(nullptr, kSourceGate1, kGateOff);
    if (damperUp)
        SetKinetraSourceValue(nullptr, kSourceGate1Damper, kGateOff);
    SetKinetraSourceValue(nullptr, kSourceGate2, kGateOff);
    if (damperUp)
        SetKinetraSourceValue(nullptr, kSourceGate2Damper, kGateOff);
}

void CZ7163FxVst::OnControlChange(int32_t controller, int32_t value)
{
    switch (controller)
    {
    case 6:    // data entry
    case 98:   // parameter numbers
    case 99:
    case 100:
    case 101:
    case 122:  // local control
    case 124:  // omni and poly modes
    case 125:
    case 126:
    case 127:
        break;
    case 120:  // all sound off
    case 123:  // all notes off
        ResetNoteState();
        break;
    case 121:
        ResetAllControllers();
        break;
    default:
        OnGenericControlChange(controller, value);
        break;
    }
}

void CZ7163FxVst::OnGenericControlChange(int32_t controller, int32_t value)
{
    value &= 0x7F;
    FxStore(m_ccValue[controller], static_cast<uint8_t>(value));
    if (controller == kDamper)
    {
        const int32_t old = FxLoad(m_iDamper);
        FxStore(m_iDamper, value);
        // Raising the damper releases the gates it held once no key is down.
        if (old >= kDamper && value < kDamper && FxLoad(m_iHeldNotes) == 0)
        {
            SetKinetraSourceValue(nullptr, kSourceGate1Damper, kGateOff);
            if (FxLoad(m_iHeldNotes) == 0)
                SetKinetraSourceValue(nullptr, kSourceGate2Damper, kGateOff);
        }
    }
    SetKinetraCcSource(nullptr, controller, value);
}

void CZ7163FxVst::OnProgramChange(int32_t program)
{
    DoSetProgram(program);
}

void CZ7163FxVst::OnChannelPressure(int32_t pressure)
{
    FxStore(m_iPressure, pressure);
    SetKinetraSourceValue(nullptr, kSourcePressure, 0.5f + 0.5f * SevenBitSource(pressure));
}

void CZ7163FxVst::OnPitchBend(int32_t lsb, int32_t msb)
{
    const int32_t bend = (lsb & 0x7F) | ((msb & 0x7F) << 7);
    FxStore(m_iBend, bend);
    SetKinetraSourceValue(nullptr, kSourceBend, StepToNormalized(bend - 1, 16383, 0));
}

void CZ7163FxVst::ResetNoteState()
{
    for (uint8_t& velocity : m_noteVelocity)
        FxStore(velocity, uint8_t{0});
    FxStore(m_iHeldNotes, 0);
}

void CZ7163FxVst::ResetAllControllers()
{
    // A CC source set to controller 121 names this reset again: the flag
    // keeps it from nesting.
    if (m_resettingControllers.exchange(1))
        return;
    for (uint8_t& value : m_ccValue)
        FxStore(value, uint8_t{0});
    for (const uint8_t& slot : m_bank.global.ccSlot)
    {
        const uint8_t byte = FxLoad(slot);
        DispatchMidiMessage(0xB0, byte & 0x7F, (byte & kBipolar) ? 64 : 0, 0);
    }
    DispatchMidiMessage(0xB0, kDamper, 0, 0);
    DispatchMidiMessage(0xE0, 0, 64, 0);
    DispatchMidiMessage(0xD0, 0, 0, 0);
    m_resettingControllers.store(0);
}

// ---- Kinetra sources ---------------------------------------------------------

void CZ7163FxVst::SetKinetraSourceValue(CZ7163FxDsp* target, int32_t source, float value)
{
    auto write = [&](int32_t index) {
        if (target)
            SetParameterOn(target, true, index, value, 0);
        else
            DoSetParameter(index, value, 0);
        MarkDisplayChanged(false);
    };
    if (Quantize(getParameter(4), kFxNumSources, 0) == source)
        write(6);
    for (int32_t k = 0; k < kFxNumSlots; ++k)
        if (Quantize(getParameter(16 + 4 * k), kFxNumSources, 0) == source)
            write(18 + 4 * k);
}

void CZ7163FxVst::SetKinetraCcSource(CZ7163FxDsp* target, int32_t controller, int32_t value)
{
    // A source set to no controller keeps its value: nothing moves it.
    if (controller < 0 || controller >= kNoController)
        return;
    for (int32_t slot = 0; slot < kFxNumCcSlots; ++slot)
    {
        const uint8_t assignment = FxLoad(m_bank.global.ccSlot[slot]);
        if ((assignment & 0x7F) != controller)
            continue;
        const float c = SevenBitSource(value);
        SetKinetraSourceValue(target, kSourceCc0 + slot, (assignment & kBipolar) ? c : 0.5f + 0.5f * c);
        return;
    }
}

// ---- settings and names -------------------------------------------------------

void CZ7163FxVst::SetMidiSetting(int32_t index, int32_t value)
{
    if (index < 0 || index >= kNumMidiSettings)
        return;
    UnitLock lock(*this);
    FxGlobalBlock& g = m_bank.global;
    IFxUnitEditor* const link = GetEditorLink();
    if (index < kSettingReceiveControllers)
    {
        // A controller drives one CC source at most: a source that had it
        // before is set to none, its polarity kept.
        const uint8_t byte = FxCcSlotByte(value);
        const int32_t controller = byte & 0x7F;
        if (controller != kNoController)
        {
            for (int32_t other = 0; other < kFxNumCcSlots; ++other)
            {
                const uint8_t otherByte = FxLoad(g.ccSlot[other]);
                if (other != index && (otherByte & 0x7F) == controller)
                    SetMidiSetting(other, (otherByte & kBipolar) | kNoController);
            }
        }
        FxStore(g.ccSlot[index - kSettingCc0], byte);
        if (link)
            link->OnMidiSettingChanged(index, byte);
    }
    else if (index < kSettingKeyFocus)
    {
        const uint8_t on = value != 0 ? 1 : 0;
        FxStore(g.receive[index - kSettingReceiveControllers], on);
        if (link)
            link->OnMidiSettingChanged(index, on);
    }
    else
    {
        FxStore(g.keyFocus, uint8_t{1});
        if (link)
        {
            link->OnMidiSettingChanged(kSettingKeyFocus, 1);
            link->ShowKeyFocus();
        }
    }
}

int32_t CZ7163FxVst::GetMidiSetting(int32_t index)
{
    const FxGlobalBlock& g = m_bank.global;
    if (index < 0 || index >= kNumMidiSettings)
        return 0;
    if (index < kSettingReceiveControllers)
        return FxLoad(g.ccSlot[index - kSettingCc0]);
    if (index < kSettingKeyFocus)
        return FxLoad(g.receive[index - kSettingReceiveControllers]);
    return FxLoad(g.keyFocus);
}

void CZ7163FxVst::GetCcName(int32_t controller, char* text, VstInt32 limit)
{
    if (!text || limit <= 0)
        return;
    char name[kFxTextSize] = "CC None";
    if (controller >= 0 && controller < kNamedControllers)
    {
        const char* label = nullptr;
        for (const CcLabel& l : kCcLabels)
            if (l.controller == controller)
                label = l.name;
        if (label)
            std::snprintf(name, sizeof name, "CC%2d:%s", static_cast<int>(controller), label);
        else
            std::snprintf(name, sizeof name, "CC%2d", static_cast<int>(controller));
    }
    FxCopyText(text, name, static_cast<size_t>(std::min<VstInt32>(kCcNameChars, limit - 1)));
}

void CZ7163FxVst::GetKinetraSourceName(int32_t source, char* text)
{
    if (!text || source < 0 || source >= kFxNumSources)
        return;
    if (source < kSourceCc0)
        FxCopyText(text, kSourceNames[source], kFxTextSize - 1);
    else
        GetCcName(FxLoad(m_bank.global.ccSlot[source - kSourceCc0]) & 0x7F, text, kCcNameChars + 1);
}

}  // namespace trov::z7163
