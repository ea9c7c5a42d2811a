// The on-screen keyboard (segment and note tables, glides, the span it
// recomposes), the multi-tap editor (fractions, picks, drags) and the EQ
// graph's axes, handles, drags and curve.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/TgxCtrlEqGraph.h"
#include "framework/TgxCtrlKeyboard.h"
#include "framework/TgxCtrlMTap.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using Events = std::vector<std::string>;

std::string ValueText(const void* data)
{
    const auto* d = static_cast<const TgxValueData*>(data);
    char text[96];
    std::snprintf(text, sizeof text, "%d %d %.3f %.3f", d->kind, d->index, d->value[0], d->value[1]);
    return text;
}

// Eight keys of 10 pixels over 80 x 20, one segment each; a keys bitmap of
// eight rows whose pixels carry the row (state) number.
struct KeyboardFixture : ::testing::Test
{
    // Each key is 10 pixels wide, so the pixel column x belongs to key x / 10. For example, x = 35
    // is key 3.
    void SetUp() override
    {
        MakeStrip(keys, 80, 20, 8);
        for (int i = 0; i < 8; ++i)
        {
            segments[i] = TgxRect{i * 10, 0, i * 10 + 10, 20};
            notes[i] = TgxKeyboardNote{i, -1, 1, 0};
        }
        notes[3] = TgxKeyboardNote{3, -1, 2, 0};   // lights bit 1 of segment 3
        notes[6] = TgxKeyboardNote{5, 6, 4, 0};    // two segments
        notes[7] = TgxKeyboardNote{99, -7, 1, 0};  // a table fault: segments out of range
        // Rows 0 to 14 carry the key index and rows 15 to 19 carry 255, which the tests treat as
        // no key, so a point such as (5, 17) lies off the keys while still inside the control.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 80; ++x)
                map[y * 80 + x] = uint8_t(y < 15 ? x / 10 : 255);  // the bottom strip is no key
        // The control sits at (20, 30), which is why its rectangle is expected to be {20, 30, 100,
        // 50}.
        p.x = 20;
        p.y = 30;
        p.m_pBmpKeys = &keys;
        p.noteCount = 8;
        p.segmentCount = 8;
        p.segments = segments;
        p.notes = notes;
        p.keyMap = map;
        // Key index i reports note 60 + i, so a press at x = 15 (key 1) reports 61.
        p.baseNote = 60;
    }
    CTgxBmp keys;
    TgxRect segments[8];
    TgxKeyboardNote notes[8];
    uint8_t map[80 * 20];
    TgxKeyboardParam p;
};

TEST_F(KeyboardFixture, PressesAndGlidesReportNotesInLegatoOrder)
{
    struct Case
    {
        const char* name;
        std::vector<Gesture> steps;
        Events reports;
    };
    // In the off-keys case, pressing at (5, 5) sounds 60, moving to (5, 17) reaches 255 and only
    // stops 60, (5, 40) is outside, and (25, 5) sounds 62. The release at x = 200 then stops 62. A
    // double-click at (75, 0) lands on key 7 and reports 67 even though the note table's entry 7
    // is faulty.
    const Case cases[] = {
        {"press and release", {{'D', 15, 5}, {'U', 15, 5}}, {"Begin", "Press 61", "Value 61", "End"}},
        {"a glide sounds the new key before it stops the old one",
         {{'D', 5, 5}, {'M', 8, 5}, {'M', 12, 5}, {'U', 12, 5}},
         {"Begin", "Press 60", "Press 61", "Value 60", "Value 61", "End"}},
        {"off the keys only stops, back on sounds again",
         {{'D', 5, 5}, {'M', 5, 17}, {'M', 5, 40}, {'M', 25, 5}, {'U', 200, 5}},
         {"Begin", "Press 60", "Value 60", "Press 62", "Value 62", "End"}},
        {"a press on no key reports none", {{'D', 5, 17}, {'U', 5, 17}}, {"End"}},
        {"a double-click is a press", {{'C', 75, 0}, {'U', 75, 0}}, {"Begin", "Press 67", "Value 67", "End"}},
    };
    // Each case gets a fresh bench and keyboard, so no reports or held key carry over; after every
    // release no key is current.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlBench bench;
        CTgxCtrlKeyboard kb;
        ASSERT_TRUE(kb.Create(&p, FourCc("keyb"), 0));
        EXPECT_EQ(kb.m_rect, (TgxRect{20, 30, 100, 50}));
        bench.Place(&kb);
        bench.Run(&kb, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
        EXPECT_EQ(kb.GetCurrentKey(), CTgxCtrlKeyboard::kNoKey);
    }
    // Without a key map the callback finds the key; without either, nothing.
    ControlBench bench;
    CTgxCtrlKeyboard kb;
    // With neither a key map nor a callback, the press finds no key, and only the end of the edit
    // is reported.
    p.keyMap = nullptr;
    ASSERT_TRUE(kb.Create(&p, 0, 0));
    bench.Place(&kb);
    bench.Run(&kb, {{'D', 5, 5}, {'U', 5, 5}});
    EXPECT_EQ(bench.reports.Take(), (Events{"End"}));
    // The callback receives control-local points: x below 40 is key 2 and anything else is no key.
    // Moving to x = 50 therefore stops 62 without sounding another note.
    kb.SetCallback([](int32_t x, int32_t) { return x < 40 ? 2 : 255; });
    bench.Run(&kb, {{'D', 5, 5}, {'M', 50, 5}, {'U', 50, 5}});
    EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Press 62", "Value 62", "End"}));
    kb.TrackKeyAt(3, 3);
    EXPECT_EQ(kb.GetCurrentKey(), 2);
    kb.TrackKeyAt(-3, 3);  // outside: unchanged
    EXPECT_EQ(kb.GetCurrentKey(), 2);
}

