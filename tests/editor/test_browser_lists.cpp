// The program browser's lists and scroll bar without an X server: creation
// checks, the rows' boxes and texts (the program list's three columns with
// "No tag" for a sound without tag), presses, wheel and keys turned into
// requests to the owner, and the scroll bar's geometry, zones, held-arrow
// repeat counted by ticks, thumb drag and the disabled look of a bar whose
// thumb fills its track.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/browser_lists.h"
#include "plugin/VQ6SoundLibrary.h"
#include "tests/editor/draw_recorder.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using namespace trov::z7163;
using Events = std::vector<std::string>;

// Plays the browser page's part: keeps the rows' selected flags as the list
// asks, and sets a scroll bar to the value it reports.
class Owner : public CTgxControlListener
{
public:
    Events events;
    Events Take() { return std::exchange(events, {}); }

    bool OnNotify(CTgxControl* c, int32_t code, int32_t index, void* data) override
    {
        if (code == kTgxListSelect)
        {
            auto* item = static_cast<TgxListItem*>(data);
            static_cast<CTgxCtrlList*>(c)->SetItemSelected(item->index, index == 1);
            events.push_back("Select " + std::to_string(index) + " " + std::to_string(item->index));
        }
        else
            events.push_back("Notify " + std::to_string(code) + " " + std::to_string(index));
        return true;
    }
    void OnValueChanged(CTgxControl* c, int32_t value) override
    {
        events.push_back("Value " + std::to_string(value));
        if (setBack)
            c->SetValue(value, true);
    }
    bool setBack = true;
};

// A list of 200 x 100 at (10, 10) of the bench's layer with 5 visible rows of 20.
class BrowserListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sheet.Create(8, 128 * 12);
        param.x = 10;
        param.y = 10;
        param.w = 200;
        param.h = 100;
        param.rows = 5;
        param.pFont = &sheet;
    }
    void Build(CVQ6CtrlList& list, int rows)
    {
        ASSERT_TRUE(list.Create(&param, FourCc("list"), 1));
        for (int i = 0; i < rows; ++i)
            list.InsertItem(i)->SetText(("Row " + std::to_string(i)).c_str());
        bench.Place(&list);
        list.m_pListener = &owner;
    }

    ControlBench bench;
    Owner owner;
    CTgxBmp sheet;
    VQ6ListParam param;
};

TEST_F(BrowserListTest, CreationChecksTheBlockAndDerivesTheRowGeometry)
{
    CVQ6CtrlList list;
    EXPECT_FALSE(list.Create(nullptr, 0, 0));
    for (auto bad : {0, 1, 2, 3})
    {
        VQ6ListParam p = param;
        if (bad == 0)
            p.pFont = nullptr;
        if (bad == 1)
            p.w = 0;
        if (bad == 2)
            p.h = 0;
        if (bad == 3)
            p.h = -5;
        CVQ6CtrlList other;
        EXPECT_FALSE(other.Create(&p, 0, 0)) << bad;
        EXPECT_FALSE(other.IsCreated());
    }
    ASSERT_TRUE(list.Create(&param, FourCc("list"), 2));
    EXPECT_TRUE(list.IsCreated());
    EXPECT_TRUE(list.IsEnabled());
    EXPECT_EQ(list.m_iIndex, 2);
    EXPECT_EQ(list.m_fCellHeight, 20.0f);
    EXPECT_EQ(list.m_fCellWidth, 200.0f);
    EXPECT_EQ(list.GetParam().glyphW, 8);
    EXPECT_EQ(list.GetParam().glyphH, 12);
    EXPECT_EQ(list.m_iTextY, (20 - 12) / 2);  // centred from the glyph height
    EXPECT_EQ(list.m_fTextSize, 24.0f);
    EXPECT_EQ(list.m_focusFrameColour, 0xFFFFFFFFu);
}

