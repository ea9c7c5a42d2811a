// Routing of native input: mouse events from the top layer down, drag events
// from the bottom layer up, the mouse capture, the modifier bits, the cursor
// table, the keyboard focus and the key codes of a window's key focus.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/TgxInput.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"
#include "tests/framework/fake_native_window.h"
#include "tests/framework/window_probes.h"

namespace {

using namespace brevilon::test;
using brevilon::window::CursorShape;
using brevilon::window::KeyKind;
using brevilon::window::Message;
using brevilon::window::MessageKind;
using brevilon::window::MouseKind;

using Events = std::vector<std::string>;

// A 200 x 100 window at (100, 50) on the screen, with the input singletons.
class TgxInputTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(window.CreateRootLayer()); }

    InputSingletons singletons;
    EventLog log;
    ProbeWindow window{&log, "W"};
    FakeNativeWindow native{&window, 200, 100};
};

TEST_F(TgxInputTest, MouseEventsGoToTheShownLayersUnderThePointFromTheTopDown)
{
    ProbeLayer a(&log, "A"), b(&log, "B"), hidden(&log, "H");
    ASSERT_TRUE(a.Create(0, 0, 100, 100, &window));
    ASSERT_TRUE(b.Create(50, 50, 100, 100, &window));
    ASSERT_TRUE(hidden.Create(0, 0, 200, 100, &window));
    a.Show(false);
    b.Show(false);
    hidden.answer = true;
    log.Take();

    struct Case
    {
        MouseKind kind;
        int x, y, modifiers, delta;
        bool bTakes;
        Events events;
    };
    const Case cases[] = {
        {MouseKind::LButtonDown, 60, 60, 0, 0, false, {"B:LDown 10,10 k0", "A:LDown 60,60 k0"}},
        {MouseKind::LButtonDown, 60, 60, 0, 0, true, {"B:LDown 10,10 k0"}},
        {MouseKind::LButtonUp, 99, 99, 0, 0, false, {"B:LUp 49,49 k0", "A:LUp 99,99 k0"}},
        {MouseKind::LButtonDown, 100, 10, 0, 0, false, {}},  // A's right edge is outside A
        {MouseKind::RButtonUp, 149, 99, 0, 0, false, {"B:RUp 99,49 k0"}},
        {MouseKind::Move, 150, 60, 0, 0, false, {}},  // B's right edge
        {MouseKind::Wheel, 10, 10, 0, -240, false, {"A:Wheel1:-240 10,10 k0"}},
        {MouseKind::MButtonDblClk, 10, 10, kTgxModShift | kTgxModAlt, 0, false, {"A:MDbl 10,10 k5"}},
        {MouseKind::RButtonDblClk, 70, 5, kTgxModCtrl, 0, false, {"A:RDbl 70,5 k2"}},
    };
    for (const Case& c : cases)
    {
        b.answer = c.bTakes;
        native.Mouse(c.kind, c.x, c.y, c.modifiers, c.delta);
        EXPECT_EQ(log.Take(), c.events) << int(c.kind) << " at " << c.x << "," << c.y;
    }
}

TEST_F(TgxInputTest, TheMouseRecordsTheLastEventButNotTheWheel)
{
    native.Mouse(MouseKind::LButtonDown, 60, 40, kTgxModShift | kTgxModCtrl);
    native.Mouse(MouseKind::Wheel, 5, 5, kTgxModAlt, 120);
    const CTgxMouse* mouse = CTgxMouse::Instance();
    EXPECT_EQ(mouse->GetLastWindow(), &window);
    EXPECT_EQ(mouse->GetLastScreenPoint(), (TgxPoint{160, 90}));
    EXPECT_EQ(mouse->GetLastClientPoint(), (TgxPoint{60, 40}));
    EXPECT_EQ(mouse->GetLastModifiers(), kTgxModShift | kTgxModCtrl);
}

