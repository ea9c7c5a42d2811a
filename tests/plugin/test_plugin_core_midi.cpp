// MIDI from the host: the reception switches, the route to the tone
// generator and both effect units, held-note tracking, the controller map
// (defaults, scaling, assignment, the MG redirect, "CC To Automation"),
// the virtual-patch controllers, program changes, unsafe bytes, and the
// sound measured through the test host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "effects/unit/fx_types.h"
#include "effects/unit/fx_vst.h"
#include "plugin/VQ6ControllerMap.h"
#include "plugin/VQ6DataFolders.h"
#include "tests/plugin/plugin_test_kit.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

namespace VQ6::test {
namespace {

using trov::z7163::FxTypeCode;

// An editor that writes down what the plugin tells it.
struct EditorEvent
{
    // Label of the callback that produced the event; a and b hold its first two integer arguments,
    // left at 0 when the callback has fewer.
    std::string what;
    int a = 0;
    int b = 0;
};

// Records every editor callback from the plugin, in order, as an EditorEvent. s_pLast points at
// the most recently built instance, so tests can reach the editor the plugin made through the
// factory installed in SetUp. The destructor clears s_pLast only if it still points here, so
// destroying an older editor leaves a newer one reachable.
class RecordingEditor : public AEffEditor, public IVQ6EditorLink
{
public:
    explicit RecordingEditor(AudioEffect* effect) : AEffEditor(effect) { s_pLast = this; }
    ~RecordingEditor() override
    {
        if (s_pLast == this)
            s_pLast = nullptr;
    }
    // Reports that no window was opened, since the recorder has no user interface.
    bool open(void*) override { return false; }

    // Returns whatever the test last stored in hasBrowserPage; the program-change test sets it for
    // its browser-open-for-writing case.
    bool HasBrowserPage() const override { return hasBrowserPage; }
    void ClearKeyboardDisplay() override { Add("keyboard-clear"); }
    void OnNoteOn(int32_t note, int32_t velocity) override { Add("note-on", note, velocity); }
    void OnNoteOff(int32_t note) override { Add("note-off", note); }
    void OnPitchBend(int32_t lsb, int32_t msb) override { Add("bend", lsb, msb); }
    void OnModulation(int32_t value) override { Add("modulation", value); }
    void MarkParamChanged(int32_t type, int32_t index) override { Add("mark", type, index); }
    void MarkGlobalParamChanged(int32_t type, int32_t index) override { Add("mark-global", type, index); }
    // The final flag is ignored. fromController chooses between the labels "set-by-cc" and "set",
    // so tests can tell changes made by a MIDI controller from other parameter changes.
    void OnParamSet(int32_t type, int32_t index, bool fromController, bool) override
    {
        Add(fromController ? "set-by-cc" : "set", type, index);
    }
    void NotifyMidiControlChange(int32_t controller, int32_t value) override { Add("cc", controller, value); }
    void NotifyControllerAssigned(int32_t param, int32_t controller) override { Add("assigned", param, controller); }

    // Stores the event first and then hands the stored copy to onEvent. The observer therefore
    // runs inside the plugin's own call to the editor, which lets a test sample plugin state at
    // the exact moment of each notification.
    void Add(const char* what, int a = 0, int b = 0)
    {
        events.push_back({what, a, b});
        if (onEvent)
            onEvent(events.back());
    }
    // Counts exact label matches only, so "set" does not count any "set-by-cc" events.
    int Count(const std::string& what) const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const EditorEvent& e) { return e.what == what; }));
    }

    std::vector<EditorEvent> events;
    bool hasBrowserPage = false;
    std::function<void(const EditorEvent&)> onEvent;
    static RecordingEditor* s_pLast;
};
RecordingEditor* RecordingEditor::s_pLast = nullptr;

// SetUp installs a factory that gives every plugin built during a test a RecordingEditor, and
// TearDown removes it again.
class PluginMidi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VQ6EditorParts parts;
        parts.createEditor = [](CVQ6Vst* plugin) -> AEffEditor* { return new RecordingEditor(plugin); };
        SetVQ6EditorParts(&parts);
    }
    void TearDown() override { SetVQ6EditorParts(nullptr); }

    // Dereferences s_pLast without a check. It is usable only after a PluginInHost has created its
    // editor, and only while that editor lives.
    static RecordingEditor& Editor() { return *RecordingEditor::s_pLast; }
    // Number of events waiting in the tone generator. The tests read any value above zero as "the
    // message reached the tone generator", and a render brings the count back to zero.
    static int Queued(CVQ6Vst& p) { return p.GetToneGenerator()->Snapshot().iQueuedEvents; }
    // Sends exactly one three-byte event through the test host at the given sample offset.
    static void Midi(PluginInHost& fx, uint8_t status, uint8_t d1, uint8_t d2, int offset = 0)
    {
        fx.host.SendMidi({{offset, status, d1, d2}});
    }

    TempHome home;
};

