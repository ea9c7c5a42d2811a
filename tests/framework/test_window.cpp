// The window's layer stack, composing, dirty rectangles and paints, the
// lifetime of layers and windows, and the dispatch of native messages.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "framework/TgxDraw.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"
#include "tests/framework/bitmap_util.h"
#include "tests/framework/fake_native_window.h"
#include "tests/framework/scripted_message_box.h"
#include "tests/framework/window_probes.h"

namespace {

using namespace brevilon::test;
using brevilon::window::KeyKind;
using brevilon::window::Message;
using brevilon::window::MessageKind;
using brevilon::window::MouseKind;
using brevilon::window::Rect;

// Opaque ARGB colours for filling layers; pixel checks compare whole 32-bit values, so 0 means a
// transparent pixel that no visible layer covered.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMark = 0xFF123456u;  // what the root held before composing

// Writes one ARGB pixel through Lock and Unlock, assuming rows of exactly GetWidth pixels; x and y
// must lie inside the bitmap, and a null Lock leaves the bitmap untouched.
void SetPixel(CTgxBmp& bmp, int x, int y, uint32_t argb)
{
    if (auto* p = static_cast<uint32_t*>(bmp.Lock()))
    {
        // y is widened before the multiply so the offset is computed in size_t rather than int.
        p[size_t(y) * bmp.GetWidth() + x] = argb;
        bmp.Unlock();
    }
}

// A 200 x 100 window with its root layer, whose client origin lies at (100, 50) on the screen.
class TgxWindowTest : public ::testing::Test
{
protected:
    // CreateRootLayer sizes the root from the native client area, so native must already exist.
    // The invalidation list is cleared so each test starts from none.
    void SetUp() override
    {
        ASSERT_TRUE(window.CreateRootLayer());
        native.invalidated.clear();
    }
    // Dereferences without checks, so it needs a root layer with an image; composing writes its
    // result into this bitmap.
    CTgxBmp& Root() { return *window.GetRootLayer()->GetImage()->GetBitmap(); }
    // Bottom-to-top order with index 0 first, which the ReorderLayer cases compare against.
    std::vector<CTgxWindowLayer*> Stack() const
    {
        std::vector<CTgxWindowLayer*> out;
        for (int32_t i = 0; i < window.GetLayerCount(); ++i)
            out.push_back(window.GetLayer(i));
        return out;
    }

    // Members are built in this order and destroyed in reverse: native goes before window, and the
    // log outlives both because the probes write into it.
    EventLog log;
    ProbeWindow window{&log, "W"};
    // Reports a 200 x 100 client area and records invalidations, paints, capture and key focus for
    // the checks.
    FakeNativeWindow native{&window, 200, 100};
};

TEST_F(TgxWindowTest, RootLayerHasTheClientSizeAndIsTheBottomOfTheStack)
{
    CTgxWindowLayer* root = window.GetRootLayer();
    EXPECT_EQ(root->GetRect(), (TgxRect{0, 0, 200, 100}));
    EXPECT_EQ(Stack(), std::vector<CTgxWindowLayer*>{root});
    EXPECT_FALSE(root->IsVisible());
    EXPECT_FALSE(window.CreateRootLayer());  // there is one already
}

TEST_F(TgxWindowTest, ComposesVisibleLayersBottomToTopAndInvalidatesTheRectangleAsGiven)
{
    // H covers the whole client area in green but is never shown, so no case expects green
    // anywhere.
    ProbeLayer a(&log, "A"), b(&log, "B"), hidden(&log, "H");
    ASSERT_TRUE(a.CreateFilled(0, 0, 50, 50, &window, kRed));
    ASSERT_TRUE(b.CreateFilled(30, 30, 50, 50, &window, kBlue));
    ASSERT_TRUE(hidden.CreateFilled(0, 0, 200, 100, &window, kGreen));
    SetPixel(*b.GetImage()->GetBitmap(), 0, 0, kWhite);  // shows where B's origin lands
    // Shown without composing, so the root keeps whatever each case fills it with until that
    // case's Redraw.
    a.Show(false);
    b.Show(false);

    struct Case
    {
        TgxRect rect;
        std::vector<std::pair<TgxPoint, uint32_t>> pixels;
    };
    // Traced: A covers 0..50 and B covers 30..80, right and bottom exclusive. In {-5,-5,10,10}
    // only 0..10 is composed, so (10, 5) still holds kMark. Past the image, only 190..200 by
    // 90..100 is written.
    const Case cases[] = {
        // Everything: B lies over A, nothing lies right of them.
        {{0, 0, 200, 100}, {{{10, 10}, kRed}, {{30, 30}, kWhite}, {{40, 40}, kBlue}, {{79, 79}, kBlue},
                            {{80, 80}, 0}, {{100, 10}, 0}, {{199, 99}, 0}}},
        // Left and top are cut at the origin; right and bottom stay exclusive.
        {{-5, -5, 10, 10}, {{{0, 0}, kRed}, {{9, 9}, kRed}, {{10, 5}, kMark}, {{5, 10}, kMark}}},
        {{35, 35, 45, 45}, {{{35, 35}, kBlue}, {{44, 44}, kBlue}, {{34, 35}, kMark}, {{45, 45}, kMark}}},
        // Past the image's right and bottom edges.
        {{190, 90, 260, 130}, {{{195, 95}, 0}, {{189, 95}, kMark}}},
    };
    // The root is refilled with kMark before each Redraw, so a pixel still holding kMark lay
    // outside the composed area, while 0 means composed with no visible layer over it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.rect));
        FillPixels(Root(), kMark);
        native.invalidated.clear();
        window.Redraw(c.rect, true);
        // The native window gets the rectangle exactly as passed, negative or oversized, not
        // clipped to the client area.
        EXPECT_EQ(native.invalidated, Rects({c.rect}));
        for (const auto& [p, argb] : c.pixels)
            EXPECT_EQ(PixelAt(Root(), p.x, p.y), argb) << p.x << "," << p.y;
    }

