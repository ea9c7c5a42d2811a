// The editor base without a display: a window system in memory makes the
// child windows, records what is presented and stretches it the way the
// screen would. Covers the host calls, the view scale, mouse scaling, focus
// and capture side effects, the idle thread's life and the present arithmetic.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/TgxBmp.h"
#include "framework/TgxCtrlKnob.h"
#include "framework/TgxDraw.h"
#include "framework/TgxScale.h"
#include "framework/TgxVstEditor.h"
#include "framework/TgxWindowLayer.h"
#include "platform/gfx/stretch.h"
#include "platform/window/window_system.h"
#include "tests/framework/bitmap_util.h"
#include "tests/framework/fake_native_window.h"
#include "tests/framework/window_probes.h"

using namespace brevilon::test;
using brevilon::window::MouseKind;
using brevilon::window::PresentRegion;
using brevilon::window::Rect;

namespace {

// A window in memory that also shows what is presented: the stretched pixels
// land in `screen`, as on a real display.
class ScreenWindow : public FakeNativeWindow
{
public:
    // The screen starts as w x h zeros. Present reallocates it whenever the client size has
    // changed since.
    ScreenWindow(brevilon::window::NativeWindowClient* client, int w, int h)
        : FakeNativeWindow(client, w, h), screen(static_cast<size_t>(w) * h, 0)
    {
    }

    // A snapshot of one PresentRegion. The pixels pointer is kept as given, so it can be compared
    // with an address inside the editor's root bitmap.
    struct Shown
    {
        const uint32_t* pixels;
        int32_t width, height, stride;
        Rect target;
        int32_t n, d;
    };

    // Records the request, clips the target to the client area and stretches the source by
    // numerator/denominator into w x h opaque pixels. It then copies them row by row into screen
    // at the target's offset. For example, a target of {741,441,753,453} on a 750 x 450 client
    // copies only 9 x 9 pixels.
    bool Present(const PresentRegion& r) override
    {
        FakeNativeWindow::Present(r);
        regions.push_back(Shown{r.pixels, r.width, r.height, r.stride, r.target, r.numerator, r.denominator});
        const brevilon::window::Size size = GetClientSize();
        const int32_t w = std::min(r.target.Width(), size.width - r.target.left);
        const int32_t h = std::min(r.target.Height(), size.height - r.target.top);
        if (w <= 0 || h <= 0)
            return true;
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        std::vector<uint32_t> scratch;
        brevilon::gfx::StretchToOpaque({r.pixels, r.width, r.height, r.stride}, r.numerator, r.denominator, w, h,
                                       out.data(), w * 4, scratch);
        // After a resize the old screen no longer matches the client size, so it is cleared to
        // zero at the new size.
        if (screen.size() != static_cast<size_t>(size.width) * size.height)
            screen.assign(static_cast<size_t>(size.width) * size.height, 0);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&screen[static_cast<size_t>(r.target.top + y) * size.width + r.target.left],
                        &out[static_cast<size_t>(y) * w], static_cast<size_t>(w) * 4);
        return true;
    }

    // Row-major lookup that uses the current client width, so it stays right after SetScale
    // resizes the window.
    uint32_t ScreenAt(int x, int y) const { return screen[static_cast<size_t>(y) * GetClientSize().width + x]; }

    std::vector<Shown> regions;
    std::vector<uint32_t> screen;
};

// Installs itself as the global window system for its lifetime and restores the previous one when
// destroyed. It hands out ScreenWindows and counts creations and event pumps.
class MemoryWindowSystem : public brevilon::window::WindowSystem
{
public:
    MemoryWindowSystem() { previous_ = brevilon::window::SetWindowSystem(this); }
    ~MemoryWindowSystem() override { brevilon::window::SetWindowSystem(previous_); }

