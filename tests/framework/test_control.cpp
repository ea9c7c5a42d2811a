// The control base: refresh and erase, margins and focus frames, drag speed,
// the screen forms, the owner contract, the key focus face and what
// destroying a control leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/TgxControl.h"
#include "framework/TgxDraw.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"
#include "tests/framework/bitmap_util.h"
#include "tests/framework/fake_native_window.h"
#include "tests/framework/window_probes.h"

namespace {

using namespace brevilon::test;
using brevilon::window::KeyKind;
using brevilon::window::MouseKind;

using Events = std::vector<std::string>;

// A 200 x 100 window at (100, 50) on the screen with one shown layer at (20, 10).
class TgxControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateRootLayer());
        ASSERT_TRUE(layer.Create(20, 10, 100, 50, &window));
        layer.Show(true);
        native.invalidated.clear();
        log.Take();
    }
    CTgxBmp& Root() { return *window.GetRootLayer()->GetImage()->GetBitmap(); }

    InputSingletons singletons;
    EventLog log;
    ProbeWindow window{&log, "W"};
    FakeNativeWindow native{&window, 200, 100};
    ProbeLayer layer{&log, "L"};
};

TEST_F(TgxControlTest, RefreshDrawsAShownControlThatNeedsItAndErasesAHiddenOneOnce)
{
    ProbeControl c(&log, "C");
    c.Show(false);  // not created: nothing
    EXPECT_FALSE(c.IsVisible());
    constexpr int32_t kKnob = 0x4B4E4F42;  // a four-character code, as owners pass
    ASSERT_TRUE(c.Create(5, 5, 10, 10, kKnob));
    EXPECT_EQ(c.m_iKind, kKnob);
    c.Enable(false);
    ASSERT_TRUE(layer.AddControl(&c, false));
    EXPECT_TRUE(c.NeedsDraw());
    EXPECT_EQ(c.m_pLayer, &layer);

    c.Refresh(false, true);  // created, never shown
    EXPECT_EQ(c.draws, 0);
    EXPECT_TRUE(native.invalidated.empty());

    c.Show(false);
    c.Refresh(false, true);
    EXPECT_EQ(c.draws, 1);
    EXPECT_EQ(native.invalidated, Rects({{25, 15, 35, 25}}));  // moved by the layer's origin
    EXPECT_EQ(PixelAt(Root(), 25, 15), c.colour);
    c.Refresh(false, true);  // drawn already
    EXPECT_EQ(c.draws, 1);
    c.Refresh(true, false);  // forced, composed at the next flush
    EXPECT_EQ(c.draws, 2);
    EXPECT_EQ(window.GetDirtyRect(), (TgxRect{25, 15, 35, 25}));

    native.invalidated.clear();
    c.Hide(false);
    c.Refresh(false, true);
    c.Hide(false);
    c.Refresh(false, true);
    EXPECT_EQ(c.erases, 1);
    EXPECT_EQ(c.draws, 2);
    EXPECT_EQ(native.invalidated, Rects({{25, 15, 35, 25}}));

    // The margin grows what is recomposed; a negative one counts 0.
    native.invalidated.clear();
    c.Show(true);
    c.SetMargin(-3);
    EXPECT_EQ(c.m_iMargin, 0);
    c.SetMargin(4);
    EXPECT_EQ(c.m_outerRect, (TgxRect{1, 1, 19, 19}));
    c.Refresh(false, true);
    EXPECT_EQ(native.invalidated, Rects({{21, 11, 39, 29}}));
}

