// The machinery every effect type's own panel shares: its controls are
// rows of a constant table (kind, index, parameter, place, range, how the
// control's position maps to the parameter and back, key-focus look, the
// modulation slot of an amount knob), and this base builds them, routes
// their reports into parameter writes, shows parameter values on them,
// draws the amount knobs' modulation rings, reverts a parameter on a
// Ctrl-click and keeps the host's begin and end of an edit paired.
//
// A type's panel is then its table, its hint rows and the few behaviours
// of its own (a graph, a tap editor, band or tap selection), which it adds
// by overriding the operations below and calling this base for the rest.
//
// Mappings (v the control's position, x the normalised parameter value):
// - Linear over N = max + 1 steps: x = v / max; v = Quantize(x, N).
// - Log between lo and hi over 1001 steps: the position runs evenly over
//   log10(lo)..log10(hi), the parameter linearly over lo..hi.
// - Toggle (LEDs, two-state switches): a press writes the other state; the
//   control shows IsOn(x), or its negation for an inverted row.
// - Cycle (switches of N states): a press steps to the next state,
//   wrapping; the state is QuantizeFloor(x, N), written as s / (N - 1).
// - SlideInverted (two-position slide switches): position p writes p XOR 1.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_panel_controls.h"
#include "effects_editor/fx_panel_layout.h"

namespace trov::z7163 {

enum class FxMap : uint8_t
{
    Own,  // the panel maps it itself
    Linear,
    Log,
    Toggle,
    ToggleInverted,
    Cycle,
    SlideInverted,
};

// Which side of its anchor the modulation popup opens on (the editor's
// OpenKinetra sides).
enum : int32_t
{
    kFxPopupLeft = 0,
    kFxPopupRight = 1,
};

// One control of a type's panel.
struct FxRow
{
    uint32_t kind = 0;  // fxlayout::kKnob, kAmountKnob, kLed, kSwitch, kSlideSwitch
    int32_t index = 0;
    int32_t parameter = -1;  // -1: none of its own
    int16_t x = 0, y = 0;
    int16_t w = 0;     // LEDs and slide switches: the width; 0 from the strip
    int32_t max = 1000;  // knobs 0..max; switches: states; slide switches: positions
    FxMap map = FxMap::Linear;
    float lo = 0.0f, hi = 0.0f;  // Log
    int32_t strip = -1;          // shared image; -1: the kind's own
    bool focusable = true;
    int32_t margin = 0;
    FxCornerBracket bracket{};
    int32_t keyCoarse = 10, keyFine = 1;
    int32_t slot = -1;  // amount knobs: the source parameter of their modulation slot (amount, value follow)
    int32_t popupX = -1;  // amount knobs: a double-click opens the popup for the slot at (popupX, 4)
    int32_t popupSide = kFxPopupLeft;