    std::unique_ptr<brevilon::window::NativeWindow> CreateChild(uintptr_t parent, const Rect& rect,
                                                                brevilon::window::NativeWindowClient* client) override
    {
        ++creates;
        lastParent = parent;
        lastRect = rect;
        // When fail is set, the request is still counted and recorded before null is returned.
        if (fail)
            return nullptr;
        auto window = std::make_unique<ScreenWindow>(client, rect.Width(), rect.Height());
        last = window.get();
        return window;
    }
    void PumpEvents() override
    {
        ++pumps;
        // Counts pumps made without the UI lock held by the calling thread; the idle tests require
        // this count to stay zero.
        if (!CTgxUiLock::IsHeldByCurrentThread())
            ++lockMisses;
    }
    bool IsAvailable() override { return true; }

    bool fail = false;
    int creates = 0;
    int pumps = 0;
    int lockMisses = 0;
    uintptr_t lastParent = 0;
    Rect lastRect;
    ScreenWindow* last = nullptr;

private:
    brevilon::window::WindowSystem* previous_;
};

// A plugin whose host answers "sizeWindow" and records the sizes asked for.
struct HostRecord
{
    bool canSizeWindow = true;
    std::vector<std::pair<int, int>> sizes;
};
// HostCallback is a plain function, so it reaches the fixture's record through this global. The
// fixture sets it on construction and clears it on destruction.
HostRecord* g_host = nullptr;

VstIntPtr HostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    if (!g_host)
        return 0;
    switch (opcode)
    {
    case audioMasterCanDo:
        // Answers 1 only to the query "sizeWindow", and only while canSizeWindow is set; every
        // other query gets 0.
        return g_host->canSizeWindow && ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    case audioMasterSizeWindow:
        // Index is recorded as the width and value as the height, so a resize to 750 x 450 is
        // stored as {750, 450}.
        g_host->sizes.emplace_back(index, static_cast<int>(value));
        return 1;
    default:
        return 0;
    }
}

