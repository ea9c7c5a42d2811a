// What the effect editor's tests on the X server share: the synthesizer's
// editor in miniature (a host window whose root layer carries two effect
// units' editors at their slots, its idle running theirs), keys for a menu
// from a thread of their own while the GUI thread tracks the menu, and a
// fixture that opens that host and points, presses and releases on a slot's
// panel through XTest.
#pragma once

// The X11 fixture first: it includes gtest before Xlib.
#include "tests/x11/x11_editor_fixture.h"

#include <X11/keysym.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_vst_editor.h"
#include "tests/effects/unit/fx_unit_kit.h"
#include "tests/effects_editor/fx_panel_test_kit.h"
#include "tests/x11/xtest_hands.h"

namespace trov::z7163::test {

namespace x11host {
// Errors about windows a test has torn down already are not its failures.
inline int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}
inline const XErrorHandler g_previousHandler = XSetErrorHandler(&IgnoreErrors);
}  // namespace x11host

constexpr int kHostW = 900;
constexpr int kHostH = 400;
constexpr TgxPoint kSlot[2] = {{12, 24}, {12, 212}};
constexpr uint32_t kHostBack = 0xFF202428u;

// A unit's parts with the effect editor.
inline FxUnitParts EditorParts()
{
    FxUnitParts parts;
    parts.createEditor = [](CZ7163FxVst* unit) -> AEffEditor* { return new CZ7163FxVstEditor(unit); };
    return parts;
}

inline CZ7163FxVstEditor* EditorOf(CZ7163FxVst& unit)
{
    return dynamic_cast<CZ7163FxVstEditor*>(unit.getEditor());
}

// The synthesizer's editor in miniature: a root layer filled with kHostBack
// and the two effect editors attached at their slots; its idle runs theirs.
class HostEditor : public CTgxVstEditor
{
public:
    HostEditor(AudioEffect* effect, CZ7163FxVstEditor* a, CZ7163FxVstEditor* b) : CTgxVstEditor(effect), fx{a, b}
    {
        SetSize(kHostW, kHostH, 1.0f);
        SetUseIdleThread(false);
    }
    ~HostEditor() override { close(); }

    bool CreateRootLayer() override
    {
        if (!CTgxVstEditor::CreateRootLayer())
            return false;
        CTgxWindowLayer* root = GetRootLayer();
        if (CTgxOffscreenContext* image = root ? root->GetImage() : nullptr)
        {
            image->SetFillColour(kHostBack);
            image->FillRect(0, 0, kHostW, kHostH);
        }
        for (int i = 0; i < 2; ++i)
            if (fx[i])
                fx[i]->Attach(kSlot[i].x, kSlot[i].y, nullptr, root, this);
        return true;
    }
    void DestroyLayers() override
    {
        for (CZ7163FxVstEditor* e : fx)
            if (e && e->IsAttached())
                e->Detach();
        CTgxVstEditor::DestroyLayers();
    }
    void OnIdle() override
    {
        for (CZ7163FxVstEditor* e : fx)
            if (e)
            {
                e->m_fViewScale = GetViewScale();
                e->idle();
            }
        FlushDirtyRects();
    }

    CZ7163FxVstEditor* fx[2];
};

// Keys for a menu, from a thread of its own while the GUI thread tracks it.
class MenuHands
{
public:
    explicit MenuHands(std::vector<KeySym> keys) : keys_(std::move(keys))
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~MenuHands() { Join(); }
    // True when the menu took the keyboard and got the keys.
    bool Join()
    {
        if (thread_.joinable())
            thread_.join();
        return ok_;
    }

private:
    void Run()
    {
        brevilon::test::XTestHands hands(XOpenDisplay(nullptr));
        if (!hands.d)
            return;
        // The menu holds the keyboard once it is open.
        const bool grabbed = hands.WaitFor([&] {
            const int r =
                XGrabKeyboard(hands.d, DefaultRootWindow(hands.d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
            if (r == GrabSuccess)
                XUngrabKeyboard(hands.d, CurrentTime);
            XSync(hands.d, False);
            return r == AlreadyGrabbed;
        });
        if (!grabbed)
            return;
        for (KeySym k : keys_)
            hands.Key(k);
        ok_ = true;
    }

    std::vector<KeySym> keys_;
    std::thread thread_;
    bool ok_ = false;
};

// Keys that choose item i of a menu: the first Down lights item 0.
inline std::vector<KeySym> Choose(int i)
{
    std::vector<KeySym> keys(static_cast<size_t>(i + 1), XK_Down);
    keys.push_back(XK_Return);
    return keys;
}

// Two units with the effect editor, each editor in a slot of one host
// editor opened into a window of the test. A fixture may set sampleRate in
// its constructor.
class X11FxHostFixture : public brevilon::test::X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (HasFatalFailure())
            return;
        for (auto& u : units)
            u = std::make_unique<UnitInHost>(EditorParts(), sampleRate);
        ASSERT_NE(EditorOf(Unit(0)), nullptr);
        ASSERT_NE(EditorOf(Unit(1)), nullptr);
        host = MakeHostWindow(0, 0, kHostW + 20, kHostH + 20);
    }
    void TearDown() override
    {
        editor.reset();
        units[0].reset();
        units[1].reset();
        X11Fixture::TearDown();
    }

