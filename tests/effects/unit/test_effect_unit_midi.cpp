// MIDI input of the effect unit: the Kinetra sources that notes, the damper,
// pressure, pitch bend and the assignable controllers drive, the receive
// switches, the MIDI settings and the names of controllers and sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/effects/unit/fx_unit_kit.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

using test::EditorLog;
using test::UnitInHost;

// Drives a unit's MIDI input and reads back the Kinetra value parameters 6, 18, 22, 26 and 30.
// Each of these is fed by the source that its selector parameter (4, 16, 20, 24 or 28) names.
// RunScenario makes a new unit, sets the five selectors to source / 12, replays steps that are
// either MIDI messages or actions on the unit, and then compares the values it was asked to check.
// Other tests cover the MIDI settings (the controllers of the four CC sources, the receive
// switches and the key-focus flag), program changes, dropped messages, and the names given to
// controllers and sources.
enum Source
{
    kOff,
    kGate1,
    kGate1Damper,
    kGate2,
    kGate2Damper,
    kNote,
    kVelocity,
    kPressure,
    kBend,
    kCc1,
    kCc2,
    kCc3,
    // Source 12, the last one: selectors store source / 12, so 0.0 selects kOff and 1.0 selects
    // kCc4.
    kCc4,
};

// The value parameters of the dry/wet modulation and of slots 0 to 3.
constexpr int32_t kValueParams[5] = {6, 18, 22, 26, 30};
// Same order as kValueParams: selector 4 picks the source of value 6, selector 16 the source of
// value 18, and so on.
constexpr int32_t kSelectorParams[5] = {4, 16, 20, 24, 28};
// Marks an expected value that is not checked. RunScenario detects it with std::isnan, since NaN
// never compares equal.
constexpr float kAny = std::numeric_limits<float>::quiet_NaN();
// What a source reports before anything moves it; released gates and a bipolar controller at 64
// also give 0.5.
constexpr float kNeutral = 0.5f;

// The note scenarios expect the same mapping for note and velocity: note 1 gives 0, note 127 gives
// 1 and velocity 64 gives 63/126.
float Seven(int32_t value)
{
    return StepToNormalized(value - 1, 127, 0);
}

// One step of a scenario: a MIDI message, or something done to the unit.
struct Step
{
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    // When set, the step runs this on the unit and the three bytes are ignored.
    std::function<void(CZ7163FxVst&)> action{};
};

struct Scenario
{
    const char* name;
    Source watched[5];  // the sources of parameters 6, 18, 22, 26 and 30
    std::vector<Step> steps;
    float expected[5];  // their values afterwards (NaN: not looked at)
};

// Wraps a MIDI-setting change as a step, so it can happen partway through a scenario.
Step Setting(int32_t index, int32_t value)
{
    return {0, 0, 0, [=](CZ7163FxVst& u) { u.SetMidiSetting(index, value); }};
}

void RunScenario(const Scenario& s)
{
    SCOPED_TRACE(s.name);
    // Each scenario gets a new unit, so no key, damper or controller state carries over from an
    // earlier one.
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    for (int32_t i = 0; i < 5; ++i)
        unit.DoSetParameter(kSelectorParams[i], float(s.watched[i]) / 12.0f, 0);
    for (const Step& step : s.steps)
    {
        if (step.action)
            step.action(unit);
        else
            unit.ProcessMidiMessage(step.status, step.data1, step.data2, 0);
    }
    for (int32_t i = 0; i < 5; ++i)
    {
        if (std::isnan(s.expected[i]))
            continue;
        EXPECT_FLOAT_EQ(unit.getParameter(kValueParams[i]), s.expected[i]) << "watched source " << s.watched[i];
    }
}

