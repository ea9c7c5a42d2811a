// The global page: the global settings over the upper part of the editor
// (1854 x 868 page units at its top-left), shown while the mode is "Global":
// master tune, scale type and key, the micro tunes of the user scales, the
// four controllers of the virtual-patch MIDI sources and their polarities,
// the MIDI receive switches, "CC To Automation", the effect switches, the
// output gain and the editor's options.
//
// Like the edit page it is built from control tables (37 edit texts, 15
// slide switches) and keeps no values of its own: every edit goes to the
// plugin's global setter as a display step, and every control shows what
// the editor's idle tick reads back from the plugin. No control offers the
// controller-assign menu, and a Ctrl+click changes nothing.
#pragma once

#include <cstdint>

#include "editor/VQ6LayerBase.h"

namespace trov::z7163 {
class CVQ6CtrlEditText;
}

namespace VQ6 {

// The row of an edit text of the global page: the common header, then the
// field's own settings.
struct GlobalTextRow : ControlRow
{
    int32_t columns = 1;
    int32_t min = 0;
    int32_t max = 0;
    float dragStep = 0.0f;      // steps per pixel of a vertical drag
    float fineDragStep = 0.0f;  // ... with Shift
    int32_t format = 0;         // the display format of FormatValue
    uint8_t zeroPadded = 0;
    const char* typing = nullptr;  // characters a double click lets the user type; null: no typing
};

class CVQ6LayerGlobal : public CVQ6LayerBase
{
public:
    static constexpr int32_t kHeight = 868;
    static constexpr int32_t kNumEditTexts = 37;
    static constexpr int32_t kNumSlideSwitches = 15;
    static constexpr int32_t kNumMenus = 3;
    // Rows of the edit-text table.
    enum : int32_t
    {
        kTextTuneLabel = 0,   // "A4= "
        kTextTuneUnit = 1,    // "Hz"
        kTextMasterTune = 2,
        kTextScaleType = 3,
        kTextScaleKey = 4,
        kTextMicroTune = 5,   // 5-16: C to B
        kTextMidiCc = 17,     // 17-20: virtual-patch MIDI sources 1-4
        kTextCategory = 21,   // 21-36: category names 1-16 (the tags' long names)
    };
    // Rows of the slide-switch table.
    enum : int32_t
    {
        kSwitchPolarity = 0,  // 0-3
        kSwitchControlChange = 4,
        kSwitchProgramChange = 5,
        kSwitchAfterTouch = 6,
        kSwitchCcToAutomation = 7,
        kSwitchControllerAssign = 8,
        kSwitchKeyFocus = 9,
        kSwitchToolTip = 10,
        kSwitchToolTipFade = 11,
        kSwitchEffect1 = 12,
        kSwitchEffect2 = 13,
        kSwitchOutputGain = 14,
    };
    // The kind of the table's one click area, never made into a control.
    static constexpr int32_t kCtlGlobalGhost = FourCC('g', 'h', 'o', 's');

    CVQ6LayerGlobal();
    ~CVQ6LayerGlobal() override;

    // ---- page interface
    int32_t GetPageWidth() const override;
    int32_t GetPageHeight() const override;
    int32_t GetBackgroundBitmapId() const override { return kSkinGlobalBackground; }
    CTgxBmp* GetBackgroundBitmap() const override;
    bool OnCreate() override;
    bool OnDestroy() override;
    void PrepareTables() override;
    void OnIdle(int32_t elapsedMs) override;
    void Refresh() override;
    void OnGlobalParamChanged(int32_t type, int32_t index, int32_t step, bool redraw) override;
    void OnCategoryNameChanged(int32_t n, const char* text, bool redraw) override;
    void EnableKeyFocus() override;
    void DisableKeyFocus() override;
    int32_t GetControlKindForParam(int32_t type, int32_t index) const override;
    int32_t GetControlIndexForParam(int32_t type, int32_t index) const override;

    // ---- table queries
    using CVQ6LayerBase::GetParamType;
    using CVQ6LayerBase::GetParamIndex;
    using CVQ6LayerBase::GetDisplayFormat;
    using CVQ6LayerBase::IsZeroPadded;
    using CVQ6LayerBase::ShowsToolTip;
    using CVQ6LayerBase::IsAssignable;
    using CVQ6LayerBase::GetResetType;
    using CVQ6LayerBase::GetMenuIndex;
    int32_t GetParamType(int32_t kind, int32_t index) const override;
    int32_t GetParamIndex(int32_t kind, int32_t index) const override;
    bool GetToolTipPoint(int32_t kind, int32_t index, int32_t* x, int32_t* y) const override;
    bool GetMenuPoint(int32_t kind, int32_t index, int32_t* x, int32_t* y) const override;
    int32_t GetMenuIndex(int32_t kind, int32_t index) const override;
    int32_t GetResetType(int32_t kind, int32_t index) const override;
    int32_t GetDisplayFormat(int32_t kind, int32_t index) const override;
    bool IsEditable(int32_t kind, int32_t index) const override;
    bool ShowsToolTip(int32_t kind, int32_t index) const override;
    bool TakesKeyFocus(int32_t kind, int32_t index) const override;
    bool HasSpecialHandler(int32_t kind, int32_t index) const override;
    bool IsZeroPadded(int32_t kind, int32_t index) const override;
    bool HasMenu(int32_t kind, int32_t index) const override;
    int32_t GetKindOrdinal(int32_t kind) const override;
    int32_t GetMenuMode(int32_t menuIndex) const override;

    // ---- what the controls report
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    void OnDataChanged(CTgxControl* control, const void* data) override;
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    // A press or double click on no control lets the key focus go; a move
    // there hides the tool tip.
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;

    // The text a virtual-patch MIDI source field shows for a controller
    // (-1: none, "No Assign").
    static const char* MidiCcText(int32_t controller);
    // A typed master tune as a step of 42000..46000; false for a text that
    // holds no number.
    static bool ParseMasterTune(const char* text, int32_t* step);

    // ---- for tests
    trov::z7163::CVQ6CtrlEditText* GetEditText(int32_t row) const;
    CVQ6CtrlSlideSwitch* GetSlideSwitch(int32_t row) const;
    static const GlobalTextRow& TextRow(int32_t row);
    static const ControlRow& SlideSwitchRow(int32_t row);

private:
    bool CreateControls();
    bool CreateEditTexts();
    void DestroyControls();
    // The row's text from a step: the value's name, the formatted number or
    // the controller's name.
    void ShowTextValue(int32_t row, int32_t step, bool redraw);
    // Micro tunes only for a user scale, the key for any but equal temperament.
    void UpdateScaleEnables(int32_t scaleType, bool redraw);
    void ShowToolTipFor(CTgxControl* control, int32_t type, int32_t index);
    // Tracks menu `row`'s popup for an edit text and applies the choice.
    void PopupMenuFor(int32_t row);
    bool IsToolTipOptionOn() const;

    trov::z7163::CVQ6CtrlEditText* m_pEditTexts = nullptr;
    CVQ6CtrlSlideSwitch* m_pSlideSwitches = nullptr;
    CTgxPopupMenu* m_pMenus = nullptr;
};

}  // namespace VQ6