    constexpr FxRow Log(float low, float high) const
    {
        FxRow r = *this;
        r.map = FxMap::Log;
        r.lo = low;
        r.hi = high;
        return r;
    }
    constexpr FxRow Map(FxMap m) const
    {
        FxRow r = *this;
        r.map = m;
        return r;
    }
    constexpr FxRow Bracket(int32_t arm, int32_t dx, int32_t dy, int32_t dw, int32_t dh) const
    {
        FxRow r = *this;
        r.bracket = FxCornerBracket{arm, dx, dy, dw, dh};
        return r;
    }
    constexpr FxRow Margin(int32_t px) const
    {
        FxRow r = *this;
        r.margin = px;
        return r;
    }
    constexpr FxRow Keys(int32_t coarse, int32_t fine) const
    {
        FxRow r = *this;
        r.keyCoarse = coarse;
        r.keyFine = fine;
        return r;
    }
    constexpr FxRow Strip(int32_t image) const
    {
        FxRow r = *this;
        r.strip = image;
        return r;
    }
    constexpr FxRow NotFocusable() const
    {
        FxRow r = *this;
        r.focusable = false;
        return r;
    }
    // The ring follows the slot whose source parameter is `source`; a
    // double-click opens the popup for it at (x, 4) on `side`.
    constexpr FxRow Ring(int32_t source, int32_t popup, int32_t side) const
    {
        FxRow r = *this;
        r.slot = source;
        r.popupX = popup;
        r.popupSide = side;
        return r;
    }
};

// Rows with the defaults of their kind: knobs margin 4, bracket (12, -4,
// -4, 3, 2), key steps 10 and 1; amount knobs 0..1000, margin 3, bracket
// (12, -2, -2, 1, 0); LEDs two frames, toggling, margin 3, bracket (12, -2,
// -2, 1, 0); switches margin 12, bracket (12, -4, -4, 8, 4); slide switches
// two positions, 84 wide, margin 3, bracket (12, -2, -1, 1, 1).
// The fields every kind's row sets.
constexpr FxRow FxRowOf(uint32_t kind, int32_t index, int32_t parameter, int16_t x, int16_t y, int32_t margin,
                        FxCornerBracket bracket)
{
    FxRow r;
    r.kind = kind;
    r.index = index;
    r.parameter = parameter;
    r.x = x;
    r.y = y;
    r.margin = margin;
    r.bracket = bracket;
    return r;
}
constexpr FxRow FxKnob(int32_t index, int32_t parameter, int16_t x, int16_t y, int32_t max = 1000)
{
    FxRow r = FxRowOf(fxlayout::kKnob, index, parameter, x, y, 4, FxCornerBracket{12, -4, -4, 3, 2});
    r.max = max;
    return r;
}
constexpr FxRow FxAmountKnob(int32_t index, int32_t parameter, int16_t x, int16_t y)
{
    return FxRowOf(fxlayout::kAmountKnob, index, parameter, x, y, 3, FxCornerBracket{12, -2, -2, 1, 0});
}
constexpr FxRow FxLedRow(int32_t index, int32_t parameter, int16_t x, int16_t y, int16_t w)
{
    FxRow r = FxRowOf(fxlayout::kLed, index, parameter, x, y, 3, FxCornerBracket{12, -2, -2, 1, 0});
    r.w = w;
    r.max = 2;
    r.map = FxMap::Toggle;
    return r;
}
constexpr FxRow FxSwitchRow(int32_t index, int32_t parameter, int16_t x, int16_t y, int32_t states, int32_t strip)
{
    FxRow r = FxRowOf(fxlayout::kSwitch, index, parameter, x, y, 12, FxCornerBracket{12, -4, -4, 8, 4});
    r.max = states;
    r.map = states == 2 ? FxMap::Toggle : FxMap::Cycle;
    r.strip = strip;
    return r;
}
constexpr FxRow FxSlideRow(int32_t index, int32_t parameter, int16_t x, int16_t y)
{
    FxRow r = FxRowOf(fxlayout::kSlideSwitch, index, parameter, x, y, 3, FxCornerBracket{12, -2, -1, 1, 1});
    r.w = 84;
    r.max = 2;
    r.map = FxMap::SlideInverted;
    return r;
}

// What a type's panel is made of.
struct FxPanelTable
{
    const char* className;  // for the debug trace
    int32_t backgroundSlot;  // the first of the two shared background images
    const FxRow* rows;
    int32_t rowCount;
    const FxHintOffset* hints[2];  // per layout variant
    int32_t hintCounts[2];
};

template <size_t N>
constexpr int32_t FxCount(const FxRow (&)[N])
{
    return int32_t(N);
}
template <size_t N>
constexpr int32_t FxCount(const FxHintOffset (&)[N])
{
    return int32_t(N);
}

class CZ7163FxTypePanel : public CZ7163FxControlLayer
{
public:
    CZ7163FxTypePanel(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images, const FxPanelTable& table);
    ~CZ7163FxTypePanel() override;

    bool OnCreate() override;
    bool OnDestroy() override;
    int32_t ParameterOfControl(int32_t kind, int32_t index) override;
    void GetControlPosition(int32_t kind, int32_t index, TgxPoint* point) override;
    void Tick(int32_t elapsedMs) override;
    void RedrawAll() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void ShowKeyFocus() override;
    void HideKeyFocus() override;
    CTgxBmp* GetBackground(int32_t variant) override;
    CTgxBmp* GetDefaultBackground() override;

