/*
 * Turns presses, drags and wheel notches on strip-drawn knobs into values sent to the listener
 * through OnValueChanged, while the shown value changes only through SetValue. Each press reads
 * the process-wide knob mode, stores its start in m_lastPoint, m_iAccumulator and m_iLastReported,
 * captures the mouse and sends OnBeginEdit. Moves then work from that state until the capture is
 * lost, which sends OnEndEdit. Circular modes share the arc mapping of TgxArcPosition and the
 * angle helpers ClockAngle and UnwrapAngle. Drawing picks the strip frame or row from the current
 * value.
 */
#include "framework/TgxCtrlKnob.h"

#include <atomic>
#include <cmath>

#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"
#include "framework/TgxUtil.h"

namespace {

// A full turn in radians; UnwrapAngle adds or takes it away when the pointer crosses the wrap of
// ClockAngle.
constexpr float kTwoPi = 6.2831853f;
// One turn of 300 degrees covers the range in relative circular mode.
constexpr float kRelativeTurn = 5.235988f;

// Read with relaxed order: each press takes whatever mode was stored last, and nothing else
// depends on the order of the store. Starts at 2, linear dragging.
std::atomic<int32_t> g_knobMode{2};

// The clockwise angle from 12 o'clock of a point about the centre (cx, cy).
float ClockAngle(int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    // The arguments are swapped and y is reversed against the usual atan2, so 0 is straight up and
    // angles grow clockwise on screen, where y points down. The result jumps between +pi and -pi
    // at 6 o'clock. Example: a point right of the centre gives pi/2.
    return std::atan2(static_cast<float>(x - cx), static_cast<float>(cy - y));
}

// B moved by a whole turn where the pointer crossed 6 o'clock between the two
// points: the cross product tells the way it turned.
float UnwrapAngle(float a, float b, int32_t lastX, int32_t lastY, int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    // The z of the cross product of the vectors from the centre to the last and the new point, in
    // 64 bits so large coordinates cannot overflow. Positive is a clockwise turn on screen and
    // negative a counter-clockwise one; zero, a move along one line through the centre, changes
    // nothing.
    const int64_t r = int64_t(cx - x) * (lastY - cy) - int64_t(cx - lastX) * (y - cy);
    if (r < 0 && a < b)
        b -= kTwoPi;
    // Example: clockwise from a = 2.9, near 5 o'clock, to b = -2.9, near 7 o'clock, gives b =
    // 3.38, a turn of 0.48 rather than -5.8.
    if (r >= 1 && a > b)
        b += kTwoPi;
    return b;
}

}  // namespace

int32_t TgxGetKnobMode()
{
    return g_knobMode.load(std::memory_order_relaxed);
}

void TgxSetKnobMode(int32_t mode)
{
    g_knobMode.store(mode, std::memory_order_relaxed);
}

float TgxArcPosition(int32_t x, int32_t y, int32_t w, int32_t h, float start, float sweep)
{
    // In double, so that points on the arc's marks (straight above the centre
    // is half way along the default arc) land on them after the rounding to float.
    constexpr double kTurn = 6.283185307179586;
    // Counter-clockwise angle from the positive x axis, with y reversed because screen y grows
    // downward; it is then brought into one turn and taken relative to the start.
    double theta = std::atan2(double(h / 2 - y), double(x - w / 2));
    if (theta < 0.0)
        theta += kTurn;
    theta -= start;
    const double s = sweep;
    // Half of the gap outside the arc: a point up to this far past the start reads 0, and up to
    // this far past the end reads 1.
    const double deadZone = (kTurn - std::fabs(s)) / 2.0;
    // The angle from the end of the arc (negative sweep) or from its start,
    // brought into one turn.
    if (s < 0.0)
        theta -= s;
    // Worked for the knob's default arc, start 246 and sweep -312 degrees. A point straight above
    // is at 90, so theta is -156, then 156 once the sweep is taken off. m is 156 and the dead zone
    // 24, so 156 / -312 + 1 gives 0.5.
    double m = std::fmod(theta, kTurn);
    if (m < 0.0)
        m += kTurn;
    if (s < 0.0)
    {
        // With a negative sweep m counts from the end toward the start: 0 .. -s lies on the arc,
        // the next dead zone lies past the start, and the rest lies past the end.
        if (m > deadZone - s)
            return 1.0f;
        if (m > -s)
            return 0.0f;
        return static_cast<float>(m / s + 1.0);
    }
    // With a positive sweep m counts from the start. A zero sweep gives 0 in the far half of the
    // gap and 1 everywhere else.
    if (m > deadZone + s)
        return 0.0f;
    if (m > s || s == 0.0)
        return 1.0f;
    return static_cast<float>(m / s);
}

