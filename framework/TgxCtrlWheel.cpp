/*
 * Implements three bitmap controls: a vertically dragged wheel drawn as one frame of a strip, a
 * horizontal fader whose knob bitmap slides over a track, and a decibel level meter. The two input
 * controls do not store what the user drags; they send values to the listener through
 * OnValueChanged, framed by OnBeginEdit and OnEndEdit. The controls redraw only after SetValue or
 * SetLevel is called. A press takes the mouse capture, moves are ignored unless this control holds
 * it, and release or loss of capture ends the gesture. The meter only rises in SetLevel and falls
 * in Tick.
 */
#include "framework/TgxCtrlWheel.h"

#include <cmath>

#include "framework/TgxBmp.h"
#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"

// ---------------------------------------------------------------- wheel

CTgxCtrlWheel::CTgxCtrlWheel() = default;

bool CTgxCtrlWheel::Create(const TgxWheelParam* param, int32_t kind, int32_t index)
{
    if (!param || !param->strip)
        return false;
    m_param = *param;
    // Frames are at least 1, so the default height below (strip height / frames) and FrameOf never
    // divide by zero.
    m_param.frames = std::max(m_param.frames, 1);
    const int32_t w = m_param.w ? m_param.w : m_param.strip->GetWidth();
    const int32_t h = m_param.h ? m_param.h : m_param.strip->GetHeight() / m_param.frames;
    m_rect.Set(m_param.x, m_param.y, m_param.x + w, m_param.y + h);
    m_outerRect = m_rect;
    SetMin(m_param.min, true);
    SetMax(m_param.max, true);
    // Re-clamps whatever value the control already had into the new range, since SetMin and SetMax
    // are called with it unchanged.
    m_iValue = tgx_ctrl::Clamp(m_iValue, m_iMin, m_iMax);
    m_iKind = kind;
    m_iIndex = index;
    m_bNeedsDraw = 1;
    m_bEnabled = 1;
    m_bCreated = 1;
    return true;
}

bool CTgxCtrlWheel::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    tgx_ctrl::ClearGlobalKeyFocus();
    if (m_pListener)
        m_pListener->OnBeginEdit(this);
    int32_t def = 0;
    // Ctrl+click resets to the listener's default only when QueryDefaultValue returns true; the
    // drag still starts afterwards, from that new value.
    if ((modifiers & kTgxModCtrl) && m_pListener && m_pListener->QueryDefaultValue(this, &def))
    {
        SetValue(def, true);
        m_pListener->OnValueChanged(this, m_iValue);
    }
    m_lastPoint.Set(x, y);
    // The drag counts from the current value. m_iLastReported stops the first move from reporting
    // a value the listener already has.
    m_iAccumulator = m_iValue;
    m_iLastReported = m_iValue;
    tgx_ctrl::Capture(this);
    ApplyCursor();
    return true;
}

bool CTgxCtrlWheel::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlWheel::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (tgx_ctrl::HoldsCapture(this))
        tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlWheel::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    if (!tgx_ctrl::HoldsCapture(this))
        return true;
    // Shift gives a fine step of 1; otherwise the block's step, forced to at least 1 so the modulo
    // below never divides by zero.
    const int64_t step = (modifiers & kTgxModShift) ? 1 : std::max(m_param.step, 1);
    // Screen y grows downward, so moving the pointer up gives a positive dy and raises the value.
    const int64_t dy = int64_t(m_lastPoint.y) - y;
    if (dy != 0)
    {
        // Before stepping, the accumulator is snapped to the step grid on the side of the motion.
        // Example: step 4, accumulator 10 (rem 2). Moving up one pixel snaps to 8, then adds 4 to
        // give 12. Moving down snaps to 12, then subtracts 4 to give 8.
        const int64_t rem = m_iAccumulator % step;
        if (rem != 0)
            m_iAccumulator = dy < 0 ? m_iAccumulator - rem + step : m_iAccumulator - rem;
        // The accumulator is saturated, not clamped to the range. A drag past an end keeps
        // counting, so the pointer must come back that far before the reported value leaves the
        // end.
        m_iAccumulator = tgx_ctrl::Saturate(m_iAccumulator + dy * step);
        const int32_t v = tgx_ctrl::Clamp(m_iAccumulator, m_iMin, m_iMax);
        // The control's own value is not set here; only a changed, clamped value goes to the
        // listener.
        if (v != m_iLastReported)
        {
            m_iLastReported = v;
            if (m_pListener)
                m_pListener->OnValueChanged(this, v);
        }
    }
    m_lastPoint.Set(x, y);
    return true;
}

