/*
 * Implements a field drawn from a character bitmap that also works as a value control. While not
 * editing, arrow keys and vertical mouse drags propose new values to the listener. While editing,
 * keys, characters and mouse actions go to the embedded CTgxEditTextEngine. m_bEditing selects the
 * mode. BeginEdit or a double click enter editing with m_text loaded into the engine, and a
 * commit, a cancel, key-focus loss or Destroy leave it. The engine's notifications arrive in the
 * OnEngine and OnRedrawRequest methods, and a commit hands the engine's text to the listener
 * without storing it in m_text.
 */
#include "framework/TgxCtrlCharEditText.h"

#include <algorithm>
#include <cmath>

#include "framework/TgxClipboard.h"
#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtf8.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"

namespace {

// Key codes besides the framework's own that editing hands to the engine.
constexpr int32_t kKeyEnd = 35;
constexpr int32_t kKeyHome = 36;
// What a paste reads from the clipboard at most, terminator included.
constexpr uint32_t kPasteBufferSize = 2048;

}  // namespace

CTgxCtrlCharEditText::CTgxCtrlCharEditText() : m_engine(this, 1024) {}

CTgxCtrlCharEditText::~CTgxCtrlCharEditText()
{
    // Teardown runs under the UI lock. Destroy runs only for a created or still-attached control,
    // and the cached text image is freed last.
    CTgxUiLock guard;
    if (m_bCreated || m_pLayer)
        Destroy();
    delete m_pTextImage;
}

CTgxWindow* CTgxCtrlCharEditText::GetWindow() const
{
    return m_pLayer ? m_pLayer->GetWindow() : nullptr;
}

bool CTgxCtrlCharEditText::HoldsCapture() const
{
    return CTgxMouse::IsCaptureTarget(this);
}

void CTgxCtrlCharEditText::Capture()
{
    // The capture is tied to the layer's window. Nothing happens when there is no mouse instance.
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCapture(this, GetWindow());
}

void CTgxCtrlCharEditText::ReleaseCaptureIfHeld()
{
    // The capture is released only when this control holds it, so another control's capture is
    // left alone.
    if (HoldsCapture())
        CTgxMouse::Instance()->ReleaseCapture();
}

// ---------------------------------------------------------------- creation

bool CTgxCtrlCharEditText::Check(const TgxCharEditTextParam* param, const char* where)
{
    // Each failed check throws its message. The handler below traces it with the calling method's
    // name and marks the control not created.
    try
    {
        if (!param)
            throw "pParam is invalid.";
        if (!param->pBmpChar)
            throw "m_pBmpChar is invalid.";
        if (param->columns <= 0)
            throw "m_iColumns is smaller than 0.";
        if (param->lines <= 0)
            throw "m_iLines is smaller than 0.";
        return true;
    }
    catch (const char* message)
    {
        TgxTrace("CTgxCtrlCharEditText::%s() - %s", where, message);
        m_bCreated = 0;
        return false;
    }
}