// ---------------------------------------------------------------- knob

CTgxCtrlKnob::CTgxCtrlKnob() = default;

bool CTgxCtrlKnob::Create(const TgxKnobParam* param, int32_t kind, int32_t index)
{
    if (!param || !param->strip)
        return false;
    m_param = *param;
    // At least one frame, so the default height below never divides by zero.
    m_param.frames = std::max(m_param.frames, 1);
    const int32_t w = m_param.w ? m_param.w : m_param.strip->GetWidth();
    // A width or height of 0 takes the strip's width or one frame's height, so the control is one
    // frame in size.
    m_iFrameHeight = m_param.h ? m_param.h : m_param.strip->GetHeight() / m_param.frames;
    m_rect.Set(m_param.x, m_param.y, m_param.x + w, m_param.y + m_iFrameHeight);
    m_outerRect = m_rect;
    SetMin(m_param.min, true);
    SetMax(m_param.max, true);
    // A value kept from before is brought into the new range. m_bVisible is not set here.
    m_iValue = tgx_ctrl::Clamp(m_iValue, m_iMin, m_iMax);
    m_iKind = kind;
    m_iIndex = index;
    m_bCreated = 1;
    m_bEnabled = 1;
    m_bNeedsDraw = 1;
    return true;
}

float CTgxCtrlKnob::AngleToValue(int32_t x, int32_t y) const
{
    return TgxArcPosition(x, y, m_rect.Width(), m_rect.Height(), m_fArcStart, m_fArcSweep);
}

int32_t CTgxCtrlKnob::FrameOf(int32_t value) const
{
    // Example with 11 frames and range 0..100: 50 gives 0.5 * 11 - 0.1 = 5.4, frame 5. 100 gives
    // 10.9, frame 10, and 0 gives -0.1, frame 0.
    const int32_t frames = m_param.frames;
    // A single frame or an empty or reversed range shows frame 0, which also keeps the divisions
    // below away from zero.
    if (frames <= 1 || m_iMax <= m_iMin)
        return 0;
    const double fraction = double(int64_t(value) - m_iMin) / double(int64_t(m_iMax) - m_iMin);
    const double f = fraction * frames - 1.0 / (frames - 1);
    // Written as !(f > 0) so that a NaN from the arithmetic also lands on frame 0.
    if (!(f > 0.0))
        return 0;
    return std::min(static_cast<int32_t>(std::min(f, double(frames))), frames - 1);
}

int32_t CTgxCtrlKnob::PressMode(int32_t modifiers)
{
    // Alt turns linear (2) into absolute circular (0), and either circular mode into linear, for
    // this press only.
    const int32_t mode = TgxGetKnobMode();
    if (modifiers & kTgxModAlt)
        return mode == 2 ? 0 : 2;
    return mode;
}

void CTgxCtrlKnob::Report(int32_t value)
{
    // Remembered so that moves report only values that differ from the last one sent, whether or
    // not a listener is set.
    m_iLastReported = value;
    if (m_pListener)
        m_pListener->OnValueChanged(this, value);
}