class TestEffect : public AudioEffectX
{
public:
    TestEffect() : AudioEffectX(HostCallback, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// An editor of 1000 x 600 logical pixels with one layer over all of it.
class TestEditor : public CTgxVstEditor
{
public:
    // The logical size is set at scale 1. The probe layer is only made later, in CreateRootLayer,
    // once the editor has a root layer.
    TestEditor(AudioEffect* effect, EventLog* log, int w = 1000, int h = 600)
        : CTgxVstEditor(effect), layer(log, "L"), w_(w), h_(h)
    {
        SetSize(w, h, 1.0f);
    }
    // close runs here, before the members such as the probe layer are destroyed, so the window and
    // idle thread are gone first.
    ~TestEditor() override { close(); }

    bool CreateRootLayer() override
    {
        // The base root layer must exist before the probe layer can be made inside it. Any failure
        // makes open fail.
        if (!CTgxVstEditor::CreateRootLayer())
            return false;
        if (!layer.CreateFilled(0, 0, w_, h_, this, fill))
            return false;
        layer.Show(false);
        return true;
    }
    // Layers are torn down in reverse order: the probe layer before the base's own layers.
    void DestroyLayers() override
    {
        layer.Destroy();
        CTgxVstEditor::DestroyLayers();
    }
    // The counters are atomic because the idle thread writes them while the test thread polls
    // them.
    void OnIdle() override
    {
        ++idles;
        lastIdleThread = std::this_thread::get_id();
        if (!CTgxUiLock::IsHeldByCurrentThread())
            ++idleLockMisses;
    }
    bool OnSetFocus(CTgxKey*) override
    {
        ++keyFocusNotes;
        return true;
    }
    void OnSize(int32_t w, int32_t h) override { sizes.emplace_back(w, h); }

    ProbeLayer layer;
    uint32_t fill = 0xFF204060u;
    std::atomic<int> idles{0};
    std::atomic<int> idleLockMisses{0};
    std::thread::id lastIdleThread;
    int keyFocusNotes = 0;
    std::vector<std::pair<int, int>> sizes;

private:
    int w_;
    int h_;
};

// A capture target that records the screen forms it gets.
class CaptureProbe : public CTgxMouseRouter
{
public:
    // Records each event with its screen point and returns false, so the router treats every event
    // as unhandled. An unhandled release is what ends the capture.
    explicit CaptureProbe(EventLog* log) : log_(log) {}
    bool OnCaptureLost(CTgxMouse*) override
    {
        log_->Add("T:CaptureLost");
        return true;
    }

protected:
    bool OnScreenMouse(TgxMouseEvent event, CTgxMouse*, int32_t x, int32_t y, int32_t, int32_t, int32_t) override
    {
        log_->Add("T:" + std::to_string(static_cast<int>(event)) + " " + Point(x, y));
        return false;
    }

private:
    EventLog* log_;
};

class VstEditorTest : public ::testing::Test
{
protected:
    VstEditorTest() { g_host = &host; }
    ~VstEditorTest() override { g_host = nullptr; }

    // The parent handle is only recorded by CreateChild as lastParent, never used as a pointer.
    void* Parent() const { return reinterpret_cast<void*>(uintptr_t{0x1234}); }

    // Runs idle until pred holds (the idle thread runs on its own schedule).
    template <class Pred>
    static bool Eventually(Pred pred)
    {
        // Polls at 1 ms intervals for up to 20000 rounds, then checks once more so the result
        // reflects the latest state.
        for (int i = 0; i < 20000 && !pred(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pred();
    }

    HostRecord host;
    // The window system is built after the host record and before the effect. Every editor made in
    // a test therefore sees the memory system installed.
    MemoryWindowSystem system;
    TestEffect effect;
    EventLog log;
};

TEST_F(VstEditorTest, GetRectIsTheLogicalSizeTimesTheScaleTruncated)
{
    struct Case
    {
        int w, h;
        float scale;
        int right, bottom;
    };
    // The sizes are truncated, not rounded: 1854 x 0.8 = 1483.2 gives 1483, and 1216 x 0.8 = 972.8
    // gives 972. A scale of 0.74 snaps to 0.75, so it gives the same 750 x 450 as 0.75.
    const Case cases[] = {
        {1000, 600, 0.75f, 750, 450}, {1854, 1216, 0.5f, 927, 608}, {1854, 1216, 0.8f, 1483, 972},
        {1854, 1216, 0.3f, 556, 364}, {876, 176, 1.0f, 876, 176},   {1000, 600, 0.74f, 750, 450},
    };
    for (const Case& c : cases)
    {
        TestEditor editor(&effect, &log, c.w, c.h);
        ASSERT_TRUE(editor.open(Parent()));
        editor.SetScale(c.scale);
        ERect* rect = nullptr;
        ASSERT_TRUE(editor.getRect(&rect));
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->right, c.right) << c.scale;
        EXPECT_EQ(rect->bottom, c.bottom) << c.scale;
        // The child window follows.
        EXPECT_EQ(system.last->GetClientSize(), (brevilon::window::Size{c.right, c.bottom}));
    }
}

TEST_F(VstEditorTest, OpenMakesTheChildInTheHostsWindowAndTheLayers)
{
    TestEditor editor(&effect, &log);
    EXPECT_FALSE(editor.isOpen());
    ASSERT_TRUE(editor.open(Parent()));
    EXPECT_TRUE(editor.isOpen());
    EXPECT_EQ(system.lastParent, uintptr_t{0x1234});
    EXPECT_EQ(system.lastRect, (Rect{0, 0, 1000, 600}));
    ASSERT_NE(editor.GetRootLayer(), nullptr);
    EXPECT_EQ(editor.GetRootLayer()->GetWidth(), 1000);
    EXPECT_TRUE(editor.IsDropTargetRegistered());
    EXPECT_TRUE(system.last->acceptsDrops);
    // A second open of an open editor changes nothing.
    EXPECT_TRUE(editor.open(Parent()));
    EXPECT_EQ(system.creates, 1);
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.GetRootLayer(), nullptr);
    EXPECT_EQ(editor.GetNativeWindow(), nullptr);
    // Closing also clears the mouse and key singletons.
    EXPECT_EQ(CTgxMouse::Instance(), nullptr);
    EXPECT_EQ(CTgxKey::Instance(), nullptr);
}

TEST_F(VstEditorTest, OpenFailsCleanlyWhenTheWindowCannotBeMade)
{
    system.fail = true;
    TestEditor editor(&effect, &log);
    EXPECT_FALSE(editor.open(Parent()));
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.GetRootLayer(), nullptr);
    EXPECT_EQ(CTgxMouse::Instance(), nullptr);
    // Idle on an editor without a window starts nothing.
    editor.idle();
    EXPECT_FALSE(editor.IsIdleThreadRunning());
}

TEST_F(VstEditorTest, SetScaleSnapsResizesAsksTheHostAndRequestsARepaint)
{
    TestEditor editor(&effect, &log);
    ASSERT_TRUE(editor.open(Parent()));
    EXPECT_FALSE(editor.IsRepaintRequested());
    // 0.74 snaps to 0.75 = 3/4. The child window becomes 750 x 450, the host is asked once for
    // that size, and OnSize sees the same size.
    EXPECT_TRUE(editor.SetScale(0.74f));
    EXPECT_FLOAT_EQ(editor.GetViewScale(), 0.75f);
    EXPECT_EQ(editor.GetScaleDenominator(), 4);
    EXPECT_TRUE(editor.IsRepaintRequested());
    EXPECT_EQ(system.last->GetClientSize(), (brevilon::window::Size{750, 450}));
    EXPECT_EQ(editor.GetEditorWindowRect(), (TgxRect{0, 0, 750, 450}));
    ASSERT_EQ(host.sizes.size(), 1u);
    EXPECT_EQ(host.sizes[0], (std::pair<int, int>{750, 450}));
    EXPECT_EQ(editor.sizes.back(), (std::pair<int, int>{750, 450}));

    // A host that cannot resize is not asked; the child still follows.
    host.canSizeWindow = false;
    EXPECT_TRUE(editor.SetScale(2.12f));
    // 2.12 snaps to 53/25. The width is 1000 x 2.12 = 2120, and the host list does not grow
    // because canSizeWindow is now false.
    EXPECT_EQ(editor.GetScaleDenominator(), 25);
    EXPECT_EQ(TgxScaleNumerator(editor.GetViewScale(), 25), 53);
    EXPECT_EQ(host.sizes.size(), 1u);
    // 600 x 2.12f is just below 1272 in single precision.
    EXPECT_EQ(system.last->GetClientSize(), (brevilon::window::Size{2120, 1271}));
}

TEST_F(VstEditorTest, SetScaleWithoutAWindowStoresTheScaleAndFails)
{
    TestEditor editor(&effect, &log);
    // Without a window the scale is still stored and a repaint flagged, but SetScale reports
    // false. getRect later gives 1000 x 0.5 = 500.
    EXPECT_FALSE(editor.SetScale(0.5f));
    EXPECT_FLOAT_EQ(editor.GetViewScale(), 0.5f);
    EXPECT_TRUE(editor.IsRepaintRequested());
    // Opened later, the window has the scaled size.
    ERect* rect = nullptr;
    editor.getRect(&rect);
    EXPECT_EQ(rect->right, 500);
}

TEST_F(VstEditorTest, MousePositionsAreDividedByTheScale)
{
    TestEditor editor(&effect, &log);
    ASSERT_TRUE(editor.open(Parent()));
    editor.SetScale(0.75f);
    log.Take();
    ScreenWindow* window = system.last;
    // Window positions are divided by 0.75 and truncated: 30 gives 40, 31 gives 41 (41.33), 1
    // gives 1 and 3 gives 4. The wheel delta passes through unchanged.
    window->Mouse(MouseKind::LButtonDown, 30, 30, kTgxModShift);
    window->Mouse(MouseKind::Move, 31, 1);
    window->Mouse(MouseKind::Wheel, 3, 3, 0, -120);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"L:LDown 40,40 k1", "L:Move 41,1 k0", "L:Wheel1:-120 4,4 k0"}));
    EXPECT_EQ(log.lockMisses, 0);
}

