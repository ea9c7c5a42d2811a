// Tempo-synchronised knobs, the horizontal slide switch and the tempo
// displays with their menus.
#include "effects_editor/panels/fx_tempo_panel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_panel_controls.h"
#include "effects_editor/fx_shared_images.h"
#include "effects_editor/fx_vst_editor.h"
#include "framework/TgxBmp.h"
#include "framework/TgxCtrlCharLcd.h"
#include "framework/TgxDraw.h"
#include "framework/TgxInput.h"
#include "framework/TgxPopupMenu.h"
#include "values/param_value.h"

namespace trov::z7163 {

// Entries 0 to 9 are base notes and entries 10 to 25 the times counts 1 to 16. Each entry is
// padded, and the displays draw only the first four characters.
const char kFxTempoTexts[26][8] = {
    "1/32 ", "1/16T", "1/16 ", "1/8T ", "1/8  ", "1/4T ", "1/4  ", "1/2T ", "1/2  ", "1/1  ", "  1 ", "  2 ", "  3 ",
    "  4 ",  "  5 ",  "  6 ",  "  7 ",  "  8 ",  "  9 ",  " 10 ",  " 11 ",  " 12 ",  " 13 ",  " 14 ",  " 15 ",  " 16 ",
};

// QuantizeFloor(x, 8, 2) picks one of eight steps offset by 2, so the result runs from entry 2
// ("1/16") to entry 9 ("1/1").
const char* FxBaseNoteText(float x)
{
    return kFxTempoTexts[QuantizeFloor(x, 8, 2)];
}

// Counts 1..16 land on entries 10..25, the same entries the times menu uses.
const char* FxTimesText(float x)
{
    return kFxTempoTexts[9 + QuantizeFloor(x, 16, 1)];
}

namespace {

// Same value as the type panel's focus colour, so the extra controls' focus frames match the rows'
// frames.
constexpr uint32_t kFocusColour = 0xCFFFFFFFu;
constexpr uint32_t kLcdTextColour = 0xFFC7DAEEu;

// A tempo display: its four characters drawn with the display font's
// glyphs, scaled once to the display's cells (a quarter of its width, its
// full height) by averaging the font's pixels.
class CFxTempoLcd : public CTgxCtrlCharLcd
{
public:
    // The cell size must be known before ScaleFont runs. With w 60 and four characters a cell is
    // 15 pixels wide. Both sizes are clamped to at least 1 so the scaling never divides by zero.
    bool Create(const TgxCharLcdParam* param, int32_t id, int32_t index) override
    {
        if (!CTgxCtrlCharLcd::Create(param, id, index))
            return false;
        m_iCellW = std::max(param->w / std::max(param->charsPerLine, 1), 1);
        m_iCellH = std::max(m_rect.bottom - m_rect.top, 1);
        ScaleFont(param->pStrip);
        return true;
    }