bool CTgxCtrlKnob::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    // A listener hook that returns true takes the whole press: no capture and no OnBeginEdit.
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    // Ctrl+click: the default is shown and reported, and the drag goes on from it.
    int32_t def = 0;
    // The default applies only when Ctrl is held and the listener supplies one; SetValue clamps it
    // to the range.
    const bool defaulted =
        (modifiers & kTgxModCtrl) && m_pListener && m_pListener->QueryDefaultValue(this, &def);
    if (defaulted)
        SetValue(def, true);
    m_lastPoint.Set(x, y);
    // The drag state starts from the value, which after a Ctrl+click is already the default.
    m_iAccumulator = m_iValue;
    m_iLastReported = m_iValue;
    m_iDragMode = PressMode(modifiers);
    if (m_pListener)
        m_pListener->OnBeginEdit(this);
    if (defaulted)
    {
        // The arc position is set from the value so that a later absolute-circular move compares
        // against it. An empty range gives 0.
        m_fPosition = m_iMax > m_iMin ? float(double(int64_t(m_iValue) - m_iMin) / double(int64_t(m_iMax) - m_iMin))
                                      : 0.0f;
        Report(m_iValue);
    }
    else if (m_iDragMode == 0)
    {
        // In absolute circular mode the value jumps to the pressed point. Example for range 0..127
        // at position 0.5: 0 + trunc(127 * 0.5) = 63.
        m_fPosition = AngleToValue(x, y);
        Report(tgx_ctrl::Clamp(m_iMin + int64_t((double(m_iMax) - m_iMin) * m_fPosition), m_iMin, m_iMax));
    }
    else if (m_iDragMode != 1)
    {
        // Linear mode reports the unchanged value at once. Relative circular mode reports nothing
        // until the first turn.
        Report(m_iValue);
    }
    // The capture sends later moves and the release here even outside the control. Key focus is
    // cleared for the gesture.
    tgx_ctrl::Capture(this);
    ApplyCursor();
    tgx_ctrl::ClearGlobalKeyFocus();
    return true;
}

bool CTgxCtrlKnob::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnDoubleClickHook(this, x, y, modifiers))
        return true;
    // Without a consuming hook, a double-click starts a gesture just as a press does.
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlKnob::OnLButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseUpHook(this, x, y, modifiers))
        return true;
    // Releasing the capture ends the gesture; OnEndEdit is sent from OnCaptureLost, not here.
    if (tgx_ctrl::HoldsCapture(this))
        tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlKnob::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    // The right button is only offered to the listener; its answer is ignored and the press is
    // always taken.
    if (m_pListener)
        m_pListener->OnRightDownHook(this, x, y, modifiers);
    return true;
}

bool CTgxCtrlKnob::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    // Moves without the capture are taken but change nothing.
    if (!tgx_ctrl::HoldsCapture(this))
        return true;
    // In 64 bits so that max - min cannot overflow.
    const int64_t range = int64_t(m_iMax) - m_iMin;
    if (m_iDragMode == 0)
    {
        // A jump of more than half the arc is a pass through the gap: the
        // value stays at the end it left from.
        float g = AngleToValue(x, y);
        // Example: after position 0.95, a read of 0.05 is a jump of 0.9. g stays 1, and
        // m_fPosition keeps 0.95 until the pointer comes back within half the arc.
        if (m_fPosition - g > 0.5f)
            g = 1.0f;
        else if (g - m_fPosition > 0.5f)
            g = 0.0f;
        else
            m_fPosition = g;
        const int32_t v = tgx_ctrl::Clamp(m_iMin + int64_t(double(range) * g), m_iMin, m_iMax);
        if (v != m_iLastReported)
            Report(v);
    }
    else if (m_iDragMode == 1)
    {
        const int32_t cx = m_rect.Width() / 2;
        const int32_t cy = m_rect.Height() / 2;
        // Both angles are taken about the control's centre, and b is unwrapped so that a turn
        // across 6 o'clock stays small.
        const float a = ClockAngle(m_lastPoint.x, m_lastPoint.y, cx, cy);
        const float b = UnwrapAngle(a, ClockAngle(x, y, cx, cy), m_lastPoint.x, m_lastPoint.y, x, y, cx, cy);
        // One kRelativeTurn of turning moves the value across the whole range. Example: range
        // 0..100 and a clockwise turn of 30 degrees (0.5236 rad) give trunc(100 * 0.5236 / 5.236)
        // = 10.
        const auto d = static_cast<int64_t>(double(range) * (b / kRelativeTurn - a / kRelativeTurn));
        // The running total in m_iAccumulator is not clamped to min..max here; only the reported
        // value is.
        const int64_t n = tgx_ctrl::Saturate(m_iAccumulator + d);
        // The last point moves only with the value, so slow turns add up.
        if (n != m_iAccumulator)
        {
            m_lastPoint.Set(x, y);
            m_iAccumulator = n;
            const int32_t v = tgx_ctrl::Clamp(n, m_iMin, m_iMax);
            if (v != m_iLastReported)
                Report(v);
        }
    }
    else
    {
        // Shift forces steps of 1, and a step below 1 counts as 1.
        const int64_t step = (modifiers & kTgxModShift) ? 1 : std::max(m_param.step, 1);
        // Upward moves give a positive dy and raise the value.
        const int64_t dy = int64_t(m_lastPoint.y) - y;
        if (dy != 0)
        {
            // Off the grid of the step (after a Shift drag), the accumulator
            // first snaps to it in the direction of the move.
            const int64_t rem = m_iAccumulator % step;
            // Example with step 5 from 7: one pixel up snaps to 5, then adds 5 to reach 10. One
            // pixel down snaps to 10, then takes 5 to reach 5. Either way the value lands on the
            // next grid point in the move's direction.
            if (rem != 0)
                m_iAccumulator = dy < 0 ? m_iAccumulator - rem + step : m_iAccumulator - rem;
            m_iAccumulator = tgx_ctrl::Saturate(m_iAccumulator + dy * step);
            const int32_t v = tgx_ctrl::Clamp(m_iAccumulator, m_iMin, m_iMax);
            if (v != m_iLastReported)
                Report(v);
        }
        // The last point follows every move, so each pixel counts once.
        m_lastPoint.Set(x, y);
    }
    return true;
}

