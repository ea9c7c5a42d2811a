// The common effect panel: the base of every effect type's panel, one layer
// of 876 x 176 that the effect editor places into the synthesizer's window.
// It owns what every type shows alike: the on/off LED, the dry/wet knob
// with its modulation ring, the input and output gain faders with their four
// level meters, the program-number, program-name and effect-type LCDs and the
// program-menu button; the hints that tell the host which parameter is under
// the mouse; and the translation of gestures into parameter writes.
//
// A panel never stores a parameter value. A control reports a gesture; the
// panel writes the unit with setParameterAutomated (the host hears of it);
// the unit marks the parameter in the editor; the editor's idle reads it back
// and calls OnParameterChanged, which moves the control. Host automation,
// MIDI and program changes take the same way back.
//
// The per-type panels derive from it, add controls for parameters 32 and
// above and override the operations marked "per type".
#pragma once

#include <cstdint>
#include <map>

#include "effects_editor/fx_panel_controls.h"
#include "effects_editor/fx_panel_layout.h"
#include "framework/TgxControl.h"
#include "framework/TgxCtrlCharEditText.h"
#include "framework/TgxWindowLayer.h"

class CTgxBmp;
class CTgxCtrlButton;
class CTgxCtrlHorizontalVuMeter;

namespace trov::z7163 {

class CZ7163FxVst;
class CZ7163FxVstEditor;

inline constexpr int32_t kFxKindDryWet = static_cast<int32_t>(fxlayout::Kind("cknb"));
inline constexpr int32_t kFxKindFader = static_cast<int32_t>(fxlayout::Kind("chfd"));
inline constexpr int32_t kFxKindOnOff = static_cast<int32_t>(fxlayout::Kind("cled"));
inline constexpr int32_t kFxKindMeter = static_cast<int32_t>(fxlayout::Kind("cvmt"));
inline constexpr int32_t kFxKindLcd = static_cast<int32_t>(fxlayout::Kind("cedt"));
inline constexpr int32_t kFxKindProgramButton = static_cast<int32_t>(fxlayout::Kind("cbtn"));
inline constexpr int32_t kFxCursorArrow = 0;
inline constexpr int32_t kFxCursorHand = 10;

// One row of a hint-offset table: where a parameter's hint sits, relative to
// its control's block position.
struct FxHintOffset
{
    int32_t parameter;
    int32_t dx, dy;
};
extern const FxHintOffset kFxCommonHintOffsets[5];

class CZ7163FxControlLayer : public CTgxWindowLayer, public CTgxControlListener
{
public:
    CZ7163FxControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images);
    ~CZ7163FxControlLayer() override;

    // Creates the layer at the editor's position in window.
    virtual bool Open(CTgxWindow* window);
    // The parameter of the topmost enabled control under a layer-local point; -1 none.
    virtual int32_t ParameterAt(int32_t x, int32_t y);
    virtual int32_t ParameterOfControl(int32_t kind, int32_t index);  // per type
    virtual void GetControlPosition(int32_t kind, int32_t index, TgxPoint* point);  // per type
    virtual void GetHintAnchor(int32_t kind, int32_t index, TgxPoint* point);  // per type
    virtual void Idle(int32_t elapsedMs);
    virtual void RequestRedraw(bool now);
    virtual void Tick(int32_t elapsedMs);  // per type
    virtual void RedrawAll();  // per type
    virtual void OnParameterChanged(int32_t index, float value, bool redraw);  // per type
    virtual void OnProgramNameChanged(const char* name, bool redraw);
    virtual void OnTempoChanged() {}
    virtual void SetSampleRate(float /*rate*/) {}  // per type
    virtual void ShowKeyFocus();  // per type
    virtual void HideKeyFocus();  // per type
    virtual CTgxBmp* GetBackground(int32_t variant);  // per type
    virtual CTgxBmp* GetDefaultBackground();  // per type

    bool OnCreate() override;
    bool OnDestroy() override;

