// The X11 clipboard between connections of one X server: each side is a
// CTgxX11Clipboard on a connection and window of its own, as two processes
// would have. The owner's side is pumped on a thread of its own while the
// other side pastes; every wait is bounded, so a lost answer fails the test.
// Foreign owners are written with plain Xlib and offer only what a test names.

// gtest before Xlib, whose macros (None, Bool) gtest would trip over.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "framework/TgxClipboard.h"
#include "framework/TgxClipboardX11.h"

namespace {

// A connection with a window of its own.
struct Side
{
    ::Display* d = nullptr;
    ::Window w = 0;
    // Opens the default display; without an X server `d` stays null and `w` stays 0, and SetUp
    // then skips the test.
    Side()
    {
        d = XOpenDisplay(nullptr);
        if (d)
            w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    }
    // The window is destroyed only when the connection opened, and before that connection is
    // closed.
    ~Side()
    {
        if (d)
        {
            XDestroyWindow(d, w);
            XCloseDisplay(d);
        }
    }
    // Copying is removed because two copies would each destroy the same window and close the same
    // connection.
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;
};

// Pumps one connection on a thread until stopped; handler sees every event.
class Pump
{
public:
    // The thread starts inside the member initializer, so it relies on `m_stop` being declared,
    // and so initialized, before `m_thread`.
    Pump(::Display* d, std::function<void(XEvent&)> handler)
        : m_thread([this, d, handler] {
              while (!m_stop.load())
              {
                  // Every queued event is handled before waiting; the 20 ms poll bounds how long
                  // the loop takes to notice a stop request.
                  while (XPending(d))
                  {
                      XEvent event;
                      XNextEvent(d, &event);
                      handler(event);
                  }
                  pollfd fd{ConnectionNumber(d), POLLIN, 0};
                  poll(&fd, 1, 20);
              }
          })
    {
    }
    // Setting the flag and joining ends the thread within about one 20 ms poll, so no handler runs
    // after the Pump is gone.
    ~Pump()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class X11Clipboard : public ::testing::Test
{
protected:
    // Both connections must exist before either clipboard is built on them.
    void SetUp() override
    {
        if (!a.d || !b.d)
            GTEST_SKIP() << "no X server";
        ca = std::make_unique<CTgxX11Clipboard>(a.d, a.w);
        cb = std::make_unique<CTgxX11Clipboard>(b.d, b.w);
    }
    // The framework backend is unset before the clipboards are destroyed, so the framework's
    // clipboard is not left pointing at a destroyed `cb`.
    void TearDown() override
    {
        TgxSetClipboardBackend(nullptr);
        ca.reset();
        cb.reset();
    }

    // Runs Open, Empty, SetData, Close in that order. Close runs even when Empty or SetData
    // failed, so the clipboard is not left open, and the result is true only when every step
    // succeeded.
    static bool Copy(CTgxX11Clipboard& c, uint32_t format, const std::string& bytes)
    {
        if (!c.Open(nullptr))
            return false;
        const bool ok = c.Empty() && c.SetData(format, bytes.data(), static_cast<uint32_t>(bytes.size()));
        return c.Close() && ok;
    }

    Side a;
    Side b;
    std::unique_ptr<CTgxX11Clipboard> ca;
    std::unique_ptr<CTgxX11Clipboard> cb;
};

// The two sides register names that differ only in case; the test expects them to name the same
// format across connections.
TEST_F(X11Clipboard, RecordCopiedInOneConnectionIsPastedInAnother)
{
    const uint32_t fa = ca->RegisterFormat("Tgx Program Record");
    const uint32_t fb = cb->RegisterFormat("TGX PROGRAM RECORD");
    // Byte i is i*7 mod 256 (i = 37 gives 259, stored as 3), so the record starts with a zero byte
    // and is not text.
    std::string record(300, '\0');
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(Copy(*ca, fa, record));
    ASSERT_TRUE(ca->OwnsSelection());

    // The owner's connection is pumped only from here on; without it, cb's requests to ca would
    // never be answered.
    Pump pump(a.d, [this](XEvent& e) { ca->FilterEvent(e); });
    EXPECT_TRUE(cb->IsFormatAvailable(fb));
    // Only the copied format is offered: no text and no other registered record.
    EXPECT_FALSE(cb->IsFormatAvailable(kTgxClipboardText));
    EXPECT_FALSE(cb->IsFormatAvailable(cb->RegisterFormat("Tgx Bank Record")));

    // Through the framework's clipboard, as an editor pastes.
    TgxSetClipboardBackend(cb.get());
    CTgxClipboard clipboard;
    ASSERT_TRUE(clipboard.Open(nullptr));
    std::string got(300, 'x');
    // The buffer size equals the copied size, 300, so the paste succeeds.
    EXPECT_TRUE(clipboard.GetData(fb, got.data(), 300));
    EXPECT_EQ(got, record);
    // A block of another size than the record asked for is refused untouched.
    std::string shorter(299, 'x');
    std::string longer(301, 'x');
    EXPECT_FALSE(clipboard.GetData(fb, shorter.data(), 299));
    EXPECT_FALSE(clipboard.GetData(fb, longer.data(), 301));
    EXPECT_EQ(shorter, std::string(299, 'x'));
    EXPECT_EQ(longer, std::string(301, 'x'));
    EXPECT_TRUE(clipboard.Close());
}

TEST_F(X11Clipboard, TextGoesOutAsUtf8AndLatin1AndArrivesTerminated)
{
    // The text is UTF-8 with two 2-byte characters and a 3-byte euro sign.
    ASSERT_TRUE(Copy(*ca, kTgxClipboardText, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"));
    Pump pump(a.d, [this](XEvent& e) { ca->FilterEvent(e); });

    TgxSetClipboardBackend(cb.get());
    CTgxClipboard clipboard;
    ASSERT_TRUE(clipboard.Open(nullptr));
    char text[32];
    std::memset(text, 'x', sizeof text);
    EXPECT_TRUE(clipboard.GetText(text, sizeof text));
    EXPECT_STREQ(text, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    // A short buffer gets a terminated prefix cut on a character boundary.
    char small[4];
    std::memset(small, 'x', sizeof small);
    EXPECT_TRUE(clipboard.GetText(small, sizeof small));
    EXPECT_STREQ(small, "Gr");
    EXPECT_TRUE(clipboard.Close());

    // Latin-1 for clients that only know STRING: the euro sign has no place.
    const Atom clipboardAtom = XInternAtom(b.d, "CLIPBOARD", False);
    const Atom property = XInternAtom(b.d, "TEST_PROPERTY", False);
    XConvertSelection(b.d, clipboardAtom, XA_STRING, property, b.w, CurrentTime);
    XFlush(b.d);
    XEvent event{};
    bool answered = false;
    // Waits for at most 500 polls of 20 ms, about 10 s, so a lost answer fails the test instead of
    // hanging it.
    for (int i = 0; i < 500 && !answered; ++i)
    {
        answered = XCheckTypedWindowEvent(b.d, b.w, SelectionNotify, &event);
        if (!answered)
        {
            pollfd fd{ConnectionNumber(b.d), POLLIN, 0};
            poll(&fd, 1, 20);
        }
    }
    ASSERT_TRUE(answered);
    ASSERT_EQ(event.xselection.property, property);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Passing True deletes the property once it is read; the length of 1024 is counted in 32-bit
    // units.
    ASSERT_EQ(XGetWindowProperty(b.d, b.w, property, 0, 1024, True, AnyPropertyType, &type, &format, &items, &after,
                                 &data),
              Success);
    EXPECT_EQ(type, XA_STRING);
    // ü and ß map to the single bytes 0xFC and 0xDF, and the euro sign, absent from Latin-1,
    // becomes '?'.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), items), "Gr\xFC\xDF" "e ?");
    XFree(data);
}

// The long timeout means a detour through the server would stall here rather than fail quickly,
// since nothing answers for ca.
TEST_F(X11Clipboard, OwnBlocksArePastedWithoutAskingTheServer)
{
    // Nobody pumps this connection: a request to the server would go unanswered.
    ca->SetTimeoutMs(10000);
    const uint32_t format = ca->RegisterFormat("Tgx Effect Record");
    ASSERT_TRUE(Copy(*ca, format, "abc"));
    ASSERT_TRUE(ca->Open(nullptr));
    std::vector<uint8_t> got;
    EXPECT_TRUE(ca->IsFormatAvailable(format));
    EXPECT_TRUE(ca->GetData(format, &got));
    EXPECT_EQ(std::string(got.begin(), got.end()), "abc");
    // Only the registered format was copied, so asking for text fails.
    EXPECT_FALSE(ca->GetData(kTgxClipboardText, &got));
    EXPECT_TRUE(ca->Close());
}

// cb's copy takes the selection from ca, so ca's paste must be answered by cb, whose connection is
// pumped.
TEST_F(X11Clipboard, LosingTheSelectionHandsPastingToTheNewOwner)
{
    const uint32_t fa = ca->RegisterFormat("Tgx Program Record");
    const uint32_t fb = cb->RegisterFormat("Tgx Program Record");
    ASSERT_TRUE(Copy(*ca, fa, "first"));
    ASSERT_TRUE(Copy(*cb, fb, "second"));
    EXPECT_FALSE(ca->OwnsSelection());
    Pump pump(b.d, [this](XEvent& e) { cb->FilterEvent(e); });
    ASSERT_TRUE(ca->Open(nullptr));
    std::vector<uint8_t> got;
    EXPECT_TRUE(ca->GetData(fa, &got));
    EXPECT_EQ(std::string(got.begin(), got.end()), "second");
    EXPECT_TRUE(ca->Close());
}

// SetData and GetData need an open clipboard, Close needs an Open, a second Open fails, and
// SetData needs Empty first and a registered format.
TEST_F(X11Clipboard, CallingOrderIsChecked)
{
    const uint32_t format = ca->RegisterFormat("Tgx Program Record");
    std::vector<uint8_t> got;
    EXPECT_FALSE(ca->SetData(format, "x", 1));  // not open
    EXPECT_FALSE(ca->GetData(format, &got));    // not open
    EXPECT_FALSE(ca->Close());
    ASSERT_TRUE(ca->Open(nullptr));
    EXPECT_FALSE(ca->Open(nullptr));
    EXPECT_FALSE(ca->SetData(format, "x", 1));  // not emptied
    EXPECT_TRUE(ca->Empty());
    EXPECT_FALSE(ca->SetData(format + 100, "x", 1));  // never registered
    EXPECT_TRUE(ca->Close());
}

// A foreign owner on a connection of its own that answers every request with
// one block of the type given (or refuses, or never answers).
struct ForeignOwner
{
    enum class Mode { Answer, Refuse, Silent };
    // Takes CLIPBOARD for the side's window and syncs, so ownership is settled before the test
    // asks for anything.
    ForeignOwner(Side& side, Atom offered, Atom sentType, std::string bytes, Mode mode)
    {
        const Atom clipboard = XInternAtom(side.d, "CLIPBOARD", False);
        const Atom targets = XInternAtom(side.d, "TARGETS", False);
        XSetSelectionOwner(side.d, clipboard, side.w, CurrentTime);
        XSync(side.d, False);
        // Captures by value except `side`, which is taken by reference, so a ForeignOwner must not
        // outlive the Side it was built on.
        pump = std::make_unique<Pump>(side.d, [=, &side](XEvent& e) {
            if (e.type != SelectionRequest || mode == Mode::Silent)
                return;
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = r.requestor;
            reply.selection = r.selection;
            reply.target = r.target;
            reply.time = r.time;
            // Property 0 in the reply means refused; it is kept for Refuse mode and for any target
            // other than TARGETS and the offered one.
            reply.property = 0;
            if (mode == Mode::Answer && r.target == targets)
            {
                // TARGETS answers with two atoms, itself and the offered target; Xlib takes
                // format-32 data as an array of long.
                const long list[] = {static_cast<long>(targets), static_cast<long>(offered)};
                XChangeProperty(side.d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list), 2);
                reply.property = r.property;
            }
            else if (mode == Mode::Answer && r.target == offered)
            {
                XChangeProperty(side.d, r.requestor, r.property, sentType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
                reply.property = r.property;
            }
            // The reply is sent straight to the requestor's window with no event mask, the way
            // selection owners answer.
            XSendEvent(side.d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(side.d);
        });
    }
    std::unique_ptr<Pump> pump;
};

TEST_F(X11Clipboard, TextFromForeignOwnersArrives)
{
    // Text is pasted through the framework with cb as backend, while a plain Xlib owner on
    // connection a answers.
    TgxSetClipboardBackend(cb.get());
    CTgxClipboard clipboard;
    char text[32];
    const Atom utf8 = XInternAtom(a.d, "UTF8_STRING", False);
    {
        ForeignOwner owner(a, utf8, utf8, "caf\xC3\xA9", ForeignOwner::Mode::Answer);
        EXPECT_TRUE(clipboard.IsFormatAvailable(kTgxClipboardText));
        ASSERT_TRUE(clipboard.Open(nullptr));
        EXPECT_TRUE(clipboard.GetText(text, sizeof text));
        EXPECT_STREQ(text, "caf\xC3\xA9");
        EXPECT_TRUE(clipboard.Close());
    }
    {
        // An owner that only speaks Latin-1.
        ForeignOwner owner(a, XA_STRING, XA_STRING, "caf\xE9", ForeignOwner::Mode::Answer);
        EXPECT_TRUE(clipboard.IsFormatAvailable(kTgxClipboardText));
        ASSERT_TRUE(clipboard.Open(nullptr));
        EXPECT_TRUE(clipboard.GetText(text, sizeof text));
        // The Latin-1 0xE9 arrives converted to its two UTF-8 bytes, C3 A9.
        EXPECT_STREQ(text, "caf\xC3\xA9");
        EXPECT_TRUE(clipboard.Close());
    }
}

TEST_F(X11Clipboard, PastesThatCannotArriveWholeFail)
{
    const uint32_t format = cb->RegisterFormat("Tgx Program Record");
    const Atom target = XInternAtom(a.d, "BREVILON_TGX PROGRAM RECORD", False);
    const Atom incr = XInternAtom(a.d, "INCR", False);
    // Preset contents show that a failed paste leaves the output untouched.
    std::vector<uint8_t> got{1, 2, 3};
    // A short timeout keeps the silent case, which can only end by timing out, quick.
    cb->SetTimeoutMs(300);
    struct Case
    {
        const char* what;
        Atom sentType;
        ForeignOwner::Mode mode;
    };
    // In the first case the reply's type is INCR but its data is plain bytes, not a started
    // incremental transfer.
    const Case cases[] = {
        {"increments", incr, ForeignOwner::Mode::Answer},
        {"refused", target, ForeignOwner::Mode::Refuse},
        {"never answered", target, ForeignOwner::Mode::Silent},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each iteration's owner retakes the selection, and its pump stops at the end of the
        // iteration.
        ForeignOwner owner(a, target, c.sentType, "1234", c.mode);
        ASSERT_TRUE(cb->Open(nullptr));
        EXPECT_FALSE(cb->GetData(format, &got));
        EXPECT_TRUE(cb->Close());
    }
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));

    // Nobody owns the selection: the server answers at once.
    {
        // The selection is taken and then its owner's connection is closed, which destroys the
        // window and leaves CLIPBOARD without an owner.
        Side c;
        ASSERT_TRUE(c.d);
        XSetSelectionOwner(c.d, XInternAtom(c.d, "CLIPBOARD", False), c.w, CurrentTime);
        XSync(c.d, False);
    }
    // With a 10 s timeout, the quick failure shows the server's immediate refusal is used rather
    // than waiting it out.
    cb->SetTimeoutMs(10000);
    ASSERT_TRUE(cb->Open(nullptr));
    EXPECT_FALSE(cb->GetData(format, &got));
    EXPECT_FALSE(cb->IsFormatAvailable(format));
    EXPECT_TRUE(cb->Close());
}

// A block of n bytes that shows where a piece went missing or twice.
std::string Pattern(size_t n)
{
    // i*131 mod 256 repeats every 256 bytes; adding i/4093 shifts the pattern every 4093 bytes, so
    // a piece lost or doubled at a multiple of 256 still changes the result.
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
    return out;
}

TEST_F(X11Clipboard, LargeBlocksTravelInIncrements)
{
    // Larger than one request without big requests: sent and taken in pieces.
    const uint32_t fa = ca->RegisterFormat("Tgx All Data");
    const uint32_t fb = cb->RegisterFormat("Tgx All Data");
    // 1,500,007 bytes, more than one request can carry without big requests.
    const std::string block = Pattern(1500 * 1000 + 7);
    ASSERT_TRUE(Copy(*ca, fa, block));
    {
        Pump pump(a.d, [this](XEvent& e) { ca->FilterEvent(e); });
        TgxSetClipboardBackend(cb.get());
        CTgxClipboard clipboard;
        ASSERT_TRUE(clipboard.Open(nullptr));
        std::string got(block.size(), 'x');
        EXPECT_TRUE(clipboard.GetData(fb, got.data(), static_cast<uint32_t>(got.size())));
        EXPECT_TRUE(got == block);
        EXPECT_TRUE(clipboard.Close());
    }
    // Once the paste is finished the owner keeps no incremental transfer in progress.
    EXPECT_EQ(ca->SendingCount(), 0u);

    // A requestor of its own, speaking the protocol with plain Xlib.
    ca->SetIncrementSize(100000);
    // The requestor outlives the pump: the owner's last word to it (putting
    // its event mask back) must not find its window gone.
    Side c;
    ASSERT_TRUE(c.d);
    // Declared after `c`, so this pump is destroyed first and `c`'s window still exists for the
    // owner's last request.
    Pump pump(a.d, [this](XEvent& e) { ca->FilterEvent(e); });
    const Atom property = XInternAtom(c.d, "TEST_PROPERTY", False);
    // The requestor must hear each new value of the property to take the next piece.
    XSelectInput(c.d, c.w, PropertyChangeMask);
    XConvertSelection(c.d, XInternAtom(c.d, "CLIPBOARD", False), XInternAtom(c.d, "BREVILON_TGX ALL DATA", False),
                      property, c.w, CurrentTime);
    XFlush(c.d);
    // Returns on the first event of `type`; for PropertyNotify only a new value of the test
    // property counts, so the deletions the requestor itself causes are skipped. Gives up after
    // about 10 s.
    auto next = [&](int type, XEvent* e) {
        for (int i = 0; i < 500; ++i)
        {
            while (XPending(c.d))
            {
                XNextEvent(c.d, e);
                if (e->type == type && (type != PropertyNotify || (e->xproperty.atom == property &&
                                                                   e->xproperty.state == PropertyNewValue)))
                    return true;
            }
            pollfd fd{ConnectionNumber(c.d), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        return false;
    };
    XEvent e;
    ASSERT_TRUE(next(SelectionNotify, &e));
    ASSERT_EQ(e.xselection.property, property);
    // Reading with delete set removes the property, which is what asks the owner for the next
    // piece. Format-32 items come back as longs, hence items*sizeof(long) bytes; the length 1 <<
    // 20 is counted in 32-bit units.
    auto take = [&](Atom* type, std::string* bytes) {
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(c.d, c.w, property, 0, 1 << 20, True, AnyPropertyType, type, &format, &items, &after,
                           &data);
        bytes->assign(reinterpret_cast<char*>(data), format == 32 ? items * sizeof(long) : items);
        if (data)
            XFree(data);
    };
    Atom type = 0;
    std::string bytes;
    take(&type, &bytes);
    // The first answer is of type INCR and holds only the announced total size, as one long.
    ASSERT_EQ(type, XInternAtom(c.d, "INCR", False));
    long announced = 0;
    std::memcpy(&announced, bytes.data(), sizeof announced);
    EXPECT_EQ(announced, static_cast<long>(block.size()));
    std::string all;
    int pieces = 0;
    for (;;)
    {
        ASSERT_TRUE(next(PropertyNotify, &e));
        take(&type, &bytes);
        // An empty piece ends the transfer.
        if (bytes.empty())
            break;
        EXPECT_LE(bytes.size(), 100000u);
        all += bytes;
        ++pieces;
    }
    EXPECT_EQ(pieces, 16);
    EXPECT_TRUE(all == block);
}

// A foreign owner that answers with INCR: it announces `announced` bytes and
// sends the pieces as they are taken, then the empty one, unless it stalls
// after `stallAfter` pieces.
struct IncrementOwner
{
    IncrementOwner(Side& side, Atom offered, std::vector<std::string> pieces, long announced, int stallAfter = -1)
    {
        const Atom clipboard = XInternAtom(side.d, "CLIPBOARD", False);
        const Atom incr = XInternAtom(side.d, "INCR", False);
        XSetSelectionOwner(side.d, clipboard, side.w, CurrentTime);
        XSync(side.d, False);
        // `sent`, `requestor` and `property` are mutable captures, so they persist from one event
        // to the next on the pump thread.
        pump = std::make_unique<Pump>(side.d, [=, &side, sent = 0, requestor = ::Window{0},
                                               property = Atom{0}](XEvent& e) mutable {
            if (e.type == SelectionRequest && e.xselectionrequest.target == offered)
            {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                requestor = r.requestor;
                property = r.property;
                sent = 0;
                // Selects property changes on the requestor's window to hear when it deletes each
                // piece.
                XSelectInput(side.d, requestor, PropertyChangeMask);
                // The announced size goes out as one 32-bit item, read from a long.
                XChangeProperty(side.d, requestor, property, incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&announced), 1);
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                reply.property = r.property;
                XSendEvent(side.d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
                XFlush(side.d);
            }
            else if (e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
                     e.xproperty.state == PropertyDelete && sent <= static_cast<int>(pieces.size()) &&
                     sent != stallAfter)
            {
                // Past the last piece an empty one is sent, which ends the transfer.
                const std::string piece = sent < static_cast<int>(pieces.size()) ? pieces[sent] : std::string();
                XChangeProperty(side.d, requestor, property, offered, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
                XFlush(side.d);
                ++sent;
            }
        });
    }
    std::unique_ptr<Pump> pump;
};

TEST_F(X11Clipboard, IncrementsFromForeignOwnersArriveWholeOrNotAtAll)
{
    const uint32_t format = cb->RegisterFormat("Tgx Program Record");
    const Atom target = XInternAtom(a.d, "BREVILON_TGX PROGRAM RECORD", False);
    // A 500 ms timeout ends stalled transfers quickly, and 100000 bytes is the most a paste may
    // take in.
    cb->SetTimeoutMs(500);
    cb->SetMaxTransfer(100000);
    std::vector<uint8_t> got;
    {
        // 6 + 7 + 5 = 18 bytes, the size announced.
        IncrementOwner owner(a, target, {"first ", "second ", "third"}, 18);
        ASSERT_TRUE(cb->Open(nullptr));
        EXPECT_TRUE(cb->GetData(format, &got));
        EXPECT_EQ(std::string(got.begin(), got.end()), "first second third");
        EXPECT_TRUE(cb->Close());
    }
    struct Case
    {
        const char* what;
        std::vector<std::string> pieces;
        long announced;
        int stallAfter;
    };
    // The first case announces 100001 bytes, one over the limit; the second announces 10 but sends
    // 120000; the third stops after one piece and must time out; the fourth sends only the empty
    // end piece.
    const Case refused[] = {
        {"announced over the limit", {"x"}, 100001, -1},
        {"more than the limit sent", {std::string(60000, 'a'), std::string(60000, 'b')}, 10, -1},
        {"stalls after a piece", {"abc", "def"}, 6, 1},
        {"nothing but the end", {}, 0, -1},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        got = {1, 2, 3};
        IncrementOwner owner(a, target, c.pieces, c.announced, c.stallAfter);
        ASSERT_TRUE(cb->Open(nullptr));
        EXPECT_FALSE(cb->GetData(format, &got));
        EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_TRUE(cb->Close());
    }
    // Pastes after a transfer given up still arrive whole.
    {
        // 60000 bytes, under the limit, succeeds after the refused transfers, so a refused
        // transfer does not spoil the next paste.
        IncrementOwner owner(a, target, {std::string(30000, 'p'), std::string(30000, 'q')}, 60000);
        ASSERT_TRUE(cb->Open(nullptr));
        EXPECT_TRUE(cb->GetData(format, &got));
        EXPECT_EQ(std::string(got.begin(), got.end()), std::string(30000, 'p') + std::string(30000, 'q'));
        EXPECT_TRUE(cb->Close());
    }
}

}  // namespace