bool CTgxCtrlKnob::OnMouseWheel(CTgxMouse*, int32_t, int32_t, int32_t axis, int32_t delta, int32_t modifiers)
{
    // Only axis 1 is handled. While this knob holds the capture the wheel is taken but ignored; on
    // other axes the return says whether it holds the capture.
    if (axis != 1 || tgx_ctrl::HoldsCapture(this))
        return tgx_ctrl::HoldsCapture(this);
    const int64_t step = (modifiers & kTgxModShift) ? 1 : std::max(m_param.step, 1);
    // Example with step 4, value 10 and Notches(delta) of 1: 14, clamped to the range.
    const int32_t v = tgx_ctrl::Clamp(int64_t(m_iValue) + tgx_ctrl::Notches(delta) * step, m_iMin, m_iMax);
    // Nothing changes locally: the new value is only reported, inside its own begin and end pair,
    // and without a listener the wheel does nothing.
    if (v != m_iValue && m_pListener)
    {
        m_pListener->OnBeginEdit(this);
        Report(v);
        m_pListener->OnEndEdit(this);
    }
    return true;
}

bool CTgxCtrlKnob::OnCaptureLost(CTgxMouse*)
{
    // Sets cursor 0 and sends OnEndEdit, closing the gesture begun at the press.
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCursor(0);
    if (m_pListener)
        m_pListener->OnEndEdit(this);
    return true;
}

void CTgxCtrlKnob::DrawKnobFrame(CTgxDrawContext* ctx, int32_t x, int32_t y, int32_t w)
{
    // Frames are stacked vertically in the strip; the frame of the current value starts frame *
    // m_iFrameHeight pixels down.
    ctx->DrawBitmap(x, y, w, m_iFrameHeight, m_param.strip, 0, FrameOf(m_iValue) * m_iFrameHeight);
}

void CTgxCtrlKnob::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    // Cleared first, then the background region at (bgX, bgY) and the frame are drawn over it.
    ctx->ClearRect(m_rect);
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
    DrawKnobFrame(ctx, m_rect.left, m_rect.top, m_rect.Width());
}

