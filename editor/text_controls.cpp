/*
 * Two controls over the framework's text controls: an editable number field and a switch with a
 * text label. While the field is not editing, a press captures the mouse, stores the value in the
 * drag accumulators and starts an edit with the listener. Vertical drags then add to
 * m_dDragAccumulator, and AccumulatorValue turns it into the reported value. Arrow keys step it,
 * and losing the capture ends the edit unless a hook takes it. The text switch draws its strip, an
 * aligned label and a bracket frame through VQ6::DrawCornerBracket, reports arrow keys as ±1
 * notifications, and passes drag-over to the listener's hook.
 */
#include "editor/text_controls.h"

#include <algorithm>
#include <cmath>

#include "editor/synth_controls.h"
#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"
#include "framework/TgxUtil.h"

namespace trov::z7163 {

namespace {

// The colour with its alpha multiplied by opacity (truncated).
uint32_t Faded(uint32_t argb, float opacity)
{
    // Example: alpha 0xFF at opacity 0.5 gives 127.5, truncated to 0x7F; the RGB bytes are kept.
    const float alpha = static_cast<float>(argb >> 24) * std::clamp(opacity, 0.0f, 1.0f);
    return (static_cast<uint32_t>(alpha) << 24) | (argb & 0x00FFFFFFu);
}

// A drag's sum as a value of min..max: truncated towards zero, then limited
// (also for sums far outside what an int holds). A sum a rounding short of a
// whole number counts as that number.
int32_t AccumulatorValue(double sum, int32_t min, int32_t max)
{
    constexpr double kSnap = 1e-6;
    const int32_t hi = std::max(min, max);
    // The negated test also catches NaN, which returns min.
    if (!(sum > static_cast<double>(min)))
        return min;
    // Large sums return before the int cast, so a cast can never overflow.
    if (sum >= static_cast<double>(hi))
        return hi;
    // Example: 2.9999995 + 1e-6 truncates to 3, and -2.9999995 - 1e-6 truncates to -3; 5.7 gives
    // 5.
    const double whole = std::trunc(sum + (sum >= 0.0 ? kSnap : -kSnap));
    return std::clamp(static_cast<int32_t>(whole), min, hi);
}

}  // namespace

// ---------------------------------------------------------------- edit text

CVQ6CtrlEditText::CVQ6CtrlEditText() = default;

void CVQ6CtrlEditText::DrawFocusFrame(CTgxDrawContext* ctx)
{
    // A frame style of -1 means no frame, and a corner size of 0 or less draws nothing.
    if (!ctx || !m_bCreated || !m_bVisible || m_focusFrameColour == 0 || m_iFrameStyle == -1 ||
        m_iCornerUnits <= 0)
        return;
    const int32_t a = 4 * m_iCornerUnits;
    const int32_t l = m_rect.left + m_iFrameLeft;
    const int32_t t = m_rect.top + m_iFrameTop;
    const int32_t r = m_rect.right + m_iFrameRight - 4;
    const int32_t b = m_rect.bottom + m_iFrameBottom - 4;
    // Style 1 fills a tinted rectangle behind the bars and makes the vertical arms twice as long.
    // Example: 3 units give 12-pixel horizontal bars and 24-pixel vertical arms.
    const int32_t v = m_iFrameStyle == 1 ? 8 * m_iCornerUnits : a;
    if (m_iFrameStyle == 1)
    {
        ctx->SetFillColour(kFrameTint);
        ctx->FillRect(l, t, r - l, b - t);
    }
    // The vertical arms of a short field stop where they would meet.
    const int32_t ve = std::min(b, t + v);
    // Example: t = 0, b = 20, v = 24 gives ve = 20 and vs = 20. The top arms run 16 pixels, down
    // to the bottom bar, and the bottom arms have zero height.
    const int32_t vs = std::max(b - v + 4, ve);
    ctx->SetFillColour(m_focusFrameColour);
    ctx->FillRect(l, t, a, 4);
    ctx->FillRect(l, t + 4, 4, ve - t - 4);
    ctx->FillRect(r - a, t, a, 4);
    ctx->FillRect(r - 4, t + 4, 4, ve - t - 4);
    ctx->FillRect(l, b, a, 4);
    ctx->FillRect(l, vs, 4, b - vs);
    ctx->FillRect(r - a, b, a, 4);
    ctx->FillRect(r - 4, vs, 4, b - vs);
}

void CVQ6CtrlEditText::Hide(bool redraw)
{
    CTgxControl::Hide(redraw);
    // After the base hides the field, a created field with redraw also calls Refresh.
    if (m_bCreated && redraw)
        Refresh(false, true);
}

bool CVQ6CtrlEditText::OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers)
{
    // Keys are swallowed while the mouse is captured.
    if (HoldsCapture())
        return true;
    if (m_bEditing)
    {
        // The framework field's editing keys: controls, Delete, Home, End and
        // the Ctrl shortcuts; characters come through OnChar.
        CTgxCtrlCharEditText::OnKeyDown(key, reserved, modifiers);
        // While editing, every key answers true, whatever the base did with it.
        return true;
    }
    // The value is widened to 64 bits, so a step near the int limits cannot overflow before the
    // clamp.
    int64_t v = GetValue();
    if (key == kTgxKeyEscape && m_bKeyFocusOnClick && HasKeyFocus())
        KillKeyFocus(this);
    if (key == kTgxKeyLeft || key == kTgxKeyDown)
        v -= m_iKeyStep;
    else if (key == kTgxKeyRight || key == kTgxKeyUp)
        v += m_iKeyStep;
    // The upper bound is at least the minimum, so an inverted range still has a valid clamp.
    // Example: value 5, step 1, Up reports 6.
    const int32_t value = tgx_ctrl::Clamp(v, GetMin(), std::max(GetMin(), GetMax()));
    // Every key is reported, a value that did not change too: the owner may
    // act on the key itself.
    if (m_pListener)
        m_pListener->OnValueChanged(this, value);
    return true;
}