    // Moving B to the bottom puts A over it.
    native.invalidated.clear();
    // Mode 1 moves B to index 0, beneath even the root; passing true composes and invalidates the
    // whole client area at once.
    EXPECT_TRUE(window.ReorderLayer(&b, 1, true));
    EXPECT_EQ(native.invalidated, Rects({{0, 0, 200, 100}}));
    // (40, 40) lies in both layers and now shows A; (60, 60) lies only in B.
    EXPECT_EQ(PixelAt(Root(), 40, 40), kRed);
    EXPECT_EQ(PixelAt(Root(), 60, 60), kBlue);
}

TEST_F(TgxWindowTest, DeferredRedrawsMergeIntoOneRectangleComposedOncePerFlush)
{
    struct Case
    {
        const char* what;
        std::vector<std::optional<TgxRect>> added;
        TgxRect merged;
        bool composed;
    };
    // Traced: {0,0,10,10} and {20,20,30,30} merge to their bounding box {0,0,30,30}. A rectangle
    // with left equal to right is dropped before merging, while one with top equal to bottom is
    // kept and still widens the box, so only a merged box with no height ends up uncomposed.
    const Case cases[] = {
        {"two apart", {TgxRect{0, 0, 10, 10}, TgxRect{20, 20, 30, 30}}, {0, 0, 30, 30}, true},
        {"no width is empty", {TgxRect{5, 5, 5, 50}, TgxRect{1, 1, 2, 2}}, {1, 1, 2, 2}, true},
        {"height is not looked at", {TgxRect{0, 0, 10, 0}, TgxRect{20, 20, 30, 30}}, {0, 0, 30, 30}, true},
        {"no height composes nothing", {TgxRect{0, 0, 10, 0}}, {0, 0, 10, 0}, false},
        {"null is the client area", {std::nullopt, TgxRect{5, 5, 6, 6}}, {0, 0, 200, 100}, true},
        {"nothing", {}, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        native.invalidated.clear();
        for (const std::optional<TgxRect>& r : c.added)
            window.AddDirtyRect(r ? &*r : nullptr);
        EXPECT_EQ(window.GetDirtyRect(), c.merged);
        // Adding only records the rectangle; nothing reaches the native window before the flush.
        EXPECT_TRUE(native.invalidated.empty());
        window.FlushDirtyRects();
        EXPECT_EQ(native.invalidated, c.composed ? Rects({c.merged}) : Rects({}));
        // The flush resets the dirty rectangle to empty whether or not it composed anything.
        EXPECT_EQ(window.GetDirtyRect(), (TgxRect{}));
    }
}

TEST_F(TgxWindowTest, LayerGeometryChangesRecomposeTheirArea)
{
    ProbeLayer layer(&log, "L");
    ASSERT_TRUE(layer.CreateFilled(0, 0, 50, 50, &window, kRed));

    // Hidden: a move composes nothing and marks nothing.
    layer.Move(10, 0, true);
    EXPECT_TRUE(native.invalidated.empty());
    EXPECT_EQ(window.GetDirtyRect(), (TgxRect{}));

    // Moved back without composing; Show(true) then composes and invalidates just the layer's 50 x
    // 50.
    layer.Move(0, 0, false);
    layer.Show(true);
    EXPECT_EQ(native.invalidated, Rects({{0, 0, 50, 50}}));
    native.invalidated.clear();
    layer.Move(100, 0, true);
    // The old {0,0,50,50} and the new {100,0,150,50} are invalidated as their union {0,0,150,50},
    // which also clears the old spot to transparent.
    EXPECT_EQ(native.invalidated, Rects({{0, 0, 150, 50}}));
    EXPECT_EQ(PixelAt(Root(), 10, 10), 0u);
    EXPECT_EQ(PixelAt(Root(), 110, 10), kRed);

    native.invalidated.clear();
    layer.Move(100, 100, true);
    // Hide(false) only marks the layer's rectangle dirty, and that rectangle reaches past the
    // 100-pixel client height because it is not clipped.
    layer.Hide(false);  // dirty, not composed
    EXPECT_EQ(window.GetDirtyRect(), (TgxRect{100, 100, 150, 150}));
    native.invalidated.clear();
    ASSERT_TRUE(layer.Resize(80, 40, true));  // composed at once, shown or not
    // Old {100,100,150,150} and new {100,100,180,140} give the union {100,100,180,150}.
    EXPECT_EQ(native.invalidated, Rects({{100, 100, 180, 150}}));
    EXPECT_EQ(layer.GetRect(), (TgxRect{100, 100, 180, 140}));
    EXPECT_EQ(layer.GetWidth(), 80);

    // An image that cannot take the size keeps the old one, and so does the rectangle.
    EXPECT_FALSE(layer.Resize(-1, 40, true));
    EXPECT_EQ(layer.GetRect(), (TgxRect{100, 100, 180, 140}));
    EXPECT_EQ(layer.GetWidth(), 80);
    EXPECT_EQ(layer.GetHeight(), 40);
}

TEST_F(TgxWindowTest, ReorderLayerMovesOneLayerAndKeepsTheOthersInOrder)
{
    ProbeLayer a(&log, "A"), b(&log, "B"), c(&log, "C"), stranger(&log, "S");
    CTgxWindowLayer* root = window.GetRootLayer();
    struct Case
    {
        CTgxWindowLayer* layer;
        int32_t mode;
        bool result;
        std::vector<CTgxWindowLayer*> order;
    };
    // The cases show the modes: 0 moves to the top, 1 to index 0, 2 one step up and 3 one step
    // down, with the top and bottom layers left in place. An unknown mode such as 9 returns true
    // and changes nothing, and a layer outside the stack returns false.
    const Case cases[] = {
        {&a, 0, true, {root, &b, &c, &a}},  {&c, 1, true, {&c, root, &a, &b}},
        {&a, 2, true, {root, &b, &a, &c}},  {&c, 2, true, {root, &a, &b, &c}},  // the top stays
        {&a, 3, true, {&a, root, &b, &c}},  {root, 3, true, {root, &a, &b, &c}},  // the bottom stays
        {&b, 9, true, {root, &a, &b, &c}},  {&stranger, 0, false, {root, &a, &b, &c}},
    };
    for (const Case& k : cases)
    {
        // Every case restarts from root, A, B, C; the root layer object is only taken out of the
        // stack, so it can be added back.
        window.RemoveAllLayers(false);
        // The casts give the initializer list a single element type.
        for (CTgxWindowLayer* layer : {root, static_cast<CTgxWindowLayer*>(&a), static_cast<CTgxWindowLayer*>(&b),
                                       static_cast<CTgxWindowLayer*>(&c)})
            ASSERT_TRUE(window.AddLayer(layer, false));
        EXPECT_EQ(window.ReorderLayer(k.layer, k.mode, false), k.result);
        EXPECT_EQ(Stack(), k.order);
    }

    EXPECT_FALSE(window.AddLayer(&a, false));  // already in the stack
    EXPECT_FALSE(window.AddLayer(nullptr, false));
    EXPECT_FALSE(window.RemoveLayer(&stranger, false));
    EXPECT_EQ(window.FindLayer(&stranger), -1);
    // The last case left the stack as root, A, B, C, so B sits at index 2.
    EXPECT_EQ(window.FindLayer(&b), 2);
}

TEST_F(TgxWindowTest, AddingALayerOfAnotherWindowTakesItFromThatWindowsStack)
{
    ProbeWindow other(&log, "O");
    ProbeLayer layer(&log, "L");
    // other has no root layer, so the new layer is its bottom entry at index 0.
    ASSERT_TRUE(layer.Create(0, 0, 10, 10, &other));
    ASSERT_EQ(other.FindLayer(&layer), 0);
    // Discards the creation events so only those of the move are compared.
    log.Take();
    ASSERT_TRUE(window.AddLayer(&layer, false));
    EXPECT_EQ(other.FindLayer(&layer), -1);
    EXPECT_EQ(window.FindLayer(&layer), 1);
    EXPECT_EQ(layer.GetWindow(), &window);
    // The move calls only OnDetach on the layer, with no OnDestroy or OnCreate, so the layer stays
    // created.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"L:OnDetach"});
}

TEST_F(TgxWindowTest, PresentingAsksForExactlyTheDamagedRegionAndPaintsOnlyThere)
{
    ProbeLayer layer(&log, "L");
    ASSERT_TRUE(layer.CreateFilled(0, 0, 200, 100, &window, kBlue));
    layer.Show(true);
    native.invalidated.clear();

    // The layer changes in two places; the next flush composes their union once.
    FillPixels(*layer.GetImage()->GetBitmap(), kRed);
    // The fill marked nothing dirty; only these two rectangles make the layer's red reach the
    // root.
    const TgxRect first{2, 3, 10, 10}, second{20, 20, 30, 25};
    window.AddDirtyRect(&first);
    window.AddDirtyRect(&second);
    window.FlushDirtyRects();
    ASSERT_EQ(native.invalidated, Rects({{2, 3, 30, 25}}));
    // (40, 40) lies outside the union {2,3,30,25}, so the root still holds the blue it got from
    // Show.
    EXPECT_EQ(PixelAt(Root(), 40, 40), kBlue);  // not composed again

    // The platform answers with a paint of that region.
    EXPECT_EQ(native.Send(Message::Paint(*native.invalidated[0])), 0);
    ASSERT_EQ(native.surface.ended.size(), 1u);
    // The box is given as x, y, width and height: 30 - 2 = 28 wide and 25 - 3 = 22 high.
    EXPECT_TRUE(SameBox(native.surface.ended[0], 2, 3, 28, 22));
    EXPECT_EQ(native.surface.At(2, 3), kRed);
    EXPECT_EQ(native.surface.At(29, 24), kRed);
    // Pixels just outside each edge of the region keep the value the fake surface holds where
    // nothing was drawn.
    for (const TgxPoint& outside : {TgxPoint{1, 3}, TgxPoint{30, 24}, TgxPoint{2, 25}, TgxPoint{40, 40}})
        EXPECT_EQ(native.surface.At(outside.x, outside.y), 0xFF808080u) << outside.x << "," << outside.y;

    // A paint reaching past the origin starts there; an empty one draws nothing.
    native.Send(Message::Paint(Rect{-3, -3, 4, 4}));
    ASSERT_EQ(native.surface.ended.size(), 2u);
    // {-3,-3,4,4} starts at the origin, which leaves a 4 x 4 box.
    EXPECT_TRUE(SameBox(native.surface.ended[1], 0, 0, 4, 4));
    native.Send(Message::Paint(Rect{5, 5, 5, 9}));
    // Left equal to right gives no width, so no drawing ends and the count stays at two.
    EXPECT_EQ(native.surface.ended.size(), 2u);
}

TEST_F(TgxWindowTest, DrawRootIntoCopiesTheRootImageThroughTheContext)
{
    ProbeLayer layer(&log, "L");
    ASSERT_TRUE(layer.CreateFilled(10, 10, 20, 20, &window, kGreen));
    layer.Show(true);
    MemorySurface surface(40, 40);
    CTgxDrawContext ctx(&surface);
    // The rectangle {-5,5,15,15} is cut at x = 0, which gives the box at (0, 5) of 15 x 10.
    window.DrawRootInto(&ctx, TgxRect{-5, 5, 15, 15});
    ASSERT_EQ(surface.ended.size(), 1u);
    EXPECT_TRUE(SameBox(surface.ended[0], 0, 5, 15, 10));
    EXPECT_EQ(surface.At(12, 12), kGreen);
    EXPECT_EQ(surface.At(5, 5), 0u);  // the root's transparent pixels, copied as they are
    // x = 16 lies right of the copied box, so the surface is untouched there.
    EXPECT_EQ(surface.At(16, 12), 0xFF808080u);
}

// ---------------------------------------------------------------- lifetime

TEST_F(TgxWindowTest, ALayerDestroyedOrDeletedLeavesTheStackAndTheWindowKeepsWorking)
{
    // Declared first so it outlives the layers below, which are destroyed before the singletons
    // are released.
    InputSingletons singletons;
    // On the heap so it can be deleted while it is still in the stack.
    auto* doomed = new ProbeLayer(&log, "D");
    ASSERT_TRUE(doomed->CreateFilled(0, 0, 50, 50, &window, kRed));
    doomed->Show(true);
    ProbeLayer kept(&log, "K");
    ASSERT_TRUE(kept.CreateFilled(0, 0, 200, 100, &window, kBlue));
    kept.Show(true);
    ASSERT_EQ(window.FindLayer(doomed), 1);

    // Deleted while in the stack, holding the key focus and the capture.
    doomed->SetKeyFocus(doomed);
    CTgxMouse::Instance()->SetCapture(doomed, &window);
    delete doomed;
    EXPECT_EQ(window.FindLayer(doomed), -1);
    EXPECT_EQ(window.GetLayerCount(), 2);
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr);
    EXPECT_EQ(CTgxMouse::Instance()->GetCaptureTarget(), nullptr);
    // Losing the capture also releases the native window's capture.
    EXPECT_FALSE(native.capture);

    // Composing and routing afterwards touch only what is there.
    window.RedrawAll(true);
    native.Mouse(MouseKind::LButtonDown, 10, 10);
    // K lay above D, so (10, 10) shows its blue either way; the check needs composing and the
    // mouse-down to complete after the delete.
    EXPECT_EQ(PixelAt(Root(), 10, 10), kBlue);

    // Destroy takes the layer out of the stack too; it can be created again.
    EXPECT_TRUE(kept.Destroy());
    EXPECT_EQ(window.FindLayer(&kept), -1);
    EXPECT_FALSE(kept.IsCreated());
    EXPECT_EQ(kept.GetImage(), nullptr);
    EXPECT_EQ(kept.GetWindow(), nullptr);
    // A second Destroy of a layer that is no longer created returns false.
    EXPECT_FALSE(kept.Destroy());
    ASSERT_TRUE(kept.Create(5, 5, 10, 10, &window));
    // Created again, it is added back at the top of the stack, at index 1 above the root.
    EXPECT_EQ(window.FindLayer(&kept), 1);
}