TEST_F(PluginMidi, DefaultControllerMap)
{
    // Checks all 128 controllers: each expects its table value, or 255 (no parameter) when the
    // table does not list it. GetControllerMapEntry answers -1 from controller 96 up, while the
    // stored map and DefaultControllerMapEntry still hold 255 there, so only controllers 0 to 95
    // can be mapped.
    PluginInHost fx(48000.0f, 512, false);
    CVQ6Vst& p = fx.Plugin();
    const std::pair<int, int> defaults[] = {{7, 94},  {10, 93}, {18, 0},  {22, 18}, {23, 60}, {26, 61},
                                            {70, 34}, {71, 25}, {72, 35}, {73, 32}, {74, 24}, {75, 33},
                                            {79, 26}, {85, 27}, {87, 59}, {88, 62}};
    for (int cc = 0; cc < 128; ++cc)
    {
        int expected = 255;
        for (const auto& [c, param] : defaults)
            if (c == cc)
                expected = param;
        EXPECT_EQ(p.Data().global.controllerMap.map[cc], expected) << cc;
        EXPECT_EQ(DefaultControllerMapEntry(cc), expected) << cc;
        // For example, controller 7 yields 94 from all three lookups, while controller 100 yields
        // 255, 255 and -1.
        EXPECT_EQ(p.GetControllerMapEntry(cc), cc < 96 ? expected : -1) << cc;
    }
    EXPECT_EQ(p.GetControllerMapEntry(-1), -1);
    // FindControllerForParam is the reverse lookup. Parameter 24 answers 74, its default
    // controller; an unmapped parameter, or one out of range such as 200 or -1, answers -1.
    EXPECT_EQ(p.FindControllerForParam(24), 74);
    EXPECT_EQ(p.FindControllerForParam(1), -1);
    EXPECT_EQ(p.FindControllerForParam(200), -1);
    EXPECT_EQ(p.FindControllerForParam(-1), -1);
}

TEST_F(PluginMidi, ControllerValuesScaleOntoTheParametersSteps)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    struct Case
    {
        int cc, value, param;
        float expected;
    };
    using trov::z7163::StepToNormalized;
    // The cases show that controller values map through (value - 1) / 126: 1 gives 0.0, 127 gives
    // 1.0, and 0 is clamped to 0.0. Value 64 gives 63/126 = 0.5, which is then snapped to the
    // parameter's step grid. The two-step parameter 59 splits between 63 (0.0) and 64 (1.0).
    const Case cases[] = {
        {74, 127, 24, 1.0f},
        {74, 1, 24, 0.0f},
        {74, 0, 24, 0.0f},
        {74, 64, 24, StepToNormalized(trov::z7163::Quantize(63.0f / 126.0f, 1281, 0), 1281, 0)},
        {7, 127, 94, 1.0f},
        {10, 64, 93, p.GetParamValueFromStep(0, 93, p.GetParamStep(0, 93, 63.0f / 126.0f))},
        {22, 127, 18, 1.0f},  // Transpose +24
        {22, 64, 18, p.GetParamValueFromStep(0, 18, p.GetParamStep(0, 18, 63.0f / 126.0f))},
        {26, 127, 61, 1.0f},  // Arp Mode RANDOM
        {87, 100, 59, 1.0f},  // Key Assign Hold on from the middle up
        {87, 64, 59, 1.0f},
        {87, 63, 59, 0.0f},
    };
    for (const Case& c : cases)
    {
        Midi(fx, 0xB0, static_cast<uint8_t>(c.cc), static_cast<uint8_t>(c.value));
        EXPECT_FLOAT_EQ(fx.host.GetParameter(c.param), c.expected) << "CC " << c.cc << " = " << c.value;
        // Exact equality: the value the host reads back and the value stored in the program must
        // match bit for bit.
        EXPECT_EQ(p.Data().edit.params[c.param], c.expected);
    }
}

