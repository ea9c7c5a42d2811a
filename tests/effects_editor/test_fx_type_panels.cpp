// The effect types' own panels without a screen: what each control's
// position writes to its parameter and what a parameter value shows on it
// (linear steps, log pairs, snaps, toggles, switch cycles), the amount
// knobs' rings and popups, Ctrl-revert on every control, and the host's
// begin and end of an edit, paired for every gesture, as the test host
// records them. Panels are layers without a window over the product's art,
// each with a real unit running its type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_vst_editor.h"
#include "effects_editor/panels/fx_panel_distortion.h"
#include "effects_editor/panels/fx_panel_dynamics.h"
#include "effects_editor/panels/fx_type_panel.h"
#include "framework/TgxCtrlKnob.h"
#include "framework/TgxInput.h"
#include "tests/effects/unit/fx_unit_kit.h"
#include "tests/effects_editor/fx_panel_test_kit.h"
#include "values/param_value.h"

using namespace brevilon::test;
using namespace trov::z7163;
using namespace trov::z7163::test;

namespace {

using fxlayout::kAmountKnob;
using fxlayout::kKnob;
using fxlayout::kLed;
using fxlayout::kSlideSwitch;
using fxlayout::kSwitch;

// Turns a 0..1000 knob position into a log-spaced value between lo and hi, then gives that value's
// linear fraction of lo..hi, which is the form the unit's parameter stores. For example,
// LogValue(500, 1, 500) takes the midpoint of log10 0..2.699, giving r = 10^1.35 ≈ 22.36 and
// (22.36 - 1) / 499 ≈ 0.0428.
float LogValue(int32_t position, double lo, double hi)
{
    // The 1000 divisor assumes positions 0..1000, so position 0 lands exactly on lo (result 0) and
    // 1000 exactly on hi (result 1), matching the end rows below.
    const double n = position / 1000.0;
    const double r = std::pow(10.0, std::log10(lo) + n * (std::log10(hi) - std::log10(lo)));
    // The mastering limiter row uses the same shape: LogValue(500, 0.01, 1000) takes the midpoint
    // of log10 -2..3, which is 10^0.5 = sqrt(10), so the row writes that expression directly.
    return float((r - lo) / (hi - lo));
}

// A control's position -> the parameter value written.
struct WriteRow
{
    // A four-character type code, padded with a trailing space where the name is shorter, as in
    // "dc1 ".
    const char* type;
    // Which control family the row addresses; together with index it picks one control on the
    // panel.
    uint32_t kind;
    // Index within that control family, not within the panel as a whole.
    int32_t index;
    // The raw position handed to OnValueChanged as if the control had moved there.
    int32_t position;
    // The unit parameter the panel must map this control to and write.
    int32_t parameter;
    // The normalized value expected in the unit afterwards; linear rows are position / (steps -
    // 1).
    float value;
};

TEST_F(FxPanelFixture, PositionsWriteTheirParameters)
{
    // Linear knobs divide the position by their last step. For example, the 1201-step Trim at 600
    // gives 600/1200 = 0.5, and the 991-step knob at 495 gives 495/990 = 0.5. Log knobs go through
    // LogValue with their stated range.
    const WriteRow rows[] = {
        // Dynamic compressor: linear over 1201, 1501 and 991 steps, Attack on 1..500.
        {"dc1 ", kKnob, 0, 600, 35, 0.5f},
        {"dc1 ", kKnob, 1, 1500, 37, 1.0f},
        {"dc1 ", kKnob, 2, 300, 36, 0.2f},
        {"dc1 ", kKnob, 3, 500, 34, LogValue(500, 1, 500)},
        {"dc1 ", kKnob, 3, 0, 34, 0.0f},
        {"dc1 ", kKnob, 3, 1000, 34, 1.0f},
        {"dc1 ", kKnob, 4, 495, 33, 0.5f},
        {"dc1 ", kAmountKnob, 0, 250, 38, 0.25f},
        // Compressor: Sidechain Freq on 20..12001, Q over 1901 steps, Attack and Release logs.
        {"cp1 ", kKnob, 0, 500, 43, LogValue(500, 20, 12001)},
        {"cp1 ", kKnob, 1, 950, 44, 0.5f},
        {"cp1 ", kKnob, 4, 250, 37, LogValue(250, 0.1, 500)},
        {"cp1 ", kKnob, 5, 750, 38, LogValue(750, 1, 5000)},
        {"cp1 ", kKnob, 6, 1500, 36, 1.0f},
        {"cp1 ", kKnob, 7, 100, 45, 0.1f},
        // Multi band limiter.
        {"mlt1", kKnob, 2, 500, 34, LogValue(500, 0.1, 500)},
        {"mlt1", kKnob, 3, 100, 35, LogValue(100, 1, 5000)},
        {"mlt1", kKnob, 6, 1000, 38, 1.0f},
        {"mlt1", kAmountKnob, 0, 700, 39, 0.7f},
        // Mastering limiter: Release at the middle is 3.162 ms of 0.01..1000.
        {"ml1 ", kKnob, 0, 750, 32, 0.5f},
        {"ml1 ", kKnob, 2, 500, 34, float((std::sqrt(10.0) - 0.01) / (1000.0 - 0.01))},
        // Exciter/enhancer.
        {"ex1 ", kKnob, 0, 1200, 37, 1.0f},
        {"ex1 ", kKnob, 2, 750, 39, 0.5f},
        {"ex1 ", kKnob, 4, 400, 35, 0.4f},
        {"ex1 ", kAmountKnob, 1, 900, 33, 0.9f},
        {"ex1 ", kAmountKnob, 2, 100, 36, 0.1f},
        // Decimator: High Damp on 20..20001; Sample Rate on 1000..48010, the
        // top of the range from a value above 0.96 (position 990) on.
        {"dm1 ", kKnob, 0, 300, 34, LogValue(300, 20, 20001)},
        {"dm1 ", kAmountKnob, 0, 500, 33, LogValue(500, 1000, 48010)},
        {"dm1 ", kAmountKnob, 0, 989, 33, LogValue(989, 1000, 48010)},
        {"dm1 ", kAmountKnob, 0, 990, 33, 1.0f},
        {"dm1 ", kAmountKnob, 3, 600, 38, 0.6f},
        // Distortion.
        {"wzds", kKnob, 1, 333, 34, 0.333f},
        // Overdrive: Pre Low Cut over 1801 steps, Drive over 991.
        {"odw1", kKnob, 0, 900, 37, 0.5f},
        {"odw1", kKnob, 1, 495, 36, 0.5f},
        {"odw1", kKnob, 2, 200, 47, 0.2f},
        {"odw1", kAmountKnob, 0, 800, 38, 0.8f},
        // Four-band EQ, band 1 chosen: Trim over 1201, frequency on 20..20000, gain over 1801.
        {"eq1 ", kKnob, 0, 600, 32, 0.5f},
        {"eq1 ", kKnob, 1, 700, 35, LogValue(700, 20, 20000)},
        {"eq1 ", kKnob, 2, 500, 36, 0.5f},
        {"eq1 ", kKnob, 3, 900, 37, 0.5f},
        // Multi-tap, tap 1 chosen: depth 1501, delay 1401, pan 1201, level 1501 steps.
        {"mtd1", kKnob, 0, 750, 34, 0.5f},
        {"mtd1", kKnob, 1, 700, 33, 0.5f},
        {"mtd1", kKnob, 2, 600, 36, 0.5f},
        {"mtd1", kKnob, 3, 1500, 35, 1.0f},
        {"mtd1", kKnob, 4, 10, 32, 0.01f},
        {"mtd1", kAmountKnob, 0, 990, 49, 0.99f},
    };
    // Each row opens a fresh panel so one row's writes or hint cannot leak into the next.
    for (const WriteRow& r : rows)
    {
        auto panel = OpenPanel(r.type);
        CTgxControl* c = panel->GetControl(r.kind, r.index);
        // ASSERT stops this test at the first missing control rather than dereferencing null
        // below.
        ASSERT_NE(c, nullptr) << r.type << " " << r.index;
        // Checks the table mapping independently of the write, so a wrong parameter index fails
        // here even if the value happens to match.
        EXPECT_EQ(panel->ParameterOfControl(int32_t(r.kind), r.index), r.parameter);
        panel->OnValueChanged(c, r.position);
        // The 2e-5 tolerance absorbs float rounding in the log and pow round trip.
        EXPECT_NEAR(Unit().getParameter(r.parameter), r.value, 2e-5f)
            << r.type << " control " << r.index << " at " << r.position;
        // After a write, the panel's hint points at the parameter just edited.
        EXPECT_EQ(panel->GetHintedParameter(), r.parameter);
        panel->Destroy();
    }
    // These two checks pin the 0.96 snap boundary. Position 989 must stay below it and 990 above
    // it, or the decimator rows at 989 and 990 would no longer test both sides.
    EXPECT_LT(LogValue(989, 1000, 48010), 0.96f);
    EXPECT_GT(LogValue(990, 1000, 48010), 0.96f);
}

// A parameter value -> the position its control shows.
struct ShowRow
{
    // Type code, padded to four characters like WriteRow's.
    const char* type;
    // The parameter pushed into the panel.
    int32_t parameter;
    // The normalized value pushed.
    float value;
    uint32_t kind;
    int32_t index;
    // The position the control must then report through GetValue.
    int32_t shown;
};

TEST_F(FxPanelFixture, ValuesShowOnTheirControls)
{
    // Top-of-range values show the last step. For example, 1.0 on a 991-step knob shows 990, and
    // on an 1801-step knob shows 1800. The compressor's four-state switch shows 0.9 as 3 and 0.3
    // as 1. The slide switches listed read inverted: 1.0 shows 0 and 0.0 shows 1.
    const ShowRow rows[] = {
        {"dc1 ", 35, 0.5f, kKnob, 0, 600},
        {"dc1 ", 34, LogValue(500, 1, 500), kKnob, 3, 500},
        {"dc1 ", 33, 1.0f, kKnob, 4, 990},
        // L/R Link shows dark at 1.0, lit at 0.
        {"dc1 ", 32, 1.0f, kLed, 0, 0},
        {"dc1 ", 32, 0.0f, kLed, 0, 1},
        {"cp1 ", 32, 0.9f, kSwitch, 0, 3},
        {"cp1 ", 32, 0.3f, kSwitch, 0, 1},
        {"cp1 ", 33, 0.5f, kSwitch, 1, 1},
        {"cp1 ", 42, 0.5f, kSwitch, 2, 2},
        {"cp1 ", 43, 1.0f, kKnob, 0, 1000},
        {"cp1 ", 40, 0.7f, kLed, 0, 1},
        {"cp1 ", 39, 0.2f, kLed, 1, 0},
        {"mlt1", 36, 1.0f, kKnob, 4, 1000},
        {"mlt1", 35, LogValue(100, 1, 5000), kKnob, 3, 100},
        {"ml1 ", 34, float((std::sqrt(10.0) - 0.01) / (1000.0 - 0.01)), kKnob, 2, 500},
        {"ex1 ", 37, 0.5f, kKnob, 0, 600},
        {"ex1 ", 36, 0.25f, kAmountKnob, 2, 250},
        {"dm1 ", 33, 1.0f, kAmountKnob, 0, 1000},
        {"dm1 ", 33, LogValue(400, 1000, 48010), kAmountKnob, 0, 400},
        {"dm1 ", 32, 1.0f, kLed, 0, 1},
        {"wzds", 35, 0.75f, kKnob, 2, 750},
        {"odw1", 37, 0.5f, kKnob, 0, 900},
        {"odw1", 32, 1.0f, kLed, 0, 1},
        {"odw1", 48, 0.2f, kLed, 1, 0},
        {"odw1", 35, 1.0f, kSlideSwitch, 0, 0},
        {"eq1 ", 35, LogValue(250, 20, 20000), kKnob, 1, 250},
        {"eq1 ", 37, 1.0f, kKnob, 3, 1800},
        {"eq1 ", 33, 0.0f, kSlideSwitch, 0, 1},
        {"mtd1", 33, 1.0f, kKnob, 1, 1400},
        {"mtd1", 36, 0.5f, kKnob, 2, 600},
    };
    for (const ShowRow& r : rows)
    {
        auto panel = OpenPanel(r.type);
        // Pushes the value into the panel as the host would, without writing the unit.
        panel->OnParameterChanged(r.parameter, r.value, false);
        EXPECT_EQ(panel->GetControl(r.kind, r.index)->GetValue(), r.shown)
            << r.type << " parameter " << r.parameter << " = " << r.value;
        panel->Destroy();
    }
}

TEST_F(FxPanelFixture, SwitchesCycleAndLedsToggle)
{
    auto panel = OpenPanel("cp1 ");
    CTgxControl* source = panel->GetControl(kSwitch, 0);
    // Starts the four-state switch from state 0 so the expected sequence is fixed.
    Unit().setParameter(32, 0.0f);
    std::vector<int32_t> states;
    for (int i = 0; i < 5; ++i)
    {
        // Only the press carries kTgxPressBit; each press advances the state by one.
        panel->OnValueChanged(source, source->GetValue() | kTgxPressBit);
        panel->OnValueChanged(source, source->GetValue());  // the release changes nothing
        // The displayed state is read only after the unit's new value is fed back, so each
        // recorded state reflects what was actually written.
        panel->OnParameterChanged(32, Unit().getParameter(32), false);
        states.push_back(source->GetValue());
    }
    // Five presses from 0 wrap after state 3, so the sequence shows four states.
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 0, 1}));
    // The two-state switch toggles; a key step reports the new state as data.
    CTgxControl* detect = panel->GetControl(kSwitch, 1);
    Unit().setParameter(33, 0.0f);
    // A press on the two-state switch flips 0.0 to 1.0.
    panel->OnValueChanged(detect, kTgxPressBit);
    EXPECT_EQ(Unit().getParameter(33), 1.0f);
    int32_t state = 2;
    // The state arrives as data rather than as a position. State 2 is written as 2/3, so the
    // states are spaced a third apart.
    panel->OnDataChanged(panel->GetControl(kSwitch, 2), &state);
    EXPECT_NEAR(Unit().getParameter(42), 2.0f / 3.0f, 1e-6f);
    panel->Destroy();

    // The inverted L/R Link LED: dark at 1.0; a press writes 0.0 and lights it.
    panel = OpenPanel("dc1 ");
    CTgxControl* link = panel->GetControl(kLed, 0);
    // Both the unit and the panel are set to 1.0 first, so the LED starts dark.
    Unit().setParameter(32, 1.0f);
    panel->OnParameterChanged(32, 1.0f, false);
    EXPECT_EQ(link->GetValue(), 0);
    panel->OnValueChanged(link, link->GetValue() | kTgxPressBit);
    EXPECT_EQ(Unit().getParameter(32), 0.0f);
    panel->OnParameterChanged(32, Unit().getParameter(32), false);
    EXPECT_EQ(link->GetValue(), 1);
    // The release must not write again; the parameter stays at the 0.0 the press wrote.
    panel->OnValueChanged(link, 1);  // release
    EXPECT_EQ(Unit().getParameter(32), 0.0f);
    panel->Destroy();
}

