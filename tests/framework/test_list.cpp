// The list control: geometry in both orientations, items and scrolling,
// partial redraw, the selection requests it sends its owner, the drag
// threshold, the context menu, keyboard navigation and the wheel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/TgxCtrlList.h"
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

// A glyph strip of 128 rows drawn from a monospaced font, 8 x 14 per glyph.
void MakeFontStrip(CTgxBmp& strip, uint32_t colour)
{
    CTgxOffscreenContext ctx(8, 14 * 128);
    for (int c = 33; c < 127; ++c)
        ctx.DrawTextAt(0.0f, static_cast<float>(14 * c), std::string(1, static_cast<char>(c)), "Consolas", 9.0f,
                       colour);
    strip.Create(8, 14 * 128);
    auto* to = static_cast<uint32_t*>(strip.Lock());
    auto* from = static_cast<uint32_t*>(ctx.GetBitmap()->Lock());
    std::copy_n(from, 8 * 14 * 128, to);
    ctx.GetBitmap()->Unlock();
    strip.Unlock();
}

// A list that counts the items it paints.
class ProbeList : public CTgxCtrlList
{
public:
    int paints = 0;
    void PaintItem(CTgxOffscreenContext* image, TgxListItem* item, int32_t index, int32_t w, int32_t h) override
    {
        ++paints;
        CTgxCtrlList::PaintItem(image, item, index, w, h);
    }
};

// The browser page: logs every notification and applies selection requests.
class ListOwner : public CTgxControlListener
{
public:
    explicit ListOwner(EventLog* log) : log_(log) {}
    CTgxCtrlList* list = nullptr;
    bool OnNotify(CTgxControl*, int32_t code, int32_t value, void* data) override
    {
        std::string e = "N" + std::to_string(code);
        switch (code)
        {
        case kTgxListSelect:
        {
            auto* item = static_cast<TgxListItem*>(data);
            e += (value ? " +" : " -") + std::to_string(item->index);
            list->SetItemSelected(item->index, value != 0);
            break;
        }
        case kTgxListDragStart:
        {
            const auto* r = static_cast<const TgxListDragRecord*>(data);
            e += " " + std::to_string(value) + " @" + Point(r->screenX, r->screenY) + " off" +
                 Point(r->offsetX, r->offsetY);
            break;
        }
        case kTgxListContextMenu:
        {
            const auto* p = static_cast<const TgxPoint*>(data);
            e += " " + std::to_string(value) + " @" + Point(p->x, p->y);
            break;
        }
        case kTgxListOtherKey:
            e += " " + std::to_string(value) + " key" + std::to_string(static_cast<const TgxListKeyRecord*>(data)->key);
            break;
        case kTgxListSelectionDone:
            break;
        default:
            e += " " + std::to_string(value);
            break;
        }
        log_->Add(e);
        return true;
    }

private:
    EventLog* log_;
};