TEST(EffectMidiSources, GatesFollowKeysAndDamper)
{
    // The scenarios below leave watched empty, and these five sources are copied in for each one.
    const Source gates[5] = {kGate1, kGate1Damper, kGate2, kGate2Damper, kNote};
    // The keys arrive on channels 1 and 2, and one key-up has velocity 64, so neither the channel
    // nor the release velocity matters.
    const Step on60{0x90, 60, 100}, on64{0x91, 64, 90}, off60{0x80, 60, 0}, off64{0x81, 64, 64};
    const Step damperDown{0xB0, 64, 127}, damperUp{0xB0, 64, 0};
    // Gates read 1 while a key is down and 0.5 once it is released; the damper variants also stay
    // at 1 while controller 64 is down. The note source keeps the last key, even after release:
    // after 60, 64 and the release of 60 it still reads 64. Once all notes off has been received,
    // the next key-up of any note releases the gates.
    const Scenario scenarios[] = {
        {"one key down", {}, {on60}, {1, 1, 1, 1, Seven(60)}},
        {"two keys down, one up", {}, {on60, on64, off60}, {1, 1, 1, 1, Seven(64)}},
        {"both keys up with the damper up", {}, {on60, on64, off60, off64}, {0.5f, 0.5f, 0.5f, 0.5f, Seven(64)}},
        {"the damper holds its gates", {}, {damperDown, on60, off60}, {0.5f, 1, 0.5f, 1, kAny}},
        {"raising the damper later releases them", {}, {damperDown, on60, off60, damperUp}, {0.5f, 0.5f, 0.5f, 0.5f, kAny}},
        {"raising the damper with a key down keeps them", {}, {damperDown, on60, damperUp}, {1, 1, 1, 1, kAny}},
        {"velocity 0 is a key up", {}, {on60, {0x90, 60, 0}}, {0.5f, 0.5f, 0.5f, 0.5f, kAny}},
        {"a key struck twice is one key", {}, {on60, {0x90, 60, 30}, off60}, {0.5f, 0.5f, 0.5f, 0.5f, kAny}},
        {"a key up for a key never struck", {}, {on60, off64}, {1, 1, 1, 1, kAny}},
        {"all notes off leaves the gates", {}, {on60, {0xB0, 123, 0}}, {1, 1, 1, 1, kAny}},
        {"all sound off leaves the gates", {}, {on60, {0xB0, 120, 0}}, {1, 1, 1, 1, kAny}},
        {"the next key up after all notes off releases them", {}, {on60, {0xB0, 123, 0}, off64},
         {0.5f, 0.5f, 0.5f, 0.5f, kAny}},
    };
    // s is a copy, so filling its watched sources leaves the const table unchanged.
    for (Scenario s : scenarios)
    {
        std::copy(std::begin(gates), std::end(gates), s.watched);
        RunScenario(s);
    }
}

TEST(EffectMidiSources, SecondGatesStrikeAgainAtEveryNote)
{
    // Gate 2 on the dry/wet modulation: the DSP sees 0.5 and then 1.0 at
    // the second note, gate 1 only stays at 1.0.
    test::DspLog dsps;
    EditorLog editor;
    UnitInHost fx(test::RecordingParts(dsps, editor));
    fx.Settle();
    CZ7163FxVst& unit = fx.Unit();
    // Selector 4 picks gate 2 for dry/wet value 6; selector 16 picks gate 1 for slot 0's value 18.
    unit.DoSetParameter(4, float(kGate2) / 12.0f, 0);
    unit.DoSetParameter(16, float(kGate1) / 12.0f, 0);
    unit.ProcessMidiMessage(0x90, 60, 100, 0);
    // Clearing after the first note leaves only the DSP calls caused by the second note.
    dsps.Clear();
    unit.ProcessMidiMessage(0x90, 62, 100, 0);
    std::vector<float> dryWet, slot0;
    // The unit's type is nofx, so the calls recorded for that DSP are the ones to check.
    for (const test::DspCall& c : dsps.Of(FxTypeCode("nofx"), test::DspOp::SetParameter))
    {
        if (c.index == 6)
            dryWet.push_back(c.value);
        if (c.index == 18)
            slot0.push_back(c.value);
    }
    EXPECT_EQ(dryWet, (std::vector<float>{0.5f, 1.0f}));
    // Gate 1 is already at 1.0, so the second note sends nothing for value 18.
    EXPECT_TRUE(slot0.empty());
}

