// The controls of the synthesizer's pages that are not plain strips:
// - CVQ6CtrlKeyboard, the edit page's 88-key keyboard (A0 to C8): a press
//   plays the key under the pointer, dragging glides from key to key (the new
//   note before the old one ends, or the old one first), and the key picture
//   lights what the owner switches on with SetValue. Without a key map the
//   key under a point comes from the keyboard's own geometry, which covers
//   exactly the 1560 x 150 picture.
// - CVQ6CtrlChordMemoryKeyboard, a 37-key picture that shows the notes of a
//   chord: a press reports the note under the pointer; the owner toggles the
//   notes it shows and shifts the shown range by octaves.
// - CVQ6CtrlCCDisplay, the controller-number box of the controller-map page:
//   a bordered box with a short text that blinks while it is selected (the
//   blink fill for the first 250 ms of every 500 ms, driven by Tick).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/TgxCtrlKeyboard.h"

class CTgxBmp;

namespace VQ6 {

// The keyboard picture: 52 white keys of 30 pixels from A0; the black keys
// (16 pixels, the upper 97 rows) lie over the white keys' borders.
constexpr int32_t kKeyboardKeys = 88;
constexpr int32_t kKeyboardWhiteKeys = 52;
constexpr int32_t kKeyboardWidth = 1560;
constexpr int32_t kKeyboardHeight = 150;

// The key (0 = A0 .. 87 = C8) at a point of the 1560 x 150 keyboard, or
// CTgxCtrlKeyboard::kNoKey outside it.
int32_t KeyboardKeyAt(int32_t x, int32_t y);

// The keyboard's segment and note tables for CTgxCtrlKeyboard, matching the
// ControllerKeyboard picture (eight rows: bit 0 lights the white keys, bit 1
// the black keys C#, F#, A#, bit 2 the black keys D#, G#): one segment per
// white key; a white key lights its own segment with bit 0, a black key the
// two white segments it lies over with its bit.
const std::array<TgxRect, kKeyboardWhiteKeys>& KeyboardSegments();
const std::array<TgxKeyboardNote, kKeyboardKeys>& KeyboardNotes();

}  // namespace VQ6

namespace trov::z7163 {

class CVQ6CtrlKeyboard : public CTgxCtrlKeyboard
{
public:
    CVQ6CtrlKeyboard();

    // The current key becomes the key map's byte at the point, or the built-in
    // geometry's key without a map; a point outside leaves it.
    void TrackKeyAt(int32_t x, int32_t y) override;
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;

    // The key under a control-local point (kNoKey outside the rectangle).
    int32_t KeyUnder(int32_t x, int32_t y) const;
    int32_t GetHeldKey() const { return m_iLastKey; }

    // 0: a glide starts the new note before it ends the old one; 1: the old
    // note ends first; other modes leave the pressed note sounding.
    int32_t m_iGlideMode = 0;
};

}  // namespace trov::z7163

namespace VQ6 {

struct VQ6ChordKeyboardParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: the key bitmap's size
    CTgxBmp* keys = nullptr;  // required
    CTgxBmp* unused = nullptr;
    int32_t reserved[3] = {};
    int32_t keyCount = 37;
    uint32_t highlightColour = 0;
};

class CVQ6CtrlChordMemoryKeyboard : public CTgxControl
{
public:
    static constexpr int32_t kNoKey = 255;
    static constexpr int32_t kHighestBase = 96;
    // Keys of notes above 127 are covered in this colour.
    static constexpr uint32_t kCoverColour = 0x70FFFFFFu;

    CVQ6CtrlChordMemoryKeyboard();

    using CTgxControl::Create;
    bool Create(const VQ6ChordKeyboardParam* param, int32_t kind, int32_t index);
    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    // Toggles the note's flag (0..127; others are ignored).
    void SetValue(int32_t note, bool redraw) override;
    // As SetValue; the new flag, or -1 for a note outside 0..127.
    int32_t ToggleNote(int32_t note, bool redraw);
    bool IsNoteOn(int32_t note) const;
    void ClearNotes(bool redraw);
    // The base note moves by delta when it stays within 0..96.
    void ShiftBase(int32_t delta);
    // 2 at the highest base, 1 at 0, else 0.
    int32_t GetShiftState() const;
    int32_t GetBaseNote() const { return m_iBaseNote; }
    void SetBaseNote(int32_t note);

    // The key offset (0..36) at a control-local point, kNoKey off the keys.
    static int32_t KeyOffsetAt(int32_t x, int32_t y);
    // The note at a control-local point: base note + key offset, kNoKey off
    // the keys or above note 127.
    int32_t NoteAt(int32_t x, int32_t y) const;
    // The rectangles (control-local) that show key offset k lit: one for a
    // black key and the top C, two for the other white keys. Returns the count.
    static int32_t HighlightRects(int32_t offset, TgxRect out[2]);
    // The rectangles that cover the keys above note 127 at the highest base.
    static std::array<TgxRect, 2> CoverRects();

    int32_t GetPressedKey() const { return m_iPressedKey; }

private:
    VQ6ChordKeyboardParam m_param;
    int32_t m_iPressedKey = kNoKey;
    int32_t m_iLastKey = kNoKey;
    int32_t m_iBaseNote = 0;
    std::array<uint8_t, 128> m_noteFlags{};
};

struct VQ6CCDisplayParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0, h = 0;  // 0: from the glyphs
    CTgxBmp* glyphs = nullptr;  // required; 11 glyphs stacked, only its size is used
    CTgxBmp* background = nullptr;
    int32_t bgX = 0, bgY = 0;
    int32_t glyphW = 0, glyphH = 0;  // 0: the strip's width, its height / 11
    int32_t characters = 0;          // required, above 0
    uint32_t borderColour = 0;
    uint32_t normalFill = 0;
    uint32_t blinkFill = 0;
};

class CVQ6CtrlCCDisplay : public CTgxControl
{
public:
    static constexpr int32_t kBlinkPeriodMs = 500;
    static constexpr int32_t kBlinkOnMs = 250;

    CVQ6CtrlCCDisplay();
    ~CVQ6CtrlCCDisplay() override;

    using CTgxControl::Create;
    bool Create(const VQ6CCDisplayParam* param, int32_t kind, int32_t index);
    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    void Erase(CTgxDrawContext* ctx) override;
    // Selected while v is not 0; a change restarts the blink with the blink fill.
    void SetValue(int32_t v, bool redraw) override;
    // At most the character count of a C string.
    void SetText(const void* text, bool redraw) override;
    const void* GetText() const override { return m_text.c_str(); }
    // Refreshes, then moves the blink on by ms while selected.
    void Tick(int32_t ms) override;

    uint32_t GetFill() const { return m_fill; }
    int32_t GetBlinkPhase() const { return m_iPhase; }
    const VQ6CCDisplayParam& GetParam() const { return m_param; }

private:
    VQ6CCDisplayParam m_param;
    std::string m_text;
    uint32_t m_fill = 0;
    int32_t m_iPhase = 0;
};

}  // namespace VQ6
