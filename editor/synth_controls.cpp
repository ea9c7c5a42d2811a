/*
 * Drawing, key-focus and keyboard-stepping helpers shared by the synthesizer's controls, and the
 * controls built on them. Each Draw clears the margin with DrawMarginBackground, draws one frame
 * of its bitmap strip (dimmed while disabled), then calls DrawFocusFrame while it holds the key
 * focus; DrawFocusFrame checks ShowsFocusFrame and fills the eight bars from CornerBracketBars.
 * The mouse overrides let the framework base handle the press first and then move the key focus
 * only if the control ended up holding the capture. The key handlers send steps to m_pListener
 * through ReportStep rather than setting the value themselves. The ghost runs its own capture: a
 * press sends OnBeginEdit and the pressed value, and losing the capture sends the plain value and
 * OnEndEdit.
 */
#include "editor/synth_controls.h"

#include <algorithm>

#include "framework/TgxBmp.h"
#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"

namespace VQ6 {

// Example: rect (0, 0, 100, 40), a = 20, no offsets, gives l = 0, t = 0, rr = 96, bb = 36. The
// top-left bars are (0, 0, 20, 4) and (0, 4, 4, 20), the top-right bars (76, 0, 96, 4) and (92, 4,
// 96, 20), and the bottom-left bars (0, 36, 20, 40) and (0, 20, 4, 36). Each vertical bar is a - 4
// long, so with its 4-pixel horizontal bar each arm spans a pixels.
std::array<TgxRect, 8> BracketBarsPx(const TgxRect& r, int32_t a, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    const int32_t l = r.left + dx;
    const int32_t t = r.top + dy;
    // rr and bb are the near edges of the right and bottom 4-pixel bars, so those bars end at
    // right + dw - 4 and bottom + dh.
    const int32_t rr = r.right + dw - 4;
    const int32_t bb = r.bottom + dh - 4;
    // Turns (x, y, w, h) into a TgxRect whose right and bottom are exclusive ends.
    auto bar = [](int32_t x, int32_t y, int32_t w, int32_t h) { return TgxRect{x, y, x + w, y + h}; };
    return {bar(l, t, a, 4),          bar(l, t + 4, 4, a - 4),      bar(rr - a, t, a, 4),
            bar(rr - 4, t + 4, 4, a - 4), bar(l, bb, a, 4),         bar(l, bb - a + 4, 4, a - 4),
            bar(rr - a, bb, a, 4),     bar(rr - 4, bb - a + 4, 4, a - 4)};
}

std::array<TgxRect, 8> CornerBracketBars(const TgxRect& r, const VQ6CornerBracket& b)
{
    // arm counts units of 4 pixels, so the default arm of 5 gives 20-pixel arms.
    return BracketBarsPx(r, 4 * b.arm, b.dx, b.dy, b.dw, b.dh);
}

bool ShowsFocusFrame(const CTgxControl* c, int32_t arm)
{
    // This does not test the key focus; each caller checks HasKeyFocus before calling
    // DrawFocusFrame. A frame colour of 0 means no frame.
    return c->IsCreated() && c->IsVisible() && c->m_focusFrameColour != 0 && arm > 0;
}

void DrawCornerBracket(CTgxDrawContext* ctx, const TgxRect& rect, const VQ6CornerBracket& bracket, uint32_t colour)
{
    // An arm of 0 or less would give zero or negative bar sizes, so nothing is drawn for it.
    if (!ctx || bracket.arm <= 0)
        return;
    ctx->SetFillColour(colour);
    for (const TgxRect& bar : CornerBracketBars(rect, bracket))
        ctx->FillRect(bar.left, bar.top, bar.Width(), bar.Height());
}

void DrawMarginBackground(CTgxDrawContext* ctx, const CTgxControl* control, CTgxBmp* background, int32_t bgX,
                          int32_t bgY)
{
    const int32_t m = control->m_iMargin;
    const TgxRect& r = control->m_rect;
    // Example: margin 2 and rect left 10 give an outer left of 8. The background is read from bgX
    // - 2, so the panel picture lines up with where the control sits.
    const TgxRect outer{r.left - m, r.top - m, r.right + m, r.bottom + m};
    // The clear runs first, so without a background the margin stays cleared.
    ctx->ClearRect(outer.left, outer.top, outer.Width(), outer.Height());
    if (background)
        ctx->DrawBitmap(outer, background, bgX - m, bgY - m);
}

void DrawKnob(CTgxDrawContext* ctx, CTgxControl* c, const TgxKnobParam& block, int32_t frame, int32_t frameHeight)
{
    if (!ctx || !c->m_bCreated || !c->m_bVisible)
        return;
    DrawMarginBackground(ctx, c, block.background, block.bgX, block.bgY);
    const TgxRect& r = c->m_rect;
    // Frames are stacked vertically in the strip. Example: frame 3 with 50-pixel frames reads from
    // y = 150. The drawn height is frameHeight, not the rectangle's height.
    const int32_t srcY = frame * frameHeight;
    if (c->m_bEnabled)
        ctx->DrawBitmap(r.left, r.top, r.Width(), frameHeight, block.strip, 0, srcY);
    else
        ctx->DrawBitmapAlpha(r.left, r.top, r.Width(), frameHeight, block.strip, c->m_fDisabledOpacity, 0, srcY);
    if (c->HasKeyFocus())
        c->DrawFocusFrame(ctx);
}

void DrawLed(CTgxDrawContext* ctx, CTgxControl* c, const TgxLedParam& block)
{
    if (!ctx || !c->m_bCreated || !c->m_bVisible)
        return;
    DrawMarginBackground(ctx, c, block.background, block.bgX, block.bgY);
    if (block.strip)
    {
        const int32_t h = c->m_rect.Height();
        // A value outside the strip shows its nearest end frame. Example: with 2 frames, value 5
        // shows frame 1 and -1 shows frame 0. This assumes frames is at least 1, which
        // CVQ6CtrlLed::Create ensures.
        const int32_t frame = tgx_ctrl::Clamp(c->m_iValue, 0, block.frames - 1);
        if (c->m_bEnabled)
            ctx->DrawBitmap(c->m_rect, block.strip, 0, frame * h);
        else
            ctx->DrawBitmapAlpha(c->m_rect, block.strip, c->m_fDisabledOpacity, 0, frame * h);
    }
    if (c->HasKeyFocus())
        c->DrawFocusFrame(ctx);
}

void TakeKeyFocusOnPress(CTgxControl* control)
{
    // SetKeyFocus(0) takes the key focus. KillKeyFocus(nullptr) drops the window's key focus, so a
    // press on a control that does not take focus also removes it from another control.
    if (control->m_bKeyFocusOnClick)
        control->SetKeyFocus(0);
    else
        control->KillKeyFocus(nullptr);
}

void TakeKeyFocusAfterPress(CTgxControl* control)
{
    // Holding the capture after the base handler ran shows that the press was accepted. A press
    // the base rejected leaves the key focus untouched.
    if (tgx_ctrl::HoldsCapture(control))
        TakeKeyFocusOnPress(control);
}

void DropKeyFocusOnEsc(CTgxControl* control)
{
    // A control that never takes the key focus on a click leaves Esc alone, even if it holds the
    // focus some other way.
    if (control->m_bKeyFocusOnClick && control->HasKeyFocus())
        control->KillKeyFocus(control);
}

namespace {

// Reports the value step away from the control's, clamped to its range, when
// it differs; as a press with press.
void ReportStep(CTgxControl* c, int64_t step, bool press)
{
    const int32_t v = c->GetValue();
    // The sum is made in 64 bits so that adding a step near the int limits cannot overflow before
    // the clamp. Example: v = 127, max 127, step 10 gives n = 127, so nothing is reported.
    const int32_t n = tgx_ctrl::Clamp(int64_t(v) + step, c->GetMin(), c->GetMax());
    if (n != v && c->m_pListener)
        c->m_pListener->OnValueChanged(c, press ? n | kTgxPressBit : n);
}

}  // namespace

bool KnobKey(CTgxControl* c, int32_t key, int32_t modifiers, int32_t coarse, int32_t fine, bool escHandled)
{
    // Keys are ignored during a mouse drag, so the two cannot report conflicting values.
    if (tgx_ctrl::HoldsCapture(c))
        return false;
    // Example: coarse 10 and fine 1; Up adds 10, and Shift+Up adds 1.
    const int32_t step = (modifiers & kTgxModShift) ? fine : coarse;
    switch (key)
    {
    case kTgxKeyEscape:
        DropKeyFocusOnEsc(c);
        return escHandled;
    case kTgxKeyLeft:
    case kTgxKeyDown:
        // The step is widened before it is negated, so negating the most negative int cannot
        // overflow.
        ReportStep(c, -int64_t(step), false);
        return true;
    case kTgxKeyRight:
    case kTgxKeyUp:
        ReportStep(c, step, false);
        return true;
    // The numeric keys always use the fine step, whether or not Shift is held.
    case kVQ6KeyNumPlus:
        ReportStep(c, fine, false);
        return true;
    case kVQ6KeyNumMinus:
        ReportStep(c, -int64_t(fine), false);
        return true;
    default:
        return false;
    }
}

bool LedKey(CTgxControl* c, int32_t key, bool sideArrows, bool escHandled)
{
    if (tgx_ctrl::HoldsCapture(c))
        return false;
    switch (key)
    {
    case kTgxKeyEscape:
        DropKeyFocusOnEsc(c);
        return escHandled;
    case kVQ6KeySpace:
        // The current value is reported as a press, and the answer is false even though something
        // was reported.
        if (c->m_pListener)
            c->m_pListener->OnValueChanged(c, c->GetValue() | kTgxPressBit);
        return false;
    case kTgxKeyLeft:
    case kTgxKeyRight:
        // Without sideArrows, left and right are left unhandled.
        if (!sideArrows)
            return false;
        ReportStep(c, key == kTgxKeyLeft ? -1 : 1, true);
        return true;
    case kTgxKeyDown:
    case kTgxKeyUp:
        ReportStep(c, key == kTgxKeyDown ? -1 : 1, true);
        return true;
    default:
        return false;
    }
}

bool SwitchKey(CTgxControl* c, int32_t key, bool spaceHandled, bool asData)
{
    // Only the switch stepper checks IsEnabled; a disabled switch answers false to every key.
    if (!c->IsEnabled() || tgx_ctrl::HoldsCapture(c))
        return false;
    int32_t v = c->GetValue();
    int32_t step = 0;
    switch (key)
    {
    case kTgxKeyEscape:
        DropKeyFocusOnEsc(c);
        // Unlike the other steppers, Esc always answers true here.
        return true;
    case kVQ6KeySpace:
        if (c->m_pListener)
            c->m_pListener->OnValueChanged(c, v | kTgxPressBit);
        return spaceHandled;
    case kTgxKeyLeft:
    case kTgxKeyDown:
    case kVQ6KeyNumMinus:
        step = -1;
        break;
    case kTgxKeyRight:
    case kTgxKeyUp:
    case kVQ6KeyNumPlus:
        step = 1;
        break;
    default:
        return false;
    }
    if (!asData)
    {
        ReportStep(c, step, true);
        return true;
    }
    // In the data path the new value goes into the local v, and the listener gets a pointer to it.
    // Nothing is sent when the clamp leaves the value unchanged.
    const int32_t n = tgx_ctrl::Clamp(int64_t(v) + step, c->GetMin(), c->GetMax());
    if (n != v && c->m_pListener)
    {
        v = n;
        c->m_pListener->OnDataChanged(c, &v);
    }
    return true;
}

bool SlideKey(CTgxControl* c, int32_t key, bool spaceFlips)
{
    if (tgx_ctrl::HoldsCapture(c))
        return false;
    const int32_t v = c->GetValue();
    switch (key)
    {
    case kTgxKeyEscape:
        DropKeyFocusOnEsc(c);
        return true;
    case kTgxKeyUp:
    case kVQ6KeyNumPlus:
        ReportStep(c, 1, false);
        return true;
    case kTgxKeyDown:
    case kVQ6KeyNumMinus:
        ReportStep(c, -1, false);
        return true;
    case kVQ6KeySpace:
        if (!spaceFlips)
            return false;
        // The step moves the value to its partner with bit 0 flipped. Example: 2 steps +1 to 3,
        // and 3 steps -1 to 2; the clamp still applies.
        ReportStep(c, int64_t(v ^ 1) - v, false);
        return true;
    default:
        return false;
    }
}

}  // namespace VQ6

