// The effect types' own panels on a real X server, hosted as the
// synthesizer's editor hosts them: each panel is shown in both slots (the
// second slot in its second layout variant) and written to
// build/screenshots for a person to judge; XTest drags on a knob, a graph
// handle and a tap, and clicks on band and tap LEDs, reach the unit's
// parameters, with the host's begin and end of each edit paired.

// The kit first: it includes gtest before Xlib.
#include "tests/effects_editor/fx_x11_host_kit.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_vst_editor.h"
#include "effects_editor/panels/fx_panel_eq_graph.h"
#include "effects_editor/panels/fx_panel_multitap.h"
#include "effects_editor/panels/fx_type_panel.h"
#include "tests/x11/x11_screen.h"
#include "values/param_value.h"

using namespace brevilon::test;
using namespace trov::z7163;
using namespace trov::z7163::test;

namespace {

class X11FxTypePanels : public X11FxHostFixture
{
protected:
    X11FxTypePanels() { sampleRate = 48000.0f; }
    void SetUp() override
    {
        X11FxHostFixture::SetUp();
        if (!HasFatalFailure())
            UseSecondVariantInSlot1();
    }

    // Both units run the type and both panels show it.
    void ShowType(const char* type)
    {
        SetTypeInBothSlots(type);
        WaitForTypeInBothSlots(type);
    }
    CZ7163FxTypePanel* Panel(int i) { return dynamic_cast<CZ7163FxTypePanel*>(Fx(i).GetPanel()); }

