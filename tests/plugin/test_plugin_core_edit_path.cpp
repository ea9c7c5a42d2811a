// The parameter edit path as a host records it: host edits reach the tone
// generator and the units without being reported back; editor edits are
// reported once, inside the editor's begin and end of the gesture, and their
// echo changes nothing; what a host cannot automate is never reported; the
// side effects of particular parameters; the effect units' requests, the
// effect switches and the effect swap, measured on the audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "effects/dsp/fx_dsp.h"
#include "effects/unit/fx_types.h"
#include "effects/unit/fx_vst.h"
#include "tests/plugin/plugin_test_kit.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

namespace VQ6::test {
namespace {

using brevilon::test::HostCall;
using trov::z7163::CZ7163FxVst;
using trov::z7163::FxTypeCode;

// One thing the editor or the player was told, with up to two integer arguments that default to 0.
// The defaulted == compares all three fields, so Count({"mark", 0, 24}) must match the name and
// both numbers.
struct Event
{
    std::string what;
    int a = 0;
    int b = 0;
    bool operator==(const Event&) const = default;
};

// Lets gtest print events readably when two event lists differ.
std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.what << "(" << e.a << ", " << e.b << ")";
}

// An editor and an audition player that write down what the plugin tells them.
struct Journal
{
    std::vector<Event> events;
    // Appends in call order, so tests can check the sequence as well as the counts.
    void Add(const char* what, int a = 0, int b = 0) { events.push_back({what, a, b}); }
    // Counts exact matches of the name and both arguments.
    int Count(const Event& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    // Counts by name alone, whatever the arguments.
    int CountOf(const std::string& what) const
    {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.what == what; }));
    }
};
// The editor and the player reach the fixture's journal through this pointer. SetUp sets it and
// TearDown clears it, and the editor's Add writes nothing while it is null.
Journal* g_journal = nullptr;

// Logs every link call as an event. open returns false, so no window is ever made.
class RecordingEditor : public AEffEditor, public IVQ6EditorLink
{
public:
    explicit RecordingEditor(AudioEffect* effect) : AEffEditor(effect) {}
    bool open(void*) override { return false; }
    void MarkParamChanged(int32_t type, int32_t index) override { Add("mark", type, index); }
    void MarkGlobalParamChanged(int32_t type, int32_t index) override { Add("mark-global", type, index); }
    void MarkUiStateChanged(int32_t row, int32_t value) override { Add("mark-ui", row, value); }
    // The event name tells host sets apart from editor sets; the unnamed bool is not logged.
    void OnParamSet(int32_t type, int32_t index, bool, bool fromHost) override
    {
        Add(fromHost ? "set-by-host" : "set", type, index);
    }
    // The flag is stored as the first argument, 1 or 0.
    void NotifyModified(bool modified) override { Add("modified", modified); }
    void UpdateAllLayers() override { Add("update-all"); }
    void EnableKeyFocus() override { Add("key-focus", 1); }
    void DisableKeyFocus() override { Add("key-focus", 0); }
    void SetToolTipFadeOut(int32_t option) override { Add("fade-out", option); }
    void OpenControllerMap() override { Add("open-cc-map"); }
    void ClearControllerAssignMode() override { Add("clear-assign"); }
    void RequestToolTip(int32_t type, int32_t index) override { Add("tool-tip", type, index); }
    void SetToolTipPosition(int32_t x, int32_t y) override { Add("tool-tip-at", x, y); }
    void SetKeyFocusActive(bool active) override { Add("key-focus-active", active); }
    void EnableEffectKeyFocus() override { Add("fx-key-focus", 1); }
    void DisableEffectKeyFocus() override { Add("fx-key-focus", 0); }
    void NotifyCategoryName(int32_t index) override { Add("category", index); }

private:
    // Static, so every editor instance writes to the same journal.
    static void Add(const char* what, int a = 0, int b = 0)
    {
        if (g_journal)
            g_journal->Add(what, a, b);
    }
};

// Logs each call instead of playing, so tests can check the order of stop, select and play.
class RecordingPlayer : public trov::z7163::AuditionPlayer
{
public:
    void Stop(bool) override { g_journal->Add("player-stop"); }
    void SelectPhrase(int32_t phrase, bool) override { g_journal->Add("player-select", phrase); }
    void Play(bool) override { g_journal->Add("player-play"); }
    void SetTranspose(int32_t semitones) override { g_journal->Add("player-transpose", semitones); }
    std::string GetPhraseFolder() const override { return {}; }
};

// Installs RecordingEditor as the editor each plugin creates, so a test can read from the journal
// what the plugin told its editor.
class EditPath : public ::testing::Test
{
protected:
    // SetUp runs before the test body builds any PluginInHost, so every instance in a test gets
    // the recording editor.
    void SetUp() override
    {
        g_journal = &journal;
        VQ6EditorParts parts;
        parts.createEditor = [](CVQ6Vst* plugin) -> AEffEditor* { return new RecordingEditor(plugin); };
        SetVQ6EditorParts(&parts);
    }
    // Puts the default editor parts back and unhooks the journal before the next test.
    void TearDown() override
    {
        SetVQ6EditorParts(nullptr);
        g_journal = nullptr;
    }

    // Keeps only automation and begin/end gesture calls, in the order the host received them.
    static std::vector<HostCall> Edits(const PluginInHost& fx)
    {
        std::vector<HostCall> out;
        for (const HostCall& c : fx.host.calls)
            if (c.opcode == audioMasterAutomate || c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit)
                out.push_back(c);
        return out;
    }
    static int Automations(const PluginInHost& fx) { return static_cast<int>(fx.host.CallsWith(audioMasterAutomate).size()); }
    // With true, GetParam gives the step, comparable with the values passed to SetParamStep.
    static int Step(CVQ6Vst& p, int type, int index) { return static_cast<int>(p.GetParam(type, index, true)); }

    // Declared before journal and built before SetUp, so all data folders point at the temporary
    // home.
    TempHome home;
    Journal journal;
};

// Renders blocks of 512 and keeps the left channel.
std::vector<float> Play(PluginInHost& fx, int blocks)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        // Always renders 512 frames per call, whatever block size the instance was made with.
        fx.Render(512);
        // Left() holds the block just rendered, and the blocks are appended in order.
        out.insert(out.end(), fx.Left().begin(), fx.Left().end());
    }
    return out;
}

// ---- host edits, editor edits, echoes ---------------------------------------

