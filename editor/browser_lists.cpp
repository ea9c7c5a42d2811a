/*
 * Provides the program browser's list controls and scroll bar, built on the framework's grid list
 * and control classes. CVQ6CtrlList copies a VQ6ListParam into the grid, paints each row into an
 * offscreen image, and sends clicks, drags, wheel turns and arrow keys to its listener through
 * Notify rather than scrolling itself. CVQ6CtrlProgramList uses the same row box but draws a
 * SoundItem's name, tag and info text. CVQ6CtrlScrollBar works out its track and thumb from min,
 * max and page, hit-tests the pointer into zones and passes each wanted value to its listener.
 * Every input and draw entry point takes the UI lock first.
 */
#include "editor/browser_lists.h"

#include <algorithm>
#include <cstdlib>

#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxWindowLayer.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6SoundLibrary.h"

namespace trov::z7163 {

namespace {

// A press becomes a drag once the pointer has moved more than this many pixels as |dx| + |dy|; for
// example, 2 right plus 2 down makes 4 and starts the drag.
constexpr int32_t kDragThreshold = 3;
constexpr int32_t kCursorHand = 10;
constexpr const char* kListFont = "Arial";

// Scales only the alpha byte by the opacity, clamped to 0..1, and keeps the colour bits. For
// example, an alpha of 0xFF at 0.5 gives 127.5, which truncates to 0x7F.
uint32_t Faded(uint32_t argb, float opacity)
{
    const float alpha = static_cast<float>(argb >> 24) * std::clamp(opacity, 0.0f, 1.0f);
    return (static_cast<uint32_t>(alpha) << 24) | (argb & 0x00FFFFFFu);
}

}  // namespace

// ================================================================ list

CVQ6CtrlList::CVQ6CtrlList()
{
    m_focusFrameColour = 0xFFFFFFFFu;
    m_iCursor = kCursorHand;
}

// Fails on a null param, a missing font, a non-positive size or no rows. When the glyph size is
// not given, the width comes from the font picture's width and the height from its height divided
// by 128. The list stays hidden after Create until its owner shows it.
bool CVQ6CtrlList::Create(const VQ6ListParam* param, int32_t kind, int32_t index)
{
    if (!param || !param->pFont || param->w <= 0 || param->h <= 0 || param->rows <= 0)
        return false;
    TgxListParam grid;
    grid.x = param->x;
    grid.y = param->y;
    grid.w = param->w;
    grid.h = param->h;
    grid.bgX = param->bgX;
    grid.bgY = param->bgY;
    grid.pBackground = param->pBackground;
    grid.pFont = param->pFont;
    grid.pSelectedFont = param->pSelectedFont;
    grid.pDisabledFont = param->pDisabledFont;
    grid.glyphW = param->glyphW > 0 ? param->glyphW : param->pFont->GetWidth();
    grid.glyphH = param->glyphH > 0 ? param->glyphH : param->pFont->GetHeight() / 128;
    grid.itemLimit = 0;
    grid.columns = std::max(param->columns, 1);
    grid.rows = param->rows;
    grid.cellMarginX = param->insetX;
    grid.cellMarginY = param->insetY;
    grid.textX = param->textX;
    // Integer division comes first, so leftover pixels are dropped: h = 300 with 7 rows gives rows
    // of 42.
    const float rowHeight = static_cast<float>(param->h / param->rows);
    // A textY of 0 means the glyph is centred in the row: with a 42-pixel row and 14-pixel glyphs
    // the text starts at 14. An explicit offset of 0 therefore cannot be asked for.
    grid.textY = param->textY != 0 ? param->textY : (static_cast<int32_t>(rowHeight) - grid.glyphH) / 2;
    grid.horizontal = param->horizontal;
    grid.multipleSelection = 0;
    grid.dragEnabled = param->dragEnabled;
    grid.selectedColour = param->selectedFill;
    grid.highlightColour = param->rowFill;
    grid.frameColour = 0xFFFFFFFFu;
    const float cellWidth = static_cast<float>(param->w / grid.columns);
    if (!CreateGrid(grid, cellWidth, rowHeight, kind))
        return false;
    // The grid shows itself; the owner shows the list when it is ready.
    m_bVisible = 0;
    m_iIndex = index;
    m_iMin = 0;
    // The value range is 0..maxValue, and the value and the top line start at 0.
    m_iMax = param->maxValue;
    m_iValue = 0;
    m_iTopLine = 0;
    m_iInsetX = param->insetX;
    m_iInsetY = param->insetY;
    m_iTextX = param->textX;
    m_iTextY = grid.textY;
    m_bCentred = param->centred != 0;
    m_selectedFill = param->selectedFill;
    m_markedFill = param->markedFill;
    m_dropPen = param->dropPen;
    m_selectedText = param->selectedText;
    m_text = param->text;
    m_keptColour = param->keptColour;
    m_rowFill = param->rowFill;
    // Every cell is flagged as needing paint, so the first draw fills the whole grid.
    std::fill(m_drawnFlags.begin(), m_drawnFlags.end(), uint8_t{1});
    m_bNeedsDraw = 1;
    m_bEnabled = 1;
    m_bCreated = 1;
    return true;
}

// Covers the redraw area with the background, repaints all items, adds the focus frame when the
// list has key focus, and then asks the page to put that area on screen.
void CVQ6CtrlList::Draw(CTgxDrawContext* ctx)
{
    CTgxUiLock guard;
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    const TgxRect area = GetRedrawRect();
    CoverWithBackground(ctx, area);
    m_bPartialRedraw = false;
    DrawItems(ctx, true);
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
    if (m_pLayer)
        m_pLayer->RedrawControl(area, m_bRedrawNow);
}

// Draws four L-shaped corner marks, each arm 10 pixels long and 4 thick, outside the control's
// rectangle by m_iMargin.
void CVQ6CtrlList::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (!ctx)
        return;
    const int32_t l = m_rect.left - m_iMargin;
    const int32_t t = m_rect.top - m_iMargin;
    const int32_t r = m_rect.right + m_iMargin;
    const int32_t b = m_rect.bottom + m_iMargin;
    ctx->SetFillColour(m_focusFrameColour);
    ctx->FillRect(l, t, 10, 4);
    ctx->FillRect(l, t + 4, 4, 6);
    ctx->FillRect(r - 14, t, 10, 4);
    ctx->FillRect(r - 8, t + 4, 4, 6);
    ctx->FillRect(l, b - 4, 10, 4);
    ctx->FillRect(l, b - 10, 4, 6);
    ctx->FillRect(r - 14, b - 4, 10, 4);
    ctx->FillRect(r - 8, b - 10, 4, 6);
}