// A list of 2 columns x 5 rows of 100 x 20 cells at (10, 10) in a layer at
// (0, 0) of a 300 x 200 window (client = layer coordinates).
class TgxListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateRootLayer());
        ASSERT_TRUE(layer.Create(0, 0, 300, 200, &window));
        layer.Show(true);
        MakeFontStrip(font, 0xFFD0D0D0u);
        MakeFontStrip(selectedFont, 0xFF101010u);
        param = TgxListParam{};
        param.x = 10;
        param.y = 10;
        param.w = 200;
        param.h = 100;
        param.pFont = &font;
        param.pSelectedFont = &selectedFont;
        param.columns = 2;
        param.rows = 5;
        param.cellMarginX = 2;
        param.cellMarginY = 2;
        param.textX = 4;
        param.textY = 3;
        param.horizontal = 0;
        param.multipleSelection = 1;
        param.selectedColour = 0xFFE0B040u;
        param.highlightColour = 0xFF304060u;
        param.frameColour = 0xFFFFFFFFu;
        ASSERT_TRUE(list.CreateGrid(param, 100.0f, 20.0f, 0x4C495354));
        list.m_pListener = &owner;
        owner.list = &list;
        layer.AddControl(&list, false);
        log.Take();
    }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            list.InsertItem(i)->SetText(("Item " + std::to_string(i)).c_str());
    }
    // A click at the centre of item i's cell (on the first page).
    void Mouse(MouseKind kind, int32_t x, int32_t y, int32_t modifiers = 0)
    {
        native.Mouse(kind, 10 + x, 10 + y, modifiers);
    }
    void ClickItem(int32_t i, int32_t modifiers = 0)
    {
        const int32_t x = (i % 2) * 100 + 50;
        const int32_t y = (i / 2) * 20 + 10;
        Mouse(MouseKind::LButtonDown, x, y, modifiers);
        Mouse(MouseKind::LButtonUp, x, y, modifiers);
    }
    void Key(int32_t code) { native.Key(KeyKind::Down, code); }
    CTgxBmp& Root() { return *window.GetRootLayer()->GetImage()->GetBitmap(); }
    void Show()
    {
        list.Refresh(false, true);
        window.FlushDirtyRects();
    }

    InputSingletons singletons;
    EventLog log;
    ListOwner owner{&log};
    ProbeWindow window{&log, "W"};
    FakeNativeWindow native{&window, 300, 200};
    ProbeLayer layer{&log, "L"};
    CTgxBmp font;
    CTgxBmp selectedFont;
    TgxListParam param;
    ProbeList list;
};