TEST_F(TgxWindowTest, DestroyRefusedByTheLayerStillGivesUpFocusAndCapture)
{
    InputSingletons singletons;
    ProbeLayer layer(&log, "L");
    ASSERT_TRUE(layer.Create(0, 0, 10, 10, &window));
    layer.destroyAnswer = false;
    layer.SetKeyFocus(&layer);
    // The layer also takes the global key focus with no sink, so both focuses are checked after
    // the refusal.
    CTgxKey::Instance()->SetFocus(&layer, nullptr);
    CTgxMouse::Instance()->SetCapture(&layer, &window);
    log.Take();

    EXPECT_FALSE(layer.Destroy());
    // The capture is given up before OnDestroy is asked, and the refusal leaves the layer created
    // and in the stack.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"L:CaptureLost", "L:OnDestroy"}));
    EXPECT_TRUE(layer.IsCreated());
    EXPECT_EQ(window.FindLayer(&layer), 1);
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr);
    EXPECT_EQ(CTgxKey::Instance()->GetFocus(), nullptr);
    EXPECT_EQ(CTgxMouse::Instance()->GetCaptureTarget(), nullptr);
}

TEST_F(TgxWindowTest, ALayerWhoseOnCreateFailsStaysForItsCallerToDestroy)
{
    ProbeLayer layer(&log, "L");
    layer.createAnswer = false;
    // OnCreate answers false after the layer is already created and added, so Create fails yet
    // leaves both in place.
    EXPECT_FALSE(layer.Create(0, 0, 10, 10, &window));
    EXPECT_TRUE(layer.IsCreated());
    EXPECT_EQ(window.FindLayer(&layer), 1);
    EXPECT_TRUE(layer.Destroy());
    EXPECT_EQ(window.FindLayer(&layer), -1);

    // An image that cannot be made fails before anything else.
    ScriptedMessageBox box;
    ProbeLayer bad(&log, "B");
    // A width of -4 cannot make an image, so Create fails, the layer is not created and the stack
    // is unchanged.
    EXPECT_FALSE(bad.Create(0, 0, -4, 10, &window));
    EXPECT_FALSE(bad.IsCreated());
    EXPECT_EQ(window.FindLayer(&bad), -1);
}