TEST_F(BrowserListTest, RowsDrawTheirBoxAndCentredTextDimmedWhenDisabled)
{
    CVQ6CtrlList list;
    Build(list, 3);
    DrawRecorder rec(200, 20);
    TgxListItem* row = list.GetItem(1);
    list.PaintItem(&rec, row, 1, 200, 20);
    EXPECT_EQ(rec.Take(), (Events{"Fill 3,2 195x15 #FF242835", "Boxed 'Row 1' 23,5 177x10 Arial 24 #FFFFFFFF align 0"}));
    row->SetSelected(true);
    row->SetHighlighted(true);
    list.PaintItem(&rec, row, 1, 200, 20);
    EXPECT_EQ(rec.Take(), (Events{"Fill 3,2 195x15 #FF176E72", "Frame 3,2 195x15 #FFFFFFFF",
                                  "Boxed 'Row 1' 23,5 177x10 Arial 24 #FFFFFFFF align 0"}));
    row->SetSelected(false);
    row->SetHighlighted(false);
    row->SetEnabled(false);
    list.PaintItem(&rec, row, 1, 200, 20);
    EXPECT_EQ(rec.Only("Boxed"), (Events{"Boxed 'Row 1' 23,5 177x10 Arial 24 #7FFFFFFF align 0"}));
}

TEST_F(BrowserListTest, ProgramRowsShowNameTagAndInfoOfTheirSound)
{
    CVQ6CtrlProgramList list;
    Build(list, 2);
    SoundItem tagged;
    tagged.name = "Warm Pad";
    tagged.tag = 0;
    tagged.info1 = "by us";
    SoundItem untagged;
    untagged.name = "Odd";
    untagged.tag = -1;
    list.GetItem(0)->userData = &tagged;
    list.GetItem(1)->userData = &untagged;

    DrawRecorder rec(200, 20);
    list.PaintItem(&rec, list.GetItem(0), 0, 200, 20);
    // t = (200 - 20 - 3) / 2 = 88: name, tag in the first half of its column, info in the second.
    const Events boxed = rec.Only("Boxed");
    ASSERT_EQ(boxed.size(), 3u);
    EXPECT_EQ(boxed[0], "Boxed 'Warm Pad' 23,5 88x10 Arial 24 #FFFFFFFF align 0");
    EXPECT_EQ(boxed[1].substr(0, 7), "Boxed '");
    EXPECT_NE(boxed[1].find("' 111,5 44x10"), std::string::npos) << "the tag column ends where the info begins";
    EXPECT_EQ(boxed[2], "Boxed 'by us' 155,5 44x10 Arial 24 #FFFFFFFF align 0");
    rec.Take();

    list.PaintItem(&rec, list.GetItem(1), 1, 200, 20);
    EXPECT_EQ(rec.Only("Boxed")[1], "Boxed 'No tag' 111,5 44x10 Arial 24 #FFFFFFFF align 0");
    for (const std::string& call : rec.Only("Boxed"))
        EXPECT_EQ(call.find("Row 1"), std::string::npos) << "the row's own text is not drawn";

    // A placeholder row without a sound draws only its box.
    list.GetItem(1)->userData = nullptr;
    rec.Take();
    list.PaintItem(&rec, list.GetItem(1), 1, 200, 20);
    EXPECT_TRUE(rec.Only("Boxed").empty());
}

TEST_F(BrowserListTest, FocusFrameIsEightBarsAroundTheMargin)
{
    CVQ6CtrlList list;
    Build(list, 1);
    list.SetMargin(4);
    DrawRecorder rec(400, 300);
    list.DrawFocusFrame(&rec);
    // L = 6, T = 6, R = 214, B = 114
    EXPECT_EQ(rec.Take(), (Events{"Fill 6,6 10x4 #FFFFFFFF", "Fill 6,10 4x6 #FFFFFFFF", "Fill 200,6 10x4 #FFFFFFFF",
                                  "Fill 206,10 4x6 #FFFFFFFF", "Fill 6,110 10x4 #FFFFFFFF", "Fill 6,104 4x6 #FFFFFFFF",
                                  "Fill 200,110 10x4 #FFFFFFFF", "Fill 206,104 4x6 #FFFFFFFF"}));
}