TEST_F(VstEditorTest, AnUnhandledPressGivesTheEditorTheKeyFocusOnce)
{
    TestEditor editor(&effect, &log);
    ASSERT_TRUE(editor.open(Parent()));
    ScreenWindow* window = system.last;
    // A press no layer takes calls OnSetFocus once. The following right press finds the editor
    // already focused and does not call it again.
    window->Mouse(MouseKind::LButtonDown, 10, 10);
    EXPECT_EQ(editor.keyFocusNotes, 1);
    EXPECT_TRUE(CTgxKey::HasFocus(&editor));
    window->Mouse(MouseKind::RButtonDown, 10, 10);
    EXPECT_EQ(editor.keyFocusNotes, 1);
    // Bookkeeping only: the platform's keyboard focus stays with the host.
    EXPECT_EQ(window->focusTakes, 0);

    // A press the layer takes leaves the focus where it is.
    editor.layer.answer = true;
    CTgxKey::Instance()->ClearFocus();
    window->Mouse(MouseKind::LButtonDown, 10, 10);
    EXPECT_FALSE(CTgxKey::HasFocus(&editor));
    editor.close();
    EXPECT_EQ(CTgxKey::Instance(), nullptr);
}

TEST_F(VstEditorTest, CaptureTargetGetsScreenPointsAndAnUnhandledReleaseEndsTheCapture)
{
    TestEditor editor(&effect, &log);
    ASSERT_TRUE(editor.open(Parent()));
    editor.SetScale(0.5f);
    log.Take();
    ScreenWindow* window = system.last;
    CaptureProbe target(&log);
    // The capture routes every event to the target, with the editor as the window it belongs to.
    CTgxMouse::Instance()->SetCapture(&target, &editor);
    EXPECT_TRUE(window->capture);
    // Window (10, 20) is logical (20, 40), on the screen (120, 90).
    window->Mouse(MouseKind::Move, 10, 20);
    window->Mouse(MouseKind::LButtonDown, 10, 20);
    // A press during a capture does not move the key focus.
    EXPECT_EQ(editor.keyFocusNotes, 0);
    window->Mouse(MouseKind::LButtonUp, 10, 20);
    // The layer got nothing; the release nobody took ended the capture.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"T:9 120,90", "T:0 120,90", "T:2 120,90", "T:CaptureLost"}));
    EXPECT_FALSE(window->capture);
    EXPECT_EQ(CTgxMouse::Instance()->GetCaptureTarget(), nullptr);
}

