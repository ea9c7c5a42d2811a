// The controls of the program browser's three columns:
// - CVQ6CtrlList, the bank and type lists: a single column of rows drawn as
//   boxes with centred text, the corner-bracket focus frame, wheel and arrow
//   keys turned into requests to the owner (the list never scrolls itself,
//   so the owner keeps it and its scroll bar in step).
// - CVQ6CtrlProgramList, the program list: each row shows the sound attached
//   to it (a SoundItem) as three columns: name, tag name and info text.
// - CVQ6CtrlScrollBar, the scroll bar beside each list: two arrows, a track
//   and a thumb sized by the page. Like every control it reports the value the
//   user asks for and waits for the owner to set it. Held arrows and page
//   zones repeat after 500 ms and then every 30 ms, counted by Tick.
#pragma once

#include <cstdint>

#include "framework/TgxCtrlList.h"

namespace trov::z7163 {

// The lists' creation block, as the browser page fills it.
struct VQ6ListParam
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;  // must be positive
    int32_t h = 0;  // must be positive
    int32_t bgX = 0;  // the list's place in the background image
    int32_t bgY = 0;
    CTgxBmp* pBackground = nullptr;
    CTgxBmp* pFont = nullptr;  // 128 glyphs stacked vertically; required
    CTgxBmp* pSelectedFont = nullptr;
    CTgxBmp* pDisabledFont = nullptr;
    int32_t glyphW = 0;  // 0: the sheet's width
    int32_t glyphH = 0;  // 0: the sheet's height / 128
    int32_t maxValue = 0;
    int32_t columns = 1;
    int32_t rows = 13;  // visible rows
    int32_t insetX = 3;  // of a row's box
    int32_t insetY = 0;
    int32_t textX = 20;
    int32_t textY = 0;  // 0: centred from the glyph height
    uint8_t horizontal = 0;  // lines are columns
    uint8_t dragEnabled = 1;
    uint32_t selectedFill = 0xFF176E72u;
    uint32_t markedFill = 0xFFFFFFFFu;
    uint32_t dropPen = 0xFFFFFFFFu;
    uint32_t selectedText = 0xFFFFFFFFu;
    uint32_t text = 0xFFFFFFFFu;
    uint32_t keptColour = 0xFFAFB1B6u;  // stored only
    uint32_t rowFill = 0xFF242835u;
    int32_t centred = 1;  // 1: text centred in the row; 0: at the offsets
};

class CVQ6CtrlList : public CTgxCtrlList
{
public:
    CVQ6CtrlList();

    using CTgxCtrlList::Create;
    // False without a block, without a font sheet, or with a width or height
    // that is not positive.
    bool Create(const VQ6ListParam* param, int32_t kind, int32_t index);

    void Draw(CTgxDrawContext* ctx) override;
    void DrawFocusFrame(CTgxDrawContext* ctx) override;
    // Steps 1 to 4 of a row: box, outline, mark, drop indicator; then its text.
    void PaintItem(CTgxOffscreenContext* image, TgxListItem* item, int32_t index, int32_t width,
                   int32_t height) override;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Ends the press; only a multi-selection list's pending toggle acts on release.
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Asks the owner for the line above (away from the user) or below (code 4).
    bool OnMouseWheel(CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta, int32_t modifiers) override;
    // Enter activates the selected row, Escape gives up a focus taken by a
    // click, the arrows move the selection; other keys go to the owner (code 7).
    bool OnKeyDown(int32_t key, int32_t reserved, int32_t modifiers) override;
    bool OnKeyRepeat(int32_t key, int32_t reserved, int32_t modifiers) override;

    int32_t GetVisibleRows() const { return m_param.rows; }

    float m_fTextSize = 24.0f;
    int32_t m_iDropMode = 0;     // 2: a line above or below the target; otherwise a frame
    int32_t m_iDropTarget = -1;  // the item a drop would land on
    bool m_bShowDrop = false;
    int32_t m_iInsetX = 0;
    int32_t m_iInsetY = 0;
    int32_t m_iTextX = 0;
    int32_t m_iTextY = 0;
    bool m_bCentred = false;
    uint32_t m_selectedFill = 0;
    uint32_t m_markedFill = 0;
    uint32_t m_dropPen = 0;
    uint32_t m_selectedText = 0;
    uint32_t m_text = 0;
    uint32_t m_keptColour = 0;
    uint32_t m_rowFill = 0;

protected:
    // Box, outline, mark and drop indicator of a row.
    void PaintRowBox(CTgxOffscreenContext* image, const TgxListItem* item, int32_t width, int32_t height);
    // The text colour of a row, dimmed when the row is disabled.
    uint32_t TextColour(const TgxListItem* item) const;
};

