// MIDI into the synthesizer: events from the host, and the messages of the
// audition player and the sequence player, which enter like host MIDI.
//
// Every channel message passes ProcessMidiMessage: the global reception
// switches ("Control Change", "Program Change", "After Touch") drop what
// they turn off; the rest goes to the tone generator's event queue at its
// sample offset and (program changes excepted) to effect unit 1 and then
// effect unit 2; then the plugin reacts itself: held-note tracking for the
// edit page's keyboard, the controller side effects, the controller map
// and the program-change map.
//
// Messages whose status is not a channel message, or with a data byte of
// 0x80 or more, are dropped before anything sees them, so no byte of a
// message ever indexes past the 128 keys and controllers.
#include <algorithm>

#include "effects/unit/fx_vst.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

namespace VQ6 {
namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;
constexpr uint8_t kPitchBend = 0xE0;

constexpr int32_t kCcModulation = 1;
constexpr int32_t kCcDamper = 64;
constexpr int32_t kCcAllSoundOff = 120;
constexpr int32_t kCcResetAllControllers = 121;
constexpr int32_t kCcAllNotesOff = 123;

// Global rows of the reception switches.
constexpr int32_t kGlobalControlChange = 3;
constexpr int32_t kGlobalProgramChange = 4;
constexpr int32_t kGlobalAfterTouch = 5;

}  // namespace

// The instance lock for a scope, when asked for.
class CVQ6Vst::OptionalInstanceLock
{
public:
    OptionalInstanceLock(CVQ6Vst& plugin, bool lock) : m_plugin(plugin), m_bLocked(lock)
    {
        if (lock)
            plugin.LockInstance();
    }
    ~OptionalInstanceLock()
    {
        if (m_bLocked)
            m_plugin.UnlockInstance();
    }
    OptionalInstanceLock(const OptionalInstanceLock&) = delete;
    OptionalInstanceLock& operator=(const OptionalInstanceLock&) = delete;

private:
    CVQ6Vst& m_plugin;
    bool m_bLocked;
};

VstInt32 CVQ6Vst::processEvents(VstEvents* events)
{
    if (!events || events->numEvents <= 0 || !m_pTG)
        return 1;
    ProcessingScope processing(*this);
    {
        InstanceLock lock(*this);
        // The list holds numEvents entries, whatever its declared size says.
        VstEvent* const* const list = events->events;
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            const VstEvent* event = list[i];
            if (!event || event->type != kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            const auto status = static_cast<uint8_t>(midi->midiData[0]);
            // Program change and channel pressure are two bytes long: hosts
            // may leave the third byte unset, and it must not refuse them.
            const uint8_t kind = status & 0xF0;
            const bool twoBytes = kind == kProgramChange || kind == kChannelPressure;
            ProcessMidiMessage(status, static_cast<uint8_t>(midi->midiData[1]),
                               twoBytes ? uint8_t{0} : static_cast<uint8_t>(midi->midiData[2]), midi->deltaFrames);
        }
    }
    // A program change tells the host once the events are done, and the
    // host hears of it outside processing.
    FlushDisplayUpdate();
    return 1;
}

void CVQ6Vst::ProcessMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset)
{
    if (!m_pTG || status < 0x80 || status >= 0xF0 || data1 >= 0x80 || data2 >= 0x80)
        return;
    if (sampleOffset < 0)
        sampleOffset = 0;
    const uint8_t kind = status & 0xF0;
    const float* global = m_data.global.params;
    using trov::z7163::IsOn;
    if (kind == kControlChange && !IsOn(global[kGlobalControlChange]))
        return;
    if (kind == kProgramChange &&
        ((EditorLink().HasBrowserPage() && m_data.interfaceState[kUiBrowser] == 1) ||
         !IsOn(global[kGlobalProgramChange])))
        return;
    if (kind == kChannelPressure && !IsOn(global[kGlobalAfterTouch]))
        return;

    m_pTG->PushMidi(status, data1, data2, sampleOffset);
    if (kind != kProgramChange)
        for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
            if (fx)
                fx->ProcessMidiMessage(status, data1, data2, sampleOffset);
    TrackMidiMessage(status, data1, data2, sampleOffset);
}

