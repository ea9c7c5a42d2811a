/*
 * Turns mouse positions into keys, using either a per-pixel key map or a lookup callback, and
 * reports note numbers to the listener while the button is held. It also draws note states that
 * arrive through SetValue as segments cut from a strip bitmap. Each segment state holds three
 * state bits, which select the strip row, plus a draw mark. Draw repaints only marked segments and
 * widens the changed span. Refresh turns that span into the area it asks the layer to redraw.
 */
#include "framework/TgxCtrlKeyboard.h"

#include <cstddef>

#include "framework/TgxBmp.h"
#include "framework/TgxCtrlCommon.h"
#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtil.h"

namespace {
// The top bit marks a segment to repaint; the low three bits choose one of the strip's eight rows.
constexpr uint32_t kDrawMark = 0x80000000u;
constexpr uint32_t kStateMask = 7u;
}  // namespace

CTgxCtrlKeyboard::CTgxCtrlKeyboard() = default;

bool CTgxCtrlKeyboard::Create(const TgxKeyboardParam* param, int32_t kind, int32_t index)
{
    const char* failure = nullptr;
    if (!param)
        failure = "pParam = 0.";
    else if (!param->m_pBmpKeys)
        failure = "m_pBmpKeys = 0.";
    // On failure the error is traced and the control is torn down before returning false.
    if (failure)
    {
        TgxTrace("CTgxCtrlKeyboard::Create - %s\n", failure);
        CTgxControl::Destroy();
        return false;
    }
    m_param = *param;
    m_param.noteCount = std::max(m_param.noteCount, 0);
    m_param.segmentCount = m_param.segments ? std::max(m_param.segmentCount, 0) : 0;
    // Without a notes table the count becomes 0, so SetValue rejects every note before indexing
    // the table.
    if (!m_param.notes)
        m_param.noteCount = 0;
    m_iBaseNote = m_param.baseNote;
    const int32_t w = m_param.w ? m_param.w : m_param.m_pBmpKeys->GetWidth();
    // A height of 0 takes one eighth of the strip, one row per state value.
    const int32_t h = m_param.h ? m_param.h : m_param.m_pBmpKeys->GetHeight() / 8;
    m_param.w = w;
    m_param.h = h;
    m_rect.Set(m_param.x, m_param.y, m_param.x + w, m_param.y + h);
    m_outerRect = m_rect;
    m_iKind = kind;
    m_iIndex = index;
    m_iCurrentKey = m_iLastKey = kNoKey;
    // Every segment starts marked, so the first Draw paints them all.
    m_segmentStates.assign(size_t(m_param.segmentCount), kDrawMark);
    m_bEnabled = 1;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CTgxCtrlKeyboard::SetCallback(KeyLookup lookup)
{
    m_lookup = std::move(lookup);
}

// The key map is row-major with w entries per row, so with w = 200 the pixel (5, 2) reads entry
// 405. The map takes precedence over the callback.
int32_t CTgxCtrlKeyboard::KeyAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_param.w || y >= m_param.h)
        return kNoKey;
    if (m_param.keyMap)
        return m_param.keyMap[size_t(y) * size_t(m_param.w) + size_t(x)];
    if (m_lookup)
        return m_lookup(x, y);
    return kNoKey;
}

void CTgxCtrlKeyboard::TrackKeyAt(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_param.w || y >= m_param.h)
        return;
    m_iCurrentKey = KeyAt(x, y);
}

// With base note 36, key 5 gives 41; a press reports 41 with kTgxPressBit set.
void CTgxCtrlKeyboard::ReportNote(int32_t key, bool on)
{
    if (!m_pListener || key == kNoKey)
        return;
    const int32_t note = m_iBaseNote + key;
    m_pListener->OnValueChanged(this, on ? (note | kTgxPressBit) : note);
}

bool CTgxCtrlKeyboard::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    // Capture is taken even outside the keys, so the button-up always has something to release.
    tgx_ctrl::Capture(this);
    ApplyCursor();
    if (x < 0 || y < 0 || x >= m_param.w || y >= m_param.h)
        return true;
    // With neither a map nor a callback, the current key keeps its last value, which is kNoKey
    // after Create or a lost capture.
    if (m_param.keyMap || m_lookup)
        m_iCurrentKey = KeyAt(x, y);
    if (m_iCurrentKey != kNoKey)
    {
        if (m_pListener)
            m_pListener->OnBeginEdit(this);
        ReportNote(m_iCurrentKey, true);
    }
    m_iLastKey = m_iCurrentKey;
    return true;
}

bool CTgxCtrlKeyboard::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CTgxCtrlKeyboard::OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (tgx_ctrl::HoldsCapture(this))
        tgx_ctrl::ReleaseCapture();
    return true;
}

