// The controls of the effect panels, over the framework's own: knob, amount
// knob, horizontal fader, LED, slide switches and switch.
//
// What they add:
// - drawing that covers the control's margin (the rectangle grown by the
//   margin is cleared and the panel behind it drawn again first), with the
//   picture at the disabled opacity while disabled;
// - the bracket-shaped key-focus frame: four corners of two bars each, the
//   arm in pixels, the frame's edges moved by (dx, dy, dw, dh);
// - stepping by keyboard while the control holds the window's key focus;
// - key focus on a press: a key-focusable control takes it, any other
//   releases the window's key focus.
// A control never sets its own value from a gesture: it reports to its
// listener (the panel), which writes the effect unit; the value comes back
// through SetValue.
#pragma once

#include <array>
#include <cstdint>

#include "framework/TgxCtrlButton.h"
#include "framework/TgxCtrlKnob.h"
#include "framework/TgxCtrlMTap.h"
#include "framework/TgxCtrlSwitch.h"
#include "framework/TgxCtrlWheel.h"
#include "framework/TgxRect.h"

namespace trov::z7163 {

// Framework key codes beyond the arrows and Esc.
enum : int32_t
{
    kFxKeySpace = 32,
    kFxKeyNumPlus = 107,
    kFxKeyNumMinus = 109,
};

struct FxCornerBracket
{
    int32_t arm = 3;  // pixels; 0 or less: no frame
    int32_t dx = 0, dy = 0, dw = 0, dh = 0;
};

// The eight bars (left, top, right, bottom) of a bracket frame around rect:
// with L = left + dx, T = top + dy, R = right + dw - 4, B = bottom + dh - 4
// and A the arm: (L, T, A, 4), (L, T + 4, 4, A - 4), (R - A, T, A, 4),
// (R - 4, T + 4, 4, A - 4), (L, B, A, 4), (L, B - A + 4, 4, A - 4),
// (R - A, B, A, 4), (R - 4, B - A + 4, 4, A - 4).
std::array<TgxRect, 8> FxBracketBars(const TgxRect& rect, const FxCornerBracket& bracket);

// Destroys and deletes what a layer made (a control it no longer lists, a
// menu) and clears the pointer; nothing for null.
template <class T>
void FxDestroyAndDelete(T*& made)
{
    if (!made)
        return;
    made->Destroy();
    delete made;
    made = nullptr;
}

// Knob stepping: left/down go down, right/up go up by the coarse step (the
// fine one with Shift); numeric minus/plus by the fine step. The new value,
// clamped, is reported when it differs. True for a handled key.
bool FxKnobKey(CTgxControl* c, int32_t key, int32_t modifiers, int32_t coarse, int32_t fine);

// What the knob (Base CTgxCtrlKnob) and the amount knob (CTgxCtrlAmtKnob)
// add alike: key focus on a press, stepping by FxKnobKey (a held key goes
// on stepping) and the bracket focus frame.
template <class Base>
class CZ7163FxKnobOf : public Base
{
public:
    using Base::Create;
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnKeyRepeat(int32_t key, int32_t reserved, int32_t modifiers) override
    {
        return OnKeyDown(key, reserved, modifiers);
    }
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    FxCornerBracket m_bracket{3, -2, -2, 2, 2};
    int32_t m_iKeyStepCoarse = 10;
    int32_t m_iKeyStepFine = 1;
};
extern template class CZ7163FxKnobOf<CTgxCtrlKnob>;
extern template class CZ7163FxKnobOf<CTgxCtrlAmtKnob>;

class CZ7163FxCtrlKnob : public CZ7163FxKnobOf<CTgxCtrlKnob>
{
public:
    void Draw(CTgxDrawContext* ctx) override;
};

class CZ7163FxCtrlAmtKnob : public CZ7163FxKnobOf<CTgxCtrlAmtKnob>
{
public:
    CZ7163FxCtrlAmtKnob() { m_bracket = FxCornerBracket{3, -2, -2, 1, 1}; }
    void Draw(CTgxDrawContext* ctx) override;
};

class CZ7163FxCtrlHorizontalFader : public CTgxCtrlHorizontalFader
{
public:
    using CTgxCtrlHorizontalFader::Create;
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Left and right step; up and down are not used.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnKeyRepeat(int32_t key, int32_t reserved, int32_t modifiers) override
    {
        return OnKeyDown(key, reserved, modifiers);
    }
    void Draw(CTgxDrawContext* ctx) override;
    // The focus area filled, then the bracket.
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    FxCornerBracket m_bracket{3, -5, 0, 0, -1};
    int32_t m_iKeyStepCoarse = 10;
    int32_t m_iKeyStepFine = 1;
    uint32_t m_focusFillColour = 0x20000000u;
};

class CZ7163FxCtrlLed : public CTgxCtrlLed
{
public:
    bool Create(const TgxLedParam* param, int32_t kind, int32_t index);
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Up/down report a press of the value one up/down; space a press of the value.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    FxCornerBracket m_bracket{3, -3, -3, 3, 3};

private:
    TgxLedParam m_block;
};

// The slide switches, vertical (Base CTgxCtrlSlideSwitch) and horizontal
// (CTgxCtrlHorizontalSlideSwitch). While m_bDragFollow, a drag reports the
// position under the pointer as it goes.
template <class Base>
class CZ7163FxSlideSwitchOf : public Base
{
public:
    using Base::Create;
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Up and numeric plus one up, down and numeric minus one down, space
    // flips bit 0; the plain value is reported.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    FxCornerBracket m_bracket{5, 0, 0, 0, 0};
    bool m_bDragFollow = true;
};

using CZ7163FxCtrlSlideSwitch = CZ7163FxSlideSwitchOf<CTgxCtrlSlideSwitch>;
using CZ7163FxCtrlHorizontalSlideSwitch = CZ7163FxSlideSwitchOf<CTgxCtrlHorizontalSlideSwitch>;
extern template class CZ7163FxSlideSwitchOf<CTgxCtrlSlideSwitch>;
extern template class CZ7163FxSlideSwitchOf<CTgxCtrlHorizontalSlideSwitch>;

class CZ7163FxCtrlSwitch : public CTgxCtrlSwitch
{
public:
    using CTgxCtrlSwitch::Create;
    // Only while enabled: left/down/minus one down, right/up/plus one up,
    // reported as data (a pointer to the int value) while m_bReportAsData,
    // else as a press; space reports a press of the value.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    FxCornerBracket m_bracket{5, 0, 0, 0, 0};
    bool m_bReportAsData = true;
};

// The tap editor's block: the framework's, then the horizontal scale.
struct FxMTapParam
{
    TgxMTapParam tap;
    float scaleX = 1.0f;
};

// The multi-tap editor drawn squeezed (or stretched) horizontally about its
// centre: taps are drawn at centreX + (x - centreX) x scale, and presses and
// drags are mapped back into the unscaled tap space.
class CZ7163FxCtrlMTap : public CTgxCtrlMTap
{
public:
    using CTgxCtrlMTap::Create;
    bool Create(const FxMTapParam* param, int32_t kind, int32_t index);
    void DrawTaps(CTgxDrawContext* ctx) override;
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // A control-local x in the unscaled tap space.
    int32_t Unscale(int32_t x) const;
    // Where tap i is drawn, control-local.
    void GetDrawnTapPosition(int32_t index, float* x, float* y) const;

    float m_fScaleX = 1.0f;

private:
    TgxMTapParam m_block;
};

}  // namespace trov::z7163