bool CTgxCtrlCharEditText::Create(const TgxCharEditTextParam* param, int32_t id, int32_t index)
{
    CTgxUiLock guard;
    if (!Check(param, "Create"))
        return false;
    const TgxCharEditTextParam& p = *param;
    m_pBmpChar = p.pBmpChar;
    m_pBackground = p.pBackground;
    m_iBgX = p.bgX;
    m_iBgY = p.bgY;
    m_iLines = p.lines;
    m_iColumns = p.columns;
    m_iUser[0] = p.user[0];
    m_iUser[1] = p.user[1];
    m_selectionColour = p.selectionColour;
    m_backgroundFill = p.backgroundColour;
    m_caretColour = p.caretColour;
    m_fDragSensitivity = p.dragSensitivity;
    m_fFineDragSensitivity = p.fineDragSensitivity;
    m_iUser3 = p.user3;
    m_bProportional = p.proportional != 0;
    m_pBitmapFont = p.pFont;
    m_textColour = p.textColour;
    // A zero glyph size falls back to the strip: its full width, and its height divided by 128 per
    // row. Create keeps 80 percent of the row as glyph height, so a 20-pixel row gives 16.
    m_iGlyphWidth = p.glyphW > 0 ? p.glyphW : p.pBmpChar->GetWidth();
    const int32_t row = p.glyphH > 0 ? p.glyphH : p.pBmpChar->GetHeight() / 128;
    m_iGlyphHeight = static_cast<int32_t>(0.8 * row);
    if (m_pBitmapFont)
        m_pBitmapFont->strip = m_pBmpChar;

    // By default the height is lines × glyph height, so 2 lines of 16 pixels give 32.
    const int32_t height = p.h != 0 ? p.h : m_iLines * m_iGlyphHeight;
    int32_t width = p.w;
    if (width == 0)
    {
        if (m_bProportional)
        {
            // A proportional field sizes its columns by the advance of 'W' and makes that advance
            // the glyph width. 8 columns at 9 pixels give 71; a fixed field with 8 columns of 7
            // pixels gives 57.
            const int32_t advance = m_pBitmapFont ? m_pBitmapFont->advance[static_cast<int>('W')] : 0;
            width = m_iColumns * advance - 1;
            m_iGlyphWidth = advance;
        }
        else
        {
            width = m_iColumns * m_iGlyphWidth + 1;
        }
    }

    // The text, mode and drag baseline are reset before the base Create.
    m_text.clear();
    m_bEditing = false;
    m_iLastReported = 0;
    CTgxControl::Create(p.x, p.y, width, height, id);
    SetMargin(3);
    m_iIndex = index;
    SetMin(p.min, true);
    SetMax(p.max, true);

    // The engine is configured after the sizes are final. The proportional font reaches it only in
    // proportional mode.
    m_engine.SetFont(m_pBmpChar, m_selectionColour, m_caretColour, m_iGlyphWidth, m_iGlyphHeight, m_iColumns);
    m_engine.m_bAlignment = m_bProportional;
    if (m_bProportional)
        m_engine.m_pBitmapFont = m_pBitmapFont;
    m_engine.m_textColour = m_textColour;
    m_engine.SetLayout(width, height, m_selectionColour, m_caretColour, "Consolas", m_iGlyphHeight);

    m_bCreated = 1;
    m_bEnabled = 1;
    m_bKeyFocusOnClick = 1;
    m_bNeedsDraw = 1;
    return true;
}

