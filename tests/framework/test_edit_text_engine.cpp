// The edit-text engine: its key table, typing through the allowed set and the
// length limit, UTF-8 characters kept whole, mouse selection, the blink and
// what it draws.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/TgxDraw.h"
#include "framework/TgxEditTextEngine.h"
#include "framework/TgxInput.h"
#include "tests/framework/bitmap_util.h"

namespace {

using brevilon::test::PixelAt;

// Writes every notification as a short word: T text, C<n> caret, S<a>-<b>
// selection, R redraw, and the command names.
class Recorder : public CTgxEditTextEngineListener
{
public:
    // Every notification since the last Take, separated by spaces and kept in the order it
    // arrived.
    std::string log;

    void OnTextChanged(CTgxEditTextEngine*) override { Add("T"); }
    void OnCaretMoved(CTgxEditTextEngine*, int32_t caret) override { Add(std::string("C").append(std::to_string(caret))); }
    void OnSelectionChanged(CTgxEditTextEngine*, int32_t start, int32_t end) override
    {
        Add(std::string("S").append(std::to_string(start)).append("-").append(std::to_string(end)));
    }
    void OnRedrawRequest(CTgxEditTextEngine*) override { Add("R"); }
    void OnCommit(CTgxEditTextEngine*) override { Add("Commit"); }
    void OnCancel(CTgxEditTextEngine*) override { Add("Cancel"); }
    void OnCut(CTgxEditTextEngine*, const std::string& s) override { Add("Cut:" + s); }
    void OnCopy(CTgxEditTextEngine*, const std::string& s) override { Add("Copy:" + s); }
    void OnPaste(CTgxEditTextEngine*) override { Add("Paste"); }