TEST_F(PluginMidi, ReceptionSwitchesAndUnsafeBytes)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    struct Case
    {
        const char* what;
        uint8_t status, d1, d2;
        // Global rows 3 to 5 are the reception switches. From the cases, row 3 turned off blocks
        // controllers, and row 5 turned off blocks channel pressure while still passing pitch bend
        // and polyphonic pressure.
        int switchRow;  // global row turned off for this case; -1 none
        bool reaches;
    };
    const Case cases[] = {
        {"note with every switch off", 0x90, 60, 100, 3, true},
        {"pitch bend", 0xE3, 0, 100, 5, true},
        {"polyphonic pressure", 0xA0, 60, 10, 5, true},
        {"mapped controller, Control Change off", 0xB0, 74, 1, 3, false},
        {"modulation wheel, Control Change off", 0xB0, 1, 100, 3, false},
        {"modulation wheel on channel 16", 0xBF, 1, 100, -1, true},
        {"channel pressure, After Touch off", 0xD0, 50, 0, 5, false},
        {"channel pressure", 0xD0, 50, 0, -1, true},
        {"note number 128", 0x90, 128, 100, -1, false},
        {"velocity 200", 0x90, 60, 200, -1, false},
        {"controller 255", 0xB0, 255, 1, -1, false},
        {"controller value 128", 0xB0, 74, 128, -1, false},
        {"data byte as status", 0x40, 74, 1, -1, false},
        {"system message", 0xF8, 0, 0, -1, false},
        {"sysex start", 0xF0, 1, 2, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int row = 3; row <= 5; ++row)
            p.Data().global.params[row] = row == c.switchRow || (c.switchRow == 3 && c.reaches) ? 0.0f : 1.0f;
        fx.Render(64);  // empties the queue
        const float cutoff = p.Data().edit.params[24];
        // A message that is blocked must leave no trace: parameter 24 and the whole tracking state
        // are compared byte for byte afterwards.
        const MidiTrackingState before = p.GetMidiTracking();
        ASSERT_EQ(Queued(p), 0);
        Midi(fx, c.status, c.d1, c.d2);
        // "Reaches" is judged only by whether an event landed in the tone generator's queue.
        EXPECT_EQ(Queued(p) > 0, c.reaches);
        if (!c.reaches)
        {
            EXPECT_EQ(p.Data().edit.params[24], cutoff);
            EXPECT_EQ(std::memcmp(&before, &p.GetMidiTracking(), sizeof before), 0);
        }
        // Cleanup before the next case: all notes off releases any held note, row 3 is switched
        // back on, and controller 74 at 127 returns parameter 24 to 1.0.
        Midi(fx, 0xB0, 123, 0);
        p.Data().global.params[3] = 1.0f;
        Midi(fx, 0xB0, 74, 127);
    }
}

TEST_F(PluginMidi, AMessageReachesToneGeneratorUnitsTrackingAndMapInThatOrder)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // Both units watch gate 1 with their first Kinetra slot and controller
    // 1 with their second.
    for (int unit = 0; unit < 2; ++unit)
    {
        trov::z7163::CZ7163FxVst* fxUnit = p.GetFxUnit(unit);
        fxUnit->SetEffectType(FxTypeCode("fl1 "), true);
        fxUnit->SetMidiSetting(0, 1);
        fxUnit->DoSetParameter(16, trov::z7163::StepToNormalized(1, 13, 0), 0);
        fxUnit->DoSetParameter(20, trov::z7163::StepToNormalized(9, 13, 0), 0);
    }
    // Before observation starts, parameter 24 is tied to controller 1 and driven to 1.0, and
    // tracked controller 1 becomes 127. The render then empties the queue, so the "tg" flag
    // reflects only the next message.
    p.AssignController(24, 1);
    Midi(fx, 0xB0, 1, 127);
    fx.Render(64);
    int watched = 18;
    // The units count as having seen a message once their parameter 18 (after the note) or 22
    // (after the controller) has moved away from these saved values.
    float before[2] = {p.GetFxUnit(0)->getParameter(18), p.GetFxUnit(1)->getParameter(18)};
    std::vector<std::string> seen;
    // At each editor notification, records four things: whether the tone generator has queued the
    // message, whether both units changed, the value of parameter 24, and tracked controller 1.
    Editor().onEvent = [&](const EditorEvent& e) {
        const bool unitsSawIt = p.GetFxUnit(0)->getParameter(watched) != before[0] &&
                                p.GetFxUnit(1)->getParameter(watched) != before[1];
        seen.push_back(e.what + " tg:" + std::to_string(Queued(p) > 0) + " units:" + std::to_string(unitsSawIt) +
                       " cutoff:" + std::to_string(p.Data().edit.params[24]) +
                       " tracked:" + std::to_string(p.GetMidiTracking().controller[1]));
    };
    Midi(fx, 0x90, 60, 100);
    ASSERT_FALSE(seen.empty());
    // Already at the note-on notification, the tone generator has the note queued and both units
    // have reacted.
    EXPECT_EQ(seen[0], "note-on tg:1 units:1 cutoff:1.000000 tracked:127");
    fx.Render(64);
    // A mapped controller: the tone generator and both units have it when
    // the editor hears of it; the map moves the parameter next; the
    // tracking keeps its value last.
    seen.clear();
    watched = 22;
    before[0] = p.GetFxUnit(0)->getParameter(22);
    before[1] = p.GetFxUnit(1)->getParameter(22);
    // Controller 1 at value 1 maps to 0.0. The expected order is: modulation and cc notifications
    // while parameter 24 is still 1.0, then the mark once it has moved to 0.0, then set-by-cc.
    // Tracked controller 1 stays 127 through every callback and reads 1 only afterwards, so the
    // tracking is written last.
    Midi(fx, 0xB0, 1, 1);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "modulation tg:1 units:1 cutoff:1.000000 tracked:127");
    EXPECT_EQ(seen[1], "cc tg:1 units:1 cutoff:1.000000 tracked:127");
    EXPECT_EQ(seen[2], "mark tg:1 units:1 cutoff:0.000000 tracked:127");
    EXPECT_EQ(seen.back(), "set-by-cc tg:1 units:1 cutoff:0.000000 tracked:127");
    EXPECT_EQ(p.GetMidiTracking().controller[1], 1);
}