    void OnValueChanged(CTgxControl* control, int32_t value) override;
    void OnDataChanged(CTgxControl* control, const void* data) override;
    void OnBeginEdit(CTgxControl* control) override;
    void OnEndEdit(CTgxControl* control) override;
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseUpHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;

    // ---- the mappings, for the panels and the tests
    // The value a position writes / the position a value shows, for a row.
    static float PositionToValue(const FxRow& row, int32_t position);
    static int32_t ValueToPosition(const FxRow& row, float value);

    // ---- inspection
    const FxPanelTable& GetTable() const { return m_table; }
    // The control of a row (null before OnCreate and after OnDestroy).
    CTgxControl* GetControl(uint32_t kind, int32_t index) const;
    CTgxControl* GetRowControl(int32_t row) const;
    int32_t RowOf(uint32_t kind, int32_t index) const;
    // Parameters whose edit the host has been told began and not yet ended.
    std::vector<int32_t> GetOpenEdits() const;
    // Own controls beyond the table's (a graph, a tap editor).
    virtual int32_t GetExtraControlCount() const { return 0; }
    virtual CTgxControl* GetExtraControl(int32_t) const { return nullptr; }

protected:
    // The parameter a row edits now (rows that follow a selected band or tap
    // override it).
    virtual int32_t RowParameter(int32_t row) const;
    // Shows x on a row's control with the row's mapping.
    virtual void ShowRowValue(int32_t row, float value, bool redraw);
    // Writes what a row's control reported; true when a parameter was written.
    virtual bool WriteRow(int32_t row, int32_t value);
    // The ring of an amount-knob row from its parameter and slot.
    virtual void UpdateAmountRing(int32_t row, bool redraw);
    // Controls beyond the table, created after the rows and destroyed
    // before them; false on failure.
    virtual bool CreateExtraControls() { return true; }
    virtual void DestroyExtraControls() {}
    // Whether the panel tells the host where edits begin and end.
    virtual bool SendsEdits() const { return true; }

    // Begin and end of a host edit of p for a gesture of `control`; each
    // gesture's edit is begun once and ended once.
    void OpenEdit(CTgxControl* control, int32_t parameter);
    void CloseEdit(CTgxControl* control);
    void CloseAllEdits();
    // Opens an edit for a value control's report that no gesture's edit
    // covers (a key step); true when it did, and the caller closes it.
    bool BeginKeyEdit(CTgxControl* control);
    // Reverts p to the stored program's value (inside an edit of its own)
    // and shows its hint.
    void RevertWithEdit(int32_t parameter);
    // Applies a row's key-focus look and key-focusable flag to its control.
    void ApplyFocusRow(int32_t row, CTgxControl* control);
    // Whether the effect editor tracks a menu (hover hints wait meanwhile).
    bool IsMenuTracked() const;
    void TraceCreate(const char* text);

    const FxPanelTable& m_table;
    std::vector<CTgxControl*> m_controls;  // one per row
    std::vector<float> m_logLo, m_logHi;   // log10 of the rows' pairs

private:
    // Calls f with every control the panel made: the rows', then the extra ones.
    template <class F>
    void ForEachOwnControl(F f) const
    {
        for (CTgxControl* c : m_controls)
            if (c)
                f(c);
        for (int32_t i = 0; i < GetExtraControlCount(); ++i)
            if (CTgxControl* c = GetExtraControl(i))
                f(c);
    }
    // Sets the key-focus-on-click flag of the focusable rows' controls.
    void SetRowsKeyFocusOnClick(uint8_t on);

    struct OpenEditEntry
    {
        CTgxControl* control;
        int32_t parameter;
    };
    std::vector<OpenEditEntry> m_openEdits;
};

// Makes a panel of class T for the panel table.
template <class T>
CZ7163FxControlLayer* NewFxPanel(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
{
    return new (std::nothrow) T(unit, typeCode, images);
}

}  // namespace trov::z7163