    // Draws the background region first, then one scaled glyph per character up to the cell count,
    // stopping at the first NUL. Glyph g sits g × cell-height rows down the scaled font.
    void Draw(CTgxDrawContext* ctx) override
    {
        if (!ctx || !m_bVisible)
            return;
        const TgxRect& r = m_rect;
        ctx->ClearRect(r);
        const TgxCharLcdParam& p = GetParam();
        if (p.pBackground)
            ctx->DrawBitmap(r, p.pBackground, p.bgX, p.bgY);
        // If scaling failed, the display shows only its background.
        if (!m_font.HasPixels())
            return;
        const char* text = static_cast<const char*>(GetText());
        const int32_t cells = std::max(p.charsPerLine, 1);
        for (int32_t i = 0; text && text[i] && i < cells; ++i)
        {
            const int32_t code = static_cast<unsigned char>(text[i]);
            // Space and codes outside 33..127 draw nothing and leave the background visible.
            if (code > 32 && code < 128)
                ctx->DrawBitmap(r.left + i * m_iCellW, r.top, m_iCellW, m_iCellH, &m_font, 0, code * m_iCellH);
        }
    }

private:
    // Expects the font strip to hold 128 glyphs stacked vertically, each GetHeight() / 128 rows
    // tall. Builds m_font as one cell-sized glyph per code by box-averaging the source pixels
    // under each target pixel.
    void ScaleFont(CTgxBmp* strip)
    {
        if (!strip || !strip->HasPixels() || strip->GetHeight() < 128)
            return;
        const int32_t sw = strip->GetWidth(), sh = strip->GetHeight() / 128;
        // If the font cannot be created, m_font stays empty and Draw falls back to the background.
        if (!m_font.Create(m_iCellW, m_iCellH * 128))
            return;
        const auto* src = static_cast<const uint8_t*>(strip->Lock());
        const int32_t srcStride = strip->GetStride();
        auto* dst = static_cast<uint8_t*>(m_font.Lock());
        const int32_t dstStride = m_font.GetStride();
        // The loops run only when both locks succeed, and each bitmap is unlocked only if it was
        // locked.
        if (src && dst)
            for (int32_t g = 0; g < 128; ++g)
                for (int32_t y = 0; y < m_iCellH; ++y)
                    for (int32_t x = 0; x < m_iCellW; ++x)
                    {
                        // The source area of this pixel, at least one pixel.
                        const int32_t x0 = x * sw / m_iCellW, x1 = std::max((x + 1) * sw / m_iCellW, x0 + 1);
                        const int32_t y0 = y * sh / m_iCellH, y1 = std::max((y + 1) * sh / m_iCellH, y0 + 1);
                        double sum[4] = {0, 0, 0, 0};
                        int32_t n = 0;
                        // The bounds sy < sh and sx < sw keep the average inside glyph g's band,
                        // so neighbouring glyphs never bleed in.
                        for (int32_t sy = y0; sy < y1 && sy < sh; ++sy)
                            for (int32_t sx = x0; sx < x1 && sx < sw; ++sx)
                            {
                                // Four bytes a pixel with alpha in byte 3. The colour bytes are
                                // weighted by alpha so transparent pixels add no colour.
                                const uint8_t* px = src + ptrdiff_t(g * sh + sy) * srcStride + sx * 4;
                                const double a = px[3] / 255.0;
                                sum[0] += px[0] * a;
                                sum[1] += px[1] * a;
                                sum[2] += px[2] * a;
                                sum[3] += px[3];
                                ++n;
                            }
                        uint8_t* out = dst + ptrdiff_t(g * m_iCellH + y) * dstStride + x * 4;
                        // The mean alpha divides the weighted sums back out. An opaque 255 pixel
                        // averaged with a fully transparent one gives 255 / 2 / 0.5 = 255 at alpha
                        // 127, so edges keep their colour instead of darkening.
                        const double alpha = n ? sum[3] / n : 0.0;
                        for (int c = 0; c < 3; ++c)
                            out[c] = alpha > 0.0 ? uint8_t(std::min(255.0, sum[c] / n / (alpha / 255.0))) : 0;
                        out[3] = uint8_t(alpha);
                    }
        if (dst)
            m_font.Unlock();
        if (src)
            strip->Unlock();
    }

