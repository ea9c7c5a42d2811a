/*
 * Implements three strip-drawn controls. CTgxCtrlSwitch maps its value and pressed state to one
 * frame of a vertical strip. On a press it captures the pointer and reports the value with
 * kTgxPressBit, leaving the owner to answer with SetValue; OnCaptureLost clears the pressed look
 * and reports the plain value. CTgxCtrlTextSwitch follows the same path and draws a bitmap-font
 * label over the frame. The slide switches turn the pointer's place along the control into a
 * position, report it while captured, and draw that position's frame from a vertical or horizontal
 * strip.
 */
#include "framework/TgxCtrlSwitch.h"

#include <algorithm>

#include "framework/TgxBmp.h"
#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"

// ---------------------------------------------------------------- switch

CTgxCtrlSwitch::CTgxCtrlSwitch() = default;

bool CTgxCtrlSwitch::Create(const TgxSwitchParam* param, int32_t kind, int32_t index)
{
    // Create ignores the single-frame and disabled-frame flags, so the strip is always read as a
    // normal and a pressed frame per state.
    return CreateFrom(param, kind, index, false);
}

bool CTgxCtrlSwitch::CreateEx(const TgxSwitchParam* param, int32_t kind, int32_t index)
{
    return CreateFrom(param, kind, index, true);
}

bool CTgxCtrlSwitch::CreateFrom(const TgxSwitchParam* param, int32_t kind, int32_t index, bool options)
{
    // A null block, a missing strip or zero states leaves the control untouched.
    if (!param || !param->strip || param->states < 1)
        return false;
    m_pStrip = param->strip;
    m_pBackground = param->background;
    m_iBgX = param->bgX;
    m_iBgY = param->bgY;
    m_iStates = param->states;
    m_bSingleFrame = options && param->singleFrame ? 1 : 0;
    m_bDisabledFrame = options && param->disabledFrame ? 1 : 0;
    // For example, 3 states with a disabled frame and two frames each give (3 + 1) * 2 = 8 frames.
    // An 8-frame strip 320 pixels high then makes a 40-pixel control when h is 0.
    m_iFrames = (m_iStates + (m_bDisabledFrame ? 1 : 0)) * (m_bSingleFrame ? 1 : 2);
    const int32_t w = param->w ? param->w : m_pStrip->GetWidth();
    const int32_t h = param->h ? param->h : m_pStrip->GetHeight() / m_iFrames;
    m_rect.Set(param->x, param->y, param->x + w, param->y + h);
    m_outerRect = m_rect;
    // The range is 0 .. states - 1, and the earlier value is clamped into it, so re-creating with
    // fewer states cannot leave the value past the last frame.
    SetMin(0, true);
    SetMax(m_iStates - 1, true);
    m_iValue = tgx_ctrl::Clamp(m_iValue, m_iMin, m_iMax);
    m_iKind = kind;
    m_iIndex = index;
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    m_bKeyboardOperable = 1;
    m_iPressed = 0;
    return true;
}

bool CTgxCtrlSwitch::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (!m_bEnabled)
        return false;
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    // With m_bKeyFocusOnClick the click gives the switch key focus, which lets the space key press
    // it through OnChar; otherwise key focus is taken away.
    if (m_bKeyFocusOnClick)
        SetKeyFocus(0);
    else
        KillKeyFocus(nullptr);
    tgx_ctrl::Capture(this);
    ApplyCursor();
    // The pressed look is shown at once. OnBeginEdit is sent before the value with kTgxPressBit,
    // so the edit is open before the press the owner acts on.
    m_iPressed = kTgxPressBit;
    SetNeedsDraw(true);
    if (m_pListener)
    {
        m_pListener->OnBeginEdit(this);
        m_pListener->OnValueChanged(this, m_iValue | kTgxPressBit);
    }
    return true;
}

bool CTgxCtrlSwitch::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlSwitch::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    // Only a release of this switch's own capture counts. Nothing is reported here; OnCaptureLost
    // sends the plain value and OnEndEdit.
    if (!tgx_ctrl::HoldsCapture(this))
        return false;
    tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlSwitch::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener)
        m_pListener->OnRightDownHook(this, x, y, modifiers);
    return true;
}

bool CTgxCtrlSwitch::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    // Moves only reach the listener hook; they never change the value or the look.
    if (m_pListener)
        m_pListener->OnMouseMoveHook(this, x, y, modifiers);
    return true;
}

