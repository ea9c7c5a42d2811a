// The effect panels' controls: margin drawing, bracket focus frames, key
// stepping and key focus on a press, over the framework's controls.
#include "effects_editor/fx_panel_controls.h"

#include <cmath>

#include "editor/synth_controls.h"
#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"
#include "framework/TgxInput.h"

namespace trov::z7163 {

// Shifts the rectangle's edges by the bracket's dx, dy, dw and dh and returns the eight bars the
// header lists, in that order. A bar can come out empty, and callers skip it.
std::array<TgxRect, 8> FxBracketBars(const TgxRect& rect, const FxCornerBracket& b)
{
    return VQ6::BracketBarsPx(rect, b.arm, b.dx, b.dy, b.dw, b.dh);
}

namespace {

bool ShowsFrame(const CTgxControl* c, const FxCornerBracket& b)
{
    // Whether a frame is drawn at all for this control with this arm; an arm of 0 or less gives
    // none.
    return VQ6::ShowsFocusFrame(c, b.arm);
}

void DrawBracket(CTgxDrawContext* ctx, const CTgxControl* c, const FxCornerBracket& b)
{
    // With the frame off, nothing is drawn and the fill colour is left as it was.
    if (!ShowsFrame(c, b))
        return;
    ctx->SetFillColour(c->m_focusFrameColour);
    // Each bar is filled in the control's focus-frame colour. Bars with no width or height are
    // skipped; for example, an arm of 3 makes the side bars A - 4 = -1 tall, so only the 3 x 4
    // corner bars show.
    for (const TgxRect& r : FxBracketBars(c->m_rect, b))
        if (r.Width() > 0 && r.Height() > 0)
            ctx->FillRect(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

bool FxKnobKey(CTgxControl* c, int32_t key, int32_t modifiers, int32_t coarse, int32_t fine)
{
    // Esc is never reported as handled here.
    return VQ6::KnobKey(c, key, modifiers, coarse, fine, /*escHandled=*/false);
}

// ---------------------------------------------------------------- knobs

template <class Base>
bool CZ7163FxKnobOf<Base>::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    // The base handles the press first and focus moves afterwards. The base's result is returned
    // unchanged, whatever happens to the focus.
    const bool handled = Base::OnLButtonDown(mouse, x, y, modifiers);
    VQ6::TakeKeyFocusAfterPress(this);
    return handled;
}

template <class Base>
bool CZ7163FxKnobOf<Base>::OnKeyDown(int32_t key, int32_t, int32_t modifiers)
{
    // The per-instance steps are read on every key, so a panel can change m_iKeyStepCoarse or
    // m_iKeyStepFine after creation.
    return FxKnobKey(this, key, modifiers, m_iKeyStepCoarse, m_iKeyStepFine);
}

template <class Base>
void CZ7163FxKnobOf<Base>::DrawFocusFrame(CTgxDrawContext* ctx)
{
    DrawBracket(ctx, this, m_bracket);
}

// Explicit instantiations matching the header's extern declarations; any other base would need its
// own line here.
template class CZ7163FxKnobOf<CTgxCtrlKnob>;
template class CZ7163FxKnobOf<CTgxCtrlAmtKnob>;

void CZ7163FxCtrlKnob::Draw(CTgxDrawContext* ctx)
{
    // Drawn wholly by the shared knob painter, from the frame that the current value maps to
    // through FrameOf.
    VQ6::DrawKnob(ctx, this, m_param, FrameOf(m_iValue), m_iFrameHeight);
}

void CZ7163FxCtrlAmtKnob::Draw(CTgxDrawContext* ctx)
{
    // Nothing is drawn without a context, before creation or while hidden.
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    // The margin background goes first and the base knob on top of it; the focus frame, when the
    // knob holds key focus, is drawn last over both.
    VQ6::DrawMarginBackground(ctx, this, m_param.background, m_param.bgX, m_param.bgY);
    CTgxCtrlAmtKnob::Draw(ctx);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

// ---------------------------------------------------------------- fader

bool CZ7163FxCtrlHorizontalFader::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    const bool handled = CTgxCtrlHorizontalFader::OnLButtonDown(mouse, x, y, modifiers);
    VQ6::TakeKeyFocusAfterPress(this);
    return handled;
}

bool CZ7163FxCtrlHorizontalFader::OnKeyDown(int32_t key, int32_t, int32_t modifiers)
{
    // Up and down are reported unhandled, so only left, right and the numeric plus and minus keys
    // reach FxKnobKey.
    if (key == kTgxKeyUp || key == kTgxKeyDown)
        return false;
    return FxKnobKey(this, key, modifiers, m_iKeyStepCoarse, m_iKeyStepFine);
}

void CZ7163FxCtrlHorizontalFader::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    const TgxHorizontalFaderParam& p = GetParam();
    VQ6::DrawMarginBackground(ctx, this, p.background, p.bgX, p.bgY);
    CTgxCtrlHorizontalFader::Draw(ctx);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

void CZ7163FxCtrlHorizontalFader::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (!ShowsFrame(this, m_bracket))
        return;
    // Unlike FxBracketBars, no 4 is taken off the right and bottom. Example: m_bracket {3, -5, 0,
    // 0, -1} on the rect (100,20)-(146,44) gives the area (95,20)-(146,43), which is 51 by 23.
    const TgxRect area{m_rect.left + m_bracket.dx, m_rect.top + m_bracket.dy, m_rect.right + m_bracket.dw,
                       m_rect.bottom + m_bracket.dh};
    // A zero fill colour or an empty area means no fill. The bracket is still drawn afterwards, on
    // top.
    if (m_focusFillColour != 0 && area.Width() > 0 && area.Height() > 0)
    {
        ctx->SetFillColour(m_focusFillColour);
        ctx->FillRect(area.left, area.top, area.Width(), area.Height());
    }
    DrawBracket(ctx, this, m_bracket);
}

// ---------------------------------------------------------------- LED

bool CZ7163FxCtrlLed::Create(const TgxLedParam* param, int32_t kind, int32_t index)
{
    if (!CTgxCtrlLed::Create(param, kind, index))
        return false;
    // The block is copied only after the base has accepted it; Draw uses the copy.
    m_block = *param;
    // At least one frame is kept, so a block giving 0 or fewer frames still draws as a one-frame
    // LED.
    if (m_block.frames < 1)
        m_block.frames = 1;
    return true;
}

bool CZ7163FxCtrlLed::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    const bool handled = CTgxCtrlLed::OnLButtonDown(mouse, x, y, modifiers);
    VQ6::TakeKeyFocusAfterPress(this);
    return handled;
}

bool CZ7163FxCtrlLed::OnKeyDown(int32_t key, int32_t, int32_t)
{
    // No side arrows and Esc left unhandled, so only up, down and space are taken.
    return VQ6::LedKey(this, key, /*sideArrows=*/false, /*escHandled=*/false);
}

void CZ7163FxCtrlLed::Draw(CTgxDrawContext* ctx)
{
    VQ6::DrawLed(ctx, this, m_block);
}

void CZ7163FxCtrlLed::DrawFocusFrame(CTgxDrawContext* ctx)
{
    DrawBracket(ctx, this, m_bracket);
}

// ---------------------------------------------------------------- slide switches

template <class Base>
bool CZ7163FxSlideSwitchOf<Base>::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    const bool handled = Base::OnLButtonDown(mouse, x, y, modifiers);
    VQ6::TakeKeyFocusAfterPress(this);
    return handled;
}

