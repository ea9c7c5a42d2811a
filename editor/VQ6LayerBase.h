// CVQ6LayerBase: the base of the synthesizer's pages (edit, global,
// controller map, about). A layer of the editor's window that knows its
// plugin and its editor and gives every page the same machinery:
// - the page interface through which the editor delivers values and texts
//   (all of it on the editor's idle tick or the host's GUI thread, under
//   the UI lock);
// - the table queries that tell, for any control (kind, row index), which
//   parameter it shows and how;
// - the controller-assign popup shared by all pages and the parameter menus
//   built from menu tables;
// - the value formatter, press-and-hold repetition for buttons, a
//   confirmation box and the loading of files dropped onto a page.
//
// Controls carry their kind (a four-character code) as their framework kind
// and their row in the page's table as their index.
#pragma once

#include <cstdint>
#include <span>

#include "editor/skin_bitmap_set.h"
#include "framework/TgxControl.h"
#include "framework/TgxWindowLayer.h"

class CTgxBmp;
class CTgxDropData;
class CTgxPopupMenu;

class CTgxCtrlWheel;
struct TgxKeyboardParam;
struct TgxWheelParam;

namespace trov::z7163 {
class CVQ6CtrlButton;
class CVQ6CtrlEditText;
class CVQ6CtrlKeyboard;
class CVQ6CtrlSwitch;
class CVQ6CtrlTextSwitch;
}  // namespace trov::z7163

