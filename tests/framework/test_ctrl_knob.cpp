// Knobs: the three drag modes as gesture tables (press, drags with and
// without Shift, Alt, Ctrl+click defaults, double-clicks, the mouse wheel),
// the arc and its gap, the frame a value shows (with a minimum other than 0
// and with degenerate strips), the amount knob's ring and the select knob.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/TgxCtrlKnob.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using Events = std::vector<std::string>;

constexpr float kPi = 3.14159265f;

// Restores the process-wide knob mode after a test.
struct KnobModeScope
{
    // The current mode is read before the new one is set, so the destructor puts back whatever was
    // in force; since the mode is shared by the whole process, this keeps one case's mode from
    // leaking into the next, even when an assertion ends a case early.
    explicit KnobModeScope(int32_t mode) : previous(TgxGetKnobMode()) { TgxSetKnobMode(mode); }
    ~KnobModeScope() { TgxSetKnobMode(previous); }
    int32_t previous;
};

// A 40 x 40 knob of 11 frames over 0..100 at (30, 40).
struct KnobFixture : ::testing::Test
{
    // Eleven frames over 0..100 give one frame per ten values, so 9 shows frame 0 and 10 shows
    // frame 1 in the frame table below.
    void SetUp() override
    {
        MakeStrip(strip, 40, 40, 11);
        param.x = 30;
        param.y = 40;
        param.strip = &strip;
        param.frames = 11;
        param.min = 0;
        param.max = 100;
        param.step = 1;
    }
    CTgxBmp strip;
    TgxKnobParam param;
};

// The control-local point at `deg` degrees (counter-clockwise from 3 o'clock)
// and 15 pixels from the centre of a 40 x 40 knob.
Gesture At(char what, float deg, int modifiers = 0)
{
    // y is subtracted because pixel rows grow downward: 0 degrees gives (35, 20) and 90 degrees
    // gives (20, 5), the top of the knob that several cases press.
    const float a = deg * kPi / 180.0f;
    return Gesture{what, int(std::lround(20 + 15 * std::cos(a))), int(std::lround(20 - 15 * std::sin(a))), modifiers};
}

TEST(TgxKnobArc, PositionAlongTheDefaultArcAndItsGap)
{
    // 246 degrees clockwise through 312: the gap from 246 to 294 splits at 270.
    const float start = 4.2935100f, sweep = -5.4454274f;
    struct Case
    {
        float deg, position;
    };
    // Worked: 90 degrees lies 156 degrees clockwise from 246, and 156 / 312 is 0.5; 300 degrees
    // lies 246 + 60 = 306 degrees along. Points in the 48-degree gap go to the nearer end, which
    // is why 269 gives 0 and 271 gives 1.
    const Case cases[] = {
        {90.0f, 0.5f},     {246.0f, 0.0f}, {250.0f, 0.0f}, {269.0f, 0.0f}, {271.0f, 1.0f},
        {290.0f, 1.0f},    {294.0f, 1.0f}, {0.0f, 246.0f / 312.0f},        {180.0f, 66.0f / 312.0f},
        {300.0f, 306.0f / 312.0f},
    };
    for (const Case& c : cases)
    {
        const float a = c.deg * kPi / 180.0f;
        // A point far out, so that rounding to pixels moves the angle little.
        const int x = int(std::lround(1000 + 900 * std::cos(a)));
        const int y = int(std::lround(1000 - 900 * std::sin(a)));
        // At radius 900 one pixel is about a sixteenth of a degree, roughly 0.0002 of the
        // 312-degree arc, well inside the 0.002 tolerance.
        EXPECT_NEAR(TgxArcPosition(x, y, 2000, 2000, start, sweep), c.position, 0.002f) << c.deg;
    }
    // A counter-clockwise arc: from 0 through 90 degrees.
    EXPECT_NEAR(TgxArcPosition(1900, 1000, 2000, 2000, 0.0f, kPi / 2), 0.0f, 1e-5f);
    EXPECT_NEAR(TgxArcPosition(1000, 100, 2000, 2000, 0.0f, kPi / 2), 1.0f, 1e-5f);
    // (1636, 364) lies 636 pixels right of and 636 above the centre, so at 45 degrees, halfway
    // along a 90-degree arc.
    EXPECT_NEAR(TgxArcPosition(1636, 364, 2000, 2000, 0.0f, kPi / 2), 0.5f, 0.002f);
    // The other 270 degrees are the gap: 180 is 90 degrees past the end but 180 from the start,
    // and 270 is 90 before the start but 180 from the end.
    EXPECT_EQ(TgxArcPosition(100, 1000, 2000, 2000, 0.0f, kPi / 2), 1.0f);   // 180: nearer the end
    EXPECT_EQ(TgxArcPosition(1000, 1900, 2000, 2000, 0.0f, kPi / 2), 0.0f);  // 270: nearer the start
    // No arc at all answers without dividing by zero.
    EXPECT_TRUE(std::isfinite(TgxArcPosition(5, 5, 10, 10, 0.0f, 0.0f)));
}

