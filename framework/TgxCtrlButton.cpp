/*
 * Implements three mouse-driven controls that report to a listener and never change their own
 * value in answer to a click. The push button and the text button share one press cycle. A left
 * press sets kTgxPressBit in m_iPressed and takes the mouse capture, and moves while captured
 * track whether the pointer is still inside. The release reports the unchanged value only if the
 * button was still pressed. Create takes a zero width or height from the bitmap strip. The LED
 * marks each press with OnBeginEdit, reports OnEndEdit when the capture is lost, and skips redraws
 * when the new frame has the same pixels as the old one.
 */
#include "framework/TgxCtrlButton.h"

#include <algorithm>
#include <cstring>

#include "framework/TgxBmp.h"
#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"

namespace {

// The colour with its alpha scaled by opacity.
uint32_t Faded(uint32_t argb, float opacity)
{
    // The float product truncates, so 0xFF alpha at opacity 0.5 gives 127. The min on the next
    // line caps opacities above 1, so 255 × 2 = 510 becomes 255.
    const auto alpha = static_cast<uint32_t>(static_cast<float>(argb >> 24) * opacity);
    return (std::min<uint32_t>(alpha, 255) << 24) | (argb & 0x00FFFFFFu);
}

}  // namespace

// ---------------------------------------------------------------- button

CTgxCtrlButton::CTgxCtrlButton() = default;

bool CTgxCtrlButton::Create(const TgxButtonParam* param, int32_t kind, int32_t index)
{
    if (!param)
        return false;
    // A zero width or height is taken from the strip, so leaving either one out needs a strip.
    if ((param->w == 0 || param->h == 0) && !param->strip)
        return false;
    m_param = *param;
    // At least one state keeps the height division and the value range 0 .. states - 1 valid.
    m_param.states = std::max(m_param.states, 1);
    if (!m_param.w)
        m_param.w = m_param.strip->GetWidth();
    if (!m_param.h)
        m_param.h = m_param.strip->GetHeight() / (m_param.states * 2);
    m_rect.Set(m_param.x, m_param.y, m_param.x + m_param.w, m_param.y + m_param.h);
    m_outerRect = m_rect;
    // A value set before Create is kept but pulled into the new range.
    m_iValue = tgx_ctrl::Clamp(m_iValue, 0, m_param.states - 1);
    m_iKind = kind;
    m_iIndex = index;
    m_iPressed = 0;
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

// A listener hook that consumes the press leaves the button unpressed and without capture.
bool CTgxCtrlButton::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    m_iPressed = kTgxPressBit;
    SetNeedsDraw(true);
    // With the capture held, moves and the release still arrive here when the pointer leaves the
    // button.
    tgx_ctrl::Capture(this);
    ApplyCursor();
    return true;
}

// A double click counts as one more press, so fast clicks still press the button.
bool CTgxCtrlButton::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlButton::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    // Without capture, hovering changes nothing but the move still counts as handled.
    if (!tgx_ctrl::HoldsCapture(this))
        return true;
    // The test runs against 0 .. width and 0 .. height, so the coordinates are relative to the
    // button. With width 40, x = 40 is already outside. A redraw happens only when the state
    // flips.
    const int32_t pressed = (x >= 0 && x < m_rect.Width() && y >= 0 && y < m_rect.Height()) ? kTgxPressBit : 0;
    if (pressed != m_iPressed)
    {
        m_iPressed = pressed;
        SetNeedsDraw(true);
    }
    return true;
}

bool CTgxCtrlButton::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    // A release this button did not capture is left unhandled.
    if (!tgx_ctrl::HoldsCapture(this))
        return false;
    // Releasing outside the button cleared the press bit on the last move, so nothing is reported.
    // The bit is cleared before the listener call, so the listener sees the button released.
    if (m_iPressed)
    {
        m_iPressed = 0;
        if (m_pListener)
            m_pListener->OnValueChanged(this, m_iValue);
        SetNeedsDraw(true);
    }
    // The capture is released whether or not a value was reported.
    tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlButton::OnCaptureLost(CTgxMouse*)
{
    // A lost capture clears the press without reporting, so an interrupted click never reaches the
    // listener.
    if (m_iPressed)
    {
        m_iPressed = 0;
        SetNeedsDraw(true);
    }
    return true;
}