// Paints the row box inside the insets, 2 pixels lower and 5 pixels shorter than the cell less its
// insets. For w = 200, h = 30, ix = 4 and iy = 3 the box sits at (4, 5) and is 193 x 19. The
// layers go down in order: fill, white highlight outline, marked overlay across the whole inset
// area, and drop marker last.
void CVQ6CtrlList::PaintRowBox(CTgxOffscreenContext* image, const TgxListItem* item, int32_t w, int32_t h)
{
    const int32_t ix = m_iInsetX;
    const int32_t iy = m_iInsetY;
    const int32_t bx = ix;
    const int32_t by = iy + 2;
    const int32_t bw = w - 2 * ix + 1;
    const int32_t bh = h - 2 * iy - 5;
    image->SetFillColour(item->selected ? m_selectedFill : m_rowFill);
    image->FillRect(bx, by, bw, bh);
    if (item->highlighted)
    {
        image->SetPenColour(0xFFFFFFFFu);
        image->SetPenWidth(1.0f);
        image->DrawRect(bx, by, bw, bh);
    }
    if (item->marked)
    {
        image->SetFillColour(m_markedFill);
        image->FillRect(ix, iy, w - 2 * ix, h - 2 * iy);
    }
    if (m_bShowDrop && item->index == m_iDropTarget)
    {
        // In drop mode 2 a 2-pixel bar shows the insertion side. It sits at the box top when the
        // target comes before the first selected item, and at the bottom otherwise, including when
        // nothing is selected. Every other mode outlines the box.
        if (m_iDropMode == 2)
        {
            const int32_t first = GetFirstSelected();
            const bool above = first >= 0 && item->index < first;
            image->SetFillColour(m_dropPen);
            image->FillRect(bx, above ? by : by + bh - 2, bw, 2);
        }
        else
        {
            image->SetPenColour(m_dropPen);
            image->SetPenWidth(1.0f);
            image->DrawRect(bx, by, bw, bh);
        }
    }
}