bool CTgxCtrlSwitch::OnCaptureLost(CTgxMouse*)
{
    // This ends the edit opened in OnLButtonDown: it clears the pressed look, reports the value
    // without kTgxPressBit, then sends OnEndEdit.
    m_iPressed = 0;
    SetNeedsDraw(true);
    if (m_pListener)
    {
        m_pListener->OnValueChanged(this, m_iValue);
        m_pListener->OnEndEdit(this);
    }
    return true;
}

bool CTgxCtrlSwitch::OnChar(int32_t character)
{
    // A press without a release: there is none for a key.
    if (m_bKeyboardOperable && character == ' ' && !tgx_ctrl::HoldsCapture(this) && m_pListener)
        m_pListener->OnValueChanged(this, GetValue() | kTgxPressBit);
    return false;
}

void CTgxCtrlSwitch::Reset()
{
    m_pStrip = nullptr;
    m_pBackground = nullptr;
    m_iBgX = m_iBgY = 0;
    m_iStates = 0;
    m_bSingleFrame = m_bDisabledFrame = m_bKeyboardOperable = 0;
    m_iFrames = 0;
    m_iPressed = 0;
}

void CTgxCtrlSwitch::Destroy()
{
    CTgxControl::Destroy();
    Reset();
}

void CTgxCtrlSwitch::SetValue(int32_t value, bool redraw)
{
    // The pressed look follows the bit alone: SetValue(v | kTgxPressBit) shows the press and
    // SetValue(v) releases it. A change of look asks for a redraw even when the value stays the
    // same.
    const bool press = (value & kTgxPressBit) != 0;
    if (press != (m_iPressed != 0))
    {
        m_iPressed = press ? kTgxPressBit : 0;
        if (redraw)
            SetNeedsDraw(true);
    }
    value = tgx_ctrl::Clamp(value, m_iMin, m_iMax);
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetNeedsDraw(true);
}

int32_t CTgxCtrlSwitch::CurrentFrame() const
{
    // The disabled frames come after the state frames, so with 3 states and two frames each the
    // disabled frame is 6. Otherwise value 1 pressed gives 1 * 2 + 1 = 3, or plain 1 with single
    // frames.
    if (!m_bEnabled && m_bDisabledFrame)
        return m_iStates * (m_bSingleFrame ? 1 : 2);
    return m_bSingleFrame ? m_iValue : m_iValue * 2 + (m_iPressed ? 1 : 0);
}

void CTgxCtrlSwitch::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    const int32_t h = m_rect.Height();
    ctx->ClearRect(m_rect.left, m_rect.top, m_rect.Width(), h);
    if (m_pBackground)
        ctx->DrawBitmap(m_rect, m_pBackground, m_iBgX, m_iBgY);
    const int32_t frame = CurrentFrame();
    // A disabled switch with its own frame draws that frame opaque; without one it draws the
    // current frame at m_fDisabledOpacity. Frames are stacked at the control's height, so frame 3
    // starts 3 * h pixels down the strip.
    if (m_bEnabled || m_bDisabledFrame)
        ctx->DrawBitmap(m_rect, m_pStrip, 0, frame * h);
    else
        ctx->DrawBitmapAlpha(m_rect, m_pStrip, m_fDisabledOpacity, 0, frame * h);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

// ---------------------------------------------------------------- text switch

CTgxCtrlTextSwitch::CTgxCtrlTextSwitch() = default;

bool CTgxCtrlTextSwitch::Create(const TgxTextSwitchParam* param, int32_t kind, int32_t index)
{
    // The label fields are copied before CreateEx, which honours the strip options; if CreateEx
    // fails, these fields remain set.
    if (!param || !param->label)
        return false;
    m_pFont = param->font;
    m_label = param->label;
    m_labelColour = param->labelColour;
    m_iHAlign = param->hAlign;
    m_iVAlign = param->vAlign;
    m_iXOffset = param->xOffset;
    m_iYOffset = param->yOffset;
    return CreateEx(param, kind, index);
}

