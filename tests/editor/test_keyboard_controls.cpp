// The keyboards and the controller display: the 88-key geometry over its
// whole picture and no further, its agreement with the segment and note
// tables of the picture, glide order per mode; the chord keyboard's hit,
// highlight and cover rectangles and base-shift limits; the controller
// display's blink timeline under an injected clock (its ticks).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor/keyboard_controls.h"
#include "tests/editor/draw_recorder.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using namespace trov::z7163;
using namespace VQ6;
using Events = std::vector<std::string>;

// Tests compare against this value wherever a point lies on no key; the chord keyboard below gives
// the same answer for points off its keys and for notes above 127.
constexpr int32_t kNone = CTgxCtrlKeyboard::kNoKey;

// ---------------------------------------------------------------- 88 keys

TEST(VQ6Keyboard, GeometryTable)
{
    struct Case
    {
        int32_t x, y, key;
    };
    // Each case gives a point and the key index expected there. At y 10, x 25 is key 0 and x 27 is
    // key 1, but x 26 is key 1 at y 96 and key 0 at y 97, so the black key ends at row 96. Offsets
    // of the form 60 + n * 210 step one octave of seven 30-pixel segments. Key 87 still answers at
    // (1559, 149), and anything at x 1560, at y 150 or at negative coordinates gives kNone.
    const Case cases[] = {
        {75, 50, 3},    {80, 50, 4},   {80, 120, 3},   {27, 10, 1},     {26, 96, 1},    {41, 96, 1},
        {42, 10, 2},    {25, 10, 0},   {26, 97, 0},    {29, 140, 0},    {30, 140, 2},   {59, 0, 2},
        {60 + 3 * 210 + 108, 50, 45},  {60 + 3 * 210 + 107, 50, 44},    {60 + 209, 149, 14},
        {1529, 10, 86}, {1530, 0, 87}, {1540, 10, 87}, {1559, 149, 87}, {1560, 0, kNone}, {0, 150, kNone},
        {-1, 10, kNone}, {10, -1, kNone}, {10, 160, kNone}, {2000, 10, kNone},
    };
    // The streamed point names the failing case, because the table shares one EXPECT.
    for (const Case& c : cases)
        EXPECT_EQ(KeyboardKeyAt(c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST(VQ6Keyboard, EveryPointOfThePictureHitsAKeyWhoseSegmentsCoverIt)
{
    const auto& notes = KeyboardNotes();
    const auto& segments = KeyboardSegments();
    std::set<int32_t> hit;
    // Every pixel of the picture is probed, so a gap or an off-by-one edge anywhere in the
    // geometry fails here.
    for (int32_t y = 0; y < kKeyboardHeight; ++y)
        for (int32_t x = 0; x < kKeyboardWidth; ++x)
        {
            const int32_t key = KeyboardKeyAt(x, y);
            // ASSERT rather than EXPECT: one bad row would otherwise flood the output with
            // thousands of failures across the pixel scan.
            ASSERT_GE(key, 0) << x << "," << y;
            ASSERT_LT(key, kKeyboardKeys) << x << "," << y;
            hit.insert(key);
            // The key lights the column the point lies in.
            const TgxKeyboardNote& n = notes[size_t(key)];
            const int32_t column = x / 30;
            EXPECT_TRUE(n.firstSegment == column || n.secondSegment == column) << x << "," << y << " key " << key;
            ASSERT_EQ(segments[size_t(column)].left, 30 * column);
        }
    EXPECT_EQ(hit.size(), size_t(kKeyboardKeys));
    // In every segment the keys that light it use different state bits, so
    // one row of the picture can show any of them lit alone or together.
    for (int32_t s = 0; s < kKeyboardWhiteKeys; ++s)
    {
        // Accumulates the state bits of every key drawn in segment s; a bit already set means two
        // keys would share one row of the picture.
        int32_t bits = 0;
        for (const TgxKeyboardNote& n : notes)
            if (n.firstSegment == s || n.secondSegment == s)
            {
                EXPECT_EQ(bits & n.stateBits, 0) << "segment " << s;
                bits |= n.stateBits;
            }
        // Bit 1 is each segment's own white key; a segment without it could never show its white
        // key lit.
        EXPECT_TRUE(bits & 1) << "segment " << s << " has its white key";
    }
}

// A keyboard at (0, 0) of the bench's layer on a picture of 1560 x (150 x 8), base note 21.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Builds eight frames of 1560 x 150 stacked; a segment's state picks the frame row to draw
        // from, as NotesLightTheirSegmentsInThePicturesRows checks.
        MakeStrip(keys, kKeyboardWidth, kKeyboardHeight, 8);
        param.m_pBmpKeys = &keys;
        param.segments = KeyboardSegments().data();
        param.segmentCount = kKeyboardWhiteKeys;
        param.notes = KeyboardNotes().data();
        param.noteCount = kKeyboardKeys;
        // Key index 0 is note 21, so key 3 reports note 24 and key 4 reports note 25 in the glide
        // cases.
        param.baseNote = 21;
        // The keyboard must be created before the bench places it.
        ASSERT_TRUE(keyboard.Create(&param, FourCc("kbd "), 0));
        bench.Place(&keyboard);
    }

    ControlBench bench;
    CTgxBmp keys;
    TgxKeyboardParam param;
    CVQ6CtrlKeyboard keyboard;
};

TEST_F(KeyboardTest, GlideOrderPerMode)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        std::vector<Gesture> steps;
        Events reports;
    };
    // Steps are gestures at points, and reports are the bench's notifications in order; "Value n"
    // follows the press of note n, and "Value" with no press bit releases it. In the glide cases
    // (75, 50) is key 3 = note 24 and (80, 50) is key 4 = note 25. (75, 200) is below the picture
    // and ends the note, and (20, 100) is key 0 = note 21.
    const Case cases[] = {
        {"a press and a release", 0, {{'D', 75, 50}, {'U', 75, 50}}, {"Begin", "Press 24", "Value 24", "End"}},
        {"mode 0: the new note, then the old one off", 0,
         {{'D', 75, 50}, {'M', 76, 60}, {'M', 80, 50}, {'U', 80, 50}},
         {"Begin", "Press 24", "Press 25", "Value 24", "Value 25", "End"}},
        {"mode 1: the old note off first", 1, {{'D', 75, 50}, {'M', 80, 50}, {'U', 80, 50}},
         {"Begin", "Press 24", "Value 24", "Press 25", "Value 25", "End"}},
        {"mode 2: the pressed note sounds until the release", 2, {{'D', 75, 50}, {'M', 80, 50}, {'U', 80, 50}},
         {"Begin", "Press 24", "Value 24", "End"}},
        {"leaving the keyboard ends the note; coming back plays again", 0,
         {{'D', 75, 50}, {'M', 75, 200}, {'M', 20, 100}, {'U', 20, 100}},
         {"Begin", "Press 24", "Value 24", "Press 21", "Value 21", "End"}},
        {"a double-click is a press", 0, {{'C', 27, 10}, {'U', 27, 10}}, {"Begin", "Press 22", "Value 22", "End"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one keyboard, and only the glide mode changes between them; each case
        // ends with a release so that the next starts with no key held.
        keyboard.m_iGlideMode = c.mode;
        bench.Run(&keyboard, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
    }
}

TEST_F(KeyboardTest, AKeyMapReplacesTheGeometry)
{
    // The map holds one byte per pixel in rows of kKeyboardWidth: every pixel maps to key 40
    // except (5, 10), which maps to key 7.
    std::vector<uint8_t> map(size_t(kKeyboardWidth) * kKeyboardHeight, 40);
    map[size_t(10) * kKeyboardWidth + 5] = 7;
    param.keyMap = map.data();
    CVQ6CtrlKeyboard mapped;
    ASSERT_TRUE(mapped.Create(&param, 0, 0));
    EXPECT_EQ(mapped.KeyUnder(5, 10), 7);
    EXPECT_EQ(mapped.KeyUnder(75, 50), 40);
    // Outside the picture a map gives kNone just as the geometry does.
    EXPECT_EQ(mapped.KeyUnder(1560, 10), kNone);
    mapped.TrackKeyAt(5, 10);
    EXPECT_EQ(mapped.GetCurrentKey(), 7);
    mapped.TrackKeyAt(-5, 10);
    // TrackKeyAt keeps the previous key when the point lies off the picture, rather than clearing
    // it.
    EXPECT_EQ(mapped.GetCurrentKey(), 7) << "a point outside leaves the current key";
    keyboard.TrackKeyAt(80, 50);
    EXPECT_EQ(keyboard.GetCurrentKey(), 4);
}

TEST_F(KeyboardTest, NotesLightTheirSegmentsInThePicturesRows)
{
    // A value is a note number, with kTgxPressBit for key down; note 24 is key 3, which sits in
    // segment 2 with bit 1.
    keyboard.SetValue((21 + 3) | kTgxPressBit, true);  // C1, the fourth white key
    keyboard.SetValue((21 + 4) | kTgxPressBit, true);  // C#1 over C1 and D1
    // Segment 2 now holds C1's bit 1 plus C#1's bit 2. Segment 3 holds only C#1's bit 2, since D1
    // is not pressed.
    EXPECT_EQ(keyboard.SegmentState(2), 1 | 2);
    EXPECT_EQ(keyboard.SegmentState(3), 2);
    keyboard.SetValue((21 + 6) | kTgxPressBit, true);  // D#1 over D1 and E1
    EXPECT_EQ(keyboard.SegmentState(3), 2 | 4);
    EXPECT_EQ(keyboard.SegmentState(4), 4);
    // Without the press bit the value releases C#1, so bit 2 leaves both segments it spans.
    keyboard.SetValue(21 + 4, true);
    EXPECT_EQ(keyboard.SegmentState(2), 1);
    EXPECT_EQ(keyboard.SegmentState(3), 4);
    keyboard.SetValue(108 | kTgxPressBit, true);  // C8, the last key
    EXPECT_EQ(keyboard.SegmentState(51), 1);
    // Notes 20 and 109 lie outside 21..108 and change no segment; segment 0 stays 0.
    keyboard.SetValue(20 | kTgxPressBit, true);  // below A0: not on the keyboard
    keyboard.SetValue(109 | kTgxPressBit, true);
    EXPECT_EQ(keyboard.SegmentState(0), 0);
    // Drawn from the row of each segment's state.
    EXPECT_EQ(bench.FrameAt(&keyboard, 65, 140), 1);
    EXPECT_EQ(bench.FrameAt(&keyboard, 95, 140), 4);
    EXPECT_EQ(bench.FrameAt(&keyboard, 35, 140), 0);
}

// ---------------------------------------------------------------- chord memory

class ChordKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A single-frame picture of 458 x 76; highlights are filled over it in the highlight
        // colour instead of drawn from other frames.
        MakeStrip(picture, 458, 76, 1);
        param.keys = &picture;
        param.highlightColour = 0xFF40A0FFu;
        ASSERT_TRUE(chord.Create(&param, FourCc("cdmr"), 0));
        chord.SetBaseNote(48);
    }

    CTgxBmp picture;
    VQ6ChordKeyboardParam param;
    CVQ6CtrlChordMemoryKeyboard chord;
};

