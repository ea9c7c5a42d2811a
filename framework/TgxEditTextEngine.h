// The model and renderer of one line of editable text: the text, a caret, a
// selection, an optional set of allowed characters, an optional length
// limit, a blinking caret and an image of its own to draw into. It knows
// nothing of windows, focus or the clipboard: its owner hands it keys,
// characters and mouse positions, and it reports everything that happens to
// one CTgxEditTextEngineListener. Copy, cut and paste are the listener's
// decisions; the engine only says that the user asked for them.
//
// The text is UTF-8. Caret, selection, length limit and mouse positions count
// characters, never bytes, so no edit leaves half a character behind. The
// caret stands before the character of its index; the selection is the
// half-open range start .. end (empty when end <= start).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CTgxBmp;
class CTgxDrawContext;
class CTgxEditTextEngine;
class CTgxOffscreenContext;
class CTgxMouse;
struct TgxBitmapFont;

// Everything does nothing unless overridden.
class CTgxEditTextEngineListener
{
public:
    virtual ~CTgxEditTextEngineListener() = default;
    // Typing, deleting or SetText changed the text.
    virtual void OnTextChanged(CTgxEditTextEngine*) {}
    // The mouse or SetCaret placed the caret.
    virtual void OnCaretMoved(CTgxEditTextEngine*, int32_t /*caret*/) {}
    virtual void OnSelectionChanged(CTgxEditTextEngine*, int32_t /*start*/, int32_t /*end*/) {}
    // The engine's picture changed.
    virtual void OnRedrawRequest(CTgxEditTextEngine*) {}
    // Enter.
    virtual void OnCommit(CTgxEditTextEngine*) {}
    // Esc.
    virtual void OnCancel(CTgxEditTextEngine*) {}
    // Ctrl+X and Ctrl+C with the selected text (empty when nothing is selected).
    virtual void OnCut(CTgxEditTextEngine*, const std::string& /*selected*/) {}
    virtual void OnCopy(CTgxEditTextEngine*, const std::string& /*selected*/) {}
    // Ctrl+V.
    virtual void OnPaste(CTgxEditTextEngine*) {}
};

class CTgxEditTextEngine
{
public:
    // The listener is not owned; notifications are skipped while it is null.
    CTgxEditTextEngine(CTgxEditTextEngineListener* listener, int32_t capacity);
    virtual ~CTgxEditTextEngine();

    CTgxEditTextEngine(const CTgxEditTextEngine&) = delete;
    CTgxEditTextEngine& operator=(const CTgxEditTextEngine&) = delete;

    // Stores the length limit, the glyph strip and both colours. With a strip,
    // the glyph size is the argument or, when that is 0 or less, the strip's
    // width and its height / 128.
    void SetFont(CTgxBmp* strip, uint32_t selectionColour, uint32_t caretColour, int32_t glyphWidth,
                 int32_t glyphHeight, int32_t lengthLimit);
    // The text area's size, both colours and the font for the text.
    void SetLayout(int32_t width, int32_t height, uint32_t selectionColour, uint32_t caretColour,
                   const char* fontName, int32_t fontSize);
    // Null or empty: every character may be typed; otherwise only those of
    // the (UTF-8) string.
    void SetAllowedChars(const char* chars);
    // Replaces the text (invalid UTF-8 bytes become '?'); caret and selection
    // go to its end.
    void SetText(const char* text);
    // Ignored outside 0 .. length; the selection stays as it is.
    void SetCaret(int32_t index);
    // Applied when 0 <= start < end <= length and the range is new.
    void SetSelection(int32_t start, int32_t end);

    // Typing one character (a code point): controls below 32 and Delete,
    // characters outside the allowed set and characters past the length limit
    // are dropped. Replaces a selection.
    virtual void InsertChar(int32_t character);
    // Types each character of a UTF-8 text in turn, through InsertChar (what
    // a paste does): the allowed set and the length limit apply to each.
    void InsertText(std::string_view text);
    // The control keys: Backspace, Enter, Esc, the arrows (Up and Home go to
    // the start, Down and End to the end; Shift selects), Delete and Ctrl
    // alone with A, C, V or X. Modifier bits: 0 Shift, 1 Ctrl, 2 Alt.
    void OnKey(int32_t key, int32_t modifiers);

