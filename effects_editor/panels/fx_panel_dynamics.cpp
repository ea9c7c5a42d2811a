// The dynamics panels' tables.
#include "effects_editor/panels/fx_panel_dynamics.h"

#include "framework/TgxInput.h"

namespace trov::z7163 {

namespace {

// ---- "Dynamic Compressor"
constexpr FxRow kFx002Rows[] = {
    FxKnob(0, 35, 386, 104, 1200).Bracket(12, -4, -3, 3, 2).Keys(5, 1),
    FxKnob(1, 37, 490, 24, 1500).Bracket(12, -4, -3, 3, 2).Keys(5, 1),
    FxKnob(2, 36, 490, 104, 1500).Bracket(12, -4, -3, 3, 2).Keys(5, 1),
    FxKnob(3, 34, 594, 104).Log(1.0f, 500.0f).Bracket(12, -4, -3, 3, 2),
    FxKnob(4, 33, 698, 104, 990).Bracket(12, -4, -3, 3, 2),
    FxAmountKnob(0, 38, 798, 100).Ring(16, 798, kFxPopupLeft),
    FxLedRow(0, 32, 710, 36, 36).Map(FxMap::ToggleInverted).Bracket(12, -2, -2, 1, 1),
};
// Parameter 32, the inverted toggle LED, sits further from its control (-9) than the knobs (-4);
// this one table serves both layout variants.
constexpr FxHintOffset kFx002Hints[] = {{32, 0, -7}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                        {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

// ---- "Compressor"
constexpr FxRow kFx200Rows[] = {
    FxKnob(0, 43, 478, 104).Log(20.0f, 12001.0f).Bracket(12, -4, -3, 3, 2),
    FxKnob(1, 44, 560, 104, 1900).Bracket(12, -4, -3, 3, 2),
    FxKnob(2, 35, 638, 24).Bracket(12, -4, -3, 3, 2),
    FxKnob(3, 34, 638, 104).Bracket(12, -4, -3, 3, 2),
    FxKnob(4, 37, 720, 24).Log(0.1f, 500.0f).Bracket(12, -4, -3, 3, 2),
    FxKnob(5, 38, 720, 104).Log(1.0f, 5000.0f).Bracket(12, -4, -3, 3, 2),
    FxKnob(6, 36, 800, 24, 1500).Bracket(12, -4, -3, 3, 2),
    FxKnob(7, 45, 800, 104).Bracket(12, -4, -3, 3, 2),
    FxLedRow(0, 40, 344, 92, 36).Bracket(12, -2, -1, 2, 0),
    FxLedRow(1, 39, 490, 16, 116).Bracket(12, -2, -1, 2, 0),
    FxLedRow(2, 41, 490, 50, 130).Bracket(12, -2, -1, 2, 0),
    FxSwitchRow(0, 32, 342, 26, 4, 32),
    FxSwitchRow(1, 33, 411, 26, 2, 34),
    FxSwitchRow(2, 42, 377, 122, 4, 36),
};
// One hint table per layout variant: in the second, parameters 36 to 38, 44 and 45 move from the
// left of their controls (-4, 0) to above them (0, -4).
constexpr FxHintOffset kFx200Hints0[] = {
    {32, 0, -10}, {33, 0, -10}, {34, -4, 0}, {35, -4, 0}, {36, -4, 0}, {37, -4, 0}, {38, -4, 0},
    {39, 0, -9},  {40, 0, -9},  {41, 0, -9}, {42, 0, -10}, {43, -4, 0}, {44, -4, 0}, {45, -4, 0}};
// Parameters 32, 33, 34, 35 and 39 to 43 keep the same offsets in both variants.
constexpr FxHintOffset kFx200Hints1[] = {
    {32, 0, -10}, {33, 0, -10}, {34, -4, 0}, {35, -4, 0},  {36, 0, -4}, {37, 0, -4}, {38, 0, -4},
    {39, 0, -9},  {40, 0, -9},  {41, 0, -9}, {42, 0, -10}, {43, -4, 0}, {44, 0, -4}, {45, 0, -4}};

// ---- "Multi Band Limiter"
constexpr FxRow kFx091Rows[] = {
    FxKnob(0, 32, 396, 26).Bracket(12, -4, -3, 3, 2),
    FxKnob(1, 33, 396, 104),
    FxKnob(2, 34, 478, 26).Log(0.1f, 500.0f),
    FxKnob(3, 35, 478, 104).Log(1.0f, 5000.0f),
    FxKnob(4, 36, 558, 104),
    FxKnob(5, 37, 640, 104),
    FxKnob(6, 38, 720, 104),
    FxAmountKnob(0, 39, 798, 100).Ring(16, 798, kFxPopupLeft).Bracket(12, -2, -2, 1, 1),
};
// The two variants differ only for parameters 37 to 39, which the second places above their
// controls.
constexpr FxHintOffset kFx091Hints0[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                         {36, -4, 0}, {37, -4, 0}, {38, -4, 0}, {39, -4, 0}};
constexpr FxHintOffset kFx091Hints1[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0},
                                         {36, -4, 0}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}};

// ---- "Mastering Limiter"
constexpr FxRow kFx201Rows[] = {
    FxKnob(0, 32, 490, 66, 1500),
    FxKnob(1, 33, 594, 66, 1500),
    FxKnob(2, 34, 698, 66).Log(0.01f, 1000.0f),
};
// The second variant moves the hints of parameters 33 and 34 above their knobs and leaves 32 to
// the left.
constexpr FxHintOffset kFx201Hints0[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}};
constexpr FxHintOffset kFx201Hints1[] = {{32, -4, 0}, {33, 0, -4}, {34, 0, -4}};

}  // namespace