// This matches Create except that it keeps the whole row as glyph height, ignores the proportional
// font and gives the engine only its layout.
bool CTgxCtrlCharEditText::CreateFixed(const TgxCharEditTextParam* param, int32_t id, int32_t index)
{
    CTgxUiLock guard;
    if (!Check(param, "CreateFixed"))
        return false;
    const TgxCharEditTextParam& p = *param;
    m_pBmpChar = p.pBmpChar;
    m_pBackground = p.pBackground;
    m_iBgX = p.bgX;
    m_iBgY = p.bgY;
    m_iLines = p.lines;
    m_iColumns = p.columns;
    m_iUser[0] = p.user[0];
    m_iUser[1] = p.user[1];
    m_selectionColour = p.selectionColour;
    m_backgroundFill = p.backgroundColour;
    m_caretColour = p.caretColour;
    m_fDragSensitivity = p.dragSensitivity;
    m_fFineDragSensitivity = p.fineDragSensitivity;
    m_iUser3 = p.user3;
    m_iGlyphWidth = p.glyphW > 0 ? p.glyphW : p.pBmpChar->GetWidth();
    m_iGlyphHeight = p.glyphH > 0 ? p.glyphH : p.pBmpChar->GetHeight() / 128;
    const int32_t width = p.w != 0 ? p.w : m_iColumns * m_iGlyphWidth + 1;
    const int32_t height = p.h != 0 ? p.h : m_iLines * m_iGlyphHeight;

    m_text.clear();
    m_bEditing = false;
    m_iLastReported = 0;
    CTgxControl::Create(p.x, p.y, width, height, id);
    SetMargin(3);
    m_iIndex = index;
    SetMin(p.min, true);
    SetMax(p.max, true);
    m_engine.SetLayout(width, height, m_selectionColour, m_caretColour, "Consolas", m_iGlyphHeight);

    m_bCreated = 1;
    m_bEnabled = 1;
    m_bKeyFocusOnClick = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CTgxCtrlCharEditText::Destroy()
{
    CTgxUiLock guard;
    // Editing ends without a commit, and key focus is cleared only if this control has it.
    if (m_bEditing)
    {
        m_bEditing = false;
        m_engine.OnMouseUp();
    }
    if (CTgxKey::HasFocus(this))
        CTgxKey::Instance()->ClearFocus();
    CTgxControl::Destroy();
}

// ---------------------------------------------------------------- editing

bool CTgxCtrlCharEditText::BeginEdit(const char* text)
{
    CTgxUiLock guard;
    // Key focus moves to index 1 even when editing is already under way. That case returns false
    // and leaves the engine's text alone.
    if (m_iKeyFocusIndex != 1)
        SetKeyFocus(1);
    if (m_bEditing)
        return false;
    m_bEditing = true;
    m_engine.SetText(text ? text : m_text.c_str());
    return true;
}

// Takes no lock itself. CancelEdit calls it under the lock, and the commit and cancel
// notifications also use it.
void CTgxCtrlCharEditText::EndEditing()
{
    m_bEditing = false;
    m_engine.OnMouseUp();
    SetKeyFocus(-1);
    SetNeedsDraw(true);
}

void CTgxCtrlCharEditText::CancelEdit()
{
    CTgxUiLock guard;
    if (m_bEditing)
        EndEditing();
}

const void* CTgxCtrlCharEditText::GetText() const
{
    // While editing, the engine's text can differ from m_text.
    return m_bEditing ? m_engine.GetText() : m_text.c_str();
}

void CTgxCtrlCharEditText::SetText(const void* text, bool redraw)
{
    CTgxUiLock guard;
    m_text = TgxUtf8Clean(text ? static_cast<const char*>(text) : "");
    // Setting text while editing replaces what the engine holds, typed changes included.
    if (m_bEditing)
        m_engine.SetText(m_text.c_str());
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlCharEditText::OnKeyFocusLost()
{
    // Losing focus leaves editing without a commit, so the listener gets no OnDataChanged.
    if (m_bEditing)
    {
        m_bEditing = false;
        m_engine.OnMouseUp();
        SetNeedsDraw(true);
    }
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCursor(0);
}

// ---------------------------------------------------------------- keys

bool CTgxCtrlCharEditText::OnKeyDown(int32_t key, int32_t, int32_t modifiers)
{
    CTgxUiLock guard;
    // Keys are swallowed while the mouse is captured, so a drag and the keys never change the
    // value at the same time.
    if (HoldsCapture())
        return true;
    if (!m_bEditing)
    {
        int32_t step = 0;
        if (key == kTgxKeyLeft || key == kTgxKeyDown)
            step = -m_iKeyStep;
        else if (key == kTgxKeyRight || key == kTgxKeyUp)
            step = m_iKeyStep;
        if (step != 0)
        {
            // The sum uses 64 bits to avoid overflow, and an inverted range collapses to its
            // minimum. With value 9, step 5 and range 0 .. 10, the result 14 becomes 10. Only the
            // listener hears of it; GetValue is not changed here.
            const int64_t wanted = int64_t(GetValue()) + step;
            const auto value = static_cast<int32_t>(std::clamp<int64_t>(wanted, GetMin(), std::max(GetMin(), GetMax())));
            if (value != GetValue() && m_pListener)
                m_pListener->OnValueChanged(this, value);
        }
        return true;
    }
    // Only control codes below 32, Delete, Home, End or keys with exactly the Ctrl modifier reach
    // the engine. Printable text arrives through OnChar.
    if (key < 32 || key == kTgxKeyDelete || key == kKeyHome || key == kKeyEnd || modifiers == kTgxModCtrl)
        m_engine.OnKey(key, modifiers);
    return true;
}

bool CTgxCtrlCharEditText::OnKeyRepeat(int32_t key, int32_t reserved, int32_t modifiers)
{
    return OnKeyDown(key, reserved, modifiers);
}

bool CTgxCtrlCharEditText::OnChar(int32_t character)
{
    CTgxUiLock guard;
    // Outside editing a character is left unhandled.
    if (!m_bEditing)
        return false;
    m_engine.InsertChar(character);
    return true;
}

// ---------------------------------------------------------------- mouse

bool CTgxCtrlCharEditText::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    return OnPress(mouse, x, y, modifiers);
}

bool CTgxCtrlCharEditText::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    return OnDoubleClick(mouse, x, y, modifiers);
}