TEST_F(FxPanelFixture, DistortionTypeLedsWriteOnPressAndRelease)
{
    auto panel = OpenPanel("wzds");
    CTgxControl* second = panel->GetControl(kLed, 1);
    // Clears earlier calls so only this gesture's automation is counted.
    unit->host.calls.clear();
    Gesture(panel.get(), second, 0);
    std::vector<VstIntPtr> typeWrites;
    // Host automation calls carry the parameter in index and the value in opt; only the type
    // parameter 32 is kept.
    for (const HostCall& c : unit->HostCalls(audioMasterAutomate))
        if (c.index == 32)
            typeWrites.push_back(VstIntPtr(c.opt * 1000.0f + 0.5f));
    // One gesture gives two writes of the same value: one at the press and one at the release.
    EXPECT_EQ(typeWrites, (std::vector<VstIntPtr>{500, 500}));
    // The write asks for a redraw rather than repainting at once; RedrawAll then updates the LEDs.
    EXPECT_TRUE(panel->IsRedrawRequested());
    panel->RedrawAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->GetControl(kLed, i)->GetValue(), i == 1 ? 1 : 0);
    // A stored 0.7 lights the second LED.
    panel->OnParameterChanged(32, 0.7f, false);
    EXPECT_EQ(panel->GetControl(kLed, 0)->GetValue(), 0);
    EXPECT_EQ(panel->GetControl(kLed, 1)->GetValue(), 1);
    EXPECT_EQ(panel->GetControl(kLed, 2)->GetValue(), 0);
    // Type LEDs do not take key focus when clicked.
    EXPECT_FALSE(panel->GetControl(kLed, 0)->m_bKeyFocusOnClick);
    panel->Destroy();
}