TEST_F(ChordKeyboardTest, HitTable)
{
    struct Case
    {
        int32_t x, y, note;
    };
    // With base 48, the lowest key starts at x 9 (x 8 is off) and spans y 6..69. Offset 36 at
    // (448, 60) is note 84, and x 449 is past the keyboard.
    const Case cases[] = {
        {12, 60, 48},  {5, 60, kNone},  {8, 60, kNone},  {9, 60, 48},   {12, 70, kNone}, {12, 5, kNone},
        {23, 10, 49},  {33, 45, 49},    {34, 10, 50},    {22, 10, 48},  {33, 46, 50},    {405, 6, 82},
        {415, 45, 82}, {416, 45, 83},   {448, 60, 84},   {449, 60, kNone}, {168, 69, 60}, {168, 20, 61},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chord.NoteAt(c.x, c.y), c.note) << c.x << "," << c.y;
    // KeyOffsetAt is static and independent of the base: offset 36 is the top C.
    EXPECT_EQ(CVQ6CtrlChordMemoryKeyboard::KeyOffsetAt(448, 60), 36);
    // At the highest base, the keys above note 127 play nothing.
    chord.SetBaseNote(96);
    // At base 96, offset 31 is note 127, and any offset past it would give 128 or more, so NoteAt
    // returns kNone.
    EXPECT_EQ(chord.NoteAt(369, 60), 127);
    EXPECT_EQ(chord.NoteAt(385, 20), kNone);
    EXPECT_EQ(chord.NoteAt(390, 60), kNone);
}

