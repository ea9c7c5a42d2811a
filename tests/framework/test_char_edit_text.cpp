// The character edit text: its two creates, value reports from drags and
// arrow keys, editing with its order of commit, cancel and focus loss, and
// copy, cut and paste through the clipboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/TgxClipboard.h"
#include "framework/TgxCtrlCharEditText.h"
#include "framework/TgxDraw.h"
#include "framework/TgxUtil.h"
#include "tests/framework/bitmap_util.h"
#include "tests/framework/fake_native_window.h"
#include "tests/framework/screenshot.h"
#include "tests/framework/window_probes.h"

namespace {

using namespace brevilon::test;
using brevilon::window::KeyKind;
using brevilon::window::MouseKind;
using Events = std::vector<std::string>;

uint32_t g_now = 0;

// The page that owns the field: it logs what the field reports.
class FieldOwner : public CTgxControlListener
{
public:
    explicit FieldOwner(EventLog* log) : log_(log) {}
    void OnValueChanged(CTgxControl*, int32_t value) override { log_->Add("Value " + std::to_string(value)); }
    void OnDataChanged(CTgxControl*, const void* data) override
    {
        log_->Add(std::string("Data ").append(static_cast<const char*>(data)));
    }
    void OnKeyFocusGained(CTgxControl*) override { log_->Add("Gained"); }
    void OnKeyFocusLost(CTgxControl*) override { log_->Add("Lost"); }

private:
    EventLog* log_;
};

// Text on the clipboard, or "(none)".
std::string ClipboardText()
{
    CTgxClipboard clip;
    char buffer[256];
    if (!clip.Open(nullptr))
        return "(busy)";
    const bool read = clip.GetText(buffer, sizeof buffer);
    clip.Close();
    return read ? buffer : "(none)";
}

void PutOnClipboard(const char* text)
{
    CTgxClipboard clip;
    ASSERT_TRUE(clip.Open(nullptr));
    ASSERT_TRUE(clip.Empty());
    ASSERT_TRUE(clip.SetText(text));
    clip.Close();
}

// A field that counts its drawings.
class CountingField : public CTgxCtrlCharEditText
{
public:
    int draws = 0;
    void Draw(CTgxDrawContext* ctx) override
    {
        ++draws;
        CTgxCtrlCharEditText::Draw(ctx);
    }
};

// A 300 x 100 window at (100, 50) with a shown layer at (20, 10) holding one
// field at (10, 10) of 5 columns on a 12 x 2048 sheet (glyphs 12 x 12).
class TgxCharEditTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousTick_ = TgxSetTickSource([] { return g_now; });
        ASSERT_TRUE(window.CreateRootLayer());
        ASSERT_TRUE(layer.Create(20, 10, 260, 80, &window));
        layer.Show(true);
        sheet.Create(12, 2048);
        param.x = 10;
        param.y = 10;
        param.pBmpChar = &sheet;
        param.columns = 5;
        param.min = 0;
        param.max = 100;
        param.selectionColour = 0xFF3050A0u;
        param.caretColour = 0xFFFFFFFFu;
        param.backgroundColour = 0xFF202020u;
        param.textColour = 0xFFE0E0E0u;
        param.dragSensitivity = 0.5f;
        param.fineDragSensitivity = 0.1f;
        ASSERT_TRUE(field.Create(&param, 0x45444954, 3));
        field.m_pListener = &owner;
        layer.AddControl(&field, false);
        field.Show(false);
        field.SetValue(50, false);
        log.Take();
    }
    void TearDown() override { TgxSetTickSource(previousTick_); }

    // Client point of a field-local point.
    void Mouse(MouseKind kind, int32_t x, int32_t y, int32_t modifiers = 0)
    {
        native.Mouse(kind, 30 + x, 20 + y, modifiers);
    }
    void Type(const std::string& text)
    {
        for (const char c : text)
            native.Key(KeyKind::Char, static_cast<unsigned char>(c));
    }
    void Key(int32_t code, int32_t modifiers = 0) { native.Key(KeyKind::Down, code, modifiers); }
    void DoubleClick()
    {
        Mouse(MouseKind::LButtonDown, 5, 5);
        Mouse(MouseKind::LButtonUp, 5, 5);
        Mouse(MouseKind::LButtonDblClk, 5, 5);
        Mouse(MouseKind::LButtonUp, 5, 5);
    }

    TgxTickSource previousTick_ = nullptr;
    InputSingletons singletons;
    EventLog log;
    FieldOwner owner{&log};
    ProbeWindow window{&log, "W"};
    FakeNativeWindow native{&window, 300, 100};
    ProbeLayer layer{&log, "L"};
    CTgxBmp sheet;
    TgxCharEditTextParam param;
    CountingField field;
};