// Disabled items draw their normal or selected colour at m_fDisabledOpacity.
uint32_t CVQ6CtrlList::TextColour(const TgxListItem* item) const
{
    const uint32_t colour = item->selected ? m_selectedText : m_text;
    return item->enabled ? colour : Faded(colour, m_fDisabledOpacity);
}

// An item with empty text gets only its box. Centred text is laid into the middle half of the row
// height (h/4 to 3h/4) across the width right of the text offset. Uncentred text goes at the fixed
// textX and textY.
void CVQ6CtrlList::PaintItem(CTgxOffscreenContext* image, TgxListItem* item, int32_t, int32_t w, int32_t h)
{
    if (!image || !item || w <= 0 || h <= 0)
        return;
    PaintRowBox(image, item, w, h);
    if (item->text.empty())
        return;
    const uint32_t colour = TextColour(item);
    if (m_bCentred)
        image->DrawTextAligned(m_iInsetX + m_iTextX, m_iInsetY + h / 4, w - m_iTextX - m_iInsetX, h / 2, item->text,
                               kListFont, m_fTextSize, colour, 0);
    else
        image->DrawTextAt(static_cast<float>(m_iInsetX + m_iTextX), static_cast<float>(m_iInsetY + m_iTextY),
                          item->text, kListFont, m_fTextSize, colour);
}

// The base list handles selection first. When focus-on-click is set and the press landed on a
// cell, the list takes key focus and redraws so the focus frame appears.
bool CVQ6CtrlList::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    const bool handled = CTgxCtrlList::OnLButtonDown(mouse, x, y, modifiers);
    if (m_bKeyFocusOnClick && !HasKeyFocus() && CellAt(x, y, nullptr, nullptr) >= 0)
    {
        SetKeyFocus(0);
        SetNeedsDraw(true);
    }
    return handled;
}

// Capture and press state are cleared before the listener hook, so the state is reset even when
// the hook consumes the release. With press state 2 in a multi-selection list, the item under the
// release point is toggled: the notice sends 0 when it was selected and 1 when not.
bool CVQ6CtrlList::OnLButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    if (CTgxMouse::IsCaptureTarget(this))
        CTgxMouse::Instance()->ReleaseCapture();
    const int32_t state = m_iPressState;
    m_iPressState = 0;
    m_iPressedItem = -1;
    m_iDragArmed = 0;
    if (m_pListener && m_pListener->OnMouseUpHook(this, x, y, modifiers))
        return true;
    if (state == 2 && m_param.multipleSelection)
    {
        if (TgxListItem* item = GetItem(ItemAt(x, y)); item && item->enabled)
            Notify(kTgxListSelect, item->selected ? 0 : 1, item);
        NotifySelectionChanged();
    }
    return true;
}

bool CVQ6CtrlList::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    if (CellAt(x, y, nullptr, nullptr) >= 0 && m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    // Only one drag start is sent per press, because crossing the threshold clears the armed flag.
    // The press state is also dropped, so the release does not toggle a selection afterwards.
    if (m_iDragArmed && std::abs(x - m_pressPoint.x) + std::abs(y - m_pressPoint.y) > kDragThreshold)
    {
        m_iDragArmed = 0;
        m_iPressState = 0;
        if (m_param.dragEnabled)
        {
            TgxPoint screen{x, y};
            LocalToScreen(screen);
            TgxListDragRecord record{m_iPressedItem, screen.x, screen.y, 0, 0};
            // Fills the record with the pointer's offset inside the pressed cell; the position
            // itself is in screen coordinates.
            CellAt(x, y, &record.offsetX, &record.offsetY);
            Notify(kTgxListDragStart, m_iPressedItem, &record);
        }
    }
    return true;
}