void CTgxCtrlButton::Destroy()
{
    // Clearing the block drops the strip and background pointers before the base teardown.
    m_param = TgxButtonParam{};
    CTgxControl::Destroy();
}

void CTgxCtrlButton::SetValue(int32_t value, bool redraw)
{
    // Values are clamped to HighestValue, which is 1 for the text button. An unchanged value skips
    // the redraw.
    value = tgx_ctrl::Clamp(value, 0, HighestValue());
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlButton::SetBackgroundColour(uint32_t argb)
{
    // 0 means no fill. Setting the same colour again triggers no redraw.
    if (argb == m_fillColour)
        return;
    m_fillColour = argb;
    SetNeedsDraw(true);
}

void CTgxCtrlButton::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    // The layers go bottom up: cleared area, fill colour, background bitmap region at bgX, bgY,
    // then the strip frame.
    ctx->ClearRect(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    if (m_fillColour)
    {
        ctx->SetFillColour(m_fillColour);
        ctx->FillRect(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    }
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
    if (!m_param.strip)
        return;
    // The frame is CurrentFrame() × height. Value 1 pressed is frame 3, which with 20-pixel frames
    // starts at row 60.
    const int32_t srcY = CurrentFrame() * m_rect.Height();
    if (m_bEnabled)
    {
        ctx->DrawBitmap(m_rect, m_param.strip, 0, srcY);
        // Only an enabled button shows the focus frame.
        if (HasKeyFocus())
            DrawFocusFrame(ctx);
    }
    else
    {
        // A disabled button draws the same frame at m_fDisabledOpacity and shows no focus frame.
        ctx->DrawBitmapAlpha(m_rect, m_param.strip, m_fDisabledOpacity, 0, srcY);
    }
}

// ---------------------------------------------------------------- text button

CTgxCtrlTextButton::CTgxCtrlTextButton()
{
    ResetText();
}

void CTgxCtrlTextButton::ResetText()
{
    // This restores the struct defaults and an empty caption. The constructor and Destroy both use
    // it.
    m_textParam = TgxTextButtonParam{};
    m_fontName = "Arial";
    m_caption.clear();
}

bool CTgxCtrlTextButton::Create(const TgxTextButtonParam* param, int32_t kind, int32_t index)
{
    if (!param || !param->fontName || !param->caption)
        return false;
    m_textParam = *param;
    m_fontName = param->fontName;
    m_caption = param->caption;
    // The font name and caption now live in the owned strings, so the stored block keeps no
    // pointer to the caller's text.
    m_textParam.fontName = nullptr;
    m_textParam.caption = nullptr;
    // The base block gets no strip, so a zero size stays zero. Two states make the value range 0
    // .. 1, matching HighestValue.
    m_param = TgxButtonParam{};
    m_param.x = param->x;
    m_param.y = param->y;
    m_param.w = param->w;
    m_param.h = param->h;
    m_param.background = param->background;
    m_param.bgX = param->bgX;
    m_param.bgY = param->bgY;
    m_param.states = 2;
    m_rect.Set(param->x, param->y, param->x + param->w, param->y + param->h);
    m_outerRect = m_rect;
    m_iValue = tgx_ctrl::Clamp(m_iValue, 0, 1);
    m_iKind = kind;
    m_iIndex = index;
    m_iPressed = 0;
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CTgxCtrlTextButton::Destroy()
{
    ResetText();
    CTgxCtrlButton::Destroy();
}

uint32_t CTgxCtrlTextButton::CurrentFill() const
{
    // A disabled button uses the faded normal fill, whatever the press state.
    if (!m_bEnabled)
        return Faded(m_textParam.normalFill, m_fDisabledOpacity);
    return m_iPressed ? m_textParam.pressedFill : m_textParam.normalFill;
}

void CTgxCtrlTextButton::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    const TgxRect& r = m_rect;
    ctx->ClearRect(r.left, r.top, r.Width(), r.Height());
    if (m_fillColour)
    {
        ctx->SetFillColour(m_fillColour);
        ctx->FillRect(r.left, r.top, r.Width(), r.Height());
    }
    if (m_param.background)
        ctx->DrawBitmap(r, m_param.background, m_param.bgX, m_param.bgY);
    uint32_t caption = m_iPressed ? m_textParam.pressedCaption : m_textParam.normalCaption;
    // A disabled caption fades the normal caption colour, even while pressed.
    if (!m_bEnabled)
        caption = Faded(m_textParam.normalCaption, m_fDisabledOpacity);
    ctx->SetFillColour(CurrentFill());
    // The rounded rectangle covers the whole button, above the optional fill and background. The
    // caption goes on top with align code 0, which the edit field's DrawText labels as centred.
    ctx->FillRoundRect(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
                       static_cast<float>(r.Height()), m_textParam.cornerRadius);
    ctx->DrawTextAligned(r.left, r.top, r.Width(), r.Height(), m_caption, m_fontName, CaptionSize(), caption, 0);
    if (m_bEnabled && HasKeyFocus())
        DrawFocusFrame(ctx);
}

// ---------------------------------------------------------------- LED

CTgxCtrlLed::CTgxCtrlLed() = default;

// The strip is required because the frame size and count come from it.
bool CTgxCtrlLed::Create(const TgxLedParam* param, int32_t kind, int32_t index)
{
    if (!param || !param->strip)
        return false;
    m_param = *param;
    m_param.frames = std::max(m_param.frames, 1);
    const int32_t w = m_param.w ? m_param.w : m_param.strip->GetWidth();
    // A 90-pixel strip with 3 frames gives 30-pixel frames when h is 0.
    const int32_t h = m_param.h ? m_param.h : m_param.strip->GetHeight() / m_param.frames;
    m_rect.Set(m_param.x, m_param.y, m_param.x + w, m_param.y + h);
    m_outerRect = m_rect;
    m_iKind = kind;
    m_iIndex = index;
    // The range becomes 0 .. frames - 1, and any value set earlier is clamped into it.
    SetMin(0, true);
    SetMax(m_param.frames - 1, true);
    m_iValue = tgx_ctrl::Clamp(m_iValue, m_iMin, m_iMax);
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

bool CTgxCtrlLed::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    // A press takes key focus away from every control before capturing the mouse.
    tgx_ctrl::ClearGlobalKeyFocus();
    tgx_ctrl::Capture(this);
    if (m_pListener)
    {
        m_pListener->OnBeginEdit(this);
        // The LED's own value stays the same. For example, value 2 is reported as 2 |
        // kTgxPressBit.
        m_pListener->OnValueChanged(this, m_iValue | kTgxPressBit);
    }
    return true;
}

bool CTgxCtrlLed::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlLed::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    // The release only drops the capture and reports nothing itself.
    if (tgx_ctrl::HoldsCapture(this))
        tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlLed::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    // Right presses and moves are passed to the hooks and always count as handled.
    if (m_pListener)
        m_pListener->OnRightDownHook(this, x, y, modifiers);
    return true;
}

bool CTgxCtrlLed::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener)
        m_pListener->OnMouseMoveHook(this, x, y, modifiers);
    return true;
}