    CZ7163FxVst& Unit(int i) { return units[i]->Unit(); }
    CZ7163FxVstEditor& Fx(int i) { return *EditorOf(Unit(i)); }

    // The second slot's unit shows the second layout variant.
    void UseSecondVariantInSlot1() { Unit(1).setParameter(13, 1.0f); }

    // Opens the host editor at scale s; returns once the window has its size
    // and both slots show a panel.
    void OpenHost(float s = 1.0f)
    {
        scale = s;
        editor = std::make_unique<HostEditor>(&hostEffect, &Fx(0), &Fx(1));
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(host)));
        editor->SetScale(s);
        child = Children(host).at(0);
        w = static_cast<int>(kHostW * s);
        h = static_cast<int>(kHostH * s);
        XWindowAttributes attributes;
        ASSERT_TRUE(IdleUntil(*editor, [&] {
            XGetWindowAttributes(dpy, child, &attributes);
            return attributes.width == w && attributes.height == h;
        }));
        ASSERT_TRUE(IdleUntil(*editor, [&] { return Fx(0).GetPanel() && Fx(1).GetPanel(); }));
    }
    // Both units run the type (their panels follow at the editor's idle).
    void SetTypeInBothSlots(const char* type)
    {
        for (int i = 0; i < 2; ++i)
        {
            Unit(i).SetEffectType(CodeOf(type), true);
            units[i]->Settle();
        }
    }
    // Idles the open host until both slots show the type's panel.
    void WaitForTypeInBothSlots(const char* type)
    {
        const int32_t code = CodeOf(type);
        ASSERT_TRUE(IdleUntil(*editor, [&] {
            return Fx(0).GetPanel() && Fx(0).GetPanel()->GetTypeCode() == code && Fx(1).GetPanel() &&
                   Fx(1).GetPanel()->GetTypeCode() == code;
        })) << type;
    }
    // The pointer to a point of slot i's panel.
    void MoveTo(int slot, int px, int py)
    {
        int sx = 0, sy = 0;
        ToScreen(child, static_cast<int>((kSlot[slot].x + px) * scale), static_cast<int>((kSlot[slot].y + py) * scale),
                 &sx, &sy);
        XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
        XFlush(dpy);
        Pump();
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(dpy, 1, down ? True : False, 0);
        XFlush(dpy);
        Pump();
    }
    void Click(int slot, int px, int py)
    {
        MoveTo(slot, px, py);
        Button(true);
        Button(false);
    }
    // A click at a point of slot i's panel with Ctrl held.
    void CtrlClick(int slot, int px, int py)
    {
        MoveTo(slot, px, py);
        const KeyCode ctrl = XKeysymToKeycode(dpy, XK_Control_L);
        XTestFakeKeyEvent(dpy, ctrl, True, 0);
        Button(true);
        Button(false);
        XTestFakeKeyEvent(dpy, ctrl, False, 0);
        XFlush(dpy);
    }
    // Delivers what the server has for the editor now.
    void Pump()
    {
        XSync(dpy, False);
        for (int i = 0; i < 5; ++i)
            editor->idle();
    }

    float sampleRate = 44100.0f;
    std::unique_ptr<UnitInHost> units[2];
    brevilon::test::HostEffect hostEffect;
    std::unique_ptr<HostEditor> editor;
    ::Window host = 0;
    ::Window child = 0;
    int w = 0, h = 0;  // the host window's size at the scale
    float scale = 1.0f;
};

}  // namespace trov::z7163::test