TEST_F(EditPath, AHostEditReachesTheEngineAndIsNotReportedBack)
{
    PluginInHost fx(48000.0f, 512);
    CVQ6Vst& p = fx.Plugin();
    p.SetParamStep(0, 24, 1280);  // VCF Cutoff fully open
    // Four blocks before the note let the open cutoff take effect.
    Play(fx, 4);
    fx.NoteOn(57, 100);
    const double open = Rms(Play(fx, 20), 4800);
    // The tone generator's current cutoff value, compared with its value after the host edit.
    const float cutoffOpen = p.GetToneGenerator()->Snapshot().fProgramCurrent[24];
    // Clearing calls and events leaves only what the host edit causes.
    fx.host.calls.clear();
    journal.events.clear();

    fx.host.SetParameter(24, 0.1f);
    Play(fx, 4);
    const double closed = Rms(Play(fx, 20));
    // The host reads back the quantised value: 0.1 goes to its step and back to that step's value,
    // which need not be 0.1.
    EXPECT_EQ(fx.host.GetParameter(24), p.GetParamValueFromStep(0, 24, p.GetParamStep(0, 24, 0.1f)));
    EXPECT_LT(p.GetToneGenerator()->Snapshot().fProgramCurrent[24], cutoffOpen);
    // Halving the RMS shows the closed filter in the audio, not only in the stored value.
    EXPECT_LT(closed, 0.5 * open) << "the closed filter is heard";
    EXPECT_TRUE(Edits(fx).empty()) << "nothing goes back to the host";
    // The editor is marked once, and told once that the host set the value.
    EXPECT_EQ(journal.Count({"mark", 0, 24}), 1);
    EXPECT_EQ(journal.Count({"set-by-host", 0, 24}), 1);

    // The host's own edit of an effect parameter: quantised by the unit,
    // stored, not reported.
    fx.host.SetParameter(109 + 15, 1.0f);  // unit 1's type: the last type
    // 1.0 on unit 1's type parameter (109 + 15) picks type 21, the last one; the unit does the
    // quantising.
    EXPECT_EQ(p.GetFxUnit(0)->GetEffectType(), trov::z7163::CZ7163FxVst::EffectTypeToCode(21));
    EXPECT_EQ(p.Data().edit.fx[0].typeCode, trov::z7163::CZ7163FxVst::EffectTypeToCode(21));
    // 173 + 1 is unit 2's parameter 1.
    fx.host.SetParameter(173 + 1, 0.37f);
    // The edit buffer holds what the unit made of 0.37, read back from the unit.
    EXPECT_EQ(p.Data().edit.fx[1].params[1], p.GetFxUnit(1)->getParameter(1));
    EXPECT_TRUE(Edits(fx).empty());
}

