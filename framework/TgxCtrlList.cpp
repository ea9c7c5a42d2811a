/*
 * Lays list items out on a page of columns x rows cells, scrolls that page by lines, draws it and
 * turns mouse and key input into notifications. Items are owned in m_items in index order. Each
 * item's index field equals its place, and InsertItem and RemoveItem renumber and mark the items
 * behind the change. A cell maps to an item through the top line: in a vertical layout a line is a
 * row of columns items, otherwise a column of rows items. Input never changes selection itself: it
 * sends kTgxListSelect requests and then kTgxListSelectionDone to the listener, and most entry
 * points hold CTgxUiLock.
 */
#include "framework/TgxCtrlList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtf8.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"

namespace {

// More marked items than this redraw the whole control at once.
constexpr int32_t kPartialLimit = 5;
// A drag starts once the pointer has moved more than this (|dx| + |dy|).
constexpr int32_t kDragThreshold = 3;
// Wheel delta of one notch, which scrolls one line; smaller deltas add up across events.
constexpr int32_t kWheelNotch = 120;

// Assigns only on a change, so redraw is raised only by a real change and is never cleared here.
template <class T>
void Change(T& field, T value, uint8_t& redraw)
{
    if (field != value)
    {
        field = value;
        redraw = 1;
    }
}

}  // namespace

// ---------------------------------------------------------------- items

void TgxListItem::SetText(const char* newText)
{
    // A null text counts as empty. The text is cleaned as UTF-8 and cut by TgxUtf8Prefix to
    // kMaxText before the comparison, so setting the same text again marks nothing.
    const std::string clean = TgxUtf8Clean(newText ? newText : "");
    const std::string_view fit = TgxUtf8Prefix(clean, kMaxText, INT32_MAX);
    if (text != fit)
    {
        text.assign(fit);
        redraw = 1;
    }
}

const char* TgxListItem::GetText(char* buffer, int32_t size) const
{
    // Returns null without writing when there is no room or no text. Otherwise it copies the
    // prefix TgxUtf8Prefix gives for size - 1 and terminates it, which leaves a place for the
    // terminator.
    if (!buffer || size <= 0 || text.empty())
        return nullptr;
    const std::string_view fit = TgxUtf8Prefix(text, static_cast<size_t>(size - 1), INT32_MAX);
    std::memcpy(buffer, fit.data(), fit.size());
    buffer[fit.size()] = '\0';
    return buffer;
}

void TgxListItem::SetEnabled(bool on)
{
    Change<uint8_t>(enabled, on ? 1 : 0, redraw);
}

void TgxListItem::SetVisible(bool on)
{
    Change<uint8_t>(visible, on ? 1 : 0, redraw);
}

void TgxListItem::SetSelected(bool on)
{
    Change<uint8_t>(selected, on ? 1 : 0, redraw);
}

void TgxListItem::SetMarked(bool on)
{
    Change<uint8_t>(marked, on ? 1 : 0, redraw);
}

void TgxListItem::SetHighlighted(bool on)
{
    Change<uint8_t>(highlighted, on ? 1 : 0, redraw);
}

void TgxListItem::SetFramed(bool on)
{
    Change<uint8_t>(framed, on ? 1 : 0, redraw);
}

// ---------------------------------------------------------------- life

CTgxCtrlList::CTgxCtrlList() = default;

CTgxCtrlList::~CTgxCtrlList()
{
    // The lock is held while the items and the cell image are freed.
    CTgxUiLock guard;
    m_items.clear();
    delete m_pCellImage;
}

bool CTgxCtrlList::CreateGrid(const TgxListParam& param, float cellWidth, float cellHeight, int32_t kind)
{
    CTgxUiLock guard;
    // Zero or negative counts and cell sizes fail, NaN sizes included, before anything is stored.
    if (param.columns <= 0 || param.rows <= 0 || !(cellWidth > 0.0f) || !(cellHeight > 0.0f))
        return false;
    m_param = param;
    m_fCellWidth = cellWidth;
    m_fCellHeight = cellHeight;
    // One drawn flag per cell, all set, so the first draw erases every cell that has no visible
    // item.
    m_drawnFlags.assign(static_cast<size_t>(GetCellsPerPage()), 1);
    CTgxControl::Create(param.x, param.y, param.w, param.h, kind);
    m_bEnabled = 1;
    // The control starts enabled but hidden.
    Show(false);
    return true;
}

void CTgxCtrlList::Destroy()
{
    CTgxUiLock guard;
    RemoveAllItems();
    m_drawnFlags.clear();
    // A default block gives zero cells, so geometry and drawing do nothing afterwards.
    m_param = TgxListParam{};
    CTgxControl::Destroy();
}

