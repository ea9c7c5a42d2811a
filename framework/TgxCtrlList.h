// A scrolling grid of text items: a page of columns x rows cells, scrolled by
// whole lines. Each cell shows one item: an optional icon and one line of
// bitmap-font text on a background that marks selection and highlighting.
// The list owns its items, finds the cell and item under the mouse, runs the
// click, Ctrl-click, Shift-click, double-click, drag-start and context-menu
// gestures and the arrow-key navigation, and redraws only the items that
// changed. It never selects items itself: it asks its owner through
// CTgxControlListener::OnNotify and the owner answers with SetItemSelected.
//
// Notification codes (OnNotify's code, value, data):
//   0 select (value 1) or deselect (0) the TgxListItem in data
//   1 the selection gesture is complete
//   2 the item `value` was activated (double-click or Enter)
//   4 the keyboard moved the selection to item `value`, outside the visible lines
//   5 a drag of item `value` began; data is a TgxListDragRecord
//   6 context menu for item `value` (or -1); data is a TgxPoint in the layer
//   7 a key the list does not use; value is the first selected item, data a TgxListKeyRecord
//
// A line is a row of columns in a vertical list and a column of rows in a
// horizontal one. The class has no create operation of the controls' kind:
// the browser's lists derive from it and fill the parameter block, the cell
// size and the drawn flags (CreateGrid does all of that in one call).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/TgxControl.h"

class CTgxOffscreenContext;

// One item of a list, owned by it. Every setter marks the item for redrawing
// only when the value changes.
struct TgxListItem
{
    static constexpr size_t kMaxText = 256;  // bytes, cut on a character boundary

    uint8_t enabled = 1;  // disabled items ignore presses and use the disabled font
    uint8_t visible = 1;  // invisible items are not drawn
    std::string text;
    uint8_t selected = 0;
    int32_t userValue = 0;
    void* userData = nullptr;
    CTgxBmp* icon = nullptr;  // drawn left of the text when the list shows icons
    uint8_t redraw = 1;
    int32_t index = 0;  // its position, kept up to date by insert and remove
    uint8_t highlighted = 0;
    uint8_t framed = 0;
    uint8_t marked = 0;
    int32_t userValue2 = 0;

    void SetText(const char* text);
    // The text, at most size - 1 bytes and terminated; null without text or buffer.
    const char* GetText(char* buffer, int32_t size) const;
    void SetEnabled(bool on);
    void SetVisible(bool on);
    void SetSelected(bool on);
    void SetMarked(bool on);
    void SetHighlighted(bool on);
    void SetFramed(bool on);
};

// The list's parameter block (112 bytes).
struct TgxListParam
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t bgX = 0;
    int32_t bgY = 0;
    CTgxBmp* pBackground = nullptr;
    CTgxBmp* pFont = nullptr;          // 128 rows
    CTgxBmp* pSelectedFont = nullptr;  // or null
    CTgxBmp* pDisabledFont = nullptr;  // or null
    int32_t glyphW = 0;
    int32_t glyphH = 0;
    int32_t itemLimit = 0;  // 0: no limit
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t cellMarginX = 0;
    int32_t cellMarginY = 0;
    int32_t textX = 0;  // 0: centred
    int32_t textY = 0;
    uint8_t horizontal = 1;
    uint8_t multipleSelection = 0;
    uint8_t dragEnabled = 1;
    uint8_t unused95 = 1;
    uint8_t icons = 0;
    uint8_t reserved97[3] = {};
    uint32_t selectedColour = 0;
    uint32_t highlightColour = 0;
    uint32_t frameColour = 0;
};
static_assert(sizeof(TgxListParam) == 112);
static_assert(offsetof(TgxListParam, pBackground) == 24);
static_assert(offsetof(TgxListParam, glyphW) == 56);
static_assert(offsetof(TgxListParam, columns) == 68);
static_assert(offsetof(TgxListParam, horizontal) == 92);
static_assert(offsetof(TgxListParam, icons) == 96);
static_assert(offsetof(TgxListParam, selectedColour) == 100);

// Code 5: the item, the pointer on the screen and its place in the cell.
struct TgxListDragRecord
{
    int32_t item;
    int32_t screenX;
    int32_t screenY;
    int32_t offsetX;
    int32_t offsetY;
};

// Code 7: the key and its flags.
struct TgxListKeyRecord
{
    int32_t key;
    int32_t flags;
};

enum : int32_t
{
    kTgxListSelect = 0,
    kTgxListSelectionDone = 1,
    kTgxListActivate = 2,
    kTgxListMovedOutOfView = 4,
    kTgxListDragStart = 5,
    kTgxListContextMenu = 6,
    kTgxListOtherKey = 7,
};

class CTgxCtrlList : public CTgxControl
{
public:
    CTgxCtrlList();
    ~CTgxCtrlList() override;