    // The scaled glyph strip, owned by the display and one cell wide by 128 cells tall.
    CTgxBmp m_font;
    int32_t m_iCellW = 1, m_iCellH = 1;
};

}  // namespace

// m_lcds starts with one null per display row, so m_lcds[i] always pairs with m_tempo.lcds[i].
// m_tempo is a reference, so the tempo table must outlive the panel.
CZ7163FxTempoPanel::CZ7163FxTempoPanel(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images,
                                       const FxPanelTable& table, const FxTempoTable& tempo)
    : CZ7163FxTypePanel(unit, typeCode, images, table), m_tempo(tempo), m_lcds(size_t(tempo.lcdCount), nullptr)
{
}

CZ7163FxTempoPanel::~CZ7163FxTempoPanel() = default;

// With no unit or a negative index this reads 0, so an absent sync or slot parameter counts as
// off.
float CZ7163FxTempoPanel::Param(int32_t index) const
{
    return m_pUnit && index >= 0 ? m_pUnit->getParameter(index) : 0.0f;
}

// Matches by kind and index, not by row number; the first matching sync row wins. Out-of-range
// rows give null.
const FxSyncRow* CZ7163FxTempoPanel::SyncOf(int32_t row) const
{
    if (row < 0 || row >= m_table.rowCount)
        return nullptr;
    const FxRow& r = m_table.rows[row];
    for (int32_t i = 0; i < m_tempo.syncCount; ++i)
        if (m_tempo.sync[i].kind == r.kind && m_tempo.sync[i].index == r.index)
            return &m_tempo.sync[i];
    return nullptr;
}

bool CZ7163FxTempoPanel::IsSynced(int32_t row) const
{
    const FxSyncRow* s = SyncOf(row);
    return s && IsOn(Param(s->sync));
}

// Looks up by the display's index, not its position. Gives null before CreateExtraControls or when
// no display has that index.
CTgxCtrlCharLcd* CZ7163FxTempoPanel::GetTempoLcd(int32_t index) const
{
    for (int32_t i = 0; i < m_tempo.lcdCount; ++i)
        if (m_tempo.lcds[i].index == index)
            return m_lcds[size_t(i)];
    return nullptr;
}

// ---------------------------------------------------------------- life

bool CZ7163FxTempoPanel::CreateExtraControls()
{
    CTgxBmp* background = GetBackground(GetLayoutVariant());
    // The slide follows the host rule for click focus; the displays start without it.
    const bool focusable = !IsRavelcoreHost();
    // A failure returns false, but OnCreate only traces it, so controls already made stay on the
    // panel.
    if (const FxHSlideRow* s = m_tempo.slide)
    {
        TgxSlideSwitchParam p;
        p.x = s->x;
        p.y = s->y;
        p.h = s->h;
        p.strip = GetImage(kFxImageSlideSwitchHorizontal);
        p.background = background;
        p.bgX = s->x;
        p.bgY = s->y;
        p.positions = 2;
        auto* slide = new (std::nothrow) CZ7163FxCtrlHorizontalSlideSwitch;
        if (!slide)
        {
            TraceCreate("Out of memory for a SlideSwitch.");
            return false;
        }
        // A control that fails to create is deleted here, because it was never added to the panel.
        if (!slide->Create(&p, int32_t(kFxKindHSlide), 0))
        {
            TraceCreate("Failed to create a Slide Switch.");
            delete slide;
            return false;
        }
        // m_pListener routes the slide's values to OnValueChanged below.
        AddControl(slide, false);
        slide->m_bKeyFocusOnClick = focusable;
        slide->SetMargin(0);
        slide->m_bracket = {12, 0, 0, 0, 0};
        slide->m_focusFrameColour = kFocusColour;
        // Only clicks and keys move it.
        slide->m_bDragFollow = false;
        slide->Show(false);
        slide->m_pListener = this;
        m_pSlide = slide;
    }
    // Only the menus some display will open are built.
    bool baseNotes = false, times = false;
    for (int32_t i = 0; i < m_tempo.lcdCount; ++i)
    {
        const FxTempoLcdRow& l = m_tempo.lcds[i];
        TgxCharLcdParam p;
        p.x = l.x;
        p.y = l.y;
        p.w = l.w;
        p.h = l.h;
        p.pStrip = GetImage(kFxImageLcdFont);
        p.pBackground = background;
        p.bgX = l.x;
        p.bgY = l.y;
        // Four characters on one line, so each cell is a quarter of the display's width.
        p.charsPerLine = 4;
        p.lines = 1;
        auto* lcd = new (std::nothrow) CFxTempoLcd;
        if (!lcd)
        {
            TraceCreate("Out of memory for a char LCD.");
            return false;
        }
        // The kind and the row's index let ParameterOfControl and GetControlPosition find this
        // display's table row.
        if (!lcd->Create(&p, int32_t(kFxKindTempoLcd), l.index))
        {
            TraceCreate("Failed to create a char LCD.");
            delete lcd;
            return false;
        }
        AddControl(lcd, false);
        lcd->SetTextColour(kLcdTextColour, true);
        // A display: key-focusable only while the key focus is shown.
        lcd->m_bKeyFocusOnClick = 0;
        lcd->m_focusFrameColour = kFocusColour;
        lcd->Show(false);
        lcd->m_pListener = this;
        m_lcds[size_t(i)] = lcd;
        (l.times ? times : baseNotes) = true;
    }
    if (baseNotes)
    {
        m_pBaseNoteMenu = new (std::nothrow) CTgxPopupMenu;
        if (!m_pBaseNoteMenu || !m_pBaseNoteMenu->Create())
        {
            TraceCreate(m_pBaseNoteMenu ? "Failed to create a base note menu." : "Out of memory for a base note menu.");
            // The pointer is kept even when Create failed, so DestroyExtraControls releases it.
            return false;
        }
        // Menu position i stands for base note i + 2 and shows entry i + 2, matching the
        // Quantize(…, 8, 0) check and the choice + 2 write in OpenTempoMenu.
        for (int32_t j = 2; j <= 9; ++j)
            m_pBaseNoteMenu->InsertItem(j - 2, j - 1, kFxTempoTexts[j], 0);
    }
    if (times)
    {
        m_pTimesMenu = new (std::nothrow) CTgxPopupMenu;
        if (!m_pTimesMenu || !m_pTimesMenu->Create())
        {
            TraceCreate(m_pTimesMenu ? "Failed to create times menu." : "Out of memory for a times menu.");
            return false;
        }
        // Menu position j stands for count j + 1 and shows entry 10 + j.
        for (int32_t j = 0; j < 16; ++j)
            m_pTimesMenu->InsertItem(j, j + 1, kFxTempoTexts[10 + j], 0);
    }
    return true;
}

// Menus go first, then the slide and the displays. Each control is removed from the panel before
// it is destroyed. The generic lambda serves both the slide's pointer type and the displays'
// pointer type.
void CZ7163FxTempoPanel::DestroyExtraControls()
{
    FxDestroyAndDelete(m_pTimesMenu);
    FxDestroyAndDelete(m_pBaseNoteMenu);
    auto drop = [this](auto*& c) {
        if (c)
            RemoveControl(c);
        FxDestroyAndDelete(c);
    };
    drop(m_pSlide);
    for (CTgxCtrlCharLcd*& lcd : m_lcds)
        drop(lcd);
}

// Slot 0 is reserved for the slide even when the table has none; GetExtraControl(0) then returns
// null, which callers skip.
int32_t CZ7163FxTempoPanel::GetExtraControlCount() const
{
    return 1 + m_tempo.lcdCount;
}

CTgxControl* CZ7163FxTempoPanel::GetExtraControl(int32_t i) const
{
    if (i == 0)
        return m_pSlide;
    return i >= 1 && i <= m_tempo.lcdCount ? m_lcds[size_t(i - 1)] : nullptr;
}

// ---------------------------------------------------------------- tables

int32_t CZ7163FxTempoPanel::RowParameter(int32_t row) const
{
    // While synced, hints, edits and Ctrl-click reverts all address the synced parameter instead
    // of the free one.
    if (const FxSyncRow* s = SyncOf(row); s && IsOn(Param(s->sync)))
        return s->synced;
    return CZ7163FxTypePanel::RowParameter(row);
}

int32_t CZ7163FxTempoPanel::ParameterOfControl(int32_t kind, int32_t index)
{
    // The slide is only ever 'slsw' index 0.
    if (uint32_t(kind) == kFxKindHSlide && index == 0 && m_tempo.slide)
        return m_tempo.slide->parameter;
    if (uint32_t(kind) == kFxKindTempoLcd)
        for (int32_t i = 0; i < m_tempo.lcdCount; ++i)
            if (m_tempo.lcds[i].index == index)
                return m_tempo.lcds[i].parameter;
    return CZ7163FxTypePanel::ParameterOfControl(kind, index);
}

void CZ7163FxTempoPanel::GetControlPosition(int32_t kind, int32_t index, TgxPoint* point)
{
    if (point && uint32_t(kind) == kFxKindHSlide && index == 0 && m_tempo.slide)
    {
        *point = TgxPoint{m_tempo.slide->x, m_tempo.slide->y};
        return;
    }
    if (point && uint32_t(kind) == kFxKindTempoLcd)
        for (int32_t i = 0; i < m_tempo.lcdCount; ++i)
            if (m_tempo.lcds[i].index == index)
            {
                *point = TgxPoint{m_tempo.lcds[i].x, m_tempo.lcds[i].y};
                return;
            }
    CZ7163FxTypePanel::GetControlPosition(kind, index, point);
}

// ---------------------------------------------------------------- values

void CZ7163FxTempoPanel::ShowRowValue(int32_t row, float x, bool redraw)
{
    // While synced, a reversed row shows 1000 − Quantize(x, 1001, 0), so 0.25 shows at 750;
    // otherwise x is quantized over the row's steps. Synced knobs always redraw.
    const FxSyncRow* s = SyncOf(row);
    CTgxControl* c = GetRowControl(row);
    if (!s || !c || !IsOn(Param(s->sync)))
    {
        CZ7163FxTypePanel::ShowRowValue(row, x, redraw);
        return;
    }
    c->SetValue(s->reversed ? 1000 - Quantize(x, 1001, 0) : Quantize(x, s->steps, 0), true);
}

// The ring items are 0 for the lower end (base − |f|), 2 for the upper end (base + |f|), 1 for the
// centre and 3 for the marker (m·f + base), all over 0..1000. Depth f and m come from source + 1
// and source + 2, mapped from 0..1 to −1..1. With base 0.5, depth 0.75 (f 0.5) and m 1, the ring
// runs 0..1000 with centre 500 and marker 1000.
void CZ7163FxTempoPanel::SendRing(int32_t row, int32_t b, int32_t source, bool redraw)
{
    auto* knob = dynamic_cast<CZ7163FxCtrlAmtKnob*>(GetRowControl(row));
    if (!knob || !m_pUnit)
        return;
    const float base = Param(b);
    float f = Param(source + 1) * 2.0f - 1.0f;
    const float m = Param(source + 2) * 2.0f - 1.0f;
    if (Param(source) == 0.0f)
        f = 0.0f;
    const double af = std::fabs(double(f));
    const int32_t ring[4][2] = {
        {0, Quantize(float(double(base) - af), 1001, 0)},
        {2, Quantize(float(double(base) + af), 1001, 0)},
        {1, Quantize(base, 1001, 0)},
        {3, Quantize(m * f + base, 1001, 0)},
    };
    for (const auto& item : ring)
        knob->SetText(item, redraw);
}

// Rows that can sync build their ring from row.parameter, not RowParameter, so toggling Tempo Sync
// does not move the ring. Such rings stay on the linear 0..1000 scale.
void CZ7163FxTempoPanel::UpdateAmountRing(int32_t row, bool redraw)
{
    // A synced knob's ring stays centred on the parameter it edits unsynced.
    if (SyncOf(row) && m_table.rows[row].slot >= 0)
        SendRing(row, m_table.rows[row].parameter, m_table.rows[row].slot, redraw);
    else
        CZ7163FxTypePanel::UpdateAmountRing(row, redraw);
}

// The base call refreshes rows whose RowParameter equals index. A change of the sync parameter
// itself matches no row, so the knobs switched by it are repositioned here.
void CZ7163FxTempoPanel::OnParameterChanged(int32_t index, float x, bool redraw)
{
    CZ7163FxTypePanel::OnParameterChanged(index, x, redraw);
    // Tempo Sync moves its knobs over to the other parameter (their rings stay).
    for (int32_t i = 0; i < m_tempo.syncCount; ++i)
    {
        const FxSyncRow& s = m_tempo.sync[i];
        if (index != s.sync)
            continue;
        const int32_t row = RowOf(s.kind, s.index);
        CTgxControl* c = GetRowControl(row);
        if (!c)
            continue;
        if (IsOn(x))
        {
            const float t = Param(s.synced);
            // Quantize(1 − t, 1001, 0) lands where ShowRowValue's 1000 − Quantize(t, 1001, 0)
            // does, so both paths agree.
            c->SetValue(s.reversed ? Quantize(1.0f - t, 1001, 0) : Quantize(t, s.steps, 0), true);
        }
        else
        {
            c->SetValue(ValueToPosition(m_table.rows[row], Param(m_table.rows[row].parameter)), true);
        }
    }
    if (m_pSlide && m_tempo.slide && index == m_tempo.slide->parameter)
        m_pSlide->SetValue((IsOn(x) ? 1 : 0) ^ (m_tempo.slide->inverted ? 1 : 0), true);
    // A display's text changes only through this call, so it stays blank until its parameter is
    // first reported.
    for (int32_t i = 0; i < m_tempo.lcdCount; ++i)
        if (m_lcds[size_t(i)] && index == m_tempo.lcds[i].parameter)
            m_lcds[size_t(i)]->SetText(m_tempo.lcds[i].times ? FxTimesText(x) : FxBaseNoteText(x), true);
}

void CZ7163FxTempoPanel::ShowKeyFocus()
{
    CZ7163FxTypePanel::ShowKeyFocus();
    // The extra controls follow the rows' focus-on-click state, which lets the displays become
    // focusable while the key focus is shown.
    for (int32_t i = 0; i < GetExtraControlCount(); ++i)
        if (CTgxControl* c = GetExtraControl(i))
            c->m_bKeyFocusOnClick = 1;
}

void CZ7163FxTempoPanel::HideKeyFocus()
{
    CZ7163FxTypePanel::HideKeyFocus();
    for (int32_t i = 0; i < GetExtraControlCount(); ++i)
        if (CTgxControl* c = GetExtraControl(i))
            c->m_bKeyFocusOnClick = 0;
}

// ---------------------------------------------------------------- gestures

bool CZ7163FxTempoPanel::WriteRow(int32_t row, int32_t value)
{
    // Unsynced rows go to the base write. Synced rows clear the press bit and turn the position
    // into t over the row's steps; reversed rows store 1 − t, so position 750 of 1001 stores 0.25.
    const FxSyncRow* s = SyncOf(row);
    if (!s || !m_pUnit || !IsOn(Param(s->sync)))
        return CZ7163FxTypePanel::WriteRow(row, value);
    const float t = StepToNormalized(value & ~kTgxPressBit, s->steps, 0);
    m_pUnit->setParameterAutomated(s->synced, s->reversed ? 1.0f - t : t);
    // Returning true makes OnValueChanged show the hint for RowParameter, which is the synced
    // parameter.
    return true;
}

// Checks the current item, places the menu at the editor's origin plus the display's point scaled
// by the view scale, and drops the key focus before tracking.
void CZ7163FxTempoPanel::OpenTempoMenu(int32_t i)
{
    const FxTempoLcdRow& l = m_tempo.lcds[i];
    CTgxPopupMenu* menu = l.times ? m_pTimesMenu : m_pBaseNoteMenu;
    if (!menu || !m_pUnit)
        return;
    menu->CheckAllItems(false);
    // Quantize over 8 or 16 gives the zero-based menu position the current value falls on.
    menu->CheckItem(Quantize(Param(l.parameter), l.times ? 16 : 8, 0), true);
    int32_t x0 = 0, y0 = 0;
    float s = 1.0f;
    if (m_pEditor)
    {
        m_pEditor->SetActivePopupMenu(menu);
        m_pEditor->GetPosition(&x0, &y0);
        s = m_pEditor->m_fViewScale;
    }
    // No hint while the menu is open.
    m_pUnit->hostVendorSpecific(kFxHostParameterHint, -1, nullptr, 0.0f);
    ReleaseKeyFocus(nullptr);
    const int32_t choice = menu->TrackIndex(int32_t(float(x0 + l.x) * s), int32_t(float(y0 + l.y) * s), GetWindow());
    if (m_pEditor)
        m_pEditor->ClearActivePopupMenu();
    // A dismissed menu (a negative choice) writes nothing.
    if (choice < 0)
        return;
    // The choice is one edit for the host (the press's own edit ended when
    // the menu took the mouse).
    OpenEdit(m_lcds[size_t(i)], l.parameter);
    // Choice 0 writes count 1 (Normalize(1, 1, 16)) or base note 2 (Normalize(2, 2, 9)), the
    // bottom of each range.
    m_pUnit->setParameterAutomated(l.parameter, l.times ? Normalize(float(choice + 1), 1.0f, 16.0f)
                                                        : Normalize(float(choice + 2), 2.0f, 9.0f));
    CloseEdit(m_lcds[size_t(i)]);
    ShowParameterHint(l.parameter);
}

void CZ7163FxTempoPanel::OnValueChanged(CTgxControl* control, int32_t value)
{
    if (control && control == m_pSlide && m_tempo.slide && m_pUnit)
    {
        const int32_t p = m_tempo.slide->parameter;
        // Any non-zero position without the press bit counts as position 1.
        const int32_t position = (value & ~kTgxPressBit) != 0 ? 1 : 0;
        m_pUnit->setParameterAutomated(p, float(position ^ (m_tempo.slide->inverted ? 1 : 0)));
        ShowParameterHint(p);
        PostHintAnchor(control->m_iKind, control->m_iIndex);
        return;
    }
    for (int32_t i = 0; control && i < m_tempo.lcdCount; ++i)
        if (control == m_lcds[size_t(i)])
        {
            // Only a press opens the menu; the release just moves the hint anchor.
            if ((value & kTgxPressBit) != 0)
                OpenTempoMenu(i);
            PostHintAnchor(control->m_iKind, control->m_iIndex);
            return;
        }
    CZ7163FxTypePanel::OnValueChanged(control, value);
}

bool CZ7163FxTempoPanel::OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    // A display opens no editor of its own: a second press, as the first,
    // opens its menu.
    for (int32_t i = 0; control && i < m_tempo.lcdCount; ++i)
        if (control == m_lcds[size_t(i)])
        {
            // A Ctrl double-click leaves the menu closed, since a Ctrl-click belongs to the revert
            // in OnMouseDownHook.
            if ((modifiers & kTgxModCtrl) == 0)
                OpenTempoMenu(i);
            PostHintAnchor(control->m_iKind, control->m_iIndex);
            // Displays always consume the double-click, so the base panel's editor never opens for
            // them.
            return true;
        }
    return CZ7163FxTypePanel::OnDoubleClickHook(control, x, y, modifiers);
}

}  // namespace trov::z7163