TgxListItem* CTgxCtrlList::InsertItem(int32_t index)
{
    CTgxUiLock guard;
    if (index < 0)
        return nullptr;
    // An itemLimit above 0 caps the count; at the cap nothing is inserted.
    if (m_param.itemLimit > 0 && GetCount() >= m_param.itemLimit)
        return nullptr;
    const int32_t oldCount = GetCount();
    // An index past the end appends. Example: with 3 items, index 10 inserts at 3.
    const int32_t at = std::min(index, oldCount);
    TgxListItem* item = nullptr;
    try
    {
        auto made = std::make_unique<TgxListItem>();
        item = made.get();
        m_items.insert(m_items.begin() + at, std::move(made));
    }
    catch (const std::bad_alloc&)
    {
        // The list stays as it was.
        return nullptr;
    }
    // Items from the insertion point on move up one place, so their index is rewritten and each is
    // marked for redrawing.
    for (int32_t i = at; i < GetCount(); ++i)
    {
        m_items[static_cast<size_t>(i)]->index = i;
        m_items[static_cast<size_t>(i)]->redraw = 1;
    }
    m_iTopLine = std::clamp(m_iTopLine, 0, oldCount);
    SetNeedsDraw(true);
    return item;
}

bool CTgxCtrlList::RemoveItem(int32_t index)
{
    CTgxUiLock guard;
    if (index < 0 || index >= GetCount())
        return false;
    m_items.erase(m_items.begin() + index);
    // Items after the removed one move down one place and are renumbered and marked.
    for (int32_t i = index; i < GetCount(); ++i)
    {
        m_items[static_cast<size_t>(i)]->index = i;
        m_items[static_cast<size_t>(i)]->redraw = 1;
    }
    // Keeps the top line on a line that still exists: 0 up to the line count - 1, or 0 for an
    // empty list.
    m_iTopLine = std::clamp(m_iTopLine, 0, std::max(GetLineCount() - 1, 0));
    // The storage is freed when the last item goes.
    if (m_items.empty())
        m_items.shrink_to_fit();
    SetNeedsDraw(true);
    return true;
}

void CTgxCtrlList::RemoveAllItems()
{
    CTgxUiLock guard;
    m_items.clear();
    m_items.shrink_to_fit();
    m_iTopLine = 0;
    SetNeedsDraw(true);
}