TEST_F(TgxCharEditTextTest, CreateSizesFollowTheSheetAndFailuresLeaveNothingCreated)
{
    struct Case
    {
        bool fixed;
        int32_t w, h, lines;
        int32_t glyphW, glyphH, width, height;
    };
    const Case cases[] = {
        {false, 0, 0, 1, 12, 12, 61, 12},  // 16 x 0.8 = 12.8
        {true, 0, 0, 1, 12, 16, 61, 16},
        {false, 0, 0, 2, 12, 12, 61, 24},
        {true, 40, 30, 2, 12, 16, 40, 30},
    };
    for (const Case& c : cases)
    {
        TgxCharEditTextParam p;
        p.pBmpChar = &sheet;
        p.columns = 5;
        p.lines = c.lines;
        p.w = c.w;
        p.h = c.h;
        CTgxCtrlCharEditText e;
        ASSERT_TRUE(c.fixed ? e.CreateFixed(&p, 1, 2) : e.Create(&p, 1, 2));
        EXPECT_EQ(e.m_iGlyphWidth, c.glyphW);
        EXPECT_EQ(e.m_iGlyphHeight, c.glyphH);
        EXPECT_EQ(e.m_rect.Width(), c.width);
        EXPECT_EQ(e.m_rect.Height(), c.height);
        EXPECT_EQ(e.m_iMargin, 3);
        EXPECT_TRUE(e.IsCreated() && e.IsEnabled() && !e.IsVisible());
        // Create limits the text to the columns (applied once an owner turns it on).
        EXPECT_EQ(e.GetEngine()->GetLengthLimit(), c.fixed ? 0 : 5);
    }

    // A proportional field measures its columns by the font's "W".
    TgxBitmapFont font{};
    font.advance[static_cast<int>('W')] = 9;
    TgxCharEditTextParam p;
    p.pBmpChar = &sheet;
    p.columns = 4;
    p.proportional = 1;
    p.pFont = &font;
    CTgxCtrlCharEditText prop;
    ASSERT_TRUE(prop.Create(&p, 1, 2));
    EXPECT_EQ(prop.m_rect.Width(), 35);
    EXPECT_EQ(font.strip, &sheet);

    TgxCharEditTextParam bad;
    bad.pBmpChar = &sheet;
    for (int which = 0; which < 4; ++which)
    {
        TgxCharEditTextParam q = bad;
        q.columns = which == 2 ? 0 : 3;
        q.lines = which == 3 ? 0 : 1;
        if (which == 1)
            q.pBmpChar = nullptr;
        CTgxCtrlCharEditText e;
        EXPECT_FALSE(which == 0 ? e.Create(nullptr, 1, 2) : e.CreateFixed(&q, 1, 2)) << which;
        EXPECT_FALSE(e.IsCreated());
    }
}