TEST_F(TgxInputTest, ALayerOffersTheEventToItsControlsInTheOrderTheyWereAdded)
{
    ProbeLayer layer(&log, "L");
    ASSERT_TRUE(layer.Create(10, 10, 100, 80, &window));
    layer.Show(false);
    ProbeControl first(&log, "C1"), second(&log, "C2");
    first.Place(&layer, 10, 10, 30, 30);
    second.Place(&layer, 20, 20, 30, 30);
    first.answer = second.answer = true;
    log.Take();

    // Both hold (25, 25): the first added gets the click, the last added is "at" the point.
    native.Mouse(MouseKind::LButtonDown, 35, 35);
    EXPECT_EQ(log.Take(), Events{"C1:LDown 15,15 k0"});
    EXPECT_EQ(layer.GetControlAt(25, 25, true), &second);

    first.Disable(false);
    native.Mouse(MouseKind::LButtonDown, 35, 35);
    EXPECT_EQ(log.Take(), Events{"C2:LDown 5,5 k0"});

    second.Hide(false);
    EXPECT_EQ(layer.GetControlAt(25, 25, true), &first);
    EXPECT_EQ(layer.GetControlAt(25, 25, false), &second);
    native.Mouse(MouseKind::LButtonDown, 35, 35);
    EXPECT_EQ(log.Take(), Events{"L:LDown 25,25 k0"});

    // Right and bottom edges of a control are outside it.
    first.Enable(false);
    first.answer = false;
    native.Mouse(MouseKind::Move, 20 + 40, 20 + 40);
    EXPECT_EQ(log.Take(), Events{"L:Move 50,50 k0"});
    EXPECT_EQ(layer.GetControlAt(40, 40, false), &second);
    EXPECT_EQ(layer.GetControlAt(50, 50, false), nullptr);
}

TEST_F(TgxInputTest, TheCaptureTargetGetsEveryEventWhereverThePointerIs)
{
    ProbeLayer layer(&log, "L");
    ASSERT_TRUE(layer.Create(50, 50, 100, 50, &window));
    layer.Show(false);
    ProbeControl control(&log, "C");
    control.Place(&layer, 10, 10, 20, 20);
    control.answer = true;
    CTgxMouse* mouse = CTgxMouse::Instance();

    // A layer that holds the capture handles everything itself, in its own coordinates.
    mouse->SetCapture(&layer, &window);
    EXPECT_TRUE(native.capture);
    log.Take();
    native.Mouse(MouseKind::LButtonDown, 65, 65);  // over the control
    native.Mouse(MouseKind::Move, 300, -20);       // far outside the window
    EXPECT_EQ(log.Take(), (Events{"L:LDown 15,15 k0", "L:Move 250,-70 k0"}));

    // Taking the capture again tells the target once and keeps it.
    mouse->SetCapture(&layer, &window);
    EXPECT_EQ(log.Take(), Events{"L:CaptureLost"});
    EXPECT_EQ(mouse->GetCaptureTarget(), &layer);
    EXPECT_EQ(native.captureSets, 1);

    // Another target: the old one is told.
    mouse->SetCapture(&control, &window);
    EXPECT_EQ(log.Take(), Events{"L:CaptureLost"});
    native.Mouse(MouseKind::Move, 0, 0);
    native.Mouse(MouseKind::RButtonDown, 65, 65);  // the control's base answers right buttons with false
    EXPECT_EQ(log.Take(), Events{"C:Move -60,-60 k0"});

    // A disabled control holding the capture still gets moves, no more buttons.
    control.Disable(false);
    native.Mouse(MouseKind::LButtonUp, 65, 65);
    native.Mouse(MouseKind::Move, 66, 65);
    EXPECT_EQ(log.Take(), Events{"C:Move 6,5 k0"});

    // Releasing tells the target, forgets it and ends the platform capture.
    EXPECT_TRUE(mouse->ReleaseCapture());
    EXPECT_EQ(log.Take(), Events{"C:CaptureLost"});
    EXPECT_EQ(mouse->GetCaptureTarget(), nullptr);
    EXPECT_FALSE(native.capture);
    EXPECT_TRUE(mouse->ReleaseCapture());  // nobody: the platform's answer
    EXPECT_TRUE(log.Take().empty());

    // The platform taking the capture away does the same.
    mouse->SetCapture(&layer, &window);
    native.Send(Message::Of(MessageKind::CaptureChanged));
    EXPECT_EQ(log.Take(), Events{"L:CaptureLost"});
    EXPECT_EQ(mouse->GetCaptureTarget(), nullptr);
    native.Mouse(MouseKind::LButtonDown, 5, 5);
    EXPECT_TRUE(log.Take().empty());  // routed again: nothing shown under (5, 5)
}