// Every own control of every panel: a Ctrl-click reverts its parameter to
// the stored program's value inside one begin/end pair and starts no drag;
// a press-drag-release gesture opens exactly one edit and closes it.
TEST_F(FxPanelFixture, CtrlRevertAndBalancedEditsOnEveryControl)
{
    // Each listed type is checked row by row over its table of own controls.
    for (const char* type : {"dc1 ", "cp1 ", "mlt1", "ml1 ", "ex1 ", "dm1 ", "wzds"})
    {
        auto panel = OpenPanel(type);
        const FxPanelTable& table = panel->GetTable();
        for (int32_t row = 0; row < table.rowCount; ++row)
        {
            // Rows enumerate the panel's own controls, so the table count bounds the loop.
            CTgxControl* c = panel->GetRowControl(row);
            ASSERT_NE(c, nullptr) << type << " row " << row;
            const int32_t p = panel->ParameterOfControl(c->m_iKind, c->m_iIndex);
            // Own parameters start at 32; lower indices belong to the common controls, such as
            // dry/wet at 1 and the slot parameters from 16.
            ASSERT_GE(p, 32) << type << " row " << row;
            const float stored = Unit().GetProgramParameter(Unit().getProgram(), p);
            // Moves the live value to the far end from the stored one so a revert is visible. For
            // example, stored 0.3 sets live 1.0, and Ctrl-click must bring back 0.3.
            Unit().setParameter(p, stored > 0.5f ? 0.0f : 1.0f);
            unit->host.calls.clear();
            Gesture(panel.get(), c, kTgxModCtrl);
            EXPECT_FLOAT_EQ(Unit().getParameter(p), stored) << type << " row " << row;
            // "B E" means exactly one begin and one end reached the host for this parameter.
            EXPECT_EQ(EditLog(p), "B E") << type << " row " << row << ": revert inside one edit";
            // A Ctrl-click must not leave the control holding mouse capture, since no drag
            // follows.
            EXPECT_FALSE(CTgxMouse::IsCaptureTarget(c));

            unit->host.calls.clear();
            Gesture(panel.get(), c, 0);
            EXPECT_EQ(EditLog(p), "B E") << type << " row " << row << ": one gesture, one edit";
            // No edit may stay open after a full gesture.
            EXPECT_TRUE(panel->GetOpenEdits().empty());
        }
        // The common controls too: the dry/wet knob reverts under Ctrl.
        const float stored = Unit().GetProgramParameter(Unit().getProgram(), 1);
        Unit().setParameter(1, stored > 0.5f ? 0.0f : 1.0f);
        unit->host.calls.clear();
        Gesture(panel.get(), panel->GetDryWetKnob(), kTgxModCtrl);
        EXPECT_FLOAT_EQ(Unit().getParameter(1), stored) << type;
        EXPECT_EQ(EditLog(1), "B E") << type;
        unit->host.calls.clear();
        Gesture(panel.get(), panel->GetDryWetKnob(), 0);
        EXPECT_EQ(EditLog(1), "B E") << type;
        panel->Destroy();
    }
}