// Only the wheel axis that matches the list's orientation counts, and vertical lists take axis 1.
// A positive delta asks for the top line one higher. The wanted top line is reported through
// Notify and not applied here.
bool CVQ6CtrlList::OnMouseWheel(CTgxMouse*, int32_t, int32_t, int32_t axis, int32_t delta, int32_t)
{
    CTgxUiLock guard;
    const bool vertical = Vertical();
    if ((vertical && axis != 1) || (!vertical && axis == 1) || delta == 0)
        return false;
    Notify(kTgxListMovedOutOfView, delta > 0 ? m_iTopLine - 1 : m_iTopLine + 1, nullptr);
    return true;
}

// A key repeat is treated exactly like a new key press.
bool CVQ6CtrlList::OnKeyRepeat(int32_t key, int32_t reserved, int32_t modifiers)
{
    return OnKeyDown(key, reserved, modifiers);
}

// Escape drops key focus that a click gave. Other keys except the arrows and Enter are reported as
// OtherKey, and false is returned so they are not marked handled. Enter with nothing selected is
// reported the same way. An arrow with nothing selected selects item 0.
bool CVQ6CtrlList::OnKeyDown(int32_t key, int32_t, int32_t)
{
    CTgxUiLock guard;
    const int32_t count = GetCount();
    const int32_t rows = std::max(m_param.rows, 1);
    const int32_t columns = std::max(m_param.columns, 1);
    const bool vertical = Vertical();
    const int32_t a = GetFirstSelected();
    const bool arrow = key == kTgxKeyLeft || key == kTgxKeyRight || key == kTgxKeyUp || key == kTgxKeyDown;

    if (key == kTgxKeyEscape)
    {
        if (m_bKeyFocusOnClick && HasKeyFocus())
        {
            ReleaseKeyFocus();
            SetNeedsDraw(true);
        }
        return true;
    }
    if (!arrow && key != kTgxKeyEnter)
    {
        TgxListKeyRecord record{key, 0};
        Notify(kTgxListOtherKey, a, &record);
        return false;
    }
    if (a < 0)
    {
        if (!arrow)
        {
            TgxListKeyRecord record{key, 0};
            Notify(kTgxListOtherKey, a, &record);
            return false;
        }
        if (count == 0)
            return true;
    }
    if (key == kTgxKeyEnter)
    {
        SelectItem(a, 0);
        if (TgxListItem* item = GetItem(a); item && item->enabled)
            Notify(kTgxListActivate, a, item);
        return true;
    }

    // Vertical lists run row by row, so Left and Right step by 1 and Up and Down step by a row of
    // columns. Horizontal lists run column by column, so Left and Right step by rows and Up and
    // Down by 1. A target of -1 means the edge was reached.
    int32_t target = -1;
    if (a < 0)
        target = 0;
    else if (key == kTgxKeyLeft)
    {
        if (vertical)
            target = a >= 1 ? a - 1 : -1;
        else
            target = a - rows >= 0 ? a - rows : -1;
    }
    else if (key == kTgxKeyRight)
    {
        if (vertical)
            target = a + 1 < count ? a + 1 : -1;
        else if (count > 0)
            target = std::min(a + rows, ((count - 1) / rows) * rows);
    }
    else if (key == kTgxKeyUp)
    {
        if (vertical)
            target = a - columns >= 0 ? a - columns : -1;
        else
            target = a >= 1 ? a - 1 : -1;
    }
    else if (key == kTgxKeyDown)
    {
        if (vertical)
            target = a + columns < count ? a + columns : -1;
        else
            target = a + 1 < count ? a + 1 : -1;
    }
    TgxListItem* item = GetItem(target);
    // At an edge, on a disabled item or on the same item, the key is still handled but nothing
    // changes.
    if (!item || !item->enabled || target == a)
        return true;
    SelectItem(target, 0);
    if (IsOutOfView(target))
    {
        // The least scroll that shows the row: it becomes the top line
        // going up, the last visible line going down.
        const int32_t line = LineOfItem(target);
        const int32_t wanted = line < m_iTopLine ? line : line - GetLinesPerPage() + 1;
        Notify(kTgxListMovedOutOfView, wanted, nullptr);
    }
    NotifySelectionChanged();
    return true;
}

// ================================================================ program list

