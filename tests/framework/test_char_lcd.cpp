// The character display: its geometry from the glyph strip, the texts of
// values, drags, and the overwrite editor that takes its keys through the
// global key focus (Enter reports and ends editing).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/TgxCtrlCharLcd.h"
#include "framework/TgxDraw.h"
#include "tests/framework/bitmap_util.h"
#include "tests/framework/fake_native_window.h"
#include "tests/framework/screenshot.h"
#include "tests/framework/window_probes.h"

namespace {

using namespace brevilon::test;
using brevilon::window::KeyKind;
using brevilon::window::MouseKind;
using Events = std::vector<std::string>;

// A 6 x 1152 strip: row k (9 pixels high) is filled with 0xFF0000kk, so a
// pixel tells which glyph was drawn.
void MakeStrip(CTgxBmp& strip)
{
    strip.Create(6, 1152);
    auto* p = static_cast<uint32_t*>(strip.Lock());
    for (int y = 0; y < 1152; ++y)
        for (int x = 0; x < 6; ++x)
            p[y * 6 + x] = 0xFF000000u | static_cast<uint32_t>(y / 9);
    strip.Unlock();
}

class LcdOwner : public CTgxControlListener
{
public:
    explicit LcdOwner(EventLog* log) : log_(log) {}
    bool takeDoubleClick = false;
    void OnValueChanged(CTgxControl*, int32_t value) override
    {
        log_->Add(value == kTgxPressBit ? std::string("Press") : "Value " + std::to_string(value));
    }
    void OnDataChanged(CTgxControl*, const void* data) override
    {
        log_->Add(std::string("Data ").append(static_cast<const char*>(data)));
    }
    void OnBeginEdit(CTgxControl*) override { log_->Add("Begin"); }
    void OnEndEdit(CTgxControl*) override { log_->Add("End"); }
    bool OnDoubleClickHook(CTgxControl*, int32_t, int32_t, int32_t) override { return takeDoubleClick; }

private:
    EventLog* log_;
};

// A display of 6 cells at (10, 10) in a layer at (20, 10) of a 200 x 100 window.
class TgxCharLcdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateRootLayer());
        ASSERT_TRUE(layer.Create(20, 10, 160, 80, &window));
        layer.Show(true);
        MakeStrip(strip);
        param.x = 10;
        param.y = 10;
        param.w = 36;
        param.h = 0;
        param.pStrip = &strip;
        param.charsPerLine = 6;
        ASSERT_TRUE(lcd.Create(&param, 0x4C434420, 1));
        lcd.m_pListener = &owner;
        layer.AddControl(&lcd, false);
        lcd.Show(false);
        log.Take();
    }

    void Mouse(MouseKind kind, int32_t x, int32_t y, int32_t modifiers = 0)
    {
        native.Mouse(kind, 30 + x, 20 + y, modifiers);
    }
    void DoubleClick(int32_t x)
    {
        Mouse(MouseKind::LButtonDown, x, 4);
        Mouse(MouseKind::LButtonUp, x, 4);
        Mouse(MouseKind::LButtonDblClk, x, 4);
        Mouse(MouseKind::LButtonUp, x, 4);
    }
    void Key(int32_t code) { native.Key(KeyKind::Down, code); }
    void Type(const std::string& text)
    {
        for (const char c : text)
            native.Key(KeyKind::Char, static_cast<unsigned char>(c));
    }
    std::string Edit() const { return lcd.GetEditText(); }

    InputSingletons singletons;
    EventLog log;
    LcdOwner owner{&log};
    ProbeWindow window{&log, "W"};
    FakeNativeWindow native{&window, 200, 100};
    ProbeLayer layer{&log, "L"};
    CTgxBmp strip;
    TgxCharLcdParam param;
    CTgxCtrlCharLcd lcd;
};

