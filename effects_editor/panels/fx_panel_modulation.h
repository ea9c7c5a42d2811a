// The panels of the talking modulator, flanger, phaser and ensemble. The
// first three share a tempo-synchronised LFO: an amount knob that edits the
// LFO frequency, or the LFO times count while Tempo Sync is on, a Tempo Sync
// lamp, a base-note display with its menu and a two-position slide switch.
#pragma once

#include "effects_editor/panels/fx_tempo_panel.h"

namespace trov::z7163 {

extern const FxPanelTable kFx013PanelTable;
extern const FxPanelTable kFx020PanelTable;
extern const FxPanelTable kFx023PanelTable;
extern const FxPanelTable kFx999PanelTable;
extern const FxTempoTable kFx013TempoTable;
extern const FxTempoTable kFx020TempoTable;
extern const FxTempoTable kFx023TempoTable;

// "Talking Modulator". Its manual voice control shows a modulation slot
// without an amount: a set source spans the whole range at its value.
class CFx013ControlLayer : public CZ7163FxTempoPanel
{
public:
    CFx013ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTempoPanel(unit, typeCode, images, kFx013PanelTable, kFx013TempoTable)
    {
    }
    bool OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;

protected:
    void UpdateAmountRing(int32_t row, bool redraw) override;
};

// "Flanger".
class CFx020ControlLayer : public CZ7163FxTempoPanel
{
public:
    CFx020ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTempoPanel(unit, typeCode, images, kFx020PanelTable, kFx020TempoTable)
    {
    }
};

// "Phaser".
class CFx023ControlLayer : public CZ7163FxTempoPanel
{
public:
    CFx023ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTempoPanel(unit, typeCode, images, kFx023PanelTable, kFx023TempoTable)
    {
    }
};

// "Dravin Ensemble".
class CFx999ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx999ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx999PanelTable)
    {
    }
};

}  // namespace trov::z7163
