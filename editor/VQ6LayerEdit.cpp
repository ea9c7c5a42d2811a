/*
 * Runs the main edit page: one array of controls per kind, built from the edit tables, kept in
 * step with the plugin's parameters and UI state, with user input routed back to parameter steps.
 * PrepareTables must run once before the controls are built, because SkinsOf reads the skin ids it
 * stores. Refresh tries the plugin's lock without waiting. It then draws the background and
 * labels, reads every value back into the controls and sets which groups are shown before it
 * unlocks and repaints the controls. OnProgramParamChanged and the other On...Changed methods
 * update single controls as the plugin reports changes. OnValueChanged sends edits back as steps,
 * and OnSpecialValue handles the controls whose rows ask for special handling.
 */
#include "editor/VQ6LayerEdit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/VQ6LayerEditCommands.h"
#include "editor/VQ6VstEditor.h"
#include "editor/edit_page_layout.h"
#include "editor/edit_page_tables.h"
#include "editor/keyboard_controls.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxBmp.h"
#include "framework/TgxCtrlWheel.h"
#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Records.h"
#include "plugin/VQ6SoundLibrary.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"
#include "values/param_value.h"

using trov::z7163::CVQ6CtrlButton;
using trov::z7163::CVQ6CtrlEditText;
using trov::z7163::CVQ6CtrlKeyboard;
using trov::z7163::CVQ6CtrlSwitch;
using trov::z7163::CVQ6CtrlTextSwitch;

