// The panels of the talking modulator, flanger, phaser and ensemble. The
// first three share a tempo-synchronised LFO: an amount knob that edits the
// LFO frequency, or the LFO times count while Tempo Sync is on, a Tempo Sync
// lamp, a base-note display with its menu and a two-position slide switch.
#pragma once

#include "effects_editor/panels/fx_tempo_panel.h"

namespace trov::z7163 {

extern const FxPanelSpec kFx013PanelSpec;
extern const FxPanelSpec kFx020PanelSpec;
extern const FxPanelSpec kFx023PanelSpec;
extern const FxPanelSpec kFx999PanelSpec;
extern const FxTempoSpec kFx013TempoSpec;
extern const FxTempoSpec kFx020TempoSpec;
extern const FxTempoSpec kFx023TempoSpec;

// "Talking Modulator". Its manual voice control shows a modulation slot
// without an amount: a set source spans the whole range at its value.
class CFx013ControlLayer : public CZ7163FxTempoPanel
{
public:
    CFx013ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTempoPanel(unit, typeCode, images, kFx013PanelSpec, kFx013TempoSpec)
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
        : CZ7163FxTempoPanel(unit, typeCode, images, kFx020PanelSpec, kFx020TempoSpec)
    {
    }
};

// "Phaser".
class CFx023ControlLayer : public CZ7163FxTempoPanel
{
public:
    CFx023ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTempoPanel(unit, typeCode, images, kFx023PanelSpec, kFx023TempoSpec)
    {
    }
};

// "Dravin Ensemble".
class CFx999ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx999ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx999PanelSpec)
    {
    }
};

}  // namespace trov::z7163