TEST_F(ChordKeyboardTest, PressesReportNotesAndTheEndOfTheCapture)
{
    ControlBench bench;
    bench.Place(&chord);
    bench.Run(&chord, {{'D', 12, 60}, {'U', 12, 60}});
    // Unlike the 88-key keyboard, a press here reports no Value.
    EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Press 48", "End"}));
    bench.Run(&chord, {{'D', 5, 60}, {'U', 5, 60}});
    // A press off every key still ends the capture but reports no note.
    EXPECT_EQ(bench.reports.Take(), (Events{"End"})) << "a press on no key reports nothing";
    EXPECT_EQ(chord.GetPressedKey(), CVQ6CtrlChordMemoryKeyboard::kNoKey);
    EXPECT_TRUE(chord.IsNoteOn(48) == false) << "the owner, not the press, toggles notes";
}

TEST_F(ChordKeyboardTest, NotesToggleAndTheBaseShiftsWithinItsLimits)
{
    EXPECT_EQ(chord.ToggleNote(60, false), 1);
    EXPECT_TRUE(chord.IsNoteOn(60));
    chord.SetValue(60, false);
    EXPECT_FALSE(chord.IsNoteOn(60));
    // Notes outside 0..127 are rejected with -1 and change nothing.
    EXPECT_EQ(chord.ToggleNote(128, false), -1);
    EXPECT_EQ(chord.ToggleNote(-1, false), -1);
    chord.SetValue(0, false);
    chord.SetValue(127, false);
    chord.ClearNotes(false);
    EXPECT_FALSE(chord.IsNoteOn(0));
    EXPECT_FALSE(chord.IsNoteOn(127));

    struct Case
    {
        int32_t base, delta, after, state;
    };
    // The base stays within 0..96, and a shift that would leave that range is refused, not
    // clamped. 90 + 7 stays 90, while 95 + 1 reaches 96, and 48 - 49 stays 48. The state is 2 at
    // 96, 1 at 0, and 0 between.
    const Case cases[] = {{48, 12, 60, 0}, {96, 12, 96, 2}, {0, -12, 0, 1},   {84, 12, 96, 2},
                          {12, -12, 0, 1}, {90, 7, 90, 0},  {95, 1, 96, 2}, {48, -49, 48, 0}};
    for (const Case& c : cases)
    {
        chord.SetBaseNote(c.base);
        chord.ShiftBase(c.delta);
        EXPECT_EQ(chord.GetBaseNote(), c.after) << c.base << " + " << c.delta;
        EXPECT_EQ(chord.GetShiftState(), c.state) << c.base << " + " << c.delta;
    }
}