TEST_F(BrowserListTest, PressSelectsAndTakesTheKeyFocusOnlyWhenAsked)
{
    CVQ6CtrlList list;
    Build(list, 3);
    bench.Run(&list, {{'D', 50, 25}, {'U', 50, 25}});
    EXPECT_EQ(owner.Take(), (Events{"Select 1 1", "Notify 1 0"}));
    EXPECT_EQ(list.GetFirstSelected(), 1);
    EXPECT_FALSE(list.HasKeyFocus());

    list.m_bKeyFocusOnClick = 1;
    bench.Run(&list, {{'D', 50, 45}, {'U', 50, 45}});
    EXPECT_EQ(owner.Take().front(), "Select 0 1");
    EXPECT_EQ(list.GetFirstSelected(), 2);
    EXPECT_TRUE(list.HasKeyFocus());
    EXPECT_TRUE(list.OnKeyDown(kTgxKeyEscape, 0, 0));
    EXPECT_FALSE(list.HasKeyFocus());

    // A press on the selected row changes nothing; one on an empty cell
    // below the rows selects nothing but takes the focus.
    owner.Take();
    bench.Run(&list, {{'D', 50, 45}, {'U', 50, 45}});
    EXPECT_TRUE(owner.Take().empty());
    EXPECT_TRUE(list.HasKeyFocus());
    list.OnKeyDown(kTgxKeyEscape, 0, 0);
    bench.Run(&list, {{'D', 50, 90}, {'U', 50, 90}});
    EXPECT_TRUE(owner.Take().empty());
    EXPECT_EQ(list.GetFirstSelected(), 2);
    EXPECT_TRUE(list.HasKeyFocus());
}

TEST_F(BrowserListTest, WheelAsksTheOwnerForTheNextLineAndDoesNotScroll)
{
    CVQ6CtrlList list;
    Build(list, 20);
    bench.Run(&list, {{'W', 50, 25, 0, 120}});
    EXPECT_EQ(owner.Take(), (Events{"Notify 4 -1"}));  // at the top line: line -1, the owner ignores it
    bench.Run(&list, {{'W', 50, 25, 0, -120}});
    EXPECT_EQ(owner.Take(), (Events{"Notify 4 1"}));
    EXPECT_EQ(list.GetTopLine(), 0);
    list.ScrollToLine(7);
    bench.Run(&list, {{'W', 50, 25, 0, 30}});
    EXPECT_EQ(owner.Take(), (Events{"Notify 4 6"}));
    // The horizontal wheel means nothing to a vertical list.
    EXPECT_FALSE(list.OnMouseWheel(nullptr, 0, 0, 0, 120, 0));
}

TEST_F(BrowserListTest, KeysMoveActivateOrGoToTheOwner)
{
    CVQ6CtrlList list;
    Build(list, 8);
    // No selection: an arrow selects row 0, Enter and other keys go to the owner.
    EXPECT_FALSE(list.OnKeyDown(kTgxKeyEnter, 0, 0));
    EXPECT_EQ(owner.Take(), (Events{"Notify 7 -1"}));
    EXPECT_TRUE(list.OnKeyDown(kTgxKeyDown, 0, 0));
    EXPECT_EQ(owner.Take(), (Events{"Select 1 0", "Notify 1 0"}));

    struct Case
    {
        int key;
        int from;
        Events expected;
    };
    const Case cases[] = {
        {kTgxKeyDown, 0, {"Select 0 0", "Select 1 1", "Notify 1 0"}},
        {kTgxKeyRight, 0, {"Select 0 0", "Select 1 1", "Notify 1 0"}},
        {kTgxKeyUp, 0, {}},
        {kTgxKeyLeft, 0, {}},
        {kTgxKeyDown, 7, {}},
        {kTgxKeyUp, 3, {"Select 0 3", "Select 1 2", "Notify 1 0"}},
        // Row 5 is out of view (rows 0-4 shown): the owner is asked to show it as the last line.
        {kTgxKeyDown, 4, {"Select 0 4", "Select 1 5", "Notify 4 1", "Notify 1 0"}},
        {kTgxKeyEnter, 3, {"Select 0 3", "Select 1 3", "Notify 2 3"}},
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            list.SetItemSelected(i, i == c.from);
        list.ScrollToLine(0);
        owner.Take();
        EXPECT_TRUE(list.OnKeyDown(c.key, 0, 0)) << c.key << " from " << c.from;
        EXPECT_EQ(owner.Take(), c.expected) << c.key << " from " << c.from;
    }
    // A disabled row is not selected by a key; a key repeat is a key.
    for (int i = 0; i < list.GetCount(); ++i)
        list.SetItemSelected(i, i == 2);
    list.GetItem(3)->SetEnabled(false);
    owner.Take();
    EXPECT_TRUE(list.OnKeyRepeat(kTgxKeyDown, 0, 0));
    EXPECT_TRUE(owner.Take().empty());
    EXPECT_EQ(list.GetFirstSelected(), 2);
    EXPECT_FALSE(list.OnKeyDown('a', 0, 0));
    EXPECT_EQ(owner.Take(), (Events{"Notify 7 2"}));
}

