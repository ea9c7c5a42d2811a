/*
 * Maps mouse points to keys and runs three editor controls: the on-screen keyboard, the
 * chord-memory keyboard and a controller display. The on-screen keyboard finds keys through a key
 * map when its parameters carry one, or else through the built-in geometry of KeyboardKeyAt, whose
 * segment and note tables are built once on first use. It reports note on and off on a press and
 * while the mouse drags across keys. The chord-memory keyboard shows a 37-key window starting at a
 * movable base note and toggles one flag per MIDI note, drawing lit parts over pressed notes. The
 * controller display draws clipped text in a bordered box whose fill blinks while it is selected,
 * advanced by Tick.
 */
#include "editor/keyboard_controls.h"

#include <algorithm>
#include <cstring>

#include "framework/TgxBmp.h"
#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"
#include "framework/TgxUtil.h"

// ---------------------------------------------------------------- 88-key geometry

namespace VQ6 {

namespace {

// Keys of an octave from C, by the white key under a column of 30 pixels.
constexpr int32_t kWhiteInOctave[7] = {0, 2, 4, 5, 7, 9, 11};
// Black keys of an octave from C: where they start and the key they are.
struct BlackKey
{
    int32_t from;
    int32_t key;
};
// Left edge of each black key within a 210-pixel octave that starts at C, and its semitone above
// C.
constexpr BlackKey kBlackInOctave[5] = {{18, 1}, {56, 3}, {108, 6}, {142, 8}, {176, 10}};
constexpr int32_t kBlackWidth = 16;
constexpr int32_t kBlackBottom = 96;  // black keys cover y 0..96

bool IsBlack(int32_t pitchClass)
{
    // Pitch classes counted from C: C#, D#, F#, G# and A#.
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

}  // namespace

// The first 60 pixels hold the three lowest keys: A (key 0), A# and B. After them come 210-pixel
// octaves from C, and a key's index is 3 + 12 * octave + semitone. Example: x 300, y 150 gives c =
// 240 % 210 = 30 and o = 1, so white column 1 (D) and key 12 + 3 + 2 = 17.
int32_t KeyboardKeyAt(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= kKeyboardWidth || y >= kKeyboardHeight)
        return CTgxCtrlKeyboard::kNoKey;
    if (x < 60)
    {
        // The lone black key (A#) covers x 26 to 41, both included: 16 pixels, like the others.
        if (x >= 26 && x <= 41 && y <= kBlackBottom)
            return 1;
        return x < 30 ? 0 : 2;
    }
    // The top C stands alone: nothing lies over it.
    if (x >= 60 + 7 * 210)
        return kKeyboardKeys - 1;
    const int32_t c = (x - 60) % 210;
    const int32_t o = (x - 60) / 210;
    // Black keys are tested first and only in the upper band, so there they win over the white key
    // beneath.
    if (y <= kBlackBottom)
        for (const BlackKey& b : kBlackInOctave)
            if (c >= b.from && c < b.from + kBlackWidth)
                return 12 * o + 3 + b.key;
    // c is below 210, so c / 30 always falls in 0..6.
    return 12 * o + 3 + kWhiteInOctave[c / 30];
}

namespace {

// segments are the full-height 30-pixel columns of the white keys, left to right. notes gives each
// key the white column or columns it lies over, along with a flag bit.
struct KeyboardTables
{
    std::array<TgxRect, kKeyboardWhiteKeys> segments{};
    std::array<TgxKeyboardNote, kKeyboardKeys> notes{};