TEST_F(FxPanelFixture, MasteringLimiterOpensTheEditAtThePress)
{
    auto panel = OpenPanel("ml1 ");
    CTgxControl* release = panel->GetControl(kKnob, 2);
    unit->host.calls.clear();
    const TgxRect r = release->m_rect;
    // Presses at the control's centre, in control-local coordinates.
    release->OnLButtonDown(nullptr, r.Width() / 2, r.Height() / 2, 0);
    // The edit is begun at the press, before any movement.
    EXPECT_EQ(EditLog(34), "B") << "begun once at the press";
    // Drags 10 pixels up while the button is held.
    release->OnMouseMove(nullptr, r.Width() / 2, r.Height() / 2 - 10, 0);
    release->OnLButtonUp(nullptr, r.Width() / 2, r.Height() / 2 - 10, 0);
    EXPECT_EQ(EditLog(34), "B E") << "ended once at the release";
    EXPECT_TRUE(panel->GetOpenEdits().empty());
    // A panel destroyed in the middle of a drag ends the edit it began.
    unit->host.calls.clear();
    // Starts a second drag and leaves it unfinished.
    release->OnLButtonDown(nullptr, r.Width() / 2, r.Height() / 2, 0);
    // Destroying the panel must end the open edit, keeping the host's begin and end paired.
    panel->Destroy();
    EXPECT_EQ(EditLog(34), "B E");
}