// A vertical bar of 20 x 300 at (250, 10) with arrows of 20 x 20: track 260.
class ScrollBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeStrip(arrows, 20, 20, 4);
        param.x = 250;
        param.y = 10;
        param.w = 20;
        param.h = 250;
        param.pArrows = &arrows;
        ASSERT_TRUE(bar.Create(&param, FourCc("scbr"), 0));
        bench.Place(&bar);
        bar.m_pListener = &owner;
    }
    void Range(int max, int value)
    {
        bar.SetMax(max, true);
        bar.SetValue(value, true);
    }

    ControlBench bench;
    Owner owner;
    CTgxBmp arrows;
    VQ6ScrollBarParam param;
    CVQ6CtrlScrollBar bar;
};

TEST_F(ScrollBarTest, GeometryFollowsRangeAndPage)
{
    EXPECT_FALSE(CVQ6CtrlScrollBar().Create(nullptr, 0, 0));
    EXPECT_EQ(bar.GetArrowSize(), 20);
    EXPECT_EQ(bar.GetTrackLength(), 210);
    Range(87, 0);  // 100 rows, 13 shown
    EXPECT_EQ(bar.GetThumbLength(), 210 * 13 / 100);
    EXPECT_EQ(bar.ThumbPosition(), 20);
    bar.SetValue(87, false);
    EXPECT_EQ(bar.ThumbPosition(), 20 + 210 - 27);
    bar.SetValue(500, false);
    EXPECT_EQ(bar.GetValue(), 87);
    bar.SetValue(-3, false);
    EXPECT_EQ(bar.GetValue(), 0);
    Range(100000, 0);  // the thumb keeps a length a person can grab
    EXPECT_EQ(bar.GetThumbLength(), 10);

    bar.SetValue(0, false);
    Range(87, 40);
    const int t = bar.ThumbPosition();
    EXPECT_EQ(bar.HitTest(10, 5), CVQ6CtrlScrollBar::kZoneFirstArrow);
    EXPECT_EQ(bar.HitTest(10, 245), CVQ6CtrlScrollBar::kZoneSecondArrow);
    EXPECT_EQ(bar.HitTest(10, t - 1), CVQ6CtrlScrollBar::kZoneBeforeThumb);
    EXPECT_EQ(bar.HitTest(10, t), CVQ6CtrlScrollBar::kZoneThumb);
    EXPECT_EQ(bar.HitTest(10, t + 27), CVQ6CtrlScrollBar::kZoneAfterThumb);
    EXPECT_EQ(bar.HitTest(30, t), CVQ6CtrlScrollBar::kZoneNone);
}