TgxListItem* CTgxCtrlList::GetItem(int32_t index) const
{
    // Null for any index outside 0 .. count - 1, so it also accepts the -1 that the cell lookups
    // return.
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

void CTgxCtrlList::SetItemSelected(int32_t index, bool selected)
{
    CTgxUiLock guard;
    if (TgxListItem* item = GetItem(index))
    {
        // Changes the item directly, without sending kTgxListSelect.
        item->SetSelected(selected);
        SetNeedsDraw(true);
    }
}

int32_t CTgxCtrlList::GetFirstSelected() const
{
    // The first selected item in index order, or -1 when none is selected.
    for (const auto& item : m_items)
        if (item->selected)
            return item->index;
    return -1;
}

void CTgxCtrlList::InvalidateItems()
{
    CTgxUiLock guard;
    const int32_t first = GetItemsPerLine() * m_iTopLine;
    const int32_t last = std::min(first + GetCellsPerPage(), GetCount());
    for (int32_t i = std::max(first, 0); i < last; ++i)
        m_items[static_cast<size_t>(i)]->redraw = 1;
    SetNeedsDraw(true);
}

// ---------------------------------------------------------------- geometry

int32_t CTgxCtrlList::GetItemsPerLine() const
{
    // In a vertical layout a line is a row of columns items and a page holds rows lines; otherwise
    // a line is a column of rows items.
    return Vertical() ? m_param.columns : m_param.rows;
}

int32_t CTgxCtrlList::GetLinesPerPage() const
{
    return Vertical() ? m_param.rows : m_param.columns;
}

int32_t CTgxCtrlList::GetCellsPerPage() const
{
    return std::max(m_param.columns, 0) * std::max(m_param.rows, 0);
}

int32_t CTgxCtrlList::GetLineCount() const
{
    const int32_t perLine = GetItemsPerLine();
    if (perLine <= 0)
        return 0;
    // Rounds up. Example: 10 items at 3 per line need 4 lines.
    return (GetCount() + perLine - 1) / perLine;
}

int32_t CTgxCtrlList::LineOfItem(int32_t index) const
{
    const int32_t perLine = GetItemsPerLine();
    return perLine > 0 ? index / perLine : 0;
}

bool CTgxCtrlList::IsOutOfView(int32_t index) const
{
    const int32_t line = LineOfItem(index);
    // True for lines above the top line, or on or after the first line past the page.
    return line < m_iTopLine || line >= m_iTopLine + GetLinesPerPage();
}

void CTgxCtrlList::ScrollToLine(int32_t line)
{
    CTgxUiLock guard;
    // Clamped to the lines that exist; an unchanged top line redraws nothing.
    line = std::clamp(line, 0, std::max(GetLineCount() - 1, 0));
    if (line == m_iTopLine)
        return;
    m_iTopLine = line;
    // Only the page shown from now on needs drawing.
    InvalidateItems();
}

void CTgxCtrlList::EnsureVisible(int32_t index, int32_t mode)
{
    CTgxUiLock guard;
    const int32_t line = LineOfItem(index);
    const int32_t page = GetLinesPerPage();
    if (page <= 0)
        return;
    if (mode == 0)
    {
        if (line < m_iTopLine)
            ScrollToLine(line);
        else if (line >= m_iTopLine + page)
            ScrollToLine(std::min(line - page / 2, GetLineCount() - page));
    }
    else if (mode == 1)
    {
        ScrollToLine(line - line % page);
    }
    SetNeedsDraw(true);
}

int32_t CTgxCtrlList::CellAt(int32_t x, int32_t y, int32_t* offsetX, int32_t* offsetY) const
{
    // -1 for a point left of or above the control, past the grid, or before the cell sizes are
    // set.
    if (!(m_fCellWidth > 0.0f) || !(m_fCellHeight > 0.0f) || x < 0 || y < 0)
        return -1;
    const auto column = static_cast<int32_t>(static_cast<float>(x) / m_fCellWidth);
    const auto row = static_cast<int32_t>(static_cast<float>(y) / m_fCellHeight);
    if (column >= m_param.columns || row >= m_param.rows)
        return -1;
    // Vertical layouts number cells across each row, others down each column. Example: with 3
    // columns and 2 rows, column 1 row 1 is cell 4 when vertical and cell 3 otherwise.
    const int32_t cell = Vertical() ? row * m_param.columns + column : column * m_param.rows + row;
    // Offsets are the cell origin minus the point, so 0 or negative. Example: cell width 40 and x
    // 95 give column 2 and offset 80 - 95 = -15.
    if (offsetX)
        *offsetX = static_cast<int32_t>(static_cast<float>(column) * m_fCellWidth) - x;
    if (offsetY)
        *offsetY = static_cast<int32_t>(static_cast<float>(row) * m_fCellHeight) - y;
    return cell;
}

int32_t CTgxCtrlList::CellToItem(int32_t cell) const
{
    if (cell < 0 || cell >= GetCellsPerPage())
        return -1;
    // In 64 bits so a large top line cannot overflow; a cell past the last item gives -1.
    const int64_t index = int64_t(GetItemsPerLine()) * m_iTopLine + cell;
    return index < GetCount() ? static_cast<int32_t>(index) : -1;
}

int32_t CTgxCtrlList::ItemToCell(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    // -1 for items above or below the shown page.
    const int64_t cell = index - int64_t(GetItemsPerLine()) * m_iTopLine;
    return cell >= 0 && cell < GetCellsPerPage() ? static_cast<int32_t>(cell) : -1;
}

int32_t CTgxCtrlList::ItemAt(int32_t x, int32_t y) const
{
    return CellToItem(CellAt(x, y, nullptr, nullptr));
}

void CTgxCtrlList::CellToColRow(int32_t cell, int32_t* column, int32_t* row) const
{
    int32_t c = 0;
    int32_t r = 0;
    // The inverse of the numbering in CellAt; with no columns or rows every cell maps to 0, 0.
    if (Vertical() && m_param.columns > 0)
        c = cell % m_param.columns, r = cell / m_param.columns;
    else if (!Vertical() && m_param.rows > 0)
        c = cell / m_param.rows, r = cell % m_param.rows;
    if (column)
        *column = c;
    if (row)
        *row = r;
}

TgxPoint CTgxCtrlList::CellOrigin(int32_t column, int32_t row) const
{
    // Each edge is truncated from column * width rather than summed, so fractional widths never
    // drift.
    return TgxPoint{m_rect.left + static_cast<int32_t>(static_cast<float>(column) * m_fCellWidth),
                    m_rect.top + static_cast<int32_t>(static_cast<float>(row) * m_fCellHeight)};
}

TgxPoint CTgxCtrlList::CellOriginOfCell(int32_t cell) const
{
    int32_t column = 0;
    int32_t row = 0;
    CellToColRow(cell, &column, &row);
    return CellOrigin(column, row);
}

TgxRect CTgxCtrlList::CellRect(int32_t cell) const
{
    int32_t column = 0;
    int32_t row = 0;
    CellToColRow(cell, &column, &row);
    const TgxPoint a = CellOrigin(column, row);
    // The far edge is the next cell's origin, so neighbouring cells share edges with no gap.
    // Example: width 33.5 puts column 1 at 33 and column 2 at 67, a cell 34 wide.
    const TgxPoint b = CellOrigin(column + 1, row + 1);
    return TgxRect{a.x, a.y, b.x, b.y};
}

// ---------------------------------------------------------------- drawing

void CTgxCtrlList::CoverWithBackground(CTgxDrawContext* ctx, const TgxRect& r)
{
    ctx->ClearRect(r);
    // The background region drawn is the one matching r's place inside the control, so a partial
    // cover lines up with the full one.
    if (m_param.pBackground)
        ctx->DrawBitmap(r, m_param.pBackground, m_param.bgX + (r.left - m_rect.left), m_param.bgY + (r.top - m_rect.top));
}

void CTgxCtrlList::Refresh(bool force, bool updateNow)
{
    CTgxUiLock guard;
    // Nothing is drawn until the control is on a layer.
    if (!m_pLayer)
        return;
    if (!m_bVisible)
    {
        // A hidden control is erased only while m_bNeedsErase is set, which is cleared here, and
        // the erased area is pushed to the layer.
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
    // Kept for DrawItem and EraseCell, which push each cell to the layer with it.
    m_bRedrawNow = updateNow;
    Draw(m_pLayer->GetImage());
}

void CTgxCtrlList::Draw(CTgxDrawContext* ctx)
{
    CTgxUiLock guard;
    if (!ctx || !m_bCreated || !m_bVisible)
        return;
    int32_t marked = 0;
    const int32_t cells = GetCellsPerPage();
    // Counts the marked items on the page, stopping at kPartialLimit, since that is enough to
    // choose.
    for (int32_t cell = 0; cell < cells && marked < kPartialLimit; ++cell)
    {
        const TgxListItem* item = GetItem(CellToItem(cell));
        if (item && item->redraw)
            ++marked;
    }
    // With few changes, each marked cell is drawn over its own background and pushed on its own.
    // Otherwise the whole control is covered, every item is drawn and the rectangle is pushed
    // once.
    if (marked < kPartialLimit)
    {
        m_bPartialRedraw = true;
        DrawItems(ctx, false);
        return;
    }
    m_bPartialRedraw = false;
    CoverWithBackground(ctx, m_rect);
    DrawItems(ctx, true);
    if (m_pLayer)
        m_pLayer->RedrawControl(m_rect, m_bRedrawNow);
}

void CTgxCtrlList::DrawItems(CTgxDrawContext* ctx, bool force)
{
    // Never more cells than there are drawn flags.
    const int32_t cells = std::min<int32_t>(GetCellsPerPage(), static_cast<int32_t>(m_drawnFlags.size()));
    for (int32_t cell = 0; cell < cells; ++cell)
    {
        const int32_t index = CellToItem(cell);
        const TgxListItem* item = GetItem(index);
        uint8_t& drawn = m_drawnFlags[static_cast<size_t>(cell)];
        if (!item || !item->visible)
        {
            // An empty or hidden cell is erased only on the first draw after it held something,
            // which its drawn flag tracks.
            if (drawn)
            {
                drawn = 0;
                EraseCell(ctx, cell);
            }
            continue;
        }
        // Visible items go to DrawItem, which skips unmarked ones unless force is set.
        DrawItem(ctx, index, force);
        drawn = 1;
    }
}

void CTgxCtrlList::DrawItem(CTgxDrawContext* ctx, int32_t index, bool force)
{
    TgxListItem* item = GetItem(index);
    const int32_t cell = ItemToCell(index);
    if (!ctx || !item || cell < 0 || !item->visible || !(force || item->redraw))
        return;
    // Cleared before painting, so a cell that fails the size check below also counts as drawn.
    item->redraw = 0;
    const TgxRect r = CellRect(cell);
    const int32_t w = r.Width();
    const int32_t h = r.Height();
    if (w <= 0 || h <= 0)
        return;
    // The single offscreen image is reused and rebuilt only when the cell size changes, which
    // fractional cell sizes can cause by one pixel.
    if (!m_pCellImage || m_pCellImage->GetWidth() != w || m_pCellImage->GetHeight() != h)
    {
        delete m_pCellImage;
        m_pCellImage = new CTgxOffscreenContext(w, h);
    }
    m_pCellImage->ClearRect(0, 0, w, h);
    // In a partial redraw the target cell was not covered beforehand, so the background goes into
    // the cell image. In a full redraw Draw has already covered the control.
    if (m_bPartialRedraw && m_param.pBackground)
        m_pCellImage->DrawBitmap(0, 0, w, h, m_param.pBackground, m_param.bgX + (r.left - m_rect.left),
                                 m_param.bgY + (r.top - m_rect.top));
    PaintItem(m_pCellImage, item, index, w, h);
    // The target cell is cleared and filled from the cell image. In a partial redraw it is then
    // pushed to the layer as a rectangle of its own.
    if (m_bPartialRedraw)
        ctx->ClearRect(r);
    m_pCellImage->DrawTo(ctx, r.left, r.top, w, h, 0, 0);
    if (m_bPartialRedraw && m_pLayer)
        m_pLayer->RedrawControl(r, m_bRedrawNow);
}

void CTgxCtrlList::PaintItem(CTgxOffscreenContext* image, TgxListItem* item, int32_t, int32_t width, int32_t height)
{
    if (!image || !item)
        return;
    const int32_t mx = m_param.cellMarginX;
    const int32_t my = m_param.cellMarginY;
    // The content area inside the margins; nothing is painted when the margins leave no room.
    const int32_t iw = width - 2 * mx;
    const int32_t ih = height - 2 * my;
    if (iw <= 0 || ih <= 0)
        return;
    CTgxBmp* font = m_param.pFont;
    // Selected items get the selected fill and font, otherwise highlighted items get the highlight
    // fill. The disabled font below wins over the selected one.
    if (item->selected)
    {
        image->SetFillColour(m_param.selectedColour);
        image->FillRect(mx, my, iw, ih);
        if (m_param.pSelectedFont)
            font = m_param.pSelectedFont;
    }
    else if (item->highlighted)
    {
        image->SetFillColour(m_param.highlightColour);
        image->FillRect(mx, my, iw, ih);
    }
    if (item->framed)
    {
        image->SetPenColour(m_param.frameColour);
        image->SetPenWidth(1.0f);
        // A one-pixel outline just inside the content area.
        image->DrawRect(mx, my, iw - 1, ih - 1);
    }
    if (!item->enabled && m_param.pDisabledFont)
        font = m_param.pDisabledFont;

    int32_t textLeft = mx;
    int32_t textWidth = iw;
    // The icon sits textX into the content area, cut to the content height and centred in it. The
    // text then starts after the icon, with textX added again.
    if (m_param.icons && item->icon && item->icon->GetWidth() > 0)
    {
        const int32_t iconX = mx + m_param.textX;
        const int32_t iconH = std::min(item->icon->GetHeight(), ih);
        const int32_t iconY = my + std::max((ih - iconH) / 2, 0);
        image->DrawBitmap(iconX, iconY, item->icon->GetWidth(), iconH, item->icon, 0, 0);
        textLeft = iconX + item->icon->GetWidth();
        textWidth = width - mx - textLeft;
    }
    if (!font || item->text.empty())
        return;
    const int32_t glyphW = m_param.glyphW > 0 ? m_param.glyphW : font->GetWidth();
    // Without set glyph sizes, a glyph is the font strip's width by one 128th of its height, one
    // row per code the strip holds.
    const int32_t glyphH = m_param.glyphH > 0 ? m_param.glyphH : font->GetHeight() / 128;
    if (glyphW <= 0)
        return;
    // One glyph per character: the strip holds codes below 128, others show as '?'.
    std::string cells;
    // TgxUtf8Decode returns the bytes it used, so i steps from one character to the next.
    for (size_t i = 0; i < item->text.size();)
    {
        int32_t cp = 0;
        i += TgxUtf8Decode(item->text, i, &cp);
        cells += cp >= 0 && cp < 128 ? static_cast<char>(cp) : '?';
    }
    // Only whole glyphs that fit the text width are drawn.
    const int32_t fit = std::max(textWidth, 0) / glyphW;
    const auto count = static_cast<int32_t>(std::min<size_t>(cells.size(), static_cast<size_t>(fit)));
    int32_t x = textLeft + m_param.textX;
    // A textX of 0 without an icon centres the text in the cell. Example: width 100 and five
    // glyphs of 8 give x = 30.
    if (m_param.textX == 0 && !(m_param.icons && item->icon))
        x = (width - count * glyphW) / 2;
    image->DrawFixedText(x, my + m_param.textY, cells.c_str(), count, font, glyphW, glyphH);
}

void CTgxCtrlList::EraseCell(CTgxDrawContext* ctx, int32_t cell)
{
    // Only in a partial redraw, because a full redraw has already covered every cell.
    if (!ctx || !m_bPartialRedraw)
        return;
    const TgxRect r = CellRect(cell);
    CoverWithBackground(ctx, r);
    if (m_pLayer)
        m_pLayer->RedrawControl(r, m_bRedrawNow);
}

void CTgxCtrlList::Erase(CTgxDrawContext* ctx)
{
    if (ctx)
        CoverWithBackground(ctx, m_rect);
}

// ---------------------------------------------------------------- notifications

void CTgxCtrlList::Notify(int32_t code, int32_t value, void* data)
{
    // Notifications are dropped when there is no listener.
    if (m_pListener)
        m_pListener->OnNotify(this, code, value, data);
}

void CTgxCtrlList::NotifySelectionChanged()
{
    // Sent after a round of kTgxListSelect requests, then the control is marked for drawing.
    Notify(kTgxListSelectionDone, 0, nullptr);
    SetNeedsDraw(true);
}

void CTgxCtrlList::SelectItem(int32_t index, int32_t mode)
{
    CTgxUiLock guard;
    TgxListItem* item = GetItem(index);
    // A missing or disabled item changes nothing.
    if (!item || !item->enabled)
        return;
    switch (mode)
    {
    // Mode 0 asks to deselect every selected item, the target included, and then to select the
    // target. Mode 1 adds the target if it is not selected, mode 2 toggles it, and other modes do
    // nothing.
    case 0:
        for (const auto& other : m_items)
            if (other->selected)
                Notify(kTgxListSelect, 0, other.get());
        SetNeedsDraw(true);
        Notify(kTgxListSelect, 1, item);
        break;
    case 1:
        if (!item->selected)
            Notify(kTgxListSelect, 1, item);
        break;
    case 2:
        Notify(kTgxListSelect, item->selected ? 0 : 1, item);
        break;
    default:
        break;
    }
}

bool CTgxCtrlList::Considered(const TgxListItem& item) const
{
    // With the restriction on, only highlighted items take part in Shift ranges, Ctrl toggles and
    // key moves.
    return !m_bRestrictToHighlighted || item.highlighted;
}

TgxPoint CTgxCtrlList::ToLayer(int32_t x, int32_t y) const
{
    // Converts from control-local to screen coordinates and, on a layer, into layer coordinates,
    // for the context-menu point.
    TgxPoint p{x, y};
    LocalToScreen(p);
    if (m_pLayer)
        m_pLayer->ScreenToLayer(p);
    return p;
}

// ---------------------------------------------------------------- mouse

bool CTgxCtrlList::OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    const int32_t index = ItemAt(x, y);
    // Press states: 0 none, 1 plain click, 2 Ctrl toggle, 3 Shift range. The release acts on 1 and
    // 2.
    m_iPressState = 0;
    const TgxListItem* item = GetItem(index);
    // A press on empty space or on a disabled item is taken but starts no drag and no capture.
    if (!item || !item->enabled)
        return true;
    const bool ctrl = (modifiers & kTgxModCtrl) != 0;
    const bool shift = (modifiers & kTgxModShift) != 0;
    if (!m_param.multipleSelection || !(ctrl || shift))
    {
        // A plain click on an item that is already selected changes nothing yet, so a drag can
        // carry a multiple selection. The release then makes that item the only selection.
        if (!item->selected)
        {
            SelectItem(index, 0);
            NotifySelectionChanged();
        }
        m_iPressState = 1;
    }
    else if (ctrl)
    {
        m_iPressState = 2;  // the toggle happens on release
    }
    else
    {
        // Shift asks to select the span from the first selected item to the clicked one, both
        // included, adding items without removing others. With nothing selected the span is just
        // the clicked item.
        const int32_t first = GetFirstSelected();
        const int32_t from = first < 0 ? index : std::min(first, index);
        const int32_t to = first < 0 ? index : std::max(first, index);
        for (int32_t i = from; i <= to; ++i)
        {
            TgxListItem* other = m_items[static_cast<size_t>(i)].get();
            if (other->enabled && !other->selected && Considered(*other))
                Notify(kTgxListSelect, 1, other);
        }
        NotifySelectionChanged();
        m_iPressState = 3;
    }
    m_iPressedItem = index;
    m_iDragArmed = 1;
    m_pressPoint.Set(x, y);
    // Held until the release, so that a drag leaving the list still starts.
    if (CTgxMouse* mouse = CTgxMouse::Instance(); mouse && !CTgxMouse::IsCaptureTarget(this))
        mouse->SetCapture(this, m_pLayer ? m_pLayer->GetWindow() : nullptr);
    return true;
}

bool CTgxCtrlList::OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    if (m_pListener && m_pListener->OnMouseMoveHook(this, x, y, modifiers))
        return true;
    // Manhattan distance from the press point. Example: 2 right and 2 down make 4, which is above
    // 3, so the drag starts.
    if (m_iDragArmed && std::abs(x - m_pressPoint.x) + std::abs(y - m_pressPoint.y) > kDragThreshold)
    {
        m_iDragArmed = 0;
        // Passing the threshold cancels the release's click action whether or not drags are
        // enabled, and it happens once per press.
        m_iPressState = 0;
        if (m_param.dragEnabled)
        {
            TgxPoint screen{x, y};
            LocalToScreen(screen);
            TgxListDragRecord record{m_iPressedItem, screen.x, screen.y, 0, 0};
            // The record's offsets are taken at the current point: the origin of its cell minus
            // the point.
            CellAt(x, y, &record.offsetX, &record.offsetY);
            Notify(kTgxListDragStart, m_iPressedItem, &record);
        }
    }
    return true;
}

