// The panels with a response graph (overdrive, four-band EQ) and the
// multi-tap panel without a screen: handle drags and Alt-drags write the
// band's parameters, band and tap selection by LEDs, the drawn response is
// the DSP's own (coefficients and sample rate), tap drags write pan and
// delay time, hover hints, and the host's begin and end of an edit paired
// around each drag (none at all on the four-band EQ).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "effects/types/fx006_overdrive_wah.h"
#include "effects/types/fx007_four_band_eq.h"
#include "effects/unit/fx_vst.h"
#include "effects_editor/panels/fx_panel_eq_graph.h"
#include "effects_editor/panels/fx_panel_multitap.h"
#include "framework/TgxCtrlCharEditText.h"
#include "framework/TgxInput.h"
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

std::string LcdText(CZ7163FxControlLayer* panel, int i)
{
    const void* t = panel->GetLcd(i)->GetText();
    return t ? static_cast<const char*>(t) : "";
}

// |H| in dB of a biquad whose feedback terms are stored sign-inverted
// (y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2), evaluated independently.
double BiquadDb(const BiquadCoefficients& c, double hz, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / rate);
    const std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z1 * z1;
    const std::complex<double> den = 1.0 - double(c.a1) * z1 - double(c.a2) * z1 * z1;
    return 20.0 * std::log10(std::abs(num / den));
}

// The coefficients band b of the DSP the unit runs filters with, read from
// the DSP itself (this test's thread is the only one).
BiquadCoefficients DspBand(CZ7163FxVst& unit, int32_t b)
{
    BiquadCoefficients bands[CZ7163FxVst::kMaxShownBands] = {};
    EXPECT_GT(unit.GetCurrentDsp()->GetGraphBands(bands, CZ7163FxVst::kMaxShownBands), b);
    return bands[b];
}

std::vector<float> DragWrites(UnitInHost& unit, int32_t p)
{
    std::vector<float> out;
    for (const HostCall& c : unit.HostCalls(audioMasterAutomate))
        if (c.index == p)
            out.push_back(c.opt);
    return out;
}

std::vector<VstIntPtr> DragMessages(UnitInHost& unit)
{
    std::vector<VstIntPtr> out;
    for (const HostCall& c : unit.HostCalls(audioMasterVendorSpecific))
        if (c.index == kFxHostDragging)
            out.push_back(c.value);
    return out;
}

// A press on band b's handle, a move by (dx, dy) with the modifiers, the release.
void DragHandle(CTgxCtrlEqGraph* graph, int32_t b, int32_t dx, int32_t dy, int32_t modifiers)
{
    const auto& band = graph->GetBands()[size_t(b)];
    const int32_t x = int32_t(std::lround(graph->FreqToX(band.frequency)));
    const int32_t y = int32_t(std::lround(graph->GainToY(band.gain)));
    graph->OnLButtonDown(nullptr, x, y, 0);
    graph->OnMouseMove(nullptr, x + dx, y + dy, modifiers);
    graph->OnLButtonUp(nullptr, x + dx, y + dy, modifiers);
    if (CTgxMouse::IsCaptureTarget(graph))
        CTgxMouse::Instance()->ReleaseCapture();
}