using VQ6::DrawCornerBracket;
using VQ6::DrawMarginBackground;

// ---------------------------------------------------------------- button

namespace trov::z7163 {

CVQ6CtrlButton::CVQ6CtrlButton() = default;

bool CVQ6CtrlButton::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    // A hook that takes the press leaves the focus, pressed look and capture as they were.
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    if (!m_bNoFocusOnPress)
        VQ6::TakeKeyFocusOnPress(this);
    // The button sets its own pressed state and capture, so it moves the key focus directly rather
    // than through TakeKeyFocusAfterPress.
    m_iPressed = kTgxPressBit;
    SetNeedsDraw(true);
    tgx_ctrl::Capture(this);
    ApplyCursor();
    return true;
}

void CVQ6CtrlButton::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    DrawMarginBackground(ctx, this, m_param.background, m_param.bgX, m_param.bgY);
    if (m_param.strip)
    {
        const int32_t h = m_rect.Height();
        if (m_bEnabled)
            ctx->DrawBitmap(m_rect, m_param.strip, 0, CurrentFrame() * h);
        else
            ctx->DrawBitmapAlpha(m_rect, m_param.strip, m_fDisabledOpacity, 0, CurrentFrame() * h);
    }
    // Unlike the other controls here, the button shows its focus frame only while enabled.
    if (m_bEnabled && HasKeyFocus())
        DrawFocusFrame(ctx);
    if (!m_label.empty())
    {
        const auto x = static_cast<int32_t>(m_fLabelX);
        const auto y = static_cast<int32_t>(m_fLabelY);
        // The text area moves in by the offsets on the left and top only, so the width and height
        // shrink by the same amounts. Example: font size 19 draws at 15.2.
        ctx->DrawTextAligned(m_rect.left + x, m_rect.top + y, m_rect.Width() - x, m_rect.Height() - y, m_label,
                             m_fontName, 0.8f * m_fFontSize, m_labelColour, 1);
    }
}