    // ---- control listener
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    void OnDataChanged(CTgxControl* control, const void* data) override;
    void OnBeginEdit(CTgxControl* control) override;
    void OnEndEdit(CTgxControl* control) override;
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRightDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;

    // ---- helpers for the per-type panels
    int32_t GetLayoutVariant() const;
    CTgxBmp* GetImage(int32_t index) const;
    bool IsRavelcoreHost() const;
    void ShowParameterHint(int32_t index);
    void ShowHintTexts(const char* name, const char* text);
    void PostHintAnchor(int32_t kind, int32_t index);
    void UpdateDryWetRing(bool redraw);
    void UpdateTypeLcd(bool redraw);
    void UpdateProgramLcds(bool redraw);
    // The effect on/off LED (the unit enables and disables it through the editor).
    CZ7163FxCtrlLed* GetOnOffLed() const { return m_pLed; }

    // ---- inspection
    int32_t GetTypeCode() const { return m_iTypeCode; }
    int32_t GetHintedParameter() const { return m_iHintedParameter; }
    bool IsRedrawRequested() const { return m_bRedrawRequested; }
    CZ7163FxCtrlAmtKnob* GetDryWetKnob() const { return m_pKnob; }
    CZ7163FxCtrlHorizontalFader* GetFader(int32_t i) const { return m_pFaders[i & 1]; }
    CTgxCtrlHorizontalVuMeter* GetMeter(int32_t i) const { return m_pMeters[i & 3]; }
    CTgxCtrlCharEditText* GetLcd(int32_t i) const { return m_pLcds[i % 3]; }
    CTgxCtrlButton* GetProgramButton() const { return m_pButton; }

protected:
    // Clicks and moves on the panel's background.
    bool OnLocalMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;
    // Inserts parameter -> row for the rows of a hint table (a parameter
    // already present keeps its row).
    void AddHintRows(const FxHintOffset* rows, int32_t count);
    bool HintOffsetOf(int32_t parameter, TgxPoint* offset) const;
    void SetCursor(int32_t index);
    void Trace(const char* text);

    CZ7163FxVst* m_pUnit;
    CZ7163FxVstEditor* m_pEditor;
    CTgxBmp** m_ppImages;
    int32_t m_iTypeCode;
    bool m_bRedrawRequested = false;
    int32_t m_iHintedParameter = -1;
    std::map<int32_t, TgxPoint> m_hintMap;

    CZ7163FxCtrlAmtKnob* m_pKnob = nullptr;
    CZ7163FxCtrlHorizontalFader* m_pFaders[2] = {};
    CZ7163FxCtrlLed* m_pLed = nullptr;
    CTgxCtrlHorizontalVuMeter* m_pMeters[4] = {};
    CTgxCtrlCharEditText* m_pLcds[3] = {};
    CTgxCtrlButton* m_pButton = nullptr;
};

// The panel of the type without effect: the common panel over an empty
// background; a double-click on the dry/wet knob opens no popup.
class CFx000ControlLayer : public CZ7163FxControlLayer
{
public:
    using CZ7163FxControlLayer::CZ7163FxControlLayer;
    bool OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
};

// The common panel over a type's own background: what a type whose own
// controls are not built shows.
class CZ7163FxCommonOnlyLayer : public CZ7163FxControlLayer
{
public:
    CZ7163FxCommonOnlyLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images, int32_t backgroundSlot)
        : CZ7163FxControlLayer(unit, typeCode, images), m_iBackgroundSlot(backgroundSlot)
    {
    }
    CTgxBmp* GetBackground(int32_t variant) override { return GetImage(m_iBackgroundSlot + (variant & 1)); }
    CTgxBmp* GetDefaultBackground() override { return GetImage(m_iBackgroundSlot); }

private:
    int32_t m_iBackgroundSlot;
};

// The first of the two shared-image slots of a type's panel background; 0
// for the type without effect and unknown codes.
int32_t FxBackgroundSlotOf(int32_t typeCode);

// Builds the panel of a type code (unknown codes get the no-effect panel).
// Null when the allocation fails.
CZ7163FxControlLayer* CreateFxPanel(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images);

}  // namespace trov::z7163
