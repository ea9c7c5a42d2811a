// A sheet of value controls drawn from strips made here (knob, amount knob
// ring, meter, EQ graph with two peaking bands, multi-tap editor), written to
// build/screenshots/framework_value_controls.png for a person to judge.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/TgxCtrlEqGraph.h"
#include "framework/TgxCtrlKnob.h"
#include "framework/TgxCtrlMTap.h"
#include "framework/TgxCtrlWheel.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;

constexpr float kPi = 3.14159265f;

// A knob strip of `frames` 48 x 48 frames: a disc with a pointer along the knob's arc.
void DrawKnobStrip(CTgxBmp& strip, int frames)
{
    CTgxOffscreenContext ctx(48, 48 * frames);
    for (int f = 0; f < frames; ++f)
    {
        const float cx = 23.5f, cy = 48.0f * f + 23.5f;
        ctx.SetFillColour(0xFF3A3F47u);
        ctx.FillCircle(cx, cy, 18.0f);
        const float a = (246.0f - 312.0f * f / (frames - 1)) * kPi / 180.0f;
        ctx.SetPenColour(0xFFF2E6C8u);
        ctx.SetPenWidth(3.0f);
        ctx.MoveTo(cx + 6 * std::cos(a), cy - 6 * std::sin(a));
        ctx.LineTo(cx + 16 * std::cos(a), cy - 16 * std::sin(a));
    }
    SetPixels(strip, 48, 48 * frames, Pixels(*ctx.GetBitmap()));
}

// A peaking band (gain in dB at f0) for the graph: y = b0 x + ... - a1 y1 - a2 y2.
TgxValueData Peak(int32_t band, float f0, float q, float db, float rate)
{
    const double A = std::pow(10.0, db / 40.0), w = 2 * M_PI * f0 / rate, al = std::sin(w) / (2 * q);
    const double a0 = 1 + al / A;
    return {3, band,
            {float((1 + al * A) / a0), float(-2 * std::cos(w) / a0), float((1 - al * A) / a0),
             float(-2 * std::cos(w) / a0), float((1 - al / A) / a0)}};
}

TEST(TgxValueControlSheet, WritesTheSheet)
{
    ControlBench bench;
    FillPixels(bench.Image(), 0xFF202328u);
    CTgxBmp knobStrip;
    DrawKnobStrip(knobStrip, 31);
    // The panel behind the controls: each draws its own region of it first.
    CTgxBmp panel;
    SetPixels(panel, 380, 270, std::vector<uint32_t>(380 * 270, 0xFF202328u));

    TgxKnobParam kp;
    kp.x = 20;
    kp.y = 20;
    kp.strip = &knobStrip;
    kp.background = &panel;
    kp.frames = 31;
    kp.min = -50;
    kp.max = 50;
    CTgxCtrlKnob knobs[3];
    for (int i = 0; i < 3; ++i)
    {
        kp.x = 20 + 60 * i;
        kp.bgX = kp.x;
        kp.bgY = kp.y;
        ASSERT_TRUE(knobs[i].Create(&kp, 0, i));
        knobs[i].SetValue(-50 + 50 * i, false);
    }
    TgxAmtKnobParam ap;
    static_cast<TgxKnobParam&>(ap) = kp;
    ap.x = 200;
    ap.y = 12;
    ap.insetX = 6;
    ap.insetY = 4;
    ap.bgX = 200;
    ap.bgY = 12;
    CTgxCtrlAmtKnob amt;
    ASSERT_TRUE(amt.Create(&ap, 0, 0));
    amt.SetValue(20, false);
    const int32_t lo[2] = {0, -30}, hi[2] = {2, 35}, a0[2] = {1, 0}, a1[2] = {3, 20};
    for (const int32_t* r : {lo, hi, a0, a1})
        amt.SetText(r, false);

    CTgxBmp lit;
    std::vector<uint32_t> px(150 * 8);
    for (int x = 0; x < 150; ++x)
        for (int y = 0; y < 8; ++y)
            px[y * 150 + x] = x < 110 ? 0xFF30D060u : (x < 135 ? 0xFFE0C030u : 0xFFE04030u);
    SetPixels(lit, 150, 8, px);
    TgxVuMeterParam mp;
    mp.x = 20;
    mp.y = 90;
    mp.meter = &lit;
    mp.background = &panel;
    mp.bgX = 20;
    mp.bgY = 90;
    CTgxCtrlHorizontalVuMeter meter;
    ASSERT_TRUE(meter.Create(&mp, 0, 0));
    meter.SetLevel(0.5f, false);
    meter.Tick(200);

    TgxEqGraphParam gp;
    gp.x = 20;
    gp.y = 120;
    gp.w = 240;
    gp.h = 100;
    gp.bandCount = 2;
    gp.background = &panel;
    gp.bgX = 20;
    gp.bgY = 120;
    CTgxCtrlEqGraph graph;
    ASSERT_TRUE(graph.Create(&gp, 0, 0));
    const TgxValueData rate{4, 0, {48000.0f}}, f0{0, 0, {200.0f}}, g0{2, 0, {9.0f}}, f1{0, 1, {3000.0f}},
        g1{2, 1, {-12.0f}}, sel{5, 1, {}};
    for (const TgxValueData& d : {rate, Peak(0, 200, 1.0f, 9.0f, 48000), Peak(1, 3000, 2.0f, -12.0f, 48000), f0, g0,
                                  f1, g1, sel})
        graph.SetText(&d, false);

    TgxMTapParam tp;
    tp.x = 280;
    tp.y = 150;
    tp.tapCount = 4;
    tp.background = &panel;
    tp.bgX = 280;
    tp.bgY = 150;
    CTgxCtrlMTap taps;
    ASSERT_TRUE(taps.Create(&tp, 0, 0));
    for (int i = 0; i < 4; ++i)
    {
        const TgxValueData d{2, i, {0.15f + 0.23f * i, 0.2f + 0.25f * i}};
        taps.SetText(&d, false);
    }
    const TgxValueData select{3, 2, {}};
    taps.SetText(&select, false);

    for (CTgxControl* c : std::initializer_list<CTgxControl*>{&knobs[0], &knobs[1], &knobs[2], &amt, &meter, &graph,
                                                             &taps})
        bench.Place(c);
    // The graph's curve crosses its handles' heights near the bands' gains.
    EXPECT_NEAR(graph.Response(200.0f, false), 9.0f, 0.1f);
    EXPECT_NEAR(graph.Response(3000.0f, false), -12.0f, 0.1f);
    WriteScreenshot(bench.Image(), "framework_value_controls.png");
}

}  // namespace