TEST_F(EditPath, AnEditorEditIsReportedOnceInsideItsGestureAndItsEchoChangesNothing)
{
    PluginInHost fx(48000.0f, 512);
    CVQ6Vst& p = fx.Plugin();
    // The host echoes every automation at once, from inside the callback,
    // as some hosts do while they record.
    int echoes = 0;
    // The callback calls SetParameter re-entrantly while the plugin is still inside its own
    // automate call, so the echo arrives before the report returns.
    fx.host.OnCall(audioMasterAutomate, [&](const HostCall& c) {
        ++echoes;
        fx.host.SetParameter(c.index, c.opt);
    });
    journal.events.clear();

    // The page's gesture: begin, the step setter, end.
    p.beginEdit(24);
    // SetParamStep between beginEdit and endEdit sends its one automation inside the gesture.
    p.SetParamStep(0, 24, 300);
    p.endEdit(24);
    // The value the host should receive is step 300's normalised value.
    const float value = p.GetParamValueFromStep(0, 24, 300);
    const std::vector<HostCall> edits = Edits(fx);
    // Exactly three calls, begin, one automate and end, all for index 24.
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(edits[1].opcode, audioMasterAutomate);
    EXPECT_EQ(edits[1].index, 24);
    EXPECT_EQ(edits[1].opt, value);
    EXPECT_EQ(edits[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(edits[0].index, 24);
    EXPECT_EQ(edits[2].index, 24);
    // The echo ran exactly once, for the one automation.
    EXPECT_EQ(echoes, 1);
    // The stored value is the editor's, unchanged by the echo.
    EXPECT_EQ(p.Data().edit.params[24], value);
    // The echo neither set the value again nor told the editor a second time.
    EXPECT_EQ(journal.Count({"mark", 0, 24}), 1);
    EXPECT_EQ(journal.Count({"set", 0, 24}), 1);
    // No host set was logged, so the echo was not applied as a host edit.
    EXPECT_EQ(journal.CountOf("set-by-host"), 0);
    EXPECT_EQ(journal.CountOf("modified"), 1);

    // A late echo (after the callback returned) is a host edit of the value
    // already there: nothing happens.
    fx.host.calls.clear();
    journal.events.clear();
    // A host set to the value already stored changes nothing and tells the editor nothing.
    fx.host.SetParameter(24, value);
    EXPECT_TRUE(Edits(fx).empty());
    EXPECT_TRUE(journal.events.empty());
    EXPECT_EQ(p.Data().edit.params[24], value);

    // An effect unit's own editor: its gesture and automation reach the host
    // under the plugin's numbers, once each.
    for (int unit = 0; unit < 2; ++unit)
    {
        SCOPED_TRACE(unit);
        fx.host.calls.clear();
        CZ7163FxVst* fxUnit = p.GetFxUnit(unit);
        // The unit's own gesture, as its editor would send it.
        fxUnit->beginEdit(1);
        fxUnit->setParameterAutomated(1, 0.25f);
        fxUnit->endEdit(1);
        const std::vector<HostCall> fxEdits = Edits(fx);
        ASSERT_EQ(fxEdits.size(), 3u);
        // The flat number is the unit's first parameter plus 1: 110 for unit 1, 174 for unit 2.
        const int flat = kFirstFxParam[unit] + 1;
        EXPECT_EQ(fxEdits[0].opcode, audioMasterBeginEdit);
        EXPECT_EQ(fxEdits[1].opcode, audioMasterAutomate);
        EXPECT_EQ(fxEdits[2].opcode, audioMasterEndEdit);
        for (const HostCall& c : fxEdits)
            EXPECT_EQ(c.index, flat);
        // The raw 0.25 goes to the host as sent.
        EXPECT_EQ(fxEdits[1].opt, 0.25f);
        EXPECT_EQ(p.Data().edit.fx[unit].params[1], fxUnit->getParameter(1));
        // Reading the flat number back through the host gives the unit's value.
        EXPECT_EQ(fx.host.GetParameter(flat), fxUnit->getParameter(1));
    }
}

// Only what the host may automate is reported to it; the rest changes
// silently. A host value for a parameter it cannot see is ignored, and the
// next visible one is applied as usual.
TEST_F(EditPath, WhatTheHostCannotAutomateIsNeverReported)
{
    PluginInHost fx(48000.0f, 512);
    CVQ6Vst& p = fx.Plugin();
    // Each case names one edit, the flat number it would be reported under (-1 when none applies)
    // and how many automations it must cause.
    struct Case
    {
        const char* what;
        std::function<void()> edit;
        int flat;
        int reports;
    };
    // SetEffectParam counts units from 1, so unit 1's parameter 1 is 109 + 1 = 110 and unit 2's
    // parameter 15 is 173 + 15 = 188. The extra values (type 3) sit at 237 to 239. Of the effect
    // parameters, 1 and 17 are reported, while 4, 15 and 16 are not.
    const Case cases[] = {
        {"program parameter", [&] { p.SetParamStep(0, 25, 700); }, 25, 1},
        {"page edit asked not to automate", [&] { p.SetParamStep(0, 26, 10, true); }, -1, 0},
        {"Audition Riff (extra value)", [&] { p.SetParamStep(3, 1, 12); }, 238, 0},
        {"Audition Transpose (extra value)", [&] { p.SetParamStep(3, 2, 5); }, 239, 0},
        {"Virtual Patch Select (extra value)", [&] { p.SetParamStep(3, 0, 1); }, 237, 0},
        {"effect dry/wet", [&] { p.SetEffectParam(1, 1, 0.5f); }, 110, 1},
        {"effect type", [&] { p.SetEffectParam(2, 15, 0.5f); }, 188, 0},
        {"effect parameter 4", [&] { p.SetEffectParam(1, 4, 1.0f); }, 113, 0},
        {"Kinetra source", [&] { p.SetEffectParam(2, 16, 0.5f); }, 189, 0},
        {"Kinetra amount", [&] { p.SetEffectParam(2, 17, 0.8f); }, 190, 1},
        {"global value", [&] { p.SetGlobalParamStep(4, 14, 1); }, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fx.host.calls.clear();
        c.edit();
        const auto automations = fx.host.CallsWith(audioMasterAutomate);
        // The count must match exactly, so an extra report fails the case.
        ASSERT_EQ(static_cast<int>(automations.size()), c.reports);
        if (c.reports)
            EXPECT_EQ(automations[0].index, c.flat);
        // When a flat number applies, canParameterBeAutomated must agree with whether the edit was
        // reported.
        if (c.flat >= 0)
            EXPECT_EQ(p.canParameterBeAutomated(c.flat), c.reports == 1);
    }
    // The Audition Riff case left 12 in extra[1].
    EXPECT_EQ(p.Data().edit.extra[1], 12);

    fx.host.calls.clear();
    // A host value for the hidden extra value at 238 is ignored.
    fx.host.SetParameter(238, 0.0f);
    EXPECT_EQ(p.Data().edit.extra[1], 12) << "hidden from the host";
    // The next visible parameter is applied as usual, quantised to a step.
    fx.host.SetParameter(27, 0.25f);
    EXPECT_EQ(p.Data().edit.params[27], p.GetParamValueFromStep(0, 27, p.GetParamStep(0, 27, 0.25f)));
    EXPECT_TRUE(Edits(fx).empty());
}

// A host edit that arrives on another thread while an editor edit is on its
// way to the host is applied in full, and neither takes the other's echo
// flag: the editor's edit is reported, the host's is not.
TEST_F(EditPath, HostAndEditorEditingAtOnceLoseNothing)
{
    PluginInHost fx(48000.0f, 512);
    CVQ6Vst& p = fx.Plugin();
    std::future<void> host;
    // The first automation of 24 starts a host edit of 25 on another thread, while the plugin is
    // still inside its report to the host.
    fx.host.OnCall(audioMasterAutomate, [&](const HostCall& c) {
        if (c.index == 24 && !host.valid())
            host = std::async(std::launch::async, [&] { fx.host.SetParameter(25, 0.75f); });
    });
    p.SetParamStep(0, 24, 640);
    ASSERT_TRUE(host.valid());
    // Waits for the host thread, which may have run during the editor's report.
    host.get();
    // Both values land: the editor's step 640, and the host's 0.75 quantised.
    EXPECT_EQ(p.Data().edit.params[24], p.GetParamValueFromStep(0, 24, 640));
    EXPECT_EQ(p.Data().edit.params[25], p.GetParamValueFromStep(0, 25, p.GetParamStep(0, 25, 0.75f)));
    const auto automations = fx.host.CallsWith(audioMasterAutomate);
    // Only the editor's edit is reported, not the host's edit of 25.
    ASSERT_EQ(automations.size(), 1u);
    EXPECT_EQ(automations[0].index, 24);
    // And the next editor edit, on this thread, is reported as usual.
    p.SetParamStep(0, 26, 100);
    // A later editor edit adds the second report, so neither thread left the echo state set.
    EXPECT_EQ(fx.host.CallsWith(audioMasterAutomate).size(), 2u);
}

// ---- side effects -------------------------------------------------------------

struct SideEffectCase
{
    const char* what;
    // The sample rate the case's instance is built with; the effect countdown cases depend on it.
    float rate;
    // Runs before the logs are cleared, and may be null.
    std::function<void(CVQ6Vst&)> setup;
    // The change under test; the host calls and events it causes are what check sees.
    std::function<void(PluginInHost&)> change;
    std::function<void(PluginInHost&, const Journal&)> check;
};

// Indices of the automations in the order sent, so the cases can pin which parameter is reported
// first.
std::vector<int> AutomatedIndices(const PluginInHost& fx)
{
    std::vector<int> out;
    for (const HostCall& c : fx.host.CallsWith(audioMasterAutomate))
        out.push_back(c.index);
    return out;
}

// Each case builds a fresh instance, runs its setup, clears the logs, applies one change and
// checks what follows.
TEST_F(EditPath, SideEffectsOfParticularParameters)
{
    using V = std::vector<int>;
    auto step = [](CVQ6Vst& p, int type, int index) { return static_cast<int>(p.GetParam(type, index, true)); };
    // Reads an editor interface row.
    auto ui = [](CVQ6Vst& p, int row) { return p.GetUiState(row); };
    // In the voice cases 88 is Total Voices and 89 is Unison Voices. There, and for Hold and Key
    // Assign Mode, the parameter pushed along is reported before the one edited.
    const SideEffectCase cases[] = {
        // Voice coupling.
        {"Total Voices below Unison Voices pulls Unison Voices down", 48000.0f,
         [](CVQ6Vst& p) { p.SetParamStep(0, 89, 8); },
         [](PluginInHost& fx) { fx.Plugin().SetParamStep(0, 88, 4); },
         [&](PluginInHost& fx, const Journal&) {
             EXPECT_EQ(step(fx.Plugin(), 0, 89), 4);
             EXPECT_EQ(step(fx.Plugin(), 0, 88), 4);
             // Unison, pulled from 8 to 4, is reported before Total.
             EXPECT_EQ(AutomatedIndices(fx), (V{89, 88}));
             // The engine picks up the new unison count on the next render.
             fx.Render(512);
             EXPECT_EQ(fx.Plugin().GetToneGenerator()->Snapshot().iUnison, 4);
         }},
        {"Unison Voices above Total Voices, clamped to 16, pushes Total Voices up", 48000.0f,
         [](CVQ6Vst& p) { p.SetParamStep(0, 88, 8); },
         [](PluginInHost& fx) { fx.Plugin().SetParamStep(0, 89, 20); },
         [&](PluginInHost& fx, const Journal&) {
             // 20 is clamped to 16, and Total is raised from 8 to 16 with it.
             EXPECT_EQ(step(fx.Plugin(), 0, 89), 16);
             EXPECT_EQ(step(fx.Plugin(), 0, 88), 16);
             EXPECT_EQ(AutomatedIndices(fx), (V{88, 89}));
             fx.Render(512);
             const brevilon::tonegen::TgEngineSnapshot s = fx.Plugin().GetToneGenerator()->Snapshot();
             EXPECT_EQ(s.iUnison, 16);
             EXPECT_EQ(s.iVoices, 16);
         }},
        // Key assignment and hold.
        {"Key Assign Mode switches Hold off", 48000.0f, [](CVQ6Vst& p) { p.SetParamStep(0, 59, 1); },
         [](PluginInHost& fx) { fx.Plugin().SetParamStep(0, 58, 1); },
         [&](PluginInHost& fx, const Journal&) {
             // Hold (59) goes off and is reported before Key Assign Mode (58).
             EXPECT_EQ(step(fx.Plugin(), 0, 59), 0);
             EXPECT_EQ(step(fx.Plugin(), 0, 58), 1);
             EXPECT_EQ(AutomatedIndices(fx), (V{59, 58}));
         }},
        {"Key Assign Mode from the host switches Hold off and reports neither", 48000.0f,
         [](CVQ6Vst& p) { p.SetParamStep(0, 59, 1); },
         [](PluginInHost& fx) { fx.host.SetParameter(58, fx.Plugin().GetParamValueFromStep(0, 58, 1)); },
         [&](PluginInHost& fx, const Journal&) {
             EXPECT_EQ(step(fx.Plugin(), 0, 59), 0);
             EXPECT_EQ(step(fx.Plugin(), 0, 58), 1);
             // A host change causes the same coupling but reports nothing.
             EXPECT_EQ(AutomatedIndices(fx), V{});
         }},
        {"Arp Switch switches Hold off", 48000.0f, [](CVQ6Vst& p) { p.SetParamStep(0, 59, 1); },
         [](PluginInHost& fx) { fx.Plugin().SetParamStep(0, 62, 1); },
         [&](PluginInHost& fx, const Journal&) {
             EXPECT_EQ(step(fx.Plugin(), 0, 59), 0);
             EXPECT_EQ(step(fx.Plugin(), 0, 62), 1);
         }},
        {"Arp Switch from its controller switches Hold off", 48000.0f, [](CVQ6Vst& p) { p.SetParamStep(0, 59, 1); },
         [](PluginInHost& fx) { fx.host.SendMidi({{0, 0xB0, 88, 127}}); },
         [&](PluginInHost& fx, const Journal&) {
             // Controller 88 at 127 on channel 1 turns the arp on through the controller map, and
             // Hold follows as it does for an editor edit.
             EXPECT_EQ(step(fx.Plugin(), 0, 62), 1);
             EXPECT_EQ(step(fx.Plugin(), 0, 59), 0);
             // A controller change counts as an edit of the program.
             EXPECT_TRUE(fx.Plugin().IsModified());
         }},
        {"Key Assign Mode CHORD MEMORY reads the chord back and refreshes the pages", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetParamStep(0, 58, 0); },
         [&](PluginInHost& fx, const Journal& j) {
             // Step 0 of Key Assign Mode refreshes every page exactly once.
             EXPECT_EQ(j.CountOf("update-all"), 1);
             uint8_t chord[128];
             fx.Plugin().GetToneGenerator()->GetChordMemory(chord);
             // The tone generator's chord memory equals the edit program's chord.
             EXPECT_EQ(std::memcmp(chord, fx.Plugin().Data().edit.chord, 128), 0);
         }},
        // The effect units' on/off: a unit switched off is reset after four
        // seconds (in whole multiples of 16 samples).
        {"effect 1 off at 44.1 kHz", 44100.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetEffectParam(1, 0, 1.0f); },
         [&](PluginInHost& fx, const Journal&) {
             // Four seconds at 44100 Hz is 176400 samples, which is 11025 runs of 16.
             EXPECT_EQ(fx.Plugin().GetFxOffCount(0), 176400);
             EXPECT_FALSE(fx.Plugin().IsFxActive(0));
             EXPECT_TRUE(fx.Plugin().IsFxActive(1));
         }},
        {"effect 2 off at 48 kHz", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetEffectParam(2, 0, 1.0f); },
         [&](PluginInHost& fx, const Journal&) {
             // Four seconds at 48 kHz is 192000 samples, which is 12000 runs of 16.
             EXPECT_EQ(fx.Plugin().GetFxOffCount(1), 192000);
             EXPECT_FALSE(fx.Plugin().IsFxActive(1));
         }},
        {"effect 2 on again stops the countdown", 48000.0f, [](CVQ6Vst& p) { p.SetEffectParam(2, 0, 1.0f); },
         [](PluginInHost& fx) { fx.Plugin().SetEffectParam(2, 0, 0.0f); },
         [&](PluginInHost& fx, const Journal&) {
             // -1 means no countdown is running.
             EXPECT_EQ(fx.Plugin().GetFxOffCount(1), -1);
             EXPECT_TRUE(fx.Plugin().IsFxActive(1));
         }},
        // Tuning.
        {"Scale Type sends its own micro tune and leaves the effects alone", 48000.0f,
         [](CVQ6Vst& p) {
             p.SetGlobalParamStep(4, 1, 5);  // user scale 2
             p.SetGlobalParamStep(5, 0, 40);
             p.SetGlobalParamStep(5, 11, -7);
             // Going back to step 0 first makes the change below a real change of scale type.
             p.SetGlobalParamStep(4, 1, 0);
         },
         [](PluginInHost& fx) { fx.Plugin().SetGlobalParamStep(4, 1, 5); },
         [&](PluginInHost& fx, const Journal& j) {
             CVQ6Vst& p = fx.Plugin();
             for (int note = 0; note < 12; ++note)
                 EXPECT_EQ(j.Count({"mark-global", 5, note}), 1) << note;
             EXPECT_EQ(p.GetGlobalParam(5, 0, false), 40.0f);
             EXPECT_EQ(p.GetGlobalParam(5, 11, false), -7.0f);
             // The scale change leaves both effect switches on.
             EXPECT_TRUE(p.IsFxSwitchOn(0) && p.IsFxSwitchOn(1));
             EXPECT_EQ(AutomatedIndices(fx), V{});
             EXPECT_FALSE(p.IsModified()) << "global values do not modify the program";
         }},
        // Virtual-patch polarity reaches the units' MIDI settings.
        {"Virtual Patch 1 Polarity bipolar", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetGlobalParamStep(4, 10, 1); },
         [&](PluginInHost& fx, const Journal&) {
             for (int unit = 0; unit < 2; ++unit)
                 EXPECT_EQ(fx.Plugin().GetFxUnit(unit)->GetMidiSetting(0), 0x80 | 1) << unit;
         }},
        {"Virtual Patch 4 Polarity unipolar", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetGlobalParamStep(4, 13, 0); },
         [&](PluginInHost& fx, const Journal&) {
             for (int unit = 0; unit < 2; ++unit)
                 EXPECT_EQ(fx.Plugin().GetFxUnit(unit)->GetMidiSetting(3), 17) << unit;
         }},
        // Global switches and editor options.
        {"Effect 1 Switch off", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetGlobalParamStep(6, 1, 0); },
         [&](PluginInHost& fx, const Journal&) {
             // Only switch row 1 turns off, and unit 1's active flag follows it.
             EXPECT_FALSE(fx.Plugin().IsFxSwitchOn(0));
             EXPECT_TRUE(fx.Plugin().IsFxSwitchOn(1));
             EXPECT_FALSE(fx.Plugin().GetFxUnit(0)->IsActive()) << "its lamp is off";
         }},
        {"Key Focus option off", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetGlobalParamStep(7, 0, 0); },
         [&](PluginInHost&, const Journal& j) { EXPECT_EQ(j.Count({"key-focus", 0, 0}), 1); }},
        {"Tool Tip Fade-Out option", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetGlobalParamStep(7, 2, 1); },
         [&](PluginInHost&, const Journal& j) { EXPECT_EQ(j.Count({"fade-out", 1, 0}), 1); }},
        {"Controller Assign option opens the controller map", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetGlobalParamStep(7, 3, 1); },
         [&](PluginInHost& fx, const Journal& j) {
             // Option row 3 puts the plugin into controller assign mode and opens the map once.
             EXPECT_TRUE(fx.Plugin().IsControllerAssignMode());
             EXPECT_EQ(j.CountOf("open-cc-map"), 1);
             // Leaving assign mode sets option row 3 back to 0.
             fx.Plugin().SetControllerAssignMode(false);
             EXPECT_EQ(fx.Plugin().GetGlobalParam(7, 3, false), 0.0f);
         }},
        // The editor's exclusive modes.
        {"Audition Riff Edit ends Program Info Edit and File Mode", 48000.0f,
         [](CVQ6Vst& p) {
             // Program Info Edit (row 7) and File Mode (row 3) are on before the change.
             p.SetUiState(7, 1, false);
             p.SetUiState(3, 1, false);
         },
         [](PluginInHost& fx) { fx.Plugin().SetUiState(6, 1, true); },
         [&](PluginInHost& fx, const Journal& j) {
             // Turning row 6 on turns rows 7 and 3 off, and the editor is marked for row 7.
             EXPECT_EQ(ui(fx.Plugin(), 6), 1);
             EXPECT_EQ(ui(fx.Plugin(), 7), 0);
             EXPECT_EQ(ui(fx.Plugin(), 3), 0);
             EXPECT_EQ(j.Count({"mark-ui", 7, 0}), 1);
         }},
        {"Program Info Edit ends Audition Riff Edit and File Mode", 48000.0f,
         [](CVQ6Vst& p) {
             // File Mode is at 2 here, not 1, and is still ended.
             p.SetUiState(6, 1, false);
             p.SetUiState(3, 2, false);
         },
         [](PluginInHost& fx) { fx.Plugin().SetUiState(7, 1, true); },
         [&](PluginInHost& fx, const Journal&) {
             EXPECT_EQ(ui(fx.Plugin(), 7), 1);
             EXPECT_EQ(ui(fx.Plugin(), 6), 0);
             EXPECT_EQ(ui(fx.Plugin(), 3), 0);
         }},
        {"Chord Memory Edit ends File Mode", 48000.0f, [](CVQ6Vst& p) { p.SetUiState(3, 1, false); },
         [](PluginInHost& fx) { fx.Plugin().SetUiState(8, 1, true); },
         [&](PluginInHost& fx, const Journal&) { EXPECT_EQ(ui(fx.Plugin(), 3), 0); }},
        {"Audition takes Audition Riff Edit along", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetUiState(5, 1, true); },
         [&](PluginInHost& fx, const Journal&) { EXPECT_EQ(ui(fx.Plugin(), 6), 1); }},
        {"a row past 31 changes nothing", 48000.0f, nullptr,
         [](PluginInHost& fx) { fx.Plugin().SetUiState(40, 1, true); },
         [&](PluginInHost& fx, const Journal& j) {
             // A row past 31 logs no event and reads back as 0.
             EXPECT_TRUE(j.events.empty());
             EXPECT_EQ(ui(fx.Plugin(), 40), 0);
         }},
        // Compare.
        {"Compare on and off brings the edits back", 48000.0f, [](CVQ6Vst& p) { p.SetParamStep(0, 24, 100); },
         [](PluginInHost& fx) { fx.Plugin().SetUiState(4, 1, true); },
         [&](PluginInHost& fx, const Journal&) {
             // With Compare on, the edit program holds the stored values and the edits are put
             // aside in the compare buffer.
             CVQ6Vst& p = fx.Plugin();
             EXPECT_EQ(p.Data().edit.params[24], p.Data().stored.params[24]) << "the stored program plays";
             EXPECT_FALSE(p.IsModified());
             EXPECT_EQ(p.Data().compare.params[24], p.GetParamValueFromStep(0, 24, 100));
             // Compare off brings the edits back, marks the program modified and zeroes the
             // compare buffer.
             p.SetUiState(4, 0, true);
             EXPECT_EQ(p.Data().edit.params[24], p.GetParamValueFromStep(0, 24, 100));
             EXPECT_TRUE(p.IsModified());
             EXPECT_EQ(p.Data().compare.params[24], 0.0f) << "the compare buffer is zeroed";
             EXPECT_EQ(AutomatedIndices(fx), V{});
         }},
        {"an edit while comparing ends the comparison and drops the edits put aside", 48000.0f,
         [](CVQ6Vst& p) {
             p.SetParamStep(0, 24, 100);
             p.SetUiState(4, 1, true);
         },
         [](PluginInHost& fx) { fx.Plugin().SetParamStep(0, 25, 50); },
         [&](PluginInHost& fx, const Journal& j) {
             CVQ6Vst& p = fx.Plugin();
             // An edit during Compare turns Compare off and marks editor row 4 once.
             EXPECT_EQ(ui(p, 4), 0);
             EXPECT_EQ(j.Count({"mark-ui", 4, 0}), 1);
             EXPECT_EQ(p.Data().edit.params[25], p.GetParamValueFromStep(0, 25, 50)) << "the new edit stays";
             // Parameter 24's edit, put aside by Compare, is dropped, and the program keeps the
             // stored value.
             EXPECT_EQ(p.Data().edit.params[24], p.Data().stored.params[24]) << "the old one is gone";
             EXPECT_FALSE(p.IsComparePending());
             EXPECT_TRUE(p.IsModified());
             EXPECT_EQ(p.Data().compare.params[24], 0.0f);
         }},
        // Audition.
        {"Audition Riff restarts the player on the new phrase", 48000.0f,
         [](CVQ6Vst& p) {
             // Installs a recording player, so the riff change shows up as player calls.
             p.SetAuditionPlayer(new RecordingPlayer);
             // Audition is on, so a riff change restarts playback.
             p.SetUiState(5, 1, false);
         },
         [](PluginInHost& fx) { fx.Plugin().SetParamStep(3, 1, 7); },
         [&](PluginInHost& fx, const Journal& j) {
             // Keeps only the player's events, in order.
             const std::vector<Event> player = [&] {
                 std::vector<Event> out;
                 for (const Event& e : j.events)
                     if (e.what.rfind("player", 0) == 0)
                         out.push_back(e);
                 return out;
             }();
             // The player is stopped, given phrase 7 and started again, in that order.
             EXPECT_EQ(player, (std::vector<Event>{{"player-stop"}, {"player-select", 7}, {"player-play"}}));
             EXPECT_EQ(fx.Plugin().Data().edit.extra[1], 7);
         }},
        {"Audition Transpose reaches the player", 48000.0f,
         [](CVQ6Vst& p) { p.SetAuditionPlayer(new RecordingPlayer); },
         [](PluginInHost& fx) { fx.Plugin().SetParamStep(3, 2, -5); },
         [&](PluginInHost&, const Journal& j) {
             // -5 reaches the player once, and playback is not restarted.
             EXPECT_EQ(j.Count({"player-transpose", -5, 0}), 1);
             EXPECT_EQ(j.CountOf("player-play"), 0);
         }},
    };
    for (const SideEffectCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh instance at its own rate.
        PluginInHost fx(c.rate, 512);
        if (c.setup)
            c.setup(fx.Plugin());
        // The logs are cleared after setup, so the checks see only the change.
        fx.host.calls.clear();
        journal.events.clear();
        c.change(fx);
        c.check(fx, journal);
    }
}