TEST_F(TgxControlTest, MoveResizeAndEnableFollowTheCreatedState)
{
    ProbeControl c(&log, "C");
    EXPECT_FALSE(c.Move(1, 1, true));
    c.Enable(false);
    EXPECT_FALSE(c.IsEnabled());  // not created
    ASSERT_TRUE(c.Create(5, 5, 10, 20, 0));
    c.SetMargin(2);
    c.SetNeedsDraw(false);
    EXPECT_FALSE(c.Move(30, 40, true));  // moved, but without a layer
    EXPECT_EQ(c.m_rect, (TgxRect{30, 40, 40, 60}));
    EXPECT_EQ(c.m_outerRect, (TgxRect{28, 38, 42, 62}));
    EXPECT_FALSE(c.NeedsDraw());
    layer.AddControl(&c, false);
    c.SetNeedsDraw(false);
    EXPECT_TRUE(c.Resize(6, 7, true));
    EXPECT_EQ(c.m_rect, (TgxRect{30, 40, 36, 47}));
    EXPECT_TRUE(c.NeedsDraw());

    c.Enable(false);
    c.Disable(true);
    EXPECT_FALSE(c.IsEnabled());
    c.Enable(true);
    EXPECT_TRUE(c.IsEnabled());

    // The base value model stores as given.
    c.SetValue(99, true);
    c.SetMax(7, true);
    c.SetFloatValue(-2.5f, true);
    EXPECT_EQ(c.GetValue(), 99);
    EXPECT_EQ(c.GetMax(), 7);
    EXPECT_EQ(c.GetFloatValue(), -2.5f);
}

// An offscreen context that records the outlines and fills it is asked for.
class RecordingContext : public CTgxOffscreenContext
{
public:
    RecordingContext() : CTgxOffscreenContext(100, 100) {}
    struct Call
    {
        char what;  // 'R' outline, 'F' fill
        int x, y, w, h;
        uint32_t argb;
        bool operator==(const Call&) const = default;
    };
    void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        calls.push_back({'R', x, y, w, h, GetPenColour()});
        CTgxOffscreenContext::DrawRect(x, y, w, h);
    }
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h) override
    {
        calls.push_back({'F', x, y, w, h, GetFillColour()});
    }
    std::vector<Call> calls;
};

TEST_F(TgxControlTest, FocusFramesGrowIntoTheMarginOrMarkTheCorners)
{
    ProbeControl c(&log, "C");
    ASSERT_TRUE(c.Create(10, 10, 30, 20, 0));
    RecordingContext ctx;
    c.DrawFocusFrame(&ctx);  // hidden
    EXPECT_TRUE(ctx.calls.empty());
    c.Show(false);

    // Three outlines, from the inside out, 85, 170 and 255 opaque.
    c.SetMargin(3);
    c.DrawFocusFrame(&ctx);
    using C = RecordingContext::Call;
    EXPECT_EQ(ctx.calls, (std::vector<C>{{'R', 9, 9, 32, 22, 0x55BDFF00u},
                                         {'R', 8, 8, 34, 24, 0xAABDFF00u},
                                         {'R', 7, 7, 36, 26, 0xFFBDFF00u}}));
    // The outlines land on those pixels.
    CTgxBmp& image = *ctx.GetBitmap();
    EXPECT_EQ(PixelAt(image, 9, 20), 0x55BDFF00u);
    EXPECT_EQ(PixelAt(image, 8, 20), 0xAABDFF00u);
    EXPECT_EQ(PixelAt(image, 7, 20), 0xFFBDFF00u);
    EXPECT_EQ(AlphaAt(image, 10, 20), 0u);

    // A flat frame shares the control's bottom line.
    ctx.calls.clear();
    c.m_bFlatFocusFrame = 1;
    c.m_focusFrameColour = 0x80102030u;
    c.SetMargin(2);
    c.DrawFocusFrame(&ctx);
    EXPECT_EQ(ctx.calls, (std::vector<C>{{'R', 9, 9, 32, 21, 0x40102030u}, {'R', 8, 8, 34, 22, 0x80102030u}}));

    // Without a margin: eight corner bars.
    ctx.calls.clear();
    c.SetMargin(0);
    c.DrawFocusFrame(&ctx);
    EXPECT_EQ(ctx.calls, (std::vector<C>{{'F', 10, 10, 12, 4, 0x80102030u},
                                         {'F', 10, 14, 4, 8, 0x80102030u},
                                         {'F', 24, 10, 12, 4, 0x80102030u},
                                         {'F', 32, 14, 4, 8, 0x80102030u},
                                         {'F', 10, 26, 12, 4, 0x80102030u},
                                         {'F', 10, 18, 4, 8, 0x80102030u},
                                         {'F', 24, 26, 12, 4, 0x80102030u},
                                         {'F', 32, 18, 4, 8, 0x80102030u}}));

    // No colour, no frame.
    ctx.calls.clear();
    c.m_focusFrameColour = 0;
    c.DrawFocusFrame(&ctx);
    EXPECT_TRUE(ctx.calls.empty());
}

