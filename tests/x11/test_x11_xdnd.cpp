// Dropping files on a window from another client under Xvfb: a scripted XDND
// source on a connection and thread of its own sends enter, position and drop
// to the target window, answers the request for its text/uri-list and reads
// the target's status and finished messages. The target's connection is
// pumped on the test's thread. Every wait is bounded: a lost message fails.

// gtest before Xlib, whose macros (None, Bool) gtest would trip over.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/TgxXdndTarget.h"
#include "tests/x11/x11_editor_fixture.h"

namespace {

// One listener callback as recorded: which callback ran, the file paths it could read, the point
// it was given and whether the data said it was a drop.
struct Call
{
    std::string what;
    std::vector<std::string> paths;
    int32_t x = 0;
    int32_t y = 0;
    bool isDrop = false;
};

// Records every callback in arrival order and answers each enter, over and drop with the effect
// held in `answer`, so a test can make the target accept, refuse or ask for a move.
class Listener : public CTgxDragListener
{
public:
    int32_t answer = kTgxDropEffectCopy;
    std::vector<Call> calls;
    void* token = nullptr;

    // Keeps only entries whose format is a file and whose path fits the kTgxDropPathSize buffer,
    // so a URI that yields no file path simply never shows up in `paths`; `token` holds whatever
    // the most recent callback passed.
    bool Record(const char* what, void* t, CTgxDropData* data, int32_t x, int32_t y, int32_t* effect)
    {
        token = t;
        Call call{what, {}, x, y, data->IsDrop()};
        char path[kTgxDropPathSize];
        for (int32_t i = 0; i < data->GetCount(); ++i)
            if (data->GetFormat(i) == kTgxDropFile && data->GetFilePath(i, path, sizeof path))
                call.paths.emplace_back(path);
        calls.push_back(call);
        *effect = answer;
        return true;
    }
    bool OnScreenDragEnter(void* t, CTgxDropData* d, int32_t x, int32_t y, int32_t, int32_t* e) override
    {
        return Record("enter", t, d, x, y, e);
    }
    bool OnScreenDragOver(void* t, CTgxDropData* d, int32_t x, int32_t y, int32_t, int32_t* e) override
    {
        return Record("over", t, d, x, y, e);
    }
    bool OnScreenDrop(void* t, CTgxDropData* d, int32_t x, int32_t y, int32_t, int32_t* e) override
    {
        return Record("drop", t, d, x, y, e);
    }
    // Leave carries no drop data, so it is logged with an empty path list and a zero point.
    bool OnScreenDragLeave(void*) override
    {
        calls.push_back(Call{"leave", {}, 0, 0, false});
        return true;
    }
};

// What the source saw of the target.
struct SourceResult
{
    // One entry per XdndStatus received: bit 0 of data.l[1] (accepted) here and data.l[4] (action)
    // below. `finishedAccepted` stays -1 until an XdndFinished arrives.
    std::vector<long> statusAccepted;
    std::vector<Atom> statusActions;
    bool finished = false;
    long finishedAccepted = -1;
    Atom finishedAction = 0;
};

// What a source does to find where the pointer is: from the root down to the
// deepest window under the root point that says it is XDND aware.
::Window FindAwareWindow(::Display* d, int x, int y)
{
    // A window counts as aware only if XdndAware holds exactly one 32-bit atom whose value (the
    // protocol version) is at least 3.
    const Atom aware = XInternAtom(d, "XdndAware", False);
    ::Window found = 0;
    ::Window from = DefaultRootWindow(d);
    // The descent continues past aware windows, so the deepest aware window on the path wins over
    // an aware ancestor.
    for (;;)
    {
        int wx = 0, wy = 0;
        ::Window child = 0;
        // A zero child means the point lies in `from` with nothing beneath it, so the search ends
        // with the last aware window found, or 0 if none was.
        if (!XTranslateCoordinates(d, DefaultRootWindow(d), from, x, y, &wx, &wy, &child) || !child)
            return found;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, child, aware, 0, 1, False, XA_ATOM, &type, &format, &items, &after, &data) ==
                Success &&
            data && items == 1 && format == 32 && *reinterpret_cast<long*>(data) >= 3)
            found = child;
        if (data)
            XFree(data);
        from = child;
    }
}

