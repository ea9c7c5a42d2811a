// The timed MIDI event queue and the engine's MIDI state.
#include <climits>

#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {

void CVQ6TG::QueueEvent(int kind, uint8_t data1, uint8_t data2, int bend, int offset)
{
    MidiEvent& e = m_queue[m_iQueueWrite];
    e.iSampleOffset = offset;
    e.iKind = kind;
    e.uData1 = data1;
    e.uData2 = data2;
    e.iBend = bend;
    m_iQueueWrite = (m_iQueueWrite + 1) % kTgMidiQueueSize;
    ++m_iQueueCount;
}

void CVQ6TG::PushMidi(uint8_t status, uint8_t data1, uint8_t data2, int sampleOffset)
{
    if ((status & 0x80) == 0)
        return;
    // Data bytes with bit 7 set are not MIDI; a note or controller number
    // taken from one would index past the 128-entry tables.
    if ((data1 & 0x80) != 0 || (data2 & 0x80) != 0)
        return;
    if (m_iQueueCount >= kTgMidiQueueSize)
        ProcessEvents(INT_MAX);
    if (status >= 0xF0)
        return;
    const int offset = sampleOffset > 0 ? sampleOffset : 0;

    switch (status & 0xF0)
    {
    case 0x80:
        QueueEvent(MidiEvent::kNote, data1, 0, 0, offset);
        break;
    case 0x90:
        QueueEvent(MidiEvent::kNote, data1, data2, 0, offset);
        break;
    case 0xA0:
        if (GlobalStepped(kGlbAfterTouch) != 0)
            QueueEvent(MidiEvent::kPolyPressure, data1, data2, 0, offset);
        break;
    case 0xB0:
        if (data1 == 120)
            QueueEvent(MidiEvent::kAllSoundOff, 0, 0, 0, offset);
        else if (data1 == 121)
            QueueEvent(MidiEvent::kResetControllers, 0, 0, 0, offset);
        else if (data1 >= 123)
            QueueEvent(MidiEvent::kAllNotesOff, 0, 0, 0, offset);
        else if (GlobalStepped(kGlbControlChange) != 0)
        {
            if (data1 == 1)
                QueueEvent(MidiEvent::kModWheel, data2, 0, 0, offset);
            else if (data1 == 64)
                QueueEvent(MidiEvent::kDamper, data2, 0, 0, offset);
            // The first virtual-patch MIDI source set to this controller
            // follows it (as well as the wheel or damper above).
            for (int n = 0; n < 4; ++n)
            {
                if (GlobalStepped(kGlbPatchMidi1Cc + n) == data1)
                {
                    if (m_iQueueCount >= kTgMidiQueueSize)
                        ProcessEvents(INT_MAX);
                    QueueEvent(MidiEvent::kMidiSource1 + n, data2, 0, 0, offset);
                    break;
                }
            }
        }
        break;
    case 0xD0:
        if (GlobalStepped(kGlbAfterTouch) != 0)
            QueueEvent(MidiEvent::kChannelPressure, data1, 0, 0, offset);
        break;
    case 0xE0:
        QueueEvent(MidiEvent::kPitchBend, 0, 0, (data1 + data2 * 128) - 8192, offset);
        break;
    default:  // program change and the rest: nothing in the engine
        break;
    }
}

void CVQ6TG::ProcessEvents(int upTo)
{
    while (m_iQueueCount > 0 && m_queue[m_iQueueRead].iSampleOffset <= upTo)
    {
        // Copy first: applying may not touch the queue, but keep it robust.
        const MidiEvent e = m_queue[m_iQueueRead];
        m_iQueueRead = (m_iQueueRead + 1) % kTgMidiQueueSize;
        --m_iQueueCount;
        ApplyEvent(e);
    }
}

void CVQ6TG::ApplyEvent(const MidiEvent& e)
{
    switch (e.iKind)
    {
    case MidiEvent::kNote:
        if (e.uData2 > 0)
            NoteOn(e.uData1, e.uData2);
        else
            NoteOff(e.uData1);
        break;
    case MidiEvent::kPolyPressure:
        m_midi.fPolyPressure[e.uData1 & 0x7F] = static_cast<float>(e.uData2) / 127.0f;
        break;
    case MidiEvent::kModWheel:
        m_midi.fModWheel = static_cast<float>(e.uData1) / 127.0f;
        break;
    case MidiEvent::kDamper:
        OnDamper(e.uData1);
        break;
    case MidiEvent::kAllSoundOff:
        ReleaseAllVoices();
        break;
    case MidiEvent::kResetControllers:
        ResetControllers();
        break;
    case MidiEvent::kAllNotesOff:
        AllNotesOff();
        break;
    case MidiEvent::kChannelPressure:
        m_midi.fChannelPressure = static_cast<float>(e.uData1) / 127.0f;
        break;
    case MidiEvent::kPitchBend:
    {
        // 8191 counts as 8192, so the full range is exactly -1..+1.
        const int bend = e.iBend == 8191 ? 8192 : e.iBend;
        m_midi.fPitchBend = static_cast<float>(bend) / 8192.0f;
        break;
    }
    default:
        if (e.iKind >= MidiEvent::kMidiSource1 && e.iKind < MidiEvent::kMidiSource1 + 4)
        {
            const int n = e.iKind - MidiEvent::kMidiSource1;
            float v;
            if (e.uData1 == 127)
                v = 1.0f;
            else if (GlobalStepped(kGlbPatch1Polarity + n) != 0)  // "+-"
                v = static_cast<float>(e.uData1 - 64) / 64.0f;
            else  // "+"
                v = static_cast<float>(e.uData1) / 128.0f;
            m_midi.fMidiSource[n] = v;
        }
        break;
    }
}

void CVQ6TG::ResetControllers()
{
    // Releases nothing: voices the damper sustains stay sustained until
    // their key is released again or the damper goes up later.
    for (float& p : m_midi.fPolyPressure)
        p = 0.0f;
    m_midi.fModWheel = 0.0f;
    m_midi.uDamper = 0;
    m_midi.fPitchBend = 0.0f;
    m_midi.fChannelPressure = 0.0f;
    for (float& s : m_midi.fMidiSource)
        s = 0.0f;
}

}  // namespace brevilon::tonegen