TEST_F(VstEditorTest, IdleWithoutTheThreadRunsOnIdleOnTheHostThread)
{
    TestEditor editor(&effect, &log);
    // With the thread off, each idle runs OnIdle on the calling thread and pumps events once,
    // under the UI lock.
    editor.SetUseIdleThread(false);
    ASSERT_TRUE(editor.open(Parent()));
    for (int i = 0; i < 3; ++i)
        editor.idle();
    EXPECT_EQ(editor.idles.load(), 3);
    EXPECT_EQ(editor.lastIdleThread, std::this_thread::get_id());
    EXPECT_FALSE(editor.IsIdleThreadRunning());
    EXPECT_EQ(system.pumps, 3);
    EXPECT_EQ(system.lockMisses, 0);
}

TEST_F(VstEditorTest, IdleThreadStartsOnceTicksUnderTheLockAndStopsOnClose)
{
    TestEditor editor(&effect, &log);
    ASSERT_TRUE(editor.open(Parent()));
    EXPECT_EQ(editor.GetIdleInterval(), 16);
    EXPECT_FALSE(editor.IsIdleThreadRunning());
    // Only the first idle after open starts the thread. Eventually is needed because the thread
    // ticks on its own schedule.
    editor.idle();
    EXPECT_TRUE(editor.IsIdleThreadRunning());
    editor.idle();  // nothing more: the thread does the work
    ASSERT_TRUE(Eventually([&] { return editor.idles.load() >= 2; }));
    EXPECT_NE(editor.lastIdleThread, std::this_thread::get_id());
    EXPECT_EQ(editor.idleLockMisses.load(), 0);

    editor.close();
    EXPECT_FALSE(editor.IsIdleThreadRunning());
    // Once closed, the count must stay frozen: 50 ms later it has not moved, so the thread no
    // longer ticks.
    const int after = editor.idles.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(editor.idles.load(), after);

    // Reopened, the next idle starts a new thread.
    ASSERT_TRUE(editor.open(Parent()));
    // Reopening does not restart the thread; the next idle does.
    EXPECT_FALSE(editor.IsIdleThreadRunning());
    editor.idle();
    EXPECT_TRUE(editor.IsIdleThreadRunning());
    ASSERT_TRUE(Eventually([&] { return editor.idles.load() > after; }));
}