void CVQ6CtrlButton::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (VQ6::ShowsFocusFrame(this, m_bracket.arm))
        DrawCornerBracket(ctx, m_rect, m_bracket, m_focusFrameColour);
}

}  // namespace trov::z7163

namespace VQ6 {

// ---------------------------------------------------------------- knob

CVQ6CtrlKnob::CVQ6CtrlKnob() = default;

bool CVQ6CtrlKnob::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    // The base runs first, so the capture check in TakeKeyFocusAfterPress sees its result.
    const bool handled = CTgxCtrlKnob::OnLButtonDown(mouse, x, y, modifiers);
    // A press the owner's hook left to the knob ends holding the capture.
    TakeKeyFocusAfterPress(this);
    return handled;
}

bool CVQ6CtrlKnob::OnKeyDown(int32_t key, int32_t, int32_t modifiers)
{
    return KnobKey(this, key, modifiers, m_iKeyStepCoarse, m_iKeyStepFine, /*escHandled=*/true);
}

void CVQ6CtrlKnob::Draw(CTgxDrawContext* ctx)
{
    // FrameOf maps the value to a strip frame, and each frame is m_iFrameHeight pixels tall.
    DrawKnob(ctx, this, m_param, FrameOf(m_iValue), m_iFrameHeight);
}