template <class Base>
bool CZ7163FxSlideSwitchOf<Base>::OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    // Follows the pointer only while drag-follow is on and this control holds the mouse capture;
    // any other move goes to the base.
    if (m_bDragFollow && tgx_ctrl::HoldsCapture(this))
    {
        // If the listener's hook takes the move, no position is reported.
        if (this->m_pListener && this->m_pListener->OnMouseMoveHook(this, x, y, modifiers))
            return true;
        this->ReportPositionAt(x, y);
        // The move counts as handled, so the base never sees a followed drag.
        return true;
    }
    return Base::OnMouseMove(mouse, x, y, modifiers);
}

template <class Base>
bool CZ7163FxSlideSwitchOf<Base>::OnKeyDown(int32_t key, int32_t, int32_t)
{
    return VQ6::SlideKey(this, key, /*spaceFlips=*/true);
}

template <class Base>
void CZ7163FxSlideSwitchOf<Base>::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !this->m_bCreated || !this->m_bVisible)
        return;
    VQ6::DrawMarginBackground(ctx, this, this->m_param.background, this->m_param.bgX, this->m_param.bgY);
    Base::Draw(ctx);
    if (this->HasKeyFocus())
        DrawFocusFrame(ctx);
}

template <class Base>
void CZ7163FxSlideSwitchOf<Base>::DrawFocusFrame(CTgxDrawContext* ctx)
{
    DrawBracket(ctx, this, m_bracket);
}