TEST_F(VstEditorTest, IdleTickPresentsTheWholeImageOnceWhenARepaintIsRequested)
{
    TestEditor editor(&effect, &log);
    ASSERT_TRUE(editor.open(Parent()));
    ScreenWindow* window = system.last;
    // The paint message only flags a repaint. The pixels reach the window on the next IdleTick.
    window->Send(brevilon::window::Message::Paint(Rect{0, 0, 10, 10}));
    EXPECT_TRUE(editor.IsRepaintRequested());
    EXPECT_TRUE(window->regions.empty());  // painting costs nothing on the GUI thread
    editor.IdleTick();
    EXPECT_FALSE(editor.IsRepaintRequested());
    ASSERT_EQ(window->regions.size(), 1u);
    // Null is the whole root image (grown to the next block, one pixel at 1/1).
    EXPECT_EQ(window->regions[0].target, (Rect{0, 0, 1001, 601}));
    EXPECT_EQ(editor.idles.load(), 1);
    // The flag was cleared by the first tick, so this tick presents nothing.
    editor.IdleTick();
    EXPECT_EQ(window->regions.size(), 1u);
}

TEST_F(VstEditorTest, PresentAlignsTheRegionToTheScaleFraction)
{
    TestEditor editor(&effect, &log);
    ASSERT_TRUE(editor.open(Parent()));
    // The root bitmap's base and stride are read once. Each case's expected source pointer is then
    // base + sy rows + sx pixels.
    CTgxBmp* image = editor.GetRootLayer()->GetImage()->GetBitmap();
    const auto* base = static_cast<const uint8_t*>(image->Lock());
    const int32_t stride = image->GetStride();
    image->Unlock();
    ScreenWindow* window = system.last;

    struct Case
    {
        float scale;
        TgxRect rect;
        int sx, sy, sw, sh;  // the source region
        Rect target;
        int n, d;
    };
    const Case cases[] = {
        {0.75f, {5, 5, 15, 15}, 4, 4, 12, 12, {3, 3, 12, 12}, 3, 4},
        {1.0f, {5, 5, 15, 15}, 5, 5, 11, 11, {5, 5, 16, 16}, 1, 1},
        {0.5f, {0, 0, 1, 1}, 0, 0, 2, 2, {0, 0, 1, 1}, 1, 2},
        {0.8f, {7, 3, 9, 4}, 5, 0, 5, 5, {4, 0, 8, 4}, 4, 5},
        // Left of and above the image there is nothing to show.
        {0.5f, {-6, -6, 3, 3}, 0, 0, 4, 4, {0, 0, 2, 2}, 1, 2},
        // At the right edge the region reaches past the image.
        {0.75f, {990, 590, 1000, 600}, 988, 588, 16, 16, {741, 441, 753, 453}, 3, 4},
    };
    for (const Case& c : cases)
    {
        editor.SetScale(c.scale);
        window->regions.clear();
        editor.Present(&c.rect);
        ASSERT_EQ(window->regions.size(), 1u) << c.scale;
        const ScreenWindow::Shown& r = window->regions[0];
        EXPECT_EQ(r.pixels, reinterpret_cast<const uint32_t*>(base + c.sy * stride) + c.sx) << c.scale;
        EXPECT_EQ(r.width, std::min(c.sw, 1000 - c.sx));
        EXPECT_EQ(r.height, std::min(c.sh, 600 - c.sy));
        EXPECT_EQ(r.stride, stride);
        EXPECT_EQ(r.target, c.target) << c.scale;
        EXPECT_EQ(r.n, c.n);
        EXPECT_EQ(r.d, c.d);
    }
    // An empty rectangle, or one outside the image, presents nothing.
    window->regions.clear();
    // Left equals right, so this rectangle is empty.
    TgxRect empty{10, 10, 10, 20};
    editor.Present(&empty);
    TgxRect outside{2000, 10, 2010, 20};
    editor.Present(&outside);
    EXPECT_TRUE(window->regions.empty());
}

