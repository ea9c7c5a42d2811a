// MIDI into the synthesizer: events from the host, and the messages of the
// audition player, which enter like host MIDI at the start of the next block.
//
// Each short message goes to the tone generator's event queue at its sample
// offset and to both effect units (program changes excepted), whose own
// reception switches apply. Events that are not MIDI messages, and messages
// whose status byte is not a channel message, are ignored.
#include <mutex>

#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"

namespace VQ6 {
namespace {

constexpr uint8_t kCcAllSoundOff = 120;
constexpr uint8_t kCcAllNotesOff = 123;

}  // namespace

VstInt32 CVQ6Vst::processEvents(VstEvents* events)
{
    if (!events || events->numEvents <= 0 || !m_pTG)
        return 1;
    InstanceLock lock(*this);
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        ProcessMidiMessage(static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                           static_cast<uint8_t>(midi->midiData[2]), midi->deltaFrames);
    }
    return 1;
}

void CVQ6Vst::ProcessMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset)
{
    if (status < 0x80 || status >= 0xF0 || data1 >= 0x80 || data2 >= 0x80)
        return;
    if (sampleOffset < 0)
        sampleOffset = 0;
    m_pTG->PushMidi(status, data1, data2, sampleOffset);
    if ((status & 0xF0) == 0xC0)
        return;
    for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
        if (fx)
            fx->ProcessMidiMessage(status, data1, data2, sampleOffset);
}

void CVQ6Vst::ClearMidiTracking()
{
}

bool CVQ6Vst::OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t /*sampleOffset*/)
{
    if (!bytes || length < 2)
        return false;
    SendMidi(bytes[0], bytes[1], length > 2 ? bytes[2] : 0, 0, false);
    return true;
}

void CVQ6Vst::SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t /*sampleOffset*/, bool lock)
{
    if (!IsReady())
        return;
    if (lock)
    {
        InstanceLock guard(*this);
        ProcessMidiMessage(status, data1, data2, 0);
    }
    else
    {
        ProcessMidiMessage(status, data1, data2, 0);
    }
}

void CVQ6Vst::AllSoundOff(bool lock)
{
    SendMidi(0xB0, kCcAllSoundOff, 0, 0, lock);
}

void CVQ6Vst::AllNotesOff(bool lock)
{
    SendMidi(0xB0, kCcAllNotesOff, 0, 0, lock);
    SendMidi(0xB0, kCcAllSoundOff, 0, 0, lock);
}

bool CVQ6Vst::IsReady()
{
    return m_bEffectsReady.load(std::memory_order_acquire) && m_pTG != nullptr;
}

}  // namespace VQ6