bool CTgxCtrlKeyboard::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    if (!tgx_ctrl::HoldsCapture(this))
        return true;
    // Outside the control KeyAt gives kNoKey, so dragging off the keys stops the old note without
    // starting a new one.
    m_iCurrentKey = KeyAt(x, y);
    if (m_iCurrentKey == m_iLastKey)
        return true;
    // The new key sounds before the old one stops, so a glide stays legato.
    ReportNote(m_iCurrentKey, true);
    ReportNote(m_iLastKey, false);
    m_iLastKey = m_iCurrentKey;
    return true;
}

bool CTgxCtrlKeyboard::OnCaptureLost(CTgxMouse*)
{
    if (m_pListener)
    {
        // OnEndEdit goes out whenever a listener exists, even if the press never hit a key.
        ReportNote(m_iCurrentKey, false);
        m_pListener->OnEndEdit(this);
    }
    m_iCurrentKey = m_iLastKey = kNoKey;
    return true;
}

bool CTgxCtrlKeyboard::ValidSegment(int32_t segment) const
{
    return segment >= 0 && segment < int32_t(m_segmentStates.size());
}

int32_t CTgxCtrlKeyboard::SegmentState(int32_t segment) const
{
    return ValidSegment(segment) ? int32_t(m_segmentStates[size_t(segment)] & kStateMask) : -1;
}

void CTgxCtrlKeyboard::SetValue(int32_t value, bool redraw)
{
    // Masking strips the press bit; the 64-bit subtraction cannot overflow. With base 36, 41 |
    // kTgxPressBit selects entry 5 and switches it on.
    const int64_t note = int64_t(value & INT32_MAX) - m_iBaseNote;
    if (note < 0 || note >= m_param.noteCount)
        return;
    const TgxKeyboardNote& entry = m_param.notes[note];
    const uint32_t bits = uint32_t(entry.stateBits) & kStateMask;
    const bool on = (value & kTgxPressBit) != 0;
    // Segment numbers come from the owner's table: those outside it are skipped.
    for (const int32_t segment : {entry.firstSegment, entry.secondSegment})
    {
        if (!ValidSegment(segment))
            continue;
        uint32_t& state = m_segmentStates[size_t(segment)];
        // A press sets the entry's state bits in its segments and a release clears those bits,
        // whichever other notes also set them.
        state = on ? (state | bits) : (state & ~bits);
        state |= kDrawMark;
    }
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxCtrlKeyboard::Draw(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bVisible)
        return;
    // The source row is the state times the control height, and the source x is the segment's own
    // left edge.
    const int32_t h = m_rect.Height();
    for (size_t i = 0; i < m_segmentStates.size(); ++i)
    {
        uint32_t& state = m_segmentStates[i];
        if (!(state & kDrawMark))
            continue;
        state &= ~kDrawMark;
        const TgxRect& seg = m_param.segments[i];
        const int32_t w = seg.right - seg.left;
        // A segment with no width loses its mark but is not drawn.
        if (w <= 0)
            continue;
        ctx->DrawBitmap(m_rect.left + seg.left, m_rect.top, w, h, m_param.m_pBmpKeys, seg.left,
                        int32_t(state & kStateMask) * h);
        m_changedSpan.left = std::min(m_changedSpan.left, seg.left);
        m_changedSpan.right = std::max(m_changedSpan.right, seg.right);
    }
}

void CTgxCtrlKeyboard::Refresh(bool force, bool updateNow)
{
    CTgxUiLock guard;
    // Left starts at the width and right at 0, an empty span that Draw's min and max calls widen.
    m_changedSpan.Set(m_rect.Width(), 0, 0, m_rect.Height());
    if (force)
        for (uint32_t& state : m_segmentStates)
            state |= kDrawMark;
    if (!m_pLayer)
        return;
    if (!m_bVisible)
    {
        // An invisible control erases only once, when m_bNeedsErase is set.
        if (!m_bNeedsErase)
            return;
        m_bNeedsErase = 0;
        Erase(m_pLayer->GetImage());
        if (m_pLayer)
            m_pLayer->RedrawControl(m_rect, updateNow);
        return;
    }
    if (!force && !m_bNeedsDraw)
        return;
    m_bNeedsDraw = 0;
    Draw(m_pLayer->GetImage());
    // The redraw covers the control's full height but only the columns Draw actually repainted.
    if (m_pLayer && m_changedSpan.left < m_changedSpan.right)
    {
        const TgxRect span{m_rect.left + m_changedSpan.left, m_rect.top, m_rect.left + m_changedSpan.right,
                           m_rect.bottom};
        m_pLayer->RedrawControl(span, updateNow);
    }
}

void CTgxCtrlKeyboard::Destroy()
{
    CTgxControl::Destroy();
    m_segmentStates.clear();
    m_bCreated = 0;
}