    KeyboardTables()
    {
        for (int32_t i = 0; i < kKeyboardWhiteKeys; ++i)
            segments[size_t(i)] = TgxRect{30 * i, 0, 30 * i + 30, kKeyboardHeight};
        int32_t white = 0;  // white keys before the key
        for (int32_t k = 0; k < kKeyboardKeys; ++k)
        {
            // (k + 9) % 12 turns the key index into a pitch class from C, e.g. key 3 gives 0 (C).
            const int32_t pitchClass = (k + 9) % 12;  // key 0 is an A
            if (IsBlack(pitchClass))
            {
                // Over the border between the white key before it and the next one.
                const int32_t bit = (pitchClass == 3 || pitchClass == 8) ? 4 : 2;
                // A black key lies between white columns white - 1 and white; key 0 is white, so
                // white is at least 1 here. D# and G# take bit 4, the other black keys bit 2 and
                // white keys bit 1.
                notes[size_t(k)] = TgxKeyboardNote{white - 1, white, bit, 0};
            }
            else
            {
                notes[size_t(k)] = TgxKeyboardNote{white, -1, 1, 0};
                // white counts the white keys before k, so it is also the column of the next white
                // key.
                ++white;
            }
        }
    }
};

const KeyboardTables& Tables()
{
    // A function-local static: built on the first call, the same object afterwards.
    static const KeyboardTables tables;
    return tables;
}

// A press on either keyboard begins as on the page's other controls: the
// listener's hook may take it; otherwise the keyboard captures the mouse and
// shows its cursor. True when the press is the keyboard's and on it.
bool BeginKeyboardPress(CTgxControl* keys, int32_t x, int32_t y, int32_t modifiers)
{
    // A hook that takes the press makes this return false, and the callers then do nothing more.
    if (keys->m_pListener && keys->m_pListener->OnMouseDownHook(keys, x, y, modifiers))
        return false;
    tgx_ctrl::Capture(keys);
    keys->ApplyCursor();
    // The capture is taken before the bounds test, so a press outside the rectangle still captures
    // but returns false.
    return x >= 0 && y >= 0 && x < keys->m_rect.Width() && y < keys->m_rect.Height();
}

}  // namespace

const std::array<TgxRect, kKeyboardWhiteKeys>& KeyboardSegments()
{
    return Tables().segments;
}

const std::array<TgxKeyboardNote, kKeyboardKeys>& KeyboardNotes()
{
    return Tables().notes;
}

}  // namespace VQ6

// ---------------------------------------------------------------- on-screen keyboard

namespace trov::z7163 {

CVQ6CtrlKeyboard::CVQ6CtrlKeyboard() = default;

// With a key map the base class's KeyAt decides; otherwise the fixed geometry decides.
int32_t CVQ6CtrlKeyboard::KeyUnder(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_rect.Width() || y >= m_rect.Height())
        return kNoKey;
    if (m_param.keyMap)
        return KeyAt(x, y);
    return VQ6::KeyboardKeyAt(x, y);
}

void CVQ6CtrlKeyboard::TrackKeyAt(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_rect.Width() || y >= m_rect.Height())
        return;
    // Points outside the control leave m_iCurrentKey as it was.
    m_iCurrentKey = KeyUnder(x, y);
}

// Begin-edit and note-on happen only when the press lands on a key; m_iLastKey is what later drags
// compare against, kNoKey after a miss.
bool CVQ6CtrlKeyboard::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (!VQ6::BeginKeyboardPress(this, x, y, modifiers))
        return true;
    TrackKeyAt(x, y);
    if (m_iCurrentKey != kNoKey)
    {
        if (m_pListener)
            m_pListener->OnBeginEdit(this);
        ReportNote(m_iCurrentKey, true);
    }
    m_iLastKey = m_iCurrentKey;
    return true;
}

bool CVQ6CtrlKeyboard::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    if (!tgx_ctrl::HoldsCapture(this))
        return true;
    // Only a change of key under the captured mouse matters; staying on the same key reports
    // nothing.
    const int32_t key = KeyUnder(x, y);
    if (key == m_iLastKey)
        return true;
    // Glide mode 0 sounds the new note before releasing the old one; mode 1 releases first; any
    // other mode reports nothing and keeps m_iLastKey.
    if (m_iGlideMode == 0)
    {
        ReportNote(key, true);
        ReportNote(m_iLastKey, false);
    }
    else if (m_iGlideMode == 1)
    {
        ReportNote(m_iLastKey, false);
        ReportNote(key, true);
    }
    else
    {
        // Nothing was reported: the pressed note still sounds and the release ends it.
        return true;
    }
    // The release ends the note that sounds now.
    m_iLastKey = key;
    m_iCurrentKey = key;
    return true;
}

}  // namespace trov::z7163

