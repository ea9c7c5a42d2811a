// Popup menus drawn by us: each level of a cascade is an override-redirect
// top-level window (never a child of the host's window) drawn with the
// framework's text and shapes. Tracking grabs the pointer and the keyboard,
// runs a modal loop on the shared event connection and holds off every
// pointer and key event of the process's other windows until the menu closes.
//
// Mouse: moving over an item highlights it and opens its submenu; releasing
// the button over an enabled item chooses it (a release that follows the press
// which opened the menu, with the pointer not moved, does not); a press
// outside every level dismisses the menu. Keys: Up and Down move the
// highlight, Right opens a submenu or moves to the next column, Left moves to
// the previous column or closes a submenu, Enter and Space choose, Escape
// closes a submenu or dismisses the menu, and a mnemonic letter chooses (or
// opens) its item.
//
// The layout and the placement on screen are pure functions, tested without
// a server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/window/popup_menu.h"

namespace brevilon::x11 {

// The ground of a menu and of its highlighted item (the skin's dark palette).
inline constexpr uint32_t kMenuBackColour = 0xFF2A2F37u;
inline constexpr uint32_t kMenuHighlightColour = 0xFF3E5A78u;

struct MenuMetrics
{
    static constexpr const char* kFontFamily = "Arial";  // the font table gives Liberation Sans
    static constexpr float kFontSize = 12.0f;            // 9 points
    static constexpr int32_t kFrame = 3;                 // border and padding around the items
    static constexpr int32_t kItemHeight = 20;
    static constexpr int32_t kSeparatorHeight = 7;
    static constexpr int32_t kTextLeft = 26;   // the check mark's gutter before the text
    static constexpr int32_t kTextRight = 32;  // room for a submenu arrow after the text
    static constexpr int32_t kColumnGap = 5;   // between columns, with a line in the middle
    static constexpr int32_t kMinWidth = 80;
};

struct MenuLayout
{
    brevilon::window::Size size;
    // Per item, in the menu window's coordinates: the whole row of its column.
    std::vector<brevilon::window::Rect> items;
    std::vector<int32_t> columnOf;
    // The x of the line between column c and c + 1.
    std::vector<int32_t> columnLines;
    int32_t columns = 0;
};

// Lays out the items in columns: a new column starts at every item marked
// kMenuColumnBreak (but the first) and wherever a column would grow taller
// than maxHeight (0: no limit).
MenuLayout LayoutMenu(const brevilon::window::MenuModel& menu, int32_t maxHeight);

// Where a menu of the size goes for a point: its top-left corner at the point,
// flipped to the point's left or above it where it would leave the screen,
// then kept inside the screen.
brevilon::window::Point PlaceMenu(brevilon::window::Size size, brevilon::window::Point at,
                                  const brevilon::window::Rect& screen);
// Where a submenu goes: to the right of its parent menu, its first item level
// with the item it opens from; to the left when it does not fit there; kept
// inside the screen.
brevilon::window::Point PlaceSubmenu(brevilon::window::Size size, const brevilon::window::Rect& parentMenu,
                                     const brevilon::window::Rect& item, const brevilon::window::Rect& screen);

// The item at a point of the menu window that can be highlighted (not a
// separator), or -1.
int32_t MenuItemAt(const MenuLayout& layout, const brevilon::window::MenuModel& menu, brevilon::window::Point p);

// Draws the menu onto a surface of the layout's size with item `highlight`
// (-1: none) highlighted.
void DrawMenu(const brevilon::gfx::Surface& surface, const brevilon::window::MenuModel& menu, const MenuLayout& layout,
              int32_t highlight);

}  // namespace brevilon::x11