bool CTgxCtrlWheel::OnMouseWheel(CTgxMouse*, int32_t, int32_t, int32_t axis, int32_t delta, int32_t modifiers)
{
    // A wheel that springs back has no place to stay: the mouse wheel leaves it alone.
    if (axis != 1 || m_param.springBack || tgx_ctrl::HoldsCapture(this))
        return tgx_ctrl::HoldsCapture(this);
    const int64_t step = (modifiers & kTgxModShift) ? 1 : std::max(m_param.step, 1);
    // One gesture per event: the listener gets a begin, the new clamped value and an end, but only
    // if the value actually changes.
    const int32_t v = tgx_ctrl::Clamp(int64_t(m_iValue) + tgx_ctrl::Notches(delta) * step, m_iMin, m_iMax);
    if (v != m_iValue && m_pListener)
    {
        m_pListener->OnBeginEdit(this);
        m_pListener->OnValueChanged(this, v);
        m_pListener->OnEndEdit(this);
    }
    return true;
}

bool CTgxCtrlWheel::OnCaptureLost(CTgxMouse*)
{
    if (m_pListener)
    {
        // A spring-back wheel reports its rest value before the edit is closed, so the listener's
        // final value is the rest value.
        if (m_param.springBack)
            m_pListener->OnValueChanged(this, m_param.restValue);
        m_pListener->OnEndEdit(this);
    }
    return true;
}

void CTgxCtrlWheel::Destroy()
{
    m_bCreated = 0;
    CTgxControl::Destroy();
}

void CTgxCtrlWheel::SetValue(int32_t value, bool redraw)
{
    value = tgx_ctrl::Clamp(value, m_iMin, m_iMax);
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlWheel::SetInverted(int32_t inverted)
{
    m_iInverted = inverted;
    SetNeedsDraw(true);
}

void CTgxCtrlWheel::SetVisibleHeight(int32_t px)
{
    m_iVisibleHeight = px;
    SetNeedsDraw(true);
}

// Maps value to frame index proportionally over min..max. Example: range 0..127, 64 frames, span
// 128. Value 127 gives 127*64/128 = 63, the last frame. Inverted, value 127 becomes 0 and gives
// frame 0.
int32_t CTgxCtrlWheel::FrameOf(int32_t value) const
{
    // Inverted, the range runs the other way: max shows frame 0.
    const int64_t v = m_iInverted ? int64_t(m_iMax) + m_iMin - value : value;
    const int64_t span = int64_t(m_iMax) - m_iMin + 1;
    // A span of zero or less, with max below min, always shows frame 0.
    if (span <= 0)
        return 0;
    return tgx_ctrl::Clamp((v - m_iMin) * m_param.frames / span, 0, m_param.frames - 1);
}

void CTgxCtrlWheel::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    // g is the number of rows drawn: the whole frame when the visible height is negative, else at
    // most the frame height.
    const int32_t g = m_iVisibleHeight < 0 ? h : std::min(m_iVisibleHeight, h);
    ctx->ClearRect(m_rect.left, m_rect.top, w, g);
    if (m_param.background)
    {
        ctx->DrawBitmap(m_rect.left, m_rect.top, w, g, m_param.background, m_param.bgX, m_param.bgY);
    }
    else
    {
        // Without a background bitmap the visible area is filled opaque black, so frames with
        // transparent pixels do not show what was drawn before.
        ctx->SetFillColour(0xFF000000u);
        ctx->FillRect(m_rect.left, m_rect.top, w, g);
    }
    // Source y uses the full frame height h even when only g rows are drawn, so the cut keeps each
    // frame's top rows.
    ctx->DrawBitmap(m_rect.left, m_rect.top, w, g, m_param.strip, 0, FrameOf(m_iValue) * h);
}