bool CTgxCtrlList::OnLButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    // Released before the hook runs, so a release taken by the hook still frees the capture.
    if (CTgxMouse::IsCaptureTarget(this))
        CTgxMouse::Instance()->ReleaseCapture();
    if (m_pListener && m_pListener->OnMouseUpHook(this, x, y, modifiers))
        return true;
    const int32_t index = ItemAt(x, y);
    const TgxListItem* item = GetItem(index);
    // The release acts on the item under the release point, which may differ from the pressed one.
    if (m_iPressState == 1 && item)
    {
        SelectItem(index, 0);
        NotifySelectionChanged();
    }
    else if (m_iPressState == 2 && item && Considered(*item))
    {
        // A toggle on a disabled item sends no select request but still sends
        // kTgxListSelectionDone.
        if (item->enabled)
            Notify(kTgxListSelect, item->selected ? 0 : 1, const_cast<TgxListItem*>(item));
        NotifySelectionChanged();
    }
    // Every release ends the drag and press state.
    m_iPressedItem = -1;
    m_iDragArmed = 0;
    m_iPressState = 0;
    return true;
}

bool CTgxCtrlList::OnLButtonDblClk(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    // Double-clicks are offered to the press hook.
    if (m_pListener && m_pListener->OnMouseDownHook(this, x, y, modifiers))
        return true;
    const int32_t index = ItemAt(x, y);
    const TgxListItem* item = GetItem(index);
    // False on empty space, so the click is left unhandled.
    if (!item)
        return false;
    SelectItem(index, 0);
    // Activation carries the item's index; SelectItem has already ignored a disabled item.
    if (item->enabled)
        Notify(kTgxListActivate, index, nullptr);
    return true;
}