    using CTgxControl::Create;
    using CTgxControl::OnChar;
    // What a creating subclass does: the block, the rectangle (x, y, w, h),
    // the cell size and one drawn flag per cell; created, enabled, shown.
    bool CreateGrid(const TgxListParam& param, float cellWidth, float cellHeight, int32_t kind);

    // ------------------------------------------------------------ items
    // An index at or past the count appends; null below 0 or at the item limit.
    TgxListItem* InsertItem(int32_t index);
    bool RemoveItem(int32_t index);
    void RemoveAllItems();
    TgxListItem* GetItem(int32_t index) const;
    int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
    void SetItemSelected(int32_t index, bool selected);
    int32_t GetFirstSelected() const;
    // Marks every item of the page for drawing.
    void InvalidateItems();

    // ------------------------------------------------------------ geometry
    int32_t GetItemsPerLine() const;
    int32_t GetLinesPerPage() const;
    int32_t GetCellsPerPage() const;
    // Lines needed for every item (a partly filled last line counts).
    int32_t GetLineCount() const;
    int32_t GetTopLine() const { return m_iTopLine; }
    virtual int32_t LineOfItem(int32_t index) const;
    bool IsOutOfView(int32_t index) const;
    void ScrollToLine(int32_t line);
    // Mode 0: the least scroll that shows the item; 1: the page that holds it.
    void EnsureVisible(int32_t index, int32_t mode);

    // Control-local points; a point outside the grid of cells hits no cell (-1).
    virtual int32_t CellAt(int32_t x, int32_t y, int32_t* offsetX, int32_t* offsetY) const;
    virtual int32_t CellToItem(int32_t cell) const;
    virtual int32_t ItemToCell(int32_t index) const;
    int32_t ItemAt(int32_t x, int32_t y) const;
    virtual void CellToColRow(int32_t cell, int32_t* column, int32_t* row) const;
    // Layer coordinates of a cell's top-left corner.
    virtual TgxPoint CellOrigin(int32_t column, int32_t row) const;
    virtual TgxPoint CellOriginOfCell(int32_t cell) const;

    // ------------------------------------------------------------ drawing
    void Draw(CTgxDrawContext* ctx) override;
    void Erase(CTgxDrawContext* ctx) override;
    void Refresh(bool force, bool updateNow) override;
    void Destroy() override;
    virtual void DrawItems(CTgxDrawContext* ctx, bool force);
    virtual void DrawItem(CTgxDrawContext* ctx, int32_t index, bool force);
    // Paints the item into a cell image of width x height.
    virtual void PaintItem(CTgxOffscreenContext* image, TgxListItem* item, int32_t index, int32_t width,
                           int32_t height);
    virtual void EraseCell(CTgxDrawContext* ctx, int32_t cell);
    // Whether the last draw drew only the changed cells.
    bool IsPartialRedraw() const { return m_bPartialRedraw; }

    // ------------------------------------------------------------ input
    void Notify(int32_t code, int32_t value, void* data);
    // Mode 0 single, 1 add, 2 toggle; nothing for an invalid or disabled item.
    void SelectItem(int32_t index, int32_t mode);
    void NotifySelectionChanged();

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Each notch (120) scrolls one line; towards the user scrolls down.
    bool OnMouseWheel(CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;
    // Navigation through the global key focus: virtual-key codes 13 and 37 to 40.
    bool OnChar(CTgxKey* key, int32_t code, int32_t flags) override;

    bool OnDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                     int32_t* effect) override;
    bool OnDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                    int32_t* effect) override;
    bool OnDragLeave(void* token) override;
    bool OnDrop(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers, int32_t* effect) override;

    const TgxListParam& GetParam() const { return m_param; }

    // Public state, as the browser's lists set it.
    float m_fCellWidth = 0.0f;
    float m_fCellHeight = 0.0f;
    std::vector<uint8_t> m_drawnFlags;  // one per cell of a page
    bool m_bRestrictToHighlighted = false;
    bool m_bContextMenuOnPress = false;
    TgxListParam m_param;

protected:
    bool Vertical() const { return m_param.horizontal == 0; }
    bool Considered(const TgxListItem& item) const;
    // The rectangle of a cell in layer coordinates.
    TgxRect CellRect(int32_t cell) const;
    void CoverWithBackground(CTgxDrawContext* ctx, const TgxRect& rect);
    TgxPoint ToLayer(int32_t x, int32_t y) const;
    void MovedTo(int32_t index);

    std::vector<std::unique_ptr<TgxListItem>> m_items;
    int32_t m_iTopLine = 0;
    bool m_bPartialRedraw = false;
    bool m_bRedrawNow = false;
    int32_t m_iPressState = 0;
    int32_t m_iPressedItem = -1;
    int32_t m_iDragArmed = 0;
    TgxPoint m_pressPoint;
    int32_t m_iWheelRemainder = 0;
    CTgxOffscreenContext* m_pCellImage = nullptr;
};