TEST_F(PluginMidi, HeldNoteTrackingWithTheDamper)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    const MidiTrackingState& t = p.GetMidiTracking();
    Midi(fx, 0x90, 60, 100);
    Midi(fx, 0x91, 60, 90);  // the same key again, other channel
    Midi(fx, 0x90, 64, 80);
    // keysDown counts presses, repeats included: key 60 is pressed on two channels, so keyDown[60]
    // is 2 and the total with key 64 is 3. velocity keeps the latest press, 90.
    EXPECT_EQ(t.keysDown, 3);
    EXPECT_EQ(t.keyDown[60], 2);
    EXPECT_EQ(t.velocity[60], 90);
    Midi(fx, 0xB0, 64, 127);
    Midi(fx, 0x80, 60, 0);
    Midi(fx, 0x90, 60, 0);  // note-on with velocity 0 is a note-off
    Midi(fx, 0x80, 61, 0);  // a key never pressed changes nothing
    EXPECT_EQ(t.keysDown, 1);
    EXPECT_EQ(t.keyDown[60], 0);
    EXPECT_EQ(t.velocity[60], 0);
    // With the damper held, both releases of key 60 keep sounding, so notesSounding stays 3: two
    // copies of 60 plus the still-held 64.
    EXPECT_EQ(t.keySounding[60], 2) << "held by the damper";
    EXPECT_EQ(t.notesSounding, 3);
    Midi(fx, 0xB0, 64, 0);
    EXPECT_EQ(t.keySounding[60], 0);
    // Releasing the damper drops the two damped copies of key 60, leaving only key 64 sounding.
    EXPECT_EQ(t.notesSounding, 1);
    Midi(fx, 0x80, 64, 0);
    EXPECT_EQ(t.keysDown, 0);
    EXPECT_EQ(t.notesSounding, 0);
    Midi(fx, 0xE0, 0x7F, 0x7F);
    // The bend value is 14 bits, least significant byte first: (0x7F << 7) | 0x7F = 16383.
    EXPECT_EQ(t.pitchBend, 16383);
    Midi(fx, 0xD0, 77, 0);
    EXPECT_EQ(t.channelPressure, 77);
    // A two-byte message counts whatever the host left in the unused third byte.
    Midi(fx, 0xD0, 66, 0xFF);
    EXPECT_EQ(t.channelPressure, 66);
    EXPECT_GE(Editor().Count("note-on"), 3);
    // Note-offs: two 0x80 messages for key 60, the velocity-0 note-on, and key 64 make four. "At
    // least" allows for key 61, which was never pressed.
    EXPECT_GE(Editor().Count("note-off"), 4);

    // All notes off clears everything the plugin tracked.
    Midi(fx, 0x90, 50, 100);
    Editor().events.clear();
    // Controller 123, all notes off.
    Midi(fx, 0xB0, 123, 0);
    EXPECT_EQ(t.keysDown, 0);
    EXPECT_EQ(t.keyDown[50], 0);
    EXPECT_EQ(Editor().Count("keyboard-clear"), 1);
}

TEST_F(PluginMidi, ResetAllControllersMovesMappedParameters)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    p.AssignController(24, 1);
    Midi(fx, 0xB0, 1, 127);
    Midi(fx, 0xE0, 5, 100);
    Midi(fx, 0xD0, 40, 0);
    EXPECT_EQ(p.Data().edit.params[24], 1.0f);
    // Controller 121, reset all controllers. The test expects controllers 1 and 64 at 0,
    // controllers 98 to 101 at 127, bend centred at 8192 and pressure at 0. The new value of
    // controller 1 also goes through the map, so parameter 24 falls from 1.0 to 0.0.
    Midi(fx, 0xB0, 121, 0);
    const MidiTrackingState& t = p.GetMidiTracking();
    EXPECT_EQ(t.controller[1], 0);
    EXPECT_EQ(t.controller[64], 0);
    for (int cc : {98, 99, 100, 101})
        EXPECT_EQ(t.controller[cc], 127) << cc;
    EXPECT_EQ(t.pitchBend, 8192);
    EXPECT_EQ(t.channelPressure, 0);
    EXPECT_EQ(p.Data().edit.params[24], 0.0f) << "CC 1 back at 0 moved the parameter it drives";
}