namespace VQ6 {

namespace {

// Colour of the painted labels and of every edit-text field.
constexpr uint32_t kLabelColour = 0xFFC7DAEEu;
constexpr const char* kLabelFont = "Arial";
// Step of parameter 58 (key assign) that selects chord memory; it is also the first of the four
// key-assign switches.
constexpr int32_t kKeyAssignChordMemory = 0;
// Step of parameter 58 for which ReadBackControls turns on the keyboard's glide mode.
constexpr int32_t kKeyAssignOriginalPoly = 2;

// Half-open rectangle: with x = 10 and w = 5, columns 10..14 are inside and 15 is not.
bool Holds(const PanelArea& area, int32_t x, int32_t y)
{
    return x >= area.x && y >= area.y && x < area.x + area.w && y < area.y + area.h;
}

// Draws a skin picture at its place. A missing or zero-width bitmap is skipped; an opacity below 1
// blends it in.
void DrawPicture(CTgxOffscreenContext* ctx, const PanelPlace& place, float opacity = 1.0f)
{
    CTgxBmp* picture = SkinBitmap(place.skin);
    if (!picture || picture->GetWidth() <= 0)
        return;
    if (opacity >= 1.0f)
        ctx->DrawBitmap(place.x, place.y, picture->GetWidth(), picture->GetHeight(), picture, 0, 0);
    else
        ctx->DrawBitmapAlpha(place.x, place.y, picture->GetWidth(), picture->GetHeight(), picture, opacity, 0, 0);
}

// The skin ids of a kind's rows, once per process.
struct SkinArrays
{
    // One line per kind, in kKinds order. The line is kEditKnobCount wide, so no kind may have
    // more rows than that.
    int32_t ids[12][kEditKnobCount] = {};
    // The single font skin the text switches use for their labels.
    int32_t fonts[1] = {kSkinFontWhite};
};
SkinArrays& Skins()
{
    static SkinArrays arrays;
    return arrays;
}
// Set by PrepareTables so that the table fill happens only once per process.
bool g_tablesPrepared = false;

// The twelve kinds each loop walks. SkinsOf indexes the same arrays through KindOrdinal, so a
// kind's ordinal must be its position in this list.
constexpr int32_t kKinds[12] = {kCtlEditText, kCtlKnob,   kCtlSelectKnob, kCtlSwitch,     kCtlTextSwitch, kCtlSlideSwitch,
                                kCtlButton,   kCtlLed,    kCtlGhost,      kCtlWheel,      kCtlKeyboard,   kCtlChordMemory};

// An unknown kind gets an empty set of skin ids.
SkinIds SkinsOf(int32_t kind)
{
    const int32_t ordinal = KindOrdinal(kind);
    if (ordinal < 0)
        return {};
    return SkinIds(Skins().ids[ordinal], static_cast<size_t>(EditRowCount(kind)));
}

int32_t StepOf(CVQ6Vst* plugin, int32_t type, int32_t index)
{
    if (!plugin)
        return 0;
    if (type == kParamUiState)
        return plugin->GetUiState(index);
    return static_cast<int32_t>(std::lround(plugin->GetParam(type, index, true)));
}

// Destroys each control, frees the array and nulls the pointer, so a second call does nothing.
template <class Ctrl>
void DestroyArray(Ctrl*& array, int32_t count)
{
    if (!array)
        return;
    for (int32_t i = 0; i < count; ++i)
        array[i].Destroy();
    delete[] array;
    array = nullptr;
}

}  // namespace

CVQ6LayerEdit::CVQ6LayerEdit() = default;

CVQ6LayerEdit::~CVQ6LayerEdit()
{
    DestroyControls();
}

int32_t CVQ6LayerEdit::GetPageWidth() const
{
    return EditorLogicalWidth();
}

int32_t CVQ6LayerEdit::GetPageHeight() const
{
    return EditorLogicalHeight();
}

CTgxBmp* CVQ6LayerEdit::GetBackgroundBitmap() const
{
    return SkinBitmap(kSkinMainBackground);
}

// A click on either logo opens the about page (see OnLButtonDown).
bool CVQ6LayerEdit::IsOnLogo(int32_t x, int32_t y)
{
    return Holds(kEditPanelLogoArea, x, y) || Holds(kEditMakerLogoArea, x, y);
}

// ---------------------------------------------------------------- tables

void CVQ6LayerEdit::PrepareTables()
{
    // The skin ids are process-wide and so are filled once, whatever the number of pages.
    if (g_tablesPrepared)
        return;
    for (int32_t o = 0; o < 12; ++o)
        for (int32_t i = 0; i < EditRowCount(kKinds[o]); ++i)
            Skins().ids[o][i] = EditRowSkin(kKinds[o], i);
    g_tablesPrepared = true;
}

int32_t CVQ6LayerEdit::GetControlKindForParam(int32_t type, int32_t index) const
{
    return EditControlForParam(type, index).kind;
}

int32_t CVQ6LayerEdit::GetControlIndexForParam(int32_t type, int32_t index) const
{
    return EditControlForParam(type, index).index;
}

int32_t CVQ6LayerEdit::GetParamType(int32_t kind, int32_t index) const
{
    const ControlRow* row = EditRowHeader(kind, index);
    return row ? row->type : -1;
}

int32_t CVQ6LayerEdit::GetParamIndex(int32_t kind, int32_t index) const
{
    const ControlRow* row = EditRowHeader(kind, index);
    return row ? row->index : -1;
}

// The two MG "times" knobs take their tooltip from parameters 44 and 50 rather than from their own
// row.
int32_t CVQ6LayerEdit::GetToolTipParamIndex(int32_t kind, int32_t index) const
{
    if (kind == kCtlKnob && index == kKnobMg1Times)
        return 44;
    if (kind == kCtlKnob && index == kKnobMg2Times)
        return 50;
    return GetParamIndex(kind, index);
}

bool CVQ6LayerEdit::GetToolTipPoint(int32_t kind, int32_t index, int32_t* x, int32_t* y) const
{
    const ControlRow* row = EditRowHeader(kind, index);
    // Fails on an unknown control or null outputs, leaving them unwritten.
    if (!row || !x || !y)
        return false;
    *x = row->toolTipX;
    *y = row->toolTipY;
    return true;
}

bool CVQ6LayerEdit::GetMenuPoint(int32_t kind, int32_t index, int32_t* x, int32_t* y) const
{
    // Only these five kinds have menu points; every other kind returns false.
    if (kind != kCtlButton && kind != kCtlEditText && kind != kCtlGhost && kind != kCtlSwitch &&
        kind != kCtlTextSwitch)
        return false;
    const ControlRow* row = EditRowHeader(kind, index);
    if (!row || !x || !y)
        return false;
    *x = row->menuX;
    *y = row->menuY;
    return true;
}

int32_t CVQ6LayerEdit::GetMenuIndex(int32_t kind, int32_t index) const
{
    const ControlRow* row = EditRowHeader(kind, index);
    return row ? row->menuIndex : -1;
}

bool CVQ6LayerEdit::HasMenu(int32_t kind, int32_t index) const
{
    // A menu index of -1 in the row means no menu.
    return GetMenuIndex(kind, index) != -1;
}

int32_t CVQ6LayerEdit::GetResetType(int32_t kind, int32_t index) const
{
    const ControlRow* row = EditRowHeader(kind, index);
    return row ? row->resetType : -1;
}

int32_t CVQ6LayerEdit::GetDisplayFormat(int32_t kind, int32_t index) const
{
    // Formats, zero padding and refresh skipping exist only for edit texts; other kinds get -1 or
    // false.
    if (kind != kCtlEditText || index < 0 || index >= kEditTextCount)
        return -1;
    return EditTextRows()[static_cast<size_t>(index)].format;
}

bool CVQ6LayerEdit::IsZeroPadded(int32_t kind, int32_t index) const
{
    if (kind != kCtlEditText || index < 0 || index >= kEditTextCount)
        return false;
    return EditTextRows()[static_cast<size_t>(index)].zeroPadded != 0;
}

bool CVQ6LayerEdit::IsSkippedByRefresh(int32_t kind, int32_t index) const
{
    if (kind != kCtlEditText || index < 0 || index >= kEditTextCount)
        return false;
    return EditTextRows()[static_cast<size_t>(index)].skipRefresh != 0;
}

namespace {

// The fixed answers of the kinds without a header row.
bool IsHeaderless(int32_t kind)
{
    // These kinds have no header row, so the row queries below answer true for them directly.
    return kind == kCtlWheel || kind == kCtlKeyboard || kind == kCtlChordMemory;
}

}  // namespace

bool CVQ6LayerEdit::IsAssignable(int32_t kind, int32_t index) const
{
    if (IsHeaderless(kind))
        return true;
    const ControlRow* row = EditRowHeader(kind, index);
    return row && row->assignable;
}

bool CVQ6LayerEdit::IsEditable(int32_t kind, int32_t index) const
{
    if (IsHeaderless(kind))
        return true;
    const ControlRow* row = EditRowHeader(kind, index);
    // A control without a header row counts as editable.
    return row ? row->editable != 0 : true;
}

bool CVQ6LayerEdit::ShowsToolTip(int32_t kind, int32_t index) const
{
    const ControlRow* row = EditRowHeader(kind, index);
    return row && row->toolTip;
}

bool CVQ6LayerEdit::TakesKeyFocus(int32_t kind, int32_t index) const
{
    if (IsHeaderless(kind))
        return true;
    const ControlRow* row = EditRowHeader(kind, index);
    return row && row->keyFocus;
}

bool CVQ6LayerEdit::HasSpecialHandler(int32_t kind, int32_t index) const
{
    if (IsHeaderless(kind))
        return true;
    const ControlRow* row = EditRowHeader(kind, index);
    return row && row->special;
}

int32_t CVQ6LayerEdit::GetMenuMode(int32_t menuIndex) const
{
    // Every menu the page builds has mode 1; any other index gets -1.
    return menuIndex >= 0 && menuIndex < kEditMenuCount ? 1 : -1;
}

CTgxControl* CVQ6LayerEdit::GetControl(int32_t kind, int32_t index) const
{
    // The index is checked against the kind's row count before any array is touched; an array that
    // is not built gives null.
    if (index < 0 || index >= EditRowCount(kind))
        return nullptr;
    switch (kind)
    {
    case kCtlEditText: return m_pEditTexts ? &m_pEditTexts[index] : nullptr;
    case kCtlKnob: return m_pKnobs ? &m_pKnobs[index] : nullptr;
    case kCtlSelectKnob: return m_pSelectKnobs ? &m_pSelectKnobs[index] : nullptr;
    case kCtlSwitch: return m_pSwitches ? &m_pSwitches[index] : nullptr;
    case kCtlTextSwitch: return m_pTextSwitches ? &m_pTextSwitches[index] : nullptr;
    case kCtlSlideSwitch: return m_pSlideSwitches ? &m_pSlideSwitches[index] : nullptr;
    case kCtlButton: return m_pButtons ? &m_pButtons[index] : nullptr;
    case kCtlLed: return m_pLeds ? &m_pLeds[index] : nullptr;
    case kCtlGhost: return m_pGhosts ? &m_pGhosts[index] : nullptr;
    case kCtlWheel: return m_pWheels ? &m_pWheels[index] : nullptr;
    case kCtlKeyboard: return m_pKeyboards ? &m_pKeyboards[index] : nullptr;
    case kCtlChordMemory: return m_pChordKeyboard ? &m_pChordKeyboard[index] : nullptr;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- building

bool CVQ6LayerEdit::OnCreate()
{
    // The base builds the menus first; if the controls fail, both are taken down again and the
    // page reports failure.
    if (!CVQ6LayerBase::OnCreate())
        return false;
    if (!CreateControls())
    {
        TgxTrace("CVQ6LayerEdit::OnCreate - %s", "the controls could not be created");
        DestroyControls();
        CVQ6LayerBase::OnDestroy();
        return false;
    }
    return true;
}

bool CVQ6LayerEdit::CreateControls()
{
    // The && chain stops at the first kind that fails. The arrays built so far stay, so
    // DestroyControls frees them.
    const bool built =
        CreateEditTexts(m_pEditTexts, EditTextRows().data(), {}, kEditTextCount, kCtlEditText) &&
        CreateKnobs(m_pKnobs, EditKnobRows().data(), SkinsOf(kCtlKnob), kEditKnobCount, kCtlKnob) &&
        CreateSelectKnobs(m_pSelectKnobs, EditSelectKnobRows().data(), SkinsOf(kCtlSelectKnob), kEditSelectKnobCount,
                          kCtlSelectKnob) &&
        CreateSwitches(m_pSwitches, EditSwitchRows().data(), SkinsOf(kCtlSwitch), kEditSwitchCount, kCtlSwitch) &&
        CreateTextSwitches(m_pTextSwitches, EditTextSwitchRows().data(), SkinsOf(kCtlTextSwitch),
                           SkinIds(Skins().fonts, 1), kEditTextSwitchCount, kCtlTextSwitch) &&
        CreateSlideSwitches(m_pSlideSwitches, EditSlideSwitchRows().data(), SkinsOf(kCtlSlideSwitch),
                            kEditSlideSwitchCount, kCtlSlideSwitch) &&
        CreateButtons(m_pButtons, EditButtonRows().data(), SkinsOf(kCtlButton), kEditButtonCount, kCtlButton) &&
        CreateLeds(m_pLeds, EditLedRows().data(), SkinsOf(kCtlLed), kEditLedCount, kCtlLed) &&
        CreateGhosts(m_pGhosts, EditGhostRows().data(), kEditGhostCount, kCtlGhost) &&
        CreateWheels(m_pWheels, EditWheelBlocks().data(), SkinsOf(kCtlWheel), kEditWheelCount, kCtlWheel) &&
        CreateKeyboards(m_pKeyboards, &EditKeyboardBlock(), SkinsOf(kCtlKeyboard), kEditKeyboardCount,
                        kCtlKeyboard) &&
        CreateChordMemoryKeyboard(m_pChordKeyboard, &EditChordKeyboardBlock(), SkinsOf(kCtlChordMemory),
                                  kEditChordKeyboardCount, kCtlChordMemory);
    // The edit commands build the page's menus into m_pMenus only after every control exists.
    if (!built || !Commands().BuildMenus(m_pMenus))
        return false;
    // Every edit text gets the label font and colour, so this must run after CreateEditTexts.
    for (int32_t i = 0; i < kEditTextCount; ++i)
    {
        m_pEditTexts[i].m_fontName = kLabelFont;
        m_pEditTexts[i].m_textColour = kLabelColour;
    }
    // The program name and the modified mark stand taller than the fields.
    m_pEditTexts[kTextProgramName].m_iGlyphHeight = 16;
    m_pEditTexts[kTextModified].m_iGlyphHeight = 16;
    // The first text switch is the category line; a click on it does not take key focus.
    m_pTextSwitches[0].m_labelFont = kLabelFont;
    m_pTextSwitches[0].m_fLabelSize = 19.0f;
    m_pTextSwitches[0].m_bKeyFocusOnClick = false;
    return true;
}

void CVQ6LayerEdit::DestroyControls()
{
    DestroyArray(m_pEditTexts, kEditTextCount);
    DestroyArray(m_pKnobs, kEditKnobCount);
    DestroyArray(m_pSelectKnobs, kEditSelectKnobCount);
    DestroyArray(m_pSwitches, kEditSwitchCount);
    DestroyArray(m_pTextSwitches, kEditTextSwitchCount);
    DestroyArray(m_pSlideSwitches, kEditSlideSwitchCount);
    DestroyArray(m_pButtons, kEditButtonCount);
    DestroyArray(m_pLeds, kEditLedCount);
    DestroyArray(m_pGhosts, kEditGhostCount);
    DestroyArray(m_pWheels, kEditWheelCount);
    DestroyArray(m_pKeyboards, kEditKeyboardCount);
    DestroyArray(m_pChordKeyboard, kEditChordKeyboardCount);
    // Detaches the command object from the menus before they are freed.
    if (m_pCommands)
        m_pCommands->UseMenus(nullptr);
    DestroyMenuArray(m_pMenus, kEditMenuCount);
}

bool CVQ6LayerEdit::OnDestroy()
{
    // Leaves file mode, so a later page does not open still in it.
    if (m_pPlugin && m_pPlugin->GetUiState(kUiFileMode) != 0)
        m_pPlugin->SetUiState(kUiFileMode, 0, false);
    // Marks the page busy before its controls are destroyed.
    m_bBusy = true;
    DestroyControls();
    return CVQ6LayerBase::OnDestroy();
}

// ---------------------------------------------------------------- values from elsewhere

void CVQ6LayerEdit::OnProgramParamChanged(int32_t type, int32_t index, int32_t step, bool redraw)
{
    // Finds the control that shows this parameter and updates it; a parameter with no control here
    // is ignored.
    const ParamControl at = EditControlForParam(type, index);
    CTgxControl* control = GetControl(at.kind, at.index);
    if (!control)
        return;
    switch (at.kind)
    {
    case kCtlEditText:
        // The riff field is formatted first and then set with a redraw; other fields take the
        // value silently and redraw while formatting.
        if (at.index == kTextRiff)
        {
            FormatValue(control, step, false);
            control->SetValue(step, true);
        }
        else
        {
            control->SetValue(step, false);
            FormatValue(control, step, redraw);
        }
        break;
    case kCtlKnob:
    case kCtlSelectKnob:
    case kCtlSlideSwitch: control->SetValue(step, redraw); break;
    case kCtlLed:
        // A tempo-sync change switches other controls (MG knobs, base notes), so every layer is
        // updated.
        if (at.index == kLedMg1TempoSync || at.index == kLedMg2TempoSync)
        {
            control->SetValue(step, redraw);
            if (m_pEditor)
                m_pEditor->UpdateAllLayers(false);
        }
        else if (at.index == kLedPatchA || at.index == kLedPatchB)
        {
            // The two patch lamps act as a pair: step 0 lights A and step 1 lights B.
            m_pLeds[kLedPatchA].SetValue(step == 0 ? 1 : 0, redraw);
            m_pLeds[kLedPatchB].SetValue(step == 1 ? 1 : 0, redraw);
            if (m_pEditor)
                m_pEditor->UpdateAllLayers(false);
        }
        else
            control->SetValue(step, redraw);
        break;
    case kCtlSwitch:
        if (!HasSpecialHandler(at.kind, at.index))
        {
            control->SetValue(step, redraw);
            break;
        }
        // The four key-assign switches are a radio group: step 2 lights the third switch and
        // clears the rest.
        if (at.index >= kSwitchKeyAssignFirst && at.index < kSwitchKeyAssignFirst + 4)
        {
            for (int32_t k = 0; k < 4; ++k)
                m_pSwitches[kSwitchKeyAssignFirst + k].SetValue(k == step ? 1 : 0, redraw);
            // Leaving chord memory while the chord edit is open closes the edit and reverts the
            // chord.
            if (step != kKeyAssignChordMemory && m_pPlugin && m_pPlugin->GetUiState(kUiChordMemoryEdit) != 0)
            {
                m_pPlugin->SetUiState(kUiChordMemoryEdit, 0, true);
                m_pPlugin->RevertChordMemory();
            }
        }
        else
            control->SetValue(step, redraw);
        // Special switches change what other controls show, so the page updates after each one.
        Update(false);
        break;
    default: break;
    }
}

void CVQ6LayerEdit::OnUiStateChanged(int32_t row, int32_t, bool)
{
    const ParamControl at = EditControlForParam(kParamUiState, row);
    // Only UI states shown by buttons need an update here.
    if (at.kind == kCtlButton)
        Update(false);
}

void CVQ6LayerEdit::OnProgramNameChanged(const char* text, bool redraw)
{
    if (m_pEditTexts && text)
        m_pEditTexts[kTextProgramName].SetText(text, redraw);
}

void CVQ6LayerEdit::OnModifiedChanged(bool modified, bool redraw)
{
    if (m_pEditTexts)
        m_pEditTexts[kTextModified].SetText(modified ? "*" : " ", redraw);
}

void CVQ6LayerEdit::OnProgramInfoText1Changed(const char* text, bool redraw)
{
    if (m_pEditTexts && text)
        m_pEditTexts[kTextInfo1].SetText(text, redraw);
}

void CVQ6LayerEdit::OnProgramTagChanged(int32_t, bool redraw)
{
    if (!m_pPlugin || !m_pEditTexts || !m_pTextSwitches)
        return;
    // The tag name fills the category line and the second info field.
    char name[CVQ6Vst::kTagNameSize] = {};
    m_pPlugin->GetCurrentTagName(name);
    char text[CVQ6Vst::kTagNameSize + 16];
    std::snprintf(text, sizeof text, "Category : %s", name);
    m_pTextSwitches[0].SetText(text, redraw);
    m_pEditTexts[kTextInfo2].SetText(name, redraw);
}

void CVQ6LayerEdit::OnCategoryNameChanged(int32_t n, const char* text, bool redraw)
{
    // Only a new name for the current program's tag changes the category line.
    if (!m_pPlugin || !m_pTextSwitches || !text || m_pPlugin->GetProgramTag(-1, -1) != n)
        return;
    char label[96];
    std::snprintf(label, sizeof label, "Category : %s", text);
    m_pTextSwitches[0].SetText(label, redraw);
}

void CVQ6LayerEdit::OnCategoryFilterChanged(int32_t value, bool redraw)
{
    if (!m_pButtons || !m_pTextSwitches)
        return;
    // The filter button and the category line show the same on/off state.
    m_pButtons[kButtonCategoryFilter].SetValue(value ? 1 : 0, redraw);
    m_pTextSwitches[0].SetValue(value ? 1 : 0, redraw);
    Update(false);
}

void CVQ6LayerEdit::OnFileDialogClosed()
{
    if (!m_pButtons)
        return;
    // Both file buttons drop back to off once the dialog is closed.
    m_pButtons[kButtonLoad].SetValue(0, true);
    m_pButtons[kButtonSave].SetValue(0, true);
}

void CVQ6LayerEdit::OnBrowserStateChanged(bool open)
{
    if (m_pButtons)
        m_pButtons[kButtonBrowser].SetValue(open ? 1 : 0, true);
}

void CVQ6LayerEdit::EnableKeyFocus()
{
    for (int32_t o = 0; o < 12; ++o)
        for (int32_t i = 0; i < EditRowCount(kKinds[o]); ++i)
            if (CTgxControl* c = GetControl(kKinds[o], i); c && TakesKeyFocus(kKinds[o], i))
                c->m_bKeyFocusOnClick = true;
}

void CVQ6LayerEdit::DisableKeyFocus()
{
    for (int32_t o = 0; o < 12; ++o)
        for (int32_t i = 0; i < EditRowCount(kKinds[o]); ++i)
            if (CTgxControl* c = GetControl(kKinds[o], i))
                c->m_bKeyFocusOnClick = false;
}

// ---------------------------------------------------------------- idle

void CVQ6LayerEdit::OnIdle(int32_t elapsedMs)
{
    HideToolTipWhenMouseOutside();
    if (!m_pLeds || !m_pPlugin)
        return;
    // The window composes the union of what changed in one piece. The lamps
    // change while notes and the MGs run, far from the control an automation
    // moves: each group is presented on its own, so that a tick never
    // composes the panel between them.
    auto present = [this] {
        if (CTgxWindow* window = GetWindow())
            window->FlushDirtyRects();
    };
    for (int32_t i = 0; i < kEditButtonCount; ++i)
    {
        // Buttons are ticked first so that a held Next or Previous can repeat.
        m_pButtons[i].Tick(elapsedMs);
        // A button held down by the mouse reports nothing until its release.
        const int32_t state = m_pButtons[i].IsPressed() ? kButtonHeld : m_aButtonState[i];
        if (IsButtonRepeatDue(state, i) && (i == kButtonNext || i == kButtonPrevious))
            OnButtonValue(i, kButtonHeld);
    }
    for (int32_t o = 0; o < 12; ++o)
    {
        if (kKinds[o] == kCtlButton || kKinds[o] == kCtlGhost)
            continue;
        for (int32_t i = 0; i < EditRowCount(kKinds[o]); ++i)
            if (CTgxControl* c = GetControl(kKinds[o], i); c && !(kKinds[o] == kCtlLed && i <= kLedMg2Meter))
                c->Tick(elapsedMs);
    }
    present();

    // The MG meters: the level in 8 frames, in the second colour while the
    // MG follows the tempo.
    if (brevilon::tonegen::CVQ6TG* tg = m_pPlugin->GetToneGenerator())
    {
        const float levels[2] = {tg->GetMg1Level(), tg->GetMg2Level()};
        const int32_t syncs[2] = {kLedMg1TempoSync, kLedMg2TempoSync};
        for (int32_t m = 0; m < 2; ++m)
        {
            // A level that is NaN or infinite shows as 0.
            const float level = std::isfinite(levels[m]) ? levels[m] : 0.0f;
            // Tempo sync as its lamp shows it (the page's copy of the value).
            const int32_t frame = trov::z7163::Quantize(level, 8, 0) +
                                  8 * (m_pLeds[syncs[m]].GetValue() != 0 ? 1 : 0);
            // The frame is set only when it changes, so an unchanged meter is not drawn again.
            if (m_pLeds[kLedMg1Meter + m].GetValue() != frame)
                m_pLeds[kLedMg1Meter + m].SetValue(frame, true);
            m_pLeds[kLedMg1Meter + m].Tick(elapsedMs);
        }
    }
    present();

    // The voice lamps (the editor presents what is left after the pages).
    for (int32_t v = 0; v < 4; ++v)
    {
        // Lamps 0..3 show the activity of the four voices.
        m_pLeds[v].SetValue(m_pPlugin->GetVoiceActivity(v), true);
        m_pLeds[v].Tick(elapsedMs);
    }
}

// ---------------------------------------------------------------- painting

void CVQ6LayerEdit::Refresh()
{
    CTgxOffscreenContext* ctx = GetImage();
    if (!ctx)
        return;
    // The values are read under the plugin's lock, taken without waiting: a
    // block or a host's edit on another thread holds it for a moment, and
    // the next tick tries again.
    CTgxMutex* mutex = m_pPlugin ? &m_pPlugin->InstanceMutex() : nullptr;
    // A zero wait: if the lock is taken, the refresh is marked pending and given up.
    if (mutex && !mutex->TryLockFor(0))
    {
        m_bRefreshPending = true;
        return;
    }
    // Without a plugin only the background and the two effect pictures are drawn.
    ctx->ClearRect(0, 0, GetWidth(), GetHeight());
    if (CTgxBmp* background = GetBackgroundBitmap(); background && background->GetWidth() > 0)
        ctx->DrawBitmap(0, 0, background->GetWidth(), background->GetHeight(), background, 0, 0);
    DrawPicture(ctx, kEditEffect1Place);
    DrawPicture(ctx, kEditEffect2Place);
    if (!mutex)
        return;
    DrawLabels(GetImage());
    ReadBackControls();
    ApplyVisibility();
    mutex->Unlock();
    // The picture under the controls is new. A control hidden since the last
    // paint does its pending erase first, over the new picture, so that it
    // cannot wipe a shown control in its place later (the two banks of
    // routings share their fields); then every shown control draws again.
    for (bool shown : {false, true})
        for (int32_t o = 0; o < 12; ++o)
            for (int32_t i = 0; i < EditRowCount(kKinds[o]); ++i)
                if (CTgxControl* c = GetControl(kKinds[o], i); c && c->IsVisible() == shown)
                    c->Refresh(shown, false);
}

void CVQ6LayerEdit::DrawLabels(CTgxOffscreenContext* ctx)
{
    // Needs the plugin; Refresh calls it only after taking the plugin's lock.
    const int32_t mode = m_pPlugin->GetUiState(kUiMode);
    const bool chordEdit = m_pPlugin->GetUiState(kUiChordMemoryEdit) != 0;
    const bool fileMode = m_pPlugin->GetUiState(kUiFileMode) != 0;
    const bool riffEdit = m_pPlugin->GetUiState(kUiAuditionRiffEdit) != 0;
    const bool infoEdit = m_pPlugin->GetUiState(kUiProgramInfoEdit) != 0;
    // Title size 16 and label size 12.8.
    const float title = 0.8f * 20.0f;
    const float label = 0.8f * 16.0f;
    // The global page wins over chord edit, which wins over the plain title.
    const char* titleText = mode == 1 ? "Global" : (chordEdit ? "Chord Edit" : "Main Edit");
    ctx->DrawTextAt(200.0f, 887.0f, titleText, kLabelFont, title, kLabelColour);
    // The suffix follows the title, closer in after the shorter "Global".
    const float after = mode == 1 ? 276.0f : 320.0f;
    // "(File)" takes the suffix place before "(Write)".
    if (fileMode)
        ctx->DrawTextAt(after, 887.0f, "(File)", kLabelFont, title, kLabelColour);
    else if (m_pPlugin->GetUiState(kUiBrowser) == 1)
        ctx->DrawTextAt(after, 887.0f, "(Write)", kLabelFont, title, kLabelColour);
    // The riff fields and the info fields share a place; the riff wins.
    if (riffEdit && !fileMode && !chordEdit)
    {
        ctx->DrawTextAt(196.0f, 985.0f, "Audition Riff :", kLabelFont, label, kLabelColour);
        ctx->DrawTextAt(196.0f, 1009.0f, "Transpose :", kLabelFont, label, kLabelColour);
    }
    else if (infoEdit && !fileMode && !chordEdit)
    {
        ctx->DrawTextAt(196.0f, 986.0f, "Author :", kLabelFont, label, kLabelColour);
        ctx->DrawTextAt(196.0f, 1010.0f, "Type :", kLabelFont, label, kLabelColour);
    }
    if (chordEdit)
        ctx->DrawTextAt(196.0f, 1004.0f, "OCTAVE", kLabelFont, label, kLabelColour);
    // Each scale-times picture is drawn at 0.8 opacity when its MG's parameter (46 or 52) is on,
    // and at 0.25 otherwise.
    for (int32_t m = 0; m < 2; ++m)
        DrawPicture(ctx, kEditScaleTimesPlaces[m],
                    StepOf(m_pPlugin, kParamProgram, m == 0 ? 46 : 52) != 0 ? 0.8f : 0.25f);
    PanelPlace numbers = kEditVirtualPatchNumbersPlace;
    // Bank B swaps in the picture of the numbers 5 to 8.
    if (StepOf(m_pPlugin, kParamExtra, 0) == 1)
        numbers.skin = kSkinVirtualPatch5678;
    DrawPicture(ctx, numbers);
    // While parameter 62 is on, the hold area is drawn dimmed.
    if (StepOf(m_pPlugin, kParamProgram, 62) != 0)
        DrawPicture(ctx, kEditDisabledHoldPlace, 0.25f);
}

// Copies every value from the plugin into the controls without redrawing; Refresh repaints
// afterwards.
void CVQ6LayerEdit::ReadBackControls()
{
    if (!m_pKnobs)
        return;
    CVQ6Vst* plugin = m_pPlugin;
    for (int32_t i = 0; i < kEditKnobCount; ++i)
        m_pKnobs[i].SetValue(StepOf(plugin, kParamProgram, EditKnobRows()[i].index), false);
    for (int32_t i = 0; i < kEditSelectKnobCount; ++i)
        m_pSelectKnobs[i].SetValue(StepOf(plugin, kParamProgram, EditSelectKnobRows()[i].index), false);
    for (int32_t i = 0; i < kEditSlideSwitchCount; ++i)
        m_pSlideSwitches[i].SetValue(StepOf(plugin, kParamProgram, EditSlideSwitchRows()[i].index), false);
    // LEDs from 6 on read their parameters; the first six are driven by OnIdle. The patch lamps
    // come from the bank instead.
    for (int32_t i = 6; i < kEditLedCount; ++i)
    {
        if (i == kLedPatchA || i == kLedPatchB)
            continue;
        m_pLeds[i].SetValue(StepOf(plugin, kParamProgram, EditLedRows()[i].index), false);
    }
    const int32_t bank = StepOf(plugin, kParamExtra, 0);
    m_pLeds[kLedPatchA].SetValue(bank == 0 ? 1 : 0, false);
    m_pLeds[kLedPatchB].SetValue(bank == 1 ? 1 : 0, false);

    const int32_t keyAssign = StepOf(plugin, kParamProgram, 58);
    const bool arp = StepOf(plugin, kParamProgram, 62) != 0;
    for (int32_t i = 0; i < kEditSwitchCount; ++i)
    {
        // Parameter 58 lights one switch of the key-assign group; every other switch reads its own
        // parameter.
        if (i >= kSwitchKeyAssignFirst && i < kSwitchKeyAssignFirst + 4)
            m_pSwitches[i].SetValue(i - kSwitchKeyAssignFirst == keyAssign ? 1 : 0, false);
        else
            m_pSwitches[i].SetValue(StepOf(plugin, kParamProgram, EditSwitchRows()[i].index), false);
    }
    // The hold switch is disabled while parameter 62 is on.
    SetControlEnabled(&m_pSwitches[kSwitchKeyAssignHold], !arp, false);

    m_pTextSwitches[0].SetValue(plugin->GetEditorPage() ? 1 : 0, false);
    OnProgramTagChanged(-1, false);

    for (int32_t i = 0; i < kEditTextCount; ++i)
    {
        const EditTextRow& row = EditTextRows()[static_cast<size_t>(i)];
        CVQ6CtrlEditText& text = m_pEditTexts[i];
        if (row.type == kParamProgram || row.type == kParamExtra)
        {
            const int32_t step = StepOf(plugin, row.type, row.index);
            text.SetValue(step, false);
            FormatValue(&text, step, false);
        }
    }
    // The program field: the current sound's name over its number; its range
    // ends at the last sound of the library.
    char name[64] = {};
    plugin->GetSoundName(0, 0, name, true);
    CVQ6CtrlEditText& program = m_pEditTexts[kTextProgramName];
    const trov::z7163::SoundDatasource* list = plugin->GetSoundList();
    // Without a sound list the range assumes 128 sounds (max 127); a list with no sounds gives a
    // max of 0.
    const int32_t sounds = list ? list->GetSoundCount() : 128;
    program.SetMin(0, false);
    program.SetMax(sounds > 0 ? sounds - 1 : 0, false);
    program.SetValue(plugin->GetCurrentSound(), false);
    program.SetText(name, false);
    m_pEditTexts[kTextModified].SetText(plugin->IsModified() ? "*" : " ", false);
    char info[128] = {};
    plugin->GetProgramInfoText1(info);
    m_pEditTexts[kTextInfo1].SetText(info, false);
    // The note field starts empty; OnMouseMove clears it again whenever it holds text.
    m_pEditTexts[kTextNote].SetText("", false);

    const int32_t mode = plugin->GetUiState(kUiMode);
    m_pButtons[kButtonEdit].SetValue(mode == 0 ? 1 : 0, false);
    m_pButtons[kButtonGlobal].SetValue(mode == 1 ? 1 : 0, false);
    // The browser button is lit for any browser state except -1.
    m_pButtons[kButtonBrowser].SetValue(plugin->GetUiState(kUiBrowser) != -1 ? 1 : 0, false);
    m_pButtons[kButtonCompare].SetValue(plugin->GetUiState(kUiCompare) ? 1 : 0, false);
    m_pButtons[kButtonAudition].SetValue(plugin->GetUiState(kUiAudition) ? 1 : 0, false);
    m_pButtons[kButtonFileMode].SetValue(plugin->GetUiState(kUiFileMode) ? 1 : 0, false);
    m_pButtons[kButtonLoad].SetValue(0, false);
    m_pButtons[kButtonSave].SetValue(0, false);
    m_pButtons[kButtonProgramInfo].SetValue(plugin->GetUiState(kUiProgramInfoEdit) ? 1 : 0, false);
    m_pButtons[kButtonCategoryFilter].SetValue(plugin->GetEditorPage() ? 1 : 0, false);

    if (plugin->GetUiState(kUiChordMemoryEdit) != 0)
    {
        if (const uint8_t* chord = plugin->GetChordMemoryRecord())
            for (int32_t n = 0; n < 128; ++n)
                if (m_pChordKeyboard->IsNoteOn(n) != (chord[n] != 0))
                    m_pChordKeyboard->ToggleNote(n, false);
    }
    m_pKeyboards[0].m_iGlideMode = keyAssign == kKeyAssignOriginalPoly ? 1 : 0;
}

void CVQ6LayerEdit::ApplyVisibility()
{
    if (!m_pKnobs)
        return;
    CVQ6Vst* plugin = m_pPlugin;
    // Chord edit, file mode, riff edit and info edit decide which groups share the lower panel.
    const bool chordEdit = plugin->GetUiState(kUiChordMemoryEdit) != 0;
    const bool fileMode = plugin->GetUiState(kUiFileMode) != 0;
    const bool riffEdit = plugin->GetUiState(kUiAuditionRiffEdit) != 0;
    const bool infoEdit = plugin->GetUiState(kUiProgramInfoEdit) != 0;
    const bool chordMode = StepOf(plugin, kParamProgram, 58) == kKeyAssignChordMemory;

    for (int32_t m = 0; m < 2; ++m)
    {
        const bool sync = StepOf(plugin, kParamProgram, m == 0 ? 46 : 52) != 0;
        // With tempo sync the times knob takes the frequency knob's place, and the base-note field
        // is enabled.
        SetControlVisible(&m_pKnobs[kKnobMg1Frequency + m], !sync, false);
        SetControlVisible(&m_pKnobs[kKnobMg1Times + m], sync, false);
        SetControlEnabled(&m_pEditTexts[kTextMg1BaseNote + m], sync, false);
    }
    const bool bankB = StepOf(plugin, kParamExtra, 0) == 1;
    for (int32_t i = 0; i < 12; ++i)
    {
        // The first 12 patch fields belong to bank A and the next 12 to bank B; they share places,
        // so exactly one set shows.
        SetControlVisible(&m_pEditTexts[kTextFirstPatchRow + i], !bankB, false);
        SetControlVisible(&m_pEditTexts[kTextFirstPatchRow + 12 + i], bankB, false);
    }
    SetControlVisible(&m_pButtons[kButtonUtility], !chordEdit, false);
    SetControlEnabled(&m_pButtons[kButtonCompare], !chordEdit, false);
    SetControlEnabled(&m_pButtons[kButtonFileMode], !chordEdit, false);
    SetControlEnabled(&m_pButtons[kButtonWrite], !chordEdit, false);
    for (int32_t b : {kButtonLoad, kButtonSave, kButtonFileCancel})
        SetControlVisible(&m_pButtons[b], fileMode && !chordEdit, false);
    const bool riff = riffEdit && !chordEdit && !fileMode;
    for (CTgxControl* c : {static_cast<CTgxControl*>(&m_pEditTexts[kTextRiff]),
                           static_cast<CTgxControl*>(&m_pEditTexts[kTextTranspose]),
                           static_cast<CTgxControl*>(&m_pButtons[kButtonRiffNext]),
                           static_cast<CTgxControl*>(&m_pButtons[kButtonRiffPrevious])})
        SetControlVisible(c, riff, false);
    // The info fields lie where the riff fields do: shown only without them.
    const bool info = infoEdit && !fileMode && !chordEdit && !riff;
    SetControlVisible(&m_pEditTexts[kTextInfo1], info, false);
    SetControlVisible(&m_pEditTexts[kTextInfo2], info, false);

    // The chord controls show only while the chord edit is open and key assign is chord memory.
    const bool chord = chordEdit && chordMode;
    SetControlVisible(&m_pEditTexts[kTextNote], chord, false);
    for (int32_t b = kButtonChordOk; b <= kButtonOctaveDown; ++b)
        SetControlVisible(&m_pButtons[b], chord, false);
    SetControlVisible(&m_pChordKeyboard[0], chord, false);
    SetControlVisible(&m_pTextSwitches[0], !chord, false);
    SetControlVisible(&m_pButtons[kButtonChordEdit], !chord, false);
    SetControlVisible(&m_pButtons[kButtonNext], !chord && !riff, false);
    SetControlVisible(&m_pButtons[kButtonPrevious], !chord && !riff, false);
    SetControlVisible(&m_pEditTexts[kTextProgramName], !chord, false);
    SetControlVisible(&m_pEditTexts[kTextModified], !chord, false);
    SetControlVisible(&m_pButtons[kButtonProgramInfo], !chord, false);
    SetControlVisible(&m_pButtons[kButtonCategoryFilter], !chord, false);
    // Chord edit can be opened only in chord-memory mode and while it is not already open.
    SetControlEnabled(&m_pButtons[kButtonChordEdit], !chordEdit && chordMode, false);
}

// ---------------------------------------------------------------- input

void CVQ6LayerEdit::OnValueChanged(CTgxControl* control, int32_t value)
{
    if (!control || !m_pPlugin)
        return;
    const int32_t kind = control->m_iKind;
    const int32_t row = control->m_iIndex;
    // Non-editable controls send nothing to the plugin.
    if (!IsEditable(kind, row))
        return;
    const int32_t type = GetParamType(kind, row);
    const int32_t index = GetParamIndex(kind, row);
    if (kind == kCtlButton && row >= 0 && row < kEditButtonCount)
        m_aButtonState[row] = (value & kTgxPressBit) ? kButtonHeld : value;
    if (HasSpecialHandler(kind, row))
    {
        OnSpecialValue(control, kind, row, type, index, value);
    }
    else if (kind == kCtlLed || kind == kCtlSwitch)
    {
        // A toggle, on the press only.
        if ((value & kTgxPressBit) == 0)
            return;
        // A toggle sends the opposite of the control's current value (1 becomes 0).
        m_pPlugin->SetParamStep(type, index, control->GetValue() ^ 1, false);
    }
    else
    {
        m_pPlugin->SetParamStep(type, index, value, false);
    }
    // Every accepted edit can show a tooltip for its parameter.
    ShowToolTipFor(control, type, index);
}

void CVQ6LayerEdit::OnSpecialValue(CTgxControl* control, int32_t kind, int32_t row, int32_t, int32_t index,
                                   int32_t value)
{
    const bool press = (value & kTgxPressBit) != 0;
    switch (kind)
    {
    case kCtlSwitch:
        if (!press)
            return;
        if (row == kSwitchArp)
        {
            // The arp switch toggles parameter 62's control and updates the page, since hold
            // depends on it.
            m_pPlugin->SetParamStep(kParamProgram, index, control->GetValue() ^ 1, false);
            Update(false);
        }
        else if (row >= kSwitchKeyAssignFirst && row < kSwitchKeyAssignFirst + 4)
        {
            // Choosing any mode but chord memory while the chord edit is open reverts the chord.
            if (row > kSwitchKeyAssignFirst && m_pPlugin->GetUiState(kUiChordMemoryEdit) != 0)
                m_pPlugin->RevertChordMemory();
            // The switch's place in the group is the step: the third switch sets 58 to 2.
            m_pPlugin->SetParamStep(kParamProgram, 58, row - kSwitchKeyAssignFirst, false);
        }
        break;
    case kCtlLed:
        if (!press)
            return;
        // The bank is set only when it differs, but both lamps update the page.
        if ((row == kLedPatchA || row == kLedPatchB) && StepOf(m_pPlugin, kParamExtra, 0) != row - kLedPatchA)
            m_pPlugin->SetParamStep(kParamExtra, 0, row - kLedPatchA, false);
        if (row == kLedPatchA || row == kLedPatchB)
            Update(false);
        break;
    case kCtlGhost:
        if (press && m_pEditor)
            m_pEditor->RequestAboutPage(true);
        break;
    case kCtlButton: OnButtonValue(row, value); break;
    case kCtlEditText: OnEditTextSpecial(row, value); break;
    case kCtlTextSwitch: OnTextSwitchValue(value); break;
    case kCtlWheel: OnWheelValue(row, value); break;
    case kCtlKeyboard: OnKeyboardValue(value); break;
    case kCtlChordMemory: OnChordKeyValue(value); break;
    default: break;
    }
}

void CVQ6LayerEdit::OnBeginEdit(CTgxControl* control)
{
    if (!control || !m_pPlugin || !IsEditable(control->m_iKind, control->m_iIndex))
        return;
    // Maps the control to the host's flat parameter index; controls with no such index send no
    // begin or end.
    const int32_t flat = ParamToFlat(GetParamType(control), GetParamIndex(control));
    if (flat >= 0)
        m_pPlugin->beginEdit(flat);
}

void CVQ6LayerEdit::OnEndEdit(CTgxControl* control)
{
    if (!control || !m_pPlugin || !IsEditable(control->m_iKind, control->m_iIndex))
        return;
    const int32_t flat = ParamToFlat(GetParamType(control), GetParamIndex(control));
    if (flat >= 0)
        m_pPlugin->endEdit(flat);
}

void CVQ6LayerEdit::ShowToolTipFor(CTgxControl* control, int32_t type, int32_t index)
{
    if (!control || !m_pPlugin || !m_pEditor || !ShowsToolTip(control))
        return;
    bool toolTips = false;
    {
        // A chunk the host sets rewrites the options.
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        // Tooltips are a global option and are read under the plugin's lock.
        toolTips = m_pPlugin->GetGlobalParam(kParamOption, 1, true) != 0.0f;
    }
    if (!toolTips)
        return;
    int32_t x = 0;
    int32_t y = 0;
    // A control without a tooltip point shows no tooltip.
    if (!GetToolTipPoint(control->m_iKind, control->m_iIndex, &x, &y))
        return;
    m_pEditor->SetToolTipPosition(x, y);
    m_pEditor->RequestToolTip(type, index);
}

bool CVQ6LayerEdit::OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    if (IsOnLogo(x, y) && m_pEditor)
    {
        // A click on a logo opens the about page and is not passed on.
        m_pEditor->RequestAboutPage(true);
        return true;
    }
    // Set until the button comes up, then cleared in OnLButtonUp.
    m_bMouseOnBackground = true;
    return CVQ6LayerBase::OnLButtonDown(mouse, x, y, modifiers);
}

}  // namespace VQ6

namespace VQ6 {

bool CVQ6LayerEdit::OnLButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t)
{
    // A double click drops key focus from any control and is consumed.
    ClearKeyFocusActive();
    ReleaseKeyFocus(nullptr);
    return true;
}

bool CVQ6LayerEdit::OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    m_bMouseOnBackground = false;
    return CVQ6LayerBase::OnLButtonUp(mouse, x, y, modifiers);
}

bool CVQ6LayerEdit::OnMouseMove(CTgxMouse*, int32_t, int32_t, int32_t)
{
    // Any mouse movement clears a non-empty note field and hides the tooltip; the move is still
    // passed on.
    if (m_pEditTexts && *static_cast<const char*>(m_pEditTexts[kTextNote].GetText()) != 0)
        m_pEditTexts[kTextNote].SetText("", true);
    if (m_pEditor && m_pEditor->IsToolTipShown())
        m_pEditor->HideToolTip();
    return false;
}

}  // namespace VQ6