// One row of the gesture table: mode goes to TgxSetKnobMode (the row names show 2 as linear, 0 as
// absolute, 1 as relative), value is what the owner sets first, step goes into param.step,
// hasDefault decides whether the bench offers 64 on Ctrl+click, and reports is the bench's record
// in order.
struct GestureCase
{
    const char* name;
    int32_t mode;
    int32_t value;
    int32_t step;
    bool hasDefault;
    std::vector<Gesture> steps;
    Events reports;
};

// In absolute mode the press at (20, 5) is the top, halfway along the arc, hence 50, and 0 degrees
// is 246/312 of the range, 78.8, reported as 78. Going from 300 to 250 leaves through the end, so
// the value holds at 100 and the moves on the start side at 240 and 200 report nothing. In
// relative mode the press reports no value, and turning clockwise from the top to (35, 15), about
// 72 of 300 degrees, adds about 24 to 50 for the reported 73.
TEST_F(KnobFixture, GesturesReportBeginValuesAndEndInEveryMode)
{
    // Traces: with Shift, 3 pixels up move 37 by 1 each to 40, then one unshifted pixel adds the
    // step of 10, giving 50. In the maximum row the drag to y -40 clamps at 100; y 0 and y 14
    // still lie past it (115 and 101) and report nothing, and y 16 is 4 pixels above the press, 95
    // + 4 = 99, so the overshoot has to be dragged back before values resume.
    const GestureCase cases[] = {
        {"linear: the press reports the value, one step per pixel, up increases", 2, 37, 10, false,
         {{'D', 20, 20}, {'M', 20, 19}, {'M', 20, 20}, {'M', 25, 20}, {'U', 20, 20}},
         {"Begin", "Value 37", "Value 40", "Value 30", "End"}},
        {"linear with Shift moves by 1, then snaps to the step", 2, 37, 10, false,
         {{'D', 20, 20}, {'M', 20, 17, kTgxModShift}, {'M', 20, 16}, {'U', 20, 16}},
         {"Begin", "Value 37", "Value 40", "Value 50", "End"}},
        {"linear past the maximum reports nothing until back in range", 2, 95, 1, false,
         {{'D', 20, 20}, {'M', 20, -40}, {'M', 20, 0}, {'M', 20, 14}, {'M', 20, 16}, {'U', 20, 26}},
         {"Begin", "Value 95", "Value 100", "Value 99", "End"}},
        {"absolute: the press takes the angle's value", 0, 0, 1, false,
         {{'D', 20, 5}, At('M', 0.0f), {'U', 20, 5}},
         {"Begin", "Value 50", "Value 78", "End"}},
        {"absolute: across the gap the value stays at the end it left", 0, 0, 1, false,
         {At('D', 300.0f), At('M', 250.0f), At('M', 240.0f), At('M', 200.0f), {'U', 0, 0}},
         {"Begin", "Value 97", "Value 100", "End"}},
        {"Alt swaps linear for circular", 2, 10, 1, false,
         {{'D', 20, 5, kTgxModAlt}, {'U', 20, 5}},
         {"Begin", "Value 50", "End"}},
        {"Alt swaps circular for linear", 0, 10, 1, false,
         {{'D', 20, 5, kTgxModAlt}, {'M', 20, 3}, {'U', 20, 5}},
         {"Begin", "Value 10", "Value 12", "End"}},
        {"relative: turning moves the value, one turn of 300 degrees covers the range", 1, 50, 1, false,
         {{'D', 20, 5}, {'M', 35, 15}, {'M', 20, 5}, {'U', 20, 5}},
         {"Begin", "Value 73", "Value 50", "End"}},
        {"Ctrl+click reports the default and drags on from it", 2, 10, 1, true,
         {{'D', 20, 20, kTgxModCtrl}, {'M', 20, 19}, {'U', 20, 19}},
         {"Begin", "Value 64", "Value 65", "End"}},
        {"Ctrl+click in absolute mode reports the default, not the angle", 0, 10, 1, true,
         {{'D', 20, 5, kTgxModCtrl}, {'U', 20, 5}},
         {"Begin", "Value 64", "End"}},
        {"Ctrl+click without a default is a plain press", 2, 10, 1, false,
         {{'D', 20, 20, kTgxModCtrl}, {'U', 20, 20}},
         {"Begin", "Value 10", "End"}},
        {"a double-click acts as a press", 2, 10, 1, false,
         {{'D', 20, 20}, {'U', 20, 20}, {'C', 20, 20}, {'U', 20, 20}},
         {"Begin", "Value 10", "End", "Begin", "Value 10", "End"}},
        {"the wheel moves by the step, with Shift by 1, each notch a gesture", 2, 50, 10, false,
         {{'W', 20, 20, 0, 120}, {'W', 20, 20, kTgxModShift, -240}},
         {"Begin", "Value 60", "End", "Begin", "Value 48", "End"}},
        {"the right button goes to the hook", 2, 50, 1, false, {{'R', 3, 4}}, {"Right 3,4"}},
    };
    for (const GestureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh mode scope, bench and knob per row keep capture, reports and mode from carrying
        // over; the scope is declared first, so it is destroyed last.
        KnobModeScope mode(c.mode);
        ControlBench bench;
        CTgxCtrlKnob knob;
        param.step = c.step;
        ASSERT_TRUE(knob.Create(&param, FourCc("knob"), 3));
        bench.reports.hasDefault = c.hasDefault;
        bench.reports.defaultValue = 64;
        // Reports do not change what the knob holds, so in the wheel row the Shift pair of notches
        // starts again from 50, not 60, and reports 50 - 2 = 48.
        knob.SetValue(c.value, false);
        bench.Place(&knob);
        bench.Run(&knob, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
        // After each row's last step the knob must not hold the mouse; the right-click row, which
        // has no release, must not take it at all.
        EXPECT_FALSE(CTgxMouse::IsCaptureTarget(&knob));
        // The knob shows only what its owner set (or the default it reported).
        EXPECT_EQ(knob.GetValue(), c.hasDefault && (c.steps[0].modifiers & kTgxModCtrl) ? 64 : c.value);
    }
}

// At the maximum an upward notch reports nothing, not even Begin and End; with mouseDownAnswer set
// the hook takes the press, so the drag after it reports nothing and takes no capture.
TEST_F(KnobFixture, TheWheelAtALimitAndAHookThatTakesThePressReportNothing)
{
    ControlBench bench;
    CTgxCtrlKnob knob;
    ASSERT_TRUE(knob.Create(&param, 0, 0));
    knob.SetValue(100, false);
    bench.Place(&knob);
    bench.Run(&knob, {{'W', 5, 5, 0, 120}});
    EXPECT_TRUE(bench.reports.Take().empty());
    bench.reports.mouseDownAnswer = true;
    bench.Run(&knob, {{'D', 5, 5}, {'M', 5, 0}, {'U', 5, 0}});
    EXPECT_TRUE(bench.reports.Take().empty());
    EXPECT_FALSE(CTgxMouse::IsCaptureTarget(&knob));
}

// The table fits (value - min) * (frames - 1) / (max - min) rounded down: 9 in 0..100 is 0.9,
// frame 0, and 0 in -50..50 is 50 * 10 / 100 = 5. The last three rows (an empty range, one frame,
// no frames) all give frame 0.
TEST_F(KnobFixture, FrameFollowsThePlaceOfTheValueInItsRange)
{
    struct Case
    {
        int32_t min, max, frames, value, frame;
    };
    const Case cases[] = {
        {0, 100, 11, 0, 0},    {0, 100, 11, 100, 10},  {0, 100, 11, 50, 5},  {0, 100, 11, 9, 0},
        {0, 100, 11, 10, 1},   {10, 110, 11, 10, 0},   {10, 110, 11, 110, 10}, {10, 110, 11, 60, 5},
        {-50, 50, 11, -50, 0}, {-50, 50, 11, 0, 5},    {-50, 50, 11, 50, 10},
        {0, 1, 2, 0, 0},       {0, 1, 2, 1, 1},        // two frames: off and on
        {0, 0, 11, 0, 0},      {0, 100, 1, 100, 0},    {0, 100, 0, 100, 0},  // guards
    };
    for (const Case& c : cases)
    {
        CTgxCtrlKnob knob;
        param.min = c.min;
        param.max = c.max;
        param.frames = c.frames;
        param.h = 40;
        ASSERT_TRUE(knob.Create(&param, 0, 0));
        knob.SetValue(c.value, false);
        // FrameOf is given GetValue rather than c.value, so the frame is checked for the value
        // after the knob's clamping.
        EXPECT_EQ(knob.FrameOf(knob.GetValue()), c.frame) << c.min << ".." << c.max << " /" << c.frames << " "
                                                            << c.value;
    }
}

// The 40 x 40 frame placed at (30, 40) gives the rect from 30, 40 to 70, 80; 60 in 10..110 is
// halfway, frame 5.
TEST_F(KnobFixture, PictureShowsTheFrameOverTheBackgroundAndSetValueClamps)
{
    ControlBench bench;
    CTgxBmp background;
    SetPixels(background, 1, 1, {0xFF00FF00u});
    CTgxCtrlKnob knob;
    param.min = 10;
    param.max = 110;
    ASSERT_TRUE(knob.Create(&param, 0, 0));
    EXPECT_EQ(knob.m_rect, (TgxRect{30, 40, 70, 80}));
    EXPECT_EQ(knob.GetValue(), 10);  // clamped into the range at creation
    bench.Place(&knob);
    EXPECT_EQ(bench.FrameAt(&knob, 20, 20), 0);
    // Passing true repaints at once, so (60 - 10) * 10 / 100 = 5 is on screen straight away.
    knob.SetValue(60, true);
    EXPECT_EQ(bench.FrameAt(&knob, 20, 20), 5);
    knob.SetValue(1000, false);  // clamped, but no repaint asked
    EXPECT_EQ(knob.GetValue(), 110);
    EXPECT_EQ(bench.FrameAt(&knob, 20, 20), 5);
    // Refresh paints the stored value, 110, the top of the range, which is the last frame.
    knob.Refresh(true, false);
    EXPECT_EQ(bench.FrameAt(&knob, 20, 20), 10);
    knob.SetValue(-7, true);
    EXPECT_EQ(knob.GetValue(), 10);

    // A missing block or strip creates nothing.
    CTgxCtrlKnob bad;
    EXPECT_FALSE(bad.Create(nullptr, 0, 0));
    param.strip = nullptr;
    EXPECT_FALSE(bad.Create(&param, 0, 0));
    EXPECT_FALSE(bad.IsCreated());
}

// Records the arcs drawn.
class ArcRecorder : public CTgxOffscreenContext
{
public:
    ArcRecorder() : CTgxOffscreenContext(200, 200) {}
    struct Arc
    {
        float cx, cy, r, start, sweep, pen;
        uint32_t colour;
    };
    // Pen width and colour are read as each arc is drawn, so the record holds what the knob set
    // for that arc; the base call still paints, which lets the test read the knob picture from the
    // same bitmap afterwards.
    void DrawArc(float cx, float cy, float r, float start, float sweep) override
    {
        arcs.push_back({cx, cy, r, start, sweep, GetPenWidth(), GetPenColour()});
        CTgxOffscreenContext::DrawArc(cx, cy, r, start, sweep);
    }
    std::vector<Arc> arcs;
};

TEST_F(KnobFixture, AmountKnobDrawsThreeArcsAroundTheInsetKnob)
{
    CTgxCtrlAmtKnob knob;
    TgxAmtKnobParam amt;
    // Copies the fixture's knob fields into the base part of the amount block; position and insets
    // are then overridden.
    static_cast<TgxKnobParam&>(amt) = param;
    amt.x = 10;
    amt.y = 10;
    amt.insetX = 3;
    amt.insetY = 5;
    ASSERT_TRUE(knob.Create(&amt, FourCc("amtk"), 0));
    // The 40 x 40 frame grows by twice each inset: 40 + 2 * 3 = 46 wide and 40 + 2 * 5 = 50 tall,
    // hence 56 and 60.
    EXPECT_EQ(knob.m_rect, (TgxRect{10, 10, 56, 60}));  // grown by the insets
    EXPECT_EQ(knob.m_colourA, 0xFFA8B5ECu);
    EXPECT_EQ(knob.m_colourB, 0xFF2965D4u);
    // With no text set, the four ring values start as min, middle, max and middle again of 0..100.
    EXPECT_EQ(knob.GetRingValue(0), 0);
    EXPECT_EQ(knob.GetRingValue(1), 50);
    EXPECT_EQ(knob.GetRingValue(2), 100);
    EXPECT_EQ(knob.GetRingValue(3), 50);

    // Each pair is a ring index and a value: index 0 becomes 20 and index 3 becomes 125, while
    // index 4 and a null pointer change nothing, as the three arcs below show.
    const int32_t lowEnd[2] = {0, 20};
    const int32_t amountEnd[2] = {3, 125};  // beyond the maximum: the arc runs on
    const int32_t ignored[2] = {4, 1};
    knob.SetText(lowEnd, false);
    knob.SetText(amountEnd, false);
    knob.SetText(ignored, false);
    knob.SetText(nullptr, false);
    // 100 is the maximum, so the picture at the inset shows frame 10.
    knob.SetValue(100, false);
    knob.Show(false);
    ArcRecorder ctx;
    knob.Draw(&ctx);
    ASSERT_EQ(ctx.arcs.size(), 3u);
    const float deg = kPi / 180.0f;
    struct Expect
    {
        float start, sweep;
        uint32_t colour;
    };
    // The range spans 300 degrees from 240, so a value v starts at 240 - 3v and runs 3 degrees a
    // unit: 20..100 gives start 180, sweep 240, and 50..125 gives start 90, sweep 225, past the
    // range's end. The outer two use m_colourB, the middle one m_colourA.
    const Expect expected[] = {
        {240 * deg, 300 * deg, 0xFF2965D4u},  // the whole range: 240 down to -60 degrees
        {180 * deg, 240 * deg, 0xFFA8B5ECu},  // 20 .. 100
        {90 * deg, 225 * deg, 0xFF2965D4u},   // 50 .. 125
    };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(ctx.arcs[i].cx, 40.0f);
        EXPECT_FLOAT_EQ(ctx.arcs[i].cy, 36.0f);
        EXPECT_FLOAT_EQ(ctx.arcs[i].r, 24.0f);
        EXPECT_FLOAT_EQ(ctx.arcs[i].pen, 6.0f);
        EXPECT_NEAR(ctx.arcs[i].start, expected[i].start, 1e-5f) << i;
        EXPECT_NEAR(ctx.arcs[i].sweep, expected[i].sweep, 1e-5f) << i;
        EXPECT_EQ(ctx.arcs[i].colour, expected[i].colour) << i;
    }
    // The knob picture sits at the inset, showing the last frame.
    EXPECT_EQ(FrameOfPixel(PixelAt(*ctx.GetBitmap(), 10 + 3 + 20, 10 + 5 + 20)), 10);

    // An empty range draws no ring rather than dividing by zero.
    CTgxCtrlAmtKnob flat;
    amt.max = 0;
    ASSERT_TRUE(flat.Create(&amt, 0, 0));
    flat.Show(false);
    ArcRecorder flatCtx;
    flat.Draw(&flatCtx);
    EXPECT_TRUE(flatCtx.arcs.empty());
}