void CVQ6CtrlKnob::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (ShowsFocusFrame(this, m_bracket.arm))
        DrawCornerBracket(ctx, m_rect, m_bracket, m_focusFrameColour);
}

// ---------------------------------------------------------------- select knob

CVQ6CtrlSelectKnob::CVQ6CtrlSelectKnob() = default;

bool CVQ6CtrlSelectKnob::Create(const TgxSelectKnobParam* param, int32_t kind, int32_t index)
{
    if (!CTgxCtrlSelectKnob::Create(param, kind, index))
        return false;
    // The block is kept only after the base Create succeeds, so a failed Create leaves the
    // previous block in place.
    m_block = *param;
    return true;
}

bool CVQ6CtrlSelectKnob::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    const bool handled = CTgxCtrlSelectKnob::OnLButtonDown(mouse, x, y, modifiers);
    TakeKeyFocusAfterPress(this);
    return handled;
}

bool CVQ6CtrlSelectKnob::OnKeyDown(int32_t key, int32_t, int32_t modifiers)
{
    return KnobKey(this, key, modifiers, m_iKeyStepCoarse, m_iKeyStepFine, /*escHandled=*/true);
}

void CVQ6CtrlSelectKnob::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    DrawMarginBackground(ctx, this, m_block.background, m_block.bgX, m_block.bgY);
    // The value is used directly as the frame index, one rectangle height per frame. Example:
    // value 2 at height 30 reads from y = 60.
    const int32_t srcY = m_iValue * m_rect.Height();
    if (m_bEnabled)
        ctx->DrawBitmap(m_rect, m_block.strip, 0, srcY);
    else
        ctx->DrawBitmapAlpha(m_rect, m_block.strip, m_fDisabledOpacity, 0, srcY);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