// Sends the scripted drag (positions at root points (x + i, y)) to target, or
// with target 0 to the aware window under the first point, and answers the
// uri-list request.
void RunSource(::Window target, const std::string& uris, bool drop, int positions, SourceResult* result,
               std::atomic<bool>* done, int x = 40, int y = 30)
{
    ::Display* d = XOpenDisplay(nullptr);
    // `done` is set on every early return as well, so the thread pumping the target stops waiting
    // instead of running into its deadline.
    if (!d)
    {
        *done = true;
        return;
    }
    if (!target)
        target = FindAwareWindow(d, x, y);
    if (!target)
    {
        XCloseDisplay(d);
        *done = true;
        return;
    }
    // A 1x1 window stands in for the source; its id goes in data.l[0] of every message and it owns
    // XdndSelection.
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    const Atom uriList = atom("text/uri-list");
    // Owning XdndSelection is what makes the target's request for the data arrive here as a
    // SelectionRequest.
    XSetSelectionOwner(d, atom("XdndSelection"), w, CurrentTime);
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XClientMessageEvent m{};
        m.type = ClientMessage;
        m.window = target;
        m.message_type = atom(type);
        m.format = 32;
        m.data.l[0] = static_cast<long>(w);
        m.data.l[1] = l1;
        m.data.l[2] = l2;
        m.data.l[3] = l3;
        m.data.l[4] = l4;
        XSendEvent(d, target, False, NoEventMask, reinterpret_cast<XEvent*>(&m));
        XFlush(d);
    };
    // Serves requests until a client message of `type` arrives (bounded).
    auto await = [&](const char* type) -> bool {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            while (XPending(d))
            {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == SelectionRequest)
                {
                    const XSelectionRequestEvent& r = e.xselectionrequest;
                    // The reply is zero-initialised, so a request for any target other than
                    // text/uri-list goes back with property None, which refuses it.
                    XSelectionEvent reply{};
                    reply.type = SelectionNotify;
                    reply.requestor = r.requestor;
                    reply.selection = r.selection;
                    reply.target = r.target;
                    reply.time = r.time;
                    if (r.target == uriList)
                    {
                        // The URI text is stored as 8-bit data of exactly uris.size() bytes, with
                        // no terminating NUL.
                        XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(uris.data()),
                                        static_cast<int>(uris.size()));
                        reply.property = r.property;
                    }
                    XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
                    XFlush(d);
                }
                else if (e.type == ClientMessage && e.xclient.message_type == atom(type))
                {
                    if (e.xclient.message_type == atom("XdndStatus"))
                    {
                        result->statusAccepted.push_back(e.xclient.data.l[1] & 1);
                        result->statusActions.push_back(static_cast<Atom>(e.xclient.data.l[4]));
                    }
                    else
                    {
                        // Any matching message that is not XdndStatus is taken to be XdndFinished:
                        // data.l[1] bit 0 is whether the drop was accepted and data.l[2] is the
                        // action performed.
                        result->finished = true;
                        result->finishedAccepted = e.xclient.data.l[1] & 1;
                        result->finishedAction = static_cast<Atom>(e.xclient.data.l[2]);
                    }
                    return true;
                }
            }
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        return false;
    };
    // The version (5) sits in the top byte of l[1]. Bit 0 is clear, so the offered types are read
    // from l[2]..l[4]: text/plain, text/uri-list and a zero slot.
    send("XdndEnter", 5L << 24, static_cast<long>(atom("text/plain")), static_cast<long>(uriList), 0);
    bool ok = true;
    for (int i = 0; i < positions && ok; ++i)
    {
        // The root point is packed as (x << 16) | y. For example, with x = 40, y = 30 and i = 1
        // the value is 41 << 16 | 30. l[4] asks for the copy action.
        send("XdndPosition", 0, (static_cast<long>(x + i) << 16) | y, CurrentTime,
             static_cast<long>(atom("XdndActionCopy")));
        // Each position waits for its status before the next one is sent; a timeout stops the
        // script and skips both drop and leave.
        ok = await("XdndStatus");
    }
    if (ok && drop)
    {
        send("XdndDrop", 0, CurrentTime, 0, 0);
        // The outcome of this wait is not checked here; tests read `result->finished` instead.
        await("XdndFinished");
    }
    else if (ok)
        send("XdndLeave", 0, 0, 0, 0);
    // Syncing before `done` is set guarantees that everything this client sent has reached the
    // server; Drag's final XSync relies on that.
    XSync(d, False);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    *done = true;
}