TEST_F(ChordKeyboardTest, HighlightRectanglesPerKeyAndTheCoverAtTheTop)
{
    // Shown without redraw, so the Draw below records the full picture.
    chord.Show(false);
    // At base 48 these are offsets 0, 1, 2, 29 and 36.
    for (int32_t note : {48, 49, 50, 77, 84})
        chord.ToggleNote(note, false);
    DrawRecorder rec;
    chord.Draw(&rec);
    EXPECT_EQ(rec.Take(), (Events{"Clear 0,0 458x76", "Bitmap 0,0 458x76 from 0,0",
                                  // C: top and lower part
                                  "Fill 10,8 13x60 #FF40A0FF", "Fill 23,46 5x22 #FF40A0FF",
                                  // C#: its black key inset by 2
                                  "Fill 25,8 7x36 #FF40A0FF",
                                  // D
                                  "Fill 33,8 12x38 #FF40A0FF", "Fill 30,46 18x22 #FF40A0FF",
                                  // F of the third octave (offset 29)
                                  "Fill 350,8 13x60 #FF40A0FF", "Fill 363,46 5x22 #FF40A0FF",
                                  // the top C
                                  "Fill 430,8 18x60 #FF40A0FF"}));

    // Every key lights its own part of the picture: the middle of each lit
    // part lies on the key.
    for (int32_t offset = 0; offset <= 36; ++offset)
    {
        TgxRect parts[2];
        // A key lights one or two rectangles: a white key beside a black key gets a top part and a
        // wider lower part.
        const int32_t n = CVQ6CtrlChordMemoryKeyboard::HighlightRects(offset, parts);
        ASSERT_GE(n, 1);
        for (int32_t p = 0; p < n; ++p)
        {
            const TgxPoint mid{(parts[p].left + parts[p].right) / 2, (parts[p].top + parts[p].bottom) / 2};
            EXPECT_EQ(CVQ6CtrlChordMemoryKeyboard::KeyOffsetAt(mid.x, mid.y), offset)
                << "offset " << offset << " at " << mid.x << "," << mid.y;
        }
    }

    // At base 96 the keys of notes 128 and up are covered; their flags are never read.
    chord.ClearNotes(false);
    // Note 127 is offset 31 here. The translucent #70FFFFFF fills in the expected list are the
    // cover over keys from x 384 upward.
    chord.SetBaseNote(96);
    chord.ToggleNote(127, false);
    chord.Draw(&rec);
    EXPECT_EQ(rec.Only("Fill"), (Events{"Fill 373,8 11x38 #FF40A0FF", "Fill 370,46 18x22 #FF40A0FF",
                                        "Fill 384,6 11x40 #70FFFFFF", "Fill 389,6 60x64 #70FFFFFF"}));
    // Any point that lies on a key yet plays no note must be covered; otherwise a key above 127
    // would look playable.
    for (int32_t x = 384; x <= 448; ++x)
        for (int32_t y = 6; y < 70; ++y)
            if (chord.NoteAt(x, y) == kNone && CVQ6CtrlChordMemoryKeyboard::KeyOffsetAt(x, y) != kNone)
            {
                bool covered = false;
                for (const TgxRect& r : CVQ6CtrlChordMemoryKeyboard::CoverRects())
                    covered = covered || r.Holds(x, y);
                ASSERT_TRUE(covered) << "a key above note 127 shows uncovered at " << x << "," << y;
            }
}

