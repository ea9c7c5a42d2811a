// The algorithmic reverb panels: pre-delay and its thru level, the pre-EQ's
// trim and gains, high damping and the reverb time on logarithmic scales.
#include "effects_editor/panels/fx_panel_reverb.h"

namespace trov::z7163 {

namespace {

// Rows 5 and 6 use the Log mapping, so a knob position follows log10 of the value between the
// bounds. For 20..20001 the span is log10 20001 − log10 20, about 4.301 − 1.301 = 3 decades, so a
// value of 200 sits at (2.301 − 1.301) / 3 ≈ 0.333, position 333 of 0..1000.
constexpr FxRow kRows[] = {
    FxKnob(0, 34, 386, 104),
    FxKnob(1, 35, 386, 24),
    FxKnob(2, 36, 524, 104, 1200),
    FxKnob(3, 38, 662, 24, 1500),
    FxKnob(4, 37, 662, 104, 1500),
    FxKnob(5, 33, 800, 24).Log(20.0f, 20001.0f),
    FxKnob(6, 32, 800, 104).Log(0.1f, 10.0f),
};
// One entry for each parameter the rows edit (32 to 38), all with the same offset.
constexpr FxHintOffset kAbove[] = {{32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                   {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};
constexpr FxHintOffset kLeft[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                  {36, -4, 0}, {37, -4, 0}, {38, -4, 0}};
// Parameters 34 and 35 take the left offset and the rest take the offset above.
constexpr FxHintOffset kMixed[] = {{32, 0, -4}, {33, 0, -4}, {34, -4, 0}, {35, -4, 0},
                                   {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

}  // namespace

// hints[] is picked by the layout variant's low bit. This panel uses kAbove in both variants, and
// its backgrounds are images 24 and 25.
const FxPanelTable kFx052PanelTable = {"CFx052ControlLayer", 24, kRows, FxCount(kRows),
                                     {kAbove, kAbove}, {FxCount(kAbove), FxCount(kAbove)}};
// Smooth hall, wet plate and dry plate share kRows and use kLeft in variant 0 and kMixed in
// variant 1.
const FxPanelTable kFx053PanelTable = {"CFx053ControlLayer", 24, kRows, FxCount(kRows),
                                     {kLeft, kMixed}, {FxCount(kLeft), FxCount(kMixed)}};
const FxPanelTable kFx054PanelTable = {"CFx054ControlLayer", 24, kRows, FxCount(kRows),
                                     {kLeft, kMixed}, {FxCount(kLeft), FxCount(kMixed)}};
const FxPanelTable kFx055PanelTable = {"CFx055ControlLayer", 24, kRows, FxCount(kRows),
                                     {kLeft, kMixed}, {FxCount(kLeft), FxCount(kMixed)}};

}  // namespace trov::z7163