class Xdnd : public ::testing::Test
{
protected:
    // With no display the test is skipped, and TearDown copes with the null `d`. The sync makes
    // sure the target's window exists on the server before any source thread addresses it.
    void SetUp() override
    {
        d = XOpenDisplay(nullptr);
        if (!d)
            GTEST_SKIP() << "no X server";
        w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
        target = std::make_unique<CTgxXdndTarget>(d, w, &listener);
        XSync(d, False);
    }
    void TearDown() override
    {
        // The target is released first because it was built on `d` and `w`, which are torn down
        // next.
        target.reset();
        if (d)
        {
            XDestroyWindow(d, w);
            XCloseDisplay(d);
        }
    }
    // Runs the source's script while pumping the target (bounded).
    void Drag(const std::string& uris, bool drop, int positions, SourceResult* result)
    {
        // The source is handed `w` directly, so FindAwareWindow is bypassed. The 30 s deadline is
        // longer than the source's 10 s per-message waits, so a lost message times out in the
        // source first.
        std::atomic<bool> done{false};
        std::thread source([&] { RunSource(w, uris, drop, positions, result, &done); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < deadline)
        {
            while (XPending(d))
            {
                XEvent e;
                XNextEvent(d, &e);
                target->FilterEvent(e);
            }
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        source.join();
        // The source synced before it said it was done, so one round trip
        // of our own brings in every message it sent; handle those too.
        XSync(d, False);
        while (XPending(d))
        {
            XEvent e;
            XNextEvent(d, &e);
            target->FilterEvent(e);
        }
    }

    ::Display* d = nullptr;
    ::Window w = 0;
    Listener listener;
    std::unique_ptr<CTgxXdndTarget> target;
};

TEST_F(Xdnd, DroppedFilesReachTheListenerDecoded)
{
    SourceResult result;
    // Two positions give enter at x = 40 and over at x = 41; the http URI must yield no path, and
    // %20 must decode to a space.
    Drag("file:///tmp/My%20Bank.fxb\r\nfile:///tmp/lead.fxp\r\nhttp://example.com/x.fxp\r\n", true, 2, &result);
    ASSERT_EQ(listener.calls.size(), 3u);
    EXPECT_EQ(listener.calls[0].what, "enter");
    EXPECT_EQ(listener.calls[1].what, "over");
    EXPECT_EQ(listener.calls[2].what, "drop");
    EXPECT_TRUE(listener.calls[2].isDrop);
    EXPECT_FALSE(listener.calls[0].isDrop);
    EXPECT_EQ(listener.calls[1].x, 41);
    EXPECT_EQ(listener.calls[1].y, 30);
    const std::vector<std::string> files{"/tmp/My Bank.fxb", "/tmp/lead.fxp"};
    // Even the enter call carries both paths, so the uri-list must have been fetched before the
    // listener first hears of the drag.
    for (const Call& call : listener.calls)
        EXPECT_EQ(call.paths, files) << call.what;
    EXPECT_NE(listener.token, nullptr);
    EXPECT_EQ(result.statusAccepted, (std::vector<long>{1, 1}));
    EXPECT_EQ(result.statusActions[0], XInternAtom(d, "XdndActionCopy", False));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.finishedAccepted, 1);
    EXPECT_EQ(result.finishedAction, XInternAtom(d, "XdndActionCopy", False));
}

TEST_F(Xdnd, RefusedDragsAndLeavingTellTheSource)
{
    // With the effect set to none, the status reports not accepted. The drop still ends with
    // XdndFinished, accepted = 0, and only the enter call reaches the listener.
    listener.answer = kTgxDropEffectNone;
    SourceResult refused;
    Drag("file:///tmp/a.fxp\r\n", true, 1, &refused);
    EXPECT_EQ(refused.statusAccepted, (std::vector<long>{0}));
    EXPECT_TRUE(refused.finished);
    EXPECT_EQ(refused.finishedAccepted, 0);
    // A refused drag is never dropped on the listener.
    ASSERT_EQ(listener.calls.size(), 1u);

    listener.calls.clear();
    // Answering with move must show up as XdndActionMove in the status; with no drop the script
    // sends leave, which becomes the second call.
    listener.answer = kTgxDropEffectMove;
    SourceResult left;
    Drag("file:///tmp/a.fxp\r\n", false, 1, &left);
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[1].what, "leave");
    EXPECT_EQ(left.statusActions, (std::vector<Atom>{XInternAtom(d, "XdndActionMove", False)}));
}