    // A press at (x, y) of slot 0's panel, moves in steps to (x + dx, y + dy), the release.
    void Drag(int x, int y, int dx, int dy)
    {
        MoveTo(0, x, y);
        Button(true);
        for (int i = 1; i <= 4; ++i)
            MoveTo(0, x + dx * i / 4, y + dy * i / 4);
        Button(false);
    }
    std::string EditLog(int32_t p) const { return test::EditLog(*units[0], p); }
};

TEST_F(X11FxTypePanels, EveryPanelInBothSlotsIsWrittenForReview)
{
    OpenHost();
    const std::pair<const char*, const char*> types[] = {
        {"nofx", "no_effect"},         {"dc1 ", "dynamic_compressor"}, {"cp1 ", "compressor"},
        {"mlt1", "multiband_limiter"}, {"ml1 ", "mastering_limiter"},  {"odw1", "overdrive_wah"},
        {"eq1 ", "four_band_eq"},      {"mtd1", "multitap_chorus"},    {"ex1 ", "exciter_enhancer"},
        {"dm1 ", "decimator"},         {"wzds", "distortion"},
        {"tm1 ", "talking_modulator"}, {"fl1 ", "flanger"},            {"ps1 ", "phaser"},
        {"dren", "ensemble"},          {"cd1 ", "stereo_cross_delay"}, {"bd1 ", "lcr_bpm_delay"},
        {"rvh1", "reverb_hall"},       {"rvh2", "reverb_smooth_hall"}, {"rvp1", "reverb_wet_plate"},
        {"rvp2", "reverb_dry_plate"},  {"jfrv", "feedback_reverb"},
    };
    for (const auto& [type, name] : types)
    {
        ShowType(type);
        if (HasFatalFailure())
            return;
        // Settings away from the defaults, so rings and curves show.
        for (int i = 0; i < 2; ++i)
        {
            Unit(i).setParameter(16, StepToNormalized(1, 13, 0));
            Unit(i).setParameter(17, 0.8f);
            Unit(i).setParameter(18, 0.7f);
        }
        Pump();
        editor->RedrawAll(true);
        Pump();
        EXPECT_EQ(Fx(1).GetPanel()->GetLayoutVariant(), 1);
        const std::vector<uint32_t> pixels = Grab(child, kHostW, kHostH);
        ASSERT_EQ(pixels.size(), size_t(kHostW) * kHostH);
        WriteScreenshot(std::string("fx_panel_") + name + ".png", kHostW, kHostH, pixels);
        // The panel's art is there: its knobs differ from the host's background.
        if (CZ7163FxTypePanel* panel = Panel(0))
        {
            const TgxRect& r = panel->GetRowControl(0)->m_rect;
            const uint32_t centre = pixels[size_t(kSlot[0].y + (r.top + r.bottom) / 2) * kHostW + size_t(kSlot[0].x) +
                                           size_t((r.left + r.right) / 2)];
            EXPECT_NE(centre | 0xFF000000u, kHostBack) << name;
        }
    }
}

TEST_F(X11FxTypePanels, DragsAndClicksReachTheUnitWithPairedEdits)
{
    OpenHost();
    // A knob of the compressor: a drag up raises Threshold in one edit.
    ShowType("cp1 ");
    CZ7163FxTypePanel* panel = Panel(0);
    ASSERT_NE(panel, nullptr);
    Unit(0).setParameter(35, 0.2f);
    ASSERT_TRUE(IdleUntil(*editor, [&] { return panel->GetControl(fxlayout::kKnob, 2)->GetValue() == 200; }));
    units[0]->host.calls.clear();
    Drag(638 + 32, 24 + 32, 0, -20);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return Unit(0).getParameter(35) > 0.3f; }));
    EXPECT_EQ(EditLog(35), "B E");
    EXPECT_TRUE(IdleUntil(*editor, [&] {
        return panel->GetControl(fxlayout::kKnob, 2)->GetValue() == Quantize(Unit(0).getParameter(35), 1001, 0);
    }));
    // The Envelope Source switch steps on each click.
    Unit(0).setParameter(32, 0.0f);
    Pump();
    for (int i = 0; i < 2; ++i)
    {
        MoveTo(0, 342 + 10, 26 + 10);
        Button(true);
        Button(false);
    }
    EXPECT_TRUE(IdleUntil(*editor, [&] { return QuantizeFloor(Unit(0).getParameter(32), 4, 0) == 2; }));

    // The overdrive's Mid 1 handle: frequency and gain in one edit each.
    ShowType("odw1");
    auto* od = dynamic_cast<CFx006ControlLayer*>(Fx(0).GetPanel());
    ASSERT_NE(od, nullptr);
    Pump();
    CTgxCtrlEqGraph* graph = od->GetGraph();
    const auto& mid = graph->GetBands()[1];
    const int hx = 614 + int(std::lround(graph->FreqToX(mid.frequency)));
    const int hy = 28 + int(std::lround(graph->GainToY(mid.gain)));
    const float freq = Unit(0).getParameter(41), gain = Unit(0).getParameter(43);
    units[0]->host.calls.clear();
    Drag(hx, hy, 16, -16);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return Unit(0).getParameter(41) > freq; }));
    EXPECT_GT(Unit(0).getParameter(43), gain);
    EXPECT_EQ(EditLog(41), "B E");
    EXPECT_EQ(EditLog(43), "B E");

    // The four-band EQ: the third band's LED chooses it.
    ShowType("eq1 ");
    auto* eq = dynamic_cast<CFx007ControlLayer*>(Fx(0).GetPanel());
    ASSERT_NE(eq, nullptr);
    MoveTo(0, 478 + 16, 142 + 16);
    Button(true);
    Button(false);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return eq->GetSelectedBand() == 2; }));
    EXPECT_TRUE(IdleUntil(*editor, [&] { return eq->GetControl(fxlayout::kLed, 2)->GetValue() == 1; }));

    // The multi-tap: a tap dragged writes its pan and delay in one edit.
    ShowType("mtd1");
    auto* mt = dynamic_cast<CFx018ControlLayer*>(Fx(0).GetPanel());
    ASSERT_NE(mt, nullptr);
    Unit(0).setParameter(40, 0.5f);
    Unit(0).setParameter(37, 0.5f);
    Pump();
    float tx = 0, ty = 0;
    mt->GetTapEditor()->GetDrawnTapPosition(1, &tx, &ty);
    units[0]->host.calls.clear();
    Drag(560 + int(std::lround(tx)), 10 + int(std::lround(ty)), -20, -10);
    EXPECT_TRUE(IdleUntil(*editor, [&] { return mt->GetSelectedTap() == 1; }));
    EXPECT_LT(Unit(0).getParameter(40), 0.5f) << "left pans towards the left";
    EXPECT_GT(Unit(0).getParameter(37), 0.5f) << "away from the centre is a longer delay";
    EXPECT_EQ(EditLog(40), "B E");
    EXPECT_EQ(EditLog(37), "B E");
    editor->RedrawAll(true);
    Pump();
    WriteScreenshot("fx_panel_multitap_after_drag.png", kHostW, kHostH, Grab(child, kHostW, kHostH));
}

}  // namespace