void CTgxCtrlTextSwitch::SetText(const void* text, bool redraw)
{
    if (!text)
        return;
    // The text is copied into m_label, so the caller's buffer need not outlive the call.
    m_label = static_cast<const char*>(text);
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlTextSwitch::LabelPlace(int32_t* px, int32_t* py, int32_t* pwidth) const
{
    const int32_t tw = TgxBitmapFont::TextWidth(m_pFont, m_label.c_str());
    const int32_t th = m_pFont ? m_pFont->textHeight : 0;
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    int32_t x = 0;
    int32_t width = w;
    // For example, with width 100, text 40 wide and offset 5: left gives x 5 and room 95; centred
    // gives x 35 and room 100; right gives room 95 and x 55. Unknown values keep x at 0 and the
    // full width.
    switch (m_iHAlign)
    {
    case 0:
        x = m_iXOffset;
        width = w - m_iXOffset;
        break;
    case 1:
        x = (w - tw) / 2 + m_iXOffset;
        break;
    case 2:
        width = w - m_iXOffset;
        x = width - tw;
        break;
    default:
        break;
    }
    int32_t y = 0;
    switch (m_iVAlign)
    {
    case 0:
        y = m_iYOffset;
        break;
    case 1:
        y = (h - th) / 2 + m_iYOffset;
        break;
    case 2:
        // Bottom alignment measures the offset up from the lower edge.
        y = h - th - m_iYOffset;
        break;
    default:
        break;
    }
    *px = std::max(x, 0);
    *py = std::max(y, 0);
    *pwidth = width;
}

void CTgxCtrlTextSwitch::DrawLabel(CTgxDrawContext* ctx)
{
    if (!ctx || !m_pFont)
        return;
    int32_t x = 0, y = 0, width = 0;
    LabelPlace(&x, &y, &width);
    uint32_t colour = m_labelColour;
    if (!m_bEnabled)
    {
        // A disabled label keeps its colour but has its top byte scaled by m_fDisabledOpacity,
        // capped at 255: 0xFF at 0.5 becomes 127.
        const auto alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * m_fDisabledOpacity);
        colour = (std::min<uint32_t>(alpha, 255) << 24) | (colour & 0x00FFFFFFu);
    }
    ctx->DrawBitmapFontText(m_rect.left + x, m_rect.top + y, m_label.c_str(), width, m_pFont, colour);
}

void CTgxCtrlTextSwitch::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    const int32_t h = m_rect.Height();
    ctx->ClearRect(m_rect.left, m_rect.top, m_rect.Width(), h);
    if (m_pBackground)
        ctx->DrawBitmap(m_rect, m_pBackground, m_iBgX, m_iBgY);
    const int32_t frame = CurrentFrame();
    if (m_bEnabled || m_bDisabledFrame)
        ctx->DrawBitmap(m_rect, m_pStrip, 0, frame * h);
    else
        ctx->DrawBitmapAlpha(m_rect, m_pStrip, m_fDisabledOpacity, 0, frame * h);
    // The label is drawn over the strip frame and under the focus frame.
    DrawLabel(ctx);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

// ---------------------------------------------------------------- slide switches

CTgxCtrlSlideSwitch::CTgxCtrlSlideSwitch() = default;

CTgxCtrlSlideSwitch::~CTgxCtrlSlideSwitch()
{
    delete m_pScratch;
}

bool CTgxCtrlSlideSwitch::Create(const TgxSlideSwitchParam* param, int32_t kind, int32_t index)
{
    return CreateSized(param, kind, index, false);
}

bool CTgxCtrlHorizontalSlideSwitch::Create(const TgxSlideSwitchParam* param, int32_t kind, int32_t index)
{
    return CreateSized(param, kind, index, true);
}