TEST(TgxListGeometryTest, LinesCellsAndItemsInBothOrientations)
{
    struct Case
    {
        int horizontal, columns, rows, items, lines;
    };
    // A partly filled last line counts as a line.
    for (const Case c : {Case{0, 2, 5, 5, 3}, Case{0, 3, 2, 4, 2}, Case{0, 3, 2, 3, 1}, Case{0, 1, 4, 0, 0},
                         Case{1, 3, 2, 5, 3}, Case{1, 4, 3, 12, 4}})
    {
        TgxListParam p;
        p.horizontal = static_cast<uint8_t>(c.horizontal);
        p.columns = c.columns;
        p.rows = c.rows;
        p.w = 300;
        p.h = 100;
        CTgxCtrlList l;
        ASSERT_TRUE(l.CreateGrid(p, 30.0f, 10.0f, 0));
        for (int i = 0; i < c.items; ++i)
            l.InsertItem(i);
        EXPECT_EQ(l.GetLineCount(), c.lines) << c.horizontal << c.columns << c.rows << c.items;
        EXPECT_EQ(l.GetCellsPerPage(), c.columns * c.rows);
        EXPECT_EQ(l.GetLinesPerPage(), c.horizontal ? c.columns : c.rows);
    }

    // Vertical: cells run along the rows; horizontal: down the columns.
    TgxListParam p;
    p.x = 5;
    p.y = 7;
    p.w = 90;
    p.h = 30;
    p.columns = 3;
    p.rows = 3;
    p.horizontal = 0;
    CTgxCtrlList v;
    ASSERT_TRUE(v.CreateGrid(p, 30.0f, 10.0f, 0));
    for (int i = 0; i < 20; ++i)
        v.InsertItem(i);
    int32_t ox = 0, oy = 0;
    EXPECT_EQ(v.CellAt(65, 12, &ox, &oy), 5);  // row 1, column 2
    EXPECT_EQ(ox, -5);
    EXPECT_EQ(oy, -2);
    EXPECT_EQ(v.CellAt(95, 5, nullptr, nullptr), -1);  // right of the grid
    EXPECT_EQ(v.CellAt(-1, 5, nullptr, nullptr), -1);
    v.ScrollToLine(2);
    EXPECT_EQ(v.CellToItem(5), 11);
    EXPECT_EQ(v.ItemToCell(11), 5);
    EXPECT_EQ(v.ItemToCell(5), -1);  // above the page
    EXPECT_EQ(v.CellToItem(9), -1);
    EXPECT_EQ(v.CellOriginOfCell(5), (TgxPoint{65, 17}));
    v.ScrollToLine(6);  // item 18 and 19 only: cells past them hold no item
    EXPECT_EQ(v.GetTopLine(), 6);
    EXPECT_EQ(v.CellToItem(1), 19);
    EXPECT_EQ(v.CellToItem(2), -1);

    p.horizontal = 1;
    CTgxCtrlList h;
    ASSERT_TRUE(h.CreateGrid(p, 30.0f, 10.0f, 0));
    for (int i = 0; i < 20; ++i)
        h.InsertItem(i);
    EXPECT_EQ(h.CellAt(65, 12, nullptr, nullptr), 7);  // column 2, row 1
    int32_t col = 0, row = 0;
    h.CellToColRow(7, &col, &row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    h.ScrollToLine(1);
    EXPECT_EQ(h.ItemAt(5, 5), 3);
}

TEST_F(TgxListTest, ItemsInsertRemoveAndScrollWithinTheirBounds)
{
    Fill(3);
    EXPECT_EQ(list.InsertItem(-1), nullptr);
    TgxListItem* appended = list.InsertItem(7);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended->index, 3);
    TgxListItem* first = list.InsertItem(0);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(list.GetItem(1)->text, "Item 0");
    EXPECT_EQ(list.GetItem(1)->index, 1);
    EXPECT_EQ(list.GetItem(5), nullptr);
    EXPECT_FALSE(list.RemoveItem(5));
    EXPECT_TRUE(list.RemoveItem(0));
    EXPECT_EQ(list.GetItem(0)->text, "Item 0");

    list.m_param.itemLimit = 10;
    Fill(6);
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.InsertItem(0), nullptr);
    EXPECT_EQ(list.GetCount(), 10);
    list.m_param.itemLimit = 0;

    Fill(20);  // 30 items, 15 lines
    list.ScrollToLine(-5);
    EXPECT_EQ(list.GetTopLine(), 0);
    list.ScrollToLine(99);
    EXPECT_EQ(list.GetTopLine(), 14);
    for (int i = 0; i < 3; ++i)
        list.RemoveItem(list.GetCount() - 1);
    EXPECT_EQ(list.GetTopLine(), 13);  // pulled back within the list
    list.ScrollToLine(0);
    list.EnsureVisible(12, 0);  // line 6, below the page of 5 lines: shown near the middle
    EXPECT_EQ(list.GetTopLine(), 4);
    list.EnsureVisible(2, 0);
    EXPECT_EQ(list.GetTopLine(), 1);
    list.EnsureVisible(26, 0);  // line 13, the last: never scrolled past the end
    EXPECT_EQ(list.GetTopLine(), 9);
    list.EnsureVisible(12, 1);  // the page of line 6
    EXPECT_EQ(list.GetTopLine(), 5);
    list.RemoveAllItems();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetTopLine(), 0);

    // Item texts keep whole characters within 256 bytes.
    TgxListItem* item = list.InsertItem(0);
    item->redraw = 0;
    std::string longText(255, 'a');
    longText += "\xC3\xA9xyz";
    item->SetText(longText.c_str());
    EXPECT_EQ(item->text.size(), 255u);
    EXPECT_EQ(item->redraw, 1);
    item->redraw = 0;
    item->SetText(longText.c_str());
    item->SetSelected(false);
    EXPECT_EQ(item->redraw, 0);  // nothing changed
    char buffer[8];
    EXPECT_STREQ(item->GetText(buffer, sizeof buffer), "aaaaaaa");
    item->SetText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_STREQ(item->GetText(buffer, sizeof buffer), "\xC3\xA9\xC3\xA9\xC3\xA9");
    item->SetText("");
    EXPECT_EQ(item->GetText(buffer, sizeof buffer), nullptr);
}