TEST(VQ6ChordKeyboard, CreateNeedsABlockAndAPicture)
{
    CVQ6CtrlChordMemoryKeyboard chord;
    // Create rejects a null parameter block, and a block without a picture.
    EXPECT_FALSE(chord.Create(nullptr, 0, 0));
    VQ6ChordKeyboardParam p;
    EXPECT_FALSE(chord.Create(&p, 0, 0));
    CTgxBmp picture;
    MakeStrip(picture, 458, 76, 1);
    p.keys = &picture;
    p.x = 191;
    p.y = 919;
    ASSERT_TRUE(chord.Create(&p, 0, 0));
    // The rectangle is the picture's size at (x, y): 191 + 458 = 649 and 919 + 76 = 995.
    EXPECT_EQ(chord.m_rect, (TgxRect{191, 919, 649, 995}));
    chord.Destroy();
    EXPECT_FALSE(chord.IsCreated());
    // After Destroy the control is neither created nor enabled.
    EXPECT_FALSE(chord.IsEnabled());
}

// ---------------------------------------------------------------- controller display

class CCDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Glyph cells are 16 x 24, so three characters make the display 48 x 24.
        MakeStrip(glyphs, 16, 24, 11);
        MakeStrip(panel, 400, 300, 1);
        param.x = 978;
        param.y = 100;
        param.glyphs = &glyphs;
        param.background = &panel;
        // The background origin equals the display position, so erasing copies the panel from
        // (978, 100).
        param.bgX = 978;
        param.bgY = 100;
        param.characters = 3;
        param.borderColour = 0xFF8090A0u;
        param.normalFill = 0xFF202830u;
        param.blinkFill = 0xFFC03020u;
        ASSERT_TRUE(display.Create(&param, FourCc("lern"), 4));
    }

    CTgxBmp glyphs, panel;
    VQ6CCDisplayParam param;
    CVQ6CtrlCCDisplay display;
};

