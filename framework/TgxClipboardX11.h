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
// queued for the next pump. Large blocks travel in increments (INCR) both
// ways: we send a block larger than one request in pieces as the requestor
// takes them, and take a foreign owner's pieces until its empty one. Every
// wait for a piece is bounded and a paste larger than the transfer limit is
// refused whole; a paste that fails never arrives cut short. A transfer we
// give up on leaves its property to the owner: later pastes use a new one.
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
    // How long a paste waits for another owner (milliseconds), and a
    // requestor for each piece of a block we send in increments.
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The largest paste taken (bytes).
    void SetMaxTransfer(long bytes) { m_maxTransfer = bytes; }
    // Blocks larger than this go out in pieces of this size (bytes; 0: what
    // one request can carry, at most 256 KiB).
    void SetIncrementSize(long bytes) { m_incrementSize = bytes; }
    // Transfers in increments being sent now.
    size_t SendingCount() const;

private:
    // A block going to a requestor in pieces.
    struct Outgoing
    {
        ::Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::vector<uint8_t> bytes;
        size_t sent = 0;
        long restoreMask = 0;
        int64_t lastMs = 0;
    };

    Atom TargetOf(uint32_t format);
    // Asks the owner for target into our property; the bytes and their type.
    bool Request(Atom target, std::vector<uint8_t>* out, Atom* type, int* formatBits);
    // The pieces of an INCR answer into out; false (and the property given up)
    // when one does not come in time or the total passes the limit.
    bool ReceiveIncrements(long announced, std::vector<uint8_t>* out, Atom* type, int* formatBits);
    // Later pastes use a fresh property: the owner may still write to this one.
    void AbandonProperty();
    Time ServerTime();
    void Serve(const XSelectionRequestEvent& request);
    long IncrementSize() const;
    // Starts sending the block in pieces; false when too many are under way.
    bool StartIncrements(::Window requestor, Atom property, Atom type, std::vector<uint8_t> bytes);
    // The requestor took the last piece: the next one (empty at the end).
    bool ContinueIncrements(const XPropertyEvent& event);
    void DropStaleIncrements();
    void FinishIncrements(size_t index);

    ::Display* m_display;
    ::Window m_window;
    Atom m_clipboard, m_targets, m_utf8, m_string, m_incr, m_property, m_timeProperty, m_timestamp, m_atomType;
    int m_timeoutMs = 3000;
    long m_maxTransfer = 64L << 20;
    long m_incrementSize = 0;
    int m_abandoned = 0;
    std::vector<Outgoing> m_outgoing;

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