TEST_F(PluginMidi, ControllerAssignmentKeepsOneToOne)
{
    PluginInHost fx(48000.0f, 512, false);
    CVQ6Vst& p = fx.Plugin();
    // 71 drives 25 and 74 drives 24 (the defaults); 74 takes 25.
    p.AssignController(25, 74);
    EXPECT_EQ(p.GetControllerMapEntry(74), 25);
    EXPECT_EQ(p.GetControllerMapEntry(71), 255);
    EXPECT_EQ(p.FindControllerForParam(24), -1);
    EXPECT_EQ(p.FindControllerForParam(25), 74);
    std::vector<std::pair<int, int>> told;
    for (const EditorEvent& e : Editor().events)
        if (e.what == "assigned")
            told.emplace_back(e.a, e.b);
    // Notifications use 255 for "none" and come with the parameter first: 24 loses controller 74,
    // 25 loses controller 71, then 25 gains 74.
    const std::vector<std::pair<int, int>> expected = {{24, 255}, {25, 255}, {25, 74}};
    EXPECT_EQ(told, expected);

    // Controllers above 95 and parameters above 108 are not assignable.
    p.AssignController(30, 96);
    p.AssignController(109, 20);
    p.AssignController(-1, 20);
    // Out-of-range assignments are ignored: controller 96 stays unmapped and controller 20 keeps
    // its default of 255.
    EXPECT_EQ(p.Data().global.controllerMap.map[96], 255);
    EXPECT_EQ(p.GetControllerMapEntry(20), 255);

    // Whatever the order of assignments, no controller drives two
    // parameters and no parameter has two controllers.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i)
    {
        const int param = static_cast<int>(random() % 109);
        const int cc = static_cast<int>(random() % 96);
        p.AssignController(param, cc);
        ASSERT_EQ(p.GetControllerMapEntry(cc), param);
        ASSERT_EQ(p.FindControllerForParam(param), cc);
    }
    // Tally of controllers per parameter; unmapped controllers (255) are skipped.
    int drivers[109] = {};
    for (int cc = 0; cc < 96; ++cc)
        if (p.GetControllerMapEntry(cc) != 255)
            ++drivers[p.GetControllerMapEntry(cc)];
    for (int param = 0; param < 109; ++param)
        EXPECT_LE(drivers[param], 1) << param;
}

TEST_F(PluginMidi, AMapByteAboveTheLastParameterDrivesNothing)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // 200 would be parameter 72 if only its low seven bits were read.
    p.Data().global.controllerMap.map[20] = 200;
    p.Data().global.controllerMap.map[21] = 109;
    const ProgramRecord before = p.Data().edit;
    Midi(fx, 0xB0, 20, 127);
    Midi(fx, 0xB0, 21, 127);
    EXPECT_EQ(std::memcmp(&before, &p.Data().edit, sizeof before), 0);
    // The accessor reports 255 for a stored byte out of range, and the reverse lookup for 72
    // ignores it.
    EXPECT_EQ(p.GetControllerMapEntry(20), 255);
    EXPECT_EQ(p.FindControllerForParam(72), -1);
}

TEST_F(PluginMidi, MgFrequencyControllerDrivesTimesUnderTempoSync)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    p.AssignController(44, 16);
    p.AssignController(50, 17);
    struct Case
    {
        int cc, sync, freq, times;
        bool synced;
    };
    // With the sync parameter (46 or 52) on, a controller assigned to the frequency parameter (44
    // or 50) writes into the times parameter (48 or 54) and leaves the frequency at 0.3. With sync
    // off, the frequency goes to 1.0 and the times stay at 0.
    for (const Case& c : {Case{16, 46, 44, 48, false}, Case{16, 46, 44, 48, true}, Case{17, 52, 50, 54, false},
                          Case{17, 52, 50, 54, true}})
    {
        // Each case sets all three parameters again, so the result of one case cannot leak into
        // the next.
        p.StoreProgramParam(c.sync, c.synced ? 1.0f : 0.0f);
        p.StoreProgramParam(c.freq, 0.3f);
        p.StoreProgramParam(c.times, 0.0f);
        Midi(fx, 0xB0, static_cast<uint8_t>(c.cc), 127);
        EXPECT_EQ(p.Data().edit.params[c.freq], c.synced ? 0.3f : 1.0f) << c.cc << " " << c.synced;
        EXPECT_EQ(p.Data().edit.params[c.times], c.synced ? 1.0f : 0.0f) << c.cc << " " << c.synced;
    }
}