TEST_F(TgxListTest, FewChangedItemsRedrawTheirCellsAndManyTheWholeControl)
{
    Fill(12);  // the page shows items 0 to 9
    native.invalidated.clear();
    Show();
    EXPECT_FALSE(list.IsPartialRedraw());
    EXPECT_EQ(list.paints, 10);
    EXPECT_EQ(native.invalidated, Rects({{10, 10, 210, 110}}));

    for (int i : {0, 3, 5, 11})  // 11 is off the page
        list.GetItem(i)->SetText("Changed");
    list.GetItem(7)->SetText("Changed");
    list.paints = 0;
    native.invalidated.clear();
    list.SetNeedsDraw(true);
    Show();
    EXPECT_TRUE(list.IsPartialRedraw());
    EXPECT_EQ(list.paints, 4);
    EXPECT_EQ(native.invalidated, Rects({{10, 10, 110, 30}, {110, 30, 210, 50}, {110, 50, 210, 70}, {110, 70, 210, 90}}));

    for (int i = 0; i < 5; ++i)
        list.GetItem(i)->SetText("Again");
    list.paints = 0;
    native.invalidated.clear();
    list.SetNeedsDraw(true);
    Show();
    EXPECT_FALSE(list.IsPartialRedraw());
    EXPECT_EQ(list.paints, 10);
    EXPECT_EQ(native.invalidated, Rects({{10, 10, 210, 110}}));

    // A cell emptied by a removal is cleared at the next draw.
    list.ScrollToLine(1);  // items 2 to 11
    Show();
    EXPECT_NE(AlphaAt(Root(), 110 + 10, 90 + 8), 0u);  // item 11's text
    list.RemoveItem(0);    // items 2.. move up one: 10 cells marked
    list.RemoveItem(10);
    list.RemoveItem(9);    // 9 items left; the page shows 2 to 8
    Show();
    native.invalidated.clear();
    list.RemoveItem(8);
    list.paints = 0;
    Show();
    EXPECT_EQ(list.paints, 0);
    EXPECT_EQ(native.invalidated, Rects({{10, 70, 110, 90}}));
    const uint32_t empty = PixelAt(Root(), 250, 150);  // outside the list
    for (int x = 10; x < 110; x += 7)
        for (int y = 70; y < 90; y += 3)
            ASSERT_EQ(PixelAt(Root(), x, y), empty) << x << "," << y;
}

TEST_F(TgxListTest, PressesAskTheOwnerToSelectAndCompleteTheGesture)
{
    Fill(10);
    ClickItem(2);
    EXPECT_EQ(log.Take(), (Events{"N0 +2", "N1", "N0 -2", "N0 +2", "N1"}));
    EXPECT_EQ(list.GetFirstSelected(), 2);

    // Shift-click on 5 with 2 selected asks for 3, 4 and 5, then completes.
    ClickItem(5, kTgxModShift);
    EXPECT_EQ(log.Take(), (Events{"N0 +3", "N0 +4", "N0 +5", "N1"}));

    // Ctrl press on 6 and release on 8 toggles the item under the release.
    Mouse(MouseKind::LButtonDown, 50, 70, kTgxModCtrl);
    Mouse(MouseKind::LButtonUp, 50, 90, kTgxModCtrl);
    EXPECT_EQ(log.Take(), (Events{"N0 +8", "N1"}));
    ClickItem(8, kTgxModCtrl);
    EXPECT_EQ(log.Take(), (Events{"N0 -8", "N1"}));

    // A press on a disabled item changes nothing and arms no drag.
    list.GetItem(9)->SetEnabled(false);
    Mouse(MouseKind::LButtonDown, 150, 90);
    Mouse(MouseKind::Move, 150, 70);
    Mouse(MouseKind::LButtonUp, 150, 70);
    EXPECT_EQ(log.Take(), Events{});

    // Without multiple selection a Shift-click is a plain click.
    list.m_param.multipleSelection = 0;
    ClickItem(0, kTgxModShift);
    EXPECT_EQ(log.Take(), (Events{"N0 -2", "N0 -3", "N0 -4", "N0 -5", "N0 +0", "N1", "N0 -0", "N0 +0", "N1"}));

    // A double-click selects and activates; on an empty cell it is not taken.
    Mouse(MouseKind::LButtonDblClk, 150, 10);
    EXPECT_EQ(log.Take(), (Events{"N0 -0", "N0 +1", "N2 1"}));
    list.RemoveItem(9);
    EXPECT_FALSE(list.OnLButtonDblClk(nullptr, 150, 90, 0));
}

