// A drop target for one X11 window speaking XDND version 5: enter, position,
// leave and drop messages from the drag source become the screen-form calls
// of a CTgxDragListener with the drag token, the modifier bits of the pointer
// state and a CTgxDropData holding the dragged files. Files come as the
// source's text/uri-list, fetched once per drag (bounded wait); drags that
// offer no uri-list reach the listener with no items. The listener's effect
// goes back in XdndStatus and XdndFinished as the matching action.
//
// The target sees the window's events as an EventFilter of the connection
// that made the window. TgxCreateDropTarget makes one for a framework
// window's native window on the shared connection and installs it there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/TgxDropData.h"
#include "framework/TgxInput.h"
#include "platform/window/native_window.h"
#include "platform/x11/x11_display.h"

class CTgxXdndTarget : public brevilon::x11::EventFilter
{
public:
    CTgxXdndTarget(::Display* display, ::Window window, CTgxDragListener* listener);
    ~CTgxXdndTarget() override;

    bool FilterEvent(XEvent& event) override;
    // How long fetching the dragged files waits for the source (milliseconds).
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    void FetchFiles(Time time);
    void SendStatus(int32_t effect);
    void SendFinished(int32_t effect);
    Atom ActionOf(int32_t effect) const;
    int32_t Modifiers() const;

    ::Display* m_display;
    ::Window m_window;
    CTgxDragListener* m_listener;
    int m_timeoutMs = 3000;
    Atom m_enter, m_position, m_status, m_leave, m_drop, m_finished, m_selection, m_typeList, m_uriList;
    Atom m_copy, m_move, m_link, m_property;

    ::Window m_source = 0;
    bool m_offersUris = false;
    bool m_fetched = false;
    std::string m_uris;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_effect = 0;
};

// A drop target for the native window, installed as a filter on the shared
// connection until it is destroyed; null when the window has no X11 window on
// that connection (a window in memory, or no display).
std::unique_ptr<CTgxXdndTarget> TgxCreateDropTarget(const brevilon::window::NativeWindow* window,
                                                    CTgxDragListener* listener);
