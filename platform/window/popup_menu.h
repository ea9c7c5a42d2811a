// Popup menus as the framework describes them to the windowing system: a
// list of items (text, command id, separator, greyed, checked, a new column,
// a submenu) and a tracker that shows such a menu modally at a screen point
// and answers the command the user chose. The X11 layer draws its own menu
// windows; tests install a tracker that answers from a script.
//
// Item texts mark their mnemonic with "&" (the next character is underlined
// and chooses the item from the keyboard); "&&" shows one "&".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window_messages.h"

namespace brevilon::window {

class NativeWindow;

enum : uint32_t
{
    kMenuSeparator = 1u << 0,
    kMenuGrayed = 1u << 1,  // shown greyed and never chosen
    kMenuChecked = 1u << 2,
    kMenuColumnBreak = 1u << 3,  // the item starts a new column, behind a vertical line
};

struct MenuModel;

struct MenuItem
{
    std::string text;
    int32_t id = 0;
    uint32_t flags = 0;
    // The submenu opened from this item; it belongs to its own owner, and an
    // item whose submenu is gone has none.
    std::weak_ptr<const MenuModel> submenu;
};

struct MenuModel
{
    std::vector<MenuItem> items;
};

class MenuTracker
{
public:
    virtual ~MenuTracker() = default;
    // Shows the menu with its top-left corner at the screen point (moved so
    // that it stays on screen) above everything, owned by `owner` (may be
    // null), and runs until the user chooses an enabled item (its id), or
    // dismisses the menu or `cancelled` becomes true (0). Runs on the thread
    // that handles the GUI, which holds the UI lock.
    virtual int32_t Track(const MenuModel& menu, Point screen, NativeWindow* owner,
                          const std::atomic<bool>& cancelled) = 0;
};

// The tracker in use: the one installed, else the platform's own.
MenuTracker* GetMenuTracker();
// Installs a tracker (null: the platform's own again); returns the previous one.
MenuTracker* SetMenuTracker(MenuTracker* tracker);

// Wakes the modal loops of open menus and boxes so that they look at their
// cancel flags now; any thread may call it.
void WakeModalLoops();

// The text of a menu item or button without its "&" marks ("&&" gives "&"),
// and the position in that text of the mnemonic character (-1: none).
std::string StripMnemonic(const std::string& text, int32_t* mnemonicIndex);

}  // namespace brevilon::window
