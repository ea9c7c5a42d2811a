// The panels of the stereo/cross delay and the L/C/R BPM delay. The
// stereo/cross delay switches its two delay-time knobs over to the L and R
// times counts while Tempo Sync is on and shows the shared base note; the
// L/C/R BPM delay always works in notes and shows a base note and a times
// count for each of its three delays, each display opening its menu. Their
// status and tempo parameters have no control here.
#pragma once

#include "effects_editor/panels/fx_tempo_panel.h"

namespace trov::z7163 {

extern const FxPanelTable kFx044PanelTable;
extern const FxPanelTable kFx049PanelTable;
extern const FxTempoTable kFx044TempoTable;
extern const FxTempoTable kFx049TempoTable;

// "Stereo/Cross Delay".
class CFx044ControlLayer : public CZ7163FxTempoPanel
{
public:
    CFx044ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTempoPanel(unit, typeCode, images, kFx044PanelTable, kFx044TempoTable)
    {
    }
};

// "LCR BPM Delay".
class CFx049ControlLayer : public CZ7163FxTempoPanel
{
public:
    CFx049ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
        : CZ7163FxTempoPanel(unit, typeCode, images, kFx049PanelTable, kFx049TempoTable)
    {
    }
};

}  // namespace trov::z7163