template class CZ7163FxSlideSwitchOf<CTgxCtrlSlideSwitch>;
template class CZ7163FxSlideSwitchOf<CTgxCtrlHorizontalSlideSwitch>;

// ---------------------------------------------------------------- switch

bool CZ7163FxCtrlSwitch::OnKeyDown(int32_t key, int32_t, int32_t)
{
    // Space is handled; m_bReportAsData decides whether steps are reported as data or as a press.
    return VQ6::SwitchKey(this, key, /*spaceHandled=*/true, m_bReportAsData);
}

void CZ7163FxCtrlSwitch::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    VQ6::DrawMarginBackground(ctx, this, m_pBackground, m_iBgX, m_iBgY);
    CTgxCtrlSwitch::Draw(ctx);  // draws the focus frame when it holds the key focus
}

void CZ7163FxCtrlSwitch::DrawFocusFrame(CTgxDrawContext* ctx)
{
    DrawBracket(ctx, this, m_bracket);
}

// ---------------------------------------------------------------- tap editor

bool CZ7163FxCtrlMTap::Create(const FxMTapParam* param, int32_t kind, int32_t index)
{
    if (!param)
        return false;
    // A scale that is NaN, infinite, zero or negative falls back to 1, so Unscale never divides by
    // zero.
    m_fScaleX = std::isfinite(param->scaleX) && param->scaleX > 0.0f ? param->scaleX : 1.0f;
    // The copied block supplies centreX and the tap colours, pens and size used when drawing.
    m_block = param->tap;
    return CTgxCtrlMTap::Create(&param->tap, kind, index);
}

int32_t CZ7163FxCtrlMTap::Unscale(int32_t x) const
{
    const float c = m_block.centreX;
    // The inverse of the drawn mapping, plus 0.5 and then truncated. Example: centreX 113, scale
    // 0.5, x 63 gives (63 - 113) / 0.5 = -100; adding 113 gives 13, and 13.5 truncates to 13.
    return static_cast<int32_t>((float(x) - c) / m_fScaleX + c + 0.5f);
}

void CZ7163FxCtrlMTap::GetDrawnTapPosition(int32_t index, float* x, float* y) const
{
    float tx = 0.0f, ty = 0.0f;
    // The base gives the tap in unscaled space. Only x is scaled about centreX, y passes through
    // unchanged, and a null output pointer is skipped.
    GetTapPosition(index, &tx, &ty);
    const float c = m_block.centreX;
    if (x)
        *x = c + (tx - c) * m_fScaleX;
    if (y)
        *y = ty;
}

void CZ7163FxCtrlMTap::DrawTaps(CTgxDrawContext* ctx)
{
    // 2π radians: the arc sweeps a whole circle.
    constexpr float kFullCircle = 6.28318530718f;
    for (int32_t i = 0; i < int32_t(GetTaps().size()); ++i)
    {
        float x = 0.0f, y = 0.0f;
        GetDrawnTapPosition(i, &x, &y);
        // Drawn positions are control-local, so the control's top-left corner is added.
        x += float(m_rect.left);
        y += float(m_rect.top);
        if (i == GetSelectedTap())
        {
            ctx->SetFillColour(m_block.selectedFill);
            ctx->SetPenColour(m_block.selectedPen);
            // The selected tap uses a pen as wide as the tap itself on a radius of 0.3 of it;
            // other taps are drawn at half the tap's size with the block's pen width.
            ctx->SetPenWidth(m_block.tapSize);
            ctx->DrawArc(x, y, 0.3f * m_block.tapSize, 0.0f, kFullCircle);
        }
        else
        {
            ctx->SetFillColour(m_block.fill);
            ctx->SetPenColour(m_block.pen);
            ctx->SetPenWidth(m_block.penWidth);
            ctx->DrawArc(x, y, 0.5f * m_block.tapSize, 0.0f, kFullCircle);
        }
    }
}

bool CZ7163FxCtrlMTap::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    // Only x is mapped back, since the scale is horizontal; the same holds for double clicks and
    // moves below.
    return CTgxCtrlMTap::OnLButtonDown(mouse, Unscale(x), y, modifiers);
}

bool CZ7163FxCtrlMTap::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return CTgxCtrlMTap::OnLButtonDblClk(mouse, Unscale(x), y, modifiers);
}

bool CZ7163FxCtrlMTap::OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return CTgxCtrlMTap::OnMouseMove(mouse, Unscale(x), y, modifiers);
}

}  // namespace trov::z7163
