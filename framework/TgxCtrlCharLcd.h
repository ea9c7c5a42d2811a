// A character display: a short text in one line of character cells, such as
// a numeric read-out written with SetValue or SetFloatValue. Dragged
// vertically it reports a new integer value; double-clicked it becomes an
// overwrite editor of its cells, which takes its keys through the global key
// focus (CTgxKey) from a focus sink of its own. While not editing the text is
// drawn in a monospaced font; while editing each cell is a glyph of the strip
// (128 rows, one per character code; code 1 is the caret).
//
// Enter reports the edited text with OnDataChanged and clears the global key
// focus, which ends editing; Esc, losing the focus and Destroy end it without
// a report. A press reports OnBeginEdit and the press marker (kTgxPressBit),
// drags report values, and the end of the mouse capture OnEndEdit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/TgxControl.h"

// What Create reads (96 bytes); the defaults are the constructor's.
struct TgxCharLcdParam
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 1;
    int32_t h = 1;  // 0: the strip's row height
    CTgxBmp* pStrip = nullptr;  // required
    CTgxBmp* pBackground = nullptr;
    int32_t bgX = 0;
    int32_t bgY = 0;
    int32_t reserved40 = 0;
    int32_t charsPerLine = 1;
    int32_t lines = 1;
    int32_t reserved52 = 255;
    int32_t reserved56 = 0;
    int32_t min = 0;
    int32_t max = 16383;
    int32_t dragStep = 128;     // value units per pixel
    int32_t fineDragStep = 16;  // with Shift
    float floatMin = 0.0f;
    float floatMax = 1.0f;
    float reserved84 = 0.01f;
    float reserved88 = 0.001f;
    int32_t reserved92 = 0;
};
static_assert(sizeof(TgxCharLcdParam) == 96);
static_assert(offsetof(TgxCharLcdParam, pStrip) == 16);
static_assert(offsetof(TgxCharLcdParam, charsPerLine) == 44);
static_assert(offsetof(TgxCharLcdParam, min) == 60);
static_assert(offsetof(TgxCharLcdParam, dragStep) == 68);
static_assert(offsetof(TgxCharLcdParam, floatMin) == 76);

class CTgxCtrlCharLcd : public CTgxControl
{
public:
    // The most cells a line may have (longer lines are cut to it).
    static constexpr int32_t kMaxCells = 1022;
    static constexpr int32_t kBlinkPeriodMs = 250;

    CTgxCtrlCharLcd();
    ~CTgxCtrlCharLcd() override;

    using CTgxControl::Create;
    using CTgxControl::OnChar;
    using CTgxControl::OnKeyDown;
    using CTgxControl::OnKeyUp;
    // False for a missing block or strip.
    virtual bool Create(const TgxCharLcdParam* param, int32_t id, int32_t index);

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    // Blinks the caret while editing, then refreshes.
    void Tick(int32_t elapsedMs) override;
    // "%d", "%f" and the text itself, each cut to the cells of a line.
    void SetValue(int32_t value, bool redraw) override;
    void SetFloatValue(float value, bool redraw) override;
    void SetText(const void* text, bool redraw) override;
    const void* GetText() const override { return m_text.c_str(); }
    // Ends the editor's focus sink (the edit cells stay) and forgets the layer.
    void DetachFromLayer(CTgxWindowLayer* layer) override;
    void SetTextColour(uint32_t argb, bool redraw);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    // The global key focus's face: virtual-key codes while editing.
    bool OnKeyDown(CTgxKey* key, int32_t code, int32_t flags) override;
    bool OnChar(CTgxKey* key, int32_t code, int32_t flags) override;
    bool OnKillFocus(CTgxKey* key) override;

    // What the focus sink hands to the global key focus; each answers 0.
    virtual int32_t ForwardKillFocus();
    virtual int32_t ForwardKeyDown(int32_t code, int32_t flags);
    virtual int32_t ForwardKeyUp(int32_t code, int32_t flags);
    // Only characters 32 to 127.
    virtual int32_t ForwardChar(int32_t character, int32_t flags);

    bool IsEditing() const { return m_bHasEditBuffer; }
    // The edit cells as UTF-8, up to the first empty cell.
    std::string GetEditText() const;
    int32_t GetCursor() const { return m_iCursor; }
    bool IsSelecting() const { return m_bSelecting; }
    int32_t GetSelectionStart() const { return m_iSelStart; }
    int32_t GetSelectionEnd() const { return m_iSelEnd; }
    bool IsCaretOn() const { return m_bCaretOn; }
    int32_t GetGlyphWidth() const { return m_iGlyphWidth; }
    int32_t GetGlyphHeight() const { return m_iGlyphHeight; }
    int32_t GetRowHeight() const;
    const TgxCharLcdParam& GetParam() const { return m_param; }

protected:
    void EndEdit();
    void DeleteAtCursor();
    void MoveCursorRight();
    int32_t CellAt(int32_t x) const;
    void ShowCaret();
    // The sink is made and given the keyboard focus; false without a native window.
    bool OpenEditSink();
    void CloseEditSink();
    bool StartEditing();
    bool Press(int32_t x, int32_t y, int32_t modifiers);

private:
    class EditSink : public CTgxFocusSink
    {
    public:
        explicit EditSink(CTgxCtrlCharLcd* owner) : m_pOwner(owner) {}
        void OnFocusLost() override { m_pOwner->ForwardKillFocus(); }
        int64_t OnKeyMessage(const brevilon::window::KeyMessage& message) override;

    private:
        CTgxCtrlCharLcd* m_pOwner;
    };

    int32_t CellsPerLine() const;

    TgxCharLcdParam m_param;
    int32_t m_iGlyphWidth = 1;
    int32_t m_iGlyphHeight = 1;
    std::string m_text;
    std::vector<int32_t> m_edit;  // code points, 0 after the text
    bool m_bHasEditBuffer = false;
    int32_t m_iFirstCell = 0;
    int32_t m_iLastCell = 0;
    int32_t m_iSelStart = 0;
    int32_t m_iSelEnd = 0;
    bool m_bSelecting = false;
    int32_t m_iCursor = 0;
    int32_t m_iDragAnchor = 0;
    int32_t m_iBlinkCountdown = 0;
    bool m_bCaretOn = false;
    bool m_bDoubleClicked = false;
    bool m_bPressed = false;
    TgxPoint m_pressPoint;
    int32_t m_iDragAccumulator = 0;
    int32_t m_iLastReported = 0;
    uint32_t m_textColour = 0xFFFFFFFFu;
    bool m_bSinkOpen = false;
    EditSink m_sink{this};
};