// A raw host value of 0.7 for a unit's On/Off is
// "off" to the unit (it quantises to 1.0), and the plugin follows the unit:
// the unit stops, its countdown runs, and its delay is no longer heard.
// Resets from the editor: global rows, micro tunes (of the scale type in
// use), switches and options to their defaults, a category name to its
// default text, an extra program value to the stored program's.
TEST_F(EditPath, ResetsTakeTheDefaultsOrTheStoredValues)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // Reads a global value as a step.
    auto Global = [&](int type, int index) { return static_cast<int>(p.GetGlobalParam(type, index, true)); };
    p.SetGlobalParamStep(kParamGlobal, 1, 2);  // scale type "Pure Major"
    struct Case
    {
        int type, index, expected;
    };
    // Each expected value is read before any change, so it is what a fresh instance holds with
    // Pure Major selected.
    const Case cases[] = {
        {kParamGlobal, 2, Global(kParamGlobal, 2)},    // Scale Key
        {kParamGlobal, 14, Global(kParamGlobal, 14)},  // Output Gain
        {kParamMicroTune, 1, Global(kParamMicroTune, 1)},  // -30 cents
        {kParamMicroTune, 6, Global(kParamMicroTune, 6)},  // -32 cents
        {kParamSwitch, 0, 1},
        {kParamOption, 1, 1},
        {kParamOption, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " index " << c.index);
        // The other value always differs from the expected one. A micro tune gets 45, a global row
        // gets (expected + 1) % 2, and switches and options get 1 - expected. For example, a
        // switch that should reset to 1 is first set to 0.
        const int other = c.type == kParamMicroTune ? 45 : c.type == kParamGlobal ? (c.expected + 1) % 2 : 1 - c.expected;
        p.SetGlobalParamStep(c.type, c.index, other);
        // ASSERT makes sure the value really moved before the reset is judged.
        ASSERT_EQ(Global(c.type, c.index), other);
        EXPECT_TRUE(p.ResetGlobalParam(c.type, c.index));
        EXPECT_EQ(Global(c.type, c.index), c.expected);
    }
    // -30 cents at note 1 is the value in row 2 of the default micro tunes, the row Scale Type
    // step 2 uses.
    EXPECT_EQ(Global(kParamMicroTune, 1), -30);

    journal.events.clear();
    p.SetCategoryName(3, "Mine");
    EXPECT_TRUE(p.ResetGlobalParam(kParamCategory, 3));
    EXPECT_STREQ(p.Data().global.categoryNames[3], DefaultCategoryName(3));
    // At least once, since both the set and the reset may notify the editor.
    EXPECT_GE(journal.Count({"category", 3, 0}), 1);

    // Extra values go back to the stored program's, not to a default.
    {
        // The lock is held while the stored program is written directly.
        CVQ6Vst::InstanceLock lock(p);
        p.Data().stored.extra[kExtraAuditionRiff] = 12;
    }
    p.SetParamStep(kParamExtra, kExtraAuditionRiff, 40);
    ASSERT_EQ(Step(p, kParamExtra, kExtraAuditionRiff), 40);
    // The extra value returns to the stored 12, not to a default.
    EXPECT_TRUE(p.ResetParamToStored(kParamExtra, kExtraAuditionRiff));
    EXPECT_EQ(Step(p, kParamExtra, kExtraAuditionRiff), 12);
    // Resetting to stored refuses a global row, and ResetGlobalParam likewise refuses the program
    // type.
    EXPECT_FALSE(p.ResetParamToStored(kParamGlobal, 0));
    EXPECT_FALSE(p.ResetGlobalParam(kParamProgram, 0));
}

