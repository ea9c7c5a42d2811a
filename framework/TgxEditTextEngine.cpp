/*
 * Keeps one line of UTF-8 text with a caret and a selection counted in characters. It edits that
 * text from typed characters, control keys and mouse positions, and paints it into an offscreen
 * image. Every edit turns character indices into byte offsets with TgxUtf8Offset, so m_text and
 * m_iLength change together. Changes reach the listener through NotifyTextChanged,
 * NotifySelectionChanged and RequestRedraw, and the two Notify helpers also ask for a redraw.
 * Pixel positions come from a pitch and an offset that SetMetrics stores or that Measure takes
 * from the font at the first Draw; until then IndexAt answers 0 and no selection or caret is
 * painted.
 */
#include "framework/TgxEditTextEngine.h"

#include <algorithm>
#include <cmath>

#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"
#include "framework/TgxInput.h"
#include "framework/TgxUtf8.h"

namespace {

// Key codes the engine takes besides the framework's own (Home and End reach
// a key focus as their virtual-key codes).
constexpr int32_t kKeyEnd = 35;
constexpr int32_t kKeyHome = 36;

// The caret's width in pixels.
constexpr int32_t kCaretWidth = 2;

}  // namespace

// A capacity below 1024 is raised to 1024, so 100 gives 1024 and 4096 stays 4096. In this file
// only GetCapacity reads it.
CTgxEditTextEngine::CTgxEditTextEngine(CTgxEditTextEngineListener* listener, int32_t capacity)
    : m_pListener(listener), m_iCapacity(std::max(capacity, 1024))
{
}

CTgxEditTextEngine::~CTgxEditTextEngine()
{
    // The image is owned here; Draw creates it and replaces it when the drawn size changes.
    delete m_pImage;
}

void CTgxEditTextEngine::SetFont(CTgxBmp* strip, uint32_t selectionColour, uint32_t caretColour, int32_t glyphWidth,
                                 int32_t glyphHeight, int32_t lengthLimit)
{
    // The limit is always stored, but InsertChar applies it only while m_bLengthLimit is set.
    m_iLengthLimit = lengthLimit;
    m_pGlyphStrip = strip;
    m_selectionColour = selectionColour;
    m_caretColour = caretColour;
    if (strip)
    {
        // A strip stacks 128 glyphs vertically, so an 8 x 2304 strip with sizes of 0 gives 8 x 18
        // glyphs. Without a strip the glyph size keeps its previous value.
        m_iGlyphWidth = glyphWidth > 0 ? glyphWidth : strip->GetWidth();
        m_iGlyphHeight = glyphHeight > 0 ? glyphHeight : strip->GetHeight() / 128;
    }
}

void CTgxEditTextEngine::SetLayout(int32_t width, int32_t height, uint32_t selectionColour, uint32_t caretColour,
                                   const char* fontName, int32_t fontSize)
{
    m_iLayoutWidth = width;
    m_iLayoutHeight = height;
    // These overwrite the colours SetFont stored, so whichever of the two runs last wins.
    m_selectionColour = selectionColour;
    m_caretColour = caretColour;
    m_fontName = fontName ? fontName : "";
    m_iFontSize = fontSize;
}

void CTgxEditTextEngine::SetAllowedChars(const char* chars)
{
    // IsAllowed tests this flag, so an empty string means no restriction rather than allowing
    // nothing.
    m_bHasAllowed = chars && *chars;
    m_allowed = m_bHasAllowed ? TgxUtf8Clean(chars) : std::string();
}