TEST_F(FxPanelFixture, AmountRingsFollowTheirSlots)
{
    auto panel = OpenPanel("dm1 ");
    // Slot 3 (28, 29, 30) moves only the LFO Depth ring.
    Unit().setParameter(38, 0.5f);
    Unit().setParameter(28, 0.5f);
    Unit().setParameter(29, 0.5f);
    Unit().setParameter(30, 0.5f);
    panel->RedrawAll();
    // Reads all four ring values of one amount knob for comparison.
    auto ring = [&](int index) {
        auto* k = dynamic_cast<CTgxCtrlAmtKnob*>(panel->GetControl(kAmountKnob, index));
        return std::vector<int32_t>{k->GetRingValue(0), k->GetRingValue(1), k->GetRingValue(2), k->GetRingValue(3)};
    };
    const auto before = std::vector<std::vector<int32_t>>{ring(0), ring(1), ring(2), ring(3)};
    // Amounts are bipolar around 0.5: (0.9 - 0.5) × 2 = +0.8.
    Unit().setParameter(29, 0.9f);  // amount +0.8
    panel->OnParameterChanged(29, 0.9f, false);
    // Changing slot 3 must leave the other three knobs' rings untouched.
    EXPECT_EQ(ring(0), before[0]);
    EXPECT_EQ(ring(1), before[1]);
    EXPECT_EQ(ring(2), before[2]);
    // With the knob at 500 and +0.8 amount, the expected ends sit at the range limits 0 and 1000.
    EXPECT_EQ(ring(3), (std::vector<int32_t>{0, 500, 1000, 500}));
    // No source: the ring collapses on the knob.
    Unit().setParameter(28, 0.0f);
    // A slot source of 0 means no source; every ring value then falls back to the knob's own 500.
    panel->OnParameterChanged(28, 0.0f, false);
    EXPECT_EQ(ring(3), (std::vector<int32_t>{500, 500, 500, 500}));
    panel->Destroy();

    // The Multi Band Limiter's Gain Adjust ring from slot 0.
    panel = OpenPanel("mlt1");
    Unit().setParameter(39, 0.3f);
    Unit().setParameter(16, 0.5f);
    // Amount (0.6 - 0.5) × 2 = +0.2 for slot 0.
    Unit().setParameter(17, 0.6f);  // +0.2
    Unit().setParameter(18, 1.0f);
    panel->OnParameterChanged(39, 0.3f, false);
    // Only ring value 3 is checked here, and it stays at 500.
    EXPECT_EQ(dynamic_cast<CTgxCtrlAmtKnob*>(panel->GetControl(kAmountKnob, 0))->GetRingValue(3), 500);
    panel->Destroy();
}