    // Empties the log as it returns it, so each check sees only the words since the previous Take.
    std::string Take() { return std::exchange(log, {}); }

private:
    // Only words after the first are preceded by a space, so an empty log compares equal to "".
    void Add(const std::string& word) { log += log.empty() ? word : " " + word; }
};

// Short names so that the modifiers fit in the table rows below.
constexpr int32_t S = kTgxModShift;
constexpr int32_t C = kTgxModCtrl;
constexpr int32_t A = kTgxModAlt;
// The key codes that the "home" and "end" rows expect to move the caret to index 0 and to the end.
constexpr int32_t kHome = 36;
constexpr int32_t kEnd = 35;

// One OnKey call: the engine's state before it, and the text, caret, selection and exact
// notification words expected after it.
struct KeyCase
{
    const char* what;
    const char* text;
    int32_t caret;
    // The row's selection is applied before its caret, and SetCaret leaves a selection in place,
    // so the two combine as written.
    int32_t selStart, selEnd;  // -1: no selection
    int32_t key;
    int32_t modifiers;
    const char* wantText;
    int32_t wantCaret;
    int32_t wantStart, wantEnd;  // -1: no selection
    const char* wantLog;
};

// Text "abcdef" unless a row says otherwise; "aéb" holds a two-byte character.
const KeyCase kKeyCases[] = {
    {"left", "abcdef", 3, -1, -1, kTgxKeyLeft, 0, "abcdef", 2, -1, -1, "R"},
    {"shift left selects one", "abcdef", 3, -1, -1, kTgxKeyLeft, S, "abcdef", 2, 2, 3, "S2-3 R R"},
    {"left at the start", "abcdef", 0, -1, -1, kTgxKeyLeft, 0, "abcdef", 0, -1, -1, "R"},
    {"left collapses at the start", "abcdef", 5, 2, 5, kTgxKeyLeft, 0, "abcdef", 2, -1, -1, "S2-2 R R"},
    {"shift left shrinks from the end", "abcdef", 5, 2, 5, kTgxKeyLeft, S, "abcdef", 4, 2, 4, "S2-4 R R"},
    {"shift left grows at the start", "abcdef", 2, 2, 5, kTgxKeyLeft, S, "abcdef", 1, 1, 5, "S1-5 R R"},
    {"right", "abcdef", 3, -1, -1, kTgxKeyRight, 0, "abcdef", 4, -1, -1, "R"},
    {"right at the end", "abcdef", 6, -1, -1, kTgxKeyRight, 0, "abcdef", 6, -1, -1, "R"},
    {"shift right selects one", "abcdef", 3, -1, -1, kTgxKeyRight, S, "abcdef", 4, 3, 4, "S3-4 R R"},
    {"right collapses at the end", "abcdef", 5, 2, 5, kTgxKeyRight, 0, "abcdef", 5, -1, -1, "S5-5 R R"},
    {"shift right grows at the end", "abcdef", 5, 2, 5, kTgxKeyRight, S, "abcdef", 6, 2, 6, "S2-6 R R"},
    {"shift right shrinks from the start", "abcdef", 2, 2, 5, kTgxKeyRight, S, "abcdef", 3, 3, 5, "S3-5 R R"},
    {"home", "abcdef", 3, -1, -1, kHome, 0, "abcdef", 0, -1, -1, "R"},
    {"up goes home", "abcdef", 3, -1, -1, kTgxKeyUp, 0, "abcdef", 0, -1, -1, "R"},
    {"shift up selects to the start", "abcdef", 3, -1, -1, kTgxKeyUp, S, "abcdef", 0, 0, 3, "S0-3 R"},
    {"end", "abcdef", 3, -1, -1, kEnd, 0, "abcdef", 6, -1, -1, "R"},
    {"down collapses a selection at the end", "abcdef", 5, 2, 5, kTgxKeyDown, 0, "abcdef", 6, -1, -1, "S6-6 R"},
    {"shift end selects to the end", "abcdef", 3, -1, -1, kEnd, S, "abcdef", 6, 3, 6, "S3-6 R"},
    {"backspace", "abcdef", 3, -1, -1, kTgxKeyBackspace, 0, "abdef", 2, -1, -1, "T R R R"},
    {"backspace at the start", "abcdef", 0, -1, -1, kTgxKeyBackspace, 0, "abcdef", 0, -1, -1, "R"},
    {"backspace deletes the selection", "abcdef", 5, 2, 5, kTgxKeyBackspace, 0, "abf", 2, -1, -1,
     "R T R S2-2 R R"},
    {"delete", "abcdef", 3, -1, -1, kTgxKeyDelete, 0, "abcef", 3, -1, -1, "T R R"},
    {"delete at the end still reports", "abcdef", 6, -1, -1, kTgxKeyDelete, 0, "abcdef", 6, -1, -1, "T R R"},
    {"delete the selection", "abcdef", 2, 1, 3, kTgxKeyDelete, 0, "adef", 1, -1, -1, "R T R S1-1 R R"},
    {"enter commits", "abcdef", 3, -1, -1, kTgxKeyEnter, 0, "abcdef", 3, -1, -1, "Commit"},
    {"esc cancels", "abcdef", 3, -1, -1, kTgxKeyEscape, 0, "abcdef", 3, -1, -1, "Cancel"},
    {"ctrl a selects all", "abcdef", 3, -1, -1, 'A', C, "abcdef", 3, 0, 6, "S0-6 R"},
    {"ctrl a with all selected", "abcdef", 6, 0, 6, 'a', C, "abcdef", 6, 0, 6, ""},
    {"ctrl a on no text", "", 0, -1, -1, 'A', C, "", 0, -1, -1, ""},
    {"ctrl c", "abcdefgh", 5, 2, 5, 'C', C, "abcdefgh", 5, 2, 5, "Copy:cde"},
    {"ctrl c lower case", "abcdefgh", 5, 2, 5, 'c', C, "abcdefgh", 5, 2, 5, "Copy:cde"},
    {"ctrl c with nothing selected", "abcdef", 3, -1, -1, 'C', C, "abcdef", 3, -1, -1, "Copy:"},
    {"ctrl x hands over and keeps", "abcdefgh", 5, 2, 5, 'X', C, "abcdefgh", 5, 2, 5, "Cut:cde"},
    {"ctrl v", "abcdef", 3, -1, -1, 'V', C, "abcdef", 3, -1, -1, "Paste"},
    {"ctrl shift c", "abcdefgh", 5, 2, 5, 'C', C | S, "abcdefgh", 5, 2, 5, ""},
    {"alt a", "abcdef", 3, -1, -1, 'A', A, "abcdef", 3, -1, -1, ""},
    {"ctrl alt v", "abcdef", 3, -1, -1, 'V', C | A, "abcdef", 3, -1, -1, ""},
    {"a letter without ctrl", "abcdef", 3, -1, -1, 'A', 0, "abcdef", 3, -1, -1, ""},
    {"backspace takes a whole character", "a\xC3\xA9" "b", 2, -1, -1, kTgxKeyBackspace, 0, "ab", 1, -1, -1,
     "T R R R"},
    {"delete takes a whole character", "a\xE2\x82\xAC" "b", 1, -1, -1, kTgxKeyDelete, 0, "ab", 1, -1, -1,
     "T R R"},
    {"shift left over a character", "a\xC3\xA9" "b", 2, -1, -1, kTgxKeyLeft, S, "a\xC3\xA9" "b", 1, 1, 2,
     "S1-2 R R"},
    {"copy of whole characters", "\xC3\xA9t\xC3\xA9", 3, 0, 2, 'C', C, "\xC3\xA9t\xC3\xA9", 3, 0, 2,
     "Copy:\xC3\xA9t"},
};

// Each row gets a fresh engine and recorder, so no state carries over from one row to the next.
TEST(TgxEditTextEngineTest, KeyTable)
{
    for (const KeyCase& k : kKeyCases)
    {
        Recorder rec;
        CTgxEditTextEngine engine(&rec, 0);
        engine.SetText(k.text);
        if (k.selStart >= 0)
            engine.SetSelection(k.selStart, k.selEnd);
        engine.SetCaret(k.caret);
        // Drops the notifications from the setup, so that wantLog holds only what the key itself
        // caused.
        rec.Take();
        engine.OnKey(k.key, k.modifiers);
        EXPECT_EQ(engine.Text(), k.wantText) << k.what;
        EXPECT_EQ(engine.GetCaret(), k.wantCaret) << k.what;
        // With no selection expected, only HasSelection is checked; the start and end values are
        // not compared.
        if (k.wantStart >= 0)
        {
            EXPECT_EQ(engine.GetSelectionStart(), k.wantStart) << k.what;
            EXPECT_EQ(engine.GetSelectionEnd(), k.wantEnd) << k.what;
        }
        else
        {
            EXPECT_FALSE(engine.HasSelection()) << k.what;
        }
        EXPECT_EQ(rec.Take(), k.wantLog) << k.what;
    }
}

// Shift+Left from caret 3 selects 2..3. Typing replaces that character and leaves the caret after
// it at 3; Delete removes it and leaves the caret at 2.
TEST(TgxEditTextEngineTest, ShiftLeftThenTypingOrDeleteReplacesExactlyThatCharacter)
{
    for (const bool type : {false, true})
    {
        // A null listener is accepted: the engine works with nobody to notify.
        CTgxEditTextEngine engine(nullptr, 16);
        engine.SetText("abcdef");
        engine.SetCaret(3);
        engine.OnKey(kTgxKeyLeft, S);
        if (type)
            engine.InsertChar('X');
        else
            engine.OnKey(kTgxKeyDelete, 0);
        EXPECT_EQ(engine.Text(), type ? "abXdef" : "abdef");
        EXPECT_EQ(engine.GetCaret(), type ? 3 : 2);
    }
}

TEST(TgxEditTextEngineTest, TypingFollowsTheAllowedSetAndTheLengthLimitInCharacters)
{
    Recorder rec;
    CTgxEditTextEngine engine(&rec, 0);
    // A capacity of 0 gives 1024.
    EXPECT_EQ(engine.GetCapacity(), 1024);
    // With m_bLengthLimit on, the last SetFont argument, 4, is the limit in characters that the
    // checks below run into.
    engine.SetFont(nullptr, 0, 0, 0, 0, 4);
    engine.m_bLengthLimit = true;
    engine.SetText("ab");
    rec.Take();

    // Refused code points are below 32, 127, a surrogate and above 0x10FFFF; none of them
    // notifies.
    engine.InsertChar(31);   // a control code
    engine.InsertChar(127);  // Delete is no character
    engine.InsertChar(0xD800);
    engine.InsertChar(0x110000);
    EXPECT_EQ(rec.Take(), "");

    engine.InsertChar(0xE9);  // é: one character of two bytes
    EXPECT_EQ(engine.Text(), "ab\xC3\xA9");
    // GetLength counts characters, not bytes: 3 for these 4 bytes.
    EXPECT_EQ(engine.GetLength(), 3);
    EXPECT_EQ(rec.Take(), "T R");
    engine.InsertChar(0x20AC);  // €
    // At 4 characters, 'z' is dropped with no notification, so the log shows only the euro sign's
    // "T R".
    engine.InsertChar('z');     // past the limit: dropped silently
    EXPECT_EQ(engine.Text(), "ab\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(engine.GetLength(), 4);
    EXPECT_EQ(rec.Take(), "T R");

    // At the limit a selection is replaced.
    engine.SetSelection(1, 3);
    rec.Take();
    // The selection is removed first ("R T R S1-1 R"), which leaves 2 characters, so 'Q' fits ("T
    // R") and the caret ends at 2.
    engine.InsertChar('Q');
    EXPECT_EQ(engine.Text(), "aQ\xE2\x82\xAC");
    EXPECT_EQ(engine.GetCaret(), 2);
    EXPECT_EQ(rec.Take(), "R T R S1-1 R T R");

    // With the limit off, typing goes on.
    engine.m_bLengthLimit = false;
    engine.InsertChar('!');
    engine.InsertChar('!');
    EXPECT_EQ(engine.GetLength(), 5);

    // A set of allowed characters refuses the others, and a refused
    // character leaves the selection alone.
    engine.SetAllowedChars("0123456789\xC2\xB1");  // the digits and ±
    engine.SetText("12345");
    engine.SetSelection(1, 3);
    rec.Take();
    engine.InsertChar('a');
    // ² and ± share their first byte 0xC2 but ² is still refused, so the allowed set is matched by
    // whole characters, not by bytes.
    engine.InsertChar(0xB2);  // ² shares the lead byte of ±
    EXPECT_EQ(engine.Text(), "12345");
    EXPECT_TRUE(engine.HasSelection());
    EXPECT_EQ(rec.Take(), "");
    engine.InsertChar(0xB1);
    EXPECT_EQ(engine.Text(), "1\xC2\xB1" "45");
    // An empty set allows everything again: 'a' goes in at caret 2, after the ±.
    engine.SetAllowedChars("");
    engine.InsertChar('a');
    EXPECT_EQ(engine.Text(), "1\xC2\xB1" "a45");
}

TEST(TgxEditTextEngineTest, InsertedTextPassesCharacterByCharacterThroughTheRules)
{
    CTgxEditTextEngine engine(nullptr, 0);
    engine.SetFont(nullptr, 0, 0, 0, 0, 6);
    engine.m_bLengthLimit = true;
    engine.SetAllowedChars("0123456789.-");
    engine.SetText("1234");
    engine.SetSelection(1, 3);
    // Letters, a newline and an invalid byte are dropped; the limit cuts the rest.
    engine.InsertText("9a\n.\xFF" "5-7-8");
    EXPECT_EQ(engine.Text(), "19.5-4");
    EXPECT_EQ(engine.GetCaret(), 5);

    // A null set allows all characters, just as an empty one does.
    engine.SetAllowedChars(nullptr);
    engine.SetText("");
    // Cut at the limit between whole characters.
    engine.InsertText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(engine.GetLength(), 6);
    EXPECT_EQ(engine.Text().size(), 12u);
}

TEST(TgxEditTextEngineTest, SetTextSetSelectionAndSetCaretCheckTheirArguments)
{
    Recorder rec;
    CTgxEditTextEngine engine(&rec, 0);
    engine.SetText("abcdef");
    EXPECT_EQ(rec.Take(), "T R");
    // SetText puts the caret at the end of the new text.
    EXPECT_EQ(engine.GetCaret(), 6);

    // An empty range, a negative start, an end past the text and an empty range at the end are all
    // ignored silently.
    engine.SetSelection(2, 2);
    engine.SetSelection(-1, 3);
    engine.SetSelection(3, 7);
    engine.SetSelection(6, 6);
    EXPECT_FALSE(engine.HasSelection());
    EXPECT_EQ(rec.Take(), "");
    engine.SetSelection(0, 6);
    EXPECT_EQ(rec.Take(), "S0-6 R");
    engine.SetSelection(0, 6);  // the same range again
    EXPECT_EQ(rec.Take(), "");

    // A caret outside 0..6 is ignored with no notification.
    engine.SetCaret(7);
    engine.SetCaret(-1);
    EXPECT_EQ(rec.Take(), "");
    engine.SetCaret(2);
    EXPECT_EQ(rec.Take(), "C2 R");
    EXPECT_TRUE(engine.HasSelection());  // SetCaret leaves the selection

    // A new text drops a selection and reports it.
    engine.SetText("");
    // A new text is reported first ("T R"), then the dropped selection as an empty range at 0
    // ("S0-0 R").
    EXPECT_EQ(rec.Take(), "T R S0-0 R");
    EXPECT_EQ(engine.GetCaret(), 0);
    EXPECT_EQ(engine.GetSelectionStart(), 0);
    EXPECT_EQ(engine.GetSelectionEnd(), 0);

    // Invalid bytes from outside are replaced, never kept half.
    engine.SetText("a\xC3" "b\x80");
    EXPECT_EQ(engine.Text(), "a?b?");
    EXPECT_EQ(engine.GetLength(), 4);
}

TEST(TgxEditTextEngineTest, MouseSelectionWorksOnCharacterCells)
{
    Recorder rec;
    CTgxEditTextEngine engine(&rec, 0);
    engine.SetText("h\xC3\xA9llo");  // 5 characters
    rec.Take();
    // Before the metrics are known every point is index 0.
    engine.OnMouseDown(nullptr, 40, 5);
    EXPECT_EQ(engine.GetCaret(), 0);
    engine.OnMouseUp();
    // The hits below fit an offset of 2 and a pitch of 10. The index is the nearest boundary, (x -
    // 2) / 10 with .5 rounding up, clamped to 0..5. For example, 17 gives 1.5 and so 2, and 46
    // gives 4.4 and so 4.
    engine.SetMetrics(2, 10.0f);
    rec.Take();

    struct Hit
    {
        int32_t x;
        int32_t index;
    };
    for (const Hit h : {Hit{-30, 0}, Hit{6, 0}, Hit{7, 1}, Hit{16, 1}, Hit{17, 2}, Hit{46, 4}, Hit{47, 5},
                        Hit{500, 5}})
        EXPECT_EQ(engine.IndexAt(h.x), h.index) << h.x;

    // (12 - 2) / 10 = 1, so the press puts the caret and the anchor at 1.
    EXPECT_TRUE(engine.OnMouseDown(nullptr, 12, 5));  // caret 1
    EXPECT_EQ(rec.Take(), "C1 R");
    // 37 gives 3.5, which rounds to 4, so 1..4 is selected: three characters, four bytes.
    engine.OnMouseDrag(nullptr, 37);  // to 4: selects 1..4
    EXPECT_EQ(rec.Take(), "C4 R S1-4 R");
    EXPECT_EQ(engine.GetSelectedText(), "\xC3\xA9ll");
    // Dragging back onto the anchor moves the caret but leaves the last selection with no S
    // notification.
    engine.OnMouseDrag(nullptr, 12);  // back onto the anchor: the last selection stays
    EXPECT_EQ(engine.GetSelectionStart(), 1);
    EXPECT_EQ(engine.GetSelectionEnd(), 4);
    EXPECT_EQ(rec.Take(), "C1 R");
    // -50 clamps to index 0, and the selection is kept in order as 0..1 with the anchor as its
    // end.
    engine.OnMouseDrag(nullptr, -50);  // left of the text: 0..1
    EXPECT_EQ(engine.GetSelectionStart(), 0);
    EXPECT_EQ(engine.GetSelectionEnd(), 1);
    engine.OnMouseUp();
    rec.Take();
    // After OnMouseUp no drag is under way, so a drag changes nothing.
    engine.OnMouseDrag(nullptr, 40);  // no drag under way
    EXPECT_EQ(rec.Take(), "");

    // A press drops the selection and says so.
    engine.OnMouseDown(nullptr, 500, 0);
    EXPECT_EQ(rec.Take(), "C5 R S5-5 R");
    EXPECT_FALSE(engine.HasSelection());
}

TEST(TgxEditTextEngineTest, TheCaretBlinksInFiftySteps)
{
    Recorder rec;
    CTgxEditTextEngine engine(&rec, 0);
    EXPECT_FALSE(engine.IsCaretShown());
    std::vector<int> changes;
    // A step counts as a change when it caused any notification.
    for (int step = 1; step <= 100; ++step)
    {
        engine.Blink();
        if (!rec.Take().empty())
            changes.push_back(step);
    }
    // Shown at the first step, hidden after 25 steps, shown again after 50.
    EXPECT_EQ(changes, (std::vector<int>{1, 26, 51, 76}));
    // After 100 steps, two full periods of 50, the phase is back at 0.
    EXPECT_EQ(engine.GetBlinkPhase(), 0);
}

TEST(TgxEditTextEngineTest, DrawsSelectionTextAndCaretIntoItsImage)
{
    CTgxEditTextEngine engine(nullptr, 0);
    // The later pixel checks show 0xFF3F3F7F as the selection fill and 0xFFFFFFFF as the caret
    // colour.
    engine.SetLayout(120, 20, 0xFF3F3F7Fu, 0xFFFFFFFFu, "Consolas", 10);
    engine.SetText("abcdef");
    CTgxOffscreenContext target(140, 30);

    // The caret is hidden before the first blink: only the text is drawn.
    engine.Draw(&target, 10, 5, 120, 20);
    // The first Draw measures the font, so the pitch and the text offset are known only from here
    // on.
    ASSERT_TRUE(engine.HasMetrics());
    EXPECT_GT(engine.GetPitch(), 4.0f);
    EXPECT_LT(engine.GetPitch(), 12.0f);

    // A selection of 1..3 fills its cells from top to bottom.
    engine.SetSelection(1, 3);
    engine.Draw(&target, 10, 5, 120, 20);
    const float pitch = engine.GetPitch();
    const int32_t offset = engine.GetTextOffset();
    // One pixel into the second cell, index 1: the area's left of 10, plus the text offset, plus
    // one pitch.
    const int32_t selLeft = 10 + offset + static_cast<int32_t>(pitch) + 1;
    EXPECT_EQ(PixelAt(*target.GetBitmap(), selLeft, 5), 0xFF3F3F7Fu);
    // The fill covers every row of the area, 5 through 24 (5 + 20 - 1), and stops before row 4.
    EXPECT_EQ(PixelAt(*target.GetBitmap(), selLeft, 24), 0xFF3F3F7Fu);
    EXPECT_EQ(PixelAt(*target.GetBitmap(), selLeft, 4), 0u);  // above the area

    // The caret stands on the boundary before its character.
    engine.SetText("abcdef");
    engine.SetCaret(4);
    // One Blink shows the caret, as the blink test's first step does.
    engine.Blink();
    target.ClearRect(0, 0, 140, 30);
    engine.Draw(&target, 10, 5, 120, 20);
    // The caret is expected on the pixel column of boundary 4, at 10 + offset + round(4 * pitch).
    const int32_t boundary = 10 + offset + static_cast<int32_t>(std::lround(4 * pitch));
    EXPECT_EQ(PixelAt(*target.GetBitmap(), boundary, 12), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*target.GetBitmap(), boundary - 1, 24), 0xFFFFFFFFu);
    EXPECT_NE(PixelAt(*target.GetBitmap(), selLeft, 5), 0xFF3F3F7Fu);

    // At index 0 the caret stays inside the area.
    engine.SetCaret(0);
    target.ClearRect(0, 0, 140, 30);
    engine.Draw(&target, 10, 5, 120, 20);
    // With the caret at 0, it is drawn at x 10, the area's own left edge.
    EXPECT_EQ(PixelAt(*target.GetBitmap(), 10, 12), 0xFFFFFFFFu);
}

}  // namespace
