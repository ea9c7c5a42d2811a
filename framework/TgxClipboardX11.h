// The desktop's clipboard on X11: the CLIPBOARD selection behind the
// framework's clipboard seam. Copying keeps the blocks here and takes the
// selection when the clipboard closes; other clients then ask for them by
// target. Plain text goes out as UTF8_STRING and STRING, each registered
// format as a target of its own ("BREVILON_" and the name in capitals), and
// TARGETS lists what we hold. While we own the selection, pasting reads our
// own blocks without a round trip through the server.
//
// Pasting from another owner asks the server and waits a bounded time for the
// answer, reading only this window's SelectionNotify; other events stay
// queued for the next pump. Transfers in increments (INCR) are not taken: a
// paste of that size fails instead of arriving cut short.
//
// TgxAttachDesktopClipboard and TgxDetachDesktopClipboard are counted: the
// first editor that opens a window installs the X11 clipboard on the shared
// connection, the last one that closes goes back to the memory clipboard.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/TgxClipboard.h"
#include "platform/x11/x11_display.h"

class CTgxX11Clipboard : public ITgxClipboardBackend, public brevilon::x11::EventFilter
{
public:
    // Serves and asks through `window` on `display`; both outlive this object.
    CTgxX11Clipboard(::Display* display, ::Window window);
    ~CTgxX11Clipboard() override;

    bool Open(const CTgxWindow* owner) override;
    bool Close() override;
    bool Empty() override;
    uint32_t RegisterFormat(const char* name) override;
    bool IsFormatAvailable(uint32_t format) override;
    bool SetData(uint32_t format, const void* data, uint32_t bytes) override;
    bool GetData(uint32_t format, std::vector<uint8_t>* out) override;

    // Answers requests for our selection and notices losing it; true for the
    // events it handled.
    bool FilterEvent(XEvent& event) override;

    // True while this window owns CLIPBOARD.
    bool OwnsSelection() const;
    // How long a paste waits for another owner (milliseconds).
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    Atom TargetOf(uint32_t format);
    // Asks the owner for target into our property; the bytes and their type.
    bool Request(Atom target, std::vector<uint8_t>* out, Atom* type, int* formatBits);
    Time ServerTime();
    void Serve(const XSelectionRequestEvent& request);

    ::Display* m_display;
    ::Window m_window;
    Atom m_clipboard, m_targets, m_utf8, m_string, m_incr, m_property, m_timestamp, m_atomType;
    int m_timeoutMs = 3000;

    std::recursive_mutex m_mutex;
    bool m_bOpen = false;
    bool m_bEmptied = false;
    std::map<std::string, uint32_t> m_formats;
    std::map<uint32_t, Atom> m_formatAtoms;
    std::map<uint32_t, std::vector<uint8_t>> m_pending;
    std::map<uint32_t, std::vector<uint8_t>> m_owned;
    Time m_ownedSince = CurrentTime;
    bool m_bOwner = false;
};

// Counted install of the X11 clipboard on the shared connection (no-ops
// without a display).
void TgxAttachDesktopClipboard();
void TgxDetachDesktopClipboard();