struct PopupRow
{
    // Type code, padded to four characters.
    const char* type;
    // Which amount knob is double-clicked.
    int32_t index;
    // The slot's three parameters. Slot n uses 16 + 4n through 18 + 4n, so slot 3 is 28..30.
    int32_t binding[3];
    // Expected popup x, written as a layout coordinate offset by -196 or +60.
    int32_t x;
};

TEST_F(FxPanelFixture, AmountKnobDoubleClicksOpenThePopupForTheirSlot)
{
    const PopupRow rows[] = {
        {"dc1 ", 0, {16, 17, 18}, 798 - 196},  {"mlt1", 0, {16, 17, 18}, 798 - 196},
        {"ex1 ", 0, {16, 17, 18}, 592 + 60},   {"ex1 ", 1, {20, 21, 22}, 592 + 60},
        {"ex1 ", 2, {24, 25, 26}, 798 - 196},  {"dm1 ", 0, {16, 17, 18}, 524 + 60},
        {"dm1 ", 1, {20, 21, 22}, 798 - 196},  {"dm1 ", 2, {24, 25, 26}, 660 - 196},
        {"dm1 ", 3, {28, 29, 30}, 660 - 196},
    };
    for (const PopupRow& r : rows)
    {
        auto panel = OpenPanel(r.type);
        // Closes any popup first so IsPopupRequested reflects only this double-click.
        editor->CloseKinetra();
        // A true return means the hook handled the double-click.
        EXPECT_TRUE(panel->OnDoubleClickHook(panel->GetControl(kAmountKnob, r.index), 1, 1, 0));
        EXPECT_TRUE(editor->IsPopupRequested());
        int32_t binding[3] = {}, x = 0, y = 0;
        editor->GetKinetraBinding(binding);
        editor->GetPopupPosition(&x, &y);
        EXPECT_EQ(std::vector<int32_t>(binding, binding + 3), std::vector<int32_t>(r.binding, r.binding + 3))
            << r.type << " " << r.index;
        EXPECT_EQ(x, r.x) << r.type << " " << r.index;
        // The popup's y is 4 for every row.
        EXPECT_EQ(y, 4);
        // The dry/wet knob keeps its own popup.
        EXPECT_TRUE(panel->OnDoubleClickHook(panel->GetDryWetKnob(), 1, 1, 0));
        editor->GetKinetraBinding(binding);
        // The dry/wet knob's binding starts at parameter 4, whichever amount knob was opened
        // before.
        EXPECT_EQ(binding[0], 4);
        panel->Destroy();
    }
    // The compressor's knobs open nothing.
    auto panel = OpenPanel("cp1 ");
    editor->CloseKinetra();
    // False means the hook declined the double-click, so no popup was requested.
    EXPECT_FALSE(panel->OnDoubleClickHook(panel->GetControl(kKnob, 0), 1, 1, 0));
    EXPECT_FALSE(editor->IsPopupRequested());
    panel->Destroy();
}