bool CTgxCtrlCharEditText::OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    return OnRelease(mouse, x, y, modifiers);
}

bool CTgxCtrlCharEditText::OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    return OnDrag(mouse, x, y, modifiers);
}

bool CTgxCtrlCharEditText::OnCaptureLost(CTgxMouse* mouse)
{
    CTgxUiLock guard;
    return OnCaptureLostNotify(mouse);
}

bool CTgxCtrlCharEditText::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    // A right press while editing is left unhandled. Otherwise it counts only if the hook consumes
    // it.
    if (m_bEditing)
        return false;
    return m_pListener && m_pListener->OnRightDownHook(this, x, y, modifiers);
}

bool CTgxCtrlCharEditText::OnPress(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    m_lastMoveTime = TgxGetTickCount();
    if (m_bEditing)
    {
        m_engine.OnMouseDown(mouse, x, y);
    }
    else
    {
        // The drag starts from the current value, so the first move adds to it.
        m_iLastReported = GetValue();
        m_fDragAccumulator = static_cast<float>(m_iLastReported);
    }
    m_pressPoint.Set(x, y);
    Capture();
    if (m_bKeyFocusOnClick)
    {
        // A press inside a field being edited keeps it editing.
        if (!m_bEditing)
            SetKeyFocus(0);
    }
    else if (CTgxWindow* window = GetWindow())
    {
        // Controls that take no focus on click release the window's key focus instead.
        window->ReleaseKeyFocus(nullptr);
    }
    return true;
}

bool CTgxCtrlCharEditText::OnDoubleClick(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnDoubleClickHook(this, x, y, modifiers))
        return true;
    // A field that cannot be edited treats a double click as a plain press.
    if (!m_bEditable)
        return OnPress(mouse, x, y, modifiers);
    if (m_iKeyFocusIndex != 1)
        SetKeyFocus(1);
    // The stored text is loaded only when editing begins. Either way the whole text is selected.
    if (!m_bEditing)
    {
        m_bEditing = true;
        m_engine.SetText(m_text.c_str());
    }
    m_engine.SetSelection(0, m_engine.GetLength());
    return true;
}

bool CTgxCtrlCharEditText::OnRelease(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseUpHook(this, x, y, modifiers))
        return true;
    if (m_bEditing)
        m_engine.OnMouseUp();
    ReleaseCaptureIfHeld();
    return true;
}