bool CTgxCtrlSlideSwitch::CreateSized(const TgxSlideSwitchParam* param, int32_t kind, int32_t index,
                                      bool horizontal)
{
    if (!param || !param->strip)
        return false;
    m_param = *param;
    // At least one position is kept, so the default size and PositionAt never divide by zero
    // positions.
    m_param.positions = std::max(m_param.positions, 1);
    m_bHorizontal = horizontal;
    const int32_t sw = m_param.strip->GetWidth();
    const int32_t sh = m_param.strip->GetHeight();
    // A vertical strip 40 x 120 with 3 positions gives a 40 x 40 control, and so does a horizontal
    // strip 120 x 40.
    if (!m_param.w)
        m_param.w = horizontal ? sw / m_param.positions : sw;
    if (!m_param.h)
        m_param.h = horizontal ? sh : sh / m_param.positions;
    // Any earlier scratch bitmap is freed first, so Create can run again on the same control; the
    // new one matches the control's size.
    delete m_pScratch;
    m_pScratch = new CTgxBmp;
    m_pScratch->Create(m_param.w, m_param.h);
    m_rect.Set(m_param.x, m_param.y, m_param.x + m_param.w, m_param.y + m_param.h);
    m_outerRect = m_rect;
    SetMin(0, true);
    SetMax(m_param.positions - 1, true);
    m_iValue = tgx_ctrl::Clamp(m_iValue, m_iMin, m_iMax);
    m_iKind = kind;
    m_iIndex = index;
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

int32_t CTgxCtrlSlideSwitch::PositionAt(int32_t x, int32_t y) const
{
    // The first zone (top, or left) is the highest position.
    const int32_t extent = m_bHorizontal ? m_param.w : m_param.h;
    // Each position owns an equal zone; with fewer pixels than positions, the zone is 1.
    int32_t zone = extent / m_param.positions;
    if (zone == 0)
        zone = 1;
    const int32_t along = m_bHorizontal ? x : y;
    // For example, with height 60 and 3 positions the zone is 20. Then y 5 gives 2 - 0 = 2, and y
    // 45 gives 2 - 2 = 0. Points past either end are clamped into 0 .. max.
    return tgx_ctrl::Clamp(int64_t(m_iMax) - along / zone, 0, m_iMax);
}

void CTgxCtrlSlideSwitch::ReportPositionAt(int32_t x, int32_t y)
{
    const int32_t position = PositionAt(x, y);
    // Only a change is reported, and m_iValue stays as it is until the owner calls SetValue.
    if (position != m_iValue && m_pListener)
        m_pListener->OnValueChanged(this, position);
}

bool CTgxCtrlSlideSwitch::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (!m_bEnabled)
        return false;
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    tgx_ctrl::ClearGlobalKeyFocus();
    m_pressPoint.Set(x, y);
    tgx_ctrl::Capture(this);
    ApplyCursor();
    if (m_pListener)
        m_pListener->OnBeginEdit(this);
    // The press itself reports the position under the pointer, so a click without a drag already
    // selects.
    ReportPositionAt(x, y);
    return true;
}

bool CTgxCtrlSlideSwitch::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlSlideSwitch::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    // OnEndEdit is sent only while this control holds the capture, matching the OnBeginEdit of its
    // press.
    if (tgx_ctrl::HoldsCapture(this))
    {
        if (m_pListener)
            m_pListener->OnEndEdit(this);
        tgx_ctrl::ReleaseCapture();
    }
    return true;
}

bool CTgxCtrlSlideSwitch::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener)
        m_pListener->OnRightDownHook(this, x, y, modifiers);
    return true;
}

bool CTgxCtrlSlideSwitch::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    // While captured, each move reports the position under the pointer.
    if (tgx_ctrl::HoldsCapture(this))
        ReportPositionAt(x, y);
    return true;
}

void CTgxCtrlSlideSwitch::Destroy()
{
    delete m_pScratch;
    // Resetting to null keeps the destructor's later delete harmless.
    m_pScratch = nullptr;
    CTgxControl::Destroy();
}

void CTgxCtrlSlideSwitch::SetValue(int32_t value, bool redraw)
{
    // The value is clamped to 0 .. positions - 1; an unchanged value asks for no redraw.
    value = tgx_ctrl::Clamp(value, m_iMin, m_iMax);
    if (value == m_iValue)
        return;
    m_iValue = value;
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlSlideSwitch::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
    else
        ctx->ClearRect(static_cast<float>(m_rect.left), static_cast<float>(m_rect.top),
                       static_cast<float>(m_rect.Width()), static_cast<float>(m_rect.Height()));
    const int32_t frame = tgx_ctrl::Clamp(m_iValue, 0, m_param.positions - 1);
    // Horizontal strips hold frames side by side at the control's width, and vertical strips stack
    // them at its height. Position 2 of a 40 x 40 control therefore starts at x 80 or y 80.
    const int32_t srcX = m_bHorizontal ? frame * m_rect.Width() : 0;
    const int32_t srcY = m_bHorizontal ? 0 : frame * m_rect.Height();
    if (m_bEnabled)
        ctx->DrawBitmap(m_rect, m_param.strip, srcX, srcY);
    else
        ctx->DrawBitmapAlpha(m_rect, m_param.strip, m_fDisabledOpacity, srcX, srcY);
}