TEST_F(EditPath, AnEffectSwitchFromARawHostValueFollowsTheUnit)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    // Builds a fresh instance, sets unit 1's On/Off from the host with the raw value given, and
    // measures the delay tail after a note.
    auto echoTail = [](float onOff) {
        PluginInHost fx(48000.0f, 512);
        CVQ6Vst& p = fx.Plugin();
        p.GetFxUnit(0)->SetEffectType(FxTypeCode("cd1 "), true);
        p.SetGlobalParamStep(6, 2, 0);  // slot 2 out of the way
        // Flat 109 is unit 1's parameter 0, its On/Off.
        fx.host.SetParameter(109, onOff);
        Play(fx, 4);
        fx.NoteOn(60, 127);
        Play(fx, 4);
        fx.NoteOff(60);
        Play(fx, 8);
        // The tail is measured over 30 blocks, starting 8 blocks after the note off.
        const double tail = Rms(Play(fx, 30));
        // Returns the tail level together with what the unit, the edit buffer and the plugin made
        // of the value.
        return std::make_pair(tail, std::make_tuple(p.GetFxUnit(0)->getParameter(0), p.Data().edit.fx[0].params[0],
                                                    p.IsFxActive(0), p.GetFxOffCount(0)));
    };
    // 0.3 comes out as 0.0, which is on; 0.7 comes out as 1.0, which is off.
    const auto [onTail, on] = echoTail(0.3f);
    const auto [offTail, off] = echoTail(0.7f);
    EXPECT_EQ(std::get<0>(on), 0.0f);
    EXPECT_TRUE(std::get<2>(on));
    EXPECT_EQ(std::get<0>(off), 1.0f) << "the unit quantised 0.7 to off";
    EXPECT_EQ(std::get<1>(off), 1.0f) << "and the edit buffer holds what the unit made of it";
    EXPECT_FALSE(std::get<2>(off)) << "so the plugin no longer runs it";
    EXPECT_GT(std::get<3>(off), 0) << "and its reset is counting down";
    EXPECT_GT(onTail, 1e-4) << "the delay repeats while on";
    EXPECT_LT(offTail, 1e-6) << "and nothing repeats while off";
}