bool CTgxCtrlCharEditText::OnDrag(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    // The result tells the caller whether this control holds the capture.
    const bool held = HoldsCapture();
    if (held)
    {
        if (m_bEditing)
        {
            m_engine.OnMouseDrag(mouse, x);
        }
        else if (y != m_pressPoint.y)
        {
            // Shift switches to the fine sensitivity and skips the speed factor.
            const bool fine = (modifiers & kTgxModShift) != 0;
            const float step = fine ? m_fFineDragSensitivity : m_fDragSensitivity;
            const float factor = fine ? 1.0f : GetDragSpeedFactor();
            const auto lo = static_cast<float>(GetMin());
            const auto hi = static_cast<float>(std::max(GetMin(), GetMax()));
            // The sum stays within the range, so a drag that turns back answers at once.
            const float sum = m_fDragAccumulator + static_cast<float>(m_pressPoint.y - y) * step * factor;
            m_fDragAccumulator = std::isfinite(sum) ? std::clamp(sum, lo, hi) : m_fDragAccumulator;
            const auto value = std::clamp(static_cast<int32_t>(m_fDragAccumulator), GetMin(),
                                          std::max(GetMin(), GetMax()));
            if (value != m_iLastReported && m_pListener)
                m_pListener->OnValueChanged(this, value);
            // The last reported value updates even without a listener.
            m_iLastReported = value;
        }
    }
    // The press point follows every move, so each move adds only its own distance.
    m_pressPoint.Set(x, y);
    return held;
}

bool CTgxCtrlCharEditText::OnCaptureLostNotify(CTgxMouse* mouse)
{
    if (m_pListener)
        m_pListener->OnCaptureLostHook(this, mouse);
    return true;
}

bool CTgxCtrlCharEditText::OnEditPress(CTgxMouse* mouse, int32_t x, int32_t y, int32_t)
{
    Capture();
    m_engine.OnMouseDown(mouse, x, y);
    return true;
}

bool CTgxCtrlCharEditText::OnEditDoubleClick(CTgxMouse*, int32_t, int32_t, int32_t)
{
    m_engine.SetSelection(0, m_engine.GetLength());
    // The caret goes before the last character and never below 0: length 5 gives 4, and empty text
    // gives 0.
    m_engine.SetCaret(std::max(m_engine.GetLength() - 1, 0));
    return true;
}

bool CTgxCtrlCharEditText::OnEditRelease(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCursor(4);
    m_engine.OnMouseUp();
    ReleaseCaptureIfHeld();
    return true;
}

bool CTgxCtrlCharEditText::OnEditDrag(CTgxMouse* mouse, int32_t x, int32_t, int32_t)
{
    // The selection follows only a drag this control captured.
    if (HoldsCapture())
        m_engine.OnMouseDrag(mouse, x);
    return true;
}

// ---------------------------------------------------------------- engine notifications

void CTgxCtrlCharEditText::OnRedrawRequest(CTgxEditTextEngine*)
{
    SetNeedsDraw(true);
}

void CTgxCtrlCharEditText::OnEngineCommit(CTgxEditTextEngine*)
{
    // The listener receives the engine's text. m_text is not updated here before editing ends.
    if (m_pListener)
        m_pListener->OnDataChanged(this, m_engine.GetText());
    if (m_bEditing)
        EndEditing();
}

void CTgxCtrlCharEditText::OnEngineCancel(CTgxEditTextEngine*)
{
    // A cancel leaves editing without notifying the listener.
    if (m_bEditing)
        EndEditing();
}

void CTgxCtrlCharEditText::OnEngineCopy(CTgxEditTextEngine*, const std::string& text)
{
    CTgxClipboard clipboard;
    if (!clipboard.Open(GetWindow()))
        return;
    // Text is written only when Empty() returns true. The clipboard is closed after every
    // successful open.
    if (clipboard.Empty())
        clipboard.SetText(text.c_str());
    clipboard.Close();
}

void CTgxCtrlCharEditText::OnEngineCut(CTgxEditTextEngine* engine, const std::string& text)
{
    CTgxClipboard clipboard;
    if (!clipboard.Open(GetWindow()))
        return;
    // SetText runs only if Empty() succeeded, and the selection is removed only when both
    // succeeded for this control's engine.
    const bool copied = clipboard.Empty() && clipboard.SetText(text.c_str());
    clipboard.Close();
    // Only what safely reached the clipboard leaves the text.
    if (copied && engine == &m_engine)
        m_engine.DeleteSelection();
}