void CTgxCtrlKnob::SetBackgroundBitmap(CTgxBmp* bitmap, bool redraw)
{
    // A null bitmap removes the background. Without redraw the change shows at the next draw.
    m_param.background = bitmap;
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlKnob::SetValue(int32_t value, bool redraw)
{
    // Clamped before the comparison, so a value equal to the current one after clamping causes no
    // repaint.
    value = tgx_ctrl::Clamp(value, m_iMin, m_iMax);
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetNeedsDraw(true);
}

// ---------------------------------------------------------------- amount knob

CTgxCtrlAmtKnob::CTgxCtrlAmtKnob() = default;

bool CTgxCtrlAmtKnob::Create(const TgxAmtKnobParam* param, int32_t kind, int32_t index)
{
    // The base Create copies the block, sizes the rectangle and sets the range; its failure is
    // traced and passed on.
    if (!CTgxCtrlKnob::Create(param, kind, index))
    {
        TgxTrace("CTgxCtrlAmtKnob::Create - %s\n", "Failed to call CTgxCtrlKnob::Create().");
        return false;
    }
    m_iInsetX = param->insetX;
    m_iInsetY = param->insetY;
    m_iPictureWidth = param->strip->GetWidth();
    // A width or height of 0 took the picture's own size, so the inset is added on both sides to
    // make room for the ring. A given size is kept as it is.
    if (param->w == 0)
        m_rect.right += 2 * m_iInsetX;
    if (param->h == 0)
        m_rect.bottom += 2 * m_iInsetY;
    m_outerRect = m_rect;
    m_ring[0] = m_iMin;
    m_ring[2] = m_iMax;
    // The amount starts empty at the middle of the range, computed in 64 bits so the sum cannot
    // overflow.
    m_ring[1] = m_ring[3] = static_cast<int32_t>((int64_t(m_iMin) + m_iMax) / 2);
    // These colours replace the member defaults for every amount knob at creation.
    m_colourA = 0xFFA8B5ECu;
    m_colourB = 0xFF2965D4u;
    return true;
}

void CTgxCtrlAmtKnob::SetText(const void* data, bool redraw)
{
    // The text path carries ring values; a null pointer changes nothing.
    if (data)
        SetRingValue(static_cast<const int32_t*>(data), redraw);
}

void CTgxCtrlAmtKnob::SetRingValue(const int32_t data[2], bool redraw)
{
    const int32_t which = data[0];
    // Indexes outside 0..3 are ignored, and an unchanged value causes no repaint.
    if (which < 0 || which > 3)
        return;
    if (m_ring[which] == data[1])
        return;
    m_ring[which] = data[1];
    if (redraw)
        SetNeedsDraw(true);
}

int32_t CTgxCtrlAmtKnob::GetRingValue(int32_t which) const
{
    return which >= 0 && which <= 3 ? m_ring[which] : 0;
}

void CTgxCtrlAmtKnob::DrawRing(CTgxDrawContext* ctx)
{
    // An empty range would divide by zero in k below.
    if (m_iMax == m_iMin)
        return;
    const float cx = static_cast<float>(m_rect.left + 30);
    const float cy = static_cast<float>(m_rect.top + 26);
    const auto r = static_cast<float>(m_iRingRadius);
    // Degrees per value unit. Example for range 0..100: min sits at 240 degrees, 50 at 90
    // (straight up) and max at -60.
    const double k = 300.0 / (double(m_iMax) - m_iMin);
    // 240 degrees at the minimum, clockwise through 300 to the maximum.
    auto angle = [&](int32_t v) { return static_cast<float>((240.0 - (double(v) - m_iMin) * k) * 0.017453292); };
    auto arc = [&](uint32_t colour, int32_t a, int32_t b) {
        ctx->SetPenColour(colour);
        // The sweep angle(a) - angle(b) is positive when b is above a, because the angle falls as
        // the value grows.
        ctx->DrawArc(cx, cy, r, angle(a), angle(a) - angle(b));
    };
    ctx->SetPenWidth(static_cast<float>(2 * m_iInsetX));
    // Each arc is drawn over the previous ones, so the amount shows on top of the low..high arc,
    // which shows on top of the full arc.
    arc(m_colourB, 0, m_iMax);
    arc(m_colourA, m_ring[0], m_ring[2]);
    arc(m_colourB, m_ring[1], m_ring[3]);
}

void CTgxCtrlAmtKnob::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    ctx->ClearRect(m_rect);
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
    DrawRing(ctx);
    // The picture is drawn after the ring, at the inset, and in its own width rather than the
    // control's.
    DrawKnobFrame(ctx, m_rect.left + m_iInsetX, m_rect.top + m_iInsetY, m_iPictureWidth);
}

// ---------------------------------------------------------------- select knob

CTgxCtrlSelectKnob::CTgxCtrlSelectKnob() = default;