// ---------------------------------------------------------------- chord-memory keyboard

namespace VQ6 {

namespace {

// Left x of the 15 black keys over three octaves, paired by index with their semitone offsets from
// the base note in kChordBlackOffset; the white keys are 20 pixels each from x 9.
constexpr int32_t kChordBlackX[15] = {23, 45, 83, 104, 125, 163, 185, 223, 244, 265, 303, 325, 363, 384, 405};
constexpr int32_t kChordBlackOffset[15] = {1, 3, 6, 8, 10, 13, 15, 18, 20, 22, 25, 27, 30, 32, 34};
constexpr int32_t kChordWhiteOffset[22] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17,
                                           19, 21, 23, 24, 26, 28, 29, 31, 33, 35, 36};
// A black key spans x .. x + 10 (both included) and y 6 .. 45.
constexpr int32_t kChordBlackW = 11;

// The lit parts of the white keys of an octave, C to B: top part and lower
// part (x relative to the octave, y, w, h).
struct WhiteLight
{
    int32_t pitch;
    int32_t tx, tw, th;
    int32_t lx, lw;
};
constexpr WhiteLight kWhiteLights[7] = {
    {0, 10, 13, 60, 23, 5},  {2, 33, 12, 38, 30, 18}, {4, 55, 13, 60, 50, 5},  {5, 70, 13, 60, 83, 5},
    {7, 93, 11, 38, 90, 18}, {9, 114, 11, 38, 110, 18}, {11, 135, 13, 60, 130, 5},
};

TgxRect Box(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return TgxRect{x, y, x + w, y + h};
}

}  // namespace

CVQ6CtrlChordMemoryKeyboard::CVQ6CtrlChordMemoryKeyboard() = default;

bool CVQ6CtrlChordMemoryKeyboard::Create(const VQ6ChordKeyboardParam* param, int32_t kind, int32_t index)
{
    const char* failure = nullptr;
    if (!param)
        failure = "pParam = 0.";
    else if (!param->keys)
        failure = "m_pBmpKeys = 0.";
    if (failure)
    {
        TgxTrace("CVQ6CtrlChordMemoryKeyboard::Create - %s\n", failure);
        return false;
    }
    // keyCount is held to 0..37, the offsets 0..36 that HighlightRects can draw.
    m_param = *param;
    m_param.keyCount = std::clamp(m_param.keyCount, 0, 37);
    // A zero width or height takes the key bitmap's size.
    const int32_t w = m_param.w ? m_param.w : m_param.keys->GetWidth();
    const int32_t h = m_param.h ? m_param.h : m_param.keys->GetHeight();
    m_rect.Set(m_param.x, m_param.y, m_param.x + w, m_param.y + h);
    m_outerRect = m_rect;
    m_iKind = kind;
    m_iIndex = index;
    m_iPressedKey = m_iLastKey = kNoKey;
    m_noteFlags.fill(0);
    m_bCreated = 1;
    m_bEnabled = 1;
    m_bNeedsDraw = 1;
    return true;
}

// Clears the created and enabled flags after the base class's Destroy.
void CVQ6CtrlChordMemoryKeyboard::Destroy()
{
    CTgxControl::Destroy();
    m_bCreated = 0;
    m_bEnabled = 0;
}

