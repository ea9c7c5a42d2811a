// Menu and message-box geometry without a display: columns, placement on the
// screen, mnemonics and wrapped text.
#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/x11/x11_menu.h"
#include "platform/x11/x11_message_box.h"

using namespace brevilon::window;
using brevilon::x11::MenuLayout;
using brevilon::x11::MenuMetrics;

namespace {

MenuModel Items(int count)
{
    MenuModel menu;
    for (int i = 0; i < count; ++i)
        menu.items.push_back(MenuItem{"Item " + std::to_string(i), i + 1, 0, {}});
    return menu;
}

}  // namespace

TEST(MenuMnemonics, StripMarksAndFindTheMnemonic)
{
    const struct
    {
        const char* text;
        const char* stripped;
        int32_t index;
    } cases[] = {
        {"&File", "File", 0},
        {"Save &As...", "Save As...", 5},
        {"Tom && Jerry", "Tom & Jerry", -1},
        {"&&&Both", "&Both", 1},
        {"Trailing&", "Trailing", -1},
        {"&One &Two", "One Two", 0},
        {"", "", -1},
        {"No marks", "No marks", -1},
    };
    for (const auto& c : cases)
    {
        int32_t index = 99;
        EXPECT_EQ(StripMnemonic(c.text, &index), c.stripped) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
}

TEST(MenuLayoutTest, RowsSeparatorsAndColumns)
{
    MenuModel menu = Items(6);
    menu.items[2].flags = kMenuSeparator;
    MenuLayout one = brevilon::x11::LayoutMenu(menu, 0);
    EXPECT_EQ(one.columns, 1);
    EXPECT_EQ(one.items[0].top, MenuMetrics::kFrame);
    EXPECT_EQ(one.items[1].top, one.items[0].bottom);
    EXPECT_EQ(one.items[2].Height(), MenuMetrics::kSeparatorHeight);
    EXPECT_EQ(one.items[3].top, one.items[2].bottom);
    EXPECT_EQ(one.size.height, 5 * MenuMetrics::kItemHeight + MenuMetrics::kSeparatorHeight + 2 * MenuMetrics::kFrame);
    EXPECT_GE(one.size.width, MenuMetrics::kMinWidth + 2 * MenuMetrics::kFrame);
    // Separators are never items to highlight; rows are.
    EXPECT_EQ(brevilon::x11::MenuItemAt(one, menu, Point{10, one.items[2].top + 2}), -1);
    EXPECT_EQ(brevilon::x11::MenuItemAt(one, menu, Point{10, one.items[3].top}), 3);
    EXPECT_EQ(brevilon::x11::MenuItemAt(one, menu, Point{1, one.items[3].top}), -1);  // the frame

    // A break marked on an item starts a column beside the first, behind a line.
    menu.items[4].flags = kMenuColumnBreak;
    MenuLayout two = brevilon::x11::LayoutMenu(menu, 0);
    ASSERT_EQ(two.columns, 2);
    EXPECT_EQ(two.columnOf[3], 0);
    EXPECT_EQ(two.columnOf[4], 1);
    EXPECT_EQ(two.items[4].top, MenuMetrics::kFrame);
    EXPECT_EQ(two.items[5].top, two.items[4].bottom);
    ASSERT_EQ(two.columnLines.size(), 1u);
    EXPECT_GT(two.columnLines[0], two.items[3].right);
    EXPECT_LT(two.columnLines[0], two.items[4].left);
    EXPECT_EQ(two.size.height, one.size.height - 2 * MenuMetrics::kItemHeight);
    EXPECT_EQ(brevilon::x11::MenuItemAt(two, menu, Point{two.items[5].left + 2, two.items[5].top + 2}), 5);
    // A break on the first item changes nothing.
    menu.items[4].flags = 0;
    menu.items[0].flags = kMenuColumnBreak;
    EXPECT_EQ(brevilon::x11::LayoutMenu(menu, 0).columns, 1);
}

TEST(MenuLayoutTest, WideTextsWidenTheirColumnOnly)
{
    MenuModel menu = Items(4);
    menu.items[3].text = "A much longer item text than the others have";
    menu.items[2].flags = kMenuColumnBreak;
    const MenuLayout layout = brevilon::x11::LayoutMenu(menu, 0);
    const float text =
        brevilon::gfx::MeasureText(menu.items[3].text, brevilon::gfx::ResolveFontFamily(MenuMetrics::kFontFamily),
                                   MenuMetrics::kFontSize)
            .width;
    EXPECT_GE(layout.items[3].Width(), MenuMetrics::kTextLeft + text + MenuMetrics::kTextRight - 1);
    EXPECT_EQ(layout.items[0].Width(), brevilon::x11::LayoutMenu(Items(2), 0).items[0].Width());
    EXPECT_LT(layout.items[0].Width(), layout.items[3].Width());
    EXPECT_EQ(layout.size.width, layout.items[3].right + MenuMetrics::kFrame);
}

TEST(MenuLayoutTest, AColumnTallerThanTheScreenContinuesInANewOne)
{
    // 128 sounds on a screen of 768 pixels.
    const MenuModel menu = Items(128);
    const MenuLayout layout = brevilon::x11::LayoutMenu(menu, 768);
    EXPECT_LE(layout.size.height, 768);
    const int perColumn = (768 - 2 * MenuMetrics::kFrame) / MenuMetrics::kItemHeight;
    EXPECT_EQ(layout.columns, (128 + perColumn - 1) / perColumn);
    EXPECT_EQ(layout.columnOf[perColumn - 1], 0);
    EXPECT_EQ(layout.columnOf[perColumn], 1);
}

TEST(MenuPlacement, FlipsAtTheEdgesAndStaysOnScreen)
{
    const Rect screen{0, 0, 1024, 768};
    const Size size{200, 300};
    const struct
    {
        Point at;
        Point expected;
    } cases[] = {
        {{100, 100}, {100, 100}},   // left-aligned at the point
        {{900, 100}, {700, 100}},   // would leave on the right: to the point's left
        {{100, 600}, {100, 300}},   // would leave at the bottom: above the point
        {{1020, 760}, {820, 460}},  // the corner: both
        {{-50, -20}, {0, 0}},       // off the screen: pushed back
        {{150, 700}, {150, 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brevilon::x11::PlaceMenu(size, c.at, screen), c.expected) << c.at.x << "," << c.at.y;
    // A menu larger than the screen keeps its top-left corner on it.
    EXPECT_EQ(brevilon::x11::PlaceMenu(Size{2000, 1000}, Point{500, 500}, screen), (Point{0, 0}));
}

TEST(MenuPlacement, SubmenusBesideTheirParent)
{
    const Rect screen{0, 0, 1024, 768};
    const Rect parent{100, 100, 300, 400};
    const Rect item{103, 203, 297, 223};
    // Right of the parent, overlapping its border, first item level with the parent's item.
    EXPECT_EQ(brevilon::x11::PlaceSubmenu(Size{150, 100}, parent, item, screen), (Point{297, 200}));
    // No room on the right: on the left.
    const Rect right{800, 100, 1000, 400};
    EXPECT_EQ(brevilon::x11::PlaceSubmenu(Size{150, 100}, right, Rect{803, 203, 997, 223}, screen), (Point{653, 200}));
    // Too low: moved up to end at the screen's bottom.
    EXPECT_EQ(brevilon::x11::PlaceSubmenu(Size{150, 300}, parent, Rect{103, 703, 297, 723}, screen), (Point{297, 468}));
}

TEST(MessageBoxLayoutTest, ButtonsIconAndWrappedText)
{
    MessageBoxContent content;
    content.caption = "Delete";
    content.text = "Are you sure?";
    const struct
    {
        MessageBoxButtons buttons;
        std::vector<std::string> labels;
        MessageBoxAnswer escape;
    } kinds[] = {
        {MessageBoxButtons::Ok, {"OK"}, MessageBoxAnswer::OkYes},
        {MessageBoxButtons::OkCancel, {"OK", "Cancel"}, MessageBoxAnswer::CancelNo},
        {MessageBoxButtons::YesNo, {"&Yes", "&No"}, MessageBoxAnswer::CancelNo},
    };
    for (const auto& k : kinds)
    {
        content.buttons = k.buttons;
        const brevilon::x11::MessageBoxLayout layout = brevilon::x11::LayoutMessageBox(content);
        EXPECT_EQ(layout.labels, k.labels);
        EXPECT_EQ(layout.escape, k.escape);
        ASSERT_EQ(layout.buttons.size(), k.labels.size());
        EXPECT_EQ(layout.answers.front(), MessageBoxAnswer::OkYes);
        EXPECT_EQ(layout.answers.back(), k.labels.size() == 1 ? MessageBoxAnswer::OkYes : MessageBoxAnswer::CancelNo);
        // Buttons sit inside the box, left to right, without overlapping.
        EXPECT_LE(layout.buttons.back().right, layout.size.width);
        EXPECT_LE(layout.buttons.back().bottom, layout.size.height);
        for (size_t i = 1; i < layout.buttons.size(); ++i)
            EXPECT_GT(layout.buttons[i].left, layout.buttons[i - 1].right);
    }

    // No icon: the text starts at the margin; with one, beside it.
    content.icon = MessageBoxIcon::NoIcon;
    const brevilon::x11::MessageBoxLayout plain = brevilon::x11::LayoutMessageBox(content);
    EXPECT_EQ(plain.icon.Width(), 0);
    content.icon = MessageBoxIcon::Error;
    const brevilon::x11::MessageBoxLayout withIcon = brevilon::x11::LayoutMessageBox(content);
    EXPECT_GT(withIcon.icon.Width(), 0);
    EXPECT_GT(withIcon.text.x, withIcon.icon.right);
    EXPECT_GT(withIcon.text.x, plain.text.x);

    // A long text wraps between words; "\n" breaks a line.
    content.text = std::string(60, 'x') + " " + std::string(60, 'y') + " " + std::string(60, 'z') + "\nsecond";
    const brevilon::x11::MessageBoxLayout wrapped = brevilon::x11::LayoutMessageBox(content);
    ASSERT_GE(wrapped.lines.size(), 3u);
    EXPECT_EQ(wrapped.lines.back(), "second");
    EXPECT_EQ(wrapped.lines.front().find(' '), std::string::npos);
    EXPECT_LE(wrapped.size.width, 600);
}

TEST(MessageBoxLayoutTest, WrapTextKeepsEveryWordOnce)
{
    const std::string family = brevilon::gfx::ResolveFontFamily("Arial");
    const std::vector<std::string> lines =
        brevilon::x11::WrapText("one two three four five six\n\nafter an empty line", family, 12.0f, 60.0f);
    std::string joined;
    for (const std::string& line : lines)
    {
        if (line.find(' ') != std::string::npos)  // a single word may be wider
        {
            EXPECT_LE(brevilon::gfx::MeasureText(line, family, 12.0f).width, 60.0f) << line;
        }
        joined += line + "|";
    }
    EXPECT_NE(joined.find("||"), std::string::npos);  // the empty line stays
    std::string words;
    for (char c : joined)
        if (c != '|' && c != ' ')
            words += c;
    EXPECT_EQ(words, "onetwothreefourfivesixafteranemptyline");
    EXPECT_EQ(brevilon::x11::WrapText("", family, 12.0f, 60.0f), std::vector<std::string>{""});
}