// ---------------------------------------------------------------- fader

CTgxCtrlHorizontalFader::CTgxCtrlHorizontalFader() = default;

bool CTgxCtrlHorizontalFader::Create(const TgxHorizontalFaderParam* param, int32_t kind, int32_t index)
{
    if (!param || !param->knob)
        return false;
    m_param = *param;
    const int32_t bw = m_param.knob->GetWidth();
    const int32_t bh = m_param.knob->GetHeight();
    if (!m_param.knobW)
        m_param.knobW = bw;
    if (!m_param.knobH)
        m_param.knobH = bh;
    // With knobW and knobH defaulted to the bitmap size, the control is exactly extraW by extraH.
    m_rect.Set(m_param.x, m_param.y, m_param.x + bw + m_param.extraW - m_param.knobW,
               m_param.y + bh + m_param.extraH - m_param.knobH);
    m_outerRect = m_rect;
    SetMin(m_param.min, true);
    SetMax(m_param.max, true);
    m_iValue = tgx_ctrl::Clamp(m_param.initial, m_iMin, m_iMax);
    m_iKnobOffset = OffsetOf(m_iValue);
    m_bDragging = 0;
    m_bEditing = false;
    m_iKind = kind;
    m_iIndex = index;
    m_bNeedsDraw = 1;
    m_bEnabled = 1;
    m_bCreated = 1;
    return true;
}

// Knob offset runs from 0 at min to about travel - knobW at max. Example: travel 100, knobW 20,
// range 0..80 (span 81). Value 40 gives 81*40/81 = 40 px; value 80 gives 80 px.
int32_t CTgxCtrlHorizontalFader::OffsetOf(int32_t value) const
{
    const int64_t span = int64_t(m_iMax) - m_iMin + 1;
    if (span <= 0)
        return 0;
    return tgx_ctrl::Clamp((int64_t(m_param.travel) - m_param.knobW + 1) * (int64_t(value) - m_iMin) / span,
                           INT32_MIN, INT32_MAX);
}

void CTgxCtrlHorizontalFader::Report(int64_t value)
{
    // The drag value may run outside the range; only its clamped form reaches the listener.
    if (m_pListener)
        m_pListener->OnValueChanged(this, tgx_ctrl::Clamp(value, m_iMin, m_iMax));
}

bool CTgxCtrlHorizontalFader::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    tgx_ctrl::ClearGlobalKeyFocus();
    tgx_ctrl::Capture(this);
    // A press outside the knob's rows still takes the capture, but starts no drag and no edit;
    // OnLButtonUp then just releases it.
    if (y < m_param.knobY || y >= int64_t(m_param.knobY) + m_param.knobH)
    {
        m_bDragging = 0;
        return true;
    }
    if (m_pListener)
    {
        m_pListener->OnBeginEdit(this);
        // m_bEditing is set only when a listener got OnBeginEdit, so OnLButtonUp sends OnEndEdit
        // only for a gesture that began.
        m_bEditing = true;
    }
    int32_t def = 0;
    if ((modifiers & kTgxModCtrl) && m_pListener && m_pListener->QueryDefaultValue(this, &def))
    {
        SetValue(def, true);
        m_pListener->OnValueChanged(this, m_iValue);
        m_pListener->OnEndEdit(this);
        m_bEditing = false;
        tgx_ctrl::ReleaseCapture();
        return true;
    }
    int64_t value = m_iValue;
    const int64_t gripLeft = int64_t(m_param.knobX) + m_iKnobOffset;
    const int64_t usable = int64_t(m_param.travel) - m_param.knobW;
    // Beside the grip: the grip's centre goes under the pointer (a fader
    // without travel beside its grip keeps its value).
    if ((x < gripLeft || x >= gripLeft + m_param.knobW) && usable > 0)
        value = m_iMin + (int64_t(m_iMax) - m_iMin) * (int64_t(x) - m_param.knobW / 2 - m_param.knobX) / usable;
    // The drag value starts from the jumped or current value. m_iLastX anchors the next move's
    // pixel delta.
    m_iDragValue = tgx_ctrl::Saturate(value);
    Report(m_iDragValue);
    m_iLastX = x;
    m_bDragging = 1;
    return true;
}