TEST_F(TgxCharLcdTest, GeometryComesFromTheStripAndTextsAreCutToTheCells)
{
    TgxCharLcdParam defaults;
    EXPECT_EQ(defaults.max, 16383);
    EXPECT_EQ(defaults.dragStep, 128);
    EXPECT_EQ(defaults.fineDragStep, 16);
    EXPECT_EQ(lcd.GetGlyphWidth(), 6);
    EXPECT_EQ(lcd.GetRowHeight(), 9);
    EXPECT_EQ(lcd.GetGlyphHeight(), 7);  // 0.8 x 9
    EXPECT_EQ(lcd.m_rect, (TgxRect{10, 10, 46, 19}));
    EXPECT_FALSE(lcd.m_bKeyFocusOnClick);
    CTgxCtrlCharLcd none;
    EXPECT_FALSE(none.Create(nullptr, 0, 0));
    TgxCharLcdParam noStrip;
    EXPECT_FALSE(none.Create(&noStrip, 0, 0));

    TgxCharLcdParam four = param;
    four.charsPerLine = 4;
    CTgxCtrlCharLcd small;
    ASSERT_TRUE(small.Create(&four, 0, 0));
    small.SetValue(1234567, false);
    EXPECT_STREQ(static_cast<const char*>(small.GetText()), "1234");
    small.SetText("h\xC3\xA9llo", false);  // four characters, not four bytes
    EXPECT_STREQ(static_cast<const char*>(small.GetText()), "h\xC3\xA9ll");
    TgxCharLcdParam eight = param;
    eight.charsPerLine = 8;
    CTgxCtrlCharLcd wide;
    ASSERT_TRUE(wide.Create(&eight, 0, 0));
    wide.SetFloatValue(0.5f, false);
    EXPECT_STREQ(static_cast<const char*>(wide.GetText()), "0.500000");
    EXPECT_EQ(wide.GetFloatValue(), 0.5f);
}

TEST_F(TgxCharLcdTest, APressReportsTheMarkerDragsReportValuesAndTheCaptureEndReportsTheEnd)
{
    lcd.SetValue(1000, false);
    Mouse(MouseKind::LButtonDown, 5, 4);
    Mouse(MouseKind::Move, 5, 3);
    Mouse(MouseKind::Move, 5, 2, kTgxModShift);
    Mouse(MouseKind::Move, 5, 2);  // no motion: nothing
    Mouse(MouseKind::Move, 5, 200);
    Mouse(MouseKind::Move, 5, -500);
    Mouse(MouseKind::LButtonUp, 5, -500);
    EXPECT_EQ(log.Take(), (Events{"Begin", "Press", "Value 1128", "Value 1144", "Value 0", "Value 16383", "End"}));
    EXPECT_EQ(lcd.GetValue(), 1000);
}

TEST_F(TgxCharLcdTest, TheOverwriteEditorWorksOnCellsAndEnterReportsAndEndsEditing)
{
    lcd.SetText("12.5", false);
    DoubleClick(3);
    ASSERT_TRUE(lcd.IsEditing());
    EXPECT_EQ(lcd.GetCursor(), 5);  // the last cell
    EXPECT_EQ(CTgxKey::Instance()->GetFocus(), static_cast<CTgxKeyListener*>(&lcd));
    // The press and the double-click each hold the capture until their release.
    EXPECT_EQ(log.Take(), (Events{"Begin", "Press", "End", "End"}));

    Type("x");  // past the text's end: kept, but not shown
    EXPECT_EQ(Edit(), "12.5");
    EXPECT_EQ(lcd.GetCursor(), 6);
    Key(brevilon::window::kVkRight);  // past the last cell: nothing
    EXPECT_EQ(lcd.GetCursor(), 6);
    Key(brevilon::window::kVkUp);
    EXPECT_EQ(lcd.GetCursor(), 0);
    Key(brevilon::window::kVkLeft);
    Key(brevilon::window::kVkBack);
    EXPECT_EQ(lcd.GetCursor(), 0);
    EXPECT_EQ(Edit(), "12.5");
    Type("9");
    EXPECT_EQ(Edit(), "92.5");
    Key(brevilon::window::kVkDelete);
    EXPECT_EQ(Edit(), "9.5");
    Key(brevilon::window::kVkDown);
    EXPECT_EQ(lcd.GetCursor(), 3);
    Key(brevilon::window::kVkBack);
    EXPECT_EQ(Edit(), "9.");
    Key(brevilon::window::kVkBack);
    Key(brevilon::window::kVkBack);
    EXPECT_EQ(Edit(), "");
    Type("7");  // the hidden "x" moved up with the rest and shows again
    EXPECT_EQ(Edit(), "7x");

    // A drag over the cells selects them; typing removes the selection and drops the key.
    lcd.SetText("abcdef", false);
    Key(brevilon::window::kVkEscape);
    EXPECT_FALSE(lcd.IsEditing());
    DoubleClick(3);
    log.Take();
    Mouse(MouseKind::LButtonDown, 6, 4);   // cell 1
    Mouse(MouseKind::Move, 18, 4);         // cell 3
    Mouse(MouseKind::LButtonUp, 18, 4);
    EXPECT_TRUE(lcd.IsSelecting());
    EXPECT_EQ(lcd.GetSelectionStart(), 1);
    EXPECT_EQ(lcd.GetSelectionEnd(), 3);
    Type("Z");
    EXPECT_EQ(Edit(), "aef");
    EXPECT_EQ(lcd.GetCursor(), 1);
    EXPECT_FALSE(lcd.IsSelecting());
    EXPECT_EQ(log.Take(), Events{"End"});  // the press inside the cells reports no press

    // Enter: the report, then editing ends with the keyboard focus.
    Type("Q");
    Key(brevilon::window::kVkReturn);
    EXPECT_EQ(log.Take(), Events{"Data aQf"});
    EXPECT_FALSE(lcd.IsEditing());
    EXPECT_EQ(CTgxKey::Instance()->GetFocus(), nullptr);
    EXPECT_EQ(TgxGetFocus(), nullptr);
    EXPECT_STREQ(static_cast<const char*>(lcd.GetText()), "abcdef");  // until the owner sets it

    // Losing the keyboard focus ends editing unreported; so does a press outside the cells.
    DoubleClick(3);
    ASSERT_TRUE(lcd.IsEditing());
    TgxSetFocus(window.GetFocusSink());
    EXPECT_FALSE(lcd.IsEditing());
    DoubleClick(3);
    log.Take();
    lcd.Resize(80, 9, false);
    Mouse(MouseKind::LButtonDown, 70, 4);  // cell 12
    Mouse(MouseKind::LButtonUp, 70, 4);
    EXPECT_FALSE(lcd.IsEditing());
    EXPECT_EQ(log.Take(), (Events{"Begin", "Press", "End"}));
}

