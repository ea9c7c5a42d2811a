// Key assignment: keys to voices.
#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {

void CVQ6TG::NoteOn(int note, int velocity)
{
    (void)note;
    (void)velocity;
}

void CVQ6TG::NoteOff(int note)
{
    (void)note;
}

void CVQ6TG::AllNotesOff()
{
    for (int note = 0; note < 128; ++note)
        NoteOff(note);
}

void CVQ6TG::OnDamper(int value)
{
    m_midi.uDamper = value < 64 ? 0 : 127;
}

void CVQ6TG::ReleaseAllVoices()
{
}

}  // namespace brevilon::tonegen