bool CTgxCtrlHorizontalFader::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlHorizontalFader::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    if (!tgx_ctrl::HoldsCapture(this) || !m_bDragging)
        return true;
    const int64_t step = (modifiers & kTgxModShift) ? m_param.fineStep : m_param.step;
    // Each pixel right adds one step and each pixel left subtracts one. Like the wheel, the
    // unclamped drag value can overshoot the range.
    m_iDragValue = tgx_ctrl::Saturate(m_iDragValue - (int64_t(m_iLastX) - x) * step);
    Report(m_iDragValue);
    m_iLastX = x;
    return true;
}

bool CTgxCtrlHorizontalFader::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (!tgx_ctrl::HoldsCapture(this))
        return false;
    // Only a gesture that began ends: a press beside the knob's row began none.
    if (m_bEditing && m_pListener)
        m_pListener->OnEndEdit(this);
    m_bEditing = false;
    m_bDragging = 0;
    tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlHorizontalFader::OnMouseWheel(CTgxMouse*, int32_t, int32_t, int32_t axis, int32_t delta,
                                           int32_t modifiers)
{
    if (axis != 1 || tgx_ctrl::HoldsCapture(this))
        return tgx_ctrl::HoldsCapture(this);
    // The fader takes the steps as given, with no floor of 1, so a step of 0 leaves the value
    // unchanged.
    const int64_t step = (modifiers & kTgxModShift) ? m_param.fineStep : m_param.step;
    const int32_t v = tgx_ctrl::Clamp(int64_t(m_iValue) + tgx_ctrl::Notches(delta) * step, m_iMin, m_iMax);
    if (v != m_iValue && m_pListener)
    {
        m_pListener->OnBeginEdit(this);
        m_pListener->OnValueChanged(this, v);
        m_pListener->OnEndEdit(this);
    }
    return true;
}

void CTgxCtrlHorizontalFader::Destroy()
{
    // Clearing the params nulls the knob pointer, so Draw does nothing after Destroy.
    m_param = TgxHorizontalFaderParam{};
    m_bCreated = 0;
    CTgxControl::Destroy();
}

void CTgxCtrlHorizontalFader::SetValue(int32_t value, bool redraw)
{
    value = tgx_ctrl::Clamp(value, m_iMin, m_iMax);
    if (value == m_iValue)
        return;
    m_iValue = value;
    // The knob offset is recomputed only on a real change, because the equal-value case returns
    // first.
    m_iKnobOffset = OffsetOf(value);
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlHorizontalFader::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible || !m_param.knob)
        return;
    const int32_t bw = m_param.knob->GetWidth();
    const int32_t bh = m_param.knob->GetHeight();
    if (m_param.background)
        ctx->DrawBitmap(m_rect.left, m_rect.top, bw + m_rect.Width() - m_param.knobW,
                        bh + m_rect.Height() - m_param.knobH, m_param.background, m_param.bgX, m_param.bgY);
    else
        ctx->ClearRect(m_rect);
    // The knob is placed relative to the control at knobX plus the current offset and knobY.
    ctx->DrawBitmap(m_rect.left + m_param.knobX + m_iKnobOffset, m_rect.top + m_param.knobY, bw, bh, m_param.knob,
                    0, 0);
}

// ---------------------------------------------------------------- level meter

CTgxCtrlHorizontalVuMeter::CTgxCtrlHorizontalVuMeter() = default;

