/*
 * Wraps a shared MenuModel whose items vector holds every entry; setters reach an entry through
 * ItemAt, which bounds-checks and traces failures, while InsertItem clamps its position instead.
 * Track copies the model pointer, converts the point to screen pixels under the UI lock and hands
 * the model to the tracker, whose loop watches m_bCancelled; Cancel sets that flag and wakes modal
 * loops. Destroy only drops this object's reference to the model.
 */
#include "framework/TgxPopupMenu.h"

#include "framework/TgxInput.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"

using brevilon::window::MenuItem;
using brevilon::window::MenuModel;

CTgxPopupMenu::CTgxPopupMenu() = default;

CTgxPopupMenu::~CTgxPopupMenu()
{
    Destroy();
}

bool CTgxPopupMenu::Create()
{
    try
    {
        if (m_pMenu)
        {
            m_pMenu.reset();
            // The existing menu is dropped before the throw, so the catch below answers false and
            // the object is left without a menu.
            throw "Already created.";
        }
        m_pMenu = std::make_shared<MenuModel>();
        return true;
    }
    catch (const char* message)
    {
        TgxTrace("CTgxPopupMenu::Create() - %s", message);
        return false;
    }
}

bool CTgxPopupMenu::Destroy()
{
    if (!m_pMenu)
        return false;
    m_pMenu.reset();
    return true;
}

MenuItem* CTgxPopupMenu::ItemAt(int32_t position, const char* operation)
{
    if (!m_pMenu)
    {
        TgxTrace("CTgxPopupMenu::%s - %s", operation, "HMENU = 0.");
        return nullptr;
    }
    // Unlike InsertItem, an out-of-range position is refused here rather than clamped.
    if (position < 0 || static_cast<size_t>(position) >= m_pMenu->items.size())
    {
        TgxTrace("CTgxPopupMenu::%s - %s", operation, "Failed to call GetMenuItemInfo().");
        return nullptr;
    }
    return &m_pMenu->items[static_cast<size_t>(position)];
}

bool CTgxPopupMenu::InsertItem(int32_t position, int32_t commandId, const char* text, uint32_t flags)
{
    if (!m_pMenu)
        return false;
    MenuItem item;
    item.text = text ? text : "";
    item.id = commandId;
    if (flags & kItemSeparator)
        item.flags |= brevilon::window::kMenuSeparator;
    if (flags & kItemGrayed)
        item.flags |= brevilon::window::kMenuGrayed;
    auto& items = m_pMenu->items;
    // Example: with 3 items, position 1 inserts before the second item, while 3, 7 or -1 all
    // append at index 3.
    const size_t at =
        (position < 0 || static_cast<size_t>(position) > items.size()) ? items.size() : static_cast<size_t>(position);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return true;
}

bool CTgxPopupMenu::SetItemText(int32_t position, const char* text)
{
    MenuItem* item = ItemAt(position, "SetItemText()");
    if (!item)
        return false;
    item->text = text ? text : "";
    return true;
}

bool CTgxPopupMenu::SetSubMenu(int32_t position, CTgxPopupMenu* submenu)
{
    MenuItem* item = ItemAt(position, "SetSubMenu()");
    if (!item)
        return false;
    // The item refers to the model the other menu holds right now, or to none when that menu was
    // never created.
    item->submenu = submenu ? submenu->m_pMenu : nullptr;
    return true;
}

bool CTgxPopupMenu::SetStateBit(int32_t position, uint32_t bit, bool set, const char* operation)
{
    MenuItem* item = ItemAt(position, operation);
    if (!item)
        return false;
    if (set)
        item->flags |= bit;
    else
        item->flags &= ~bit;
    return true;
}

bool CTgxPopupMenu::CheckItem(int32_t position, bool checked)
{
    return SetStateBit(position, brevilon::window::kMenuChecked, checked, "CheckItem()");
}

bool CTgxPopupMenu::EnableItem(int32_t position, bool enabled)
{
    // Enabling clears the grey bit and disabling sets it, hence the negation.
    return SetStateBit(position, brevilon::window::kMenuGrayed, !enabled, "EnableItem()");
}

bool CTgxPopupMenu::SetItemColumnBreak(int32_t position, bool columnBreak)
{
    return SetStateBit(position, brevilon::window::kMenuColumnBreak, columnBreak, "SetItemColumnBreak()");
}

void CTgxPopupMenu::CheckAllItems(bool checked)
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        CheckItem(i, checked);
}

void CTgxPopupMenu::EnableAllItems(bool enabled)
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        EnableItem(i, enabled);
}

int32_t CTgxPopupMenu::GetItemCount() const
{
    return m_pMenu ? static_cast<int32_t>(m_pMenu->items.size()) : 0;
}

int32_t CTgxPopupMenu::Track(int32_t x, int32_t y, CTgxWindow* window)
{
    // The flag is cleared first, so a Cancel left over from an earlier tracking does not end this
    // one.
    m_bCancelled.store(false);
    if (!m_pMenu)
        return 0;
    CTgxUiLock guard;
    // The drawing scale of the framework is 1: client pixels are screen pixels.
    TgxPoint point{x, y};
    if (!window || !window->ClientToScreen(point))
        return 0;
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->ReleaseCapture();
    // The model stays alive while it is shown, even if the menu is destroyed meanwhile.
    const std::shared_ptr<const MenuModel> menu = m_pMenu;
    const int32_t command = brevilon::window::GetMenuTracker()->Track(*menu, brevilon::window::Point{point.x, point.y},
                                                                      window->GetNativeWindow(), m_bCancelled);
    // A cancel wins over whatever command the tracker returned.
    return m_bCancelled.load() ? -1 : command;
}

int32_t CTgxPopupMenu::TrackIndex(int32_t x, int32_t y, CTgxWindow* window)
{
    const int32_t command = Track(x, y, window);
    // Example: command 5 gives 4; a dismissed menu's 0 and a cancel's -1 both give -1.
    return command == -1 ? -1 : command - 1;
}

void CTgxPopupMenu::Cancel()
{
    // The flag is set before the wake-up, so a loop woken by this call already sees it.
    m_bCancelled.store(true);
    brevilon::window::WakeModalLoops();
}