TEST_F(PluginMidi, CcToAutomationSwitch)
{
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on);
        PluginInHost fx;
        CVQ6Vst& p = fx.Plugin();
        p.Data().global.switches[kSwitchCcToAutomation] = on ? 1 : 0;
        // Read back while the host hears the automation: the value is there.
        float seen = -1.0f;
        // This handler runs during the automate call itself. Reading 0.0 there shows the parameter
        // was stored before the host was told.
        fx.host.OnCall(audioMasterAutomate, [&](const brevilon::test::HostCall&) { seen = fx.host.GetParameter(24); });
        fx.host.calls.clear();
        Midi(fx, 0xB0, 74, 1);
        std::vector<std::pair<VstInt32, VstInt32>> calls;
        for (const auto& c : fx.host.calls)
            if (c.opcode == audioMasterAutomate || c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit)
                calls.emplace_back(c.opcode, c.index);
        EXPECT_EQ(p.Data().edit.params[24], 0.0f) << "the parameter moves either way";
        // Either way, the editor hears of the move exactly once.
        EXPECT_EQ(Editor().Count("set-by-cc"), 1);
        if (on)
        {
            const std::vector<std::pair<VstInt32, VstInt32>> expected = {
                {audioMasterBeginEdit, 24}, {audioMasterAutomate, 24}, {audioMasterEndEdit, 24}};
            EXPECT_EQ(calls, expected);
            ASSERT_EQ(fx.host.CallsWith(audioMasterAutomate).size(), 1u);
            EXPECT_EQ(fx.host.CallsWith(audioMasterAutomate)[0].opt, 0.0f);
            EXPECT_EQ(seen, 0.0f);
        }
        else
        {
            EXPECT_TRUE(calls.empty());
        }
        // The echo was consumed: the host's next value is applied.
        fx.host.SetParameter(25, 1.0f);
        EXPECT_EQ(p.Data().edit.params[25], 1.0f);
        // A controller on a parameter the host cannot automate sends none.
        p.AssignController(57, 30);
        fx.host.calls.clear();
        Midi(fx, 0xB0, 30, 1);
        // Controller 30 at value 1 drives parameter 57 to 0.0, yet no automate call goes out.
        EXPECT_EQ(p.Data().edit.params[57], 0.0f);
        EXPECT_TRUE(fx.host.CallsWith(audioMasterAutomate).empty());
    }
}

TEST_F(PluginMidi, VirtualPatchControllersNeverShareOne)
{
    PluginInHost fx(48000.0f, 512, false);
    CVQ6Vst& p = fx.Plugin();
    // A global row's step is the controller number it holds; -1 stands for "No Assign". Rows 6 to
    // 9 correspond to the unit MIDI settings 0 to 3.
    auto cc = [&](int row) { return p.GetParamStep(kParamGlobal, row, p.Data().global.params[row]); };
    ASSERT_EQ(cc(6), 1);
    ASSERT_EQ(cc(7), 2);
    // Bit 0x80 of a unit MIDI setting holds the source's polarity, and the low seven bits hold its
    // controller.
    const int polarity2 = p.GetFxUnit(0)->GetMidiSetting(2) & 0x80;
    // Source 2 takes source 1's controller: source 1 lets go of it.
    p.Data().global.params[7] = p.GetParamValueFromStep(kParamGlobal, 7, 1);
    p.SetVirtualPatchMidiCc(7, 1);
    EXPECT_EQ(cc(6), -1);
    EXPECT_EQ(cc(7), 1);
    EXPECT_EQ(cc(8), 16);
    for (int unit = 0; unit < 2; ++unit)
    {
        EXPECT_EQ(p.GetFxUnit(unit)->GetMidiSetting(1) & 0x7F, 1) << unit;
        // In the units, a released source holds 127 in its seven controller bits, while the global
        // row reads -1.
        EXPECT_EQ(p.GetFxUnit(unit)->GetMidiSetting(0) & 0x7F, 127) << unit;
    }
    const bool told = std::any_of(Editor().events.begin(), Editor().events.end(), [](const EditorEvent& e) {
        // The editor is told that global row 6 changed, through a mark-global event of type 4.
        return e.what == "mark-global" && e.a == 4 && e.b == 6;
    });
    EXPECT_TRUE(told);
    // A new controller keeps the source's polarity.
    p.Data().global.params[8] = p.GetParamValueFromStep(kParamGlobal, 8, 40);
    p.SetVirtualPatchMidiCc(8, 40);
    // Unit setting 2 keeps its earlier polarity bit and takes the new controller 40 in its low
    // bits.
    EXPECT_EQ(p.GetFxUnit(1)->GetMidiSetting(2), polarity2 | 40);
    // "No Assign" takes nothing from the others.
    p.Data().global.params[9] = p.GetParamValueFromStep(kParamGlobal, 9, -1);
    p.SetVirtualPatchMidiCc(9, -1);
    EXPECT_EQ(cc(6), -1);
    EXPECT_EQ(cc(7), 1);
    EXPECT_EQ(cc(8), 40);
    // The texts follow.
    char text[kParamTextSize];
    p.FormatParam(kParamGlobal, 7, text);
    EXPECT_STREQ(text, "CC 1:Modulation");
    p.FormatParam(kParamGlobal, 6, text);
    EXPECT_STREQ(text, "No Assign");
}