TEST_F(KeyboardFixture, NotesLightTheirSegmentsAndOnlyTheChangedSpanIsRecomposed)
{
    ControlBench bench;
    CTgxCtrlKeyboard kb;
    ASSERT_TRUE(kb.Create(&p, 0, 0));
    bench.Place(&kb);
    // Before any change the span covers the whole 80 x 20 control, and segment 3 starts in state
    // 0.
    EXPECT_EQ(kb.GetChangedSpan(), (TgxRect{0, 0, 80, 20}));  // the first draw covers all
    EXPECT_EQ(bench.FrameAt(&kb, 35, 5), 0);

    bench.native.invalidated.clear();
    // The value is a note with the press bit. Note 63 minus base 60 selects note entry 3, which
    // lights bit 2 of segment 3.
    kb.SetValue((60 + 3) | kTgxPressBit, true);
    EXPECT_EQ(kb.SegmentState(3), 2);
    kb.Refresh(false, true);
    EXPECT_EQ(kb.GetChangedSpan(), (TgxRect{30, 0, 40, 20}));
    // The invalidated rectangle is the span {30, 0, 40, 20}, moved by the control's (20, 30) and
    // by the bench's further 10 across and 20 down.
    EXPECT_EQ(bench.native.invalidated, Rects({{10 + 20 + 30, 20 + 30, 10 + 20 + 40, 20 + 50}}));
    EXPECT_EQ(bench.FrameAt(&kb, 35, 5), 2);
    EXPECT_EQ(bench.FrameAt(&kb, 25, 5), 0);

    // Two notes on one segment show the OR of their bits; a note off clears only its own.
    notes[2] = TgxKeyboardNote{3, -1, 1, 0};
    kb.SetValue((60 + 2) | kTgxPressBit, true);
    EXPECT_EQ(bench.FrameAt(&kb, 35, 5), 3);
    kb.SetValue(60 + 3, true);
    EXPECT_EQ(kb.SegmentState(3), 1);
    EXPECT_EQ(bench.FrameAt(&kb, 35, 5), 1);

    // A note over two segments lights both.
    kb.SetValue((60 + 6) | kTgxPressBit, true);
    EXPECT_EQ(kb.SegmentState(5), 4);
    EXPECT_EQ(kb.SegmentState(6), 4);
    kb.Refresh(false, false);
    EXPECT_EQ(kb.GetChangedSpan(), (TgxRect{50, 0, 70, 20}));

    // Notes outside the table and segments outside the segment table change nothing.
    for (int32_t note : {59, 68, 1000, -5, 60 + 7})
        kb.SetValue(note | kTgxPressBit, true);
    for (int32_t s = 0; s < 8; ++s)
        EXPECT_EQ(kb.SegmentState(s), s == 3 ? 1 : (s == 5 || s == 6 ? 4 : 0)) << s;
    // A segment number outside 0 to 7 reads as -1.
    EXPECT_EQ(kb.SegmentState(8), -1);
    EXPECT_EQ(kb.SegmentState(-1), -1);

    // A forced refresh draws every segment.
    kb.Refresh(true, false);
    EXPECT_EQ(kb.GetChangedSpan(), (TgxRect{0, 0, 80, 20}));

    // Creation fails without a parameter block or without a keys bitmap, and a failed Create
    // leaves the control uncreated.
    CTgxCtrlKeyboard bad;
    EXPECT_FALSE(bad.Create(nullptr, 0, 0));
    p.m_pBmpKeys = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
    EXPECT_FALSE(bad.IsCreated());
}