void CVQ6CtrlProgramList::PaintItem(CTgxOffscreenContext* image, TgxListItem* item, int32_t, int32_t w, int32_t h)
{
    // The row's userData is read as a SoundItem; without one, only the box is drawn.
    if (!image || !item || w <= 0 || h <= 0)
        return;
    PaintRowBox(image, item, w, h);
    const auto* sound = static_cast<const SoundItem*>(item->userData);
    if (!sound)
        return;
    const uint32_t colour = TextColour(item);
    const int32_t ix = m_iInsetX;
    const int32_t iy = m_iInsetY;
    if (!m_bCentred)
    {
        image->DrawTextAt(static_cast<float>(ix + m_iTextX), static_cast<float>(iy + m_iTextY), sound->name, kListFont,
                          m_fTextSize, colour);
        return;
    }
    // The name takes half the text width and the tag and info text a quarter each. With w = 400,
    // textX = 10 and ix = 4, t is 193: the name sits at 14, the tag at 207 and the info text at
    // 303, the last two each 96 wide.
    const int32_t t = (w - m_iTextX - ix) / 2;
    const int32_t left = ix + m_iTextX;
    // A tag of -1 shows "No tag". A lookup that returns null draws an empty string.
    const char* tag = sound->tag == -1 ? "No tag" : VQ6::GetProgramTagNameById(sound->tag);
    image->DrawTextAligned(left, iy + h / 4, t, h / 2, sound->name, kListFont, m_fTextSize, colour, 0);
    // The tag keeps the first half of its column: the info text takes the second.
    image->DrawTextAligned(left + t, iy + h / 4, t / 2, h / 2, tag ? tag : "", kListFont, m_fTextSize, colour, 0);
    image->DrawTextAligned(left + t + t / 2, iy + h / 4, t / 2, h / 2, sound->info1, kListFont, m_fTextSize, colour,
                           0);
}

// ================================================================ scroll bar

bool CVQ6CtrlScrollBar::Create(const VQ6ScrollBarParam* param, int32_t kind, int32_t index)
{
    // The parameters are copied. Min and max both start at 0, so the range is 1 and nothing
    // scrolls until SetMax widens it.
    if (!param)
        return false;
    m_param = *param;
    if (!CTgxControl::Create(param->x, param->y, param->w, param->h, kind))
        return false;
    m_iIndex = index;
    m_iMin = 0;
    m_iMax = 0;
    m_iValue = param->value;
    m_iCursor = kCursorHand;
    m_bCreated = 1;
    m_bEnabled = 1;
    m_bNeedsDraw = 1;
    UpdateGeometry();
    return true;
}

// The pressed zone is cleared first so that no auto-repeat step follows the teardown.
void CVQ6CtrlScrollBar::Destroy()
{
    m_iPressedZone = kZoneNone;
    CTgxControl::Destroy();
    m_bCreated = 0;
    m_bEnabled = 0;
    m_bNeedsDraw = 0;
}

int32_t CVQ6CtrlScrollBar::Length() const
{
    return m_param.vertical ? m_rect.Height() : m_rect.Width();
}

int32_t CVQ6CtrlScrollBar::Thickness() const
{
    return m_param.vertical ? m_rect.Width() : m_rect.Height();
}