TEST_F(CCDisplayTest, SizeTextAndDrawing)
{
    EXPECT_EQ(display.m_rect, (TgxRect{978, 100, 1026, 124})) << "3 glyphs of 16 x 24";
    display.SetText("12345", false);
    // Text longer than the character count is cut to the first three characters.
    EXPECT_STREQ(static_cast<const char*>(display.GetText()), "123");
    display.SetText("7", false);
    display.Show(false);
    DrawRecorder rec;
    display.Draw(&rec);
    // The fill is inset by one pixel on every side of the frame: 979,101 and 46x22 inside 978,100
    // and 47x23.
    EXPECT_EQ(rec.Take(), (Events{"Clear 978,100 48x24", "Bitmap 978,100 48x24 from 978,100",
                                  "Fill 979,101 46x22 #FF202830", "Frame 978,100 47x23 #FF8090A0",
                                  "Boxed '7' 978,100 48x24 Consolas 14 #FFFFFFFF align 1"}));
    display.Hide(false);
    display.Erase(&rec);
    // After Hide, Erase restores only the background, with no fill, frame or text.
    EXPECT_EQ(rec.Take(), (Events{"Clear 978,100 48x24", "Bitmap 978,100 48x24 from 978,100"}));

    CVQ6CtrlCCDisplay other;
    VQ6CCDisplayParam p = param;
    p.characters = 0;
    EXPECT_FALSE(other.Create(&p, 0, 0));
    p = param;
    p.glyphs = nullptr;
    EXPECT_FALSE(other.Create(&p, 0, 0));
    EXPECT_FALSE(other.Create(nullptr, 0, 0));
}

TEST_F(CCDisplayTest, BlinkTimelineUnderTicks)
{
    EXPECT_EQ(display.GetFill(), param.normalFill);
    display.Tick(300);
    // Ticks do not advance the blink while the display is unselected.
    EXPECT_EQ(display.GetFill(), param.normalFill) << "no blink while not selected";
    display.SetValue(1, true);
    EXPECT_EQ(display.GetFill(), param.blinkFill);
    // 600 ms in ticks of 50: the fill each tick leaves shows until the next.
    int32_t blinkMs = 0, normalMs = 0;
    // Each tick is counted under the fill shown before it. Blinks last 250 ms per half: ticks at
    // 0..200 count 250 ms blink, ticks at 250..450 count 250 ms normal, and ticks at 500 and 550
    // add 100 ms of blink.
    for (int32_t t = 0; t < 600; t += 50)
    {
        (display.GetFill() == param.blinkFill ? blinkMs : normalMs) += 50;
        display.Tick(50);
    }
    EXPECT_EQ(blinkMs, 250 + 100);
    EXPECT_EQ(normalMs, 250);

    // At the editor's 16 ms tick the fill turns on the first tick past each half.
    display.SetValue(0, false);
    // Deselecting and reselecting restarts the timeline at zero, so the steps below count from
    // here.
    display.SetValue(1, false);
    struct Step
    {
        int32_t at;  // ms since selected
        uint32_t fill;
    };
    // With 16 ms ticks, each change shows on the first tick at or past 250, 500 and 750 ms: 240 is
    // still blink, 256 is normal, 496 is normal, 512 is blink, 736 is blink and 752 is normal.
    const Step steps[] = {{16, param.blinkFill},  {240, param.blinkFill}, {256, param.normalFill},
                          {496, param.normalFill}, {512, param.blinkFill}, {736, param.blinkFill},
                          {752, param.normalFill}};
    int32_t now = 0;
    for (const Step& s : steps)
    {
        while (now < s.at)
        {
            display.Tick(16);
            now += 16;
        }
        EXPECT_EQ(display.GetFill(), s.fill) << s.at << " ms";
    }
    // Deselected: the normal fill at once, and a new selection starts over.
    display.SetValue(0, false);
    EXPECT_EQ(display.GetFill(), param.normalFill);
    display.SetValue(1, false);
    EXPECT_EQ(display.GetBlinkPhase(), 0);
    EXPECT_EQ(display.GetFill(), param.blinkFill);
    // A negative tick is ignored, so the phase cannot go below zero.
    display.Tick(-100);
    EXPECT_EQ(display.GetBlinkPhase(), 0) << "time never runs back";
}

}  // namespace