TEST_F(TgxListTest, ADragStartsPastThreePixelsAndTheContextMenuFollowsItsFlag)
{
    Fill(10);
    ClickItem(4);
    log.Take();
    Mouse(MouseKind::LButtonDown, 50, 50);  // item 4, selected already: nothing asked
    Mouse(MouseKind::Move, 52, 51);         // 3 pixels: no drag
    EXPECT_EQ(log.Take(), Events{});
    Mouse(MouseKind::Move, 52, 52);  // 4 pixels
    Mouse(MouseKind::Move, 70, 80);  // once only
    Mouse(MouseKind::LButtonUp, 70, 80);
    // The pointer on the screen (window at (100, 50)) and its offset in its cell.
    EXPECT_EQ(log.Take(), Events{"N5 4 @162,112 off-52,-12"});

    // Drags switched off: the gesture still ends, silently.
    list.m_param.dragEnabled = 0;
    Mouse(MouseKind::LButtonDown, 50, 50);
    Mouse(MouseKind::Move, 60, 50);
    Mouse(MouseKind::LButtonUp, 60, 50);
    EXPECT_EQ(log.Take(), Events{});

    // The context menu on release by default: nothing on the press, -1 over an empty cell.
    list.RemoveItem(9);
    EXPECT_FALSE(list.OnRButtonDown(nullptr, 150, 90, 0));
    EXPECT_TRUE(list.OnRButtonUp(nullptr, 150, 90, 0));
    EXPECT_TRUE(list.OnRButtonUp(nullptr, 50, 10, 0));
    EXPECT_EQ(log.Take(), (Events{"N6 -1 @160,100", "N6 0 @60,20"}));
    list.m_bContextMenuOnPress = true;
    list.OnRButtonDown(nullptr, 150, 90, 0);  // no item: nothing
    list.OnRButtonDown(nullptr, 150, 10, 0);
    list.OnRButtonUp(nullptr, 150, 10, 0);
    EXPECT_EQ(log.Take(), Events{"N6 1 @160,20"});
}

TEST_F(TgxListTest, ArrowKeysMoveTheSelectionThroughTheGlobalKeyFocus)
{
    Fill(13);  // 2 columns: 7 lines, 5 of them shown
    CTgxKey::Instance()->SetFocus(&list, window.GetFocusSink());
    Key(brevilon::window::kVkRight);  // nothing selected: item 0
    EXPECT_EQ(log.Take(), (Events{"N0 +0", "N1"}));
    Key(brevilon::window::kVkRight);
    Key(brevilon::window::kVkDown);
    EXPECT_EQ(log.Take(), (Events{"N0 -0", "N0 +1", "N1", "N0 -1", "N0 +3", "N1"}));
    Key(brevilon::window::kVkUp);
    Key(brevilon::window::kVkUp);  // would leave the list: stays on 1, still completes
    EXPECT_EQ(log.Take(), (Events{"N0 -3", "N0 +1", "N1", "N0 -1", "N0 +1", "N1"}));
    for (int i = 0; i < 5; ++i)
        Key(brevilon::window::kVkDown);  // 3, 5, 7, 9, 11: the last is below the page
    Events moves = log.Take();
    EXPECT_EQ(moves[moves.size() - 2], "N4 11");
    Key(brevilon::window::kVkReturn);
    EXPECT_EQ(log.Take(), (Events{"N0 -11", "N0 +11", "N2 11"}));
    Key(brevilon::window::kVkEscape);  // not the list's: passed on
    EXPECT_EQ(log.Take(), Events{"N7 11 key27"});

    // Restricted to highlighted items, Up and Down jump between them.
    for (int i : {4, 8})
        list.GetItem(i)->SetHighlighted(true);
    list.m_bRestrictToHighlighted = true;
    Key(brevilon::window::kVkUp);
    EXPECT_EQ(log.Take(), (Events{"N0 -11", "N0 +8", "N1"}));
    Key(brevilon::window::kVkUp);
    Key(brevilon::window::kVkUp);  // none before 4: nothing
    Key(brevilon::window::kVkLeft);
    EXPECT_EQ(log.Take(), (Events{"N0 -8", "N0 +4", "N1", "N7 4 key37"}));

    // A horizontal list moves along its columns with Left and Right.
    CTgxCtrlList h;
    TgxListParam p = param;
    p.horizontal = 1;
    ASSERT_TRUE(h.CreateGrid(p, 100.0f, 20.0f, 0));
    ListOwner hOwner(&log);
    hOwner.list = &h;
    h.m_pListener = &hOwner;
    for (int i = 0; i < 12; ++i)
        h.InsertItem(i);
    h.SetItemSelected(1, true);
    h.OnChar(nullptr, brevilon::window::kVkRight, 0);
    h.OnChar(nullptr, brevilon::window::kVkDown, 0);
    EXPECT_EQ(log.Take(), (Events{"N0 -1", "N0 +6", "N1", "N0 -6", "N0 +7", "N1"}));
}

