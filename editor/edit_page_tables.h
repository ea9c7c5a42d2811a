// The edit page's control tables: one row per control of each kind, binding
// the control to a parameter address (type, index) with its place, tool-tip
// point, popup menu, range and behaviour flags; and the reverse map from a
// parameter address to the control that shows it.
//
// The places come from edit_page_layout.h (which the art generator prints
// the panel from); what a row adds is the binding and the behaviour. The
// tables are built once per process and never change afterwards.
#pragma once

#include <cstdint>
#include <span>

#include "editor/VQ6LayerBase.h"
#include "framework/TgxCtrlCharEditText.h"
#include "framework/TgxCtrlKeyboard.h"
#include "framework/TgxCtrlWheel.h"
#include "editor/keyboard_controls.h"

namespace VQ6 {

// Row counts per kind.
enum : int32_t
{
    kEditTextCount = 37,
    kEditKnobCount = 43,
    kEditSelectKnobCount = 6,
    kEditSwitchCount = 8,
    kEditTextSwitchCount = 1,
    kEditSlideSwitchCount = 5,
    kEditButtonCount = 23,
    kEditLedCount = 14,
    kEditGhostCount = 2,
    kEditWheelCount = 2,
    kEditKeyboardCount = 1,
    kEditChordKeyboardCount = 1,
    kEditMenuCount = 44,
};

// Rows of note.
enum : int32_t
{
    kKnobMg1Frequency = 32,
    kKnobMg2Frequency = 33,
    kKnobMg1Times = 34,
    kKnobMg2Times = 35,
    kSwitchArp = 1,
    kSwitchKeyAssignFirst = 3,  // CHORD MEMORY, UNISON, ORIGINAL POLY, POLY
    kSwitchKeyAssignHold = 7,
    kLedMg1Meter = 4,
    kLedMg2Meter = 5,
    kLedMg1TempoSync = 7,
    kLedMg2TempoSync = 9,
    kLedPatchA = 10,
    kLedPatchB = 11,
    kTextMg1BaseNote = 0,
    kTextMg2BaseNote = 1,
    kTextFirstPatchRow = 2,   // rows 2-13: routings 1-4, rows 14-25: routings 5-8
    kTextProgramName = 30,
    kTextModified = 31,
    kTextInfo1 = 32,
    kTextInfo2 = 33,
    kTextRiff = 34,
    kTextTranspose = 35,
    kTextNote = 36,
    kWheelPitch = 0,
    kWheelModulation = 1,
};

// Buttons by row.
enum : int32_t
{
    kButtonEdit = 0,
    kButtonGlobal = 1,
    kButtonBrowser = 2,
    kButtonCompare = 3,
    kButtonAudition = 4,
    kButtonFileMode = 5,
    kButtonWrite = 6,
    kButtonUtility = 7,
    kButtonLoad = 8,
    kButtonSave = 9,
    kButtonFileCancel = 10,
    kButtonNext = 11,
    kButtonPrevious = 12,
    kButtonRiffNext = 13,
    kButtonRiffPrevious = 14,
    kButtonChordEdit = 15,
    kButtonChordOk = 16,
    kButtonChordCancel = 17,
    kButtonChordPresets = 18,
    kButtonOctaveUp = 19,
    kButtonOctaveDown = 20,
    kButtonProgramInfo = 21,
    kButtonCategoryFilter = 22,
};

std::span<const EditTextRow> EditTextRows();
std::span<const KnobRow> EditKnobRows();
std::span<const ControlRow> EditSelectKnobRows();
std::span<const ControlRow> EditSwitchRows();
std::span<const TextSwitchRow> EditTextSwitchRows();
std::span<const ControlRow> EditSlideSwitchRows();
std::span<const ControlRow> EditButtonRows();
std::span<const SizedRow> EditLedRows();
std::span<const SizedRow> EditGhostRows();
// The creation blocks of the wheels, the keyboard and the chord keyboard
// (pictures filled in by the factories).
std::span<const TgxWheelParam> EditWheelBlocks();
const TgxKeyboardParam& EditKeyboardBlock();
const VQ6ChordKeyboardParam& EditChordKeyboardBlock();

// The header of row index of a kind; null for kinds without one (wheels,
// keyboards) and rows outside the table.
const ControlRow* EditRowHeader(int32_t kind, int32_t index);
// The row count of a kind (0 for others).
int32_t EditRowCount(int32_t kind);
// The skin picture of a row of a kind, -1 when it has none.
int32_t EditRowSkin(int32_t kind, int32_t index);

// The reverse map: (kind, row) of the control that shows (type, index);
// -1 in both when none does.
struct ParamControl
{
    int32_t kind = -1;
    int32_t index = -1;
};
ParamControl EditControlForParam(int32_t type, int32_t index);

}  // namespace VQ6
