// The panels of the exciter/enhancer, the decimator and the distortion:
// knobs, amount knobs and LEDs from tables. The decimator's sample-rate
// knob snaps to the top of its range near its end; the distortion chooses
// its type with three LEDs, one lit.
#pragma once

#include "effects_editor/panels/fx_type_panel.h"

namespace trov::z7163 {

extern const FxPanelTable kFx011PanelTable;
extern const FxPanelTable kFx014PanelTable;
extern const FxPanelTable kFx998PanelTable;

// "Exciter/Enhancer".
class CFx011ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx011ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx011PanelTable)
    {
    }
};

// "Decimator".
class CFx014ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx014ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx014PanelTable)
    {
    }
    // What the sample-rate knob writes for a position: its log scale, and
    // the top of the range for a value above 0.96.
    static float SampleRateValue(int32_t position);

protected:
    bool WriteRow(int32_t row, int32_t value) override;
};

// "Distortion".
class CFx998ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx998ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx998PanelTable)
    {
    }
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void OnValueChanged(CTgxControl* control, int32_t value) override;
};

}  // namespace trov::z7163