bool CTgxCtrlLed::OnCaptureLost(CTgxMouse*)
{
    if (m_pListener)
    {
        // The plain value and OnEndEdit close the sequence that OnBeginEdit opened at the press.
        m_pListener->OnValueChanged(this, m_iValue);
        m_pListener->OnEndEdit(this);
    }
    return true;
}

void CTgxCtrlLed::Destroy()
{
    CTgxControl::Destroy();
    m_param = TgxLedParam{};
}

namespace {

// Whether frames a and b of an LED strip (frame height h, width w) hold the
// same pixels: then showing one instead of the other changes nothing on the
// screen. False when the strip's pixels cannot be read.
bool FramesLookAlike(const CTgxBmp* strip, int32_t a, int32_t b, int32_t w, int32_t h)
{
    // The pixels are read only while the strip is locked. Negative frames or sizes give false, so
    // the caller redraws.
    if (!strip || strip->GetLockCount() <= 0 || w <= 0 || h <= 0 || a < 0 || b < 0)
        return false;
    const TgxBitmapData& data = strip->GetBitmapData();
    // Both frames must lie inside the strip. With h 30 and frames 2 and 1, rows up to (2 + 1) × 30
    // = 90 must fit.
    if (!data.scan0 || w > strip->GetWidth() || (std::max(a, b) + 1) * h > strip->GetHeight())
        return false;
    const auto* base = static_cast<const unsigned char*>(data.scan0);
    // Four bytes per pixel over w columns. The stride between rows can be larger than this.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int32_t y = 0; y < h; ++y)
        if (std::memcmp(base + static_cast<ptrdiff_t>(a * h + y) * data.stride,
                        base + static_cast<ptrdiff_t>(b * h + y) * data.stride, rowBytes) != 0)
            return false;
    return true;
}

}  // namespace

