// A value field that turns into a one-line text editor: it shows a short
// text, reports a new integer value when dragged vertically or moved with
// the arrow keys, and on a double-click (or BeginEdit) edits its text with an
// owned CTgxEditTextEngine. Enter reports the edited text with
// OnDataChanged and ends editing; Esc, losing the key focus and CancelEdit end
// it without a report. As every control, it never changes its own value or
// text in answer to the user: the owner does, with SetValue and SetText.
//
// The control's size follows a character sheet (a glyph strip of 128 rows,
// one per character code), while the text itself is drawn in a monospaced
// font. Edit fields of the editors derive from it and set engine fields
// (allowed characters, length limit, alignment) after creating it.
//
// Key focus: index 0 while the field takes value keys, 1 while it edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/TgxControl.h"
#include "framework/TgxEditTextEngine.h"

struct TgxBitmapFont;
class CTgxOffscreenContext;

// What Create and CreateFixed read; laid out as the editors' control tables
// hold it (128 bytes).
struct TgxCharEditTextParam
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;  // 0: from the character sheet
    int32_t h = 0;  // 0: lines x glyph height
    CTgxBmp* pBmpChar = nullptr;  // required
    CTgxBmp* pBackground = nullptr;
    int32_t bgX = 0;
    int32_t bgY = 0;
    int32_t glyphW = 0;  // 0: the sheet's width
    int32_t glyphH = 0;  // 0: the sheet's height / 128
    int32_t lines = 1;
    int32_t columns = 1;
    int32_t min = 0;
    int32_t max = 0;
    uint8_t reserved0[8] = {};
    int32_t user[2] = {};  // kept for subclasses
    uint32_t selectionColour = 0;
    uint32_t backgroundColour = 0;  // 0: none
    uint32_t caretColour = 0;
    float dragSensitivity = 0.0f;  // value units per pixel
    float fineDragSensitivity = 0.0f;
    int32_t user3 = 0;  // kept for subclasses
    uint8_t proportional = 0;  // Create only
    uint8_t reserved1[7] = {};
    TgxBitmapFont* pFont = nullptr;  // Create only
    uint32_t textColour = 0;         // Create only
    uint8_t reserved2[4] = {};
};
static_assert(sizeof(TgxCharEditTextParam) == 128);
static_assert(offsetof(TgxCharEditTextParam, pBmpChar) == 16);
static_assert(offsetof(TgxCharEditTextParam, lines) == 48);
static_assert(offsetof(TgxCharEditTextParam, user) == 72);
static_assert(offsetof(TgxCharEditTextParam, dragSensitivity) == 92);
static_assert(offsetof(TgxCharEditTextParam, proportional) == 104);
static_assert(offsetof(TgxCharEditTextParam, pFont) == 112);
static_assert(offsetof(TgxCharEditTextParam, textColour) == 120);

class CTgxCtrlCharEditText : public CTgxControl, public CTgxEditTextEngineListener
{
public:
    CTgxCtrlCharEditText();
    ~CTgxCtrlCharEditText() override;

    using CTgxControl::Create;
    // For the synthesizer's pages: glyph height 0.8 x the sheet's row, an
    // optional proportional bitmap font, the columns as the length limit.
    // False (with a trace) for a missing block or sheet or no lines or columns.
    virtual bool Create(const TgxCharEditTextParam* param, int32_t id, int32_t index);
    // For the effect editor's panels: the full row height, no length limit.
    virtual bool CreateFixed(const TgxCharEditTextParam* param, int32_t id, int32_t index);

