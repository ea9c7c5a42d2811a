// An on-screen piano keyboard drawn from one bitmap that holds the whole
// keyboard eight times, once per state (row r = state r). The picture is cut
// into vertical segments; each note lights one or two of them by switching
// them to another row. The key under the pointer comes from a byte map (one
// key number per pixel) or, without one, from a callback the owner sets.
//
// The keyboard reports notes ((base note + key) | kTgxPressBit for a note on,
// the plain note for a note off) and lights keys only when its owner calls
// SetValue with such a note, so notes from MIDI and from the mouse light it
// the same way. Only segments that changed are drawn again, and only the
// span they cover is recomposed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/TgxControl.h"

class CTgxBmp;

// One note of the note table: its segments (-1: none) and the state bits it
// lights in them.
struct TgxKeyboardNote
{
    int32_t firstSegment;
    int32_t secondSegment;
    int32_t stateBits;
    int32_t reserved;
};

struct TgxKeyboardParam
{
    int32_t x = 0, y = 0;
    int32_t w = 0;  // 0: the bitmap's width
    int32_t h = 0;  // 0: the bitmap's height / 8
    CTgxBmp* m_pBmpKeys = nullptr;  // required
    uint8_t reserved0[20] = {};
    int32_t noteCount = 0;
    int32_t segmentCount = 0;
    int32_t reserved1 = 0;
    const TgxRect* segments = nullptr;       // only left and right are used
    const TgxKeyboardNote* notes = nullptr;
    const uint8_t* keyMap = nullptr;  // w x h bytes, row by row; null: the callback
    int32_t baseNote = 0;             // the note number of key 0
    int32_t reserved2 = 0;
};
static_assert(sizeof(TgxKeyboardParam) == 88);
static_assert(offsetof(TgxKeyboardParam, noteCount) == 44);
static_assert(offsetof(TgxKeyboardParam, segments) == 56);
static_assert(offsetof(TgxKeyboardParam, keyMap) == 72);
static_assert(offsetof(TgxKeyboardParam, baseNote) == 80);

class CTgxCtrlKeyboard : public CTgxControl
{
public:
    static constexpr int32_t kNoKey = 255;
    using KeyLookup = std::function<int32_t(int32_t x, int32_t y)>;

    CTgxCtrlKeyboard();

    using CTgxControl::Create;
    // False without a block or a keys bitmap (the control is then destroyed).
    virtual bool Create(const TgxKeyboardParam* param, int32_t kind, int32_t index);
    // The current key becomes the key at a control-local point inside the
    // control; a point outside leaves it.
    virtual void TrackKeyAt(int32_t x, int32_t y);
    // The key lookup used when the block has no key map.
    virtual void SetCallback(KeyLookup lookup);

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;

    void Destroy() override;
    void Draw(CTgxDrawContext* ctx) override;
    void Refresh(bool force, bool updateNow) override;
    // A note on (with kTgxPressBit) ORs the note's state bits into its
    // segments, a note off clears them; notes outside the table are ignored.
    void SetValue(int32_t value, bool redraw) override;

    // The key at a control-local point (kNoKey outside or without a lookup).
    int32_t KeyAt(int32_t x, int32_t y) const;
    int32_t GetCurrentKey() const { return m_iCurrentKey; }
    // The state (bitmap row) of a segment, -1 outside the table.
    int32_t SegmentState(int32_t segment) const;
    // The span drawn by the last refresh, control-local (empty: left >= right).
    const TgxRect& GetChangedSpan() const { return m_changedSpan; }

protected:
    bool ValidSegment(int32_t segment) const;
    void ReportNote(int32_t key, bool on);

    TgxKeyboardParam m_param;
    int32_t m_iBaseNote = 0;
    int32_t m_iCurrentKey = kNoKey;
    int32_t m_iLastKey = kNoKey;
    std::vector<uint32_t> m_segmentStates;  // bits 0-2 the state, bit 31 to be drawn
    TgxRect m_changedSpan;
    KeyLookup m_lookup;
};