int32_t CVQ6CtrlChordMemoryKeyboard::KeyOffsetAt(int32_t x, int32_t y)
{
    // Keys occupy x 9..448 and y 6..69; black keys only above y 46.
    if (x < 9 || x > 448 || y < 6 || y >= 70)
        return kNoKey;
    if (y < 46)
        for (int32_t i = 0; i < 15; ++i)
            if (x >= kChordBlackX[i] && x <= kChordBlackX[i] + 10)
                return kChordBlackOffset[i];
    // The min keeps x 448 on column 21 (offset 36, the top C). Example: x 50, y 60 gives (50 - 9)
    // / 20 = 2, offset 4.
    return kChordWhiteOffset[std::min((x - 9) / 20, 21)];
}

int32_t CVQ6CtrlChordMemoryKeyboard::NoteAt(int32_t x, int32_t y) const
{
    const int32_t offset = KeyOffsetAt(x, y);
    if (offset == kNoKey)
        return kNoKey;
    const int32_t note = m_iBaseNote + offset;
    return note <= 127 ? note : kNoKey;
}

// Returns how many rectangles it filled: one for a black key (inset 2 pixels) or the top C, two
// for the other white keys (a top part and a strip at y 46), 0 for offsets outside 0..36. Example:
// offset 14 gives d = 140 and pitch 2, so boxes at x 173 and 170.
int32_t CVQ6CtrlChordMemoryKeyboard::HighlightRects(int32_t offset, TgxRect out[2])
{
    if (offset < 0 || offset > 36)
        return 0;
    if (offset == 36)
    {
        out[0] = Box(430, 8, 18, 60);
        return 1;
    }
    for (int32_t i = 0; i < 15; ++i)
        if (kChordBlackOffset[i] == offset)
        {
            out[0] = Box(kChordBlackX[i] + 2, 6 + 2, kChordBlackW - 4, 40 - 4);
            return 1;
        }
    const int32_t d = 140 * (offset / 12);
    for (const WhiteLight& light : kWhiteLights)
        if (light.pitch == offset % 12)
        {
            out[0] = Box(light.tx + d, 8, light.tw, light.th);
            out[1] = Box(light.lx + d, 46, light.lw, 22);
            return 2;
        }
    return 0;
}

std::array<TgxRect, 2> CVQ6CtrlChordMemoryKeyboard::CoverRects()
{
    // At base 96 the keys from G# (offset 32, note 128) up sound no note:
    // the G# black key and the white keys from A.
    return {Box(384, 6, kChordBlackW, 40), Box(389, 6, 60, 64)};
}

// Bitmap first, then the highlights of flagged notes in the window, then the cover at the highest
// base.
void CVQ6CtrlChordMemoryKeyboard::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    ctx->ClearRect(m_rect);
    ctx->DrawBitmap(m_rect, m_param.keys, 0, 0);
    ctx->SetFillColour(m_param.highlightColour);
    for (int32_t i = 0; i < m_param.keyCount; ++i)
    {
        const int32_t note = m_iBaseNote + i;
        // Notes above 127 are skipped, which also keeps the flag index at most 127.
        if (note > 127 || !m_noteFlags[size_t(note)])
            continue;
        TgxRect parts[2];
        const int32_t n = HighlightRects(i, parts);
        for (int32_t p = 0; p < n; ++p)
            ctx->FillRect(m_rect.left + parts[p].left, m_rect.top + parts[p].top, parts[p].Width(),
                          parts[p].Height());
    }
    if (m_iBaseNote == kHighestBase)
    {
        ctx->SetFillColour(kCoverColour);
        for (const TgxRect& r : CoverRects())
            ctx->FillRect(m_rect.left + r.left, m_rect.top + r.top, r.Width(), r.Height());
    }
}

bool CVQ6CtrlChordMemoryKeyboard::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (!BeginKeyboardPress(this, x, y, modifiers))
        return true;
    const int32_t note = NoteAt(x, y);
    // m_iPressedKey holds the offset from the base, not the note.
    m_iPressedKey = note == kNoKey ? kNoKey : note - m_iBaseNote;
    if (note != kNoKey && m_pListener)
    {
        m_pListener->OnBeginEdit(this);
        // The value sent is the note with the press bit set.
        m_pListener->OnValueChanged(this, note | kTgxPressBit);
    }
    m_iLastKey = m_iPressedKey;
    return true;
}