bool CTgxCtrlList::OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    if (m_pListener && m_pListener->OnRightDownHook(this, x, y, modifiers))
        return true;
    const int32_t index = ItemAt(x, y);
    // m_bContextMenuOnPress chooses whether the menu comes on the press or the release. On the
    // press it needs an item; on the release ItemAt may give -1 for empty space. The press is
    // never reported as handled.
    if (m_bContextMenuOnPress && index >= 0)
    {
        TgxPoint p = ToLayer(x, y);
        Notify(kTgxListContextMenu, index, &p);
    }
    return false;
}

bool CTgxCtrlList::OnRButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t modifiers)
{
    CTgxUiLock guard;
    if (m_pListener && m_pListener->OnRightUpHook(this, x, y, modifiers))
        return true;
    if (!m_bContextMenuOnPress)
    {
        TgxPoint p = ToLayer(x, y);
        Notify(kTgxListContextMenu, ItemAt(x, y), &p);
    }
    return true;
}

bool CTgxCtrlList::OnMouseWheel(CTgxMouse*, int32_t, int32_t, int32_t axis, int32_t delta, int32_t)
{
    CTgxUiLock guard;
    if (axis != 1)
        return false;
    // Deltas add up to whole notches and the rest is kept; positive deltas scroll up. Example: two
    // deltas of 60 scroll one line up, and -180 scrolls one line down and keeps -60.
    m_iWheelRemainder += delta;
    const int32_t lines = m_iWheelRemainder / kWheelNotch;
    m_iWheelRemainder -= lines * kWheelNotch;
    if (lines != 0)
        ScrollToLine(m_iTopLine - lines);
    return true;
}