TEST_F(TgxListTest, TheWheelScrollsOneLinePerNotch)
{
    Fill(30);  // 15 lines
    Mouse(MouseKind::Wheel, 50, 50, 0);
    native.Mouse(MouseKind::Wheel, 60, 60, 0, -120);
    EXPECT_EQ(list.GetTopLine(), 1);
    native.Mouse(MouseKind::Wheel, 60, 60, 0, -360);
    EXPECT_EQ(list.GetTopLine(), 4);
    native.Mouse(MouseKind::Wheel, 60, 60, 0, 60);  // half a notch: kept for the next
    EXPECT_EQ(list.GetTopLine(), 4);
    native.Mouse(MouseKind::Wheel, 60, 60, 0, 60);
    EXPECT_EQ(list.GetTopLine(), 3);
    native.Mouse(MouseKind::Wheel, 60, 60, 0, 1200);
    EXPECT_EQ(list.GetTopLine(), 0);
    native.Mouse(MouseKind::Wheel, 60, 60, 0, -12000);
    EXPECT_EQ(list.GetTopLine(), 14);
}

TEST_F(TgxListTest, TenThousandItemsScrollAndDrawOnlyThePage)
{
    CTgxBmp backdrop;
    backdrop.Create(200, 100);
    FillPixels(backdrop, 0xFF1C2430u);
    list.m_param.pBackground = &backdrop;
    Fill(10000);
    list.GetItem(5003)->SetHighlighted(true);
    list.GetItem(5004)->SetFramed(true);
    Show();
    EXPECT_EQ(list.paints, 10);
    list.paints = 0;
    list.EnsureVisible(5000, 1);
    EXPECT_EQ(list.GetTopLine(), 2500);
    list.SetItemSelected(5001, true);
    Show();
    EXPECT_EQ(list.paints, 10);
    for (int i = 0; i < 50; ++i)
        native.Mouse(MouseKind::Wheel, 60, 60, 0, -120);
    list.paints = 0;
    Show();
    EXPECT_EQ(list.GetTopLine(), 2550);
    EXPECT_EQ(list.paints, 10);

    list.EnsureVisible(5000, 1);
    Show();
    CTgxBmp& root = Root();
    EXPECT_EQ(PixelAt(root, 110 + 5, 10 + 5), 0xFFE0B040u);  // item 5001: selected
    EXPECT_EQ(PixelAt(root, 110 + 5, 30 + 5), 0xFF304060u);  // 5003: highlighted
    EXPECT_EQ(PixelAt(root, 10 + 2, 50 + 10), 0xFFFFFFFFu);  // 5004: framed
    WriteScreenshot("list_ten_thousand_items", root);
}

}  // namespace