// Returns whether the range, track length, thumb length or thickness changed, so SetMin and SetMax
// redraw only when the geometry moved. The arrow strip holds four stacked frames, so a vertical
// bar's arrow size is a quarter of the strip height, while a horizontal bar uses the strip width.
bool CVQ6CtrlScrollBar::UpdateGeometry()
{
    const int32_t before[4] = {m_iRange, m_iTrackLength, m_iThumbLength, m_iThumbThickness};
    m_iRange = std::max(m_iMax - m_iMin + 1, 1);
    m_iArrowSize = 0;
    if (m_param.pArrows)
        m_iArrowSize = m_param.vertical ? m_param.pArrows->GetHeight() / 4 : m_param.pArrows->GetWidth();
    const int32_t insetsAlong = LeadingInset() + TrailingInset();
    const int32_t insetsAcross =
        m_param.vertical ? m_param.insetLeft + m_param.insetRight : m_param.insetTop + m_param.insetBottom;
    m_iTrackLength = std::max(Length() - insetsAlong - 2 * m_iArrowSize, 0);
    m_iThumbThickness = std::max(Thickness() - insetsAcross, 0);
    const int64_t span = static_cast<int64_t>(m_iMax) - m_iMin + m_param.page;
    // When max - min + page is 0 or less, for example with no page and a single value, the thumb
    // fills the whole track.
    if (span <= 0)
        m_iThumbLength = m_iTrackLength;
    else
    {
        // Thumb length is track × page / (max - min + page), kept at 10 pixels or more unless the
        // track itself is shorter. A 200-pixel track with max 90 and page 10 gives 20, leaving 180
        // pixels of free travel.
        const int64_t length = static_cast<int64_t>(m_iTrackLength) * m_param.page / span;
        m_iThumbLength = static_cast<int32_t>(std::clamp<int64_t>(length, std::min(10, m_iTrackLength), m_iTrackLength));
    }
    m_iFreeTravel = m_iTrackLength - m_iThumbLength;
    const int32_t after[4] = {m_iRange, m_iTrackLength, m_iThumbLength, m_iThumbThickness};
    return !std::equal(std::begin(before), std::end(before), std::begin(after));
}

int32_t CVQ6CtrlScrollBar::ThumbPosition() const
{
    if (m_iRange < 2)
        return 0;
    // Maps the value onto the free travel across range - 1 steps. Value 45 with range 91 and 180
    // pixels of travel gives 90, and the arrow and leading inset are then added.
    const int64_t offset = static_cast<int64_t>(m_iValue - m_iMin) * m_iFreeTravel / (m_iRange - 1);
    return static_cast<int32_t>(offset) + m_iArrowSize + LeadingInset();
}

bool CVQ6CtrlScrollBar::CanScroll() const
{
    // Needs at least two values and room for the thumb to move.
    return m_iRange >= 2 && m_iFreeTravel > 0;
}

void CVQ6CtrlScrollBar::SetValue(int32_t value, bool redraw)
{
    // Because the upper bound is max(min, max), an inverted range clamps every value to min.
    const int32_t v = std::clamp(value, m_iMin, std::max(m_iMin, m_iMax));
    if (v == m_iValue)
        return;
    m_iValue = v;
    if (redraw)
        SetNeedsDraw(true);
}

void CVQ6CtrlScrollBar::SetMin(int32_t value, bool redraw)
{
    m_iMin = value;
    if (UpdateGeometry() && redraw)
        SetNeedsDraw(true);
}

void CVQ6CtrlScrollBar::SetMax(int32_t value, bool redraw)
{
    m_iMax = value;
    if (UpdateGeometry() && redraw)
        SetNeedsDraw(true);
}

// Along the bar, the zones are: the leading inset and arrow, then the track before the thumb, the
// thumb, the track after the thumb, and the trailing arrow. Any point off the bar in either
// direction hits no zone.
int32_t CVQ6CtrlScrollBar::HitTest(int32_t x, int32_t y) const
{
    const int32_t p = Along(x, y);
    const int32_t across = m_param.vertical ? x : y;
    if (p < 0 || p >= Length() || across < 0 || across >= Thickness())
        return kZoneNone;
    if (p < LeadingInset() + m_iArrowSize)
        return kZoneFirstArrow;
    if (p >= Length() - TrailingInset() - m_iArrowSize)
        return kZoneSecondArrow;
    const int32_t thumb = m_iRange < 2 ? m_iArrowSize + LeadingInset() : ThumbPosition();
    if (p < thumb)
        return kZoneBeforeThumb;
    if (p < thumb + m_iThumbLength)
        return kZoneThumb;
    return kZoneAfterThumb;
}

// m_iValue itself changes only through SetValue. Report just hands the clamped value to the
// listener, and says nothing when there is no change or no listener.
void CVQ6CtrlScrollBar::Report(int32_t value)
{
    const int32_t v = std::clamp(value, m_iMin, std::max(m_iMin, m_iMax));
    if (v != m_iValue && m_pListener)
        m_pListener->OnValueChanged(this, v);
}

