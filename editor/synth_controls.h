// The value controls of the synthesizer's pages, over the framework's own:
// a button with an optional text label, a knob, a stepped selector knob, an
// LED, a switch, a slide switch and an invisible click area (the ghost).
//
// What they add to the framework controls:
// - drawing that covers the control's margin: the rectangle grown by the
//   margin is cleared and the panel behind it drawn again before the frame;
// - the bracket-shaped key-focus frame (VQ6CornerBracket): four corners of
//   two bars each, their arm counted in units of 4 pixels;
// - keyboard stepping while the control holds the window's key focus (arrows,
//   numeric plus and minus, space and Esc), reported to the owner as a drag
//   or a press would be;
// - key focus on a press: a control that takes the key focus on a click gets
//   it, any other one releases the window's key focus.
// As every control, none of them changes its value in answer to the user:
// the page applies what is reported and calls SetValue.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/TgxCtrlButton.h"
#include "framework/TgxCtrlKnob.h"
#include "framework/TgxCtrlSwitch.h"

// Framework key codes the controls step with, besides the arrows and Esc.
enum : int32_t
{
    kVQ6KeySpace = 32,
    kVQ6KeyNumPlus = 107,
    kVQ6KeyNumMinus = 109,
};

// The geometry of the bracket frame: arm length in units of 4 pixels (0 or
// less: no frame) and the offsets added to the left, top, right and bottom
// edges of the control's rectangle.
struct VQ6CornerBracket
{
    int32_t arm = 5;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dw = 0;
    int32_t dh = 0;
};

namespace VQ6 {

// The eight bars of a bracket frame around rect, each (x, y, w, h) in a
// TgxRect as left, top, right = left + w, bottom = top + h. With A = 4 x arm,
// L = left + dx, T = top + dy, R = right + dw - 4, B = bottom + dh - 4 and V
// the length of the vertical arms: (L, T, A, 4), (L, T + 4, 4, V - 4),
// (R - A, T, A, 4), (R - 4, T + 4, 4, V - 4), (L, B, A, 4),
// (L, B - V + 4, 4, V - 4), (R - A, B, A, 4), (R - 4, B - V + 4, 4, V - 4).
std::array<TgxRect, 8> CornerBracketBars(const TgxRect& rect, const VQ6CornerBracket& bracket);
// The same bars with the arm A given in pixels and the edge offsets as they stand.
std::array<TgxRect, 8> BracketBarsPx(const TgxRect& rect, int32_t arm, int32_t dx, int32_t dy, int32_t dw, int32_t dh);
// Whether a control shows its bracket frame: created, visible, with a frame
// colour and an arm above 0.
bool ShowsFocusFrame(const CTgxControl* control, int32_t arm);
// Fills the bars in colour (nothing for an arm of 0 or less).
void DrawCornerBracket(CTgxDrawContext* ctx, const TgxRect& rect, const VQ6CornerBracket& bracket, uint32_t colour);

// Clears the control's rectangle grown by its margin and draws the panel
// behind it there, from the background origin less the margin.
void DrawMarginBackground(CTgxDrawContext* ctx, const CTgxControl* control, CTgxBmp* background, int32_t bgX,
                          int32_t bgY);

// The pictures of a knob and of an LED, shared with the effect panels'
// controls. Nothing for a control not created or hidden; else the margin's
// background, the picture (dimmed while disabled) and, while the control
// holds the key focus, its focus frame. A knob shows `frame` of its block's
// strip, frames frameHeight tall; an LED frame m_iValue (within the block's
// frames) of a strip as tall as the control, nothing without a strip.
void DrawKnob(CTgxDrawContext* ctx, CTgxControl* knob, const TgxKnobParam& block, int32_t frame, int32_t frameHeight);
void DrawLed(CTgxDrawContext* ctx, CTgxControl* led, const TgxLedParam& block);

// After a press the framework control accepted: a control that takes the key
// focus on a click takes it, any other releases the window's key focus.
void TakeKeyFocusOnPress(CTgxControl* control);
// The same, after a press the framework control was given: only a press it
// accepted (and so ended holding the capture) moves the key focus.
void TakeKeyFocusAfterPress(CTgxControl* control);
// Esc: a control that takes the key focus on a click and holds it lets it go.
void DropKeyFocusOnEsc(CTgxControl* control);

// Keyboard stepping, shared by the synthesizer's and the effect panels'
// controls. None of them steps while the control holds the mouse capture (they
// answer false then); Esc lets the key focus go (DropKeyFocusOnEsc) and answers
// escHandled. A step reports the value that far from the control's own,
// clamped to its range, when it differs (with kTgxPressBit where a press is
// reported); a stepping key answers true.
//
// Knobs: left and down step down, right and up up by the coarse step (the
// fine one with Shift); numeric plus and minus by the fine step.
bool KnobKey(CTgxControl* control, int32_t key, int32_t modifiers, int32_t coarse, int32_t fine, bool escHandled);
// LEDs: up and down (and left and right with sideArrows) report a press of
// the value one down or up; space reports a press of the value and answers false.
bool LedKey(CTgxControl* control, int32_t key, bool sideArrows, bool escHandled);
// Switches, only while enabled: left, down and numeric minus one down, right,
// up and numeric plus one up, reported as a press, or as data (a pointer to
// the int value) with asData; space reports a press of the value and answers
// spaceHandled.
bool SwitchKey(CTgxControl* control, int32_t key, bool spaceHandled, bool asData);
// Slide switches: up and numeric plus one up, down and numeric minus one
// down, with spaceFlips space flips bit 0; the plain value is reported. Esc
// answers true.
bool SlideKey(CTgxControl* control, int32_t key, bool spaceFlips);

}  // namespace VQ6