TEST(TgxWindowLifetime, LayersOutlivingTheirWindowForgetIt)
{
    EventLog log;
    ProbeLayer layer(&log, "L");
    {
        ProbeWindow window(&log, "W");
        FakeNativeWindow native(&window, 50, 50);
        ASSERT_TRUE(window.CreateRootLayer());
        ASSERT_TRUE(layer.Create(0, 0, 10, 10, &window));
        // The native window goes first: its Destroy message takes the layers
        // out of the stack and destroys the root layer.
    }
    EXPECT_EQ(layer.GetWindow(), nullptr);
    // Losing its window does not destroy the layer.
    EXPECT_TRUE(layer.IsCreated());

    // A window deleted with layers still in its stack leaves them without a window.
    ProbeLayer second(&log, "S");
    {
        ProbeWindow window(&log, "W");
        ASSERT_TRUE(second.Create(0, 0, 10, 10, &window));
        ASSERT_TRUE(window.CreateRootLayer());  // 0 x 0 without a native window
        EXPECT_EQ(window.GetRootLayer()->GetWidth(), 0);
    }
    // second was created before any root existed, yet deleting the window still leaves it without
    // one, and Destroy then succeeds.
    EXPECT_EQ(second.GetWindow(), nullptr);
    EXPECT_TRUE(second.Destroy());
}