// A double click counts as another press.
bool CVQ6CtrlChordMemoryKeyboard::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

// Only frees the capture; clearing the key state and OnEndEdit happen in OnCaptureLost.
bool CVQ6CtrlChordMemoryKeyboard::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (tgx_ctrl::HoldsCapture(this))
        tgx_ctrl::ReleaseCapture();
    return true;
}

bool CVQ6CtrlChordMemoryKeyboard::OnCaptureLost(CTgxMouse*)
{
    m_iPressedKey = m_iLastKey = kNoKey;
    if (m_pListener)
        m_pListener->OnEndEdit(this);
    return true;
}

bool CVQ6CtrlChordMemoryKeyboard::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    // Hovering reaches the listener's hook only over a key that sounds a note; the hook's answer
    // is ignored.
    if (NoteAt(x, y) != kNoKey && m_pListener)
        m_pListener->OnMouseMoveHook(this, x, y, modifiers);
    return true;
}

// Returns the note's new state (1 on, 0 off), or -1 for a note outside 0..127.
int32_t CVQ6CtrlChordMemoryKeyboard::ToggleNote(int32_t note, bool redraw)
{
    if (note < 0 || note > 127)
        return -1;
    uint8_t& flag = m_noteFlags[size_t(note)];
    flag = flag ? 0 : 1;
    if (redraw)
        SetNeedsDraw(true);
    return flag;
}

// SetValue toggles, so two calls with the same note turn it back off.
void CVQ6CtrlChordMemoryKeyboard::SetValue(int32_t note, bool redraw)
{
    ToggleNote(note, redraw);
}

bool CVQ6CtrlChordMemoryKeyboard::IsNoteOn(int32_t note) const
{
    return note >= 0 && note <= 127 && m_noteFlags[size_t(note)] != 0;
}

void CVQ6CtrlChordMemoryKeyboard::ClearNotes(bool redraw)
{
    m_noteFlags.fill(0);
    if (redraw)
        SetNeedsDraw(true);
}

void CVQ6CtrlChordMemoryKeyboard::ShiftBase(int32_t delta)
{
    // Widened to 64 bits so a large delta cannot overflow; a shift that would leave
    // 0..kHighestBase is ignored, not clamped, unlike SetBaseNote.
    const int64_t base = int64_t(m_iBaseNote) + delta;
    if (base < 0 || base > kHighestBase)
        return;
    m_iBaseNote = static_cast<int32_t>(base);
    SetNeedsDraw(true);
}

void CVQ6CtrlChordMemoryKeyboard::SetBaseNote(int32_t note)
{
    m_iBaseNote = std::clamp(note, 0, kHighestBase);
    SetNeedsDraw(true);
}

// 2 at the highest base (checked first), 1 at base 0, 0 between.
int32_t CVQ6CtrlChordMemoryKeyboard::GetShiftState() const
{
    if (m_iBaseNote == kHighestBase)
        return 2;
    if (m_iBaseNote == 0)
        return 1;
    return 0;
}

// ---------------------------------------------------------------- controller display

CVQ6CtrlCCDisplay::CVQ6CtrlCCDisplay() = default;

CVQ6CtrlCCDisplay::~CVQ6CtrlCCDisplay() = default;