TEST_F(FxPanelFixture, OverdriveHandleDragsWriteFrequencyAndGainInOnePairedEdit)
{
    auto owned = OpenPanel("odw1");
    auto* panel = dynamic_cast<CFx006ControlLayer*>(owned.get());
    ASSERT_NE(panel, nullptr);
    CTgxCtrlEqGraph* graph = panel->GetGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetBands().size(), 3u);
    EXPECT_EQ(panel->ParameterOfControl(kFxKindEqGraph, 0), -1);

    // The Low handle: 39 and 40 written, never 42; one edit of each.
    unit->host.calls.clear();
    DragHandle(graph, 0, 20, -10, 0);
    ASSERT_FALSE(DragWrites(*unit, 39).empty());
    ASSERT_FALSE(DragWrites(*unit, 40).empty());
    EXPECT_TRUE(DragWrites(*unit, 42).empty());
    EXPECT_EQ(EditLog(39), "B E");
    EXPECT_EQ(EditLog(40), "B E");
    EXPECT_EQ(DragMessages(*unit).front(), 1);
    EXPECT_EQ(DragMessages(*unit).back(), 0) << "the release ends the drag";
    // Right raises the frequency, up the gain.
    EXPECT_GT(DragWrites(*unit, 39).back(), DragWrites(*unit, 39).front());
    EXPECT_GT(DragWrites(*unit, 40).back(), DragWrites(*unit, 40).front());
    EXPECT_FLOAT_EQ(Unit().getParameter(39), DragWrites(*unit, 39).back());

    // An Alt-drag on the Low handle writes nothing; on Mid 1 it writes the Q.
    unit->host.calls.clear();
    DragHandle(graph, 0, 15, 0, kTgxModAlt);
    EXPECT_TRUE(DragWrites(*unit, 42).empty());
    EXPECT_TRUE(DragWrites(*unit, 45).empty());
    const TgxValueData q{1, 1, {5.25f}};
    panel->OnDataChanged(graph, &q);
    EXPECT_NEAR(Unit().getParameter(42), 0.5f, 1e-6f);
    EXPECT_EQ(panel->GetRememberedBand(), 1);
    EXPECT_TRUE(panel->IsRedrawRequested());
    panel->OnMouseUpHook(graph, 0, 0, 0);
    EXPECT_TRUE(panel->GetOpenEdits().empty());
    panel->Destroy();
}

TEST_F(FxPanelFixture, OverdriveWahKnobAndRing)
{
    struct Row
    {
        int32_t position;
        float value;
    };
    for (const Row& r : {Row{0, 0.5f}, Row{1000, 0.0f}, Row{500, 0.25f}})
        EXPECT_FLOAT_EQ(CFx006ControlLayer::WahValue(r.position), r.value);
    for (const Row& r : {Row{0, 0.7f}, Row{0, 0.5f}, Row{1000, 0.0f}, Row{500, 0.25f}})
        EXPECT_EQ(CFx006ControlLayer::WahPosition(r.value), r.position) << r.value;

    auto owned = OpenPanel("odw1");
    auto* panel = dynamic_cast<CFx006ControlLayer*>(owned.get());
    auto* wah = dynamic_cast<CTgxCtrlAmtKnob*>(panel->GetControl(kAmountKnob, 1));
    panel->OnValueChanged(wah, 1000);
    EXPECT_FLOAT_EQ(Unit().getParameter(34), 0.0f);
    panel->OnValueChanged(wah, 0);
    EXPECT_FLOAT_EQ(Unit().getParameter(34), 0.5f);
    // Slot 1 with a source sweeps the ring over the range the knob sets.
    Unit().setParameter(34, 0.0f);
    Unit().setParameter(20, StepToNormalized(3, 13, 0));
    Unit().setParameter(22, 0.75f);
    panel->OnParameterChanged(34, 0.0f, false);
    EXPECT_EQ(wah->GetValue(), 1000);
    EXPECT_EQ(std::vector<int32_t>({wah->GetRingValue(0), wah->GetRingValue(1), wah->GetRingValue(2),
                                    wah->GetRingValue(3)}),
              (std::vector<int32_t>{0, 0, 1000, 500}));
    // The double-click binds the popup to slot 1 without an amount.
    EXPECT_TRUE(panel->OnDoubleClickHook(wah, 1, 1, 0));
    int32_t binding[3] = {};
    editor->GetKinetraBinding(binding);
    EXPECT_EQ(std::vector<int32_t>(binding, binding + 3), (std::vector<int32_t>{20, -1, 22}));
    int32_t x = 0, y = 0;
    editor->GetPopupPosition(&x, &y);
    EXPECT_EQ(x, 452 + 60);
    // The drive mode slide switch writes the other position's value.
    CTgxControl* mode = panel->GetControl(kSlideSwitch, 0);
    panel->OnValueChanged(mode, 1);
    EXPECT_EQ(Unit().getParameter(35), 0.0f);
    panel->OnParameterChanged(35, 0.0f, false);
    EXPECT_EQ(mode->GetValue(), 1);
    panel->Destroy();
}