// The results fit int(position * count - 0.1) clamped into base .. base + count - 1: 0.21 * 5 -
// 0.1 is 0.95, truncated to 0, and 0.0 gives -0.1, which truncates to 0, not -1. A NaN position or
// a count of 0 gives the base.
TEST(TgxSelectKnob, PositionAndIndexConversions)
{
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(0.5f, 5, 0), 2);  // int(2.5 - 0.1)
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(1.0f, 5, 0), 4);
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(0.0f, 5, 0), 0);
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(0.21f, 5, 0), 0);  // int(1.05 - 0.1) = 0
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(0.23f, 5, 0), 1);
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(7.0f, 5, 10), 14);
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(-3.0f, 5, 10), 10);
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(NAN, 5, 0), 0);
    EXPECT_EQ(CTgxCtrlSelectKnob::PositionToIndex(0.5f, 0, 3), 3);
    // IndexToPosition fits (index - base) / (count - 1) clamped to 0..1: 12 with base 10 is 2 / 4
    // = 0.5, 9 clamps to 1, and a single position gives 0 rather than dividing by zero.
    EXPECT_FLOAT_EQ(CTgxCtrlSelectKnob::IndexToPosition(2, 5, 0), 0.5f);
    EXPECT_FLOAT_EQ(CTgxCtrlSelectKnob::IndexToPosition(9, 5, 0), 1.0f);
    EXPECT_FLOAT_EQ(CTgxCtrlSelectKnob::IndexToPosition(12, 5, 10), 0.5f);
    EXPECT_FLOAT_EQ(CTgxCtrlSelectKnob::IndexToPosition(3, 1, 0), 0.0f);
}