TEST_F(ScrollBarTest, HeldArrowRepeatsAfterHalfASecondThenEveryThirtyMilliseconds)
{
    Range(3, 0);
    bench.Run(&bar, {{'D', 10, 245}});
    EXPECT_EQ(owner.Take(), (Events{"Value 1"}));
    EXPECT_EQ(bar.GetPressedZone(), CVQ6CtrlScrollBar::kZoneSecondArrow);
    bar.Tick(499);
    EXPECT_TRUE(owner.Take().empty());
    bar.Tick(1);
    EXPECT_EQ(owner.Take(), (Events{"Value 2"}));
    bar.Tick(29);
    EXPECT_TRUE(owner.Take().empty());
    bar.Tick(1);
    EXPECT_EQ(owner.Take(), (Events{"Value 3"}));
    bar.Tick(30);  // at the maximum: nothing more to report
    EXPECT_TRUE(owner.Take().empty());
    bench.Run(&bar, {{'U', 10, 245}});
    EXPECT_EQ(bar.GetPressedZone(), CVQ6CtrlScrollBar::kZoneNone);
    bar.Tick(1000);
    EXPECT_TRUE(owner.Take().empty());
    // The first arrow steps back.
    bench.Run(&bar, {{'D', 10, 5}, {'U', 10, 5}});
    EXPECT_EQ(owner.Take(), (Events{"Value 2"}));
}

TEST_F(ScrollBarTest, PageZonesStepByThePageWhileThePointerStaysInThem)
{
    Range(87, 0);
    bench.Run(&bar, {{'D', 10, 200}});
    EXPECT_EQ(owner.Take(), (Events{"Value 13"}));
    bar.Tick(500);
    EXPECT_EQ(owner.Take(), (Events{"Value 26"}));
    // The thumb has come under the pointer: the repeat waits.
    const int t = bar.ThumbPosition();
    bench.Run(&bar, {{'M', 10, t + 2}});
    bar.Tick(30);
    EXPECT_TRUE(owner.Take().empty());
    bench.Run(&bar, {{'U', 10, t + 2}});
    bench.Run(&bar, {{'D', 10, t - 5}, {'U', 10, t - 5}});
    EXPECT_EQ(owner.Take(), (Events{"Value 13"}));
}

TEST_F(ScrollBarTest, DraggingTheThumbPastTheEndReportsTheMaximum)
{
    Range(87, 0);
    owner.setBack = false;  // the values reported during one drag, as asked
    bench.Run(&bar, {{'D', 10, 25}, {'M', 10, 25 + 183 / 2}, {'M', 10, 600}, {'U', 10, 600}});
    const Events got = owner.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "Value " + std::to_string(91 * 87 / 183));
    EXPECT_EQ(got[1], "Value 87");
    EXPECT_EQ(bar.GetValue(), 0) << "the bar waits for its owner";
}

TEST_F(ScrollBarTest, ABarWhoseThumbFillsTheTrackIgnoresClicksAndDrawsHalfOpaqueArrows)
{
    Range(0, 0);  // 10 rows, 13 shown
    EXPECT_EQ(bar.GetThumbLength(), bar.GetTrackLength());
    EXPECT_FALSE(bar.CanScroll());
    bench.Run(&bar, {{'D', 10, 245}, {'U', 10, 245}, {'D', 10, 100}, {'U', 10, 100}});
    bar.Tick(600);
    EXPECT_TRUE(owner.Take().empty());

    DrawRecorder rec(400, 300);
    bar.Draw(&rec);
    EXPECT_EQ(rec.Only("BitmapAlpha"),
              (Events{"BitmapAlpha 250,10 20x20 from 0,0 at 0.50", "BitmapAlpha 250,240 20x20 from 0,40 at 0.50"}));
    Range(5, 0);
    bench.Run(&bar, {{'D', 10, 5}});  // the first arrow, pressed, with nothing below the minimum
    rec.Take();
    bar.Draw(&rec);
    EXPECT_EQ(rec.Only("BitmapAlpha"),
              (Events{"BitmapAlpha 250,10 20x20 from 0,20 at 1.00", "BitmapAlpha 250,240 20x20 from 0,40 at 1.00"}));
    EXPECT_TRUE(owner.Take().empty());
    bench.Run(&bar, {{'U', 10, 5}});
}

}  // namespace