// The curve is the DSP's: each band's coefficients in the graph are the
// DSP's own (feedback negated), evaluated at the DSP's rate, whatever rate
// the unit ran at before the panel was built.
TEST_F(FxPanelFixture, DrawnResponseIsTheDspsOwn)
{
    for (const float rate : {48000.0f, 96000.0f})
        for (const char* type : {"odw1", "eq1 "})
        {
            Unit().DoSetSampleRate(rate);
            UseType(type);
            // Bands away from their defaults.
            const bool eq = std::string(type) == "eq1 ";
            const std::vector<std::pair<int32_t, float>> settings =
                eq ? std::vector<std::pair<int32_t, float>>{{35, 0.01f}, {37, 0.8f}, {38, 0.05f}, {39, 0.3f},
                                                            {40, 0.2f},  {43, 0.9f}, {44, 0.6f},  {46, 0.35f}}
                   : std::vector<std::pair<int32_t, float>>{{39, 0.01f}, {40, 0.8f}, {41, 0.1f},
                                                            {42, 0.4f},  {43, 0.2f}, {46, 0.7f}};
            for (const auto& [p, v] : settings)
                Unit().setParameter(p, v);
            unit->Run(256, 64);
            auto owned = OpenPanel(type);
            auto* panel = dynamic_cast<CZ7163FxEqGraphPanel*>(owned.get());
            ASSERT_NE(panel, nullptr);
            panel->RedrawAll();
            CTgxCtrlEqGraph* graph = panel->GetGraph();
            EXPECT_FLOAT_EQ(graph->GetSampleRate(), rate) << type;
            const auto& bands = graph->GetBands();
            BiquadCoefficients shown[CZ7163FxVst::kMaxShownBands];
            ASSERT_TRUE(panel->GetShownBands(shown));
            for (int32_t b = 0; b < int32_t(bands.size()); ++b)
            {
                const BiquadCoefficients c = DspBand(Unit(), b);
                EXPECT_EQ(shown[b].b0, c.b0);
                EXPECT_EQ(shown[b].a2, c.a2);
                EXPECT_EQ(bands[size_t(b)].b0, c.b0);
                EXPECT_EQ(bands[size_t(b)].b2, c.b2);
                EXPECT_EQ(bands[size_t(b)].a1, -c.a1);
                EXPECT_EQ(bands[size_t(b)].a2, -c.a2);
            }
            for (const double hz : {50.0, 200.0, 1000.0, 3000.0, 9000.0, 16000.0})
            {
                double sum = 0.0;
                for (int32_t b = 0; b < int32_t(bands.size()); ++b)
                    sum += BiquadDb(DspBand(Unit(), b), hz, rate);
                EXPECT_NEAR(graph->Response(float(hz), false), sum, 0.01) << type << " at " << hz << " Hz";
            }
            // A change of a band parameter reaches the curve.
            const int32_t gain = eq ? 40 : 43;
            const double before = graph->Response(eq ? 1000.0f : 1000.0f, false);
            Unit().setParameter(gain, 1.0f);
            panel->OnParameterChanged(gain, 1.0f, false);
            EXPECT_EQ(graph->GetBands()[1].b0, DspBand(Unit(), 1).b0) << type;
            EXPECT_NE(graph->Response(1000.0f, false), before) << type;
            panel->Destroy();
        }
}

