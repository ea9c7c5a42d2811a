/*
 * Shows one line of at most CellsPerLine() characters and lets the user change an integer value by
 * dragging vertically, or edit the text in place. SetValue and SetFloatValue format numbers into
 * the shown text, and SetText cleans and cuts it. A double-click with a listener copies the text
 * into m_edit, a vector of code-point cells that ends at the first 0. It then opens an EditSink
 * that takes the CTgxKey focus and passes native key messages through the Forward methods to
 * CTgxKey. m_bHasEditBuffer picks the mode in every key, mouse and draw handler; Enter reports the
 * cells with OnDataChanged, while Esc and a lost focus drop them.
 */
#include "framework/TgxCtrlCharLcd.h"

#include <algorithm>
#include <cstdio>

#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtf8.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"

namespace {

// The edit cells: every cell of a line, the one past the last, and an empty end.
constexpr size_t kEditCells = CTgxCtrlCharLcd::kMaxCells + 2;

}  // namespace

// Runs under the UI lock and always passes flags 0. A kind that is not Down, Up or Char falls
// through and returns 0.
int64_t CTgxCtrlCharLcd::EditSink::OnKeyMessage(const brevilon::window::KeyMessage& message)
{
    CTgxUiLock guard;
    switch (message.kind)
    {
    case brevilon::window::KeyKind::Down:
        return m_pOwner->ForwardKeyDown(message.code, 0);
    case brevilon::window::KeyKind::Up:
        return m_pOwner->ForwardKeyUp(message.code, 0);
    case brevilon::window::KeyKind::Char:
        return m_pOwner->ForwardChar(message.code, 0);
    }
    return 0;
}

CTgxCtrlCharLcd::CTgxCtrlCharLcd() = default;

// Destroy runs only for a control that was created or attached; the second CloseEditSink does
// nothing once the sink is closed.
CTgxCtrlCharLcd::~CTgxCtrlCharLcd()
{
    CTgxUiLock guard;
    if (m_bCreated || m_pLayer)
        Destroy();
    CloseEditSink();
}

int32_t CTgxCtrlCharLcd::CellsPerLine() const
{
    // A zero or negative count gives 1 cell and a large one gives kMaxCells, so every cell index
    // stays below kEditCells.
    return std::clamp(m_param.charsPerLine, 1, kMaxCells);
}

int32_t CTgxCtrlCharLcd::GetRowHeight() const
{
    // The strip has one row per character code, so a 1024-pixel strip gives rows of 8; without a
    // strip the height is 0.
    return m_param.pStrip ? m_param.pStrip->GetHeight() / 128 : 0;
}