    // Takes the key focus for editing and starts editing text (null: the
    // control's own text), caret at the end. False when editing already.
    bool BeginEdit(const char* text);
    // Ends editing without a report.
    void CancelEdit();
    bool IsEditing() const { return m_bEditing; }
    CTgxEditTextEngine* GetEngine() { return &m_engine; }
    // The text shown while not editing.
    const std::string& GetShownText() const { return m_text; }

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    void Erase(CTgxDrawContext* ctx) override;
    void Tick(int32_t elapsedMs) override;
    // The engine's text while editing, else the control's own (a const char*).
    const void* GetText() const override;
    // A UTF-8 string; while editing the engine gets it too.
    void SetText(const void* text, bool redraw) override;
    void OnKeyFocusLost() override;
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnKeyRepeat(int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnChar(int32_t character) override;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    // Mouse handling while editing, for subclasses that route to it.
    virtual bool OnEditPress(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);
    virtual bool OnEditDoubleClick(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);
    virtual bool OnEditRelease(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);
    virtual bool OnEditDrag(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);
    // The mouse face's handlers call these; subclasses change the mouse behaviour here.
    virtual bool OnPress(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);
    virtual bool OnDoubleClick(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);
    virtual bool OnRelease(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);
    virtual bool OnDrag(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);
    virtual bool OnCaptureLostNotify(CTgxMouse* mouse);

    // The engine's notifications.
    void OnRedrawRequest(CTgxEditTextEngine* engine) override;
    void OnCommit(CTgxEditTextEngine* engine) override { OnEngineCommit(engine); }
    void OnCancel(CTgxEditTextEngine* engine) override { OnEngineCancel(engine); }
    void OnCut(CTgxEditTextEngine* engine, const std::string& text) override { OnEngineCut(engine, text); }
    void OnCopy(CTgxEditTextEngine* engine, const std::string& text) override { OnEngineCopy(engine, text); }
    void OnPaste(CTgxEditTextEngine* engine) override { OnEnginePaste(engine); }
    // Enter: the edited text goes to the owner, then editing ends.
    virtual void OnEngineCommit(CTgxEditTextEngine* engine);
    virtual void OnEngineCancel(CTgxEditTextEngine* engine);
    // The selection goes to the clipboard; a cut then removes it.
    virtual void OnEngineCut(CTgxEditTextEngine* engine, const std::string& text);
    virtual void OnEngineCopy(CTgxEditTextEngine* engine, const std::string& text);
    // The clipboard's text is typed at the caret, through the allowed
    // characters and the length limit.
    virtual void OnEnginePaste(CTgxEditTextEngine* engine);

    virtual void DrawBackground(CTgxDrawContext* ctx);
    virtual void DrawText(CTgxDrawContext* ctx);

    // Public state, as the editors' subclasses use it.
    CTgxBmp* m_pBmpChar = nullptr;
    CTgxBmp* m_pBackground = nullptr;
    int32_t m_iBgX = 0;
    int32_t m_iBgY = 0;
    int32_t m_iGlyphWidth = 1;
    int32_t m_iGlyphHeight = 1;
    int32_t m_iLines = 1;
    int32_t m_iColumns = 1;
    int32_t m_iKeyStep = 1;
    int32_t m_iUser[2] = {};
    uint32_t m_selectionColour = 0x7F007FFFu;
    uint32_t m_backgroundFill = 0;
    uint32_t m_caretColour = 0xFFFFFFFFu;
    float m_fDragSensitivity = 0.0f;
    float m_fFineDragSensitivity = 0.0f;
    int32_t m_iUser3 = 0;
    bool m_bProportional = false;
    TgxBitmapFont* m_pBitmapFont = nullptr;
    uint32_t m_textColour = 0xFF000000u;
    std::string m_fontName = "Consolas";
    bool m_bEditable = true;
    int32_t m_iTextYOffset = 0;

protected:
    // Editing off, the key focus given up, a redraw asked for.
    void EndEditing();
    // The window the control's layer belongs to, or null.
    CTgxWindow* GetWindow() const;
    bool HoldsCapture() const;
    void Capture();
    void ReleaseCaptureIfHeld();
    bool Check(const TgxCharEditTextParam* param, const char* where);

    std::string m_text;
    bool m_bEditing = false;
    TgxPoint m_pressPoint;
    int32_t m_iLastReported = 0;
    float m_fDragAccumulator = 0.0f;
    CTgxOffscreenContext* m_pTextImage = nullptr;
    CTgxEditTextEngine m_engine;
};