void CTgxCtrlCharEditText::OnEnginePaste(CTgxEditTextEngine* engine)
{
    if (engine != &m_engine)
        return;
    // The zeroed buffer gives a read shorter than the buffer a terminator. Nothing is inserted
    // when the read fails.
    char buffer[kPasteBufferSize] = {};
    CTgxClipboard clipboard;
    if (!clipboard.Open(GetWindow()))
        return;
    const bool read = clipboard.GetText(buffer, sizeof buffer);
    clipboard.Close();
    if (read)
        m_engine.InsertText(buffer);
}

// ---------------------------------------------------------------- drawing

void CTgxCtrlCharEditText::DrawBackground(CTgxDrawContext* ctx)
{
    const TgxRect& r = m_outerRect;
    ctx->ClearRect(r);
    if (m_pBackground)
    {
        // The drawn area is m_outerRect, so the source offset moves back by the margin: bgX 10
        // with margin 3 reads from column 7.
        ctx->DrawBitmap(r, m_pBackground, m_iBgX - m_iMargin, m_iBgY - m_iMargin);
    }
    else if (m_backgroundFill != 0)
    {
        ctx->SetFillColour(m_backgroundFill);
        ctx->FillRect(r.left, r.top, r.Width(), r.Height());
    }
}

void CTgxCtrlCharEditText::DrawText(CTgxDrawContext* ctx)
{
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    // Empty text or a degenerate rectangle draws nothing.
    if (m_text.empty() || w <= 0 || h <= 0)
        return;
    int32_t align = 0;
    // The engine's align mode maps to the draw call's align code. Unknown modes draw no text.
    switch (m_engine.m_iAlignMode)
    {
    case 0:
        align = 1;  // left
        break;
    case 1:
        align = 0;  // centred
        break;
    case 2:
        align = 2;  // right
        break;
    default:
        return;
    }
    // The offscreen image is reused while its size matches and rebuilt when the control's size
    // changes.
    if (!m_pTextImage || m_pTextImage->GetWidth() != w || m_pTextImage->GetHeight() != h)
    {
        delete m_pTextImage;
        m_pTextImage = new CTgxOffscreenContext(w, h);
    }
    m_pTextImage->ClearRect(0, 0, w, h);
    uint32_t colour = m_textColour;
    if (!m_bEnabled)
    {
        // With the opacity clamped to 0 .. 1, alpha 255 at opacity 0.4 becomes 102.
        const float alpha = static_cast<float>(colour >> 24) * std::clamp(m_fDisabledOpacity, 0.0f, 1.0f);
        colour = (static_cast<uint32_t>(alpha) << 24) | (colour & 0x00FFFFFFu);
    }
    // A fixed field caps the text size at the control height; a proportional one uses the glyph
    // height as is.
    const int32_t size = m_bProportional ? m_iGlyphHeight : std::min(h, m_iGlyphHeight);
    m_pTextImage->DrawTextAligned(0, m_iTextYOffset, w, h, m_text, m_fontName, static_cast<float>(size), colour,
                                  align);
    // The text is drawn into the image at m_iTextYOffset, then copied onto m_rect.
    m_pTextImage->DrawTo(ctx, m_rect.left, m_rect.top, w, h, 0, 0);
}

void CTgxCtrlCharEditText::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    DrawBackground(ctx);
    // While editing, the engine draws the text, selection and caret instead of the stored text.
    if (m_bEditing)
        m_engine.Draw(ctx, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    else
        DrawText(ctx);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

void CTgxCtrlCharEditText::Erase(CTgxDrawContext* ctx)
{
    // Erasing repaints only the background.
    if (ctx)
        DrawBackground(ctx);
}

void CTgxCtrlCharEditText::Tick(int32_t elapsedMs)
{
    // While editing, every tick lets the engine blink its caret before the base tick runs.
    if (m_bEditing)
        m_engine.Blink();
    CTgxControl::Tick(elapsedMs);
}