bool CTgxCtrlHorizontalVuMeter::Create(const TgxVuMeterParam* param, int32_t kind, int32_t index)
{
    if (!param || !param->meter)
        return false;
    m_param = *param;
    if (!m_param.w)
        m_param.w = m_param.meter->GetWidth();
    if (!m_param.h)
        m_param.h = m_param.meter->GetHeight();
    // A range that is not one keeps the meter dark rather than dividing by it.
    if (!std::isfinite(m_param.minDb))
        m_param.minDb = -40.0f;
    if (!std::isfinite(m_param.maxDb) || m_param.maxDb < m_param.minDb)
        m_param.maxDb = m_param.minDb;
    if (!std::isfinite(m_param.decayDbPerSecond))
        m_param.decayDbPerSecond = 0.0f;
    m_rect.Set(m_param.x, m_param.y, m_param.x + m_param.w, m_param.y + m_param.h);
    m_outerRect = m_rect;
    SetFloatMin(m_param.minDb, false);
    SetFloatMax(m_param.maxDb, false);
    // Level and peak both start at the floor, with no peak hold running.
    m_fValue = m_fPeak = m_param.minDb;
    m_iHoldMs = 0;
    m_iKind = kind;
    m_iIndex = index;
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CTgxCtrlHorizontalVuMeter::SetLevel(float x, bool redraw)
{
    if (m_param.inputIsDb == 0.0f)
        x = 10.0f * std::log10(x * x);
    if (std::isnan(x))
        return;
    float level = std::max(x, m_fValue);  // the level only rises here
    level = std::clamp(level, m_param.minDb, m_param.maxDb);
    // Reaching the peak again, even an equal level, restarts the hold, so a steady level keeps its
    // marker lit.
    if (level >= m_fPeak)
    {
        m_iHoldMs = m_param.holdMs;
        m_fPeak = level;
    }
    if (level != m_fValue)
    {
        m_fValue = level;
        if (redraw)
            SetNeedsDraw(true);
    }
}

void CTgxCtrlHorizontalVuMeter::Tick(int32_t elapsedMs)
{
    if (m_iHoldMs > 0)
    {
        // The hold counts down by elapsed time. When it expires, the marker drops to the floor and
        // Draw stops showing it.
        m_iHoldMs -= elapsedMs;
        if (m_iHoldMs <= 0)
        {
            m_fPeak = m_param.minDb;
            m_iHoldMs = 0;
            SetNeedsDraw(true);
        }
    }
    // Linear fall with a floor at minDb. Example: 20 dB/s over 50 ms lowers the level by 1 dB.
    const float level =
        std::max(m_param.minDb, m_fValue - static_cast<float>(elapsedMs) * 0.001f * m_param.decayDbPerSecond);
    if (level != m_fValue)
    {
        m_fValue = level;
        SetNeedsDraw(true);
    }
    CTgxControl::Tick(elapsedMs);
}

bool CTgxCtrlHorizontalVuMeter::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    tgx_ctrl::ClearGlobalKeyFocus();
    // The meter takes the capture and frames a gesture for the listener, but a click never changes
    // its level.
    tgx_ctrl::Capture(this);
    if (m_pListener)
        m_pListener->OnBeginEdit(this);
    return true;
}

bool CTgxCtrlHorizontalVuMeter::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlHorizontalVuMeter::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (tgx_ctrl::HoldsCapture(this))
    {
        if (m_pListener)
            m_pListener->OnEndEdit(this);
        tgx_ctrl::ReleaseCapture();
    }
    return true;
}

void CTgxCtrlHorizontalVuMeter::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    ctx->ClearRect(m_rect.left, m_rect.top, w, h);
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
    const float range = m_param.maxDb - m_param.minDb;
    if (!(range > 0.0f))
        return;
    // Lit width is the level's fraction of the range times the width. Example: -40..0 dB, level
    // -10, width 200 gives 150 px of the fully lit meter.
    const auto lit = static_cast<int32_t>((m_fValue - m_param.minDb) / range * static_cast<float>(w));
    ctx->DrawBitmap(m_rect.left, m_rect.top, lit, h, m_param.meter, 0, 0);
    if (m_iHoldMs >= 1)
    {
        // The peak marker is one pixel column copied from the meter bitmap at p - 1. Example: peak
        // -6 dB, width 200, range 40 gives p 170, column 169. It is drawn only while the hold
        // runs.
        const auto p = static_cast<int32_t>(static_cast<float>(w) * (m_fPeak - m_param.minDb) / range);
        if (p > 0)
            ctx->DrawBitmap(m_rect.left + p - 1, m_rect.top, 1, h, m_param.meter, p - 1, 0);
    }
}