TEST_F(FxPanelFixture, FourBandEqSelectsBandsAndSendsNoEdits)
{
    auto owned = OpenPanel("eq1 ");
    auto* panel = dynamic_cast<CFx007ControlLayer*>(owned.get());
    ASSERT_NE(panel, nullptr);
    CTgxControl* sw = panel->GetControl(kSlideSwitch, 0);
    EXPECT_EQ(panel->GetSelectedBand(), 0);
    EXPECT_EQ(panel->ParameterOfControl(int32_t(kSlideSwitch), 0), 33);
    // Band 2 by its LED: the switch is disabled and shows position 1.
    unit->host.calls.clear();
    panel->OnValueChanged(panel->GetControl(kLed, 1), kTgxPressBit);
    EXPECT_TRUE(unit->HostCalls(audioMasterAutomate).empty()) << "no parameter written";
    EXPECT_EQ(panel->GetSelectedBand(), 1);
    panel->RedrawAll();
    EXPECT_FALSE(sw->IsEnabled());
    EXPECT_EQ(sw->GetValue(), 1);
    EXPECT_EQ(panel->GetControl(kLed, 1)->GetValue(), 1);
    EXPECT_EQ(panel->GetControl(kLed, 0)->GetValue(), 0);
    // The knobs edit band 2.
    EXPECT_EQ(panel->ParameterOfControl(int32_t(kKnob), 1), 38);
    EXPECT_EQ(panel->ParameterOfControl(int32_t(kKnob), 2), 39);
    EXPECT_EQ(panel->ParameterOfControl(int32_t(kKnob), 3), 40);
    panel->OnValueChanged(panel->GetControl(kKnob, 3), 1800);
    EXPECT_FLOAT_EQ(Unit().getParameter(40), 1.0f);
    panel->OnValueChanged(panel->GetControl(kKnob, 1), 500);
    EXPECT_NEAR(Unit().getParameter(38), (std::sqrt(20.0f * 20000.0f) - 20.0f) / 19980.0f, 1e-5f);
    // Band 4: enabled and bound to its type.
    panel->OnValueChanged(panel->GetControl(kLed, 3), kTgxPressBit);
    panel->RedrawAll();
    EXPECT_TRUE(sw->IsEnabled());
    EXPECT_EQ(panel->ParameterOfControl(int32_t(kSlideSwitch), 0), 34);
    Unit().setParameter(34, 0.0f);
    panel->OnValueChanged(sw, 0);
    EXPECT_EQ(Unit().getParameter(34), 1.0f);
    // A host change of band 3's gain while band 4 is chosen moves the
    // graph's third handle and leaves the gain knob alone.
    const int32_t knob = panel->GetControl(kKnob, 3)->GetValue();
    Unit().setParameter(43, 0.75f);
    panel->OnParameterChanged(43, 0.75f, false);
    EXPECT_FLOAT_EQ(panel->GetGraph()->GetBands()[2].gain, 9.0f);
    EXPECT_EQ(panel->GetControl(kKnob, 3)->GetValue(), knob);
    // A handle drag chooses its band.
    const TgxValueData drag{0, 2, {1000.0f, 6.0f}};
    panel->OnDataChanged(panel->GetGraph(), &drag);
    EXPECT_EQ(panel->GetSelectedBand(), 2);
    EXPECT_NEAR(Unit().getParameter(41), (1000.0f - 20.0f) / 19980.0f, 1e-6f);
    EXPECT_NEAR(Unit().getParameter(43), 24.0f / 36.0f, 1e-6f);

    // No control of this panel, the common ones included, begins or ends an edit.
    unit->host.calls.clear();
    for (int32_t row = 0; row < panel->GetTable().rowCount; ++row)
        Gesture(panel->GetRowControl(row), 0);
    Gesture(panel->GetDryWetKnob(), 0);
    Gesture(panel->GetDryWetKnob(), kTgxModCtrl);
    DragHandle(panel->GetGraph(), 1, 10, 10, 0);
    EXPECT_TRUE(unit->HostCalls(audioMasterBeginEdit).empty());
    EXPECT_TRUE(unit->HostCalls(audioMasterEndEdit).empty());
    EXPECT_FALSE(unit->HostCalls(audioMasterAutomate).empty());
    panel->Destroy();
}

TEST_F(FxPanelFixture, BandHintsOnHover)
{
    for (const char* type : {"odw1", "eq1 "})
    {
        auto owned = OpenPanel(type);
        auto* panel = dynamic_cast<CZ7163FxEqGraphPanel*>(owned.get());
        CTgxCtrlEqGraph* graph = panel->GetGraph();
        const auto& band = graph->GetBands()[1];
        const int32_t x = int32_t(std::lround(graph->FreqToX(band.frequency)));
        const int32_t y = int32_t(std::lround(graph->GainToY(band.gain)));
        panel->OnMouseMoveHook(graph, x, y, 0);
        EXPECT_EQ(LcdText(panel, 1).substr(0, 12), " 2 Freq/Gain") << type;
        EXPECT_EQ(panel->GetHintedParameter(), 0);
        const std::string text = LcdText(panel, 2);
        EXPECT_NE(text.find('/'), std::string::npos) << text;
        // With Alt the band's Q.
        panel->OnMouseMoveHook(graph, x, y, kTgxModAlt);
        EXPECT_EQ(panel->GetHintedParameter(), type[0] == 'o' ? 42 : 39) << type;
        // Away from every handle: no hint.
        panel->OnMouseMoveHook(graph, 1, 1, 0);
        EXPECT_EQ(panel->GetHintedParameter(), -1);
        panel->Destroy();
    }
}

