// "ORIGINAL POLY" key assignment: one group of unison voices whose four
// oscillators are given to up to four keys, so that up to four keys sound
// through one filter and one pair of envelopes. Each key takes the lowest
// free oscillator (the oldest key gives its oscillator up when none is
// free); a released key's oscillator goes on sounding, or with Auto Damp
// Switch falls silent 50 ms later; the last key released releases the voices.
#include <algorithm>

#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {

namespace {
// Ticks an auto-damped oscillator sounds on after its key is released (50 ms).
constexpr int kAutoDampTicks = kTgControlRate / 20;
}  // namespace

void CVQ6TG::ResetOscSlots()
{
    for (OscSlot& o : m_oscSlots)
        o = {-1, 0, 0};
    m_iOscSlotCount = 0;
}

// Takes oscillator osc out of the assigned ones; it becomes free again.
void CVQ6TG::RemoveOscSlot(int osc)
{
    int n = 0;
    for (int i = 0; i < m_iOscSlotCount; ++i)
        if (m_oscOrder[i] != osc)
            m_oscOrder[n++] = m_oscOrder[i];
    m_iOscSlotCount = n;
    m_oscSlots[osc] = {-1, 0, 0};
}

void CVQ6TG::SetOscGates(int gate)
{
    for (int v = 0; v < m_iVoicesInUse; ++v)
        for (int& g : m_pVoices[v].iOscGate)
            g = gate;
}

void CVQ6TG::OrigPolyNoteOn(int note, int velocity, bool force)
{
    bool retrigger = ProgramStepped(kPrmTriggerMode) == 0 || force;  // "MULTIPLE"
    if (m_iOscSlotCount == 0)
    {
        // The first key: take the group of voices; every oscillator starts off.
        for (int i = 0; i < m_iUnison; ++i)
            AllocVoice();
        SetOscGates(0);
        retrigger = true;
    }
    else if (force)
    {
        // The arpeggiator sounds one oscillator at a time.
        SetOscGates(0);
    }

    // No oscillator free: the oldest key gives its oscillator up.
    if (m_iOscSlotCount == kTgOscCount)
        RemoveOscSlot(m_oscOrder[0]);
    int osc = 0;
    while (osc < kTgOscCount - 1 && m_oscSlots[osc].iNote >= 0)
        ++osc;
    m_oscSlots[osc] = {note, velocity, 0};
    m_oscOrder[m_iOscSlotCount++] = osc;

    // Only that oscillator of each voice takes the key's pitch and gate.
    int i = 0;
    for (int s = m_activeSlots.iHead; s >= 0; s = m_slots[s].iNext, ++i)
    {
        VoiceSlot& slot = m_slots[s];
        slot.iNote = note;
        slot.iVelocity = velocity;
        slot.iSustained = 0;
        SetUnisonPlace(s, i);
        AssignVoice(s, retrigger, 1 << osc);
    }
}

void CVQ6TG::ReleaseOscillators(int note)
{
    const bool release = m_iArpOn != 0 || !SustainIsOn();
    int order[kTgOscCount];
    const int count = m_iOscSlotCount;
    std::copy(m_oscOrder, m_oscOrder + count, order);
    for (int i = 0; i < count; ++i)
    {
        const int osc = order[i];
        if (note >= 0 && m_oscSlots[osc].iNote != note)
            continue;
        if (release)
        {
            ReleaseOscGates(1 << osc);
            RemoveOscSlot(osc);
        }
        else
            m_oscSlots[osc].iSustained = 1;
    }
}

void CVQ6TG::ReleaseOscGates(int mask)
{
    const bool autoDamp = ProgramStepped(kPrmAutoDampSwitch) != 0;
    for (int s = m_activeSlots.iHead; s >= 0; s = m_slots[s].iNext)
    {
        int* gate = m_pVoices[m_slots[s].iVoice].iOscGate;
        for (int k = 0; k < kTgOscCount; ++k)
        {
            if ((mask & (1 << k)) == 0)
                continue;
            if (autoDamp && gate[k] == -1)
                gate[k] = kAutoDampTicks;
            else if (!autoDamp && gate[k] > 0)
                gate[k] = -1;  // the released key's oscillator keeps sounding
        }
    }
    if (m_iOscSlotCount != 1)
        return;
    // The last key: the envelopes release with every oscillator still sounding.
    for (int s = m_activeSlots.iHead; s >= 0; s = m_slots[s].iNext)
    {
        const int v = m_slots[s].iVoice;
        for (int& gate : m_pVoices[v].iOscGate)
            if (gate > 0)
                gate = -1;
        ReleaseVoice(v);
    }
}

void CVQ6TG::DropSustainedOscillators()
{
    // Each dropped key leaves the count as a release would, so the last one
    // releases the voices.
    int order[kTgOscCount];
    const int count = m_iOscSlotCount;
    std::copy(m_oscOrder, m_oscOrder + count, order);
    for (int i = 0; i < count; ++i)
    {
        const int osc = order[i];
        if (m_oscSlots[osc].iSustained == 0)
            continue;
        ReleaseOscGates(1 << osc);
        RemoveOscSlot(osc);
    }
}

int CVQ6TG::ComputeActivityMask() const
{
    if (m_iKeyAssignMode != kTgKeyAssignOriginalPoly)
        return m_iActiveSlotCount > 0 ? 15 : 0;
    int mask = 0;
    for (int i = 0; i < m_iOscSlotCount; ++i)
    {
        const int osc = m_oscOrder[i];
        if (m_pVoices[0].iOscGate[osc] == -1)
            mask |= 1 << osc;
    }
    return mask;
}

}  // namespace brevilon::tonegen