TEST_F(TgxWindowTest, DestroyLayersEmptiesTheStackAndRevokesTheDropTarget)
{
    ProbeLayer a(&log, "A");
    ASSERT_TRUE(a.Create(0, 0, 10, 10, &window));
    window.RegisterDropTarget();
    // Registering makes the native window accept drops, so revoking can be checked below.
    EXPECT_TRUE(native.acceptsDrops);
    window.DestroyLayers();
    EXPECT_EQ(window.GetLayerCount(), 0);
    EXPECT_EQ(window.GetRootLayer(), nullptr);
    EXPECT_EQ(a.GetWindow(), nullptr);
    EXPECT_TRUE(a.IsCreated());  // the stack does not own it
    EXPECT_FALSE(native.acceptsDrops);
    EXPECT_FALSE(window.IsDropTargetRegistered());

    // Without a root layer, redraws do nothing.
    window.RedrawAll(true);
    window.Redraw(TgxRect{0, 0, 5, 5}, false);
    EXPECT_TRUE(native.invalidated.empty());
    EXPECT_EQ(window.GetDirtyRect(), (TgxRect{}));
}

// ---------------------------------------------------------------- message dispatch

TEST_F(TgxWindowTest, MessagesReachTheirHooks)
{
    Message size = Message::Of(MessageKind::Size);
    size.size = {300, 200};
    native.Send(size);
    size.sizeKind = brevilon::window::SizeKind::Minimized;
    // The same size marked Minimized reaches no hook: the log holds a single Size entry.
    native.Send(size);
    Message move = Message::Of(MessageKind::Move);
    move.point = {-4, 7};
    native.Send(move);
    Message activate = Message::Of(MessageKind::Activate);
    activate.active = true;
    native.Send(activate);
    activate.active = false;
    native.Send(activate);
    // Each hook logs the window's name, the kind and, for Size and Move, the values as "w,h" or
    // "x,y".
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"W:Size 300,200", "W:Move -4,7", "W:Activate", "W:Deactivate"}));

    // Close: the platform closes the window only when the hook agrees.
    native.defaulted.clear();
    window.closeAnswer = false;
    // A Close that the hook refuses returns 0 and is not handed to the platform's default
    // handling.
    EXPECT_EQ(native.Send(Message::Of(MessageKind::Close)), 0);
    EXPECT_TRUE(native.defaulted.empty());
    window.closeAnswer = true;
    native.Send(Message::Of(MessageKind::Close));
    EXPECT_EQ(native.defaulted, std::vector<MessageKind>{MessageKind::Close});

    // A filter that answers 0 leaves every message to the platform.
    native.defaulted.clear();
    log.Take();
    // The default filterAnswer of 1 lets messages through; 0 makes each message skip every hook
    // and go straight to the default handling.
    window.filterAnswer = 0;
    native.Send(move);
    native.Send(Message::Of(MessageKind::Close));
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(native.defaulted, (std::vector<MessageKind>{MessageKind::Move, MessageKind::Close}));
}