uint32_t g_now = 0;

TEST_F(TgxControlTest, DragSpeedFactorSlowsStepsAfterAPause)
{
    const TgxTickSource previous = TgxSetTickSource([] { return g_now; });
    ProbeControl c(&log, "C");
    struct Step
    {
        uint32_t after;
        float factor;
    };
    const Step steps[] = {
        {10000, 0.03125f},  // the first step follows a long pause
        {50, 1.0f},         {100, 1.0f}, {101, 50.0f / 101.0f}, {200, 0.25f}, {5000, 0.03125f},
        {0, 1.0f},
    };
    g_now = 0;
    for (const Step& s : steps)
    {
        g_now += s.after;
        EXPECT_FLOAT_EQ(c.GetDragSpeedFactor(), s.factor) << s.after;
        EXPECT_EQ(c.m_lastMoveTime, g_now);
    }
    // The clock wraps: times compare by their unsigned difference.
    g_now = 0xFFFFFFF0u;
    c.GetDragSpeedFactor();
    g_now = 0x00000010u;
    EXPECT_FLOAT_EQ(c.GetDragSpeedFactor(), 1.0f);
    g_now += 400;
    EXPECT_FLOAT_EQ(c.GetDragSpeedFactor(), 0.125f);
    TgxSetTickSource(previous);
}

TEST_F(TgxControlTest, ScreenFormsReachTheLocalFormsOnlyWhileEnabledExceptTheMove)
{
    ProbeControl c(&log, "C");
    c.Place(&layer, 5, 5, 10, 10);
    log.Take();
    // Screen (130, 70) is client (30, 20), layer (10, 10), control (5, 5).
    EXPECT_FALSE(c.OnScreenLButtonDown(nullptr, 130, 70, 0));
    c.answer = true;
    EXPECT_TRUE(c.OnScreenLButtonDblClk(nullptr, 130, 70, kTgxModCtrl));
    EXPECT_FALSE(c.OnScreenRButtonDown(nullptr, 130, 70, 0));
    c.Disable(false);
    EXPECT_FALSE(c.OnScreenLButtonDown(nullptr, 130, 70, 0));
    EXPECT_FALSE(c.OnScreenLButtonUp(nullptr, 130, 70, 0));
    EXPECT_TRUE(c.OnScreenMouseMove(nullptr, 131, 71, 0));
    EXPECT_EQ(log.Take(), (Events{"C:LDown 5,5 k0", "C:LDbl 5,5 k2", "C:Move 6,6 k0"}));

    TgxPoint p{1, 2};
    EXPECT_TRUE(c.LocalToScreen(p));
    EXPECT_EQ(p, (TgxPoint{126, 67}));
    EXPECT_TRUE(c.HitTest(nullptr, 125, 65));
    EXPECT_FALSE(c.HitTest(nullptr, 135, 65));  // the right edge
}