TEST_F(TgxInputTest, RightAndMiddlePressesGiveTheWindowTheKeyboardFocusWithoutACapture)
{
    native.Mouse(MouseKind::LButtonDown, 5, 5);
    EXPECT_EQ(TgxGetFocus(), nullptr);
    native.Mouse(MouseKind::RButtonDown, 5, 5);
    EXPECT_EQ(TgxGetFocus(), window.GetFocusSink());
    EXPECT_TRUE(native.keyFocus);

    TgxSetFocus(nullptr);
    ProbeLayer layer(&log, "L");
    ASSERT_TRUE(layer.Create(0, 0, 10, 10, &window));
    CTgxMouse::Instance()->SetCapture(&layer, &window);
    native.Mouse(MouseKind::MButtonDown, 5, 5);
    EXPECT_EQ(TgxGetFocus(), nullptr);
    native.Mouse(MouseKind::MButtonDblClk, 5, 5);  // always
    EXPECT_EQ(TgxGetFocus(), window.GetFocusSink());
}

TEST_F(TgxInputTest, DragEventsGoToTheLayersFromTheBottomUpAndMarkTheControlsUnderThePointer)
{
    ProbeLayer bottom(&log, "L1"), top(&log, "L2");
    ASSERT_TRUE(bottom.Create(0, 0, 100, 100, &window));
    ASSERT_TRUE(top.Create(0, 0, 200, 100, &window));
    bottom.Show(false);
    top.Show(false);
    ProbeControl c1(&log, "C1"), c2(&log, "C2");
    c1.Place(&bottom, 10, 10, 20, 20);
    c2.Place(&bottom, 40, 10, 20, 20);
    log.Take();
    int32_t effect = 0;
    // Screen points: the client point plus (100, 50).
    auto enter = [&](int x, int y) { window.OnScreenDragEnter(nullptr, nullptr, x + 100, y + 50, 0, &effect); };
    auto over = [&](int x, int y) { window.OnScreenDragOver(nullptr, nullptr, x + 100, y + 50, 0, &effect); };
    auto drop = [&](int x, int y) { window.OnScreenDrop(nullptr, nullptr, x + 100, y + 50, 0, &effect); };

    enter(15, 15);
    EXPECT_EQ(log.Take(), (Events{"C1:Enter 5,5", "L1:Enter 15,15", "L2:Enter 15,15", "W:Enter 15,15"}));
    EXPECT_TRUE(c1.m_bDraggedOver);

    over(45, 15);  // from C1 to C2
    EXPECT_EQ(log.Take(), (Events{"C1:Leave", "C2:Enter 5,5", "L1:Over 45,15", "L2:Over 45,15"}));
    EXPECT_FALSE(c1.m_bDraggedOver);
    EXPECT_TRUE(c2.m_bDraggedOver);

    c2.dragAnswer = true;
    over(46, 16);
    EXPECT_EQ(log.Take(), Events{"C2:Over 6,6"});
    drop(46, 16);
    EXPECT_EQ(log.Take(), Events{"C2:Drop 6,6"});
    EXPECT_FALSE(c2.m_bDraggedOver);

    // The right edge of C1 is outside it; a layer that takes the event ends it.
    bottom.dragAnswer = true;
    enter(30, 15);
    EXPECT_EQ(log.Take(), Events{"L1:Enter 30,15"});
    enter(15, 15);
    EXPECT_EQ(log.Take(), (Events{"C1:Enter 5,5", "L1:Enter 15,15"}));
    window.OnScreenDragLeave(nullptr);
    EXPECT_EQ(log.Take(), (Events{"C1:Leave", "L1:Leave"}));
    EXPECT_FALSE(c1.m_bDraggedOver);

    // A drop nobody takes: the marked controls are told the drag left.
    bottom.dragAnswer = false;
    enter(15, 15);
    log.Take();
    drop(70, 15);
    EXPECT_EQ(log.Take(), (Events{"C1:Leave", "L1:Drop 70,15", "L2:Drop 70,15", "W:Drop 70,15"}));

    // Hidden layers take no part.
    bottom.Hide(false);
    enter(15, 15);
    window.OnScreenDragLeave(nullptr);
    EXPECT_EQ(log.Take(), (Events{"L2:Enter 15,15", "W:Enter 15,15", "L2:Leave", "W:Leave"}));
}

