/*
 * Edits a set of taps placed on an upper half ring. Each tap is stored as an angle fraction and a
 * radius fraction; GetTapPosition turns these into a control-local point, and PointToTap turns a
 * point back into fractions. A left press picks the nearest tap within pickRadius and reports the
 * pointer's fractions. Later moves shift a tracked point by the pointer's motion and report again.
 * m_taps changes only when the owner hands values back through SetText, and DrawTaps paints each
 * tap as a circle, the selected one in its own colours and size.
 */
#include "framework/TgxCtrlMTap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"

namespace {
constexpr float kPi = 3.14159265f;
}

CTgxCtrlMTap::CTgxCtrlMTap() = default;

bool CTgxCtrlMTap::Create(const TgxMTapParam* param, int32_t kind, int32_t index)
{
    if (!param)
        return false;
    m_param = *param;
    // A negative count becomes 0, so assign builds an empty vector instead of converting a
    // negative number to a huge size_t.
    m_param.tapCount = std::max(m_param.tapCount, 0);
    m_rect.Set(m_param.x, m_param.y, m_param.x + m_param.w, m_param.y + m_param.h);
    m_outerRect = m_rect;
    m_iKind = kind;
    m_iIndex = index;
    // Each tap starts at the middle of the arc, halfway across the ring, until the owner sends
    // positions.
    m_taps.assign(size_t(m_param.tapCount), Tap{0.5f, 0.5f});
    m_iPickedTap = m_iSelectedTap = -1;
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CTgxCtrlMTap::PointToTap(float x, float y, float* angle, float* radius) const
{
    const float dx = x - m_param.centreX;
    // Up is positive here because screen y grows downward. Points level with or below the centre
    // get a tiny positive dy, which keeps atan2 within (0, pi) and the angle on the upper arc.
    float dy = m_param.centreY - y;
    if (dy <= 0.0f)
        dy = 1e-7f;
    // An atan2 result near pi (far left) gives 0, pi/2 (straight up) gives 0.5, and near 0 (far
    // right) gives 1.
    const float a = 1.0f - std::atan2(dy, dx) / kPi;
    const float span = m_param.outerRadius - m_param.innerRadius;
    // With inner 10 and outer 45, a point 27.5 from the centre gives (27.5 - 10) / 35 = 0.5.
    const float d = std::sqrt(dx * dx + dy * dy);
    // A ring without width: inside it is 0, on or beyond it 1.
    const float r = span != 0.0f ? (d - m_param.innerRadius) / span : (d >= m_param.innerRadius ? 1.0f : 0.0f);
    *angle = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
    *radius = std::isnan(r) ? 0.0f : std::clamp(r, 0.0f, 1.0f);
}

void CTgxCtrlMTap::GetTapPosition(int32_t index, float* x, float* y) const
{
    // An index out of range yields the origin rather than failing.
    if (index < 0 || index >= int32_t(m_taps.size()))
    {
        *x = *y = 0.0f;
        return;
    }
    const Tap& t = m_taps[size_t(index)];
    // This is the inverse of PointToTap. Fraction 0.5 gives pi/2, so with the default block a tap
    // at (0.5, 0.5) lies 27.5 straight above the centre, at (50, 19.5).
    const float angle = (1.0f - t.angle) * kPi;
    const float r = m_param.innerRadius + (m_param.outerRadius - m_param.innerRadius) * t.radius;
    *x = m_param.centreX + std::cos(angle) * r;
    *y = m_param.centreY - std::sin(angle) * r;
}

int32_t CTgxCtrlMTap::Nearest(float x, float y, float* distance) const
{
    int32_t best = -1;
    float bestD = 0.0f;
    for (int32_t i = 0; i < int32_t(m_taps.size()); ++i)
    {
        float tx = 0.0f, ty = 0.0f;
        GetTapPosition(i, &tx, &ty);
        const float d = std::hypot(tx - x, ty - y);
        if (best < 0 || d < bestD)
        {
            best = i;
            bestD = d;
        }
    }
    *distance = bestD;
    return best;
}

int32_t CTgxCtrlMTap::NearestTap(float x, float y) const
{
    float d = 0.0f;
    const int32_t i = Nearest(x, y, &d);
    // This uses the same search as Nearest, but a tap farther than tapSize counts as none.
    return i >= 0 && d <= m_param.tapSize ? i : -1;
}

void CTgxCtrlMTap::ReportTapPoint()
{
    if (!m_pListener)
        return;
    TgxValueData data;
    // Kind 2 carries both fractions in the layout SetText takes, so the owner can hand the record
    // back unchanged. The fractions come from the tracked point, not from the tap's stored values.
    data.kind = 2;
    data.index = m_iPickedTap;
    PointToTap(m_fTapX, m_fTapY, &data.value[0], &data.value[1]);
    m_pListener->OnDataChanged(this, &data);
}

bool CTgxCtrlMTap::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    tgx_ctrl::ClearGlobalKeyFocus();
    // The pointer is captured even when no tap is near; moves are then ignored unless a tap is
    // picked.
    tgx_ctrl::Capture(this);
    float d = 0.0f;
    const int32_t tap = Nearest(float(x), float(y), &d);
    if (tap >= 0 && d <= m_param.pickRadius)
    {
        // The tap jumps to the pointer.
        m_iPickedTap = tap;
        // The tracked point and the last pointer point both start at the press, so each move adds
        // only the pointer's motion since the previous event.
        m_fTapX = m_fLastX = float(x);
        m_fTapY = m_fLastY = float(y);
        ReportTapPoint();
    }
    return true;
}