TEST(EffectMidiSources, NotesPressureBendAndControllersGiveTheirValues)
{
    // Unipolar sources (pressure, and controllers without bit 0x80) run from 0.5 at 0 to 1 at 127:
    // pressure 64 gives 0.5 + 0.5 × 63/126 = 0.75. Bipolar ones run from 0 to 1, with 64 at 0.5.
    // Bend joins its two data bytes into 14 bits, so the centre 64 × 128 = 8192 gives 8191/16382
    // rather than 0.5. A source set to controller 6, or to the none value 0x80 | 127, stays
    // neutral.
    const Scenario scenarios[] = {
        {"note 1, velocity 64", {kNote, kVelocity, kPressure, kBend, kCc1}, {{0x90, 1, 64}},
         {0.0f, 63.0f / 126.0f, kNeutral, kNeutral, kNeutral}},
        {"note 0, velocity 1", {kNote, kVelocity}, {{0x90, 0, 1}}, {0.0f, 0.0f, kAny, kAny, kAny}},
        {"note 127, velocity 127", {kNote, kVelocity}, {{0x9F, 127, 127}}, {1.0f, 1.0f, kAny, kAny, kAny}},
        {"full pressure", {kPressure}, {{0xD0, 127, 0}}, {1.0f, kAny, kAny, kAny, kAny}},
        {"half pressure", {kPressure}, {{0xD3, 64, 0}}, {0.5f + 0.5f * 63.0f / 126.0f, kAny, kAny, kAny, kAny}},
        {"no pressure", {kPressure}, {{0xD0, 127, 0}, {0xD0, 0, 0}}, {0.5f, kAny, kAny, kAny, kAny}},
        {"bend at its centre", {kBend}, {{0xE0, 0, 64}}, {8191.0f / 16382.0f, kAny, kAny, kAny, kAny}},
        {"bend at the top", {kBend}, {{0xE5, 127, 127}}, {1.0f, kAny, kAny, kAny, kAny}},
        {"bend at the bottom", {kBend}, {{0xE0, 0, 0}}, {0.0f, kAny, kAny, kAny, kAny}},
        {"controller 1 is unipolar", {kCc1, kCc2}, {{0xB0, 1, 127}, {0xB0, 2, 0}}, {1.0f, 0.5f, kAny, kAny, kAny}},
        {"controllers 16 and 17 are bipolar", {kCc3, kCc4}, {{0xB0, 16, 127}, {0xB0, 17, 0}},
         {1.0f, 0.0f, kAny, kAny, kAny}},
        {"a bipolar controller's centre", {kCc3}, {{0xB0, 16, 64}}, {0.5f, kAny, kAny, kAny, kAny}},
        {"a source set to a new controller", {kCc1}, {Setting(0, 7), {0xB0, 1, 127}, {0xB0, 7, 127}},
         {1.0f, kAny, kAny, kAny, kAny}},
        {"controller 6 drives no source", {kCc1}, {Setting(0, 6), {0xB0, 6, 127}}, {kNeutral, kAny, kAny, kAny, kAny}},
        {"a general-purpose controller without a name drives its source", {kCc1, kCc3},
         {Setting(0, 110), Setting(2, 0x80 | 119), {0xB0, 110, 127}, {0xB0, 119, 0}}, {1.0f, 0.0f, kAny, kAny, kAny}},
        {"a bipolar source with no controller stays neutral when the type changes", {kCc3},
         {Setting(2, 0x80 | 127),
          {0, 0, 0, [](CZ7163FxVst& u) { u.SetEffectType(FxTypeCode("eq1 "), false); }}},
         {kNeutral, kAny, kAny, kAny, kAny}},
    };
    for (const Scenario& s : scenarios)
        RunScenario(s);
}