int32_t CTgxCtrlSelectKnob::PositionToIndex(float fraction, int32_t count, int32_t offset)
{
    // An empty count or a non-finite fraction gives offset itself.
    if (count <= 0 || !std::isfinite(fraction))
        return offset;
    // Example with 5 positions: 0.5 gives 2.5 - 0.1 = 2.4, index 2. 1.0 gives 4.9, index 4, and 0
    // gives -0.1, which truncates to 0. The std::clamp keeps the cast to int64 in range.
    const double p = double(count) * fraction - 1.0 / (2.0 * count);
    return offset + tgx_ctrl::Clamp(static_cast<int64_t>(std::clamp(p, -1.0, double(count))), 0, count - 1);
}

float CTgxCtrlSelectKnob::IndexToPosition(int32_t index, int32_t count, int32_t offset)
{
    if (count <= 1)
        return 0.0f;
    // Example: index 2 of 5 gives 0.5. Indexes out of range are clamped to the ends.
    const int32_t i = tgx_ctrl::Clamp(int64_t(index) - offset, 0, count - 1);
    return static_cast<float>(i) / static_cast<float>(count - 1);
}

bool CTgxCtrlSelectKnob::Create(const TgxSelectKnobParam* param, int32_t kind, int32_t index)
{
    if (!param || !param->strip)
        return false;
    m_param = *param;
    // At least one position keeps the range and default height valid, and at least one pixel per
    // step keeps linear mode's divisor above zero.
    m_param.positions = std::max(m_param.positions, 1);
    m_param.pixelsPerStep = std::max(m_param.pixelsPerStep, 1);
    const int32_t w = m_param.w ? m_param.w : m_param.strip->GetWidth();
    const int32_t h = m_param.h ? m_param.h : m_param.strip->GetHeight() / m_param.positions;
    m_rect.Set(m_param.x, m_param.y, m_param.x + w, m_param.y + h);
    m_outerRect = m_rect;
    SetMin(0, true);
    SetMax(m_param.positions - 1, true);
    m_iValue = tgx_ctrl::Clamp(m_iValue, m_iMin, m_iMax);
    constexpr float kDegToRad = 3.1415927f / 180.0f;
    // Converted from degrees to radians. A non-finite angle becomes 0 and the sweep is held to one
    // turn either way; a zero sweep makes TgxArcPosition read only 0 or 1.
    m_fArcStart = std::isfinite(m_param.startDeg) ? m_param.startDeg * kDegToRad : 0.0f;
    m_fArcSweep = std::isfinite(m_param.sweepDeg) ? std::clamp(m_param.sweepDeg, -360.0f, 360.0f) * kDegToRad : 0.0f;
    m_iKind = kind;
    m_iIndex = index;
    m_bCreated = 1;
    m_bEnabled = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CTgxCtrlSelectKnob::Report(int32_t value)
{
    m_iLastReported = value;
    if (m_pListener)
        m_pListener->OnValueChanged(this, value);
}

bool CTgxCtrlSelectKnob::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    const int32_t positions = m_param.positions;
    m_lastPoint.Set(x, y);
    // Linear mode counts pixels, and starting half a step in puts the value mid-band. Example with
    // 10 pixels per step and value 3: 35. Then 5 pixels up reach 40, index 4, and 6 pixels down
    // reach 29, index 2.
    m_iAccumulator = int64_t(m_param.pixelsPerStep) * m_iValue + m_param.pixelsPerStep / 2;
    m_iLastReported = m_iValue;
    m_iDragMode = TgxGetKnobMode();
    // Alt swaps modes as in CTgxCtrlKnob::PressMode.
    if (modifiers & kTgxModAlt)
        m_iDragMode = m_iDragMode == 2 ? 0 : 2;
    if (m_pListener)
        m_pListener->OnBeginEdit(this);
    if (m_iDragMode == 1)
    {
        // Relative circular mode keeps the last index in the accumulator and starts the position
        // at the value's place. Linear mode reports nothing at the press.
        m_iAccumulator = m_iValue;
        m_fPosition = IndexToPosition(m_iValue, positions, 0);
    }
    else if (m_iDragMode == 0)
    {
        m_fPosition = TgxArcPosition(x, y, m_rect.Width(), m_rect.Height(), m_fArcStart, m_fArcSweep);
        Report(PositionToIndex(m_fPosition, positions, 0));
    }
    tgx_ctrl::Capture(this);
    ApplyCursor();
    tgx_ctrl::ClearGlobalKeyFocus();
    return true;
}