TEST_F(FxPanelFixture, HintAnchorsPerLayoutVariant)
{
    struct Row
    {
        const char* type;
        int32_t variant;
        uint32_t kind;
        int32_t index;
        // Expected anchor, written as a layout coordinate with an offset of 4 to 10 pixels left or
        // up.
        TgxPoint anchor;
    };
    const Row rows[] = {
        {"dc1 ", 0, kLed, 0, {710, 36 - 7}},      {"dc1 ", 1, kKnob, 3, {594, 104 - 4}},
        {"cp1 ", 0, kKnob, 5, {720 - 4, 104}},    {"cp1 ", 1, kKnob, 5, {720, 104 - 4}},
        {"cp1 ", 1, kKnob, 0, {478 - 4, 104}},    {"cp1 ", 0, kSwitch, 2, {377, 122 - 10}},
        {"mlt1", 0, kAmountKnob, 0, {798 - 4, 100}}, {"mlt1", 1, kAmountKnob, 0, {798, 100 - 4}},
        {"ml1 ", 1, kKnob, 0, {490 - 4, 66}},     {"ml1 ", 1, kKnob, 1, {594, 66 - 4}},
        {"dm1 ", 0, kLed, 0, {398, 38 - 9}},      {"wzds", 1, kLed, 2, {492 - 4, 83}},
    };
    // The unit latches on the second variant once it is set: variant 0 first.
    std::vector<Row> ordered(std::begin(rows), std::end(rows));
    // stable_sort keeps the table's order within each variant while putting all variant 0 rows
    // first.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Row& a, const Row& b) { return a.variant < b.variant; });
    for (const Row& r : ordered)
    {
        // Switches the unit to this type before writing the variant, so parameter 13 lands on the
        // right type.
        UseType(r.type);
        // Parameter 13 selects the layout variant: 0.0 for variant 0 and 1.0 for variant 1.
        Unit().setParameter(13, r.variant ? 1.0f : 0.0f);
        auto panel = OpenPanel(r.type);
        TgxPoint p{0, 0};
        panel->GetHintAnchor(int32_t(r.kind), r.index, &p);
        EXPECT_EQ(p, r.anchor) << r.type << " variant " << r.variant << " control " << r.index;
        panel->Destroy();
    }
}

