// The panels of the dynamics types: dynamic compressor, compressor, multi
// band limiter and mastering limiter. Their controls are table rows of the
// type-panel machinery; the mastering limiter also opens the host's edit at
// the press of any of its controls and closes it at the release.
#pragma once

#include "effects_editor/panels/fx_type_panel.h"

namespace trov::z7163 {

extern const FxPanelTable kFx002PanelTable;
extern const FxPanelTable kFx200PanelTable;
extern const FxPanelTable kFx091PanelTable;
extern const FxPanelTable kFx201PanelTable;

// "Dynamic Compressor".
class CFx002ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx002ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx002PanelTable)
    {
    }
};

// "Compressor".
class CFx200ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx200ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx200PanelTable)
    {
    }
};

// "Multi Band Limiter".
class CFx091ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx091ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx091PanelTable)
    {
    }
};

// "Mastering Limiter".
class CFx201ControlLayer : public CZ7163FxTypePanel
{
public:
    CFx201ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTypePanel(unit, typeCode, images, kFx201PanelTable)
    {
    }
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseUpHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
};

}  // namespace trov::z7163