TEST_F(TgxWindowTest, CreateAndDestroyMessagesMakeAndTearDownTheRootLayer)
{
    // A root already exists, so Create answers -1.
    EXPECT_EQ(native.Send(Message::Of(MessageKind::Create)), -1);  // a root exists: creation fails
    native.Send(Message::Of(MessageKind::Destroy));
    EXPECT_EQ(window.GetRootLayer(), nullptr);
    // After Destroy removed the root, Create makes a new one sized to the client area.
    EXPECT_EQ(native.Send(Message::Of(MessageKind::Create)), 0);
    EXPECT_EQ(window.GetRootLayer()->GetRect(), (TgxRect{0, 0, 200, 100}));
}

TEST_F(TgxWindowTest, SizingKeepsTheClientSizeTheHookChoosesAndMovesOnlyTheDraggedEdge)
{
    // The frame adds 8 pixels to the width, so a kept client width of 300 makes the window 308
    // wide.
    native.frame = {8, 30};
    window.keepClientWidth = 300;
    struct Case
    {
        brevilon::window::SizingEdge edge;
        Rect dragged;
        Rect result;
    };
    using E = brevilon::window::SizingEdge;
    // Traced: for Left, 300 + 8 = 308 and 400 - 308 = 92 moves the left edge; for BottomRight, 0 +
    // 308 = 308 moves the right edge. The height is left as dragged in every case.
    const Case cases[] = {
        {E::Left, {50, 0, 400, 230}, {92, 0, 400, 230}},
        {E::BottomRight, {0, 0, 500, 240}, {0, 0, 308, 240}},
        {E::TopLeft, {10, 10, 400, 300}, {92, 10, 400, 300}},
        {E::Top, {10, 10, 400, 300}, {10, 10, 400, 300}},  // no horizontal edge: only the height counts
    };
    for (const Case& c : cases)
    {
        Rect r = c.dragged;
        Message m = Message::Of(MessageKind::Sizing);
        m.edge = c.edge;
        m.geometry = &r;
        EXPECT_EQ(native.Send(m), 1);
        EXPECT_EQ(r, c.result);
    }
}