TEST_F(PluginMidi, ProgramChangesFollowTheProgramChangeMap)
{
    // Two sounds in the factory presets: one program file, and one file
    // too short to hold a program.
    ProgramRecord record;
    InitProgramRecord(record);
    // The header records the program kind and the full record size; the other file holds only five
    // bytes.
    record.header = MakeHeader(kKindProgram, sizeof record);
    record.params[24] = 0.25f;
    const std::filesystem::path bank = std::filesystem::path(GetFactoryPresetsFolder()) / "Bank";
    std::filesystem::create_directories(bank);
    std::ofstream(bank / "A Sound.vq6prog", std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
    std::ofstream(bank / "B Short.vq6prog", std::ios::binary).write("short", 5);

    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    trov::z7163::SoundDatasource& library = *p.GetSoundList();
    ASSERT_GE(library.GetSoundCount(), 1);
    // Program change 5 selects sound 0. Program change 6 selects sound 1 only if the scan listed
    // the short file.
    ASSERT_TRUE(library.SetProgramChangeSound(5, 0));
    const bool shortListed = library.GetSoundCount() > 1;
    if (shortListed)
    {
        ASSERT_TRUE(library.SetProgramChangeSound(6, 1));
    }
    // Switches to the last sound first, so that the later program change moves away from this
    // state.
    p.setProgram(library.GetSoundCount() - 1);
    const VstInt32 program = p.getProgram();
    const ProgramRecord before = p.Data().edit;
    const VstInt32 unitProgram = p.GetFxUnit(0)->getProgram();
    auto unchanged = [&] {
        return std::memcmp(&before, &p.Data().edit, sizeof before) == 0 && p.getProgram() == program;
    };

    // An entry of -1, a sound without a program, the switch off, the
    // browser open for writing: nothing.
    struct Case
    {
        const char* what;
        uint8_t program;
        float programChangeSwitch;
        int browser;
    };
    // Programs 0 and 127 have no entry (-1). "No program" uses 6 when the short file was listed,
    // and otherwise 0, which also has no entry. "Switch off" clears global row 4. The browser case
    // sets the interface state to 1 and reports a browser page.
    for (const Case& c : {Case{"entry -1", 0, 1.0f, -1}, Case{"entry -1 at the end", 127, 1.0f, -1},
                          Case{"no program", shortListed ? uint8_t{6} : uint8_t{0}, 1.0f, -1},
                          Case{"switch off", 5, 0.0f, -1}, Case{"browser open for writing", 5, 1.0f, 1}})
    {
        SCOPED_TRACE(c.what);
        p.Data().global.params[4] = c.programChangeSwitch;
        p.Data().interfaceState[kUiBrowser] = static_cast<int8_t>(c.browser);
        Editor().hasBrowserPage = c.browser == 1;
        Midi(fx, 0xC0, c.program, 0);
        EXPECT_TRUE(unchanged());
    }
    p.SelectSoundIndex(-1);
    // Sound indexes below zero or far past the list change nothing.
    p.SelectSoundIndex(1 << 20);
    EXPECT_TRUE(unchanged());

    // Entry 5 selects the sound, from the record the scan cached.
    p.Data().global.params[4] = 1.0f;
    p.Data().interfaceState[kUiBrowser] = -1;
    Editor().hasBrowserPage = false;
    Midi(fx, 0xC0, 5, 0);
    EXPECT_EQ(p.getProgram(), 0);
    EXPECT_EQ(p.Data().edit.params[24], 0.25f);
    // The host also reads the new value, 0.25.
    EXPECT_EQ(fx.host.GetParameter(24), 0.25f);
    EXPECT_EQ(p.GetFxUnit(0)->getProgram(), unitProgram) << "the units never see program changes";
}

TEST_F(PluginMidi, SequencePlayerMessagesAreTransposed)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // An audition transpose of 12 moves key 60 to 72, and 120 + 12 = 132 lies past 127.
    p.Data().edit.extra[kExtraAuditionTranspose] = 12;
    const uint8_t on[] = {0x90, 60, 100};
    // OnSeqPlayerMidi returns true for the message it accepted.
    EXPECT_TRUE(p.OnSeqPlayerMidi(on, 3, 0));
    EXPECT_EQ(p.GetMidiTracking().keyDown[72], 1);
    const uint8_t high[] = {0x90, 120, 100};
    p.OnSeqPlayerMidi(high, 3, 0);
    EXPECT_EQ(p.GetMidiTracking().keysDown, 1) << "a note moved past 127 is dropped";
    const uint8_t cc[] = {0xB0, 74, 1};
    Editor().events.clear();
    p.OnSeqPlayerMidi(cc, 3, 0);
    // Only the host's controller produces a "cc" notification, the player's does not.
    EXPECT_EQ(Editor().Count("cc"), 0) << "the player's controllers are not shown as received";
    Midi(fx, 0xB0, 74, 127);
    EXPECT_EQ(Editor().Count("cc"), 1);
}