bool CTgxCtrlCharLcd::Create(const TgxCharLcdParam* param, int32_t id, int32_t index)
{
    // Fails only without a block or strip. The height is param.h, or one strip row when h is 0;
    // the value is not set here.
    CTgxUiLock guard;
    if (!param || !param->pStrip)
        return false;
    m_param = *param;
    const int32_t rowHeight = m_param.h != 0 ? m_param.h : GetRowHeight();
    CTgxControl::Create(m_param.x, m_param.y, m_param.w, rowHeight, id);
    SetMin(m_param.min, false);
    SetMax(m_param.max, false);
    SetFloatMin(m_param.floatMin, false);
    SetFloatMax(m_param.floatMax, false);
    m_iIndex = index;
    m_iGlyphWidth = m_param.pStrip->GetWidth();
    // Truncated, so a 13-pixel row gives glyphs 10 pixels high.
    m_iGlyphHeight = static_cast<int32_t>(0.8 * GetRowHeight());
    m_text.clear();
    m_bEnabled = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CTgxCtrlCharLcd::Destroy()
{
    CTgxUiLock guard;
    // The sink is closed first so that the key focus is released before the control itself is torn
    // down.
    CloseEditSink();
    m_bHasEditBuffer = false;
    m_edit.clear();
    m_text.clear();
    CTgxControl::Destroy();
}

void CTgxCtrlCharLcd::DetachFromLayer(CTgxWindowLayer* layer)
{
    // The sink is bound to the layer's native window, so it cannot outlive the layer link.
    CloseEditSink();
    CTgxControl::DetachFromLayer(layer);
}

// ---------------------------------------------------------------- value and text

void CTgxCtrlCharLcd::SetValue(int32_t value, bool redraw)
{
    // Stores the value and shows its decimal digits without telling the listener; with 4 cells,
    // -12345 shows as "-123".
    m_iValue = value;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    SetText(digits, redraw);
}

void CTgxCtrlCharLcd::SetFloatValue(float value, bool redraw)
{
    m_fValue = value;
    char digits[64];
    // "%f" gives six decimals, so 1.5 becomes "1.500000" before SetText cuts it to the cell count.
    std::snprintf(digits, sizeof digits, "%f", static_cast<double>(value));
    SetText(digits, redraw);
}

void CTgxCtrlCharLcd::SetText(const void* text, bool redraw)
{
    // Null counts as an empty text. While editing, m_edit is left alone, so the new text only
    // shows once editing ends.
    const std::string clean = TgxUtf8Clean(text ? static_cast<const char*>(text) : "");
    m_text = std::string(TgxUtf8Prefix(clean, clean.size(), CellsPerLine()));
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlCharLcd::SetTextColour(uint32_t argb, bool redraw)
{
    m_textColour = argb;
    if (redraw)
        SetNeedsDraw(true);
}

std::string CTgxCtrlCharLcd::GetEditText() const
{
    // Reads the cells up to the first 0 and encodes each one as UTF-8.
    std::string out;
    for (const int32_t cell : m_edit)
    {
        if (cell == 0)
            break;
        TgxUtf8Append(out, cell);
    }
    return out;
}

// ---------------------------------------------------------------- editing

bool CTgxCtrlCharLcd::OpenEditSink()
{
    // Opening twice is harmless. Without a native window or a CTgxKey it returns false and leaves
    // every field as it was.
    if (m_bSinkOpen)
        return true;
    CTgxWindow* window = m_pLayer ? m_pLayer->GetWindow() : nullptr;
    brevilon::window::NativeWindow* native = window ? window->GetNativeWindow() : nullptr;
    CTgxKey* key = CTgxKey::Instance();
    if (!native || !key)
        return false;
    m_sink.SetNativeWindow(native);
    m_bSinkOpen = true;
    key->SetFocus(this, &m_sink);
    return true;
}

void CTgxCtrlCharLcd::CloseEditSink()
{
    // Clears the flag before detaching, and clears the key focus only while this control holds it,
    // so another control's focus is untouched.
    if (!m_bSinkOpen)
        return;
    m_bSinkOpen = false;
    m_sink.Detach();
    m_sink.SetNativeWindow(nullptr);
    if (CTgxKey::HasFocus(this))
        CTgxKey::Instance()->ClearFocus();
}

bool CTgxCtrlCharLcd::StartEditing()
{
    // Refused while the sink is open. Example with 8 cells and the text "AB": cells 0 and 1 hold
    // 'A' and 'B', the rest 0, and the cursor sits on cell 7, not after the text.
    if (m_bSinkOpen)
        return false;
    m_iFirstCell = 0;
    m_iLastCell = CellsPerLine() - 1;
    m_edit.assign(kEditCells, 0);
    size_t cell = 0;
    for (size_t i = 0; i < m_text.size() && cell < static_cast<size_t>(CellsPerLine());)
    {
        int32_t cp = 0;
        i += TgxUtf8Decode(m_text, i, &cp);
        // Code points that fail to decode become '?'; once every cell is filled, the rest of the
        // text is dropped.
        m_edit[cell++] = cp < 0 ? '?' : cp;
    }
    // The buffer is marked before the sink opens and is undone if opening fails, so a failed start
    // leaves the control out of editing.
    m_bHasEditBuffer = true;
    if (!OpenEditSink())
    {
        m_bHasEditBuffer = false;
        m_edit.clear();
        return false;
    }
    // The whole line is stored as the selection, but m_bSelecting stays false, so it does not act
    // as one.
    m_iSelStart = m_iFirstCell;
    m_iSelEnd = m_iLastCell;
    m_bSelecting = false;
    m_iCursor = m_iLastCell;
    ShowCaret();
    SetNeedsDraw(true);
    return true;
}

void CTgxCtrlCharLcd::EndEdit()
{
    // m_text is not touched, so the text shown after Esc or a lost focus is the text from before
    // editing.
    CloseEditSink();
    m_bHasEditBuffer = false;
    m_edit.clear();
    m_bSelecting = false;
    SetNeedsDraw(true);
}

void CTgxCtrlCharLcd::ShowCaret()
{
    // Restarts the blink, so the caret stays on for a full period after each move.
    m_bCaretOn = true;
    m_iBlinkCountdown = kBlinkPeriodMs;
}

int32_t CTgxCtrlCharLcd::CellAt(int32_t x) const
{
    // Rounds to the nearest cell boundary: with 10-pixel glyphs, x 14 gives cell 1 and x 15 gives
    // cell 2.
    return m_iGlyphWidth > 0 ? (x + m_iGlyphWidth / 2) / m_iGlyphWidth : 0;
}

void CTgxCtrlCharLcd::DeleteAtCursor()
{
    if (!m_bHasEditBuffer)
        return;
    // Removes the inclusive selection, or the one filled cell under the cursor, then pads with 0
    // so the buffer keeps kEditCells. Example: "ABCD" with cells 1 to 2 selected leaves "AD" and
    // the cursor on 1.
    const auto cells = static_cast<int32_t>(m_edit.size());
    if (m_bSelecting)
    {
        const int32_t first = std::clamp(m_iSelStart, 0, cells - 1);
        const int32_t last = std::clamp(m_iSelEnd, first, cells - 1);
        m_edit.erase(m_edit.begin() + first, m_edit.begin() + last + 1);
        m_edit.resize(kEditCells, 0);
        m_iCursor = m_iSelStart;
        m_bSelecting = false;
    }
    else if (m_iCursor >= 0 && m_iCursor < cells && m_edit[static_cast<size_t>(m_iCursor)] != 0)
    {
        m_edit.erase(m_edit.begin() + m_iCursor);
        m_edit.push_back(0);
    }
    SetNeedsDraw(true);
}

void CTgxCtrlCharLcd::MoveCursorRight()
{
    // With a selection the step starts from its end. The cursor can reach last + 1 but no further:
    // from 7 with last 7 it goes to 8, and from 8 it stays.
    int32_t from = m_iCursor;
    if (m_bSelecting)
    {
        m_bSelecting = false;
        from = m_iSelEnd;
    }
    const int32_t cell = std::clamp(std::min(from, m_iLastCell) + 1, m_iFirstCell, m_iLastCell + 1);
    if (cell != m_iCursor)
    {
        ShowCaret();
        m_iCursor = cell;
        SetNeedsDraw(true);
    }
}

// ---------------------------------------------------------------- keys

int32_t CTgxCtrlCharLcd::ForwardKillFocus()
{
    if (CTgxKey* key = CTgxKey::Instance())
        key->OnKillFocus(0, 0);
    return 0;
}

int32_t CTgxCtrlCharLcd::ForwardKeyDown(int32_t code, int32_t flags)
{
    if (CTgxKey* key = CTgxKey::Instance())
        key->OnKeyDown(code, flags);
    return 0;
}

int32_t CTgxCtrlCharLcd::ForwardKeyUp(int32_t code, int32_t flags)
{
    if (CTgxKey* key = CTgxKey::Instance())
        key->OnKeyUp(code, flags);
    return 0;
}

int32_t CTgxCtrlCharLcd::ForwardChar(int32_t character, int32_t flags)
{
    // Only printable codes 32 to 127 reach OnChar; Backspace and Enter arrive as key downs
    // instead.
    if (character >= 32 && character <= 127)
        if (CTgxKey* key = CTgxKey::Instance())
            key->OnChar(character, flags);
    return 0;
}

bool CTgxCtrlCharLcd::OnKeyDown(CTgxKey*, int32_t code, int32_t)
{
    CTgxUiLock guard;
    // Always returns false, even for handled keys. While not editing, keys are left alone.
    if (!m_bHasEditBuffer)
        return false;
    switch (code)
    {
    case brevilon::window::kVkBack:
        // Backspace deletes the selection, or the cell before the cursor; at the first cell it
        // does nothing.
        if (m_bSelecting)
        {
            DeleteAtCursor();
        }
        else if (m_iCursor > m_iFirstCell)
        {
            --m_iCursor;
            DeleteAtCursor();
        }
        break;
    case brevilon::window::kVkReturn:
    {
        // Only the listener gets the text; the control's own text stays until the owner calls
        // SetText.
        const std::string text = GetEditText();
        if (m_pListener)
            m_pListener->OnDataChanged(this, text.c_str());
        // Taking the keyboard focus away ends editing.
        if (CTgxKey::HasFocus(this))
            CTgxKey::Instance()->ClearFocus();
        break;
    }
    case brevilon::window::kVkEscape:
        EndEdit();
        break;
    case brevilon::window::kVkLeft:
    {
        // With a selection, Left goes to the selection's start.
        int32_t cell = m_iCursor - 1;
        if (m_bSelecting)
        {
            cell = m_iSelStart;
            m_bSelecting = false;
        }
        cell = std::clamp(cell, m_iFirstCell, m_iLastCell + 1);
        if (cell != m_iCursor)
        {
            m_iCursor = cell;
            ShowCaret();
            SetNeedsDraw(true);
        }
        break;
    }
    case brevilon::window::kVkUp:
        m_bSelecting = false;
        m_iCursor = m_iFirstCell;
        ShowCaret();
        SetNeedsDraw(true);
        break;
    case brevilon::window::kVkRight:
        MoveCursorRight();
        break;
    case brevilon::window::kVkDown:
        m_bSelecting = false;
        // Goes just past the last filled cell: with "AB" from cell 0 the cursor lands on 2, capped
        // at last + 1.
        m_iCursor = std::min(m_iFirstCell + TgxUtf8Count(GetEditText()), m_iLastCell + 1);
        ShowCaret();
        SetNeedsDraw(true);
        break;
    case brevilon::window::kVkDelete:
        DeleteAtCursor();
        break;
    default:
        break;
    }
    return false;
}

bool CTgxCtrlCharLcd::OnChar(CTgxKey*, int32_t code, int32_t)
{
    CTgxUiLock guard;
    // Reports the character as handled even when not editing.
    if (!m_bHasEditBuffer)
        return true;
    if (m_bSelecting)
    {
        // Typing over a selection removes it; the character itself is dropped.
        DeleteAtCursor();
        return true;
    }
    // Overwrites instead of inserting. The cursor may be at last + 1, which is still inside
    // m_edit, since kEditCells is kMaxCells + 2.
    if (m_iCursor >= 0 && m_iCursor <= m_iLastCell + 1)
        m_edit[static_cast<size_t>(m_iCursor)] = code & 0x7F;
    MoveCursorRight();
    SetNeedsDraw(true);
    return true;
}

bool CTgxCtrlCharLcd::OnKillFocus(CTgxKey*)
{
    CTgxUiLock guard;
    // Losing the focus, including the loss Enter causes, drops the cells without a report.
    EndEdit();
    return true;
}

// ---------------------------------------------------------------- mouse

bool CTgxCtrlCharLcd::Press(int32_t x, int32_t y, int32_t)
{
    // Capture is taken only if the control does not hold it yet. Press point, drag sum and last
    // report all start from the current value, so a drag counts from here.
    CTgxKey* key = CTgxKey::Instance();
    // A press inside the cells being edited places the cursor; any other press
    // takes the keyboard focus away from the editor.
    const int32_t cell = CellAt(x);
    const bool inside = m_bHasEditBuffer && cell >= m_iFirstCell && cell <= m_iLastCell + 1;
    if (key && !inside)
        key->ClearFocus();
    if (CTgxMouse* mouse = CTgxMouse::Instance(); mouse && !CTgxMouse::IsCaptureTarget(this))
        mouse->SetCapture(this, m_pLayer ? m_pLayer->GetWindow() : nullptr);
    m_bDoubleClicked = false;
    m_pressPoint.Set(x, y);
    m_iDragAccumulator = m_iValue;
    m_iLastReported = m_iValue;
    if (m_bHasEditBuffer)
    {
        m_bSelecting = false;
        m_bPressed = true;
        // The anchor is where a drag selection in OnMouseMove starts.
        m_iDragAnchor = m_iCursor = std::clamp(cell, m_iFirstCell, m_iLastCell + 1);
        SetNeedsDraw(true);
    }
    else if (m_pListener)
    {
        // Outside editing a press opens a value gesture; OnCaptureLost sends the matching
        // OnEndEdit.
        m_pListener->OnBeginEdit(this);
        m_pListener->OnValueChanged(this, kTgxPressBit);
    }
    return true;
}

bool CTgxCtrlCharLcd::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    // A hook that returns true takes the press instead.
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    return Press(x, y, modifiers);
}

bool CTgxCtrlCharLcd::OnLButtonDblClk(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCapture(this, m_pLayer ? m_pLayer->GetWindow() : nullptr);
    m_bDoubleClicked = true;
    // While editing, a double-click selects every cell from the first to the last.
    if (m_bHasEditBuffer)
    {
        m_iSelStart = m_iFirstCell;
        m_iSelEnd = m_iLastCell;
        m_bSelecting = true;
        m_bPressed = true;
        ShowCaret();
        SetNeedsDraw(true);
        return true;
    }
    if (m_pListener)
    {
        if (m_pListener->OnDoubleClickHook(this, x, y, modifiers))
            return true;
        // Editing starts only for a control with a listener whose hook does not take the click.
        // Otherwise it acts as a press; Press clears m_bDoubleClicked, so it is set again.
        if (StartEditing())
            return true;
    }
    Press(x, y, modifiers);
    m_bDoubleClicked = true;
    return true;
}

bool CTgxCtrlCharLcd::OnLButtonUp(CTgxMouse*, int32_t x, int32_t, int32_t)
{
    CTgxUiLock guard;
    if (m_bHasEditBuffer)
    {
        m_bPressed = false;
        // A plain click puts the cursor under the pointer, clamped to the last cell and not past
        // it as in Press.
        if (!m_bDoubleClicked && !m_bSelecting)
        {
            ShowCaret();
            m_iCursor = std::clamp(CellAt(x), m_iFirstCell, m_iLastCell);
            SetNeedsDraw(true);
        }
    }
    if (CTgxMouse::IsCaptureTarget(this))
        CTgxMouse::Instance()->ReleaseCapture();
    return true;
}

bool CTgxCtrlCharLcd::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    // Without capture, or when the hook takes it, the move counts as handled and does nothing.
    if ((m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers)) || !CTgxMouse::IsCaptureTarget(this))
        return true;
    if (m_bHasEditBuffer)
    {
        m_bSelecting = true;
        const int32_t cell = std::clamp(CellAt(x), m_iFirstCell, m_iLastCell);
        m_iSelStart = std::min(m_iDragAnchor, cell);
        m_iSelEnd = std::max(m_iDragAnchor, cell);
        SetNeedsDraw(true);
        return true;
    }
    // Moving up raises the value. Example: step 2 and 3 pixels up from 10 in 0..100 gives 16,
    // which is reported.
    const int64_t step = (modifiers & kTgxModShift) ? m_param.fineDragStep : m_param.dragStep;
    const int32_t lo = GetMin();
    // hi is at least lo because std::clamp needs lo <= hi when max is below min.
    const int32_t hi = std::max(GetMin(), GetMax());
    // The sum stays within the range, so a drag that turns back answers at once.
    m_iDragAccumulator =
        static_cast<int32_t>(std::clamp<int64_t>(m_iDragAccumulator + int64_t(m_pressPoint.y - y) * step, lo, hi));
    if (m_iDragAccumulator != m_iLastReported)
    {
        m_iLastReported = m_iDragAccumulator;
        if (m_pListener)
            m_pListener->OnValueChanged(this, m_iDragAccumulator);
    }
    // The press point moves along, so each move adds only the distance since the last one.
    m_pressPoint.Set(x, y);
    return true;
}

