// Key assignment: keys to voices in the "POLY", "UNISON" and "CHORD MEMORY"
// modes, with hold, damper, stealing, the voice counts and mode changes.
// The "ORIGINAL POLY" oscillator assignment, the chord memory and the
// arpeggiator build on it in their own files.
#include <algorithm>

#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {

namespace {
int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

bool CVQ6TG::SustainIsOn() const
{
    return m_midi.uDamper != 0 || m_iHold != 0;
}

int CVQ6TG::NotesForMode(int mode) const
{
    if (m_iUnison >= m_iVoices)
        return 1;
    switch (mode)
    {
    case kTgKeyAssignChordMemory:
        return m_iChordCount > 0 ? std::min(m_iVoices / m_iUnison, m_iChordCount) : 1;
    case kTgKeyAssignPoly:
        return m_iVoices / m_iUnison;
    default:  // "UNISON", "ORIGINAL POLY"
        return 1;
    }
}

void CVQ6TG::UpdateVoiceCount(bool force)
{
    // The stepped values as last seen decide whether anything changed; the
    // unison count is limited by the voices here, where both are known.
    const int totalVoices = ClampInt(ProgramStepped(kPrmTotalVoices), 1, kTgMaxVoices);
    const int unisonVoices = ClampInt(ProgramStepped(kPrmUnisonVoices), 1, 16);
    if (!force && totalVoices == m_iSeenTotalVoices && unisonVoices == m_iSeenUnisonVoices)
        return;
    m_iSeenTotalVoices = totalVoices;
    m_iSeenUnisonVoices = unisonVoices;
    m_iVoices = totalVoices;
    m_iUnison = std::min(unisonVoices, totalVoices);
    m_iNotes = NotesForMode(m_iKeyAssignMode);
    m_iVoicesInUse = m_iNotes * m_iUnison;
    m_iQuadsInUse = (m_iVoicesInUse + 3) / 4;
    ResetVoiceLists();
    ResetVoiceState();
}

void CVQ6TG::UpdateKeyAssignMode()
{
    const int mode = ClampInt(ProgramStepped(kPrmKeyAssignMode), 0, 3);
    if (mode == m_iKeyAssignMode)
        return;
    if (m_iKeyAssignMode == kTgKeyAssignPoly && mode == kTgKeyAssignChordMemory && m_iHeldCount > 0)
        CaptureChord();
    m_iKeyAssignMode = mode;
    m_iNotes = NotesForMode(mode);
    m_iVoicesInUse = m_iNotes * m_iUnison;
    m_iQuadsInUse = (m_iVoicesInUse + 3) / 4;
    ResetVoiceLists();
    ResetVoiceState();
}

void CVQ6TG::UpdateHold()
{
    // Hold counts as off while the arpeggiator runs.
    const int hold = m_iArpOn != 0 ? 0 : (ProgramStepped(kPrmKeyAssignHold) != 0 ? 1 : 0);
    if (hold == m_iHold)
        return;
    m_iHold = hold;
    if (m_midi.uDamper == 0 && hold == 0)
    {
        DropSustainedKeys();
        if (m_iKeyAssignMode == kTgKeyAssignOriginalPoly)
            DropSustainedOscillators();
        else
            DropSustainedVoices();
    }
}

void CVQ6TG::ResetVoiceLists()
{
    ResetOscSlots();
    m_activeSlots = {};
    m_freeSlots = {};
    for (int i = 0; i < m_iVoicesInUse; ++i)
    {
        VoiceSlot& s = m_slots[i];
        s.iVoice = i;
        s.iNote = -1;
        s.iVelocity = 0;
        s.iSustained = 0;
        s.iPanMode = kTgPanCentre;
        s.fUnisonPosition = 0.0f;
        SlotAppend(m_freeSlots, i);
    }
    m_iActiveSlotCount = 0;

    m_iHeldHead = m_iHeldTail = -1;
    for (int i = 0; i < 128; ++i)
        m_heldKeys[i].iNext = i + 1 < 128 ? i + 1 : -1;
    m_iHeldFree = 0;
    m_iHeldCount = 0;
    // The key tables go with their counts, so neither ever disagrees with
    // the other.
    ClearKeyTables();

    m_iLastNote = 60;
    m_iGlideOrigin = 60;
    m_iGlideCountdown = 0;
}

// Unlinks used entry e (after prev, -1 for the head) into the free list.
void CVQ6TG::HeldKeyRemove(int prev, int e)
{
    const int next = m_heldKeys[e].iNext;
    if (prev < 0)
        m_iHeldHead = next;
    else
        m_heldKeys[prev].iNext = next;
    if (m_iHeldTail == e)
        m_iHeldTail = prev;
    m_heldKeys[e].iNext = m_iHeldFree;
    m_iHeldFree = e;
    --m_iHeldCount;
}

void CVQ6TG::UpdateHeldKeys(int note, int velocity)
{
    if (velocity > 0)
    {
        int entry = m_iHeldFree;
        if (entry >= 0)
        {
            m_iHeldFree = m_heldKeys[entry].iNext;
            ++m_iHeldCount;
        }
        else
        {
            // No entry free: the oldest is reused as the newest.
            entry = m_iHeldHead;
            m_iHeldHead = m_heldKeys[entry].iNext;
            if (m_iHeldHead < 0)
                m_iHeldTail = -1;
        }
        HeldKey& k = m_heldKeys[entry];
        k.iNote = note;
        k.iVelocity = velocity;
        k.iSustained = 0;
        k.iNext = -1;
        if (m_iHeldTail < 0)
            m_iHeldHead = entry;
        else
            m_heldKeys[m_iHeldTail].iNext = entry;
        m_iHeldTail = entry;
        return;
    }
    const bool sustain = SustainIsOn();
    int prev = -1;
    for (int e = m_iHeldHead; e >= 0;)
    {
        const int next = m_heldKeys[e].iNext;
        if (m_heldKeys[e].iNote == note && !sustain)
        {
            HeldKeyRemove(prev, e);
        }
        else
        {
            if (m_heldKeys[e].iNote == note)
                m_heldKeys[e].iSustained = 1;
            prev = e;
        }
        e = next;
    }
}

void CVQ6TG::DropSustainedKeys()
{
    int prev = -1;
    for (int e = m_iHeldHead; e >= 0;)
    {
        const int next = m_heldKeys[e].iNext;
        if (m_heldKeys[e].iSustained != 0)
            HeldKeyRemove(prev, e);
        else
            prev = e;
        e = next;
    }
}

void CVQ6TG::NoteOn(int note, int velocity)
{
    m_iLastNote = note;
    if (m_iGlideCountdown == 0)
        m_iGlideCountdown = m_pTables->Samples50ms();

    UpdateHeldKeys(note, velocity);
    if (m_iHeldCount == 1)
    {
        // The first key restarts the tempo period of key-synced generators.
        if (ProgramStepped(kPrmMg1KeySync) != 0)
            m_mg[0].iResetRequest = 1;
        if (ProgramStepped(kPrmMg2KeySync) != 0)
            m_mg[1].iResetRequest = 1;
    }

    if (m_iArpOn != 0)
    {
        // A new chord replaces a latched one; the arpeggiator plays the key.
        if (m_iKeyDownCount == 0)
        {
            ResetArpeggiator();
            ClearKeyTables();
        }
    }
    else
    {
        switch (m_iKeyAssignMode)
        {
        case kTgKeyAssignUnison:
            MonoNoteOn(note, velocity, false);
            break;
        case kTgKeyAssignOriginalPoly:
            OrigPolyNoteOn(note, velocity, false);
            break;
        case kTgKeyAssignPoly:
            StartUnisonVoices(note, velocity);
            break;
        default:
            ChordNoteOn(note, velocity, false);
            break;
        }
    }

    if (note >= 0 && note < 128)
    {
        if (m_keyDown[note] == 0)
            ++m_iKeyDownCount;
        if (m_arpKeys[note] == 0)
            ++m_iArpKeyCount;
        m_keyDown[note] = velocity;
        m_arpKeys[note] = velocity;
    }
}

void CVQ6TG::NoteOff(int note)
{
    UpdateHeldKeys(note, 0);
    if (note >= 0 && note < 128 && m_keyDown[note] != 0)
    {
        if (m_iKeyDownCount > 0)
            --m_iKeyDownCount;
        m_keyDown[note] = 0;
    }

    if (m_iArpOn != 0)
    {
        if (m_iKeyDownCount > 0)
            return;
        if (m_iArpLatch == 0)
        {
            if (m_iKeyAssignMode == kTgKeyAssignOriginalPoly)
                ReleaseOscillators(-1);
            else
                ReleaseVoices(-1);
        }
        return;
    }

    switch (m_iKeyAssignMode)
    {
    case kTgKeyAssignPoly:
        ReleaseVoices(note);
        break;
    case kTgKeyAssignOriginalPoly:
        ReleaseOscillators(note);
        break;
    default:
    {
        // "UNISON" and "CHORD MEMORY": last-note priority among the keys
        // still held.
        int latest = -1;
        for (int e = m_iHeldHead; e >= 0; e = m_heldKeys[e].iNext)
            if (m_heldKeys[e].iSustained == 0)
                latest = e;
        if (latest < 0)
        {
            ReleaseVoices(-1);
            break;
        }
        const HeldKey& k = m_heldKeys[latest];
        if (k.iNote == m_iLastNote)
            break;
        m_iLastNote = k.iNote;
        if (m_iGlideCountdown == 0)
            m_iGlideCountdown = m_pTables->Samples50ms();
        if (m_iKeyAssignMode == kTgKeyAssignUnison)
            MonoNoteOn(k.iNote, k.iVelocity, false);
        else
            ChordNoteOn(k.iNote, k.iVelocity, false);
        break;
    }
    }
}

void CVQ6TG::AllNotesOff()
{
    ClearKeyTables();
    for (int note = 0; note < 128; ++note)
        NoteOff(note);
}

void CVQ6TG::OnDamper(int value)
{
    m_midi.uDamper = value < 64 ? 0 : 127;
    if (value < 64 && m_iHold == 0)
    {
        DropSustainedKeys();
        if (m_iKeyAssignMode == kTgKeyAssignOriginalPoly)
            DropSustainedOscillators();
        else
            DropSustainedVoices();
    }
    // The damper also latches the arpeggiator.
    UpdateArpeggiatorSwitch();
}

// The i-th voice of a unison group: detuned from +0.5 down to -0.5, the
// first one centred when the count is odd, the others spread alternately.
void CVQ6TG::SetUnisonPlace(int slot, int i)
{
    const int unison = m_iUnison;
    VoiceSlot& s = m_slots[slot];
    s.fUnisonPosition = unison < 2 ? 0.0f : 0.5f - static_cast<float>(i) / static_cast<float>(unison - 1);
    if (i == 0 && (unison & 1) != 0)
        s.iPanMode = kTgPanCentre;
    else
        s.iPanMode = (i & 1) != 0 ? kTgPanSpreadRight : kTgPanSpreadLeft;
}

void CVQ6TG::StartUnisonVoices(int note, int velocity)
{
    for (int i = 0; i < m_iUnison; ++i)
    {
        const int slot = AllocVoice();
        VoiceSlot& s = m_slots[slot];
        s.iNote = note;
        s.iVelocity = velocity;
        s.iSustained = 0;
        SetUnisonPlace(slot, i);
        AssignVoice(slot, true, 15);
    }
}

void CVQ6TG::MonoNoteOn(int note, int velocity, bool force)
{
    if (force || m_iActiveSlotCount == 0 || ProgramStepped(kPrmTriggerMode) == 0)  // "MULTIPLE"
    {
        StartUnisonVoices(note, velocity);
        return;
    }
    // "SINGLE": legato, the sounding voices take the new note.
    for (int s = m_activeSlots.iHead; s >= 0; s = m_slots[s].iNext)
    {
        m_slots[s].iNote = note;
        m_slots[s].iVelocity = velocity;
        AssignVoice(s, false, 15);
    }
}

void CVQ6TG::ChordNoteOn(int note, int velocity, bool force)
{
    // The chord transposed so that its first note lands on the key; the key
    // itself always sounds (an empty chord plays single notes).
    int notes[128];
    int velocities[128];
    int count = 0;
    const int root = m_chord[0].iNote;
    const int rootVelocity = m_chord[0].iVelocity;
    notes[count] = ClampInt(note, 0, 127);
    velocities[count] = ClampInt(velocity, 1, 127);
    ++count;
    for (int i = 1; i < m_iNotes && i < 128 && m_chord[i].iNote != -128 && root != -128; ++i)
    {
        notes[count] = ClampInt(note + (m_chord[i].iNote - root), 0, 127);
        velocities[count] = ClampInt(velocity + (m_chord[i].iVelocity - rootVelocity), 1, 127);
        ++count;
    }

    if (force || m_iActiveSlotCount == 0 || ProgramStepped(kPrmTriggerMode) == 0)
    {
        for (int i = 0; i < count; ++i)
            StartUnisonVoices(notes[i], velocities[i]);
        return;
    }
    // Legato: the active slots in order, unison slots per chord note (slots
    // beyond the chord keep its last note).
    int k = 0;
    for (int s = m_activeSlots.iHead; s >= 0; s = m_slots[s].iNext, ++k)
    {
        const int i = std::min(k / std::max(1, m_iUnison), count - 1);
        m_slots[s].iNote = notes[i];
        m_slots[s].iVelocity = velocities[i];
        AssignVoice(s, false, 15);
    }
}

void CVQ6TG::ReleaseVoices(int note)
{
    const bool release = m_iArpOn != 0 || !SustainIsOn();
    for (int s = m_activeSlots.iHead; s >= 0;)
    {
        const int next = m_slots[s].iNext;
        if (note < 0 || m_slots[s].iNote == note)
        {
            if (release)
            {
                ReleaseVoice(m_slots[s].iVoice);
                FreeSlot(s);
            }
            else
                m_slots[s].iSustained = 1;
        }
        s = next;
    }
}

void CVQ6TG::DropSustainedVoices()
{
    for (int s = m_activeSlots.iHead; s >= 0;)
    {
        const int next = m_slots[s].iNext;
        if (m_slots[s].iSustained != 0)
        {
            ReleaseVoice(m_slots[s].iVoice);
            FreeSlot(s);
        }
        s = next;
    }
}

void CVQ6TG::ReleaseAllVoices()
{
    DropSustainedKeys();
    ClearKeyTables();
    for (int note = 0; note < 128; ++note)
        NoteOff(note);
    DropSustainedVoices();
    DropSustainedOscillators();
    for (int v = 0; v < m_iVoicesInUse; ++v)
        KillVoice(v);
    ResetVoiceLists();
}

void CVQ6TG::ClearKeyTables()
{
    for (int i = 0; i < 128; ++i)
    {
        m_keyDown[i] = 0;
        m_arpKeys[i] = 0;
    }
    m_iKeyDownCount = 0;
    m_iArpKeyCount = 0;
}

}  // namespace brevilon::tonegen
