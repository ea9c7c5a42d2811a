// The reverb panels: the four algorithmic reverbs (hall, smooth hall, wet
// and dry plate) share one design of seven knobs and differ only in where
// the host shows their hints; the feedback reverb has three knobs and four
// lamps that choose its kind, one lit.
#pragma once

#include "effects_editor/panels/fx_type_panel.h"

namespace trov::z7163 {

extern const FxPanelTable kFx052PanelTable;
extern const FxPanelTable kFx053PanelTable;
extern const FxPanelTable kFx054PanelTable;
extern const FxPanelTable kFx055PanelTable;
extern const FxPanelTable kFx997PanelTable;

// "Reverb-Hall".
class CFx052ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx052ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx052PanelTable)
    {
    }
};

// "Reverb-Smooth Hall".
class CFx053ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx053ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx053PanelTable)
    {
    }
};

// "Reverb-Wet Plate".
class CFx054ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx054ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx054PanelTable)
    {
    }
};

// "Reverb-Dry Plate".
class CFx055ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx055ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx055PanelTable)
    {
    }
};

// "Feedback Reverb": press and release of a kind's lamp both write the
// kind; the four lamps show it at the next full redraw.
class CFx997ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx997ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx997PanelTable)
    {
    }
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    // Every lamp hints at the place of the first.
    void GetHintAnchor(int32_t kind, int32_t index, TgxPoint* point) override;
};

}  // namespace trov::z7163