bool CVQ6CtrlEditText::OnPress(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    // The press time is recorded on every press the hook leaves to the field.
    m_pressTime = TgxGetTickCount();
    if (m_bEditing)
    {
        // While editing, the press goes to the text engine, and the capture keeps later drags
        // going to it.
        m_engine.OnMouseDown(mouse, x, y);
        Capture();
        return true;
    }
    m_iLastReported = GetValue();
    m_fDragAccumulator = static_cast<float>(m_iLastReported);
    // Both accumulators start from the current value, so the first drag counts from there.
    m_dDragAccumulator = m_iLastReported;
    m_pressPoint.Set(x, y);
    Capture();
    if (m_bKeyFocusOnClick)
        SetKeyFocus(0);
    else
        KillKeyFocus(nullptr);
    if (m_pListener)
        m_pListener->OnBeginEdit(this);
    // A nonzero m_iNoEditOnPress keeps the press as a drag only.
    if (m_iNoEditOnPress != 0)
        return true;
    if (m_pListener && m_pListener->OnDoubleClickHook(this, x, y, modifiers))
        return true;
    if (m_bEditable)
    {
        BeginEdit(nullptr);
        // Text editing starts with the whole text selected.
        m_engine.SetSelection(0, m_engine.GetLength());
    }
    return true;
}

bool CVQ6CtrlEditText::OnDrag(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    bool result = false;
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
    {
        result = true;
    }
    else if (HoldsCapture())
    {
        result = true;
        if (m_bEditing)
        {
            m_engine.OnMouseDrag(mouse, x);
        }
        else if (y != m_pressPoint.y)
        {
            // Shift uses the fine sensitivity and ignores the multiplier; a multiplier of 0 counts
            // as 1.
            const bool fine = (modifiers & kTgxModShift) != 0;
            const double step = fine ? m_fFineDragSensitivity : m_fDragSensitivity;
            const double factor = fine ? 1.0 : double(m_uDragMultiplier ? m_uDragMultiplier : 1);
            // Unlimited: past a bound the value waits there until the
            // pointer has come back as far.
            const double sum = m_dDragAccumulator + double(int64_t(m_pressPoint.y) - y) * step * factor;
            if (std::isfinite(sum))
                m_dDragAccumulator = sum;
            m_fDragAccumulator = static_cast<float>(m_dDragAccumulator);
            const int32_t value = AccumulatorValue(m_dDragAccumulator, GetMin(), GetMax());
            if (m_pListener)
            {
                if (value != m_iLastReported)
                    m_pListener->OnValueChanged(this, value);
                // OnValueChanged comes only when the value changes, but OnNotify comes on every
                // vertical move.
                m_pListener->OnNotify(this, 0, value, nullptr);
            }
            m_iLastReported = value;
        }
    }
    // The point is updated on every call, hooked or not, so each move is measured from the one
    // before.
    m_pressPoint.Set(x, y);
    return result;
}

bool CVQ6CtrlEditText::OnCaptureLostNotify(CTgxMouse* mouse)
{
    // A hook that answers true stops OnEndEdit.
    if (m_pListener && !m_pListener->OnCaptureLostHook(this, mouse))
        m_pListener->OnEndEdit(this);
    return true;
}

// ---------------------------------------------------------------- text switch

CVQ6CtrlTextSwitch::CVQ6CtrlTextSwitch() = default;

bool CVQ6CtrlTextSwitch::Create(const VQ6TextSwitchParam* param, int32_t kind, int32_t index)
{
    if (!param)
        return false;
    // The fields are copied before the base Create, so they stay set even if it fails.
    m_highlightColour = param->highlightColour;
    m_labelColour = param->labelColour;
    m_iHAlign = param->hAlign;
    m_iVAlign = param->vAlign;
    m_iXOffset = param->xOffset;
    m_iYOffset = param->yOffset;
    return CTgxCtrlTextSwitch::Create(param, kind, index);
}

