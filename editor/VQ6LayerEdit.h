// The edit page: the synthesizer's front panel at the bottom of the
// editor's stack, as large as the editor. Every program parameter has its
// control here, built from the page's control tables (edit_page_tables.h),
// together with the program display, the on-screen keyboard, the two wheels,
// the chord-memory keyboard and the mode buttons.
//
// The page holds no values of its own. A control's integer value is its
// parameter's display step; a gesture on a control goes to the plugin's edit
// path as a step, and the new value comes back through the notifications of
// the idle tick (OnProgramParamChanged and the others) or a full refresh,
// which reads every value back from the plugin.
#pragma once

#include <memory>

#include "editor/VQ6LayerBase.h"

class CTgxCtrlWheel;
class CTgxPopupMenu;

namespace trov::z7163 {
class CVQ6CtrlButton;
class CVQ6CtrlEditText;
class CVQ6CtrlKeyboard;
class CVQ6CtrlSwitch;
class CVQ6CtrlTextSwitch;
}  // namespace trov::z7163

namespace VQ6 {

class CVQ6CtrlChordMemoryKeyboard;
class CVQ6EditCommands;
class CVQ6CtrlGhost;
class CVQ6CtrlKnob;
class CVQ6CtrlLed;
class CVQ6CtrlSelectKnob;
class CVQ6CtrlSlideSwitch;

class CVQ6LayerEdit : public CVQ6LayerBase
{
public:
    CVQ6LayerEdit();
    ~CVQ6LayerEdit() override;

    // The texts and overlays the page's state puts over its background (mode
    // title, file mode, riff or info labels, the chord octave, the dimmed
    // pictures), drawn into ctx; the page draws them into its own image.
    void DrawLabels(CTgxOffscreenContext* ctx);

    int32_t GetPageWidth() const override;
    int32_t GetPageHeight() const override;
    CTgxBmp* GetBackgroundBitmap() const override;
    bool OnCreate() override;
    bool OnDestroy() override;
    void Refresh() override;
    void OnIdle(int32_t elapsedMs) override;

    // ---- notifications (the idle tick)
    void OnProgramParamChanged(int32_t type, int32_t index, int32_t step, bool redraw) override;
    void OnUiStateChanged(int32_t row, int32_t value, bool redraw) override;
    void OnProgramNameChanged(const char* text, bool redraw) override;
    void OnModifiedChanged(bool modified, bool redraw) override;
    void OnProgramInfoText1Changed(const char* text, bool redraw) override;
    void OnProgramTagChanged(int32_t tag, bool redraw) override;
    void OnCategoryNameChanged(int32_t n, const char* text, bool redraw) override;
    void OnCategoryFilterChanged(int32_t value, bool redraw) override;
    void OnFileDialogClosed() override;
    void OnBrowserStateChanged(bool open) override;
    void EnableKeyFocus() override;
    void DisableKeyFocus() override;

    // ---- the tables
    void PrepareTables() override;
    int32_t GetControlKindForParam(int32_t type, int32_t index) const override;
    int32_t GetControlIndexForParam(int32_t type, int32_t index) const override;
    int32_t GetParamType(int32_t kind, int32_t index) const override;
    int32_t GetParamIndex(int32_t kind, int32_t index) const override;
    bool GetToolTipPoint(int32_t kind, int32_t index, int32_t* x, int32_t* y) const override;
    bool GetMenuPoint(int32_t kind, int32_t index, int32_t* x, int32_t* y) const override;
    int32_t GetMenuIndex(int32_t kind, int32_t index) const override;
    int32_t GetResetType(int32_t kind, int32_t index) const override;
    int32_t GetDisplayFormat(int32_t kind, int32_t index) const override;
    bool IsAssignable(int32_t kind, int32_t index) const override;
    bool IsEditable(int32_t kind, int32_t index) const override;
    bool ShowsToolTip(int32_t kind, int32_t index) const override;
    bool TakesKeyFocus(int32_t kind, int32_t index) const override;
    bool HasSpecialHandler(int32_t kind, int32_t index) const override;
    bool IsSkippedByRefresh(int32_t kind, int32_t index) const override;
    bool IsZeroPadded(int32_t kind, int32_t index) const override;
    bool HasMenu(int32_t kind, int32_t index) const override;
    int32_t GetMenuMode(int32_t menuIndex) const override;
    using CVQ6LayerBase::GetDisplayFormat;
    using CVQ6LayerBase::GetMenuIndex;
    using CVQ6LayerBase::GetParamIndex;
    using CVQ6LayerBase::GetParamType;
    using CVQ6LayerBase::GetResetType;
    using CVQ6LayerBase::IsAssignable;
    using CVQ6LayerBase::IsZeroPadded;
    using CVQ6LayerBase::ShowsToolTip;
    // As GetParamIndex, except that the MG Times knobs answer their MG's
    // frequency parameter (for the controller menu and the tool tip).
    int32_t GetToolTipParamIndex(int32_t kind, int32_t index) const;