void CTgxCtrlLed::SetValue(int32_t value, bool redraw)
{
    value = tgx_ctrl::Clamp(value, m_iMin, m_iMax);
    if (value == m_iValue)
        return;
    // A frame that looks like the one it replaces sends nothing to the screen.
    const bool alike = redraw && FramesLookAlike(m_param.strip, m_iValue, value, m_rect.Width(), m_rect.Height());
    m_iValue = value;
    if (redraw && !alike)
        SetNeedsDraw(true);
}

void CTgxCtrlLed::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    const int32_t h = m_rect.Height();
    ctx->ClearRect(m_rect.left, m_rect.top, m_rect.Width(), h);
    if (m_backgroundColour)
    {
        ctx->SetFillColour(m_backgroundColour);
        ctx->FillRect(m_rect.left, m_rect.top, m_rect.Width(), h);
    }
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
    // Frame n starts at row n × height, so value 3 with 30-pixel frames reads from row 90.
    if (m_param.strip)
        ctx->DrawBitmap(m_rect, m_param.strip, 0, m_iValue * h);
}

int32_t CTgxCtrlLed::GetProperty(int32_t id) const
{
    switch (id)
    {
    // Ids 4 and 5 (the pointers) and unknown ids read as 0.
    case 0: return m_param.x;
    case 1: return m_param.y;
    case 2: return m_param.w;
    case 3: return m_param.h;
    case 6: return m_param.bgX;
    case 7: return m_param.bgY;
    case 8: return m_param.colour;
    case 9: return m_param.frames;
    default: return 0;
    }
}

void CTgxCtrlLed::SetProperty(int32_t id, int32_t value, void* pointer)
{
    // Values are only stored. The rectangle, range and derived size fixed by Create are not
    // recomputed, and the pointer argument matters only for ids 4 and 5.
    switch (id)
    {
    case 0: m_param.x = value; break;
    case 1: m_param.y = value; break;
    case 2: m_param.w = value; break;
    case 3: m_param.h = value; break;
    case 4: m_param.strip = static_cast<CTgxBmp*>(pointer); break;
    case 5: m_param.background = static_cast<CTgxBmp*>(pointer); break;
    case 6: m_param.bgX = value; break;
    case 7: m_param.bgY = value; break;
    case 8: m_param.colour = value; break;
    case 9: m_param.frames = value; break;
    default: break;
    }
}