TEST_F(TgxWindowTest, MovingConvertsThroughTheOwnerAndAppliesTheHooksCorrection)
{
    ProbeWindow owner(&log, "O");
    // The owner's client area starts at (1000, 1000) on the screen.
    FakeNativeWindow ownerNative(&owner, 500, 500, {1000, 1000});
    window.SetOwner(&owner);
    Rect r{990, 1020, 1090, 1070};  // 10 pixels left of the owner's client area
    Message m = Message::Of(MessageKind::Moving);
    m.geometry = &r;
    EXPECT_EQ(native.Send(m), 1);
    // The hook sees the position relative to the owner's client area: 990 - 1000 = -10 and 1020 -
    // 1000 = 20.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"W:Moving -10,20"});
    // The hook clamps x to 0, so converted back to the screen the rectangle moves right by 10
    // pixels and keeps its 100 x 50 size.
    EXPECT_EQ(r, (Rect{1000, 1020, 1100, 1070}));
}

TEST_F(TgxWindowTest, KeysOfTheWindowsOwnFocusReachTheGlobalKeyFocusOnce)
{
    InputSingletons singletons;
    KeyProbe listener(&log, "K");
    // Giving the focus together with the window's sink also gives the native window key focus; the
    // SetFocus event is discarded next.
    CTgxKey::Instance()->SetFocus(&listener, window.GetFocusSink());
    EXPECT_TRUE(native.keyFocus);
    log.Take();

    // Typing "a.b", Backspace, Delete and Left: the special keys arrive once,
    // from their key-down; every character, '.' included, from its character.
    const std::pair<KeyKind, int> typed[] = {
        {KeyKind::Down, 'A'}, {KeyKind::Char, 'a'}, {KeyKind::Up, 'A'},   {KeyKind::Down, 190},
        {KeyKind::Char, '.'}, {KeyKind::Down, 'B'}, {KeyKind::Char, 'b'}, {KeyKind::Down, 8},
        {KeyKind::Char, 8},   {KeyKind::Down, 46},  {KeyKind::Down, 37},  {KeyKind::Char, '%'},
    };
    for (const auto& [kind, code] : typed)
        native.Key(kind, code);
    // Traced: the Char messages of 'a', '.' and 'b' pass as 97, 46 and 98. Key-downs 8, 46 and 37
    // each reach the listener as Char with that code, while the Char 8 after Backspace is dropped,
    // and '%' (37) still arrives from its character.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"K:Char 97", "K:Char 46", "K:Char 98", "K:Char 8",
                                                    "K:Char 46", "K:Char 37", "K:Char 37"}));
}

TEST_F(TgxWindowTest, InputWithoutTheSingletonsIsDroppedWithTheirMessageBoxes)
{
    ScriptedMessageBox box;
    native.Key(KeyKind::Down, 'A');
    native.Key(KeyKind::Char, 'a');
    native.Mouse(MouseKind::LButtonDown, 5, 5);
    native.Mouse(MouseKind::MButtonUp, 5, 5);
    native.Mouse(MouseKind::Wheel, 5, 5, 0, 120);
    // Five inputs raise three boxes: one for each key message and one for a single mouse message.
    ASSERT_EQ(box.Shown().size(), 3u);
    EXPECT_EQ(box.Shown()[0].text, "Key=0");
    EXPECT_EQ(box.Shown()[0].caption, "error");
    EXPECT_EQ(box.Shown()[1].text, "Key=0");
    EXPECT_EQ(box.Shown()[2].text, "Mouse=0");
}