// ---- the effect units' host ----------------------------------------------------

TEST_F(EditPath, TheUnitsRequestsAreAnsweredAsTheirHost)
{
    PluginInHost fx(44100.0f, 300);
    CVQ6Vst& p = fx.Plugin();
    // The real host's time info, which the units should see through the plugin.
    fx.host.timeInfoValid = true;
    fx.host.timeInfo.tempo = 133.0;
    fx.host.timeInfo.flags = kVstTempoValid;
    for (int unit = 0; unit < 2; ++unit)
    {
        SCOPED_TRACE(unit);
        // The AEffect the unit presents, which the plugin's callback maps back to the unit.
        AEffect* effect = p.GetFxUnit(unit)->getAeffect();
        // Sends one request as the unit would, through the plugin's static callback.
        auto ask = [&](VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
            return CVQ6Vst::HostCallbackForEffect(effect, opcode, index, value, ptr, opt);
        };
        EXPECT_EQ(ask(audioMasterVersion), 2400);
        // The current id is the plugin's own unique ID.
        EXPECT_EQ(ask(audioMasterCurrentId), p.GetAEffect()->uniqueID);
        EXPECT_EQ(ask(audioMasterGetSampleRate), 44100);
        EXPECT_EQ(ask(audioMasterGetBlockSize), 300);
        char text[kVstMaxVendorStrLen + 8];
        // Filling with 'x' shows that the answers write their terminator.
        std::memset(text, 'x', sizeof text);
        ask(audioMasterGetVendorString, 0, 0, text);
        EXPECT_STREQ(text, "Trov");
        ask(audioMasterGetProductString, 0, 0, text);
        EXPECT_STREQ(text, "Brevilon");
        // The time info comes back as a pointer cast into the integer return value.
        const auto* info = reinterpret_cast<const VstTimeInfo*>(ask(audioMasterGetTime, 0, kVstTempoValid));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->tempo, 133.0);
        for (VstInt32 other : {3, 6, 15, 37, 42, 99})
            EXPECT_EQ(ask(other), 0) << other;

        // Automation goes to the host under the flat index, and the value
        // lands in the unit and the edit buffer.
        fx.host.calls.clear();
        // Unit index 33 maps to kFirstFxParam + 33: 142 for unit 1 and 206 for unit 2.
        ask(audioMasterBeginEdit, 33);
        ask(audioMasterAutomate, 33, 0, nullptr, 0.625f);
        ask(audioMasterEndEdit, 33);
        const std::vector<HostCall> edits = Edits(fx);
        ASSERT_EQ(edits.size(), 3u);
        for (const HostCall& c : edits)
            EXPECT_EQ(c.index, kFirstFxParam[unit] + 33);
        EXPECT_EQ(edits[1].opt, 0.625f);
        EXPECT_EQ(p.Data().edit.fx[unit].params[33], p.GetFxUnit(unit)->getParameter(33));
        // Indices 64 and -1 lie outside the unit's parameters and answer 0.
        EXPECT_EQ(ask(audioMasterAutomate, 64, 0, nullptr, 0.5f), 0);
        EXPECT_EQ(ask(audioMasterAutomate, -1, 0, nullptr, 0.5f), 0);
        EXPECT_EQ(Automations(fx), 1) << "indices outside the unit's parameters go nowhere";
    }
}

