// What the edit page does with user input: the plain parameter path and the
// special handlers of its buttons, switches, LEDs, category display, program
// field, wheels, keyboard and chord keyboard; Ctrl+click reset; the
// controller-assign right click; the page's 44 popup menus with their checks,
// texts and commands; the section copy and paste menus; the restore
// commands; and the display of incoming MIDI on the keyboard and wheels.
//
// CVQ6EditCommands belongs to the edit page and acts for it: the page hands
// it the listener calls of its controls and the presses on its own area.
// It finds the page's controls by (kind, row index) and asks the page's
// tables through the page base's queries.
#pragma once

#include <cstdint>
#include <string>

#include "editor/VQ6LayerBase.h"

class CTgxControl;
class CTgxPopupMenu;

namespace VQ6 {

class CVQ6Vst;
class CVQ6VstEditor;

// The page's popup menus.
constexpr int32_t kEditPageMenuCount = 44;
enum : int32_t
{
    kMenuLoad = 0,
    kMenuSave = 1,
    kMenuMgBaseNote = 5,
    kMenuArpMode = 6,
    kMenuArpRange = 7,
    kMenuVpSource = 8,
    kMenuVpSourceFirstSub = 9,
    kMenuVpSourceLastSub = 17,
    kMenuVpDest = 18,
    kMenuChordPresets = 19,
    kMenuRiff = 20,
    kMenuRiffFirstSub = 21,
    kMenuUtility = 33,
    kMenuCopy = 34,
    kMenuPaste = 35,
    kMenuSwap = 36,
    kMenuInitProgram = 37,
    kMenuVcoSection = 38,
    kMenuEgSection = 39,
    kMenuMgSection = 40,
    kMenuEffectSection = 41,
    kMenuScreenSize = 42,
    kMenuRestore = 43,
};
// The rows of the menu table (items, command bases, column breaks).
const MenuTableRow* EditMenuTable();

// Sections of the clipboard commands: copy = 100 + s, paste = 200 + s.
enum : int32_t
{
    kSectionBank = 0,
    kSectionProgram = 1,
    kSectionVco1 = 2,  // to 5
    kSectionVcfEg = 6,
    kSectionVcaEg = 7,
    kSectionMg1 = 8,
    kSectionMg2 = 9,
    kSectionEffect1 = 10,
    kSectionEffect2 = 11,
    kSectionChordMemory = 12,
    kNumSections = 13,
};
// A section copy and paste area under a page point (page units): the
// section (kSectionVco1 + n, ...) and its menu; false outside every area.
bool FindSectionArea(int32_t x, int32_t y, int32_t* section, int32_t* menu);

// The three bytes a wheel sends for its value v (0..1270): the pitch wheel
// (0) a pitch bend whose 14-bit value is 0 at the bottom, 8192 at rest (640)
// and 16383 at the top; the modulation wheel (1) controller 1.
void WheelMessage(int32_t wheel, int32_t v, uint8_t out[3]);
// The 14-bit bend of the pitch wheel at v.
int32_t PitchWheelBend(int32_t v);

// The program field's wrap: a value of 127 while the current program is 127
// becomes 0, a value of 0 while it is 0 becomes `last`.
int32_t WrapProgramField(int32_t value, int32_t current, int32_t last);

// A typed virtual-patch intensity ("5.5" -> 550, "-5.5" -> -550) or plain
// number; false for a text that holds no number. The result is clamped to
// lowest..highest.
bool ParseIntensityText(const char* text, int32_t* step, int32_t lowest, int32_t highest);
bool ParseNumberText(const char* text, int32_t* step, int32_t lowest, int32_t highest);

// "C 4" for note 60, "C#4" for 61, "C -1" style for octave -1 ("C-1").
std::string NoteName(int32_t note);

class CVQ6EditCommands
{
public:
    explicit CVQ6EditCommands(CVQ6LayerBase* page);
    virtual ~CVQ6EditCommands();
    CVQ6EditCommands(const CVQ6EditCommands&) = delete;
    CVQ6EditCommands& operator=(const CVQ6EditCommands&) = delete;

    // The 44 menus from the table: value names of the parameter rows,
    // phrase names, submenus joined. BuildMenus makes them into an array
    // that the caller owns from then on (also after a failure) and uses it;
    // CreateMenus makes and owns them (false when a menu cannot be made:
    // then there are none).
    bool BuildMenus(CTgxPopupMenu*& menus);
    bool CreateMenus();
    // Menus owned elsewhere (null: none); DestroyMenus forgets them, and
    // destroys its own.
    void UseMenus(CTgxPopupMenu* menus);
    void DestroyMenus();
    CTgxPopupMenu* GetMenu(int32_t n) const;