namespace VQ6 {

class CVQ6Vst;
class CVQ6VstEditor;
class CVQ6CtrlChordMemoryKeyboard;
class CVQ6CtrlGhost;
class CVQ6CtrlKnob;
class CVQ6CtrlLed;
class CVQ6CtrlSelectKnob;
class CVQ6CtrlSlideSwitch;

constexpr int32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// The control kinds of the pages.
enum : int32_t
{
    kCtlEditText = FourCC('e', 'd', 't', 'x'),
    kCtlKnob = FourCC('k', 'n', 'o', 'b'),
    kCtlSelectKnob = FourCC('s', 'l', 'k', 'b'),
    kCtlSwitch = FourCC('s', 'w', 't', 'c'),
    kCtlTextSwitch = FourCC('t', 'x', 's', 'w'),
    kCtlSlideSwitch = FourCC('s', 'l', 's', 'w'),
    kCtlButton = FourCC('b', 't', 't', 'n'),
    kCtlLed = FourCC('l', 'e', 'd', ' '),
    kCtlGhost = FourCC('g', 'h', 's', 't'),
    kCtlWheel = FourCC('w', 'h', 'e', 'l'),
    kCtlKeyboard = FourCC('k', 'b', 'd', ' '),
    kCtlChordMemory = FourCC('c', 'd', 'm', 'r'),
    kCtlCcDisplay = FourCC('l', 'e', 'r', 'n'),
};
// The ordinal of a kind (edtx 0 ... cdmr 11), -1 for any other.
int32_t KindOrdinal(int32_t kind);

// The state a button reports while it is held down.
constexpr int32_t kButtonHeld = static_cast<int32_t>(0x80000000u);

// The fields every layout row of a page begins with (all kinds but wheels,
// keyboards and the chord-memory keyboard, whose rows are their creation
// blocks). A kind's own fields follow in the page's tables.
struct ControlRow
{
    int32_t type = -1;  // parameter type, -1 none
    int32_t index = -1; // parameter index, -1 none
    int32_t x = 0;      // position, and offset of its background in the page image
    int32_t y = 0;
    int32_t toolTipX = 0;
    int32_t toolTipY = 0;
    int32_t menuX = 0;
    int32_t menuY = 0;
    int32_t menuIndex = -1;
    int32_t count = 0;  // frames, states or positions
    int32_t resetType = -1;
    uint8_t assignable = 0;
    uint8_t editable = 0;
    uint8_t toolTip = 0;
    uint8_t special = 0;
    // Focus block.
    uint8_t keyFocus = 0;
    uint32_t focusColour = 0;
    int32_t margin = 0;
    int32_t focusFrame[5] = {};
};

// The row's focus block on a control: focus on click, the frame's colour,
// the margin and the bracket (one member on the synthesizer's knobs, switches,
// buttons and LEDs; the corner and the four offsets on its text controls).
template <class Ctrl>
void ApplyFocusBlock(Ctrl& control, const ControlRow& row)
{
    control.m_bKeyFocusOnClick = row.keyFocus;
    control.m_focusFrameColour = row.focusColour;
    control.SetMargin(row.margin);
    if constexpr (requires { control.m_bracket; })
        control.m_bracket = {row.focusFrame[0], row.focusFrame[1], row.focusFrame[2], row.focusFrame[3],
                             row.focusFrame[4]};
    else
    {
        control.m_iCornerUnits = row.focusFrame[0];
        control.m_iFrameLeft = row.focusFrame[1];
        control.m_iFrameTop = row.focusFrame[2];
        control.m_iFrameRight = row.focusFrame[3];
        control.m_iFrameBottom = row.focusFrame[4];
    }
}

// A knob's row: its range, the drag step and the two key steps.
struct KnobRow : ControlRow
{
    int32_t min = 0;
    int32_t max = 127;
    int32_t step = 1;
    int32_t keyStepCoarse = 10;
    int32_t keyStepFine = 1;
};

// The row of a control whose size the table gives (LEDs, ghosts).
struct SizedRow : ControlRow
{
    int32_t w = 0;
    int32_t h = 0;
};

// An edit text's row: the header, then the field's own settings.
struct EditTextRow : ControlRow
{
    int32_t lines = 1;
    int32_t columns = 1;
    int32_t min = 0;
    int32_t max = 1;
    float drag = 0.25f;      // value units per pixel of a drag
    float fineDrag = 0.05f;  // the same with Shift
    int32_t keyStep = 1;
    uint32_t frameColour = 0;
    uint32_t backgroundColour = 0;
    uint32_t textColour = 0xFFC7DAEEu;
    int32_t format = 0;        // display format of CVQ6LayerBase::FormatValue
    uint8_t zeroPadded = 0;
    uint8_t skipRefresh = 0;   // refreshed by the virtual-patch bank rule
    uint8_t textEntry = 0;     // a double click opens the text for typing
    const char* allowed = nullptr;  // characters typing accepts; null: any
    int32_t fontSkin = -1;     // the character sheet
};

// The text switch's row.
struct TextSwitchRow : ControlRow
{
    const char* text = "";
    int32_t columns = 21;
    uint32_t labelColour = 0xFFC7DAEEu;
    uint32_t highlightColour = 0xFFC7DAEEu;
    int32_t fontSkin = -1;
};

struct VQ6ChordKeyboardParam;

// Skin picture ids of a factory: one per row, or one for the whole table.
using SkinIds = std::span<const int32_t>;

// One parameter menu of a page: its items, command ids base + k + 1, a new
// column every itemsPerColumn items (-1: one column); "-" is a separator.
struct MenuTableRow
{
    int32_t type = -1;
    int32_t index = -1;
    int32_t menuId = 0;
    int32_t itemCount = 0;
    int32_t baseCommand = 0;
    const char* const* items = nullptr;
    int32_t itemsPerColumn = -1;
};

// The commands of the controller menus.
enum : int32_t
{
    kCmdControllerBase = 256,  // + controller 0-95
    kCmdControllerNone = 511,
    kCmdLearn = 512,
};

// The kinds of files a page takes when dropped, and the question's titles.
enum : int32_t
{
    kFileAllData = 0,
    kFileBank = 1,
    kFileProgram = 2,
    kFileGlobal = 3,
    kFileControllerMap = 4,
    kFileFxb = 5,
    kFileFxp = 6,
};
const char* DropTitle(int32_t kind);

class CVQ6LayerBase : public CTgxWindowLayer, public CTgxControlListener
{
public:
    CVQ6LayerBase();
    ~CVQ6LayerBase() override;

    // Stores editor and plugin and creates the layer in the editor's window
    // at (GetX, GetY) with (GetWidth, GetHeight); OnCreate runs inside.
    // False for a missing editor or plugin or when the layer cannot be made.
    bool Attach(CVQ6VstEditor* editor, CVQ6Vst* plugin);
    bool OnCreate() override;
    bool OnDestroy() override;

    // One idle tick: nothing while busy; a pending refresh; then OnIdle.
    void Idle(int32_t elapsedMs);
    // now: refresh and redraw at once; else at the next idle.
    void Update(bool now);