TEST(TgxMTap, FractionsOfPointsAndTapPositions)
{
    CTgxCtrlMTap tap;
    // Angle runs from 0 at the left end of the centre line through 0.5 straight up to 1 at the
    // right end. Radius maps the inner radius 10 to 0 and the outer radius 45 to 1.
    TgxMTapParam p;  // the defaults: 100 x 50, centre (50, 47), radii 10 .. 45
    p.tapCount = 3;
    ASSERT_TRUE(tap.Create(&p, FourCc("mtap"), 0));
    struct Case
    {
        float x, y, angle, radius;
    };
    // Worked examples: (50, 19.5) is 27.5 above the centre, and (27.5 - 10) / 35 = 0.5. (50, 37)
    // is exactly the inner radius, giving 0. The centre itself reads radius 0. (197, -100) is 147
    // right and 147 up, which is half way from straight up to the right, so its angle is 0.75.
    const Case cases[] = {
        {50, 2, 0.5f, 1.0f},  {95, 47, 1.0f, 1.0f}, {5, 47, 0.0f, 1.0f}, {50, 37, 0.5f, 0.0f},
        {95, 60, 1.0f, 1.0f},  // below the centre line: on it
        {50, 47, 0.5f, 0.0f},  {50, 19.5f, 0.5f, 0.5f}, {197, -100, 0.75f, 1.0f},
    };
    for (const Case& c : cases)
    {
        float a = -1, r = -1;
        tap.PointToTap(c.x, c.y, &a, &r);
        EXPECT_NEAR(a, c.angle, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(r, c.radius, 1e-3f) << c.x << "," << c.y;
    }
    float x = 0, y = 0;
    tap.GetTapPosition(0, &x, &y);  // (0.5, 0.5): straight up, half way out
    EXPECT_NEAR(x, 50.0f, 1e-4f);
    EXPECT_NEAR(y, 19.5f, 1e-4f);
    // All three taps start at the same default place, so the lowest index wins. Two pixels off
    // still picks a tap, but three pixels off is beyond the tap size.
    EXPECT_EQ(tap.NearestTap(50, 19.5f), 0);  // three taps at one place: the first
    EXPECT_EQ(tap.NearestTap(52, 19.5f), 0);
    EXPECT_EQ(tap.NearestTap(53, 19.5f), -1);  // beyond the tap size

    // The owner's records: a tap's fractions, a selection, and guards.
    const TgxValueData records[] = {
        {2, 1, {1.0f, 1.0f}}, {0, 2, {0.0f}}, {1, 2, {2.0f}}, {3, 2, {}},
        {2, 3, {0.1f, 0.1f}}, {2, -1, {0.1f, 0.1f}}, {0, 0, {NAN}}, {7, 0, {0.9f}},
    };
    for (const TgxValueData& d : records)
        tap.SetText(&d, false);
    tap.SetText(nullptr, true);
    ASSERT_EQ(tap.GetTaps().size(), 3u);
    EXPECT_FLOAT_EQ(tap.GetTaps()[0].angle, 0.5f);
    EXPECT_FLOAT_EQ(tap.GetTaps()[1].angle, 1.0f);
    EXPECT_FLOAT_EQ(tap.GetTaps()[2].angle, 0.0f);
    EXPECT_FLOAT_EQ(tap.GetTaps()[2].radius, 1.0f);  // kept within 0..1
    EXPECT_EQ(tap.GetSelectedTap(), 2);
    // Tap 1 at fractions (1, 1) lies on the outer radius at the right end of the centre line,
    // which is the point (95, 47).
    tap.GetTapPosition(1, &x, &y);
    EXPECT_NEAR(x, 95.0f, 1e-4f);
    EXPECT_NEAR(y, 47.0f, 1e-4f);

    // A ring without width divides by nothing.
    CTgxCtrlMTap flat;
    // When the inner and outer radii are equal the ring has no width, and the radius reads 1
    // instead of dividing by zero.
    p.outerRadius = p.innerRadius;
    ASSERT_TRUE(flat.Create(&p, 0, 0));
    float a = 0, r = 0;
    flat.PointToTap(50, 2, &a, &r);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FALSE(flat.Create(nullptr, 0, 0));
}

TEST(TgxMTap, PressPicksTheNearestTapAndDragsMoveIt)
{
    TgxMTapParam p;
    p.x = 30;
    p.y = 30;
    p.tapCount = 2;
    struct Case
    {
        const char* name;
        std::vector<Gesture> steps;
        int32_t value;
        Events reports;
    };
    // Gestures use control-local points; tap 0 sits at (50, 19.5). A press at (50, 22) reports
    // radius (25 - 10) / 35 = 0.429, and (50, 26) is 6.5 pixels away, too far to pick anything.
    // With Shift, the 10-pixel move counts as 1 pixel. Moving to y = -200 clamps the radius to 1.
    const Case cases[] = {
        {"a press near a tap reports the pointer's fractions", {{'D', 50, 22}, {'U', 50, 22}}, 0,
         {"Data 2 0 0.500 0.429"}},
        {"six pixels away picks nothing", {{'D', 50, 26}, {'M', 60, 26}, {'U', 60, 26}}, 0, {}},
        {"drags move the tap, a tenth with Shift, the fractions clamped",
         {{'D', 50, 19}, {'M', 60, 19, kTgxModShift}, {'M', 60, -200}, {'U', 0, 0}}, 0,
         {"Data 2 0 0.500 0.514", "Data 2 0 0.511 0.515", "Data 2 0 0.501 1.000"}},
        {"with a value set the end of a drag is reported", {{'D', 50, 19}, {'U', 50, 19}}, 1,
         {"Data 2 0 0.500 0.514", "Value 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlBench bench;
        bench.reports.dataText = ValueText;
        CTgxCtrlMTap tap;
        ASSERT_TRUE(tap.Create(&p, 0, 0));
        const TgxValueData moved{2, 1, {1.0f, 1.0f}};
        tap.SetText(&moved, false);
        // A nonzero value makes the release add a "Value" report after the data.
        tap.m_iValue = c.value;
        bench.Place(&tap);
        bench.Run(&tap, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
        EXPECT_EQ(tap.GetPickedTap(), -1);
        // The drag only reports; tap 0 keeps its angle because nothing here applies the reported
        // data.
        EXPECT_FLOAT_EQ(tap.GetTaps()[0].angle, 0.5f);  // only the owner moves taps
    }
}

// The defaults: 120 x 61, 16 Hz .. 24 kHz, -18 .. +18 dB.
TEST(TgxEqGraph, AxesHandlesAndTheFlatCurve)
{
    CTgxCtrlEqGraph g;
    TgxEqGraphParam p;
    ASSERT_TRUE(g.Create(&p, FourCc("eqgr"), 0));
    EXPECT_EQ(g.m_rect, (TgxRect{0, 0, 120, 61}));
    EXPECT_EQ(g.GetBands().size(), 4u);
    // The horizontal axis maps 0 to 16 Hz and 120 to 24 kHz. Frequencies outside that range, and
    // gains outside ±18 dB or NaN, map to -1.
    EXPECT_NEAR(g.XToFreq(0), 16.0f, 1e-3f);
    EXPECT_NEAR(g.XToFreq(120), 24000.0f, 0.5f);
    EXPECT_NEAR(g.FreqToX(16.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(g.FreqToX(24000.0f), 120.0f, 1e-3f);
    EXPECT_EQ(g.FreqToX(10.0f), -1.0f);
    EXPECT_EQ(g.FreqToX(30000.0f), -1.0f);
    // Zero gain sits at the vertical middle, 61 / 2 = 30.5, with +18 dB at the top.
    EXPECT_FLOAT_EQ(g.GainToY(0.0f), 30.5f);
    EXPECT_FLOAT_EQ(g.GainToY(18.0f), 0.0f);
    EXPECT_FLOAT_EQ(g.GainToY(-18.0f), 61.0f);
    EXPECT_EQ(g.GainToY(19.0f), -1.0f);
    EXPECT_EQ(g.GainToY(NAN), -1.0f);
    EXPECT_FLOAT_EQ(g.YToGain(30.5f), 0.0f);
    EXPECT_FLOAT_EQ(g.Response(1000.0f, false), 0.0f);  // flat bands
    // Band at 1 kHz: handle at x = FreqToX(1000).
    const int32_t hx = int32_t(g.FreqToX(1000.0f));
    EXPECT_EQ(g.BandAt(hx, 30), 0);
    EXPECT_EQ(g.BandAt(hx + 7, 30), -1);
    // Outside the view: handle at -1, still found there.
    const TgxValueData low{0, 1, {10.0f}};
    g.SetText(&low, false);
    EXPECT_EQ(g.BandAt(-1, 30), 1);
    // Guards on records.
    const TgxValueData records[] = {{0, 9, {100.0f}}, {0, -1, {100.0f}}, {2, 0, {NAN}},
                                    {3, 0, {1, 0, 0, INFINITY, 0}}, {4, 0, {-48000.0f}}, {4, 0, {48000.0f}}};
    for (const TgxValueData& d : records)
        g.SetText(&d, false);
    EXPECT_FLOAT_EQ(g.GetBands()[0].gain, 0.0f);
    EXPECT_FLOAT_EQ(g.GetBands()[0].a1, 0.0f);
    EXPECT_FLOAT_EQ(g.GetSampleRate(), 48000.0f);
    EXPECT_FALSE(g.Create(nullptr, 0, 0));
}

TEST(TgxEqGraph, PressAndDragsReportFrequencyGainAndQ)
{
    TgxEqGraphParam p;
    p.x = 40;
    p.y = 40;
    struct Case
    {
        const char* name;
        std::vector<Gesture> steps;
        Events reports;
    };
    CTgxCtrlEqGraph probe;
    ASSERT_TRUE(probe.Create(&p, 0, 0));
    // The handle column is taken from a separate probe with the same parameters. The expected
    // point uses y = 30, where the press lands, rather than the handle's 30.5.
    const int32_t hx = int32_t(probe.FreqToX(1000.0f));
    char at[64];
    std::snprintf(at, sizeof at, "Data 0 0 %.3f %.3f", probe.XToFreq(float(hx)), probe.YToGain(30.0f));
    // Alt drags report kind 1 with the Q. From a start of 3.35, ten pixels add one (4.35), Shift
    // makes ten pixels add a tenth (4.45), and 380 more pixels stop at 10. Dragging far up and
    // left reports this band's lowest frequency of 20 Hz and the top gain of 18 dB.
    const Case cases[] = {
        {"a press on a handle reports its point", {{'D', hx, 30, 0}, {'U', hx, 30}}, {at}},
        {"seven pixels to the right picks nothing", {{'D', hx + 7, 30}, {'M', hx, 30}, {'U', hx, 30}}, {}},
        {"Alt drags the Q: ten pixels a whole Q, a tenth of it with Shift",
         {{'D', hx, 30}, {'M', hx + 10, 30, kTgxModAlt}, {'M', hx + 20, 30, kTgxModAlt | kTgxModShift},
          {'M', hx + 400, 30, kTgxModAlt}, {'U', 0, 0}},
         {at, "Data 1 0 4.350 0.000", "Data 1 0 4.450 0.000", "Data 1 0 10.000 0.000"}},
        {"past the left edge the band's lowest frequency; past the top its highest gain",
         {{'D', hx, 30}, {'M', -500, -300}, {'U', 0, 0}}, {at, "Data 0 0 20.000 18.000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlBench bench;
        bench.reports.dataText = ValueText;
        CTgxCtrlEqGraph g;
        ASSERT_TRUE(g.Create(&p, 0, 0));
        bench.Place(&g);
        bench.Run(&g, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
        // After every release no band remains picked.
        EXPECT_EQ(g.GetPickedBand(), -1);
    }
}

}  // namespace
