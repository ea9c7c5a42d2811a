// The arpeggiator: with Arp Switch on, keys no longer start voices; one step
// per cycle of the global MG 2 plays the next of the keys that are down (or,
// latched by Arp Latch or the damper, the last set of keys) in the order of
// Arp Mode over Arp Range octaves, through the key-assign mode.
#include <algorithm>

#include "tonegen/TgEngine.h"
#include "tonegen/TgLfsr.h"

namespace brevilon::tonegen {

namespace {

enum TgArpMode : int
{
    kArpUpDown = 0,
    kArpDown = 1,
    kArpUp = 2,
    kArpRandom = 3,
};

constexpr int kArpUpward = 0;
constexpr int kArpDownward = 1;

}  // namespace

void CVQ6TG::ResetArpeggiator()
{
    switch (ProgramStepped(kPrmArpMode))
    {
    case kArpUpDown:
    case kArpUp:
        m_iArpOctave = 1;
        m_iArpDirection = kArpUpward;
        m_iArpScan = 0;
        m_iArpIndex = 0;
        break;
    case kArpDown:
        m_iArpOctave = std::clamp(ProgramStepped(kPrmArpRange), 1, 6);
        m_iArpDirection = kArpDownward;
        m_iArpScan = 127;
        m_iArpIndex = 127;
        break;
    default:  // "RANDOM" keeps its place
        break;
    }
}

void CVQ6TG::CopyKeysToArpeggiator()
{
    for (int note = 0; note < 128; ++note)
        m_arpKeys[note] = m_keyDown[note];
    m_iArpKeyCount = m_iKeyDownCount;
}

void CVQ6TG::UpdateArpeggiatorSwitch()
{
    const int on = ProgramStepped(kPrmArpSwitch) != 0 ? 1 : 0;
    if (on != m_iArpOn)
    {
        m_iArpOn = on;
        if (on == 0)
            ReleaseAllVoices();  // a fast stop
        else
            CopyKeysToArpeggiator();
    }

    // The damper latches the arpeggio too.
    const int latch = (m_midi.uDamper != 0 || ProgramStepped(kPrmArpLatch) != 0) ? 1 : 0;
    if (latch == m_iArpLatch)
        return;
    m_iArpLatch = latch;
    if (latch != 0)
    {
        CopyKeysToArpeggiator();
        return;
    }
    if (m_iArpOn == 0)
        return;
    // Unlatched, the arpeggio goes on with the keys still down; with none
    // down, letting go of the note it played last stops it.
    CopyKeysToArpeggiator();
    const bool lastDown = m_iLastNote >= 0 && m_iLastNote < 128 && m_keyDown[m_iLastNote] != 0;
    if (!lastDown)
        NoteOff(m_iLastNote);
}

// The next note of the arpeggio in table (velocity per note, count > 0
// entries set); false when none is found. Notes of the upper octaves go
// beyond 127 (up to 127 + 60).
bool CVQ6TG::FindArpeggioNote(const int* table, int count, int range, int& note, int& velocity)
{
    int& scan = m_iArpScan;
    int& octave = m_iArpOctave;
    int& index = m_iArpIndex;
    scan = std::clamp(scan, 0, 127);
    index = std::clamp(index, 0, 127);
    octave = std::clamp(octave, 1, range);
    const int mode = ProgramStepped(kPrmArpMode);

    if (mode == kArpRandom)
    {
        // An octave and the i-th key down, both from one step of the generator.
        const unsigned before = m_uArpLfsr;
        LfsrStep(m_uArpLfsr);
        const int k = static_cast<int>((m_uArpLfsr & 255u) * static_cast<unsigned>(range) / 256u);
        int i = static_cast<int>(((before >> 7) & 255u) * static_cast<unsigned>(count) / 256u);
        for (int n = 0; n < 128; ++n)
        {
            if (table[n] == 0 || i-- > 0)
                continue;
            note = n + 12 * k;
            velocity = table[n];
            return true;
        }
        return false;
    }

    // Every search ends within a sweep over all octaves in both directions
    // when the table holds a key; the bound only keeps a bad table from
    // stalling the audio thread.
    const int limit = 2 * 128 * (range + 1) + 2;
    for (int n = 0; n < limit; ++n)
    {
        if (mode == kArpUp || (mode == kArpUpDown && m_iArpDirection == kArpUpward))
        {
            if (++scan > 127)
            {
                scan = 0;
                if (mode == kArpUp)
                    octave = octave + 1 > range ? 1 : octave + 1;
                else if (octave + 1 > range)
                {
                    // The turn at the top plays the highest key again.
                    const int top = index + 12 * (octave - 1);
                    m_iArpDirection = kArpDownward;
                    scan = index;
                    octave = range;
                    if (table[index] != 0)
                    {
                        note = top;
                        velocity = table[index];
                        return true;
                    }
                    continue;  // that key is up by now: on downwards
                }
                else
                    ++octave;
            }
        }
        else
        {
            if (--scan < 0)
            {
                scan = 127;
                if (mode == kArpDown)
                    octave = octave - 1 < 1 ? range : octave - 1;
                else if (octave - 1 <= 0)
                {
                    // The turn at the bottom plays the lowest key again.
                    m_iArpDirection = kArpUpward;
                    scan = index;
                    octave = 1;
                    if (table[index] != 0)
                    {
                        note = index;
                        velocity = table[index];
                        return true;
                    }
                    continue;
                }
                else
                    --octave;
            }
        }
        if (table[scan] != 0)
        {
            index = scan;
            note = scan + 12 * (octave - 1);
            velocity = table[scan];
            return true;
        }
    }
    return false;
}

void CVQ6TG::ArpeggiatorStep()
{
    if (m_iArpOn == 0)
        return;
    const int* table = m_iArpLatch != 0 ? m_arpKeys : m_keyDown;
    // The keys counted from the table itself, so the search below always
    // has what the count promises.
    int count = 0;
    for (int n = 0; n < 128; ++n)
        count += table[n] != 0 ? 1 : 0;
    const int range = std::clamp(ProgramStepped(kPrmArpRange), 1, 6);
    int note = 0;
    int velocity = 0;
    if (count == 0 || !FindArpeggioNote(table, count, range, note, velocity))
    {
        if (m_iKeyAssignMode == kTgKeyAssignOriginalPoly)
            ReleaseOscillators(-1);
        else
            ReleaseVoices(-1);
        return;
    }
    ++m_uArpSteps;

    m_iLastNote = note;
    if (m_iGlideCountdown == 0)
        m_iGlideCountdown = m_pTables->Samples50ms();

    switch (m_iKeyAssignMode)
    {
    case kTgKeyAssignOriginalPoly:
        OrigPolyNoteOn(note, velocity, true);
        break;
    case kTgKeyAssignChordMemory:
        ReleaseVoices(-1);
        ChordNoteOn(note, velocity, true);
        break;
    default:  // "UNISON", "POLY"
        ReleaseVoices(-1);
        StartUnisonVoices(note, velocity);
        break;
    }
}

}  // namespace brevilon::tonegen