TEST_F(TgxInputTest, TheCursorTableMapsEighteenEntriesAndIgnoresOthers)
{
    CTgxMouse* mouse = CTgxMouse::Instance();
    mouse->SetCursor(10);  // no window known yet
    EXPECT_TRUE(native.cursors.empty());
    native.Mouse(MouseKind::Move, 5, 5);
    for (int32_t i = -1; i <= CTgxMouse::kCursorCount; ++i)
        mouse->SetCursor(i);
    using S = CursorShape;
    EXPECT_EQ(native.cursors, (std::vector<CursorShape>{S::Arrow, S::Arrow, S::Arrow, S::Arrow, S::IBeam, S::Cross,
                                                        S::Arrow, S::Wait, S::Arrow, S::Arrow, S::Hand, S::Wait,
                                                        S::Wait, S::Wait, S::Wait, S::SizeWE, S::SizeWE,
                                                        S::SizeWE}));
    native.pointer = {321, 123};
    TgxPoint p;
    EXPECT_TRUE(mouse->GetCursorPos(&p));
    EXPECT_EQ(p, (TgxPoint{321, 123}));
}

// ---------------------------------------------------------------- keyboard focus

TEST_F(TgxInputTest, AWindowsKeyFocusTellsTheOldListenerBeforeTheNewOne)
{
    FocusProbe a(&log, "A"), b(&log, "B");
    CTgxKeyFocus* focus = window.GetKeyFocus();

    window.SetKeyFocus(&a);
    EXPECT_EQ(log.Take(), Events{"A:Gained"});
    EXPECT_TRUE(native.keyFocus);
    window.SetKeyFocus(&b);
    EXPECT_EQ(log.Take(), (Events{"A:Lost", "B:Gained"}));
    window.SetKeyFocus(&b);
    window.ReleaseKeyFocus(&a);  // A does not hold it
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(focus->IsFocused());

    // Taking the keyboard focus away tells the listener, which keeps the key focus.
    CTgxKey::Instance()->ClearFocus();
    EXPECT_EQ(log.Take(), Events{"B:Lost"});
    EXPECT_EQ(focus->GetListener(), &b);
    EXPECT_FALSE(focus->IsFocused());
    EXPECT_FALSE(native.keyFocus);
    window.SetKeyFocus(&b);
    EXPECT_EQ(log.Take(), Events{"B:Gained"});

    // So does the platform's focus going elsewhere.
    native.Send(Message::Of(MessageKind::KillFocus));
    EXPECT_EQ(log.Take(), Events{"B:Lost"});
    window.SetKeyFocus(&b);
    log.Take();

    // While hold is set, clearing does nothing.
    focus->m_bHold = true;
    window.ReleaseKeyFocus(nullptr);
    EXPECT_TRUE(log.Take().empty());
    focus->m_bHold = false;
    window.ReleaseKeyFocus(nullptr);
    EXPECT_EQ(log.Take(), Events{"B:Lost"});
    EXPECT_EQ(focus->GetListener(), nullptr);
    EXPECT_FALSE(focus->HasEditWindow());
    EXPECT_FALSE(native.keyFocus);

    // Without a native window there is nothing to focus.
    CTgxWindow bare;
    bare.SetKeyFocus(&a);
    EXPECT_EQ(bare.GetKeyFocus()->GetListener(), nullptr);
    EXPECT_FALSE(window.GetKeyFocus()->SetFocus(nullptr, &native));
}