// A control that reports a click as a request for its value plus one and shows
// its value as the blue of its rectangle.
class Stepper : public CTgxControl
{
public:
    bool OnLButtonDown(CTgxMouse*, int32_t, int32_t, int32_t) override
    {
        if (m_pListener)
        {
            m_pListener->OnBeginEdit(this);
            m_pListener->OnValueChanged(this, GetValue() + 1);
            m_pListener->OnEndEdit(this);
        }
        return true;
    }
    void SetValue(int32_t value, bool redraw) override
    {
        value = std::clamp(value, m_iMin, m_iMax);
        if (value == m_iValue)
            return;
        m_iValue = value;
        if (redraw)
            SetNeedsDraw(true);
    }
    void Draw(CTgxDrawContext* ctx) override
    {
        ctx->SetFillColour(0xFF000000u | static_cast<uint32_t>(m_iValue * 40));
        ctx->FillRect(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    }
};

// The page that owns the stepper: it applies requests only while `apply` is set.
class Owner : public CTgxControlListener
{
public:
    explicit Owner(EventLog* log) : log_(log) {}
    bool apply = true;
    void OnValueChanged(CTgxControl* control, int32_t value) override
    {
        log_->Add("Value " + std::to_string(value));
        if (apply)
            control->SetValue(value, true);
    }
    void OnBeginEdit(CTgxControl*) override { log_->Add("Begin"); }
    void OnEndEdit(CTgxControl*) override { log_->Add("End"); }

private:
    EventLog* log_;
};

TEST_F(TgxControlTest, AControlShowsANewValueOnlyWhenItsOwnerSetsIt)
{
    Owner owner(&log);
    Stepper stepper;
    ASSERT_TRUE(stepper.Create(0, 0, 10, 10, 0));
    stepper.SetMax(5, false);
    stepper.Enable(false);
    stepper.m_pListener = &owner;
    layer.AddControl(&stepper, false);
    stepper.Show(false);
    stepper.Idle(16);
    window.FlushDirtyRects();
    EXPECT_EQ(PixelAt(Root(), 22, 12), 0xFF000000u);

    // Refused: the request is reported, the picture stays.
    owner.apply = false;
    native.Mouse(MouseKind::LButtonDown, 22, 12);
    stepper.Idle(16);
    window.FlushDirtyRects();
    EXPECT_EQ(log.Take(), (Events{"Begin", "Value 1", "End"}));
    EXPECT_EQ(stepper.GetValue(), 0);
    EXPECT_EQ(PixelAt(Root(), 22, 12), 0xFF000000u);

    // Applied: the next idle step draws the value the owner set.
    owner.apply = true;
    native.invalidated.clear();
    native.Mouse(MouseKind::LButtonDown, 22, 12);
    EXPECT_EQ(PixelAt(Root(), 22, 12), 0xFF000000u);
    stepper.Idle(16);
    window.FlushDirtyRects();
    EXPECT_EQ(stepper.GetValue(), 1);
    EXPECT_EQ(PixelAt(Root(), 22, 12), 0xFF000028u);
    EXPECT_EQ(native.invalidated, Rects({{20, 10, 30, 20}}));
}

// Forwards the key hooks to the log and takes the keys it is told to.
class KeyOwner : public CTgxControlListener
{
public:
    explicit KeyOwner(EventLog* log) : log_(log) {}
    bool takeKeys = false;
    void OnKeyFocusGained(CTgxControl*) override { log_->Add("O:Gained"); }
    void OnKeyFocusLost(CTgxControl*) override { log_->Add("O:Lost"); }
    bool OnKeyDownHook(CTgxControl*, int32_t key, int32_t, int32_t) override
    {
        return Hook("KeyDown " + std::to_string(key));
    }
    bool OnKeyRepeatHook(CTgxControl*, int32_t key, int32_t, int32_t) override
    {
        return Hook("KeyRepeat " + std::to_string(key));
    }
    bool OnKeyUpHook(CTgxControl*, int32_t key, int32_t, int32_t) override
    {
        return Hook("KeyUp " + std::to_string(key));
    }
    bool OnCharHook(CTgxControl*, int32_t character, intptr_t) override
    {
        return Hook("Char " + std::to_string(character));
    }

private:
    bool Hook(const std::string& event)
    {
        log_->Add("O:" + event);
        return takeKeys;
    }
    EventLog* log_;
};

TEST_F(TgxControlTest, KeysGoToTheListenersHookBeforeTheControl)
{
    KeyOwner owner(&log);
    ProbeControl c(&log, "C");
    c.Place(&layer, 0, 0, 10, 10);
    c.m_pListener = &owner;
    c.SetKeyFocus(1);
    EXPECT_EQ(c.m_iKeyFocusIndex, 1);
    EXPECT_TRUE(c.HasKeyFocus());
    EXPECT_EQ(log.Take(), (Events{"O:Gained", "C:Gained"}));

    native.Key(KeyKind::Down, 37);
    native.Key(KeyKind::Down, 37, 0, true);
    native.Key(KeyKind::Up, 37);
    native.Key(KeyKind::Char, 'z');
    owner.takeKeys = true;
    native.Key(KeyKind::Down, 'A');
    native.Key(KeyKind::Char, 'a');
    EXPECT_EQ(log.Take(), (Events{"O:KeyDown 28", "C:KeyDown 28 k0", "O:KeyRepeat 28", "C:KeyRepeat 28 k0",
                                  "O:KeyUp 28", "C:KeyUp 28 k0", "O:Char 122", "C:Char 122 k0", "O:KeyDown 65",
                                  "O:Char 97"}));

    // Losing the keyboard focus: the frame goes, the key focus stays with the control.
    CTgxKey::Instance()->ClearFocus();
    EXPECT_EQ(log.Take(), (Events{"O:Lost", "C:Lost"}));
    EXPECT_EQ(c.m_iKeyFocusIndex, -1);
    EXPECT_FALSE(c.HasKeyFocus());
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), &c);

    // Only the holder (or anyone, with null) gives it up.
    ProbeControl other(&log, "X");
    other.Place(&layer, 20, 0, 10, 10);
    c.KillKeyFocus(&other);
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), &c);
    c.KillKeyFocus(nullptr);
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr);
}

