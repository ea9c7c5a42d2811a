// Chord memory: in "CHORD MEMORY" mode every key plays a stored chord,
// transposed so that the chord's lowest note falls on the key (ChordNoteOn).
// The chord is a velocity per note; the plugin sets it whole or note by
// note, possibly from its GUI thread while a block renders. Rebuilding the
// chord rewrites the voice lists, so a set only posts the chord and the
// audio thread applies it at the start of the next block.
#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {

bool CVQ6TG::SetChordMemory(const uint8_t* velocities)
{
    if (velocities == nullptr)
        return false;
    for (int note = 0; note < 128; ++note)
    {
        const uint8_t v = velocities[note] > 127 ? 127 : velocities[note];
        m_chordMailbox[note].store(v, std::memory_order_relaxed);
    }
    m_iChordPending.store(1, std::memory_order_release);
    return true;
}

bool CVQ6TG::GetChordMemory(uint8_t* velocities) const
{
    if (velocities == nullptr)
        return false;
    for (int note = 0; note < 128; ++note)
        velocities[note] = m_chordMailbox[note].load(std::memory_order_relaxed);
    return true;
}

bool CVQ6TG::SetChordMemoryNote(int note, int velocity)
{
    if (note < 0 || note > 127 || velocity < 0 || velocity > 127)
        return false;
    m_chordMailbox[note].store(static_cast<uint8_t>(velocity), std::memory_order_relaxed);
    m_iChordPending.store(1, std::memory_order_release);
    return true;
}

void CVQ6TG::ApplyChordMailbox()
{
    if (m_iChordPending.exchange(0, std::memory_order_acquire) == 0)
        return;
    int velocities[128];
    for (int note = 0; note < 128; ++note)
        velocities[note] = m_chordMailbox[note].load(std::memory_order_relaxed);
    RebuildChord(velocities);
}

void CVQ6TG::RebuildChord(const int* velocities)
{
    for (ChordNote& n : m_chord)
        n = {-128, 0};
    m_iChordCount = 0;
    for (int note = 0; note < 128; ++note)
        if (velocities[note] > 0)
            m_chord[m_iChordCount++] = {note, velocities[note]};
    // The number of notes depends on the chord; every chord change resets
    // the voices, even when the counts stay as they were.
    UpdateVoiceCount(true);
}

// The held keys become the chord (sustained ones too; for a key held twice
// the later press counts).
void CVQ6TG::CaptureChord()
{
    int velocities[128] = {};
    for (int e = m_iHeldHead; e >= 0; e = m_heldKeys[e].iNext)
    {
        const HeldKey& k = m_heldKeys[e];
        if (k.iNote >= 0 && k.iNote < 128)
            velocities[k.iNote] = k.iVelocity < 127 ? k.iVelocity : 127;
    }
    for (int note = 0; note < 128; ++note)
        m_chordMailbox[note].store(static_cast<uint8_t>(velocities[note]), std::memory_order_relaxed);
    RebuildChord(velocities);
}

}  // namespace brevilon::tonegen