    // ---- input: the plain parameter path
    void OnValueChanged(CTgxControl* control, int32_t value) override;
    void OnBeginEdit(CTgxControl* control) override;
    void OnEndEdit(CTgxControl* control) override;
    // A left press on no control: the key focus goes; a press on the logo
    // area (should its ghost be missing) asks for the about page.
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // The pointer over no control: the note display empties and a tool tip
    // on show goes.
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool IsMouseOnBackground() const { return m_bMouseOnBackground; }
    // The tool tip of (type, index) at the control's tool-tip point, when
    // the editor option asks for tool tips and the row shows one.
    void ShowToolTipFor(CTgxControl* control, int32_t type, int32_t index);

    // ---- the controls, for the page's commands and for tests
    // The control of (kind, row), or null.
    CTgxControl* GetControl(int32_t kind, int32_t index) const;
    CTgxPopupMenu* GetMenus() const { return m_pMenus; }

    // ---- input: menus, commands, resets and the played controls, which the
    // page's commands object carries out (VQ6LayerEditCommands.h)
    CVQ6EditCommands& Commands();
    void OnDataChanged(CTgxControl* control, const void* data) override;
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRightDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers) override;
    // Opens the program menu of a click on the program name once its time
    // has come (on the host's thread); true when it opened.
    bool RunDueMenu(uint32_t now);
    bool OnNotify(CTgxControl* control, int32_t code, int32_t index, void* data) override;
    // A right press on no control: the section copy and paste menus.
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Incoming MIDI shown on the keyboard and the wheels.
    void OnNoteOn(int32_t note, int32_t velocity) override;
    void OnNoteOff(int32_t note) override;
    void OnAllNotesOff() override;
    void OnPitchBend(int32_t value) override;
    void OnModulation(bool controller, int32_t value) override;
    std::unique_ptr<CVQ6EditCommands> m_pCommands;

    // The logical point lies on one of the two logos.
    static bool IsOnLogo(int32_t x, int32_t y);

protected:
    // A change reported by a control whose row has the special flag, and by
    // the wheels, the keyboard and the chord keyboard.
    virtual void OnSpecialValue(CTgxControl* control, int32_t kind, int32_t row, int32_t type, int32_t index,
                                int32_t value);
    // The handlers of the kinds whose changes are commands (buttons, the
    // program display, the wheels and keyboards, the category switch).
    void OnButtonValue(int32_t row, int32_t value);
    void OnEditTextSpecial(int32_t row, int32_t value);
    void OnWheelValue(int32_t row, int32_t value);
    void OnKeyboardValue(int32_t value);
    void OnChordKeyValue(int32_t value);
    void OnTextSwitchValue(int32_t value);

    bool CreateControls();
    void DestroyControls();
    // Reads every control's value back from the plugin and applies the
    // visibility rules (no drawing).
    void ReadBackControls();
    void ApplyVisibility();

    trov::z7163::CVQ6CtrlEditText* m_pEditTexts = nullptr;
    CVQ6CtrlKnob* m_pKnobs = nullptr;
    CVQ6CtrlSelectKnob* m_pSelectKnobs = nullptr;
    trov::z7163::CVQ6CtrlSwitch* m_pSwitches = nullptr;
    trov::z7163::CVQ6CtrlTextSwitch* m_pTextSwitches = nullptr;
    CVQ6CtrlSlideSwitch* m_pSlideSwitches = nullptr;
    trov::z7163::CVQ6CtrlButton* m_pButtons = nullptr;
    CVQ6CtrlLed* m_pLeds = nullptr;
    CVQ6CtrlGhost* m_pGhosts = nullptr;
    CTgxCtrlWheel* m_pWheels = nullptr;
    trov::z7163::CVQ6CtrlKeyboard* m_pKeyboards = nullptr;
    CVQ6CtrlChordMemoryKeyboard* m_pChordKeyboard = nullptr;
    // The page's popup menus (kEditMenuCount), made with the controls.
    CTgxPopupMenu* m_pMenus = nullptr;
    bool m_bMouseOnBackground = false;
    // What each button last reported: kButtonHeld from its press to its
    // release (the press-and-hold repetition reads it).
    int32_t m_aButtonState[23] = {};
};

}  // namespace VQ6