bool CTgxEditTextEngine::IsAllowed(int32_t character) const
{
    if (!m_bHasAllowed)
        return true;
    // Decodes the allowed string one character at a time and compares code points, so a multi-byte
    // character matches only as a whole.
    for (size_t i = 0; i < m_allowed.size();)
    {
        int32_t cp = 0;
        i += TgxUtf8Decode(m_allowed, i, &cp);
        if (cp == character)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- notifications

void CTgxEditTextEngine::RequestRedraw()
{
    if (m_pListener)
        m_pListener->OnRedrawRequest(this);
}

void CTgxEditTextEngine::NotifyTextChanged()
{
    if (m_pListener)
        m_pListener->OnTextChanged(this);
    RequestRedraw();
}

void CTgxEditTextEngine::NotifySelectionChanged()
{
    if (m_pListener)
        m_pListener->OnSelectionChanged(this, m_iSelStart, m_iSelEnd);
    RequestRedraw();
}

// ---------------------------------------------------------------- model

void CTgxEditTextEngine::SetText(const char* text)
{
    // Read before the text is replaced, because the selection is then collapsed; a selection
    // change is reported only if there was one to lose.
    const bool hadSelection = HasSelection();
    m_text = TgxUtf8Clean(text ? std::string_view(text) : std::string_view());
    m_iLength = TgxUtf8Count(m_text);
    // The caret and an empty selection both go to the new end, for example 5 for "hello".
    m_iCaret = m_iSelStart = m_iSelEnd = m_iLength;
    NotifyTextChanged();
    if (hadSelection)
        NotifySelectionChanged();
}

void CTgxEditTextEngine::SetCaret(int32_t index)
{
    if (index < 0 || index > m_iLength)
        return;
    m_iCaret = index;
    if (m_pListener)
        m_pListener->OnCaretMoved(this, index);
    RequestRedraw();
}

void CTgxEditTextEngine::SetSelection(int32_t start, int32_t end)
{
    // An unchanged range or a negative start does nothing, so no notification is repeated.
    if ((start == m_iSelStart && end == m_iSelEnd) || start < 0)
        return;
    // Requires 0 <= start < end <= length. With a length of 5, (2, 5) is taken, while (5, 5) and
    // (3, 2) are not.
    if (start >= m_iLength || start >= end || end > m_iLength)
        return;
    m_iSelStart = start;
    m_iSelEnd = end;
    NotifySelectionChanged();
}

std::string CTgxEditTextEngine::GetSelectedText() const
{
    if (!HasSelection())
        return {};
    // Both ends are character indices turned into byte offsets. If the second character takes two
    // bytes, the range 1 .. 3 maps to bytes 1 .. 4.
    const size_t first = TgxUtf8Offset(m_text, m_iSelStart);
    const size_t last = TgxUtf8Offset(m_text, m_iSelEnd);
    return m_text.substr(first, last - first);
}

void CTgxEditTextEngine::CollapseAt(int32_t index)
{
    // Puts the caret at index and empties the selection without any notification; each caller
    // reports what changed.
    m_iCaret = m_iSelStart = m_iSelEnd = index;
}

void CTgxEditTextEngine::Erase(int32_t first, int32_t last)
{
    // Removes the bytes between the two offsets and lowers m_iLength by the character count,
    // keeping the two in step. Callers pass 0 <= first <= last <= length.
    const size_t from = TgxUtf8Offset(m_text, first);
    const size_t to = TgxUtf8Offset(m_text, last);
    m_text.erase(from, to - from);
    m_iLength -= last - first;
}

void CTgxEditTextEngine::InsertAtCaret(int32_t character)
{
    std::string encoded;
    // A code point that TgxUtf8Append cannot encode leaves the text untouched.
    if (!TgxUtf8Append(encoded, character))
        return;
    m_text.insert(TgxUtf8Offset(m_text, m_iCaret), encoded);
    ++m_iLength;
    // The caret ends behind the new character, so typed characters run left to right.
    CollapseAt(m_iCaret + 1);
}

void CTgxEditTextEngine::InsertChar(int32_t character)
{
    // Controls below 32, DEL (127) and values that TgxUtf8IsScalar rejects are dropped before
    // anything changes.
    if (character < 32 || character == 127 || !TgxUtf8IsScalar(character))
        return;
    if (!IsAllowed(character))
        return;
    // The selection is removed before the limit check. At the limit, a selected range is therefore
    // replaced by the typed character; with nothing selected, the character is dropped.
    DeleteSelection();
    if (m_bLengthLimit && m_iLength >= m_iLengthLimit)
        return;
    InsertAtCaret(character);
    NotifyTextChanged();
}

void CTgxEditTextEngine::InsertText(std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        int32_t cp = 0;
        i += TgxUtf8Decode(text, i, &cp);
        // Negative results from TgxUtf8Decode are skipped. Each other character passes
        // InsertChar's checks on its own, so once the length limit is reached the rest of a paste
        // is dropped.
        if (cp >= 0)
            InsertChar(cp);
    }
}

void CTgxEditTextEngine::DeleteSelection()
{
    if (!HasSelection())
        return;
    // Saved before Erase because the caret goes back to where the removed range began.
    const int32_t start = m_iSelStart;
    Erase(start, m_iSelEnd);
    CollapseAt(start);
    RequestRedraw();
    NotifyTextChanged();
    NotifySelectionChanged();
}

void CTgxEditTextEngine::DeleteChar()
{
    if (HasSelection())
    {
        DeleteSelection();
    }
    else
    {
        // At the end of the text nothing is erased, yet the text change is still reported.
        if (m_iCaret < m_iLength)
            Erase(m_iCaret, m_iCaret + 1);
        CollapseAt(std::min(m_iCaret, m_iLength));
        NotifyTextChanged();
    }
    RequestRedraw();
}

// ---------------------------------------------------------------- keys

void CTgxEditTextEngine::MoveLeft(bool shift)
{
    // With no selection, Shift starts a one-character selection to the left of the caret. Without
    // Shift the caret just steps back, with no notification; OnKey asks for the redraw.
    if (!HasSelection())
    {
        if (m_iCaret <= 0)
            return;
        const int32_t old = m_iCaret;
        --m_iCaret;
        if (!shift)
        {
            CollapseAt(m_iCaret);
            return;
        }
        m_iSelStart = m_iCaret;
        m_iSelEnd = old;
        NotifySelectionChanged();
        return;
    }
    if (!shift)
    {
        // Unshifted Left drops a selection and leaves the caret at its start.
        CollapseAt(m_iSelStart);
        NotifySelectionChanged();
        return;
    }
    // With Shift, the caret marks the moving end of the selection. At the start the selection
    // grows leftwards; at the end it shrinks, and 3 .. 4 shrinks to 3 .. 3, which counts as no
    // selection.
    if (m_iCaret == m_iSelStart)
    {
        if (m_iSelStart > 0)
        {
            --m_iSelStart;
            --m_iCaret;
            NotifySelectionChanged();
        }
    }
    else if (m_iCaret == m_iSelEnd)
    {
        --m_iSelEnd;
        --m_iCaret;
        NotifySelectionChanged();
    }
}

void CTgxEditTextEngine::MoveRight(bool shift)
{
    // Mirrors MoveLeft: Shift starts a one-character selection to the right of the caret, and
    // unshifted Right steps forward or collapses the selection at its end.
    if (!HasSelection())
    {
        if (m_iCaret >= m_iLength)
            return;
        const int32_t old = m_iCaret;
        ++m_iCaret;
        if (!shift)
        {
            CollapseAt(m_iCaret);
            return;
        }
        m_iSelStart = old;
        m_iSelEnd = m_iCaret;
        NotifySelectionChanged();
        return;
    }
    if (!shift)
    {
        CollapseAt(m_iSelEnd);
        NotifySelectionChanged();
        return;
    }
    // With the caret at the end the selection grows rightwards; with the caret at the start it
    // shrinks from the left.
    if (m_iCaret == m_iSelEnd)
    {
        if (m_iSelEnd < m_iLength)
        {
            ++m_iSelEnd;
            ++m_iCaret;
            NotifySelectionChanged();
        }
    }
    else if (m_iCaret == m_iSelStart)
    {
        ++m_iSelStart;
        ++m_iCaret;
        NotifySelectionChanged();
    }
}

void CTgxEditTextEngine::MoveToEnd(bool toStart, bool shift)
{
    const int32_t target = toStart ? 0 : m_iLength;
    const bool hadSelection = HasSelection();
    if (shift)
    {
        // The selection grows from where it is to the end of the text.
        if (!hadSelection)
        {
            // A new selection spans from the caret to the target: caret 3 with End in a
            // 7-character text selects 3 .. 7.
            m_iSelStart = std::min(m_iCaret, target);
            m_iSelEnd = std::max(m_iCaret, target);
        }
        else if (toStart)
        {
            // An existing selection keeps its far end; only the side toward the target moves.
            m_iSelStart = 0;
        }
        else
        {
            m_iSelEnd = m_iLength;
        }
        m_iCaret = target;
        NotifySelectionChanged();
        return;
    }
    // Without Shift the selection is dropped at the target. A dropped selection is reported as a
    // selection change; otherwise only a redraw is asked for.
    CollapseAt(target);
    if (hadSelection)
        NotifySelectionChanged();
    else
        RequestRedraw();
}

void CTgxEditTextEngine::OnKey(int32_t key, int32_t modifiers)
{
    // Shift is tested as a bit, so it works together with other modifiers. The Ctrl shortcuts need
    // Ctrl alone, so Ctrl+Shift+A does nothing.
    const bool shift = (modifiers & kTgxModShift) != 0;
    const bool ctrlOnly = modifiers == kTgxModCtrl;
    switch (key)
    {
    case kTgxKeyBackspace:
        if (HasSelection())
        {
            DeleteSelection();
        }
        else if (m_iCaret > 0)
        {
            // Steps the caret back, then deletes the character now after it, which is the one that
            // stood before the old caret.
            --m_iCaret;
            DeleteChar();
        }
        RequestRedraw();
        return;
    // Enter and Esc leave the text alone; they only report to the listener.
    case kTgxKeyEnter:
        if (m_pListener)
            m_pListener->OnCommit(this);
        return;
    case kTgxKeyEscape:
        if (m_pListener)
            m_pListener->OnCancel(this);
        return;
    case kTgxKeyLeft:
        MoveLeft(shift);
        RequestRedraw();
        return;
    case kTgxKeyRight:
        MoveRight(shift);
        RequestRedraw();
        return;
    case kTgxKeyUp:
    case kKeyHome:
        MoveToEnd(true, shift);
        return;
    case kTgxKeyDown:
    case kKeyEnd:
        MoveToEnd(false, shift);
        return;
    case kTgxKeyDelete:
        DeleteChar();
        return;
    default:
        break;
    }
    if (!ctrlOnly)
        return;
    switch (key)
    {
    case 'A':
    case 'a':
        // Skipped on an empty text or when everything is already selected, so no notification
        // repeats.
        if (m_iLength > 0 && !(m_iSelStart == 0 && m_iSelEnd == m_iLength))
        {
            m_iSelStart = 0;
            m_iSelEnd = m_iLength;
            NotifySelectionChanged();
        }
        return;
    case 'C':
    case 'c':
        // Copy and cut pass GetSelectedText, which is an empty string when nothing is selected;
        // the text itself is left as it is.
        if (m_pListener)
            m_pListener->OnCopy(this, GetSelectedText());
        return;
    case 'V':
    case 'v':
        if (m_pListener)
            m_pListener->OnPaste(this);
        return;
    case 'X':
    case 'x':
        if (m_pListener)
            m_pListener->OnCut(this, GetSelectedText());
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- mouse

void CTgxEditTextEngine::SetMetrics(int32_t textOffset, float pitch)
{
    // Rejects zero, negative, NaN and infinite pitches, since IndexAt divides by the pitch.
    if (!(pitch > 0.0f) || !std::isfinite(pitch))
        return;
    m_iTextOffset = textOffset;
    m_fPitch = pitch;
    m_bMetricsMeasured = true;
}

int32_t CTgxEditTextEngine::IndexAt(int32_t x) const
{
    if (!m_bMetricsMeasured)
        return 0;
    // Adding half a pitch snaps x to the nearest character boundary. With pitch 8, offset 2 and x
    // 13: floor((4 + 13 - 2) / 8) = 1. The result is clamped to 0 .. length.
    const double index = std::floor((m_fPitch / 2.0 + x - m_iTextOffset) / m_fPitch);
    return static_cast<int32_t>(std::clamp<double>(index, 0.0, m_iLength));
}

bool CTgxEditTextEngine::OnMouseDown(CTgxMouse*, int32_t x, int32_t)
{
    const bool hadSelection = HasSelection();
    // A press places the caret and anchors a drag there. Any selection is cleared, and the
    // clearing is reported only if a selection existed.
    m_iCaret = IndexAt(x);
    if (m_pListener)
        m_pListener->OnCaretMoved(this, m_iCaret);
    RequestRedraw();
    m_iDragAnchor = m_iCaret;
    m_iSelStart = m_iSelEnd = m_iCaret;
    if (hadSelection)
        NotifySelectionChanged();
    return true;
}

bool CTgxEditTextEngine::OnMouseDrag(CTgxMouse*, int32_t x)
{
    // An anchor of -1 means there has been no press since the last OnMouseUp, so the drag is
    // ignored.
    if (m_iDragAnchor == -1)
        return true;
    const int32_t index = IndexAt(x);
    m_iCaret = index;
    if (m_pListener)
        m_pListener->OnCaretMoved(this, index);
    RequestRedraw();
    // The selection spans the anchor and the current index in either order. It changes only for a
    // non-empty range that differs from the current one.
    const int32_t start = std::min(m_iDragAnchor, index);
    const int32_t end = std::max(m_iDragAnchor, index);
    if ((start != m_iSelStart || end != m_iSelEnd) && end > start && start >= 0 && end <= m_iLength)
    {
        m_iSelStart = start;
        m_iSelEnd = end;
        NotifySelectionChanged();
    }
    return true;
}

bool CTgxEditTextEngine::OnMouseUp()
{
    // Ends the drag, so later drags are ignored until the next press.
    m_iDragAnchor = -1;
    return true;
}

void CTgxEditTextEngine::Blink()
{
    const bool shown = IsCaretShown();
    // The phase counts down 20 per step and wraps at 1000. The caret shows for phases 500 .. 999,
    // so 0 becomes 980 and shows.
    m_iBlinkPhase -= 20;
    while (m_iBlinkPhase < 0)
        m_iBlinkPhase += 1000;
    // Redraws only when the caret's visibility flips.
    if (IsCaretShown() != shown)
        RequestRedraw();
}

// ---------------------------------------------------------------- drawing

void CTgxEditTextEngine::Measure(CTgxDrawContext* ctx)
{
    // Ten characters give the pitch of a monospaced font to a tenth of a pixel.
    int32_t one[2] = {0, 0};
    int32_t ten[2] = {0, 0};
    const auto size = static_cast<float>(m_iFontSize);
    ctx->MeasureText(one, "A", m_fontName, size, true);
    ctx->MeasureText(ten, "AAAAAAAAAA", m_fontName, size, true);
    // The offset is half of what one character's width exceeds the pitch. Widths of 9 and 80 give
    // pitch 8 and offset 0, since 0.5 is truncated.
    const float pitch = static_cast<float>(ten[0]) / 10.0f;
    if (pitch > 0.0f)
        SetMetrics(static_cast<int32_t>((static_cast<float>(one[0]) - pitch) / 2.0f), pitch);
}

void CTgxEditTextEngine::Draw(CTgxDrawContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!ctx || width <= 0 || height <= 0)
        return;
    if (m_bAlignment)
    {
        // The shift uses the bitmap font's width of the text, capped at the area's width. With
        // width 100 and a text of 40, mode 1 moves x by 30 and mode 2 by 60.
        const int32_t textWidth = std::min(TgxBitmapFont::TextWidth(m_pBitmapFont, m_text.c_str()), width);
        if (m_iAlignMode == 1)
            x += (width - textWidth) / 2;
        else if (m_iAlignMode == 2)
            x += width - textWidth;
    }
    // The image is rebuilt only when the drawn size differs from its own.
    if (!m_pImage || m_pImage->GetWidth() != width || m_pImage->GetHeight() != height)
    {
        delete m_pImage;
        m_pImage = new CTgxOffscreenContext(width, height);
    }
    m_pImage->ClearRect(0, 0, width, height);
    // Metrics are measured once, from the image's context, unless SetMetrics ran before.
    if (!m_bMetricsMeasured)
        Measure(m_pImage);

    if (HasSelection() && m_bMetricsMeasured)
    {
        // Start 2, end 5, pitch 8 and offset 1 give a rectangle from x 17 to 41, the full layout
        // height.
        const auto left = static_cast<int32_t>(std::lround(m_iSelStart * m_fPitch)) + m_iTextOffset;
        const auto right = static_cast<int32_t>(std::lround(m_iSelEnd * m_fPitch)) + m_iTextOffset;
        m_pImage->SetFillColour(m_selectionColour);
        m_pImage->FillRect(left, 0, right - left, m_iLayoutHeight);
    }
    // The text is drawn after the selection so it stays readable over it, with the font size
    // capped at the area's height.
    if (!m_text.empty())
        m_pImage->DrawTextAligned(0, 0, m_iLayoutWidth, m_iLayoutHeight, m_text, m_fontName,
                                  static_cast<float>(std::min(m_iFontSize, height)), m_textColour, 1);
    if (!HasSelection() && IsCaretShown() && m_bMetricsMeasured)
    {
        // A thin bar on the boundary before the caret's character, kept inside the area.
        const auto boundary = static_cast<int32_t>(std::lround(m_iCaret * m_fPitch)) + m_iTextOffset;
        // Centred on the boundary and clamped into the area: caret 0 at offset 0 gives boundary 0,
        // so the bar starts at 0 rather than -1.
        const int32_t left = std::clamp(boundary - kCaretWidth / 2, 0, std::max(width - kCaretWidth, 0));
        m_pImage->SetFillColour(m_caretColour);
        m_pImage->FillRect(left, 0, kCaretWidth, height);
    }
    // Only this copy touches ctx; everything before drew into the engine's own image.
    m_pImage->DrawTo(ctx, x, y, width, height, 0, 0);
}