TEST(EffectMidiSources, ReceiveSwitchesAndResetOfAllControllers)
{
    // Controller 121 is reset all controllers.
    const Step reset{0xB0, 121, 0};
    // The reset puts controllers and pressure back at 0.5 and bend at its centre, but a key still
    // held keeps gate 1 at 1; it does release gates held by the damper. Setting 4 at 0 stops
    // controllers, and the reset with them. Setting 6 at 0 stops pressure. Setting 7 at 0 leaves
    // controllers working.
    const Scenario scenarios[] = {
        {"a reset of all controllers", {kCc1, kCc3, kBend, kPressure, kGate1},
         {{0x90, 60, 1}, {0xB0, 1, 127}, {0xB0, 16, 127}, {0xE0, 127, 127}, {0xD0, 127, 0}, reset},
         {0.5f, 0.5f, 8191.0f / 16382.0f, 0.5f, 1.0f}},
        {"the reset releases the damper's gates", {kGate1Damper},
         {{0xB0, 64, 127}, {0x90, 60, 1}, {0x80, 60, 0}, reset}, {0.5f, kAny, kAny, kAny, kAny}},
        {"controllers not received", {kCc1}, {Setting(4, 0), {0xB0, 1, 127}}, {kNeutral, kAny, kAny, kAny, kAny}},
        {"no reset while controllers are not received", {kCc3},
         {{0xB0, 16, 127}, Setting(4, 0), reset}, {1.0f, kAny, kAny, kAny, kAny}},
        {"pressure not received", {kPressure}, {Setting(6, 0), {0xD0, 127, 0}}, {kNeutral, kAny, kAny, kAny, kAny}},
        {"the fourth switch filters nothing", {kCc1}, {Setting(7, 0), {0xB0, 1, 127}}, {1.0f, kAny, kAny, kAny, kAny}},
    };
    for (const Scenario& s : scenarios)
        RunScenario(s);
}

TEST(EffectMidiSources, MessagesWithADataByteOf0x80OrMoreAreDropped)
{
    // Each message has a data byte of 0x80 or more, including a key-up whose note byte is 0xBC and
    // a program change, so no source moves.
    const Scenario dropped = {
        "high data bytes",
        {kGate1, kNote, kVelocity, kCc1, kBend},
        {{0x90, 0x80, 64}, {0x90, 60, 0x80}, {0x80, 0xBC, 0}, {0xB0, 0x81, 127}, {0xB0, 1, 0xFF}, {0xE0, 0x80, 64},
         {0xE0, 0, 0xC0}, {0xD0, 0x80, 0}, {0xC0, 0x85, 0}},
        {kNeutral, kNeutral, kNeutral, kNeutral, kNeutral},
    };
    RunScenario(dropped);
    // A first byte below 0x80, polyphonic pressure (0xA0) and system messages (0xF0 and up) also
    // leave every source neutral.
    const Scenario ignored = {
        "data bytes, polyphonic pressure and system messages",
        {kGate1, kNote, kVelocity, kCc1, kBend},
        {{0x3C, 0x40, 0x40}, {0xA0, 60, 127}, {0xF0, 1, 2}, {0xF8, 0, 0}, {0xFF, 0, 0}},
        {kNeutral, kNeutral, kNeutral, kNeutral, kNeutral},
    };
    RunScenario(ignored);

    // Through the entry point a data byte of 0x80 arrives as a negative
    // char; it is dropped there too, and the unit goes on as before.
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    // Value 6 follows the note source.
    unit.DoSetParameter(4, float(kNote) / 12.0f, 0);
    // 0xC8 is over 0x7F as well, so both messages are dropped.
    fx.host.SendMidi({{0, 0x90, 0x80, 100}, {0, 0x90, 60, 0xC8}});
    EXPECT_EQ(unit.getParameter(6), kNeutral);
    EXPECT_EQ(unit.getProgram(), 0);
    fx.host.SendMidi({{0, 0x90, 127, 100}});
    // Note 127 then gives 1.0, so input still works after the dropped messages.
    EXPECT_EQ(unit.getParameter(6), 1.0f);
}

TEST(EffectMidiSources, ProgramChangesSelectProgramsWhenReceived)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    // A program change on channel 4 (0xC3) is received, so channels are not filtered.
    unit.ProcessMidiMessage(0xC3, 5, 0, 0);
    EXPECT_EQ(unit.getProgram(), 5);
    // Setting 5 at 0 stops program changes from being received.
    unit.SetMidiSetting(5, 0);
    unit.ProcessMidiMessage(0xC0, 9, 0, 0);
    EXPECT_EQ(unit.getProgram(), 5);
}

// ---- settings ------------------------------------------------------------------------