// A plugin whose initialisation has not finished takes no automation from
// its units (and answers a unit without a plugin at all).
TEST_F(EditPath, UnitRequestsBeforeInitialisationChangeNothing)
{
    // Built directly with a callback that answers only the version, so the instance never finishes
    // its initialisation.
    CVQ6Vst plugin([](AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
        return opcode == audioMasterVersion ? 2400 : 0;
    });
    // A copy of the edit program, compared byte for byte after the requests.
    const ProgramRecord before = plugin.Data().edit;
    EXPECT_EQ(plugin.OnEffectRequest(0, audioMasterAutomate, 5, 0, nullptr, 0.9f), 0);
    EXPECT_EQ(plugin.OnEffectVendorSpecific(0, 0, FxTypeCode("cd1 "), nullptr), 0);
    EXPECT_EQ(std::memcmp(&before, &plugin.Data().edit, sizeof before), 0);
    // With no effect at all, the version is still answered, while an automation goes nowhere and
    // answers 0.
    EXPECT_EQ(CVQ6Vst::HostCallbackForEffect(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(CVQ6Vst::HostCallbackForEffect(nullptr, audioMasterAutomate, 1, 0, nullptr, 0.5f), 0);
}

TEST_F(EditPath, VendorMessagesOfTheUnits)
{
    PluginInHost fx(48000.0f, 512);
    CVQ6Vst& p = fx.Plugin();
    // The point the unit reports, in the unit's own coordinates.
    int32_t point[2] = {100, 20};
    struct Case
    {
        const char* what;
        int toolTip;  // editor option "Tool Tip"
        int keyFocus; // editor option "Key Focus"
        std::function<void()> send;
        std::vector<Event> expected;  // tool tip and key focus events
    };
    // Returns a closure that sends a vendor message as the given unit. ptr points at point, which
    // outlives every case.
    auto vendor = [&](int unit, int message, VstIntPtr value, void* ptr = nullptr) {
        return [&p, unit, message, value, ptr] {
            CVQ6Vst::HostCallbackForEffect(p.GetFxUnit(unit)->getAeffect(), audioMasterVendorSpecific, message, value,
                                           ptr, 0.0f);
        };
    };
    // Returns a closure that automates the given unit's parameter to 0.4.
    auto automate = [&](int unit, int index) {
        return [&p, unit, index] { p.GetFxUnit(unit)->setParameterAutomated(index, 0.4f); };
    };
    // Message 1 is a hint with a parameter index (or -1) and a point, shifted by a fixed offset
    // per unit: 100 + 58 = 158 for unit 1, 100 + 932 = 1032 for unit 2, and 20 + 620 = 640 for
    // both. Message 2 marks a graph drag, during which an automation clears the tip. Message 3
    // sets the key focus mark with 1 and clears it with 0, while 7 does neither. Message 5 redraws
    // from the Key Focus option.
    const Case cases[] = {
        {"hint over unit 1's parameter 18", 1, 1, vendor(0, 1, 18, point), {{"tool-tip-at", 158, 640}, {"tool-tip", 1, 18}}},
        {"hint over unit 2's parameter 40", 1, 1, vendor(1, 1, 40, point), {{"tool-tip-at", 1032, 640}, {"tool-tip", 2, 40}}},
        {"hint over a parameter without a tip", 1, 1, vendor(0, 1, 5, point), {{"tool-tip", -1, -1}}},
        {"no hint", 1, 1, vendor(0, 1, -1, nullptr), {{"tool-tip", -1, -1}}},
        {"hint with the tool tip off", 0, 1, vendor(0, 1, 18, point), {}},
        {"automation of a parameter with a tip", 1, 1, automate(1, 34), {{"tool-tip", 2, 34}}},
        {"automation of a parameter without one", 1, 1, automate(0, 5), {{"tool-tip", -1, -1}}},
        {"automation with the tool tip off", 0, 1, automate(0, 34), {}},
        {"automation while a graph is dragged", 1, 1,
         [&] {
             vendor(0, 2, 1)();
             automate(0, 34)();
             vendor(0, 2, 0)();
             automate(0, 35)();
         },
         {{"tool-tip", -1, -1}, {"tool-tip", 1, 35}}},
        {"key focus mark set and cleared", 1, 1,
         [&] {
             vendor(0, 3, 1)();
             vendor(1, 3, 0)();
             vendor(1, 3, 7)();
         },
         {{"key-focus-active", 1}, {"key-focus-active", 0}}},
        {"redraw with Key Focus on", 1, 1, vendor(1, 5, 0), {{"fx-key-focus", 1}}},
        {"redraw with Key Focus off", 1, 0, vendor(0, 5, 0), {{"fx-key-focus", 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The editor options are written directly: index 1 is Tool Tip and index 0 is Key Focus.
        p.Data().global.options[1] = static_cast<uint8_t>(c.toolTip);
        p.Data().global.options[0] = static_cast<uint8_t>(c.keyFocus);
        journal.events.clear();
        c.send();
        std::vector<Event> got;
        // The prefix "tool-tip" also takes "tool-tip-at", and "key-focus" also matches
        // "key-focus-active" and "fx-key-focus".
        for (const Event& e : journal.events)
            if (e.what.rfind("tool-tip", 0) == 0 || e.what.find("key-focus") != std::string::npos)
                got.push_back(e);
        EXPECT_EQ(got, c.expected);
    }

    // A new effect type from the unit: the edit buffer follows and the
    // program counts as modified.
    p.SetModified(false);
    // A type set on the unit reaches the plugin, which copies it and the unit's parameters into
    // the edit buffer.
    p.GetFxUnit(1)->SetEffectType(FxTypeCode("rvh1"), true);
    EXPECT_EQ(p.Data().edit.fx[1].typeCode, FxTypeCode("rvh1"));
    EXPECT_EQ(p.Data().edit.fx[1].params[32], p.GetFxUnit(1)->getParameter(32)) << "its parameters read back";
    EXPECT_TRUE(p.IsModified());
    // Sending the same type again returns 0.
    EXPECT_EQ(p.OnEffectVendorSpecific(1, 0, FxTypeCode("rvh1"), nullptr), 0) << "no change the second time";
}

// "Effect 2 Switch" off silences unit 2 at the next block and resets its
// DSP; on again, unit 2 runs only while its own On/Off is on.
TEST_F(EditPath, EffectSwitchesSilenceAndResumeAUnit)
{
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    PluginInHost fx(48000.0f, 512);
    CVQ6Vst& p = fx.Plugin();
    CZ7163FxVst* unit2 = p.GetFxUnit(1);
    // Unit 2 gets the delay, with feedback raised so that repeats are clearly audible.
    unit2->SetEffectType(FxTypeCode("cd1 "), true);
    unit2->DoSetParameter(35, 1.0f, 0);  // feedback
    unit2->DoSetParameter(36, 1.0f, 0);
    Play(fx, 4);
    // Plays a note, releases it and measures 30 blocks of tail, the same way echoTail does.
    auto echoAfterNote = [&] {
        fx.NoteOn(60, 127);
        Play(fx, 4);
        fx.NoteOff(60);
        Play(fx, 8);
        return Rms(Play(fx, 30));
    };
    EXPECT_GT(echoAfterNote(), 1e-3) << "the delay repeats";
    p.SetGlobalParamStep(6, 2, 0);
    EXPECT_FALSE(unit2->IsActive());
    // The very next block is silent.
    EXPECT_LT(Rms(Play(fx, 1)), 1e-6) << "silent from the next block";
    EXPECT_LT(echoAfterNote(), 1e-6);
    // Back on: its DSP was reset, so nothing of the old repeats is left.
    p.SetGlobalParamStep(6, 2, 1);
    EXPECT_TRUE(unit2->IsActive());
    // Four blocks of silence after switching back on show the old repeats were cleared.
    EXPECT_LT(Rms(Play(fx, 4)), 1e-6);
    EXPECT_GT(echoAfterNote(), 1e-3);
    // Switched on while the unit itself is off: it stays off.
    p.SetGlobalParamStep(6, 2, 0);
    // Unit 2's own On/Off goes off (1.0) while the switch is off.
    p.SetEffectParam(2, 0, 1.0f);
    p.SetGlobalParamStep(6, 2, 1);
    // Switching on alone does not restart the unit.
    EXPECT_LT(echoAfterNote(), 1e-6);
    p.SetEffectParam(2, 0, 0.0f);
    // Turning the unit's own On/Off back on brings the repeats back.
    EXPECT_GT(echoAfterNote(), 1e-3);
}

// The swap exchanges the two effect programs whole (type, parameters,
// Kinetra settings): with slot 2 switched off, slot 1's delay gives way to
// the reverb, and the result sounds like an instance set up that way.
TEST_F(EditPath, EffectSwapExchangesTheUnitsAudibly)
{
    // Every instance here uses this set-up, with global switch row 2 off so that only slot 1 is
    // heard.
    auto setUp = [](CVQ6Vst& p, int32_t first, int32_t second) {
        p.GetFxUnit(0)->SetEffectType(first, true);
        p.GetFxUnit(1)->SetEffectType(second, true);
        p.SetGlobalParamStep(6, 2, 0);
    };
    // Eight blocks let the type change settle, then 6 with the note held and 60 after release.
    auto note = [](PluginInHost& fx) {
        Play(fx, 8);  // type fades settle
        fx.NoteOn(64, 120);
        std::vector<float> out = Play(fx, 6);
        fx.NoteOff(64);
        const std::vector<float> rest = Play(fx, 60);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    };
    // The RMS of the difference over the RMS of a. The 1e-12 floor avoids dividing by zero on
    // silence, and both inputs come from note, so their lengths match.
    auto difference = [](const std::vector<float>& a, const std::vector<float>& b) {
        double d = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
            d += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        return std::sqrt(d / a.size()) / std::max(Rms(a), 1e-12);
    };

    PluginInHost swapped(48000.0f, 512);
    CVQ6Vst& p = swapped.Plugin();
    setUp(p, FxTypeCode("cd1 "), FxTypeCode("rvh1"));
    p.SetEffectParam(1, 17, 0.8f);  // a Kinetra amount of the delay
    p.SetEffectParam(2, 33, 0.3f);  // the reverb's high damp
    // Rendering lets the values settle before they are read back.
    Play(swapped, 4);
    const float delayKinetra = p.GetFxUnit(0)->getParameter(17);
    const float reverbDamp = p.GetFxUnit(1)->getParameter(33);
    swapped.host.calls.clear();
    p.SwapEffectPrograms();
    EXPECT_EQ(p.GetFxUnit(0)->GetEffectType(), FxTypeCode("rvh1"));
    EXPECT_EQ(p.GetFxUnit(1)->GetEffectType(), FxTypeCode("cd1 "));
    // The values move with their programs: the delay's parameter 17 is now in unit 2, and the
    // reverb's 33 in unit 1.
    EXPECT_EQ(p.GetFxUnit(1)->getParameter(17), delayKinetra);
    EXPECT_EQ(p.GetFxUnit(0)->getParameter(33), reverbDamp);
    EXPECT_EQ(p.Data().edit.fx[0].typeCode, FxTypeCode("rvh1"));
    EXPECT_EQ(p.Data().edit.fx[1].typeCode, FxTypeCode("cd1 "));
    EXPECT_EQ(p.Data().edit.fx[0].params[13], 0.0f);
    EXPECT_EQ(p.Data().edit.fx[1].params[13], 1.0f);
    // The swap sends nothing to the host.
    EXPECT_EQ(Automations(swapped), 0);

    PluginInHost reverbFirst(48000.0f, 512);
    setUp(reverbFirst.Plugin(), FxTypeCode("rvh1"), FxTypeCode("cd1 "));
    // The reverb-first reference gets the same damp value as the swapped instance.
    reverbFirst.Plugin().SetEffectParam(1, 33, 0.3f);
    PluginInHost delayFirst(48000.0f, 512);
    setUp(delayFirst.Plugin(), FxTypeCode("cd1 "), FxTypeCode("rvh1"));

    // All three render the same note sequence, so their outputs line up sample for sample.
    const std::vector<float> heard = note(swapped);
    const std::vector<float> reverb = note(reverbFirst);
    const std::vector<float> delay = note(delayFirst);
    EXPECT_GT(Rms(heard), 1e-3);
    EXPECT_LT(difference(heard, reverb), 1e-3) << "slot 1 now holds the reverb";
    EXPECT_GT(difference(heard, delay), 0.1) << "and no longer the delay";
    // Swapping back restores the delay in slot 1.
    p.SwapEffectPrograms();
    // Swapping back puts the delay type, and its value of parameter 17, back in unit 1.
    EXPECT_EQ(p.GetFxUnit(0)->GetEffectType(), FxTypeCode("cd1 "));
    EXPECT_EQ(p.GetFxUnit(0)->getParameter(17), delayKinetra);
}

}  // namespace
}  // namespace VQ6::test