// An editor's window takes drops from another client: the source finds the
// editor's child window inside the host's window by itself, and the files
// reach the layer under the pointer at its own coordinates.
class DropLayer : public CTgxWindowLayer
{
public:
    // Each callback is logged with the point in the layer's own coordinates, and every callback
    // answers copy.
    std::vector<std::string> events;
    std::vector<std::string> files;
    bool OnDragEnter(void*, CTgxDropData*, int32_t x, int32_t y, int32_t, int32_t* effect) override
    {
        events.push_back("enter " + std::to_string(x) + "," + std::to_string(y));
        *effect = kTgxDropEffectCopy;
        return true;
    }
    bool OnDragOver(void*, CTgxDropData*, int32_t x, int32_t y, int32_t, int32_t* effect) override
    {
        events.push_back("over " + std::to_string(x) + "," + std::to_string(y));
        *effect = kTgxDropEffectCopy;
        return true;
    }
    bool OnDragLeave(void*) override
    {
        events.push_back("leave");
        return true;
    }
    bool OnDrop(void*, CTgxDropData* data, int32_t x, int32_t y, int32_t, int32_t* effect) override
    {
        events.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
        char path[kTgxDropPathSize];
        for (int32_t i = 0; i < data->GetCount(); ++i)
            if (data->GetFormat(i) == kTgxDropFile && data->GetFilePath(i, path, sizeof path))
                files.emplace_back(path);
        *effect = kTgxDropEffectCopy;
        return true;
    }
};

class DropEditor : public CTgxVstEditor
{
public:
    // The editor is sized 400 by 300 at scale 1.0.
    explicit DropEditor(AudioEffect* effect) : CTgxVstEditor(effect) { SetSize(400, 300, 1.0f); }
    ~DropEditor() override { close(); }
    bool CreateRootLayer() override
    {
        // The layer is placed at (100, 50) in the editor, so a point in the editor maps to the
        // layer's coordinates minus that offset.
        if (!CTgxVstEditor::CreateRootLayer() || !layer.Create(100, 50, 200, 150, this))
            return false;
        layer.Show(false);
        return true;
    }
    void DestroyLayers() override
    {
        // The layer is destroyed before the base destroys its own layers.
        layer.Destroy();
        CTgxVstEditor::DestroyLayers();
    }
    DropLayer layer;
};

class EditorDrops : public brevilon::test::X11Fixture
{
protected:
    // Runs the source's script while the host idles the editor (bounded).
    void Drag(DropEditor& editor, const std::string& uris, bool drop, int x, int y, SourceResult* result)
    {
        std::atomic<bool> done{false};
        // Target 0 makes the source locate the editor's aware child window under the screen point
        // by itself, using two positions.
        std::thread source([&] { RunSource(0, uris, drop, 2, result, &done, x, y); });
        // IdleUntil's result is ignored here; the join and the checks that follow show whether the
        // drag completed.
        IdleUntil(editor, [&] { return done.load(); });
        source.join();
        // Messages the source sent just before it finished.
        XSync(dpy, False);
        // A fixed 20 idle passes deliver whatever arrived after the loop above stopped.
        for (int i = 0; i < 20; ++i)
            editor.idle();
    }
};

TEST_F(EditorDrops, FilesDroppedOnTheEditorReachTheLayerUnderThePointer)
{
    DropEditor editor(&effect);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    XSync(dpy, False);
    int sx = 0, sy = 0;
    // Point (130, 70) in the host window is (30, 20) in the layer at (100, 50); the second
    // position, one pixel right, gives (31, 20).
    ToScreen(parent, 130, 70, &sx, &sy);

    SourceResult result;
    Drag(editor, "file:///tmp/Warm%20Pad.fxp\r\nfile:///tmp/bank.fxb\r\n", true, sx, sy, &result);
    EXPECT_EQ(editor.layer.events, (std::vector<std::string>{"enter 30,20", "over 31,20", "drop 31,20"}));
    EXPECT_EQ(editor.layer.files, (std::vector<std::string>{"/tmp/Warm Pad.fxp", "/tmp/bank.fxb"}));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.finishedAccepted, 1);

    // A drag that leaves again, then the editor closed: its window takes no more drags.
    editor.layer.events.clear();
    SourceResult left;
    Drag(editor, "file:///tmp/a.fxp\r\n", false, sx, sy, &left);
    EXPECT_EQ(editor.layer.events, (std::vector<std::string>{"enter 30,20", "over 31,20", "leave"}));
    editor.close();
    XSync(dpy, False);
    std::atomic<bool> done{false};
    SourceResult none;
    // The source runs on this thread with nobody pumping the editor, so any status would only
    // arrive if the closed editor's window were still found as aware; an empty list shows the drag
    // never got that far.
    RunSource(0, "file:///tmp/a.fxp\r\n", true, 1, &none, &done, sx, sy);
    EXPECT_TRUE(none.statusAccepted.empty());
}

}  // namespace