TEST(EffectMidiSettings, EachControllerDrivesOneSourceAtMost)
{
    EditorLog editor;
    test::DspLog dsps;
    UnitInHost fx(test::RecordingParts(dsps, editor));
    CZ7163FxVst& unit = fx.Unit();
    auto slots = [&] {
        return std::vector<int32_t>{unit.GetMidiSetting(0), unit.GetMidiSetting(1), unit.GetMidiSetting(2),
                                    unit.GetMidiSetting(3)};
    };
    EXPECT_EQ(slots(), (std::vector<int32_t>{0x01, 0x02, 0x90, 0x91}));
    // Slot 0 gets controller 1 with the bipolar bit set.
    unit.SetMidiSetting(0, 0x81);
    editor.calls.clear();
    unit.SetMidiSetting(1, 0x01);  // the controller of slot 0: slot 0 is set to none, bipolar kept
    EXPECT_EQ(slots(), (std::vector<int32_t>{0xFF, 0x01, 0x90, 0x91}));
    // Two notifications: one for the setting that was set and one for slot 0 being cleared.
    EXPECT_EQ(editor.Count("OnMidiSettingChanged"), 2);
    unit.SetMidiSetting(3, 0x110);  // the low byte: controller 16, unipolar
    // Slot 2 held controller 16 (0x90), so it is cleared to 0xFF. That is the none value 0x7F with
    // the bipolar bit still set.
    EXPECT_EQ(slots(), (std::vector<int32_t>{0xFF, 0x01, 0xFF, 0x10}));
    // Every controller byte is kept as set, controllers without a name too.
    for (const int32_t controller : {95, 96, 102, 119, 120, 121, 123, 126})
    {
        // This includes the channel-mode controllers 120, 121, 123 and 126, which are also stored
        // without change.
        unit.SetMidiSetting(2, 0x80 | controller);
        EXPECT_EQ(unit.GetMidiSetting(2), 0x80 | controller) << controller;
    }
}

TEST(EffectMidiSettings, OnlyControllersWithoutAHandlerOfTheirOwnDriveASource)
{
    // Data entry, the parameter numbers and the channel mode messages are
    // handled (or swallowed) on their own and never reach a CC source.
    const std::vector<int32_t> ownHandler = {6, 98, 99, 100, 101, 120, 121, 122, 123, 124, 125, 126, 127};
    // Each controller gets a new unit, so an earlier message cannot affect the result.
    for (int32_t controller = 0; controller < 128; ++controller)
    {
        UnitInHost fx;
        CZ7163FxVst& unit = fx.Unit();
        // Bit 0x80 is clear, so source kCc1 is unipolar here and 127 gives 1.0.
        unit.SetMidiSetting(0, controller);
        unit.DoSetParameter(4, float(kCc1) / 12.0f, 0);
        unit.ProcessMidiMessage(0xB0, static_cast<uint8_t>(controller), 127, 0);
        const bool drives = std::find(ownHandler.begin(), ownHandler.end(), controller) == ownHandler.end();
        EXPECT_EQ(unit.getParameter(6), drives ? 1.0f : kNeutral) << controller;
    }
}

TEST(EffectMidiSettings, SwitchesAndKeyFocus)
{
    EditorLog editor;
    test::DspLog dsps;
    UnitInHost fx(test::RecordingParts(dsps, editor));
    CZ7163FxVst& unit = fx.Unit();
    // Defaults of settings 4 to 8. Setting 8 starts at 0 on a new unit but reads 1 after the
    // default bank loads.
    const int32_t defaults[] = {1, 1, 1, 0, 0};
    for (int32_t j = 4; j <= 8; ++j)
        EXPECT_EQ(unit.GetMidiSetting(j), defaults[j - 4]) << j;
    // A value above 1 is stored as 1.
    unit.SetMidiSetting(5, 7);
    EXPECT_EQ(unit.GetMidiSetting(5), 1);
    unit.SetMidiSetting(7, 1);
    EXPECT_EQ(unit.GetMidiSetting(7), 1);
    unit.SetMidiSetting(4, 0);
    EXPECT_EQ(unit.GetMidiSetting(4), 0);
    editor.calls.clear();
    unit.SetMidiSetting(8, 0);  // the flag is only ever set
    EXPECT_EQ(unit.GetMidiSetting(8), 1);
    // Setting the flag, even with 0, asks the editor once to show key focus.
    EXPECT_EQ(editor.Count("ShowKeyFocus"), 1);
    // Indexes outside 0 to 8 are ignored when set and read back as 0.
    for (const int32_t index : {-1, 9, 1000})
    {
        unit.SetMidiSetting(index, 1);
        EXPECT_EQ(unit.GetMidiSetting(index), 0) << index;
    }
}