void CVQ6CtrlSelectKnob::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (ShowsFocusFrame(this, m_bracket.arm))
        DrawCornerBracket(ctx, m_rect, m_bracket, m_focusFrameColour);
}

// ---------------------------------------------------------------- LED

CVQ6CtrlLed::CVQ6CtrlLed() = default;

bool CVQ6CtrlLed::Create(const TgxLedParam* param, int32_t kind, int32_t index)
{
    if (!CTgxCtrlLed::Create(param, kind, index))
        return false;
    m_block = *param;
    // At least one frame is kept, so DrawLed's clamp has an upper bound of 0 or more.
    m_block.frames = std::max(m_block.frames, 1);
    return true;
}

bool CVQ6CtrlLed::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    const bool handled = CTgxCtrlLed::OnLButtonDown(mouse, x, y, modifiers);
    TakeKeyFocusAfterPress(this);
    return handled;
}

bool CVQ6CtrlLed::OnKeyDown(int32_t key, int32_t, int32_t)
{
    // Both arrow pairs step, and Esc counts as handled.
    return LedKey(this, key, /*sideArrows=*/true, /*escHandled=*/true);
}

void CVQ6CtrlLed::Draw(CTgxDrawContext* ctx)
{
    DrawLed(ctx, this, m_block);
}

void CVQ6CtrlLed::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (ShowsFocusFrame(this, m_bracket.arm))
        DrawCornerBracket(ctx, m_rect, m_bracket, m_focusFrameColour);
}

}  // namespace VQ6

// ---------------------------------------------------------------- switch

namespace trov::z7163 {

CVQ6CtrlSwitch::CVQ6CtrlSwitch() = default;

bool CVQ6CtrlSwitch::OnKeyDown(int32_t key, int32_t, int32_t)
{
    // Space is reported but answers false, and steps are reported as presses.
    return VQ6::SwitchKey(this, key, /*spaceHandled=*/false, /*asData=*/false);
}

bool CVQ6CtrlSwitch::OnChar(int32_t)
{
    // Every character answers false.
    return false;
}

void CVQ6CtrlSwitch::SetValue(int32_t value, bool redraw)
{
    // Clamping first means a request equal to the current value, after the clamp, causes no
    // redraw. m_iPressed is not touched here.
    value = tgx_ctrl::Clamp(value, m_iMin, m_iMax);
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetNeedsDraw(true);
}

void CVQ6CtrlSwitch::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    DrawMarginBackground(ctx, this, m_pBackground, m_iBgX, m_iBgY);
    const int32_t h = m_rect.Height();
    const int32_t srcY = CurrentFrame() * h;
    // With m_bDisabledFrame the strip is drawn at full opacity even while disabled, because the
    // strip frame itself shows the disabled look.
    if (m_bEnabled || m_bDisabledFrame)
        ctx->DrawBitmap(m_rect, m_pStrip, 0, srcY);
    else
        ctx->DrawBitmapAlpha(m_rect, m_pStrip, m_fDisabledOpacity, 0, srcY);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

void CVQ6CtrlSwitch::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (VQ6::ShowsFocusFrame(this, m_bracket.arm))
        DrawCornerBracket(ctx, m_rect, m_bracket, m_focusFrameColour);
}

}  // namespace trov::z7163

namespace VQ6 {

// ---------------------------------------------------------------- slide switch

CVQ6CtrlSlideSwitch::CVQ6CtrlSlideSwitch() = default;

bool CVQ6CtrlSlideSwitch::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    const bool handled = CTgxCtrlSlideSwitch::OnLButtonDown(mouse, x, y, modifiers);
    TakeKeyFocusAfterPress(this);
    return handled;
}