TEST(TgxSelectKnob, GesturesInEveryModeAndThePictureOfThePosition)
{
    CTgxBmp strip;
    MakeStrip(strip, 40, 40, 5);
    TgxSelectKnobParam p;
    p.x = 50;
    p.y = 60;
    p.strip = &strip;
    p.positions = 5;
    p.pixelsPerStep = 10;
    p.startDeg = 225.0f;
    p.sweepDeg = -270.0f;  // 225 clockwise to -45
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t value;
        std::vector<Gesture> steps;
        Events reports;
    };
    // The linear drag to y -40 clamps at index 4. In absolute mode the top is 135 of 270 degrees,
    // 0.5, index 2, and 45 degrees is 180 / 270, int(3.33 - 0.1) = 3. The wheel row starts at the
    // last index, so the upward notch reports nothing and only the downward one steps to 3.
    const Case cases[] = {
        {"linear: ten pixels a position", 2, 2,
         {{'D', 20, 20}, {'M', 20, 15}, {'M', 20, 16}, {'M', 20, -40}, {'U', 0, 0}},
         {"Begin", "Value 3", "Value 4", "End"}},
        {"absolute: the position under the pointer", 0, 0,
         {{'D', 20, 5}, At('M', 45.0f), At('M', 250.0f), {'U', 0, 0}},
         {"Begin", "Value 2", "Value 3", "Value 4", "End"}},
        {"relative: a turn steps through the positions", 1, 2,
         {{'D', 20, 5}, {'M', 35, 20}, {'U', 0, 0}},
         {"Begin", "Value 3", "End"}},
        {"the wheel steps one position a notch", 2, 4,
         {{'W', 5, 5, 0, 120}, {'W', 5, 5, 0, -120}},
         {"Begin", "Value 3", "End"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KnobModeScope mode(c.mode);
        ControlBench bench;
        CTgxCtrlSelectKnob knob;
        ASSERT_TRUE(knob.Create(&p, FourCc("selk"), 0));
        // The highest value is the last index, 5 - 1 = 4; with five frames for five positions, the
        // frame checked below equals the value.
        EXPECT_EQ(knob.GetMax(), 4);
        knob.SetValue(c.value, false);
        bench.Place(&knob);
        EXPECT_EQ(bench.FrameAt(&knob, 20, 20), c.value);
        bench.Run(&knob, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
    }
    CTgxCtrlSelectKnob bad;
    p.strip = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
}

}  // namespace
