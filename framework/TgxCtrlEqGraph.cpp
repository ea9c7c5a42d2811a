/*
 * Draws the combined response of a chain of biquad bands and lets a drag on a band's handle report
 * new band settings. Create copies the parameter block and precomputes the log10 of the view and
 * band limits. FreqToX, GainToY and their inverses map between Hz or dB and pixels within the
 * control. Response adds each band's gain in dB, computed from the coefficients the owner passes
 * in through SetText. A press within 6 pixels of a handle picks that band and takes the mouse
 * capture; each move adds to a float position and reports it; losing the capture forgets the
 * picked band.
 */
#include "framework/TgxCtrlEqGraph.h"

#include <algorithm>
#include <cmath>

#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"

namespace {

// Reported Qs stay within what a band can take (0.5 .. 10).
constexpr float kMinQ = 0.5f;
constexpr float kMaxQ = 10.0f;

// Zero, negative, NaN and infinite inputs give 0, so the cached log limits are never NaN or -inf;
// for example 16 Hz gives 1.204.
float Log10OrZero(float v)
{
    return v > 0.0f && std::isfinite(v) ? std::log10(v) : 0.0f;
}

}  // namespace

CTgxCtrlEqGraph::CTgxCtrlEqGraph() = default;

bool CTgxCtrlEqGraph::Create(const TgxEqGraphParam* param, int32_t kind, int32_t index)
{
    if (!param)
        return false;
    m_param = *param;
    // A negative count becomes 0, so the size_t conversion when the bands are assigned cannot wrap
    // to a huge size.
    m_param.bandCount = std::max(m_param.bandCount, 0);
    m_iWidth = m_param.w;
    m_iHeight = m_param.h;
    m_rect.Set(m_param.x, m_param.y, m_param.x + m_iWidth, m_param.y + m_iHeight);
    m_outerRect = m_rect;
    m_iKind = kind;
    m_iIndex = index;
    m_fLogViewMin = Log10OrZero(m_param.viewMinHz);
    m_fLogViewMax = Log10OrZero(m_param.viewMaxHz);
    m_fLogBandMin = Log10OrZero(m_param.bandMinHz);
    m_fLogBandMax = Log10OrZero(m_param.bandMaxHz);
    // b0 = 1 with every other coefficient 0 passes the signal unchanged, so Response starts at 0
    // dB. A normalised q of 0.3 stands for Q = 0.5 + 9.5 × 0.3 = 3.35.
    m_bands.assign(size_t(m_param.bandCount), Band{1000.0f, 0.3f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    m_iPickedBand = m_iSelectedBand = -1;
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

// The negated test also rejects NaN. With a 16 to 24000 Hz view and a width of 120, 1000 Hz gives
// (3 − 1.204) / 3.176 × 120 ≈ 67.9.
float CTgxCtrlEqGraph::FreqToX(float hz) const
{
    if (!(hz >= m_param.viewMinHz && hz <= m_param.viewMaxHz) || hz <= 0.0f)
        return -1.0f;
    const float span = m_fLogViewMax - m_fLogViewMin;
    if (span == 0.0f)
        return 0.0f;
    return (std::log10(hz) - m_fLogViewMin) / span * static_cast<float>(m_iWidth);
}

// This is the inverse of FreqToX and is not limited to the view, so an x past the width gives a
// frequency past viewMaxHz. An exponent of 0 or less (1 Hz or below) gives 0.0001.
float CTgxCtrlEqGraph::XToFreq(float x) const
{
    const float e =
        m_fLogViewMin + (m_iWidth > 0 ? x / static_cast<float>(m_iWidth) : 0.0f) * (m_fLogViewMax - m_fLogViewMin);
    return e > 0.0f ? std::pow(10.0f, e) : 0.0001f;
}

// Y grows downward from viewMaxDb at the top. With -18 to 18 dB and a height of 61, 0 dB gives
// 30.5, 18 dB gives 0 and -18 dB gives 61.
float CTgxCtrlEqGraph::GainToY(float db) const
{
    if (!(db >= m_param.viewMinDb && db <= m_param.viewMaxDb))
        return -1.0f;
    const float span = m_param.viewMaxDb - m_param.viewMinDb;
    if (span == 0.0f)
        return 0.0f;
    return (1.0f - (db - m_param.viewMinDb) / span) * static_cast<float>(m_iHeight);
}

// Not clamped: y = 0 gives viewMaxDb, y = height gives viewMinDb, and a y beyond those
// extrapolates.
float CTgxCtrlEqGraph::YToGain(float y) const
{
    if (m_iHeight <= 0)
        return m_param.viewMinDb;
    return (static_cast<float>(m_iHeight) - y) / static_cast<float>(m_iHeight) *
               (m_param.viewMaxDb - m_param.viewMinDb) +
           m_param.viewMinDb;
}

// Evaluates each biquad at z = e^jw: N = b0 + b1 z^-1 + b2 z^-2 and D = 1 + a1 z^-1 + a2 z^-2,
// split into real and imaginary parts. 10 × 0.4343 × ln(|N|²/|D|²) is 20·log10|H|. The bands' dB
// values add because cascaded gains multiply.
float CTgxCtrlEqGraph::Response(float hz, bool clamp) const
{
    if (m_bands.empty())
        return 0.0f;
    const double w = 2.0 * 3.141592653589793 * double(hz) / double(m_fSampleRate);
    const double c1 = std::cos(w), s1 = std::sin(w);
    const double c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    double db = 0.0;
    for (const Band& b : m_bands)
    {
        const double nr = b.b0 + b.b1 * c1 + b.b2 * c2;
        const double ni = -(b.b1 * s1 + b.b2 * s2);
        const double dr = 1.0 + b.a1 * c1 + b.a2 * c2;
        const double di = -(b.a1 * s1 + b.a2 * s2);
        db += 10.0 * 0.4343 * std::log((nr * nr + ni * ni) / (dr * dr + di * di));
    }
    auto result = static_cast<float>(db);
    if (clamp)
        result = std::isnan(result) ? m_param.viewMinDb : std::clamp(result, m_param.viewMinDb, m_param.viewMaxDb);
    return result;
}

// Ties keep the lower index. OnLButtonDown picks with a 6-pixel box test instead, taking the first
// band that matches.
int32_t CTgxCtrlEqGraph::BandAt(int32_t x, int32_t y) const
{
    int32_t best = -1;
    float bestD = 0.0f;
    for (int32_t i = 0; i < int32_t(m_bands.size()); ++i)
    {
        const float hx = FreqToX(m_bands[size_t(i)].frequency);
        const float hy = GainToY(m_bands[size_t(i)].gain);
        const float d = std::hypot(hx - float(x), hy - float(y));
        if (best < 0 || d < bestD)
        {
            best = i;
            bestD = d;
        }
    }
    return best >= 0 && bestD <= 6.0f ? best : -1;
}

void CTgxCtrlEqGraph::SetText(const void* data, bool redraw)
{
    if (data)
    {
        const auto* d = static_cast<const TgxValueData*>(data);
        // Only kind 3 carries five values; every other kind is checked on value[0] alone.
        const int count = d->kind == 3 ? 5 : 1;
        bool finite = true;
        for (int i = 0; i < count; ++i)
            finite = finite && std::isfinite(d->value[i]);
        // The index must name an existing band for every kind, including the sample rate (4). The
        // redraw below happens even when the record is ignored.
        if (d->index >= 0 && d->index < int32_t(m_bands.size()) && finite)
        {
            Band& b = m_bands[size_t(d->index)];
            switch (d->kind)
            {
            case 0: b.frequency = d->value[0]; break;
            case 1: b.q = d->value[0]; break;
            case 2: b.gain = d->value[0]; break;
            case 3:
                b.b0 = d->value[0];
                b.b1 = d->value[1];
                b.b2 = d->value[2];
                b.a1 = d->value[3];
                b.a2 = d->value[4];
                break;
            case 4:
                if (d->value[0] > 0.0f)
                    m_fSampleRate = d->value[0];
                break;
            case 5: m_iSelectedBand = d->index; break;
            default: break;
            }
        }
    }
    if (redraw)
        SetNeedsDraw(true);
}

// Takes one sample per pixel column from 0 through the width. Columns whose points fall off the
// view, where GainToY gives -1, break the line.
void CTgxCtrlEqGraph::DrawCurve(CTgxDrawContext* ctx)
{
    ctx->SetPenColour(m_param.curveColour);
    ctx->SetPenWidth(1.0f);
    const float left = float(m_rect.left);
    const float top = float(m_rect.top);
    const float bottom = float(m_iHeight - 1);
    float previous = -1.0f;
    for (int32_t i = 0; i <= m_iWidth; ++i)
    {
        const float f = XToFreq(float(i));
        // Stops at the first column that reaches half the sample rate; at 44100 Hz, frequencies
        // from 22050 Hz up to the 24000 Hz view edge are left undrawn.
        if (f >= m_fSampleRate * 0.5f)
            break;
        const float y = GainToY(Response(f, false));
        const float px = left + float(i);
        // A line only between points that both lie inside the graph.
        if (i > 0 && previous >= 0.0f && previous <= bottom && y >= 0.0f && y <= bottom)
            ctx->LineTo(px, top + y);
        else
            ctx->MoveTo(px, top + y);
        previous = y;
    }
}

// Each handle is a 5×5 square whose centre is 2 pixels in from its corner. It is cleared, filled
// and then outlined, with the selected band using the selected colours.
void CTgxCtrlEqGraph::DrawHandles(CTgxDrawContext* ctx)
{
    ctx->SetPenWidth(4.0f);
    for (int32_t i = 0; i < int32_t(m_bands.size()); ++i)
    {
        const Band& b = m_bands[size_t(i)];
        const auto x = static_cast<int32_t>(FreqToX(b.frequency));
        const auto y = static_cast<int32_t>(GainToY(b.gain));
        const bool selected = i == m_iSelectedBand;
        const int32_t hx = m_rect.left + x - 2;
        const int32_t hy = m_rect.top + y - 2;
        ctx->SetFillColour(selected ? m_param.selectedFill : m_param.handleFill);
        ctx->SetPenColour(selected ? m_param.selectedOutline : m_param.handleOutline);
        ctx->ClearRect(hx, hy, 5, 5);
        ctx->FillRect(hx, hy, 5, 5);
        ctx->DrawRect(hx, hy, 5, 5);
    }
}

void CTgxCtrlEqGraph::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    ctx->ClearRect(m_rect.left, m_rect.top, m_iWidth, m_iHeight);
    if (m_param.background)
        ctx->DrawBitmap(m_rect.left, m_rect.top, m_iWidth, m_iHeight, m_param.background, m_param.bgX, m_param.bgY);
    DrawCurve(ctx);
    DrawHandles(ctx);
}

// The record carries the picked band's index; value[1] is the gain for kind 0 and 0 for kind 1.
void CTgxCtrlEqGraph::Report(int32_t kind, float a, float b)
{
    if (!m_pListener)
        return;
    TgxValueData data;
    data.kind = kind;
    data.index = m_iPickedBand;
    data.value[0] = a;
    data.value[1] = b;
    m_pListener->OnDataChanged(this, &data);
}

// Results are clamped to the band limits, not the view. With h = 61, y = -10 gives (61 + 10) / 61
// × 36 − 18 ≈ 23.9 dB, which is reported as 18.
void CTgxCtrlEqGraph::ReportPoint(float x, float y)
{
    const float hz = std::clamp(XToFreq(x), m_param.bandMinHz, m_param.bandMaxHz);
    const float db = std::clamp(YToGain(y), m_param.bandMinDb, m_param.bandMaxDb);
    Report(0, hz, db);
}

bool CTgxCtrlEqGraph::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    // Capture is taken even when no handle is hit, so the button-up still finds the capture to
    // release.
    tgx_ctrl::ClearGlobalKeyFocus();
    tgx_ctrl::Capture(this);
    ApplyCursor();
    // The first band whose handle lies within 6 pixels on both axes.
    m_iPickedBand = -1;
    for (int32_t i = 0; i < int32_t(m_bands.size()); ++i)
    {
        const float hx = FreqToX(m_bands[size_t(i)].frequency);
        const float hy = GainToY(m_bands[size_t(i)].gain);
        if (std::fabs(hx - float(x)) <= 6.0f && std::fabs(hy - float(y)) <= 6.0f)
        {
            m_iPickedBand = i;
            break;
        }
    }
    if (m_iPickedBand < 0)
        return true;
    // The accumulators start at the press point, not the handle centre, so the band jumps up to 6
    // pixels to the pointer.
    m_fAccX = float(x);
    m_fAccY = float(y);
    m_lastPoint.Set(x, y);
    m_fAccQ = std::clamp(0.5f + 9.5f * m_bands[size_t(m_iPickedBand)].q, kMinQ, kMaxQ);
    // std::clamp returns NaN for a NaN q, hence the separate check.
    if (std::isnan(m_fAccQ))
        m_fAccQ = kMinQ;
    ReportPoint(m_fAccX, m_fAccY);
    return true;
}

bool CTgxCtrlEqGraph::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlEqGraph::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    if (!tgx_ctrl::HoldsCapture(this) || m_iPickedBand < 0)
        return true;
    // Shift scales deltas to a tenth. Position and Q are float accumulators, so sub-pixel steps
    // add up over several moves.
    const float scale = (modifiers & kTgxModShift) ? 0.1f : 1.0f;
    const float dx = float(x - m_lastPoint.x) * scale;
    const float dy = float(y - m_lastPoint.y) * scale;
    m_lastPoint.Set(x, y);
    if (modifiers & kTgxModAlt)
    {
        // Only horizontal movement changes Q: 10 pixels right adds 1.0, or 0.1 with Shift.
        m_fAccQ = std::clamp(m_fAccQ + dx * 0.1f, kMinQ, kMaxQ);
        Report(1, m_fAccQ, 0.0f);
    }
    else
    {
        m_fAccX += dx;
        m_fAccY += dy;
        ReportPoint(m_fAccX, m_fAccY);
    }
    return true;
}

bool CTgxCtrlEqGraph::OnLButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    // The listener's up hook runs before the release; the release itself leads to OnCaptureLost.
    if (!tgx_ctrl::HoldsCapture(this))
        return false;
    if (m_pListener)
        m_pListener->OnMouseUpHook(this, x, y, modifiers);
    tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlEqGraph::OnCaptureLost(CTgxMouse*)
{
    m_iPickedBand = -1;
    // Reports 1 only when the control's own value is nonzero.
    if (m_iValue != 0 && m_pListener)
        m_pListener->OnValueChanged(this, 1);
    return true;
}

void CTgxCtrlEqGraph::Destroy()
{
    // The block goes back to its defaults before the base class tears the control down.
    m_param = TgxEqGraphParam{};
    m_bCreated = 0;
    CTgxControl::Destroy();
}
