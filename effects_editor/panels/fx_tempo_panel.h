// What the modulation and delay panels add to the table-driven panel for
// tempo-synchronised times:
// - sync rows: a knob that edits one parameter, or while a Tempo Sync
//   parameter is on another one (a times count, over its own positions,
//   reversed for an LFO, whose right end is the shortest count); an amount
//   knob's ring stays on the free parameter;
// - a two-position horizontal slide switch that moves only by clicks and keys;
// - tempo displays: four-character LCDs that show a base note or a times
//   count and open the base-note or times menu when pressed (a double-click
//   opens it again rather than an editor); the chosen item is written, a
//   dismissed menu writes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "effects_editor/panels/fx_type_panel.h"

class CTgxCtrlCharLcd;
class CTgxPopupMenu;

namespace trov::z7163 {

inline constexpr uint32_t kFxKindTempoLcd = fxlayout::Kind("lcd ");
inline constexpr uint32_t kFxKindHSlide = fxlayout::Kind("slsw");

// The tempo texts: 8-byte entries of which the displays show the first four;
// base note n (2..9) is entry n, a times count t (1..16) entry 9 + t.
extern const char kFxTempoTexts[26][8];
const char* FxBaseNoteText(float x);  // the entry of QuantizeFloor(x, 8, 2)
const char* FxTimesText(float x);     // the entry of 9 + QuantizeFloor(x, 16, 1)

// A table row (kind and index) that edits `synced` while `sync` is on.
struct FxSyncRow
{
    uint32_t kind;
    int32_t index;
    int32_t sync;
    int32_t synced;
    int32_t steps;  // positions of the synced parameter
    bool reversed;  // the parameter is 1 - position / (steps - 1)
};

// The horizontal slide switch ('slsw' 0): parameter = position, or 1 -
// position when inverted.
struct FxHSlideRow
{
    int32_t parameter;
    int16_t x, y, h;
    bool inverted;
};

// A tempo display ('lcd ' index).
struct FxTempoLcdRow
{
    int32_t index;
    int32_t parameter;
    int16_t x, y, w, h;
    bool times;  // a times count, else a base note
};

struct FxTempoTable
{
    const FxSyncRow* sync;
    int32_t syncCount;
    const FxHSlideRow* slide;  // null: none
    const FxTempoLcdRow* lcds;
    int32_t lcdCount;
};

class CZ7163FxTempoPanel : public CZ7163FxTypePanel
{
public:
    CZ7163FxTempoPanel(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images, const FxPanelTable& table,
                       const FxTempoTable& tempo);
    ~CZ7163FxTempoPanel() override;

    int32_t ParameterOfControl(int32_t kind, int32_t index) override;
    void GetControlPosition(int32_t kind, int32_t index, TgxPoint* point) override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void ShowKeyFocus() override;
    void HideKeyFocus() override;
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    bool OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    int32_t GetExtraControlCount() const override;
    CTgxControl* GetExtraControl(int32_t i) const override;

    // ---- inspection
    CTgxControl* GetSlideSwitch() const { return m_pSlide; }
    CTgxCtrlCharLcd* GetTempoLcd(int32_t index) const;
    CTgxPopupMenu* GetBaseNoteMenu() const { return m_pBaseNoteMenu; }
    CTgxPopupMenu* GetTimesMenu() const { return m_pTimesMenu; }
    // Whether Tempo Sync is on for a row's knob.
    bool IsSynced(int32_t row) const;

protected:
    int32_t RowParameter(int32_t row) const override;
    void ShowRowValue(int32_t row, float value, bool redraw) override;
    bool WriteRow(int32_t row, int32_t value) override;
    void UpdateAmountRing(int32_t row, bool redraw) override;
    bool CreateExtraControls() override;
    void DestroyExtraControls() override;

    const FxSyncRow* SyncOf(int32_t row) const;
    // The ring of an amount knob around parameter b, for the modulation slot
    // whose source parameter is `source`.
    void SendRing(int32_t row, int32_t b, int32_t source, bool redraw);
    // The base-note or times menu of a display, at its place; the chosen item is written.
    void OpenTempoMenu(int32_t lcd);
    float Param(int32_t index) const;

    const FxTempoTable& m_tempo;
    CTgxControl* m_pSlide = nullptr;
    std::vector<CTgxCtrlCharLcd*> m_lcds;
    CTgxPopupMenu* m_pBaseNoteMenu = nullptr;
    CTgxPopupMenu* m_pTimesMenu = nullptr;
};

}  // namespace trov::z7163