TEST_F(TgxCharEditTextTest, VerticalDragsReportValuesScaledBySpeedAndClampedToTheRange)
{
    // Ten pixels up in quick steps at 0.5 per pixel: +5.
    g_now = 1000;
    Mouse(MouseKind::LButtonDown, 5, 5);
    for (int i = 1; i <= 10; ++i)
    {
        g_now += 20;
        Mouse(MouseKind::Move, 5, 5 - i);
    }
    Mouse(MouseKind::LButtonUp, 5, -5);
    Events quick = log.Take();
    EXPECT_EQ(quick.back(), "Value 55");
    EXPECT_EQ(std::count(quick.begin(), quick.end(), "Gained"), 1);

    // The same drag with 200 ms between moves moves a quarter as far.
    Mouse(MouseKind::LButtonDown, 5, 5);
    for (int i = 1; i <= 10; ++i)
    {
        g_now += 200;
        Mouse(MouseKind::Move, 5, 5 - i);
    }
    Mouse(MouseKind::LButtonUp, 5, -5);
    EXPECT_EQ(log.Take(), Events{"Value 51"});

    // With Shift the fine step counts and the time does not.
    Mouse(MouseKind::LButtonDown, 5, 5);
    g_now += 5000;
    Mouse(MouseKind::Move, 5, -15, kTgxModShift);
    Mouse(MouseKind::LButtonUp, 5, -15);
    EXPECT_EQ(log.Take(), Events{"Value 52"});

    // Past the end of the range: the end once, then nothing; back down at once.
    Mouse(MouseKind::LButtonDown, 5, 5);
    g_now += 10;
    Mouse(MouseKind::Move, 5, -200);
    g_now += 10;
    Mouse(MouseKind::Move, 5, -300);
    g_now += 10;
    Mouse(MouseKind::Move, 5, -298);
    Mouse(MouseKind::LButtonUp, 5, -298);
    EXPECT_EQ(log.Take(), (Events{"Value 100", "Value 99"}));
    EXPECT_EQ(field.GetValue(), 50);  // the owner never applied any of them
}

TEST_F(TgxCharEditTextTest, ArrowKeysStepTheValueWithinTheRange)
{
    Mouse(MouseKind::LButtonDown, 5, 5);  // takes the key focus for value keys
    Mouse(MouseKind::LButtonUp, 5, 5);
    EXPECT_EQ(field.m_iKeyFocusIndex, 0);
    log.Take();
    field.m_iKeyStep = 5;
    Key(brevilon::window::kVkUp);
    Key(brevilon::window::kVkRight);
    Key(brevilon::window::kVkDown);
    Key(brevilon::window::kVkLeft);
    EXPECT_EQ(log.Take(), (Events{"Value 55", "Value 55", "Value 45", "Value 45"}));
    field.SetValue(100, false);
    Key(brevilon::window::kVkUp);  // at the end: nothing
    field.SetValue(0, false);
    Key(brevilon::window::kVkDown);
    Type("7");  // characters do nothing while not editing
    EXPECT_EQ(log.Take(), Events{});
}

TEST_F(TgxCharEditTextTest, EnterReportsThenEndsEscAndFocusLossEndWithoutAReport)
{
    field.SetText("Init", false);
    DoubleClick();
    ASSERT_TRUE(field.IsEditing());
    EXPECT_EQ(field.m_iKeyFocusIndex, 1);
    EXPECT_EQ(field.GetEngine()->GetSelectionEnd(), 4);  // all selected
    log.Take();

    Type("Pad 1");
    EXPECT_STREQ(static_cast<const char*>(field.GetText()), "Pad 1");
    Key(brevilon::window::kVkReturn);
    // The report comes first, then the key focus goes.
    EXPECT_EQ(log.Take(), (Events{"Data Pad 1", "Lost"}));
    EXPECT_FALSE(field.IsEditing());
    EXPECT_STREQ(static_cast<const char*>(field.GetText()), "Init");  // until the owner sets it

    // Esc: no report.
    ASSERT_TRUE(field.BeginEdit(nullptr));
    EXPECT_FALSE(field.BeginEdit("again"));
    EXPECT_EQ(field.GetEngine()->GetCaret(), 4);
    EXPECT_FALSE(field.GetEngine()->HasSelection());
    Type("x");
    Key(brevilon::window::kVkEscape);
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(log.Take(), (Events{"Gained", "Lost"}));

    // Another control taking the key focus ends editing, unreported.
    ASSERT_TRUE(field.BeginEdit("abc"));
    ProbeControl other(&log, "X");
    other.Place(&layer, 200, 0, 10, 10);
    log.Take();
    other.SetKeyFocus(0);
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(log.Take(), (Events{"Lost", "X:Gained"}));

    // So does the keyboard focus leaving the window.
    ASSERT_TRUE(field.BeginEdit("abc"));
    log.Take();
    window.HandleMessage(brevilon::window::Message::Of(brevilon::window::MessageKind::KillFocus));
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(log.Take(), Events{"Lost"});

    // CancelEdit ends it without a report too.
    ASSERT_TRUE(field.BeginEdit("abc"));
    log.Take();
    field.CancelEdit();
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(log.Take(), Events{"Lost"});
}