    // x from the left edge of the text area. Each answers true.
    bool OnMouseDown(CTgxMouse* mouse, int32_t x, int32_t y);
    bool OnMouseDrag(CTgxMouse* mouse, int32_t x);
    bool OnMouseUp();

    void DeleteSelection();
    // The character after the caret, or the selection.
    void DeleteChar();
    // One step of the caret's blink: 50 steps make one cycle.
    void Blink();
    // Draws the text area into its image and the image into ctx at (x, y).
    void Draw(CTgxDrawContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height);
    void NotifyTextChanged();

    // The character pitch and the offset of the first character. Measured
    // from the font at the first draw unless set before.
    void SetMetrics(int32_t textOffset, float pitch);
    bool HasMetrics() const { return m_bMetricsMeasured; }
    float GetPitch() const { return m_fPitch; }
    int32_t GetTextOffset() const { return m_iTextOffset; }
    // The character under x (from the text area's left edge), 0 .. length.
    int32_t IndexAt(int32_t x) const;

    const char* GetText() const { return m_text.c_str(); }
    const std::string& Text() const { return m_text; }
    // In characters.
    int32_t GetLength() const { return m_iLength; }
    int32_t GetCaret() const { return m_iCaret; }
    int32_t GetSelectionStart() const { return m_iSelStart; }
    int32_t GetSelectionEnd() const { return m_iSelEnd; }
    bool HasSelection() const { return m_iSelEnd - m_iSelStart > 0; }
    std::string GetSelectedText() const;
    int32_t GetLengthLimit() const { return m_iLengthLimit; }
    bool IsCaretShown() const { return m_iBlinkPhase >= 500; }
    int32_t GetBlinkPhase() const { return m_iBlinkPhase; }
    int32_t GetGlyphWidth() const { return m_iGlyphWidth; }
    int32_t GetGlyphHeight() const { return m_iGlyphHeight; }
    const std::string& GetFontName() const { return m_fontName; }
    int32_t GetFontSize() const { return m_iFontSize; }
    int32_t GetCapacity() const { return m_iCapacity; }

    // Owners set these directly.
    uint32_t m_selectionColour = 0xFF3F3F7Fu;
    uint32_t m_caretColour = 0xFFFFFFFFu;
    uint32_t m_textColour = 0xFFFFFFFFu;
    bool m_bAlignment = false;
    const TgxBitmapFont* m_pBitmapFont = nullptr;
    int32_t m_iAlignMode = 0;  // 1 centred, 2 right-aligned, else no shift
    bool m_bLengthLimit = false;

protected:
    // Inserts one valid character at the caret and moves the caret past it.
    void InsertAtCaret(int32_t character);
    void NotifySelectionChanged();
    void RequestRedraw();

private:
    bool IsAllowed(int32_t character) const;
    // Removes the characters first .. last - 1 (character indices).
    void Erase(int32_t first, int32_t last);
    void CollapseAt(int32_t index);
    void MoveLeft(bool shift);
    void MoveRight(bool shift);
    void MoveToEnd(bool toStart, bool shift);
    void Measure(CTgxDrawContext* ctx);

    CTgxEditTextEngineListener* m_pListener;
    std::string m_text;
    int32_t m_iLength = 0;
    int32_t m_iCapacity;
    std::string m_allowed;
    bool m_bHasAllowed = false;
    int32_t m_iCaret = 0;
    int32_t m_iSelStart = 0;
    int32_t m_iSelEnd = 0;
    int32_t m_iLengthLimit = 0;
    int32_t m_iBlinkPhase = 0;
    CTgxBmp* m_pGlyphStrip = nullptr;
    int32_t m_iGlyphWidth = 0;
    int32_t m_iGlyphHeight = 0;
    int32_t m_iDragAnchor = -1;
    CTgxOffscreenContext* m_pImage = nullptr;
    int32_t m_iLayoutWidth = 0;
    int32_t m_iLayoutHeight = 0;
    std::string m_fontName;
    int32_t m_iFontSize = 8;
    bool m_bMetricsMeasured = false;
    int32_t m_iTextOffset = 0;
    float m_fPitch = 0.0f;
};