TEST_F(TgxWindowTest, EveryEntryPointThatTouchesLayersHoldsTheUiLock)
{
    InputSingletons singletons;
    // The test thread must not already hold the lock, or every lock check below would pass
    // trivially.
    ASSERT_FALSE(CTgxUiLock::IsHeldByCurrentThread());
    ProbeLayer a(&log, "A"), b(&log, "B");
    ProbeControl c(&log, "C");
    ASSERT_TRUE(a.Create(0, 0, 100, 100, &window));
    ASSERT_TRUE(b.Create(50, 0, 100, 100, &window));
    // C lives in A, so drawing and routing reach a control as well as the layers.
    c.Place(&a, 10, 10, 20, 20);
    c.Refresh(true, true);
    a.Show(true);
    a.Move(5, 5, true);
    a.Resize(90, 90, true);
    b.Show(false);
    window.FlushDirtyRects();
    window.ReorderLayer(&b, 1, true);
    native.Mouse(MouseKind::LButtonDown, 20, 20);
    native.Mouse(MouseKind::Move, 20, 20);
    native.Mouse(MouseKind::Wheel, 20, 20, 0, -120);
    // (120, 20) lies only in B's rectangle, since A now spans 5..95.
    native.Mouse(MouseKind::RButtonDown, 120, 20);
    c.SetKeyFocus(0);
    native.Key(KeyKind::Down, 37);
    native.Key(KeyKind::Char, 'x');
    native.Key(KeyKind::Up, 37);
    CTgxMouse::Instance()->SetCapture(&c, &window);
    native.Mouse(MouseKind::Move, 150, 90);
    CTgxMouse::Instance()->ReleaseCapture();
    int32_t effect = 0;
    // The drag entry points run with null data and one shared effect value.
    window.OnScreenDragEnter(nullptr, nullptr, 120, 70, 0, &effect);
    window.OnScreenDragOver(nullptr, nullptr, 125, 70, 0, &effect);
    window.OnScreenDrop(nullptr, nullptr, 125, 70, 0, &effect);
    window.OnScreenDragLeave(nullptr);
    native.Send(Message::Paint(Rect{0, 0, 50, 50}));
    c.SetNeedsDraw(true);
    c.Idle(16);
    window.FlushDirtyRects();
    window.RemoveLayer(&b, true);
    b.Destroy();
    a.Hide(true);
    c.Destroy();
    a.Destroy();

    EXPECT_GT(log.events.size(), 30u);
    EXPECT_GT(native.invalidated.size(), 5u);
    // Every logged event and every native call came while the calling thread held the UI lock.
    EXPECT_EQ(log.lockMisses, 0);
    EXPECT_EQ(native.lockMisses, 0);
    EXPECT_FALSE(CTgxUiLock::IsHeldByCurrentThread());
}

// A layer that notes whether two threads ever work in it at once.
class OverlapProbe : public CTgxWindowLayer
{
public:
    // inside counts the threads in Visit at the moment, overlaps counts entries made while another
    // thread was inside, and calls counts every entry.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};

    void Visit()
    {
        // fetch_add returns the count before this thread entered, so a nonzero result means
        // another thread was already inside.
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        ++calls;
        // Yielding while inside widens the window in which a second thread could enter.
        std::this_thread::yield();
        inside.fetch_sub(1);
    }
    bool OnMouseMove(CTgxMouse*, int32_t, int32_t, int32_t) override
    {
        Visit();
        return true;
    }
    void OnMoving(int32_t*, int32_t*, bool) override { Visit(); }
};

TEST(TgxWindowThreads, TheIdleThreadAndTheGuiThreadTakeTurnsOnTheLayers)
{
    InputSingletons singletons;
    // A plain window, so only the locking and routing are under test.
    CTgxWindow window;
    FakeNativeWindow native(&window, 64, 64);
    ASSERT_TRUE(window.CreateRootLayer());
    OverlapProbe layer;
    ASSERT_TRUE(layer.Create(0, 0, 32, 32, &window));
    layer.Show(true);

    // The idle side moves the layer and flushes; the GUI side sends moves.
    std::thread idle([&] {
        for (int i = 0; i < 400; ++i)
        {
            // i % 2 alternates x between 0 and 1, so every Move changes the position.
            layer.Move(i % 2, 0, false);
            window.FlushDirtyRects();
        }
    });
    for (int i = 0; i < 400; ++i)
        native.Mouse(MouseKind::Move, 5, 5);
    idle.join();
    // 800 is 400 OnMoving calls from the idle side plus 400 OnMouseMove calls from the GUI side at
    // (5, 5), which lies inside the layer.
    EXPECT_EQ(layer.calls.load(), 800);
    EXPECT_EQ(layer.overlaps.load(), 0);
    EXPECT_EQ(native.lockMisses, 0);
}

}  // namespace