TEST_F(TgxCharEditTextTest, CopyCutAndPasteGoThroughTheClipboardAndTheEngineRules)
{
    PutOnClipboard("");
    ASSERT_TRUE(field.BeginEdit("1234"));
    CTgxEditTextEngine* engine = field.GetEngine();
    engine->SetSelection(1, 3);
    Key('C', kTgxModCtrl);
    EXPECT_EQ(ClipboardText(), "23");
    EXPECT_STREQ(engine->GetText(), "1234");

    // A cut takes the selection out once it is on the clipboard.
    Key('X', kTgxModCtrl);
    EXPECT_EQ(ClipboardText(), "23");
    EXPECT_STREQ(engine->GetText(), "14");
    EXPECT_EQ(engine->GetCaret(), 1);

    // Paste types at the caret, over the selection.
    engine->SetText("1234");
    engine->SetSelection(1, 3);
    PutOnClipboard("abc");
    Key('V', kTgxModCtrl);
    EXPECT_STREQ(engine->GetText(), "1abc4");
    EXPECT_EQ(engine->GetCaret(), 4);

    // ... through the allowed characters and the length limit, UTF-8 kept whole.
    engine->SetAllowedChars("0123456789\xC2\xB1");
    engine->m_bLengthLimit = true;  // 5 columns
    engine->SetText("1");
    PutOnClipboard("\xC2\xB1" "2x3\n4567");
    Key('V', kTgxModCtrl);
    EXPECT_STREQ(engine->GetText(), "1\xC2\xB1" "234");

    // A clipboard someone else holds open: nothing happens.
    CTgxClipboard busy;
    ASSERT_TRUE(busy.Open(nullptr));
    engine->SetText("");
    Key('V', kTgxModCtrl);
    engine->SetText("99");
    engine->SetSelection(0, 2);
    Key('X', kTgxModCtrl);
    busy.Close();
    EXPECT_STREQ(engine->GetText(), "99");  // the cut kept the text it could not copy
}

TEST_F(TgxCharEditTextTest, DrawsTheShownTextOrTheEngineAndBlinksWhileEditing)
{
    field.SetText("A-12", true);
    field.Idle(16);
    window.FlushDirtyRects();
    CTgxBmp& root = *window.GetRootLayer()->GetImage()->GetBitmap();
    // The background fills the field and its margin.
    EXPECT_EQ(PixelAt(root, 30 + 60, 20 + 1), 0xFF202020u);
    EXPECT_EQ(PixelAt(root, 30 - 3, 20 - 3), 0xFF202020u);

    DoubleClick();  // editing, all selected, the focus frame on
    field.Idle(16);
    window.FlushDirtyRects();
    EXPECT_EQ(PixelAt(root, 30 + 1, 20 + 1), 0xFF3050A0u);
    EXPECT_EQ(PixelAt(root, 30 - 3, 20 + 5), 0xFFBDFF00u);  // the outermost outline
    WriteScreenshot("char_edit_text_selected", root);

    // The caret blinks with the ticks: 25 ticks on, 25 off.
    Key(brevilon::window::kVkEnd);
    const int before = field.draws;
    for (int i = 0; i < 50; ++i)
        field.Idle(16);
    EXPECT_EQ(field.draws - before, 3);  // the key, then the caret off and on again
    EXPECT_TRUE(field.GetEngine()->IsCaretShown());
}

}  // namespace