bool CTgxCtrlMTap::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlMTap::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    if (!tgx_ctrl::HoldsCapture(this) || m_iPickedTap < 0)
        return true;
    // With Shift, a 10-pixel pointer move shifts the tracked point by 1 pixel.
    const float scale = (modifiers & kTgxModShift) ? 0.1f : 1.0f;
    m_fTapX += (float(x) - m_fLastX) * scale;
    m_fTapY += (float(y) - m_fLastY) * scale;
    m_fLastX = float(x);
    m_fLastY = float(y);
    ReportTapPoint();
    return true;
}

bool CTgxCtrlMTap::OnLButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (!tgx_ctrl::HoldsCapture(this))
        return false;
    if (m_pListener)
        m_pListener->OnMouseUpHook(this, x, y, modifiers);
    tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlMTap::OnCaptureLost(CTgxMouse*)
{
    // Dropping the pick means moves report nothing until a new press picks a tap.
    m_iPickedTap = -1;
    if (m_iValue != 0 && m_pListener)
        m_pListener->OnValueChanged(this, 1);
    return true;
}

void CTgxCtrlMTap::SetText(const void* data, bool redraw)
{
    if (data)
    {
        const auto* d = static_cast<const TgxValueData*>(data);
        if (d->index >= 0 && d->index < int32_t(m_taps.size()))
        {
            Tap& tap = m_taps[size_t(d->index)];
            // Non-finite values leave the field unchanged, and finite ones are clamped, so 1.7
            // stores 1.
            auto set = [](float& field, float v) {
                if (std::isfinite(v))
                    field = std::clamp(v, 0.0f, 1.0f);
            };
            switch (d->kind)
            {
            case 0: set(tap.angle, d->value[0]); break;
            case 1: set(tap.radius, d->value[0]); break;
            case 2:
                set(tap.angle, d->value[0]);
                set(tap.radius, d->value[1]);
                break;
            // Kind 3 only marks a tap for drawing; it does not pick it for dragging.
            case 3: m_iSelectedTap = d->index; break;
            default: break;
            }
        }
    }
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlMTap::DrawTaps(CTgxDrawContext* ctx)
{
    constexpr float kFullCircle = 2.0f * kPi;
    for (int32_t i = 0; i < int32_t(m_taps.size()); ++i)
    {
        float x = 0.0f, y = 0.0f;
        GetTapPosition(i, &x, &y);
        // Tap positions are control-local, so the control's top-left corner is added before
        // drawing.
        x += float(m_rect.left);
        y += float(m_rect.top);
        // The selected tap is a circle of radius 0.3 * tapSize with a pen tapSize wide; with the
        // default 2.5 that is radius 0.75 and a 2.5 pen. Other taps use radius 0.5 * tapSize and
        // penWidth.
        if (i == m_iSelectedTap)
        {
            ctx->SetFillColour(m_param.selectedFill);
            ctx->SetPenColour(m_param.selectedPen);
            ctx->SetPenWidth(m_param.tapSize);
            ctx->DrawArc(x, y, 0.3f * m_param.tapSize, 0.0f, kFullCircle);
        }
        else
        {
            ctx->SetFillColour(m_param.fill);
            ctx->SetPenColour(m_param.pen);
            ctx->SetPenWidth(m_param.penWidth);
            ctx->DrawArc(x, y, 0.5f * m_param.tapSize, 0.0f, kFullCircle);
        }
    }
}

void CTgxCtrlMTap::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    ctx->ClearRect(m_rect);
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
    DrawTaps(ctx);
}

void CTgxCtrlMTap::Destroy()
{
    m_taps.clear();
    // The block returns to its defaults and the taps are dropped before the base class tears the
    // control down.
    m_param = TgxMTapParam{};
    m_iPickedTap = -1;
    m_bCreated = 0;
    CTgxControl::Destroy();
}