TEST_F(TgxCharLcdTest, ADoubleClickThatCannotEditActsAsAPress)
{
    owner.takeDoubleClick = true;
    DoubleClick(3);
    EXPECT_FALSE(lcd.IsEditing());
    owner.takeDoubleClick = false;
    log.Take();

    // Without a native window there is no editor to give the keys to.
    ProbeWindow bare(&log, "B");
    ProbeLayer bareLayer(&log, "BL");
    ASSERT_TRUE(bareLayer.Create(0, 0, 100, 50, &bare));
    log.Take();
    CTgxCtrlCharLcd orphan;
    ASSERT_TRUE(orphan.Create(&param, 0, 0));
    orphan.m_pListener = &owner;
    bareLayer.AddControl(&orphan, false);
    orphan.Show(false);
    EXPECT_TRUE(orphan.OnLButtonDblClk(nullptr, 3, 4, 0));
    EXPECT_FALSE(orphan.IsEditing());
    EXPECT_EQ(log.Take(), (Events{"Begin", "Press"}));
    orphan.OnLButtonUp(nullptr, 3, 4, 0);
}

TEST_F(TgxCharLcdTest, EditingDrawsStripGlyphsAndTheCaretBlinksEvery250Ms)
{
    lcd.SetText("AB", false);
    DoubleClick(3);
    Key(brevilon::window::kVkUp);  // caret on cell 0
    Key(brevilon::window::kVkRight);
    lcd.Idle(0);
    window.FlushDirtyRects();
    CTgxBmp& root = *window.GetRootLayer()->GetImage()->GetBitmap();
    // The display sits at client (30, 20); cell 0 shows "A" (row 65), cell 1 the caret (row 1).
    EXPECT_EQ(PixelAt(root, 30 + 2, 20 + 3), 0xFF000041u);
    EXPECT_EQ(PixelAt(root, 36 + 2, 20 + 3), 0xFF000001u);
    // Glyphs are 7 rows high: the last two rows show what lies around the display.
    EXPECT_EQ(PixelAt(root, 30 + 2, 20 + 8), PixelAt(root, 30 + 2, 20 - 2));

    ASSERT_TRUE(lcd.IsCaretOn());
    lcd.Idle(200);
    EXPECT_TRUE(lcd.IsCaretOn());
    lcd.Idle(100);
    EXPECT_FALSE(lcd.IsCaretOn());
    window.FlushDirtyRects();
    EXPECT_EQ(PixelAt(root, 36 + 2, 20 + 3), 0xFF000042u);  // "B" shows again
    lcd.Idle(800);  // one toggle per tick, however long it was
    EXPECT_TRUE(lcd.IsCaretOn());
    Key(brevilon::window::kVkEscape);
    lcd.Idle(16);
    window.FlushDirtyRects();
    WriteScreenshot("char_lcd_shown", root);
}

}  // namespace