// The arrows step by one value, and clicks on the track step by a page.
void CVQ6CtrlScrollBar::StepZone(int32_t zone)
{
    switch (zone)
    {
    case kZoneSecondArrow: Report(m_iValue + 1); break;
    case kZoneFirstArrow: Report(m_iValue - 1); break;
    case kZoneBeforeThumb: Report(m_iValue - m_param.page); break;
    case kZoneAfterThumb: Report(m_iValue + m_param.page); break;
    default: break;
    }
}

bool CVQ6CtrlScrollBar::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    // A listener hook can take the press before capture. After that, capture is taken even when
    // the bar is disabled or cannot scroll, so the release still arrives here.
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    if (CTgxMouse* mouse = CTgxMouse::Instance(); mouse && !CTgxMouse::IsCaptureTarget(this))
        mouse->SetCapture(this, m_pLayer ? m_pLayer->GetWindow() : nullptr);
    m_lastPoint.Set(x, y);
    if (!m_bEnabled || !CanScroll())
        return true;
    const int32_t zone = HitTest(x, y);
    switch (zone)
    {
    case kZoneThumb:
        m_iPressedZone = zone;
        // The drag origin and the thumb start are kept in track coordinates, without the arrow and
        // inset, so a move only has to add the pointer's travel.
        m_iDragOrigin = Along(x, y);
        m_iDragThumbStart = ThumbPosition() - m_iArrowSize - LeadingInset();
        break;
    case kZoneFirstArrow:
    case kZoneSecondArrow:
    case kZoneBeforeThumb:
    case kZoneAfterThumb:
        m_iPressedZone = zone;
        // The first step is taken now; Tick repeats it after the longer first delay.
        m_iRepeatMs = kFirstRepeatMs;
        StepZone(zone);
        SetNeedsDraw(true);
        break;
    default: break;
    }
    return true;
}

bool CVQ6CtrlScrollBar::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return OnLButtonDown(mouse, x, y, modifiers);
}

bool CVQ6CtrlScrollBar::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    m_lastPoint.Set(x, y);
    if (m_iPressedZone == kZoneThumb)
    {
        if (m_iFreeTravel <= 0)
            Report(m_iMin);
        else
        {
            // The thumb travel is clamped to the track and mapped back to a value. With 180 pixels
            // of travel and range 91, a travel of 100 gives min + 50.
            const int32_t travel = std::clamp(m_iDragThumbStart + Along(x, y) - m_iDragOrigin, 0, m_iFreeTravel);
            const int64_t v = m_iMin + static_cast<int64_t>(travel) * (m_iRange - 1) / m_iFreeTravel;
            Report(static_cast<int32_t>(v));
        }
    }
    if (m_pListener && HitTest(x, y) != kZoneNone)
        m_pListener->OnMouseMoveHook(this, x, y, modifiers);
    return true;
}

// Shared by the button release: drops capture, stops any repeat and redraws the arrows unpressed.
void CVQ6CtrlScrollBar::Release()
{
    if (CTgxMouse::IsCaptureTarget(this))
        CTgxMouse::Instance()->ReleaseCapture();
    m_iPressedZone = kZoneNone;
    m_iRepeatMs = 0;
    SetNeedsDraw(true);
}

bool CVQ6CtrlScrollBar::OnLButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    Release();
    if (m_pListener)
        m_pListener->OnMouseUpHook(this, x, y, modifiers);
    return true;
}

// Capture is already gone here, so the press is only reset, without releasing anything.
bool CVQ6CtrlScrollBar::OnCaptureLost(CTgxMouse* mouse)
{
    CTgxUiLock guard;
    m_iPressedZone = kZoneNone;
    m_iRepeatMs = 0;
    SetNeedsDraw(true);
    if (m_pListener)
        m_pListener->OnCaptureLostHook(this, mouse);
    return true;
}

// The arrows repeat wherever the pointer is. Track zones repeat only while the pointer stays in
// the same zone, so paging stops once the thumb reaches the pointer.
void CVQ6CtrlScrollBar::Tick(int32_t elapsedMs)
{
    if (m_iPressedZone != kZoneNone && m_iPressedZone != kZoneThumb)
    {
        m_iRepeatMs -= elapsedMs;
        if (m_iRepeatMs <= 0)
        {
            m_iRepeatMs = kRepeatMs;
            const bool pageZone = m_iPressedZone == kZoneBeforeThumb || m_iPressedZone == kZoneAfterThumb;
            if (!pageZone || HitTest(m_lastPoint.x, m_lastPoint.y) == m_iPressedZone)
                StepZone(m_iPressedZone);
        }
    }
    CTgxControl::Tick(elapsedMs);
}