TEST_F(VstEditorTest, PresentedPixelsAreTheExactAreaAverage)
{
    // An 8 x 8 editor at 0.75 shows 6 x 6 pixels. A uniform fill must survive the stretch exactly
    // in every one of them.
    TestEditor editor(&effect, &log, 8, 8);
    editor.fill = 0xFF336699u;
    ASSERT_TRUE(editor.open(Parent()));
    editor.SetScale(0.75f);
    editor.RedrawAll(true);  // composes the layer into the root image and presents it
    ScreenWindow* window = system.last;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(window->ScreenAt(x, y), 0xFF336699u) << x << "," << y;

    // A 2 x 2 block at 0.5 becomes its mean.
    editor.SetScale(0.5f);
    CTgxBmp* layerImage = editor.layer.GetImage()->GetBitmap();
    // The whole layer is made black first, so every other 2 x 2 block averages to black.
    SetPixels(*layerImage, 8, 8, std::vector<uint32_t>(64, 0xFF000000u));
    auto* p = static_cast<uint32_t*>(layerImage->Lock());
    p[0] = 0xFF0000FFu;  // blue 255
    p[1] = 0xFF000001u;  // blue 1
    p[8] = 0xFF00FF00u;  // green 255
    p[9] = 0xFFFF0000u;  // red 255
    layerImage->Unlock();
    editor.RedrawAll(true);  // composes and presents at once
    // (255 + 1 + 0 + 0) / 4 = 64, 255 / 4 = 63.75 -> 64 for green and red.
    EXPECT_EQ(window->ScreenAt(0, 0), 0xFF404040u);
    // Screen pixel (1,0) averages layer pixels 2, 3, 10 and 11, which are all black.
    EXPECT_EQ(window->ScreenAt(1, 0), 0xFF000000u);
}

TEST_F(VstEditorTest, SetKnobModeSetsTheModeEveryKnobReadsAndAnswersFalse)
{
    TestEditor editor(&effect, &log);
    const int32_t before = TgxGetKnobMode();
    EXPECT_FALSE(editor.setKnobMode(0));
    EXPECT_EQ(TgxGetKnobMode(), 0);
    EXPECT_FALSE(editor.setKnobMode(1));
    EXPECT_EQ(TgxGetKnobMode(), 1);
    TgxSetKnobMode(before);
}

}  // namespace