    // ---- listener calls of the page's controls
    // A change of a control whose row goes to its kind's special handler:
    // the buttons, the program display's fields, the category display, the
    // wheels, the keyboard and the chord keyboard (the page toggles its
    // switches and LEDs itself).
    void OnSpecialValue(CTgxControl* control, int32_t value);
    void OnDataChanged(CTgxControl* control, const void* data);
    void OnBeginEdit(CTgxControl* control);
    void OnEndEdit(CTgxControl* control);
    bool OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers);
    bool OnRightDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers);
    bool OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers);
    // A double click on the program name starts typing a new name: the menu
    // its first click would open is called off. False: the field goes on.
    bool OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers);
    // The program menu of a click on the program name opens once the time
    // of a double click is over (so that the second click of one reaches the
    // field): on the host's thread at the tick count `now`; true when it opened.
    bool RunDueMenu(uint32_t now);
    bool IsMenuDue() const { return m_pDueMenuField != nullptr; }
    static constexpr uint32_t kDoubleClickMs = 500;
    bool OnNotify(CTgxControl* control, int32_t code, int32_t index, void* data);

    // A right press on the page's own area (page units): the section copy
    // and paste menus. Always releases the key focus.
    void OnPageRightDown(int32_t x, int32_t y);

    // ---- menus and commands
    bool ShowControlMenu(CTgxControl* control);
    // Checks, texts and enables of `menu` for the control about to open it.
    void PrepareMenu(CTgxControl* control, int32_t menu);
    void OnMenuCommand(CTgxControl* control, int32_t type, int32_t index, int32_t command);
    void ExecuteCommand(int32_t command);
    void ExecuteRestoreCommand(int32_t command);
    // The write (save) menu: "Save" (greyed for a factory sound) and
    // "Save as...".
    void ShowWriteMenu(CTgxControl* button);
    // The category display's menu of tags.
    void ShowCategoryMenu(CTgxControl* textSwitch);
    // Next (true) or previous program, within the category while its filter
    // is on, wrapping round.
    void StepProgram(bool next);

    // ---- incoming MIDI shown on the page
    void OnNoteOn(int32_t note, int32_t velocity);
    void OnNoteOff(int32_t note);
    void OnAllNotesOff();
    void OnPitchBend(int32_t value);
    void OnModulation(bool controller, int32_t value);

    // The tool tip for (type, index) at the control's tool-tip point, when
    // the Tool Tip option is on and the control's row shows one.
    void ShowToolTipFor(CTgxControl* control, int32_t type, int32_t index);

    // ---- what the commands reach in the editor (the clipboard and the
    // file dialogs); overridable for tests
    virtual bool CopySection(int32_t section);
    virtual bool PasteSection(int32_t section);
    // The clipboard kind on offer (as ClipboardKindOfSection numbers them),
    // -1 for none.
    virtual int32_t GetClipboardKind();
    virtual void ExecuteFileCommand(int32_t command);

    // The page's control (kind, row index), or null.
    CTgxControl* FindControl(int32_t kind, int32_t index) const;

protected:
    CVQ6Vst* Plugin() const;
    CVQ6VstEditor* Editor() const;
    // Tracks menu at the page point (x, y): the chosen command id, 0 none.
    int32_t TrackMenu(CTgxPopupMenu* menu, int32_t x, int32_t y);
    // The same at the control's menu point, the key focus and the tool tip
    // released first.
    int32_t TrackMenuAt(CTgxPopupMenu* menu, CTgxControl* control);
    void SpecialHandler(CTgxControl* control, int32_t index, int32_t type, int32_t param, int32_t value);
    void ProgramField(CTgxControl* control, int32_t index, int32_t value);
    void ButtonHandler(CTgxControl* control, int32_t index, int32_t value);
    void WheelHandler(int32_t index, int32_t value);
    void KeyboardHandler(int32_t value);
    void ChordKeyHandler(CTgxControl* control, int32_t value);
    void SelectSoundLocked(int32_t sound);
    // The sound list's tag filter follows the current program's tag while
    // the category filter is on.
    void FollowCategoryFilter();
    void ShowProgramMenu(CTgxControl* field);
    void ShowTagMenu(CTgxControl* field);
    void CheckEditTextValue(CTgxControl* control, int32_t menu);
    void SetMidiSourceTexts();
    void RefreshUtilityMenu();
    void SectionMenu(int32_t section, int32_t menu, int32_t x, int32_t y);
    void ReleaseFocusAndToolTip();
    void SendMidi(uint8_t status, uint8_t data1, uint8_t data2);

    CVQ6LayerBase* m_pPage;
    CTgxPopupMenu* m_pMenus = nullptr;
    bool m_bOwnsMenus = false;
    CTgxControl* m_pDueMenuField = nullptr;
    uint32_t m_uMenuDueAt = 0;
};

}  // namespace VQ6