void CVQ6CtrlTextSwitch::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    VQ6::DrawMarginBackground(ctx, this, m_pBackground, m_iBgX, m_iBgY);
    const int32_t srcY = CurrentFrame() * m_rect.Height();
    if (m_bEnabled || m_bDisabledFrame)
        ctx->DrawBitmap(m_rect, m_pStrip, 0, srcY);
    else
        ctx->DrawBitmapAlpha(m_rect, m_pStrip, m_fDisabledOpacity, 0, srcY);
    // The label goes over the strip, and the focus frame goes over both.
    DrawLabel(ctx);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

int32_t CVQ6CtrlTextSwitch::LabelDrawSize() const
{
    // A non-finite size counts as 0. Example: 19.7 truncates to 19, times 0.8 is 15.2, which
    // truncates to 15.
    const float size = std::isfinite(m_fLabelSize) ? std::clamp(m_fLabelSize, 0.0f, 1000.0f) : 0.0f;
    return static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(size)) * 0.8f);
}

uint32_t CVQ6CtrlTextSwitch::LabelColour() const
{
    // The label is highlighted while pressed or for any nonzero value. While disabled, only its
    // alpha is faded.
    uint32_t colour = (IsPressed() || GetValue() != 0) ? m_highlightColour : m_labelColour;
    if (!m_bEnabled)
        colour = Faded(colour, m_fDisabledOpacity);
    return colour;
}

void CVQ6CtrlTextSwitch::DrawLabel(CTgxDrawContext* ctx)
{
    if (!ctx)
        return;
    const auto* text = static_cast<const char*>(GetText());
    // A null text draws an empty label.
    const std::string label = text ? text : "";
    const auto size = static_cast<float>(LabelDrawSize());
    int32_t measured[2] = {0, 0};
    ctx->MeasureText(measured, label, m_labelFont, size, false);
    const int32_t tw = measured[0];
    const int32_t th = measured[1];
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    int32_t x = 0;
    switch (m_iHAlign)
    {
    case 0: x = m_iXOffset; break;
    // Example: width 100, text width 40, offset 2 gives x = 32. Alignments other than 0 to 2 leave
    // the label at 0.
    case 1: x = (w - tw) / 2 + m_iXOffset; break;
    case 2: x = w - m_iXOffset - tw; break;
    default: break;
    }
    int32_t y = 0;
    switch (m_iVAlign)
    {
    case 0: y = m_iYOffset; break;
    case 1: y = (h - th) / 2 + m_iYOffset; break;
    case 2: y = h - m_iYOffset - th; break;
    default: break;
    }
    // A negative x is moved to 1, not 0.
    if (x < 0)
        x = 1;
    if (y < 0)
        y = 0;
    ctx->DrawTextAt(static_cast<float>(m_rect.left + x), static_cast<float>(m_rect.top + y), label, m_labelFont,
                    size, LabelColour());
}

void CVQ6CtrlTextSwitch::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bCreated || !m_bVisible || m_focusFrameColour == 0 || m_iCornerUnits <= 0)
        return;
    // The field's corner units and frame offsets become a bracket, so the arm counts units of 4
    // pixels.
    const VQ6CornerBracket bracket{m_iCornerUnits, m_iFrameLeft, m_iFrameTop, m_iFrameRight, m_iFrameBottom};
    VQ6::DrawCornerBracket(ctx, m_rect, bracket, m_focusFrameColour);
}

bool CVQ6CtrlTextSwitch::OnKeyDown(int32_t key, int32_t, int32_t)
{
    if (!m_bEnabled || tgx_ctrl::HoldsCapture(this))
        return false;
    int32_t step = 0;
    switch (key)
    {
    case kTgxKeyEscape:
        VQ6::DropKeyFocusOnEsc(this);
        return true;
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
    // Only the direction is sent, as OnNotify with ±1; the listener works out the new value.
    if (m_pListener)
        m_pListener->OnNotify(this, 0, step, nullptr);
    return true;
}

bool CVQ6CtrlTextSwitch::OnDragEnter(void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*)
{
    // Entering and leaving always answer true; only drag-over asks the listener.
    return true;
}

bool CVQ6CtrlTextSwitch::OnDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                                    int32_t* effect)
{
    // Without a listener, drag-over answers false.
    return m_pListener && m_pListener->OnDragOverHook(this, token, data, x, y, modifiers, effect);
}

bool CVQ6CtrlTextSwitch::OnDragLeave(void*)
{
    return true;
}

bool CVQ6CtrlTextSwitch::OnDrop(void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*)
{
    // A drop answers true without passing the data anywhere.
    return true;
}

}  // namespace trov::z7163