bool CVQ6CtrlCCDisplay::Create(const VQ6CCDisplayParam* param, int32_t kind, int32_t index)
{
    // Creation fails without a glyph sheet or with no characters.
    if (!param || !param->glyphs || param->characters <= 0)
        return false;
    m_param = *param;
    m_text.clear();
    if (m_param.glyphW <= 0)
        m_param.glyphW = m_param.glyphs->GetWidth();
    // With no glyph height given, the sheet's height divided by 11 is used.
    if (m_param.glyphH <= 0)
        m_param.glyphH = m_param.glyphs->GetHeight() / 11;
    // The default width is computed in 64 bits and capped at 1 << 20 so glyphW * characters cannot
    // overflow the rectangle.
    const int64_t w = m_param.w ? m_param.w : int64_t(m_param.glyphW) * m_param.characters;
    const int32_t h = m_param.h ? m_param.h : m_param.glyphH;
    m_rect.Set(m_param.x, m_param.y, m_param.x + static_cast<int32_t>(std::min<int64_t>(w, 1 << 20)),
               m_param.y + h);
    m_outerRect = m_rect;
    m_fill = m_param.normalFill;
    m_iValue = 0;
    m_iPhase = 0;
    m_iKind = kind;
    m_iIndex = index;
    m_bCreated = 1;
    m_bEnabled = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CVQ6CtrlCCDisplay::Destroy()
{
    m_text.clear();
    m_param = VQ6CCDisplayParam{};
    CTgxControl::Destroy();
}

void CVQ6CtrlCCDisplay::Erase(CTgxDrawContext* ctx)
{
    if (!ctx)
        return;
    ctx->ClearRect(m_rect);
    // The background bitmap is drawn from its bgX, bgY offset behind the box.
    if (m_param.background)
        ctx->DrawBitmap(m_rect, m_param.background, m_param.bgX, m_param.bgY);
}

void CVQ6CtrlCCDisplay::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    Erase(ctx);
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    ctx->SetFillColour(m_fill);
    // The fill sits 1 pixel inside the border, which is drawn at width - 1 and height - 1.
    ctx->FillRect(m_rect.left + 1, m_rect.top + 1, w - 2, h - 2);
    ctx->SetPenColour(m_param.borderColour);
    ctx->SetPenWidth(1.0f);
    ctx->DrawRect(m_rect.left, m_rect.top, w - 1, h - 1);
    ctx->DrawTextAligned(m_rect.left, m_rect.top, w, h, m_text, "Consolas", 14.0f, 0xFFFFFFFFu, 1);
}

void CVQ6CtrlCCDisplay::SetValue(int32_t v, bool redraw)
{
    // Any nonzero value selects; the fill and blink phase restart only when the selection changes,
    // and the redraw request comes either way.
    const int32_t selected = v != 0 ? 1 : 0;
    if (selected != m_iValue)
    {
        m_iValue = selected;
        m_fill = selected ? m_param.blinkFill : m_param.normalFill;
        m_iPhase = 0;
    }
    if (redraw)
        SetNeedsDraw(true);
}

void CVQ6CtrlCCDisplay::SetText(const void* text, bool redraw)
{
    const char* s = static_cast<const char*>(text);
    // The text is cut at characters bytes; a null pointer gives an empty string.
    m_text.assign(s ? s : "", s ? strnlen(s, size_t(std::max(m_param.characters, 0))) : 0);
    if (redraw)
        SetNeedsDraw(true);
}

void CVQ6CtrlCCDisplay::Tick(int32_t ms)
{
    CTgxControl::Tick(ms);
    if (!m_iValue)
        return;
    const int32_t before = m_iPhase;
    // Negative ticks count as 0 and the phase wraps at kBlinkPeriodMs. The fill changes only when
    // the phase crosses kBlinkOnMs: upward to the normal fill, downward (by wrapping) to the blink
    // fill. A tick that crosses both edges ends on the same side and changes nothing.
    const int32_t after = static_cast<int32_t>((int64_t(before) + std::max(ms, 0)) % kBlinkPeriodMs);
    uint32_t fill = m_fill;
    if (before < kBlinkOnMs && after >= kBlinkOnMs)
        fill = m_param.normalFill;
    else if (before >= kBlinkOnMs && after < kBlinkOnMs)
        fill = m_param.blinkFill;
    m_iPhase = after;
    if (fill != m_fill)
    {
        m_fill = fill;
        SetNeedsDraw(true);
    }
}

}  // namespace VQ6