TEST_F(FxPanelFixture, KeyFocusAndKeySteps)
{
    auto panel = OpenPanel("dc1 ");
    // The first three knobs step by 5, by 1 with Shift; the others by 10.
    for (int i = 0; i < 5; ++i)
    {
        CTgxControl* knob = panel->GetControl(kKnob, i);
        // Every knob starts from position 100 so the expected steps are fixed.
        knob->SetValue(100, false);
        const int32_t p = panel->ParameterOfControl(knob->m_iKind, i);
        unit->host.calls.clear();
        // A Right key adds 5 on the first three knobs (to 105) and 10 on the others (to 110).
        knob->OnKeyDown(kTgxKeyRight, 0, 0);
        EXPECT_EQ(EditLog(p), "B E") << "a key step is an edit of its own";
        // RowOf gives the knob's table row, so PositionToValue applies the same mapping the panel
        // uses.
        const FxRow& row = panel->GetTable().rows[panel->RowOf(kKnob, i)];
        EXPECT_NEAR(Unit().getParameter(p), CZ7163FxTypePanel::PositionToValue(row, i < 3 ? 105 : 110), 1e-6f);
        knob->OnKeyDown(kTgxKeyRight, 0, kTgxModShift);
        // 101 is a step of 1 above 100, so this expectation assumes the knob still reports 100
        // after the first key step.
        EXPECT_NEAR(Unit().getParameter(p), CZ7163FxTypePanel::PositionToValue(row, 101), 1e-6f);
    }
    for (int32_t row = 0; row < panel->GetTable().rowCount; ++row)
        EXPECT_TRUE(panel->GetRowControl(row)->m_bKeyFocusOnClick);
    // HideKeyFocus clears click focus on every row and ShowKeyFocus sets it; the loops check both.
    panel->HideKeyFocus();
    for (int32_t row = 0; row < panel->GetTable().rowCount; ++row)
        EXPECT_FALSE(panel->GetRowControl(row)->m_bKeyFocusOnClick);
    panel->Destroy();
    // Under that one host nothing is key-focusable at first; showing the
    // key focus makes them so all the same.
    Unit().SetRavelcoreHost(true);
    panel = OpenPanel("mlt1");
    for (int32_t row = 0; row < panel->GetTable().rowCount; ++row)
        EXPECT_FALSE(panel->GetRowControl(row)->m_bKeyFocusOnClick);
    panel->ShowKeyFocus();
    for (int32_t row = 0; row < panel->GetTable().rowCount; ++row)
        EXPECT_TRUE(panel->GetRowControl(row)->m_bKeyFocusOnClick);
    panel->Destroy();
    // Resets the flag so later tests do not inherit it.
    Unit().SetRavelcoreHost(false);
}

// The registry builds each type's own panel class over its background.
TEST_F(FxPanelFixture, EveryTypeBuildsItsPanelWithControlsInside)
{
    // Covers every effect type by index, not just the types with tables above.
    for (int32_t type = 0; type < kFxNumTypes; ++type)
    {
        // Converts the type index to the four-character code the registry takes.
        const int32_t code = CZ7163FxVst::EffectTypeToCode(type);
        // The unique_ptr owns the layer; Destroy runs before it deletes it.
        std::unique_ptr<CZ7163FxControlLayer> panel(CreateFxPanel(&Unit(), code, CZ7163FxVstEditor::SharedImages()));
        ASSERT_NE(panel, nullptr);
        // Creates the layer at the full editor size; without Create no controls exist to check.
        ASSERT_TRUE(panel->Create(0, 0, kFxEditorWidth, kFxEditorHeight, nullptr));
        // Each type's background must be the shared image at its code's slot.
        EXPECT_EQ(panel->GetBackground(0), CZ7163FxVstEditor::SharedImages()[FxBackgroundSlotOf(code)]) << type;
        const auto& controls = panel->GetControls();
        for (size_t i = 0; i < controls.size(); ++i)
        {
            const TgxRect& a = controls[i]->m_rect;
            // Every control must lie wholly inside the editor area.
            EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= kFxEditorWidth && a.bottom <= kFxEditorHeight)
                << "type " << type << " control " << i;
        }
        // Only type panels have a row table; other layers skip the row check.
        if (auto* typed = dynamic_cast<CZ7163FxTypePanel*>(panel.get()))
            for (int32_t row = 0; row < typed->GetTable().rowCount; ++row)
                EXPECT_NE(typed->GetRowControl(row), nullptr) << "type " << type << " row " << row;
        panel->Destroy();
    }
}

}  // namespace