// The program list: rows carry a SoundItem in their user pointer.
class CVQ6CtrlProgramList : public CVQ6CtrlList
{
public:
    void PaintItem(CTgxOffscreenContext* image, TgxListItem* item, int32_t index, int32_t width,
                   int32_t height) override;
};

// The scroll bar's creation block.
struct VQ6ScrollBarParam
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t bgX = 0;
    int32_t bgY = 0;
    CTgxBmp* pBackground = nullptr;
    CTgxBmp* pArrows = nullptr;  // 4 frames stacked vertically: first, first pressed, second, second pressed
    uint8_t vertical = 1;
    uint32_t trackPen = 0;  // and the thumb of a horizontal bar
    uint32_t thumbColour = 0xFF336699u;  // of a vertical bar
    int32_t value = 0;
    int32_t kept = 100;  // stored only
    int32_t page = 13;
    int32_t insetLeft = 0;
    int32_t insetTop = 0;
    int32_t insetRight = 0;
    int32_t insetBottom = 0;
};

class CVQ6CtrlScrollBar : public CTgxControl
{
public:
    // Zones along the bar.
    enum Zone : int32_t
    {
        kZoneNone = 0,
        kZoneThumb = 1,
        kZoneSecondArrow = 2,
        kZoneFirstArrow = 3,
        kZoneBeforeThumb = 4,
        kZoneAfterThumb = 5,
    };
    static constexpr int32_t kFirstRepeatMs = 500;
    static constexpr int32_t kRepeatMs = 30;
    static constexpr uint32_t kBarFill = 0xFF242835u;

    using CTgxControl::Create;
    bool Create(const VQ6ScrollBarParam* param, int32_t kind, int32_t index);
    void Destroy() override;

    // Clamped to minimum..maximum.
    void SetValue(int32_t value, bool redraw) override;
    void SetMin(int32_t value, bool redraw) override;
    void SetMax(int32_t value, bool redraw) override;

    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnCaptureLost(CTgxMouse* mouse) override;
    void Draw(CTgxDrawContext* ctx) override;
    // Counts the held zone's repeat down, then refreshes.
    void Tick(int32_t elapsedMs) override;

    // The zone under a control-local point (kZoneNone outside the bar).
    int32_t HitTest(int32_t x, int32_t y) const;
    using CTgxControl::HitTest;
    // Leading edge of the thumb along the bar, control-local.
    int32_t ThumbPosition() const;
    int32_t GetThumbLength() const { return m_iThumbLength; }
    int32_t GetTrackLength() const { return m_iTrackLength; }
    int32_t GetArrowSize() const { return m_iArrowSize; }
    int32_t GetPressedZone() const { return m_iPressedZone; }
    // Whether the thumb can move: false when it fills the track.
    bool CanScroll() const;
    const VQ6ScrollBarParam& GetParam() const { return m_param; }

private:
    bool UpdateGeometry();
    int32_t Along(int32_t x, int32_t y) const { return m_param.vertical ? y : x; }
    int32_t Length() const;
    int32_t Thickness() const;
    int32_t LeadingInset() const { return m_param.vertical ? m_param.insetTop : m_param.insetLeft; }
    int32_t TrailingInset() const { return m_param.vertical ? m_param.insetBottom : m_param.insetRight; }
    // Reports value when it lies in range and differs from the current one.
    void Report(int32_t value);
    void StepZone(int32_t zone);
    void Release();

    VQ6ScrollBarParam m_param;
    int32_t m_iRange = 1;
    int32_t m_iArrowSize = 0;
    int32_t m_iTrackLength = 0;
    int32_t m_iThumbThickness = 0;
    int32_t m_iThumbLength = 0;
    int32_t m_iFreeTravel = 0;
    int32_t m_iPressedZone = kZoneNone;
    int32_t m_iRepeatMs = 0;
    int32_t m_iDragOrigin = 0;
    int32_t m_iDragThumbStart = 0;
    TgxPoint m_lastPoint;
};

}  // namespace trov::z7163