bool CTgxCtrlCharLcd::OnCaptureLost(CTgxMouse*)
{
    CTgxUiLock guard;
    // Sent on every capture loss, including ones after presses made while editing.
    if (m_pListener)
        m_pListener->OnEndEdit(this);
    return true;
}

// ---------------------------------------------------------------- idle and drawing

void CTgxCtrlCharLcd::Tick(int32_t elapsedMs)
{
    if (m_bHasEditBuffer)
    {
        // Negative time counts as 0. After a long gap the caret flips once: with a 500 ms period,
        // 100 left and 1200 elapsed, it flips and 400 remain.
        m_iBlinkCountdown -= std::max(elapsedMs, 0);
        if (m_iBlinkCountdown < 0)
        {
            m_bCaretOn = !m_bCaretOn;
            SetNeedsDraw(true);
            while (m_iBlinkCountdown < 0)
                m_iBlinkCountdown += kBlinkPeriodMs;
        }
    }
    Refresh(false, true);
}

void CTgxCtrlCharLcd::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    const TgxRect& r = m_rect;
    // Outside editing the text is drawn in Consolas at the glyph height; while editing each cell
    // is cut from the strip row of its code.
    ctx->ClearRect(r);
    if (m_param.pBackground)
        ctx->DrawBitmap(r, m_param.pBackground, m_param.bgX, m_param.bgY);
    if (!m_bHasEditBuffer)
    {
        if (!m_text.empty())
            ctx->DrawTextAt(static_cast<float>(r.left), static_cast<float>(r.top), m_text, "Consolas",
                            static_cast<float>(m_iGlyphHeight), m_textColour);
        return;
    }
    const int32_t rowHeight = GetRowHeight();
    const int32_t cells = CellsPerLine();
    for (int32_t i = 0; i < cells; ++i)
    {
        const int32_t code = m_edit[static_cast<size_t>(i)];
        if (code == 0)
            break;
        // Cells hold what the strip can show; anything else shows as '?'.
        const int32_t glyph = code > 0 && code < 128 ? code : '?';
        ctx->DrawBitmap(r.left + i * m_iGlyphWidth, r.top, m_iGlyphWidth, m_iGlyphHeight, m_param.pStrip, 0,
                        glyph * rowHeight);
    }
    // The caret is the strip's row for code 1. It is hidden during a selection and when the cursor
    // sits past the last cell.
    if (!m_bSelecting && m_bCaretOn && m_iCursor <= m_iLastCell)
        ctx->DrawBitmap(r.left + m_iCursor * m_iGlyphWidth, r.top, m_iGlyphWidth, m_iGlyphHeight, m_param.pStrip, 0,
                        rowHeight);
}