// Draws in order: the background, a rounded bar with a radius of half the thickness, a track
// outline only when the pen's alpha is non-zero, the thumb at half opacity when the bar is
// disabled or cannot scroll, and the arrows.
void CVQ6CtrlScrollBar::Draw(CTgxDrawContext* ctx)
{
    CTgxUiLock guard;
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    const TgxRect& r = m_rect;
    const int32_t w = r.Width();
    const int32_t h = r.Height();
    ctx->ClearRect(r);
    if (m_param.pBackground)
        ctx->DrawBitmap(r, m_param.pBackground, m_param.bgX, m_param.bgY);
    const float thickness = static_cast<float>(Thickness());
    ctx->SetFillColour(kBarFill);
    ctx->FillRoundRect(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(w),
                       static_cast<float>(h), thickness / 2.0f);

    const bool scrolls = CanScroll() && m_bEnabled;
    const int32_t lead = LeadingInset() + m_iArrowSize;
    const int32_t acrossInset = m_param.vertical ? m_param.insetLeft : m_param.insetTop;
    const float across = static_cast<float>(m_iThumbThickness);
    // The track.
    float tx = static_cast<float>(r.left + (m_param.vertical ? acrossInset : lead));
    float ty = static_cast<float>(r.top + (m_param.vertical ? lead : acrossInset));
    float tw = m_param.vertical ? across : static_cast<float>(m_iTrackLength);
    float th = m_param.vertical ? static_cast<float>(m_iTrackLength) : across;
    if ((m_param.trackPen >> 24) != 0)
    {
        ctx->SetPenColour(m_param.trackPen);
        ctx->SetPenWidth(1.0f);
        ctx->DrawRoundRect(tx, ty, tw, th, across / 2.0f);
    }
    // The thumb.
    const int32_t thumb = m_iRange < 2 ? lead : ThumbPosition();
    const uint32_t thumbColour = m_param.vertical ? m_param.thumbColour : m_param.trackPen;
    ctx->SetFillColour(scrolls ? thumbColour : Faded(thumbColour, 0.5f));
    if (m_param.vertical)
        ctx->FillRoundRect(tx, static_cast<float>(r.top + thumb), across, static_cast<float>(m_iThumbLength),
                           across / 2.0f);
    else
        ctx->FillRoundRect(static_cast<float>(r.left + thumb), ty, static_cast<float>(m_iThumbLength), across,
                           across / 2.0f);
    // The arrows.
    if (CTgxBmp* strip = m_param.pArrows; strip && m_iArrowSize > 0)
    {
        const int32_t fw = strip->GetWidth();
        const int32_t fh = strip->GetHeight() / 4;
        const float opacity = scrolls ? 1.0f : 0.5f;
        // The strip's frames are: 0 first arrow, 1 first arrow pressed, 2 second arrow, 3 second
        // arrow pressed.
        const int32_t firstFrame = m_iPressedZone == kZoneFirstArrow ? 1 : 0;
        const int32_t secondFrame = m_iPressedZone == kZoneSecondArrow ? 3 : 2;
        int32_t fx = r.left + (m_param.vertical ? (w - fw) / 2 : LeadingInset());
        int32_t fy = r.top + (m_param.vertical ? LeadingInset() : (h - fh) / 2);
        ctx->DrawBitmapAlpha(fx, fy, fw, fh, strip, opacity, 0, firstFrame * fh);
        if (m_param.vertical)
            fy = r.bottom - TrailingInset() - fh;
        else
            fx = r.right - TrailingInset() - fw;
        ctx->DrawBitmapAlpha(fx, fy, fw, fh, strip, opacity, 0, secondFrame * fh);
    }
    if (HasKeyFocus())
        DrawFocusFrame(ctx);
}

}  // namespace trov::z7163