TEST_F(TgxControlTest, DestroyingAControlReleasesItsFocusesAndCaptureAndLeavesItsLayer)
{
    auto* c = new ProbeControl(&log, "C");
    c->Place(&layer, 0, 0, 10, 10);
    c->SetKeyFocus(0);
    CTgxKey::Instance()->SetFocus(c, window.GetFocusSink());
    CTgxMouse::Instance()->SetCapture(c, &window);
    ASSERT_EQ(layer.GetControls().size(), 1u);

    delete c;
    EXPECT_TRUE(layer.GetControls().empty());
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr);
    EXPECT_EQ(CTgxKey::Instance()->GetFocus(), nullptr);
    EXPECT_EQ(CTgxMouse::Instance()->GetCaptureTarget(), nullptr);
    EXPECT_FALSE(native.capture);
    log.Take();

    // Input afterwards reaches what is left.
    native.Mouse(MouseKind::LButtonDown, 25, 15);
    native.Mouse(MouseKind::Move, 300, 300);
    EXPECT_EQ(native.Key(KeyKind::Down, 'A'), 0);  // the window's own focus
    EXPECT_EQ(log.Take(), Events{"L:LDown 5,5 k0"});

    // Destroy does the same and leaves a control that can be created again.
    ProbeControl d(&log, "D");
    d.Place(&layer, 0, 0, 10, 10);
    d.SetKeyFocus(0);
    d.Destroy();
    EXPECT_FALSE(d.IsCreated());
    EXPECT_EQ(d.m_rect, (TgxRect{}));
    EXPECT_EQ(d.m_pLayer, nullptr);
    EXPECT_TRUE(layer.GetControls().empty());
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr);

    // A control outliving its layer was detached from it.
    auto* shortLived = new ProbeLayer(&log, "S");
    ASSERT_TRUE(shortLived->Create(0, 0, 50, 50, &window));
    d.Place(shortLived, 0, 0, 10, 10);
    delete shortLived;
    EXPECT_EQ(d.m_pLayer, nullptr);
    EXPECT_TRUE(d.IsCreated());
}

TEST_F(TgxControlTest, AControlMovesBetweenLayersOnceAndIsNeverAddedTwice)
{
    ProbeLayer second(&log, "L2");
    ASSERT_TRUE(second.Create(0, 0, 50, 50, &window));
    ProbeControl c(&log, "C");
    c.Place(&layer, 0, 0, 10, 10);
    EXPECT_FALSE(layer.AddControl(&c, false));
    EXPECT_FALSE(layer.AddControl(nullptr, false));
    EXPECT_TRUE(second.AddControl(&c, false));
    EXPECT_TRUE(layer.GetControls().empty());
    EXPECT_EQ(second.GetControls(), std::vector<CTgxControl*>{&c});
    EXPECT_EQ(c.m_pLayer, &second);
    EXPECT_FALSE(layer.RemoveControl(&c));
    EXPECT_TRUE(second.RemoveControl(&c));
    EXPECT_EQ(c.m_pLayer, nullptr);
}

}  // namespace