TEST_F(FxPanelFixture, MultiTapLedsChooseTheTapTheKnobsShow)
{
    auto owned = OpenPanel("mtd1");
    auto* panel = dynamic_cast<CFx018ControlLayer*>(owned.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSelectedTap(), 0);
    for (int32_t p = 33; p <= 48; ++p)
        Unit().setParameter(p, float(p - 32) / 20.0f);
    unit->host.calls.clear();
    panel->OnValueChanged(panel->GetControl(kLed, 2), kTgxPressBit);
    EXPECT_TRUE(unit->HostCalls(audioMasterAutomate).empty());
    panel->RedrawAll();
    EXPECT_EQ(panel->GetSelectedTap(), 2);
    EXPECT_EQ(panel->GetControl(kLed, 2)->GetValue(), 1);
    EXPECT_EQ(panel->GetControl(kLed, 0)->GetValue(), 0);
    // Depth, delay, pan and level of tap 3: 42, 41, 44, 43.
    const int32_t params[4] = {42, 41, 44, 43};
    const int32_t steps[4] = {1501, 1401, 1201, 1501};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(panel->ParameterOfControl(int32_t(kKnob), k), params[k]);
        EXPECT_EQ(panel->GetControl(kKnob, k)->GetValue(), Quantize(Unit().getParameter(params[k]), steps[k], 0)) << k;
    }
    panel->OnValueChanged(panel->GetControl(kKnob, 1), 700);
    EXPECT_FLOAT_EQ(Unit().getParameter(41), 0.5f);
    EXPECT_EQ(panel->GetTapEditor()->GetSelectedTap(), 2);

    // A host change of tap 2's delay moves that tap and no knob; its depth changes nothing shown.
    const int32_t knob1 = panel->GetControl(kKnob, 1)->GetValue();
    const int32_t knob0 = panel->GetControl(kKnob, 0)->GetValue();
    panel->OnParameterChanged(37, 0.9f, false);
    EXPECT_FLOAT_EQ(panel->GetTapEditor()->GetTaps()[1].radius, 0.9f);
    EXPECT_EQ(panel->GetControl(kKnob, 1)->GetValue(), knob1);
    panel->OnParameterChanged(38, 0.1f, false);
    EXPECT_EQ(panel->GetControl(kKnob, 0)->GetValue(), knob0);
    panel->Destroy();
}

