// A popup menu that pages build for a context or selection menu: string
// items and separators inserted by position with a command id, checked,
// greyed, renamed, nested and broken into columns, then tracked modally at a
// point of a framework window, which answers the chosen command. Items are
// addressed by position (0 = first), never by command id.
//
// The menu's items live in a model the windowing system's menu tracker shows
// (GetMenu, "the menu handle"); a submenu is attached by reference and must
// outlive the tracking, and an item whose submenu object is gone has none.
//
// Cancel may come from any thread: a running Track closes its menu and
// answers -1. Track runs a modal loop on the calling thread (the host's GUI
// thread) and returns only when the menu closes; the editors' idle ticks
// wait meanwhile, as Track holds the UI lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/window/popup_menu.h"

class CTgxWindow;

class CTgxPopupMenu
{
public:
    // Flags of InsertItem.
    enum : uint32_t
    {
        kItemSeparator = 1u << 0,
        kItemGrayed = 1u << 1,
    };

    CTgxPopupMenu();
    // Destroys the menu.
    virtual ~CTgxPopupMenu();

    CTgxPopupMenu(const CTgxPopupMenu&) = delete;
    CTgxPopupMenu& operator=(const CTgxPopupMenu&) = delete;

    // An empty menu. On an object that has one already, the menu is destroyed
    // and the answer is false (a second Create then succeeds).
    bool Create();
    // True when a menu existed and is gone now.
    bool Destroy();

    // Inserts a string item before position (a position past the end or
    // negative appends). Flag kItemSeparator makes it a separator,
    // kItemGrayed greys it. False without a menu.
    bool InsertItem(int32_t position, int32_t commandId, const char* text, uint32_t flags);
    bool SetItemText(int32_t position, const char* text);
    // Attaches the other menu as the item's submenu (null detaches it).
    bool SetSubMenu(int32_t position, CTgxPopupMenu* submenu);
    bool CheckItem(int32_t position, bool checked);
    // false greys the item (it can no longer be chosen), true enables it.
    bool EnableItem(int32_t position, bool enabled);
    // The item starts a new column, behind a vertical line.
    bool SetItemColumnBreak(int32_t position, bool columnBreak);
    void CheckAllItems(bool checked);
    void EnableAllItems(bool enabled);
    // 0 without a menu.
    int32_t GetItemCount() const;

    // Shows the menu with its top-left corner at (x, y) in the window's client
    // pixels and waits: the chosen command id, 0 when the menu was dismissed
    // (or cannot be shown), -1 when Cancel came meanwhile.
    int32_t Track(int32_t x, int32_t y, CTgxWindow* window);
    // Track's answer - 1: owners that number their commands from 1 get a
    // 0-based index; dismissed or cancelled gives -1.
    int32_t TrackIndex(int32_t x, int32_t y, CTgxWindow* window);

    // Marks the menu cancelled and closes it if it is being tracked; any thread.
    void Cancel();
    bool IsCancelled() const { return m_bCancelled.load(); }

    // The menu's items, or null without a menu.
    const brevilon::window::MenuModel* GetMenu() const { return m_pMenu.get(); }

private:
    // The item at position, or null (the failure traced for operation).
    brevilon::window::MenuItem* ItemAt(int32_t position, const char* operation);
    bool SetStateBit(int32_t position, uint32_t bit, bool set, const char* operation);

    std::atomic<bool> m_bCancelled{false};
    std::shared_ptr<brevilon::window::MenuModel> m_pMenu;
};