bool CTgxCtrlSelectKnob::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlSelectKnob::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (tgx_ctrl::HoldsCapture(this))
        tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlSelectKnob::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener)
        m_pListener->OnRightDownHook(this, x, y, modifiers);
    return true;
}

bool CTgxCtrlSelectKnob::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    if (!tgx_ctrl::HoldsCapture(this))
        return true;
    const int32_t positions = m_param.positions;
    if (m_iDragMode == 0)
    {
        float g = TgxArcPosition(x, y, m_rect.Width(), m_rect.Height(), m_fArcStart, m_fArcSweep);
        // The same half-arc jump rule as the plain knob.
        if (m_fPosition - g > 0.5f)
            g = 1.0f;
        else if (g - m_fPosition > 0.5f)
            g = 0.0f;
        else
            m_fPosition = g;
        const int32_t index = PositionToIndex(g, positions, 0);
        if (index != m_iLastReported)
            Report(index);
    }
    else if (m_iDragMode == 1)
    {
        const int32_t cx = m_rect.Width() / 2;
        const int32_t cy = m_rect.Height() / 2;
        const float a = ClockAngle(m_lastPoint.x, m_lastPoint.y, cx, cy);
        const float b = UnwrapAngle(a, ClockAngle(x, y, cx, cy), m_lastPoint.x, m_lastPoint.y, x, y, cx, cy);
        // Each radian of turning moves half a unit of position, and a sweep beyond -90 degrees
        // cuts that to a third. Example: a quarter turn (1.5708 rad) from position 0 gives 0.785.
        // On 5 positions that is 3.925 - 0.1 = 3.8, index 3.
        float p = (b - a) * 0.5f;
        if (m_fArcSweep < -1.5707964f)
            p *= 0.333f;
        p += m_fPosition;
        const int32_t index = PositionToIndex(p, positions, 0);
        // The accumulator holds the last index, and the point and position move only when the
        // index changes, so slow turns add up.
        if (index != m_iAccumulator)
        {
            m_lastPoint.Set(x, y);
            m_fPosition = std::clamp(p, 0.0f, 1.0f);
            m_iAccumulator = index;
            Report(tgx_ctrl::Clamp(index, m_iMin, m_iMax));
        }
    }
    else
    {
        // Pixels moved up add and pixels moved down subtract; the index is the pixel total divided
        // by the step size.
        m_iAccumulator = tgx_ctrl::Saturate(m_iAccumulator + (int64_t(m_lastPoint.y) - y));
        const int32_t index = tgx_ctrl::Clamp(m_iAccumulator / m_param.pixelsPerStep, m_iMin, m_iMax);
        // Reported only when it differs from both the shown value and the last reported one.
        if (index != m_iValue && index != m_iLastReported)
            Report(index);
        m_lastPoint.Set(x, y);
    }
    return true;
}

bool CTgxCtrlSelectKnob::OnMouseWheel(CTgxMouse*, int32_t, int32_t, int32_t axis, int32_t delta, int32_t)
{
    if (axis != 1 || tgx_ctrl::HoldsCapture(this))
        return tgx_ctrl::HoldsCapture(this);
    // One position per notch, with no step and no Shift.
    const int32_t v = tgx_ctrl::Clamp(int64_t(m_iValue) + tgx_ctrl::Notches(delta), m_iMin, m_iMax);
    if (v != m_iValue && m_pListener)
    {
        m_pListener->OnBeginEdit(this);
        Report(v);
        m_pListener->OnEndEdit(this);
    }
    return true;
}

bool CTgxCtrlSelectKnob::OnCaptureLost(CTgxMouse*)
{
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCursor(0);
    if (m_pListener)
        m_pListener->OnEndEdit(this);
    return true;
}

void CTgxCtrlSelectKnob::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    const int32_t h = m_rect.Height();
    ctx->ClearRect(m_rect.left, m_rect.top, m_rect.Width(), h);
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
    // The strip row of position i starts i * h pixels down.
    ctx->DrawBitmap(m_rect, m_param.strip, 0, m_iValue * h);
}

void CTgxCtrlSelectKnob::SetValue(int32_t value, bool redraw)
{
    value = tgx_ctrl::Clamp(value, m_iMin, m_iMax);
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetNeedsDraw(true);
}