// A sink that holds the keyboard focus for bookkeeping, as an editor's own focus does.
class Bookkeeping : public CTgxFocusSink
{
public:
    bool WantsKeys() const override { return false; }
};

TEST_F(TgxInputTest, TheGlobalKeyFocusMovesTheKeyboardFocusAndTellsOnlyTheNewListener)
{
    FocusProbe a(&log, "A");
    KeyProbe k1(&log, "K1"), k2(&log, "K2");
    CTgxKey* key = CTgxKey::Instance();
    window.SetKeyFocus(&a);
    log.Take();

    key->SetFocus(&k1, window.GetFocusSink());
    EXPECT_EQ(log.Take(), (Events{"A:Lost", "K1:SetFocus"}));
    key->SetFocus(&k1, window.GetFocusSink());
    EXPECT_TRUE(log.Take().empty());
    key->SetFocus(&k2, window.GetFocusSink());
    EXPECT_EQ(log.Take(), Events{"K2:SetFocus"});

    EXPECT_TRUE(key->OnKeyDown(37, 0));
    EXPECT_TRUE(key->OnChar('q', 0));
    key->OnKillFocus(0, 0);
    EXPECT_EQ(log.Take(), (Events{"K2:KeyDown 37", "K2:Char 113", "K2:KillFocus"}));
    EXPECT_EQ(key->GetFocus(), nullptr);
    EXPECT_FALSE(key->OnKeyUp(37, 0));

    // A bookkeeping sink takes the focus from the others and gives the keys back to the host.
    Bookkeeping editor;
    editor.SetNativeWindow(&native);
    EXPECT_TRUE(native.keyFocus);
    key->SetFocus(&k1, &editor);
    EXPECT_EQ(TgxGetFocus(), &editor);
    EXPECT_FALSE(native.keyFocus);
    EXPECT_EQ(log.Take(), Events{"K1:SetFocus"});
    editor.Detach();
    EXPECT_EQ(TgxGetFocus(), nullptr);
    window.ReleaseKeyFocus(&a);  // A goes before the window
}