    // A click on no control: the key-focus-active mark goes, the layer drops
    // the key focus and captures the mouse. The release ends the capture.
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    // Files of a kind the plugin reads: accepted, loaded one after another,
    // each after its own question.
    bool OnDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                     int32_t* effect) override;
    bool OnDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                    int32_t* effect) override;
    bool OnDrop(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers, int32_t* effect) override;

    // ---- the page interface (defaults: nothing)
    virtual void OnIdle(int32_t /*elapsedMs*/) {}
    virtual void Refresh() {}
    virtual void OnProgramParamChanged(int32_t /*type*/, int32_t /*index*/, int32_t /*step*/, bool /*redraw*/) {}
    virtual void OnGlobalParamChanged(int32_t /*type*/, int32_t /*index*/, int32_t /*step*/, bool /*redraw*/) {}
    virtual void OnUiStateChanged(int32_t /*row*/, int32_t /*value*/, bool /*redraw*/) {}
    virtual void OnControllerAssigned(int32_t /*param*/, int32_t /*controller*/) {}
    virtual void OnModifiedChanged(bool /*modified*/, bool /*redraw*/) {}
    virtual void OnProgramNameChanged(const char* /*text*/, bool /*redraw*/) {}
    virtual void OnProgramTagChanged(int32_t /*tag*/, bool /*redraw*/) {}
    virtual void OnCategoryNameChanged(int32_t /*n*/, const char* /*text*/, bool /*redraw*/) {}
    virtual void OnProgramInfoText1Changed(const char* /*text*/, bool /*redraw*/) {}
    virtual void OnProgramInfoText2Changed(const char* /*text*/, bool /*redraw*/) {}
    virtual void OnCategoryFilterChanged(int32_t /*value*/, bool /*redraw*/) {}
    virtual void OnNoteOn(int32_t /*note*/, int32_t /*velocity*/) {}
    virtual void OnNoteOff(int32_t /*note*/) {}
    virtual void OnAllNotesOff() {}
    // The 14-bit bend value (8192 at rest).
    virtual void OnPitchBend(int32_t /*value*/) {}
    virtual void OnModulation(bool /*controller*/, int32_t /*value*/) {}
    virtual void OnControlChange(int32_t /*controller*/, int32_t /*value*/) {}
    virtual void OnTempoChanged(float /*bpm*/) {}
    virtual void OnBrowserStateChanged(bool /*open*/) {}
    virtual void OnFileDialogClosed() {}
    virtual void EnableKeyFocus() {}
    virtual void DisableKeyFocus() {}
    virtual int32_t GetX() const { return 0; }
    virtual int32_t GetY() const { return 0; }
    virtual int32_t GetPageWidth() const = 0;
    virtual int32_t GetPageHeight() const = 0;
    virtual CTgxBmp* GetBackgroundBitmap() const = 0;
    virtual int32_t GetBackgroundBitmapId() const { return 0; }
    virtual void PrepareTables() {}
    virtual int32_t GetControlKindForParam(int32_t /*type*/, int32_t /*index*/) const { return -1; }
    virtual int32_t GetControlIndexForParam(int32_t /*type*/, int32_t /*index*/) const { return -1; }
    // The controller-map page.
    virtual void SelectParam(int32_t /*param*/) {}
    virtual int32_t GetSelectedParam() const { return -1; }

    // ---- table queries by (kind, row index); each has a form with a control
    virtual int32_t GetParamType(int32_t /*kind*/, int32_t /*index*/) const { return -1; }
    virtual int32_t GetParamIndex(int32_t /*kind*/, int32_t /*index*/) const { return -1; }
    virtual bool GetToolTipPoint(int32_t /*kind*/, int32_t /*index*/, int32_t* /*x*/, int32_t* /*y*/) const
    {
        return false;
    }
    virtual bool GetMenuPoint(int32_t /*kind*/, int32_t /*index*/, int32_t* /*x*/, int32_t* /*y*/) const
    {
        return false;
    }
    virtual int32_t GetMenuIndex(int32_t /*kind*/, int32_t /*index*/) const { return -1; }
    virtual int32_t GetResetType(int32_t /*kind*/, int32_t /*index*/) const { return -1; }
    virtual int32_t GetDisplayFormat(int32_t /*kind*/, int32_t /*index*/) const { return -1; }
    virtual bool IsAssignable(int32_t /*kind*/, int32_t /*index*/) const { return false; }
    virtual bool IsEditable(int32_t /*kind*/, int32_t /*index*/) const { return false; }
    virtual bool ShowsToolTip(int32_t /*kind*/, int32_t /*index*/) const { return false; }
    virtual bool TakesKeyFocus(int32_t /*kind*/, int32_t /*index*/) const { return false; }
    virtual bool HasSpecialHandler(int32_t /*kind*/, int32_t /*index*/) const { return false; }
    virtual bool IsSkippedByRefresh(int32_t /*kind*/, int32_t /*index*/) const { return false; }
    virtual bool IsZeroPadded(int32_t /*kind*/, int32_t /*index*/) const { return false; }
    virtual bool HasMenu(int32_t /*kind*/, int32_t /*index*/) const { return false; }
    virtual int32_t GetKindOrdinal(int32_t kind) const { return KindOrdinal(kind); }
    virtual int32_t GetMenuMode(int32_t /*menuIndex*/) const { return -1; }
    int32_t GetParamType(const CTgxControl* c) const { return c ? GetParamType(c->m_iKind, c->m_iIndex) : -1; }
    int32_t GetParamIndex(const CTgxControl* c) const { return c ? GetParamIndex(c->m_iKind, c->m_iIndex) : -1; }
    int32_t GetDisplayFormat(const CTgxControl* c) const
    {
        return c ? GetDisplayFormat(c->m_iKind, c->m_iIndex) : -1;
    }
    bool IsZeroPadded(const CTgxControl* c) const { return c && IsZeroPadded(c->m_iKind, c->m_iIndex); }
    bool ShowsToolTip(const CTgxControl* c) const { return c && ShowsToolTip(c->m_iKind, c->m_iIndex); }
    bool IsAssignable(const CTgxControl* c) const { return c && IsAssignable(c->m_iKind, c->m_iIndex); }
    int32_t GetResetType(const CTgxControl* c) const { return c ? GetResetType(c->m_iKind, c->m_iIndex) : -1; }
    int32_t GetMenuIndex(const CTgxControl* c) const { return c ? GetMenuIndex(c->m_iKind, c->m_iIndex) : -1; }

    // ---- helpers for the pages
    // Writes the display text of an integer value into a value control.
    void FormatValue(CTgxControl* control, int32_t value, bool redraw);
    // Formats value by the format table (1-9); format 1 asks the plugin for
    // the virtual-patch source text of (type, index, |value|).
    static void FormatValueText(char* out, std::size_t size, int32_t format, bool zeroPadded, int32_t value,
                                const char* virtualPatchText);
    // Called every idle tick for a button that repeats while held: true when
    // a repetition is due.
    // buttons: the page's typed array (a pointer to the base class would
    // step by the wrong size), read for the state of button index.
    template <class Button>
    bool IsButtonRepeatDue(const Button* buttons, int32_t index)
    {
        return buttons && IsButtonRepeatDue(buttons[index].GetValue(), index);
    }
    bool IsButtonRepeatDue(int32_t state, int32_t index);
    static void SetControlEnabled(CTgxControl* control, bool enable, bool redraw);
    static void SetControlVisible(CTgxControl* control, bool show, bool redraw);
    void RequestToolTip(int32_t type, int32_t index);
    void SetToolTipPosition(int32_t x, int32_t y);
    bool ResetParam(int32_t type, int32_t index);
    static int32_t GetTextWidth(const char* text, const CTgxBmp* font);
    // A message box of the editor window; true for OK or Yes.
    bool Confirm(const char* title, const char* message, int32_t kind, int32_t icon);
    // Hides the tool tip when the pointer is outside the editor (and nothing
    // holds the mouse).
    void HideToolTipWhenMouseOutside();
    // The editor window's key-focus-active mark.
    bool IsKeyFocusActive() const;
    void SetKeyFocusActive();
    void ClearKeyFocusActive();

    // ---- control factories
    // Each builds `count` controls of its kind from the page's table rows into
    // a new array that the page owns from then on (also after a failure):
    // created at the row's place over the page's background, added to the
    // page, given the row's focus block and the hand cursor, shown, and
    // reporting to the page. False when the array exists already or a
    // control cannot be made (the ones made so far stay in the array).
    bool CreateKnobs(CVQ6CtrlKnob*& knobs, const KnobRow* rows, SkinIds skins, int32_t count, int32_t kind);
    bool CreateSelectKnobs(CVQ6CtrlSelectKnob*& knobs, const ControlRow* rows, SkinIds skins, int32_t count,
                           int32_t kind);
    bool CreateSwitches(trov::z7163::CVQ6CtrlSwitch*& switches, const ControlRow* rows, SkinIds skins,
                        int32_t count, int32_t kind);
    bool CreateSlideSwitches(CVQ6CtrlSlideSwitch*& switches, const ControlRow* rows, SkinIds skins, int32_t count,
                             int32_t kind);
    bool CreateButtons(trov::z7163::CVQ6CtrlButton*& buttons, const ControlRow* rows, SkinIds skins,
                       int32_t count, int32_t kind);
    bool CreateLeds(CVQ6CtrlLed*& leds, const SizedRow* rows, SkinIds skins, int32_t count, int32_t kind);
    bool CreateGhosts(CVQ6CtrlGhost*& ghosts, const SizedRow* rows, int32_t count, int32_t kind);
    // Edit texts: the row's character sheet (skins[i], or the row's own
    // sheet when skins is empty) with glyph cells 16 high, lines x 16 + 8
    // high and columns x glyph width wide; the row's range, drag factors,
    // colours, key step, typing filter and text entry go to the field.
    bool CreateEditTexts(trov::z7163::CVQ6CtrlEditText*& texts, const EditTextRow* rows, SkinIds skins,
                         int32_t count, int32_t kind);
    // Text switches: the label from the row drawn in its font (fonts[0], or
    // the row's own), single-frame states; disabled opacity 0.3; space does
    // not press them.
    bool CreateTextSwitches(trov::z7163::CVQ6CtrlTextSwitch*& switches, const TextSwitchRow* rows, SkinIds skins,
                            SkinIds fonts, int32_t count, int32_t kind);
    // Wheels from their creation blocks, strip skins[i] over the page's
    // background, each set to its rest value.
    bool CreateWheels(CTgxCtrlWheel*& wheels, const TgxWheelParam* blocks, SkinIds skins, int32_t count,
                      int32_t kind);
    // Keyboards from their blocks with the keys picture skins[0].
    bool CreateKeyboards(trov::z7163::CVQ6CtrlKeyboard*& keyboards, const TgxKeyboardParam* blocks, SkinIds skins,
                         int32_t count, int32_t kind);
    // The chord keyboard from its block with the keys picture skins[0]; its
    // view starts four octaves up (base note 48).
    bool CreateChordMemoryKeyboard(CVQ6CtrlChordMemoryKeyboard*& keyboards, const VQ6ChordKeyboardParam* blocks,
                                   SkinIds skins, int32_t count, int32_t kind);

    // ---- menus
    bool CreateCCMenu();
    bool CreateAssignMenu();
    // Tracks the controller-assign menu for parameter at logical (x, y) and
    // applies the choice. False for parameter -1, true otherwise.
    bool PopupAssignMenu(int32_t x, int32_t y, int32_t parameter);
    // The assign menu's checks and texts for parameter (done by
    // PopupAssignMenu before it tracks).
    void PrepareAssignMenu(int32_t parameter);
    // Applies a command of the assign menu to parameter.
    void ApplyAssignCommand(int32_t command, int32_t parameter);
    void DestroyMenus();
    bool CreateMenus(CTgxPopupMenu*& menus, const MenuTableRow* rows, int32_t count);
    static void DestroyMenuArray(CTgxPopupMenu*& menus, int32_t count);
    CTgxPopupMenu* GetCCMenu() const { return m_pCCMenu; }
    CTgxPopupMenu* GetAssignMenu() const { return m_pAssignMenu; }

    // ---- dropped files
    bool FindDroppableFile(const CTgxDropData* data) const;
    // The kind of a dropped file by its name (-1: not one the plugin reads).
    virtual int32_t GetDroppedFileKind(const char* path) const;
    // Applies an opened file of kind; false when the plugin could not.
    virtual bool ReadDroppedFile(int32_t kind, const char* path);

    CVQ6Vst* GetPlugin() const { return m_pPlugin; }
    CVQ6VstEditor* GetEditor() const { return m_pEditor; }

    bool m_bBusy = false;            // no idle work while set
    bool m_bRefreshPending = false;  // a deferred full refresh
    int32_t m_iMouseDown = 0;

protected:
    template <class Ctrl, class Row, class Make, class After>
    bool BuildControls(Ctrl*& array, const Row* rows, int32_t count, Make make, After after);

    CVQ6Vst* m_pPlugin = nullptr;
    CVQ6VstEditor* m_pEditor = nullptr;
    CTgxPopupMenu* m_pCCMenu = nullptr;
    CTgxPopupMenu* m_pAssignMenu = nullptr;
    // Press-and-hold repetition.
    int32_t m_iHeldButton = -1;
    int32_t m_iRepeatStageLoaded = -1;
    int32_t m_iRepeatStage = 0;
    int32_t m_iRepeatCountdown = 0;
    int32_t m_iRepeatsLeft = 0;
};

}  // namespace VQ6