bool CVQ6CtrlSlideSwitch::OnKeyDown(int32_t key, int32_t, int32_t)
{
    // Space is not handled. Left and right are not handled either, since SlideKey handles neither.
    return SlideKey(this, key, /*spaceFlips=*/false);
}

void CVQ6CtrlSlideSwitch::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    DrawMarginBackground(ctx, this, m_param.background, m_param.bgX, m_param.bgY);
    // Example: with 3 positions, value 7 shows position 2.
    const int32_t srcY = tgx_ctrl::Clamp(m_iValue, 0, m_param.positions - 1) * m_rect.Height();
    if (m_bEnabled)
        ctx->DrawBitmap(m_rect, m_param.strip, 0, srcY);
    else
        ctx->DrawBitmapAlpha(m_rect, m_param.strip, m_fDisabledOpacity, 0, srcY);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

void CVQ6CtrlSlideSwitch::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (ShowsFocusFrame(this, m_bracket.arm))
        DrawCornerBracket(ctx, m_rect, m_bracket, m_focusFrameColour);
}

// ---------------------------------------------------------------- ghost

CVQ6CtrlGhost::CVQ6CtrlGhost() = default;

bool CVQ6CtrlGhost::Create(const VQ6GhostParam* param, int32_t kind, int32_t index)
{
    // Without a block, nothing is set and the control stays uncreated.
    if (!param)
        return false;
    m_param = *param;
    // The framework base Create is not called; the rectangle, kind, index and flags are set here.
    // m_bVisible is never set.
    m_rect.Set(m_param.x, m_param.y, m_param.x + m_param.w, m_param.y + m_param.h);
    m_outerRect = m_rect;
    m_iKind = kind;
    m_iIndex = index;
    m_iPressed = 0;
    m_bEnabled = 1;
    m_bCreated = 1;
    return true;
}

void CVQ6CtrlGhost::Destroy()
{
    CTgxControl::Destroy();
    // Resetting m_param after the base Destroy leaves GetParam returning the default 1 x 1
    // rectangle at the origin.
    m_param = VQ6GhostParam{};
    m_iPressed = 0;
}

bool CVQ6CtrlGhost::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    // A disabled ghost still answers true, so the press is consumed.
    if (!m_bEnabled)
        return true;
    if (m_pListener)
    {
        // The focus moves before the hook is asked, so even a press the hook takes moves the key
        // focus.
        TakeKeyFocusOnPress(this);
        if (m_pListener->OnMouseDownHook(this, x, y, modifiers))
            return true;
    }
    tgx_ctrl::Capture(this);
    ApplyCursor();
    m_iPressed = kTgxPressBit;
    if (m_pListener)
    {
        // OnBeginEdit comes before the pressed value; OnCaptureLost later sends the matching plain
        // value and OnEndEdit.
        m_pListener->OnBeginEdit(this);
        m_pListener->OnValueChanged(this, m_iValue | kTgxPressBit);
    }
    return true;
}

bool CVQ6CtrlGhost::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    // A double click is handled exactly as a press.
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CVQ6CtrlGhost::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    // Only a ghost holding the capture answers a release. The end of the press is reported from
    // OnCaptureLost, not here.
    if (!m_bEnabled || !tgx_ctrl::HoldsCapture(this))
        return false;
    tgx_ctrl::ReleaseCapture();
    return true;
}

bool CVQ6CtrlGhost::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (!m_bEnabled)
        return false;
    if (m_pListener)
        m_pListener->OnRightDownHook(this, x, y, modifiers);
    return true;
}

bool CVQ6CtrlGhost::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (!m_bEnabled)
        return false;
    if (m_pListener)
        m_pListener->OnMouseMoveHook(this, x, y, modifiers);
    return true;
}

bool CVQ6CtrlGhost::OnCaptureLost(CTgxMouse*)
{
    // Clears the press whether or not the listener is there, so IsPressed goes false as soon as
    // the capture ends.
    m_iPressed = 0;
    SetNeedsDraw(true);
    if (m_pListener)
    {
        m_pListener->OnValueChanged(this, m_iValue);
        m_pListener->OnEndEdit(this);
    }
    return true;
}

}  // namespace VQ6