// The hint pair of each table is chosen by layout variant, and each count is taken from the array
// it goes with, so a variant's count always matches its own table.
const FxPanelTable kFx002PanelTable = {"CFx002ControlLayer", 2, kFx002Rows, FxCount(kFx002Rows),
                                     {kFx002Hints, kFx002Hints}, {FxCount(kFx002Hints), FxCount(kFx002Hints)}};
const FxPanelTable kFx200PanelTable = {"CFx200ControlLayer", 30, kFx200Rows, FxCount(kFx200Rows),
                                     {kFx200Hints0, kFx200Hints1}, {FxCount(kFx200Hints0), FxCount(kFx200Hints1)}};
const FxPanelTable kFx091PanelTable = {"CFx091ControlLayer", 26, kFx091Rows, FxCount(kFx091Rows),
                                     {kFx091Hints0, kFx091Hints1}, {FxCount(kFx091Hints0), FxCount(kFx091Hints1)}};
const FxPanelTable kFx201PanelTable = {"CFx201ControlLayer", 38, kFx201Rows, FxCount(kFx201Rows),
                                     {kFx201Hints0, kFx201Hints1}, {FxCount(kFx201Hints0), FxCount(kFx201Hints1)}};

// The host hears of the edit from the press on, whatever the control does
// with it; one begin and one end per gesture.
bool CFx201ControlLayer::OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    // Every press except one on the LCD or one made with Ctrl held opens the edit for the
    // control's parameter before the base sees the press.
    if (control && control->m_iKind != kFxKindLcd && (modifiers & kTgxModCtrl) == 0)
        OpenEdit(control, ParameterOfControl(control->m_iKind, control->m_iIndex));
    // The base still handles the press and its result is returned, so opening the edit leaves what
    // the press does unchanged.
    return CZ7163FxTypePanel::OnMouseDownHook(control, x, y, modifiers);
}

bool CFx201ControlLayer::OnMouseUpHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    // The edit is closed at every release, whichever control it came from; the base release hook
    // is not called.
    CloseEdit(control);
    return false;
}

}  // namespace trov::z7163