void CVQ6Vst::TrackMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, int32_t /*sampleOffset*/)
{
    if (status < 0x80 || status >= 0xF0 || data1 >= 0x80 || data2 >= 0x80)
        return;
    MidiTrackingState& t = m_midi;
    const uint8_t kind = status & 0xF0;
    const int32_t key = data1;
    if (kind == kNoteOff || (kind == kNoteOn && data2 == 0))
    {
        if (t.keyDown[key] > 0)
        {
            --t.keyDown[key];
            t.keysDown = std::max(0, t.keysDown - 1);
            if (t.keyDown[key] == 0)
                t.velocity[key] = 0;
        }
        // Held by the damper, the key keeps sounding.
        if (t.controller[kCcDamper] < 64 && t.keySounding[key] > 0)
        {
            --t.keySounding[key];
            t.notesSounding = std::max(0, t.notesSounding - 1);
        }
        EditorLink().OnNoteOff(key);
        return;
    }
    switch (kind)
    {
    case kNoteOn:
        ++t.keysDown;
        ++t.keyDown[key];
        ++t.notesSounding;
        ++t.keySounding[key];
        t.velocity[key] = data2;
        EditorLink().OnNoteOn(key, data2);
        return;
    case kControlChange:
        HandleControlChange(data1, data2);
        ApplyControllerToParam(data1, data2);
        t.controller[data1] = data2;
        return;
    case kProgramChange:
    {
        const int32_t sound = GetProgramChangeSound(data1);
        if (sound >= 0)
            SelectSoundIndex(sound);
        return;
    }
    case kPitchBend:
        t.pitchBend = data1 | (data2 << 7);
        EditorLink().OnPitchBend(data1, data2);
        return;
    case kChannelPressure: t.channelPressure = data1; return;
    default: return;
    }
}

void CVQ6Vst::HandleControlChange(int32_t controller, int32_t value)
{
    if (controller < 0 || controller >= kNumControllers)
        return;
    MidiTrackingState& t = m_midi;
    if (controller == kCcDamper)
    {
        // Damper released: what still sounds is what fingers hold.
        if (t.controller[kCcDamper] >= 64 && value < 64)
        {
            for (int32_t key = 0; key < kNumControllers; ++key)
                t.keySounding[key] = t.keyDown[key];
            t.notesSounding = t.keysDown;
        }
    }
    else if (controller == kCcAllSoundOff)
        AllSoundOff();
    else if (controller == kCcResetAllControllers)
        ResetAllControllers();
    else if (controller >= kCcAllNotesOff)
        AllNotesOff();
}

void CVQ6Vst::ClearMidiTracking()
{
    m_midi = MidiTrackingState{};
}

void CVQ6Vst::AllNotesOff()
{
    ClearMidiTracking();
    for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
        if (fx)
            fx->ResetNoteState();
    EditorLink().ClearKeyboardDisplay();
}

void CVQ6Vst::AllSoundOff()
{
    AllNotesOff();
    if (m_pTG)
        m_pTG->ReleaseAllVoices();
}

void CVQ6Vst::ResetAllControllers()
{
    if (m_pTG)
        m_pTG->ResetVoices();
    // The plugin's own view of the controllers goes back to rest; the tone
    // generator and the units are not sent these.
    static constexpr uint8_t kReset[][3] = {
        {kControlChange, kCcModulation, 0}, {kControlChange, kCcDamper, 0}, {kControlChange, 101, 127},
        {kControlChange, 100, 127},         {kControlChange, 99, 127},      {kControlChange, 98, 127},
        {kChannelPressure, 0, 0},           {kPitchBend, 0, 64},
    };
    for (const auto& m : kReset)
        TrackMidiMessage(m[0], m[1], m[2], 0);
}

// ---- the player's and the sequence player's MIDI --------------------------

bool CVQ6Vst::OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t sampleOffset)
{
    if (!bytes || length < 2 || !IsReady())
        return false;
    uint8_t status = bytes[0];
    int32_t data1 = bytes[1];
    const uint8_t data2 = length > 2 ? bytes[2] : 0;
    InstanceLock lock(*this);
    const uint8_t kind = status & 0xF0;
    if (kind == kNoteOn || kind == kNoteOff)
    {
        data1 += m_data.edit.extra[kExtraAuditionTranspose];
        if (data1 < 0 || data1 > 127)
            return true;
    }
    m_bSkipCcDisplay = true;
    ProcessMidiMessage(status, static_cast<uint8_t>(data1), data2, sampleOffset);
    m_bSkipCcDisplay = false;
    return true;
}

void CVQ6Vst::SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t /*sampleOffset*/, bool lock)
{
    if (!IsReady())
        return;
    OptionalInstanceLock guard(*this, lock);
    // The plugin's own messages are not shown as received controllers.
    m_bSkipCcDisplay = true;
    ProcessMidiMessage(status, data1, data2, 0);
    m_bSkipCcDisplay = false;
}

void CVQ6Vst::AllSoundOff(bool lock)
{
    if (!IsReady())
        return;
    OptionalInstanceLock guard(*this, lock);
    AllSoundOff();
}

void CVQ6Vst::AllNotesOff(bool lock)
{
    if (!IsReady())
        return;
    OptionalInstanceLock guard(*this, lock);
    ProcessMidiMessage(kControlChange, kCcDamper, 0, 0);
    ProcessMidiMessage(kChannelPressure, 0, 0, 0);
    ProcessMidiMessage(kControlChange, kCcModulation, 0, 0);
    ProcessMidiMessage(kPitchBend, 0, 64, 0);
    AllNotesOff();
    AllSoundOff();
}

bool CVQ6Vst::IsReady()
{
    return m_bEffectsReady.load(std::memory_order_acquire) && m_pTG != nullptr;
}

}  // namespace VQ6