TEST_F(FxPanelFixture, MultiTapDragsWritePanAndDelayInOnePairedEdit)
{
    auto owned = OpenPanel("mtd1");
    auto* panel = dynamic_cast<CFx018ControlLayer*>(owned.get());
    CZ7163FxCtrlMTap* taps = panel->GetTapEditor();
    ASSERT_NE(taps, nullptr);
    EXPECT_EQ(panel->ParameterOfControl(kFxKindMultiTap, 0), -1);
    // Tap 4 to the right half, near the inner circle, then dragged.
    Unit().setParameter(48, 0.75f);
    Unit().setParameter(45, 0.25f);
    panel->OnParameterChanged(48, 0.75f, false);
    panel->OnParameterChanged(45, 0.25f, false);
    float tx = 0, ty = 0;
    taps->GetDrawnTapPosition(3, &tx, &ty);
    unit->host.calls.clear();
    const int32_t x = int32_t(std::lround(tx)), y = int32_t(std::lround(ty));
    taps->OnLButtonDown(nullptr, x, y, 0);
    taps->OnMouseMove(nullptr, x + 8, y - 12, 0);
    taps->OnLButtonUp(nullptr, x + 8, y - 12, 0);
    if (CTgxMouse::IsCaptureTarget(taps))
        CTgxMouse::Instance()->ReleaseCapture();
    EXPECT_EQ(panel->GetSelectedTap(), 3);
    EXPECT_EQ(EditLog(48), "B E");
    EXPECT_EQ(EditLog(45), "B E");
    EXPECT_EQ(DragMessages(*unit).back(), 0);
    // The written values are the fractions of the point the tap went to.
    float a = 0, r = 0;
    taps->PointToTap(float(x + 8), float(y - 12), &a, &r);
    EXPECT_NEAR(Unit().getParameter(48), a, 1e-6f);
    EXPECT_NEAR(Unit().getParameter(45), r, 1e-6f);
    EXPECT_LT(Unit().getParameter(48), 1.0f);
    EXPECT_TRUE(panel->GetOpenEdits().empty());
    // A report of the editor: both values, the tap chosen.
    const TgxValueData drag{2, 1, {0.2f, 0.6f}};
    panel->OnDataChanged(taps, &drag);
    EXPECT_FLOAT_EQ(Unit().getParameter(40), 0.2f);
    EXPECT_FLOAT_EQ(Unit().getParameter(37), 0.6f);
    EXPECT_EQ(panel->GetSelectedTap(), 1);
    panel->OnMouseUpHook(taps, 0, 0, 0);
    EXPECT_TRUE(panel->GetOpenEdits().empty());

    // Hovering tap 2: its delay and pan in the LCDs.
    taps->GetDrawnTapPosition(1, &tx, &ty);
    panel->OnParameterChanged(40, 0.2f, false);
    panel->OnParameterChanged(37, 0.6f, false);
    taps->GetDrawnTapPosition(1, &tx, &ty);
    panel->OnMouseMoveHook(taps, int32_t(std::lround(tx)), int32_t(std::lround(ty)), 0);
    EXPECT_EQ(panel->GetHintedParameter(), 37);
    EXPECT_EQ(LcdText(panel, 0).substr(0, 4), "Tap2");
    EXPECT_EQ(LcdText(panel, 1).substr(0, 12), " Delay / Pan");
    panel->OnMouseMoveHook(taps, 2, 2, 0);
    EXPECT_EQ(panel->GetHintedParameter(), -1);
    panel->Destroy();
}

TEST_F(FxPanelFixture, GraphAndTapPanelsRevertAndPairEditsOnEveryControl)
{
    for (const char* type : {"odw1", "mtd1", "eq1 "})
    {
        // The four-band EQ reverts like the others but tells the host of no edit.
        const bool edits = std::string(type) != "eq1 ";
        const std::string pair = edits ? "B E" : "";
        auto panel = OpenPanel(type);
        for (int32_t row = 0; row < panel->GetTable().rowCount; ++row)
        {
            CTgxControl* c = panel->GetRowControl(row);
            ASSERT_NE(c, nullptr);
            const int32_t p = panel->ParameterOfControl(c->m_iKind, c->m_iIndex);
            unit->host.calls.clear();
            Gesture(c, 0);
            EXPECT_TRUE(panel->GetOpenEdits().empty()) << type << " row " << row;
            if (p < 0)
            {
                EXPECT_TRUE(unit->HostCalls(audioMasterBeginEdit).empty()) << type << " row " << row;
                continue;
            }
            EXPECT_EQ(EditLog(p), pair) << type << " row " << row;
            const float stored = Unit().GetProgramParameter(Unit().getProgram(), p);
            Unit().setParameter(p, stored > 0.5f ? 0.0f : 1.0f);
            unit->host.calls.clear();
            Gesture(c, kTgxModCtrl);
            EXPECT_FLOAT_EQ(Unit().getParameter(p), stored) << type << " row " << row;
            EXPECT_EQ(EditLog(p), pair) << type << " row " << row;
        }
        // Ctrl on the graph or tap editor is taken and writes nothing.
        CTgxControl* extra = panel->GetExtraControl(0);
        unit->host.calls.clear();
        EXPECT_TRUE(panel->OnMouseDownHook(extra, 1, 1, kTgxModCtrl));
        EXPECT_TRUE(unit->HostCalls(audioMasterAutomate).empty());
        panel->Destroy();
    }
}

}  // namespace
