// The panels whose equalizer is drawn as a response curve with draggable
// band handles: the overdrive with its three-band EQ and the four-band EQ.
// The curve is never computed by the panel: after every change of a band
// parameter the panel copies the coefficients the DSP filters with into the
// graph, which evaluates them at the DSP's sample rate.
//
// A handle drag writes the band's frequency and gain, an Alt-drag its Q.
// The four-band EQ edits the band chosen by its LEDs (or last dragged) on
// three knobs and binds its slide switch to the type of band 1 or band 4;
// it tells the host of no begin or end of an edit at all. The overdrive
// pairs the host's begin and end around each handle drag.
#pragma once

#include "effects_editor/panels/fx_type_panel.h"
#include "effects/dsp/fx_math.h"
#include "framework/TgxCtrlEqGraph.h"

namespace trov::z7163 {

extern const FxPanelTable kFx006PanelTable;
extern const FxPanelTable kFx007PanelTable;

inline constexpr int32_t kFxKindEqGraph = static_cast<int32_t>(fxlayout::kEqGraph);

// What the graph of a panel edits.
struct FxEqGraphTable
{
    TgxEqGraphParam block;  // position, size, ranges, colours
    int32_t freq[4];        // frequency parameter of each band
    int32_t gain[4];
    int32_t q[4];           // -1: the band has no Q
};

class CZ7163FxEqGraphPanel : public CZ7163FxTypePanel
{
public:
    CZ7163FxEqGraphPanel(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images, const FxPanelTable& table,
                         const FxEqGraphTable& graph);

    void RedrawAll() override;
    void SetSampleRate(float rate) override;
    void ShowKeyFocus() override;
    void HideKeyFocus() override;
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseUpHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;

    // Copies every band's coefficients, as the unit last published them,
    // into the graph.
    void RefreshBandCoefficients();
    // The coefficients of the graph's bands (feedback terms as the DSP
    // stores them, sign inverted) as the unit last published them, all from
    // one publication; false when the unit does not run this panel's type.
    bool GetShownBands(BiquadCoefficients* bands) const;
    // The band hint in the program LCDs ("Band %d Freq/Gain"), or with alt
    // the band's Q; -1 clears it.
    virtual void ShowBandHint(int32_t band, bool alt) = 0;

    CTgxCtrlEqGraph* GetGraph() const { return m_pGraph; }
    const FxEqGraphTable& GetGraphTable() const { return m_graph; }
    int32_t GetExtraControlCount() const override { return 1; }
    CTgxControl* GetExtraControl(int32_t) const override;

protected:
    bool CreateExtraControls() override;
    void DestroyExtraControls() override;
    // Band b's frequency, gain or Q (normalised) into the graph.
    virtual void SetGraphBandFrequency(int32_t band, float x, bool refresh);
    virtual void SetGraphBandGain(int32_t band, float x, bool refresh);
    virtual void SetGraphBandQ(int32_t band, float x, bool refresh);
    // The graph's bands from the unit's values.
    void LoadGraph();
    // "Band %d Freq/Gain    " and "%11s/%8s" of the band's two parameters.
    void ShowFreqGainHint(int32_t band);
    // The name and value of p in the program LCDs, p being hinted.
    void ShowParameterTexts(int32_t p);
    // Display text and unit of p, joined.
    void ValueText(int32_t p, char* text, size_t size);

    const FxEqGraphTable& m_graph;
    CTgxCtrlEqGraph* m_pGraph = nullptr;
};

// "Overdrive/Hi.G+Wah".
class CFx006ControlLayer : public CZ7163FxEqGraphPanel
{
public:
    CFx006ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images);

    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void OnDataChanged(CTgxControl* control, const void* data) override;
    bool OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    void ShowBandHint(int32_t band, bool alt) override;

    // The wah sweep knob: position -> value and value -> position.
    static float WahValue(int32_t position);
    static int32_t WahPosition(float value);
    // The wah knob's ring from slot 1's source and value.
    void UpdateWahRing(bool redraw);
    int32_t GetRememberedBand() const { return m_iBand; }

protected:
    bool WriteRow(int32_t row, int32_t value) override;
    void ShowRowValue(int32_t row, float value, bool redraw) override;

private:
    int32_t m_iBand = 0;
};

// "4 Band EQ".
class CFx007ControlLayer : public CZ7163FxEqGraphPanel
{
public:
    CFx007ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images);

    bool OnCreate() override;
    void RedrawAll() override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    void OnDataChanged(CTgxControl* control, const void* data) override;
    bool OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    void ShowBandHint(int32_t band, bool alt) override;

    // Band b becomes the one the knobs and the slide switch edit.
    void SelectBand(int32_t band);
    int32_t GetSelectedBand() const { return m_iBand; }

protected:
    int32_t RowParameter(int32_t row) const override;
    bool SendsEdits() const override { return false; }
    // The slide switch: enabled with band 1 or 4, else disabled at position 1.
    void UpdateTypeSwitch();

private:
    int32_t m_iBand = 0;
};

}  // namespace trov::z7163