// ---- the sound, measured -----------------------------------------------------

// Frequency of a steady tone from its upward zero crossings.
double MeasureFrequency(const std::vector<float>& x, double rate)
{
    // Timing starts at the first upward crossing, which is not counted. Each later crossing adds
    // one period, and the result is periods times rate divided by the samples spanned; fewer than
    // two crossings gives 0.
    long first = -1;
    long last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (first < 0)
                first = static_cast<long>(i);
            else
                ++crossings;
            last = static_cast<long>(i);
        }
    }
    // Example: a 440 Hz tone at 48 kHz with 88 counted crossings spans 88 × 109.09 ≈ 9600 samples,
    // and 48000 × 88 / 9600 = 440.
    return crossings > 0 ? rate * crossings / static_cast<double>(last - first) : 0.0;
}

std::vector<float> Play(PluginInHost& fx, int blocks)
{
    // Joins the left channel of blocks × 512 rendered samples; the right channel is not used.
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        fx.Render(512);
        out.insert(out.end(), fx.Left().begin(), fx.Left().end());
    }
    return out;
}

TEST_F(PluginMidi, NotesSustainSilenceAndBendMeasuredThroughTheHost)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    // At 48 kHz, 4800 samples is 0.1 s and one block of 512 samples is about 10.7 ms.
    PluginInHost fx(48000.0f, 512);
    // One plain oscillator, filter mostly closed: a near-sine tone.
    for (int flat : {7, 11, 15, 17, 92})
        fx.host.SetParameter(flat, 0.0f);
    fx.host.SetParameter(24, 0.6f);

    // Key 69 is expected at 440 Hz within 1 %.
    Midi(fx, 0x90, 69, 127);
    const std::vector<float> held = Play(fx, 20);
    EXPECT_GT(Rms(held, 4800), 0.003) << "note-on plays";
    EXPECT_TRUE(AllFinite(held));
    const double f0 = MeasureFrequency(std::vector<float>(held.begin() + 4800, held.end()), 48000.0);
    EXPECT_NEAR(f0, 440.0, 440.0 * 0.01);

    // Pitch bend all the way up: two semitones (Bend Range 2).
    Midi(fx, 0xE0, 0x7F, 0x7F);
    // Four discarded blocks (2048 samples) give the pitch time to settle before it is measured.
    Play(fx, 4);
    const std::vector<float> bent = Play(fx, 20);
    const double f1 = MeasureFrequency(bent, 48000.0);
    // Two semitones up gives a ratio of 2^(2/12) ≈ 1.1225.
    EXPECT_NEAR(f1 / f0, std::pow(2.0, 2.0 / 12.0), 0.01);
    // LSB 0 and MSB 0x40 make 64 << 7 = 8192, the centre.
    Midi(fx, 0xE0, 0x00, 0x40);
    Play(fx, 4);
    EXPECT_NEAR(MeasureFrequency(Play(fx, 20), 48000.0), f0, f0 * 0.005) << "back at the centre";

    // The damper holds the note past its note-off; its release lets it go.
    Midi(fx, 0xB0, 64, 127);
    Midi(fx, 0x80, 69, 0);
    const std::vector<float> sustained = Play(fx, 40);
    // Forty blocks is 20480 samples, about 0.43 s; the note must keep over half its level.
    EXPECT_GT(Rms(sustained, sustained.size() - 4800), 0.5 * Rms(held, 4800));
    Midi(fx, 0xB0, 64, 0);
    Play(fx, 20);
    EXPECT_LT(Rms(Play(fx, 4)), 1e-4) << "released";

    // All notes off and all sound off silence what plays.
    for (uint8_t cc : {123, 120})
    {
        SCOPED_TRACE(static_cast<int>(cc));
        Midi(fx, 0x90, 69, 100);
        Midi(fx, 0x90, 72, 100);
        EXPECT_GT(Rms(Play(fx, 10), 2400), 0.003);
        Midi(fx, 0xB0, cc, 0);
        // Before silence is checked, all sound off (120) gets only two blocks, and all notes off
        // (123) gets twenty.
        Play(fx, cc == 120 ? 2 : 20);
        EXPECT_LT(Rms(Play(fx, 4)), 1e-4);
    }

    // A mapped controller changes the sound: the filter closed is quieter.
    Midi(fx, 0xB0, 74, 127);
    Midi(fx, 0x90, 57, 100);
    const double open = Rms(Play(fx, 20), 4800);
    // Controller 74 first opens parameter 24 with 127 and then closes it with 1; after four
    // settling blocks, the closed tone must be below half the open level.
    Midi(fx, 0xB0, 74, 1);
    Play(fx, 4);
    const double closed = Rms(Play(fx, 20));
    EXPECT_LT(closed, 0.5 * open);
}

}  // namespace
}  // namespace VQ6::test