namespace trov::z7163 {

class CVQ6CtrlButton : public CTgxCtrlButton
{
public:
    CVQ6CtrlButton();

    using CTgxCtrlButton::Create;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    // The label: drawn left-aligned and vertically centred in the rectangle
    // moved in by the offsets, at 0.8 x the font size; nothing when empty.
    std::string m_label;
    std::string m_fontName = "Consolas";
    float m_fFontSize = 19.0f;
    uint32_t m_labelColour = 0x00FFFFFFu;
    float m_fLabelX = 0.0f;
    float m_fLabelY = 0.0f;
    // A press leaves the key focus where it is.
    bool m_bNoFocusOnPress = false;
    VQ6CornerBracket m_bracket;
};

}  // namespace trov::z7163

namespace VQ6 {

class CVQ6CtrlKnob : public CTgxCtrlKnob
{
public:
    CVQ6CtrlKnob();

    using CTgxCtrlKnob::Create;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Left and down step down, right and up step up by the coarse step (the
    // fine one with Shift); numeric plus and minus by the fine step.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    // A held key goes on stepping.
    bool OnKeyRepeat(int32_t key, int32_t reserved, int32_t modifiers) override
    {
        return OnKeyDown(key, reserved, modifiers);
    }
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    int32_t m_iKeyStepCoarse = 10;
    int32_t m_iKeyStepFine = 1;
    VQ6CornerBracket m_bracket;
};

class CVQ6CtrlSelectKnob : public CTgxCtrlSelectKnob
{
public:
    CVQ6CtrlSelectKnob();

    bool Create(const TgxSelectKnobParam* param, int32_t kind, int32_t index) override;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // As the knob's, by one position.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnKeyRepeat(int32_t key, int32_t reserved, int32_t modifiers) override
    {
        return OnKeyDown(key, reserved, modifiers);
    }
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    int32_t m_iKeyStepCoarse = 1;
    int32_t m_iKeyStepFine = 1;
    VQ6CornerBracket m_bracket;

private:
    TgxSelectKnobParam m_block;
};

class CVQ6CtrlLed : public CTgxCtrlLed
{
public:
    CVQ6CtrlLed();

    using CTgxCtrlLed::Create;
    bool Create(const TgxLedParam* param, int32_t kind, int32_t index);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Arrows report a press of the value one up or down; space a press of the value.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    VQ6CornerBracket m_bracket{3, -3, -3, 3, 3};

private:
    TgxLedParam m_block;
};

}  // namespace VQ6

namespace trov::z7163 {

class CVQ6CtrlSwitch : public CTgxCtrlSwitch
{
public:
    CVQ6CtrlSwitch();

    using CTgxCtrlSwitch::Create;

    // Only while enabled: arrows and numeric plus and minus report a press of
    // the value one up or down; space a press of the value.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    // Space is handled as a key; its character does nothing more.
    bool OnChar(int32_t character) override;
    // The value clamped to the range (a value with kTgxPressBit, negative, is
    // the minimum); the pressed look stays as the mouse left it.
    void SetValue(int32_t value, bool redraw) override;
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    VQ6CornerBracket m_bracket;
};

}  // namespace trov::z7163

namespace VQ6 {

class CVQ6CtrlSlideSwitch : public CTgxCtrlSlideSwitch
{
public:
    CVQ6CtrlSlideSwitch();

    using CTgxCtrlSlideSwitch::Create;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Up and numeric plus report the value one up, down and numeric minus one down.
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;

    VQ6CornerBracket m_bracket;
};

// The ghost's block: its rectangle.
struct VQ6GhostParam
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 1;
    int32_t h = 1;
};

// An invisible click area: a press reports the value with kTgxPressBit, the
// end of the capture the plain value; never shown, draws nothing.
class CVQ6CtrlGhost : public CTgxControl
{
public:
    CVQ6CtrlGhost();

    using CTgxControl::Create;
    // False without a block. Created and enabled, never visible.
    bool Create(const VQ6GhostParam* param, int32_t kind, int32_t index);
    void Destroy() override;
    void Draw(CTgxDrawContext*) override {}
    void DrawFocusFrame(CTgxDrawContext*) override {}

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    bool IsPressed() const { return m_iPressed != 0; }
    const VQ6GhostParam& GetParam() const { return m_param; }

private:
    VQ6GhostParam m_param;
    int32_t m_iPressed = 0;
};

}  // namespace VQ6