// A control holding a window's key focus, and what each key message becomes.
TEST_F(TgxInputTest, KeyMessagesReachTheKeyFocusAsFrameworkCodes)
{
    ProbeLayer layer(&log, "L");
    ASSERT_TRUE(layer.Create(0, 0, 50, 50, &window));
    ProbeControl control(&log, "C");
    control.Place(&layer, 0, 0, 10, 10);
    control.answer = true;
    control.SetKeyFocus(0);
    log.Take();

    struct Case
    {
        KeyKind kind;
        int code, modifiers;
        bool repeat;
        const char* event;  // null: nothing reported, -1 to the platform
    };
    const Case cases[] = {
        {KeyKind::Down, 37, 0, false, "C:KeyDown 28 k0"},
        {KeyKind::Down, 39, 0, false, "C:KeyDown 29 k0"},
        {KeyKind::Down, 38, 0, false, "C:KeyDown 30 k0"},
        {KeyKind::Down, 40, kTgxModShift, false, "C:KeyDown 31 k1"},
        {KeyKind::Down, 46, 0, false, "C:KeyDown 127 k0"},
        {KeyKind::Down, 116, 0, false, "C:KeyDown 116 k0"},  // F5 unchanged
        {KeyKind::Down, 8, 0, false, "C:KeyDown 8 k0"},
        {KeyKind::Down, 13, 0, false, "C:KeyDown 13 k0"},
        {KeyKind::Down, 27, 0, false, "C:KeyDown 27 k0"},
        {KeyKind::Down, 'A', kTgxModCtrl, false, "C:KeyDown 65 k2"},
        {KeyKind::Down, 'A', kTgxModCtrl, true, "C:KeyRepeat 65 k2"},
        {KeyKind::Down, 37, 0, true, "C:KeyRepeat 28 k0"},
        {KeyKind::Down, 16, kTgxModShift, false, nullptr},  // Shift alone
        {KeyKind::Down, 16, kTgxModShift, true, nullptr},
        {KeyKind::Down, 17, kTgxModCtrl, false, nullptr},
        {KeyKind::Up, 16, 0, false, "C:KeyUp 16 k0"},
        {KeyKind::Up, 17, 0, false, "C:KeyUp 17 k0"},
        {KeyKind::Up, 37, 0, false, "C:KeyUp 28 k0"},
        {KeyKind::Char, 'x', 0, false, "C:Char 120 k0"},
        {KeyKind::Char, ' ', 0, true, "C:Char 32 k0"},
        {KeyKind::Char, 127, 0, false, "C:Char 127 k0"},
        {KeyKind::Char, 8, 0, false, nullptr},
        {KeyKind::Char, 31, 0, false, nullptr},
        {KeyKind::Char, 128, 0, false, nullptr},
    };
    for (const Case& c : cases)
    {
        const int64_t result = native.Key(c.kind, c.code, c.modifiers, c.repeat);
        EXPECT_EQ(log.Take(), c.event ? Events{c.event} : Events{}) << int(c.kind) << " " << c.code;
        EXPECT_EQ(result, c.event ? 0 : -1) << int(c.kind) << " " << c.code;
    }

    // A key the control does not take answers -1; without a listener every key does.
    control.answer = false;
    EXPECT_EQ(native.Key(KeyKind::Down, 'B'), -1);
    control.SetKeyFocus(-1);
    EXPECT_EQ(window.GetKeyFocus()->GetListener(), nullptr);
    EXPECT_EQ(window.GetKeyFocus()->OnKeyDown(brevilon::window::KeyMessage{KeyKind::Down, 'B'}), -1);
}

TEST(TgxKeyFocusListener, ARepeatCountsAsAKeyDownUnlessOverridden)
{
    EventLog log;
    FocusProbe probe(&log, "P");
    EXPECT_TRUE(probe.OnKeyFocusKeyRepeat(nullptr, 65, 0, kTgxModShift));
    EXPECT_EQ(log.Take(), Events{"P:KeyDown 65 k1"});
}

TEST(TgxSingletons, LiveWhileReferenced)
{
    EXPECT_EQ(CTgxMouse::Instance(), nullptr);
    EXPECT_FALSE(CTgxMouse::Release());
    EXPECT_TRUE(CTgxMouse::Create());
    CTgxMouse* first = CTgxMouse::Instance();
    EXPECT_TRUE(CTgxMouse::Create());
    EXPECT_EQ(CTgxMouse::Instance(), first);
    EXPECT_TRUE(CTgxMouse::Release());
    EXPECT_EQ(CTgxMouse::Instance(), first);
    EXPECT_TRUE(CTgxMouse::Release());
    EXPECT_EQ(CTgxMouse::Instance(), nullptr);

    EXPECT_TRUE(CTgxKey::Create());
    EXPECT_NE(CTgxKey::Instance(), nullptr);
    EXPECT_TRUE(CTgxKey::Release());
    EXPECT_EQ(CTgxKey::Instance(), nullptr);
}

}  // namespace