bool CTgxCtrlList::OnCaptureLost(CTgxMouse* mouse)
{
    CTgxUiLock guard;
    if (m_pListener)
        m_pListener->OnCaptureLostHook(this, mouse);
    return true;
}

// ---------------------------------------------------------------- keys

void CTgxCtrlList::MovedTo(int32_t index)
{
    SelectItem(index, 0);
    // The control does not scroll by itself; an item out of view is reported with
    // kTgxListMovedOutOfView instead.
    if (IsOutOfView(index))
        Notify(kTgxListMovedOutOfView, index, nullptr);
    NotifySelectionChanged();
}

bool CTgxCtrlList::OnChar(CTgxKey*, int32_t code, int32_t flags)
{
    CTgxUiLock guard;
    constexpr int32_t kEnter = brevilon::window::kVkReturn;
    constexpr int32_t kLeft = brevilon::window::kVkLeft;
    constexpr int32_t kUp = brevilon::window::kVkUp;
    constexpr int32_t kRight = brevilon::window::kVkRight;
    constexpr int32_t kDown = brevilon::window::kVkDown;
    const int32_t count = GetCount();
    const int32_t selected = GetFirstSelected();
    // Keys not handled are passed on with the selected index and return false.
    auto other = [&] {
        TgxListKeyRecord record{code, flags};
        Notify(kTgxListOtherKey, selected, &record);
        return false;
    };
    // Scans from from in steps of step, giving -1 when no highlighted item is left before either
    // end.
    auto nearestHighlighted = [&](int32_t from, int32_t step) {
        for (int32_t i = from; i >= 0 && i < count; i += step)
            if (m_items[static_cast<size_t>(i)]->highlighted)
                return i;
        return -1;
    };

    if (selected < 0)
    {
        // With nothing selected, any code from kLeft to kDown selects the first item. Restricted
        // lists take only Up and Down, which go to the first highlighted item.
        if (!m_bRestrictToHighlighted && code >= kLeft && code <= kDown)
        {
            if (count > 0)
                MovedTo(0);
            return true;
        }
        if (m_bRestrictToHighlighted && (code == kUp || code == kDown))
        {
            const int32_t first = nearestHighlighted(0, 1);
            if (first >= 0)
                MovedTo(first);
            return true;
        }
        return other();
    }
    if (code == kEnter)
    {
        // Enter makes the selected item the only selection and activates it if enabled.
        SelectItem(selected, 0);
        if (m_items[static_cast<size_t>(selected)]->enabled)
            Notify(kTgxListActivate, selected, nullptr);
        return true;
    }
    int32_t target = selected;
    if (m_bRestrictToHighlighted)
    {
        if (code != kUp && code != kDown)
            return other();
        // Restricted lists move to the nearest highlighted item above or below. When there is
        // none, the selection stays and the key is still taken.
        target = nearestHighlighted(code == kUp ? selected - 1 : selected + 1, code == kUp ? -1 : 1);
        if (target < 0)
            return true;
    }
    else
    {
        // Left and right move by one in a vertical layout and across a column in a horizontal one;
        // up and down do the reverse. Example: vertical with 4 columns, Down from 5 goes to 9.
        const int32_t across = Vertical() ? 1 : std::max(m_param.rows, 1);
        const int32_t along = Vertical() ? std::max(m_param.columns, 1) : 1;
        int32_t step = 0;
        switch (code)
        {
        case kLeft:
            step = -across;
            break;
        case kRight:
            step = across;
            break;
        case kUp:
            step = -along;
            break;
        case kDown:
            step = along;
            break;
        default:
            return other();
        }
        // A move that would leave the list keeps the selection.
        if (selected + step >= 0 && selected + step < count)
            target = selected + step;
    }
    // MovedTo runs even when the target is still the selected item, so the notifications are sent
    // again.
    MovedTo(target);
    return true;
}

// ---------------------------------------------------------------- drag face

bool CTgxCtrlList::OnDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                               int32_t* effect)
{
    // Drag-and-drop events go only to the listener; without one they are refused.
    return m_pListener && m_pListener->OnDragEnterHook(this, token, data, x, y, modifiers, effect);
}

bool CTgxCtrlList::OnDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                              int32_t* effect)
{
    return m_pListener && m_pListener->OnDragOverHook(this, token, data, x, y, modifiers, effect);
}

bool CTgxCtrlList::OnDragLeave(void* token)
{
    return m_pListener && m_pListener->OnDragLeaveHook(this, token);
}

bool CTgxCtrlList::OnDrop(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers, int32_t* effect)
{
    return m_pListener && m_pListener->OnDropHook(this, token, data, x, y, modifiers, effect);
}