TEST(EffectMidiSettings, AResetOfAllControllersNeverComesRoundAgain)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    // A source set to controller 121 names the reset itself.
    unit.SetMidiSetting(0, 121);
    unit.SetMidiSetting(1, 0x80 | 123);
    EXPECT_EQ(unit.GetMidiSetting(0), 121);
    EXPECT_EQ(unit.GetMidiSetting(1), 0x80 | 123);
    // Value 6 follows kCc3, which slot 2 ties to bipolar controller 16 by default.
    unit.DoSetParameter(4, float(kCc3) / 12.0f, 0);
    // Controller 16 at 0 moves the bipolar source to 0.0.
    unit.ProcessMidiMessage(0xB0, 16, 0, 0);
    unit.ProcessMidiMessage(0xB0, 121, 0, 0);
    EXPECT_EQ(unit.getParameter(6), 0.5f);  // the bipolar controller back at its centre
    // Calling the reset directly also leaves 0.5 and returns, even though a source is set to
    // controller 121.
    unit.ResetAllControllers();
    EXPECT_EQ(unit.getParameter(6), 0.5f);
}

// ---- names ---------------------------------------------------------------------------

TEST(EffectMidiNames, ControllersAndSources)
{
    const struct
    {
        int32_t controller;
        int32_t limit;
        const char* name;
    } controllers[] = {
        {0, 32, "CC 0:Bank Select"}, {1, 32, "CC 1:Modulation"}, {3, 32, "CC 3"},          {8, 32, "CC 8"},
        {10, 32, "CC10:Pan"},        {14, 32, "CC14"},           {64, 32, "CC64:Damper Pedal"},
        {66, 32, "CC66:Sostenuto Pedal"}, {90, 32, "CC90"},      {95, 32, "CC95:FX 5 Depth"},
        {96, 32, "CC None"},         {127, 32, "CC None"},       {-1, 32, "CC None"},       {1, 5, "CC 1"},
    };
    for (const auto& c : controllers)
    {
        char text[40] = "untouched";
        // Numbers are padded to two places, as in "CC 1" and "CC10"; 96, 127 and -1 read "CC
        // None". A limit of 5 cuts the name to four characters plus the terminator.
        CZ7163FxVst::GetCcName(c.controller, text, c.limit);
        EXPECT_STREQ(text, c.name) << c.controller;
    }

    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    // Listed in Source order. The CC sources show their controller's name, with CC16 and CC17
    // coming from the default slots 2 and 3 (0x90 and 0x91).
    const char* const sources[] = {"Off",      "Gate 1",   "Gate 1 + Dmp", "Gate 2", "Gate 2 + Dmp",
                                   "Note No.", "Velocity", "After T.",     "Pitch Bend", "CC 1:Modulation",
                                   "CC 2:Breath", "CC16",  "CC17"};
    for (int32_t s = 0; s < 13; ++s)
    {
        char text[32] = {};
        unit.GetKinetraSourceName(s, text);
        EXPECT_STREQ(text, sources[s]) << s;
    }
    // With slot 2 set to the none value, source 11 reads "CC None".
    unit.SetMidiSetting(2, 0x80 | 127);
    char text[32] = "kept";
    unit.GetKinetraSourceName(11, text);
    EXPECT_STREQ(text, "CC None");
    std::strcpy(text, "kept");
    // 13 is past the last source, so the buffer keeps its text.
    unit.GetKinetraSourceName(13, text);
    EXPECT_STREQ(text, "kept");
}

}  // namespace
}  // namespace trov::z7163
