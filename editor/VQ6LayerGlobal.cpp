/*
 * Runs the editor's global settings page. Two tables describe its controls: edit texts for the
 * master tune, scale type and key, twelve micro tunes, four MIDI controller numbers and sixteen
 * category names, plus a set of slide switches. Each table is built on first use, and
 * CreateControls makes the controls from it. FindControl maps a plugin parameter back to its
 * control so that Refresh and OnGlobalParamChanged can show values read under the plugin's
 * InstanceLock. Control events come back through OnValueChanged, OnDataChanged and the mouse
 * hooks, which write steps to the plugin or open popup menus. PrepareTables must fill the skin
 * list before CreateControls, or the switches get zero skins.
 */
#include "editor/VQ6LayerGlobal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "editor/VQ6VstEditor.h"
#include "editor/global_page_layout.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"
#include "framework/TgxInput.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {

using trov::z7163::CVQ6CtrlEditText;

namespace {

// The master tune range in steps of a hundredth of a hertz, as ParseMasterTune scales it: 42000 to
// 46000 is 420.00 to 460.00 Hz.
constexpr int32_t kMasterTuneMin = 42000;
constexpr int32_t kMasterTuneMax = 46000;
constexpr uint32_t kFocusColour = 0xCFFFFFFFu;
constexpr uint32_t kTextColour = 0xFF000000u;
// An edit text's block is this plus 8 pixels tall, so 24.
constexpr int32_t kGlyphHeight = 16;
constexpr int32_t kHandCursor = 10;
// Left edge of the popup point shared by all four MIDI controller fields.
constexpr int32_t kMidiCcMenuX = 140;
// Command ids of the page's own menus: base + item + 1.
constexpr int32_t kScaleTypeCommands = 1000;
constexpr int32_t kScaleKeyCommands = 1100;
constexpr int32_t kGhostCommands = 1200;

// The characters a typed value may hold; only the master tune takes a decimal point, since micro
// tunes are whole cents.
constexpr const char* kMasterTuneChars = " 0123456789+-.";
constexpr const char* kMicroTuneChars = " 0123456789+-";

// The options of the editor (type 7).
constexpr int32_t kOptionKeyFocus = 0;
constexpr int32_t kOptionToolTip = 1;

// Bits combined in the row tables below and unpacked into the row's fields by SetFlags.
enum : uint8_t
{
    E = 1,   // editable
    T = 2,   // tool tip
    S = 4,   // special handler
    K = 8,   // key focus
};

// Unpacks a flag set into a row; every row on this page is non-assignable and shares one focus
// colour.
void SetFlags(ControlRow& row, uint8_t flags)
{
    row.editable = (flags & E) ? 1 : 0;
    row.toolTip = (flags & T) ? 1 : 0;
    row.special = (flags & S) ? 1 : 0;
    row.keyFocus = (flags & K) ? 1 : 0;
    row.assignable = 0;
    row.resetType = 1;  // a Ctrl+click resets nothing here
    row.focusColour = kFocusColour;
}

// One edit text: its parameter, tool-tip point, range, format and flags; the
// place and columns come from the page's layout.
GlobalTextRow TextRowOf(int32_t i, int32_t type, int32_t index, int32_t tipX, int32_t tipY, int32_t min, int32_t max,
                        int32_t format, bool zeroPadded, uint8_t flags)
{
    // Menu fields, drag steps and typing are left at their defaults here; callers set them after
    // the call when a row needs them.
    GlobalTextRow row;
    const PanelPlace& place = kGlobalTextPlaces[i];
    row.type = type;
    row.index = index;
    row.x = place.x;
    row.y = place.y;
    row.toolTipX = tipX;
    row.toolTipY = tipY;
    row.columns = place.width;
    row.min = min;
    row.max = max;
    row.format = format;
    row.zeroPadded = zeroPadded ? 1 : 0;
    SetFlags(row, flags);
    row.margin = 3;
    // Corner units, then the offsets of the frame's left, top, right, bottom.
    row.focusFrame[0] = 3;
    row.focusFrame[1] = -3;
    row.focusFrame[2] = -2;
    row.focusFrame[3] = 2;
    row.focusFrame[4] = 0;
    return row;
}

std::array<GlobalTextRow, CVQ6LayerGlobal::kNumEditTexts> BuildTextRows()
{
    std::array<GlobalTextRow, CVQ6LayerGlobal::kNumEditTexts> rows{};
    // Master tune: the label "A4= ", the unit "Hz" and the number between.
    rows[0] = TextRowOf(0, kParamGlobal, 0, 1014, 102, kMasterTuneMin, kMasterTuneMax, 9, false, E | T | S);
    rows[1] = TextRowOf(1, kParamGlobal, 0, 1012, 102, kMasterTuneMin, kMasterTuneMax, 9, false, E | T | S);
    rows[2] = TextRowOf(2, kParamGlobal, 0, 1008, 102, kMasterTuneMin, kMasterTuneMax, 9, false, E | T | S | K);
    rows[2].dragStep = 10.0f;
    rows[2].fineDragStep = 1.0f;
    rows[2].typing = kMasterTuneChars;
    // Scale type and key: value names, chosen from their menus.
    rows[3] = TextRowOf(3, kParamGlobal, 1, 992, 234, 0, 15, 1, false, E | T);
    rows[3].menuIndex = 0;
    rows[4] = TextRowOf(4, kParamGlobal, 2, 1234, 234, 0, 11, 1, false, E | T);
    rows[4].menuIndex = 1;
    for (int32_t r = 3; r <= 4; ++r)
    {
        rows[r].menuX = rows[r].x;
        rows[r].menuY = rows[r].y;
        rows[r].dragStep = 0.25f;
        rows[r].fineDragStep = 0.05f;
    }
    // The micro tunes, laid out as an octave of keys.
    const int32_t microTips[12][2] = {{802, 418},  {832, 370},  {874, 418},  {918, 370},
                                      {940, 418},  {1018, 418}, {1044, 370}, {984, 418},
                                      {1096, 370}, {1162, 418}, {1218, 370}, {1234, 418}};
    // Rows 5 to 16 hold the micro tune parameters 0 to 11, each from -99 to 99 with zero padding.
    // The tool tip points alternate between two heights, which gives the octave its key pattern.
    for (int32_t n = 0; n < 12; ++n)
    {
        GlobalTextRow& row = rows[5 + n];
        row = TextRowOf(5 + n, kParamMicroTune, n, microTips[n][0], microTips[n][1], -99, 99, 6, true, E | T | K);
        row.dragStep = 0.5f;
        row.fineDragStep = 0.1f;
        row.typing = kMicroTuneChars;
    }
    // The controllers of the virtual-patch MIDI sources: -1 (none) to 95.
    for (int32_t n = 0; n < 4; ++n)
    {
        GlobalTextRow& row = rows[17 + n];
        const PanelPlace& place = kGlobalTextPlaces[17 + n];
        row = TextRowOf(17 + n, kParamGlobal, 6 + n, 170, place.y - 54, -1, 95, 1, false, E | T | S);
        row.menuX = kMidiCcMenuX;
        row.menuY = place.y;
        row.dragStep = 0.25f;
        row.fineDragStep = 0.05f;
    }
    // The category names, in the page's section of that name: typed in after
    // a double click.
    const int32_t categoryTipY[16] = {262, 332, 400, 448, 536, 604, 672, 740,
                                      262, 332, 400, 448, 536, 604, 672, 736};
    // Rows 21 to 36 hold the category names: the first eight have their tool tips at x 1332, the
    // rest at 1612.
    for (int32_t n = 0; n < 16; ++n)
    {
        GlobalTextRow& row = rows[21 + n];
        row = TextRowOf(21 + n, kParamCategory, n, n < 8 ? 1332 : 1612, categoryTipY[n], 0, 1, 0, false,
                        E | T | S | K);
        // A non-null typing set makes the field editable in CreateEditTexts. Because this set is
        // empty, no allowed-character filter is installed.
        row.typing = "";  // any character
    }
    return rows;
}

std::array<ControlRow, CVQ6LayerGlobal::kNumSlideSwitches> BuildSlideSwitchRows()
{
    struct Source
    {
        int32_t type, index, tipX, tipY;
        uint8_t flags;
    };
    // One entry per slide switch, in switch row order; the place and skin come from the layout at
    // the same row.
    const Source sources[CVQ6LayerGlobal::kNumSlideSwitches] = {
        {kParamGlobal, 10, 668, 98, E | T | K},      {kParamGlobal, 11, 668, 228, E | T | K},
        {kParamGlobal, 12, 668, 352, E | T | K},     {kParamGlobal, 13, 668, 480, E | T | K},
        {kParamGlobal, 3, 262, 694, E | T | K},      {kParamGlobal, 4, 390, 694, E | T | K},
        {kParamGlobal, 5, 518, 694, E | T | K},      {kParamSwitch, 0, 646, 694, E | T | K},
        {kParamOption, 3, 1290, 94, E | T | S | K},  {kParamOption, 0, 1406, 94, E | T | S | K},
        {kParamOption, 1, 1522, 94, E | T | K},      {kParamOption, 2, 1300, 94, E | T | S | K},
        {kParamSwitch, 1, 772, 600, E | T | K},      {kParamSwitch, 2, 932, 600, E | T | K},
        {kParamGlobal, 14, 1064, 518, E | T | K},
    };
    std::array<ControlRow, CVQ6LayerGlobal::kNumSlideSwitches> rows{};
    for (int32_t i = 0; i < CVQ6LayerGlobal::kNumSlideSwitches; ++i)
    {
        ControlRow& row = rows[i];
        const Source& s = sources[i];
        row.type = s.type;
        row.index = s.index;
        row.x = kGlobalSlideSwitchPlaces[i].x;
        row.y = kGlobalSlideSwitchPlaces[i].y;
        row.toolTipX = s.tipX;
        row.toolTipY = s.tipY;
        // The output gain switch has four positions; every other switch has two.
        row.count = i == CVQ6LayerGlobal::kSwitchOutputGain ? 4 : 2;
        SetFlags(row, s.flags);
        row.margin = 4;
        // Arm, then the offsets of left, top, right and bottom.
        row.focusFrame[0] = 4;
        row.focusFrame[1] = -4;
        row.focusFrame[2] = -4;
        row.focusFrame[3] = 4;
        row.focusFrame[4] = 4;
    }
    return rows;
}

// Function-local statics build each table once, on first call, and every later call returns that
// same table.
const std::array<GlobalTextRow, CVQ6LayerGlobal::kNumEditTexts>& TextRows()
{
    static const auto rows = BuildTextRows();
    return rows;
}

const std::array<ControlRow, CVQ6LayerGlobal::kNumSlideSwitches>& SlideSwitchRows()
{
    static const auto rows = BuildSlideSwitchRows();
    return rows;
}

// The skins of the slide switches, one per row.
std::array<int32_t, CVQ6LayerGlobal::kNumSlideSwitches> g_slideSwitchSkins{};

// The one click area of the table (a menu of instruction sets), never built.
const char* const kGhostMenuItems[] = {"C", "SSE", "SSE2", "G4"};

// The reverse map from a parameter to its control (kind, row).
struct ControlRef
{
    int32_t kind = -1;
    int32_t row = -1;
};

// The inverse of the two row tables. For example, global parameter 7 gives edit text kTextMidiCc +
// 1, and parameter 12 gives switch kSwitchPolarity + 2. Global parameter 0 maps only to the number
// field, so OnGlobalParamChanged widens it to all three master tune fields. Any pair not listed
// gives {-1, -1}.
ControlRef FindControl(int32_t type, int32_t index)
{
    switch (type)
    {
    case kParamGlobal:
        switch (index)
        {
        case 0: return {kCtlEditText, CVQ6LayerGlobal::kTextMasterTune};
        case 1: return {kCtlEditText, CVQ6LayerGlobal::kTextScaleType};
        case 2: return {kCtlEditText, CVQ6LayerGlobal::kTextScaleKey};
        case 3: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchControlChange};
        case 4: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchProgramChange};
        case 5: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchAfterTouch};
        case 6: case 7: case 8: case 9: return {kCtlEditText, CVQ6LayerGlobal::kTextMidiCc + index - 6};
        case 10: case 11: case 12: case 13: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchPolarity + index - 10};
        case 14: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchOutputGain};
        default: return {};
        }
    case kParamMicroTune:
        return index >= 0 && index < 12 ? ControlRef{kCtlEditText, CVQ6LayerGlobal::kTextMicroTune + index}
                                        : ControlRef{};
    case kParamSwitch:
        switch (index)
        {
        case 0: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchCcToAutomation};
        case 1: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchEffect1};
        case 2: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchEffect2};
        default: return {};
        }
    case kParamOption:
        switch (index)
        {
        case 0: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchKeyFocus};
        case 1: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchToolTip};
        case 2: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchToolTipFade};
        case 3: return {kCtlSlideSwitch, CVQ6LayerGlobal::kSwitchControllerAssign};
        default: return {};
        }
    case kParamCategory:
        return index >= 0 && index < 16 ? ControlRef{kCtlEditText, CVQ6LayerGlobal::kTextCategory + index}
                                        : ControlRef{};
    default: return {};
    }
}

// The header of a row of kind, or null.
const ControlRow* HeaderOf(int32_t kind, int32_t index)
{
    if (kind == kCtlEditText && index >= 0 && index < CVQ6LayerGlobal::kNumEditTexts)
        return &TextRows()[static_cast<size_t>(index)];
    if (kind == kCtlSlideSwitch && index >= 0 && index < CVQ6LayerGlobal::kNumSlideSwitches)
        return &SlideSwitchRows()[static_cast<size_t>(index)];
    return nullptr;
}

// Covers the label, the unit and the number, which the class constants keep in one run.
bool IsMasterTuneRow(int32_t row)
{
    return row >= CVQ6LayerGlobal::kTextTuneLabel && row <= CVQ6LayerGlobal::kTextMasterTune;
}

bool IsMidiCcRow(int32_t row)
{
    return row >= CVQ6LayerGlobal::kTextMidiCc && row < CVQ6LayerGlobal::kTextMidiCc + 4;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

CVQ6LayerGlobal::CVQ6LayerGlobal() = default;

// DestroyControls nulls its pointers, so running it here after OnDestroy frees nothing twice.
CVQ6LayerGlobal::~CVQ6LayerGlobal()
{
    DestroyControls();
}

// No range check: the caller must pass a row below kNumEditTexts.
const GlobalTextRow& CVQ6LayerGlobal::TextRow(int32_t row)
{
    return TextRows()[static_cast<size_t>(row)];
}

const ControlRow& CVQ6LayerGlobal::SlideSwitchRow(int32_t row)
{
    return SlideSwitchRows()[static_cast<size_t>(row)];
}

// Uses the background bitmap's size when it has one, and otherwise falls back to the editor's
// logical width.
int32_t CVQ6LayerGlobal::GetPageWidth() const
{
    const CTgxBmp* background = GetBackgroundBitmap();
    return background && background->GetWidth() > 0 ? background->GetWidth() : EditorLogicalWidth();
}

int32_t CVQ6LayerGlobal::GetPageHeight() const
{
    const CTgxBmp* background = GetBackgroundBitmap();
    return background && background->GetHeight() > 0 ? background->GetHeight() : kHeight;
}

CTgxBmp* CVQ6LayerGlobal::GetBackgroundBitmap() const
{
    return SkinBitmap(GetBackgroundBitmapId());
}

void CVQ6LayerGlobal::PrepareTables()
{
    for (int32_t i = 0; i < kNumSlideSwitches; ++i)
        g_slideSwitchSkins[static_cast<size_t>(i)] = kGlobalSlideSwitchPlaces[i].skin;
}

// A failure part way through leaves some controls made; they are torn down here before returning
// false.
bool CVQ6LayerGlobal::OnCreate()
{
    if (!CVQ6LayerBase::OnCreate())
        return false;
    if (!CreateControls())
    {
        TgxTrace("CVQ6LayerGlobal::OnCreate - %s", "the controls could not be made");
        DestroyControls();
        DestroyMenus();
        return false;
    }
    return true;
}

bool CVQ6LayerGlobal::OnDestroy()
{
    // The busy flag is raised before the controls go away.
    m_bBusy = true;
    DestroyControls();
    return CVQ6LayerBase::OnDestroy();
}

// Returns false if the fields already exist. A field whose Create fails leaves the array in place
// for OnCreate to clean up, and DestroyControls checks IsCreated on each field.
bool CVQ6LayerGlobal::CreateEditTexts()
{
    if (m_pEditTexts)
        return false;
    m_pEditTexts = new (std::nothrow) CVQ6CtrlEditText[kNumEditTexts];
    if (!m_pEditTexts)
        return false;
    CTgxBmp* font = SkinBitmap(kSkinFontBlack);
    for (int32_t i = 0; i < kNumEditTexts; ++i)
    {
        const GlobalTextRow& row = TextRows()[static_cast<size_t>(i)];
        CVQ6CtrlEditText& field = m_pEditTexts[i];
        TgxCharEditTextParam block;
        block.x = row.x;
        block.y = row.y;
        block.h = kGlyphHeight + 8;
        block.pBmpChar = font;
        // The field redraws its own patch of the page background, taken from the same point as its
        // place.
        block.pBackground = GetBackgroundBitmap();
        block.bgX = row.x;
        block.bgY = row.y;
        block.glyphH = kGlyphHeight;
        block.lines = 1;
        block.columns = row.columns;
        block.min = row.min;
        block.max = row.max;
        block.selectionColour = 0x7F007FFFu;
        block.caretColour = kTextColour;
        block.dragSensitivity = row.dragStep;
        block.fineDragSensitivity = row.fineDragStep;
        block.textColour = kTextColour;
        if (!field.Create(&block, kCtlEditText, i))
            return false;
        AddControl(&field, false);
        // Applied after AddControl, once the field belongs to the page.
        ApplyFocusBlock(field, row);
        // Only rows that take key focus get a drawn focus frame.
        field.m_iFrameStyle = row.keyFocus ? 0 : -1;
        field.m_iNoEditOnPress = 1;
        field.m_iCursor = kHandCursor;
        field.m_fontName = "Arial";
        field.m_textColour = kTextColour;
        field.GetEngine()->m_textColour = kTextColour;
        // Typing after a double click only where the row allows it.
        field.m_bEditable = row.typing != nullptr;
        // An empty or null set installs no filter.
        if (row.typing && row.typing[0])
            field.GetEngine()->SetAllowedChars(row.typing);
        field.Show(false);
        // The field's value and text events come back to this page's OnValueChanged and
        // OnDataChanged.
        field.m_pListener = this;
    }
    return true;
}

bool CVQ6LayerGlobal::CreateControls()
{
    if (!CreateEditTexts())
        return false;
    if (!CreateSlideSwitches(m_pSlideSwitches, SlideSwitchRows().data(), SkinIds(g_slideSwitchSkins),
                             kNumSlideSwitches, kCtlSlideSwitch))
        return false;
    // The menus of the scale type and the scale key take their items from
    // the parameters' value names; the third belongs to a click area that
    // is never made.
    const ParamInfo* scaleType = m_pPlugin ? m_pPlugin->GetParamInfo(kParamGlobal, 1) : nullptr;
    const ParamInfo* scaleKey = m_pPlugin ? m_pPlugin->GetParamInfo(kParamGlobal, 2) : nullptr;
    if (!scaleType || !scaleKey || !scaleType->names || !scaleKey->names)
        return false;
    // Each menu's command ids are its base plus the item plus one, which PopupMenuFor undoes.
    const MenuTableRow menus[kNumMenus] = {
        {kParamGlobal, 1, 0, scaleType->count, kScaleTypeCommands, scaleType->names, -1},
        {kParamGlobal, 2, 1, scaleKey->count, kScaleKeyCommands, scaleKey->names, -1},
        {-1, -1, 2, 4, kGhostCommands, kGhostMenuItems, -1},
    };
    if (!CreateMenus(m_pMenus, menus, kNumMenus))
        return false;
    // A page made while the editor's key focus is off starts without it.
    bool keyFocus = false;
    {
        // The option is read under the plugin's lock, which is released before the controls
        // change.
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        keyFocus = m_pPlugin->GetGlobalParam(kParamOption, kOptionKeyFocus, true) != 0.0f;
    }
    // The fields were made with their key focus set from the table, so they only need changing
    // when the option is off.
    if (!keyFocus)
        DisableKeyFocus();
    return true;
}

// Fields and switches are destroyed only if they were created, then freed. Nulling the pointers
// lets this run more than once.
void CVQ6LayerGlobal::DestroyControls()
{
    if (m_pEditTexts)
    {
        for (int32_t i = 0; i < kNumEditTexts; ++i)
            if (m_pEditTexts[i].IsCreated())
                m_pEditTexts[i].Destroy();
        delete[] m_pEditTexts;
        m_pEditTexts = nullptr;
    }
    if (m_pSlideSwitches)
    {
        for (int32_t i = 0; i < kNumSlideSwitches; ++i)
            if (m_pSlideSwitches[i].IsCreated())
                m_pSlideSwitches[i].Destroy();
        delete[] m_pSlideSwitches;
        m_pSlideSwitches = nullptr;
    }
    DestroyMenuArray(m_pMenus, kNumMenus);
}

CVQ6CtrlEditText* CVQ6LayerGlobal::GetEditText(int32_t row) const
{
    return m_pEditTexts && row >= 0 && row < kNumEditTexts ? &m_pEditTexts[row] : nullptr;
}

CVQ6CtrlSlideSwitch* CVQ6LayerGlobal::GetSlideSwitch(int32_t row) const
{
    return m_pSlideSwitches && row >= 0 && row < kNumSlideSwitches ? &m_pSlideSwitches[row] : nullptr;
}

// ---------------------------------------------------------------- table queries

int32_t CVQ6LayerGlobal::GetKindOrdinal(int32_t kind) const
{
    if (kind == kCtlEditText)
        return 0;
    if (kind == kCtlSlideSwitch)
        return 1;
    if (kind == kCtlGlobalGhost)
        return 2;
    return -1;
}

// Every menu on this page uses mode 1; any other index gives -1.
int32_t CVQ6LayerGlobal::GetMenuMode(int32_t menuIndex) const
{
    return menuIndex >= 0 && menuIndex < kNumMenus ? 1 : -1;
}

int32_t CVQ6LayerGlobal::GetParamType(int32_t kind, int32_t index) const
{
    const ControlRow* row = HeaderOf(kind, index);
    return row ? row->type : -1;
}

int32_t CVQ6LayerGlobal::GetParamIndex(int32_t kind, int32_t index) const
{
    const ControlRow* row = HeaderOf(kind, index);
    return row ? row->index : -1;
}

bool CVQ6LayerGlobal::GetToolTipPoint(int32_t kind, int32_t index, int32_t* x, int32_t* y) const
{
    const ControlRow* row = HeaderOf(kind, index);
    if (!row || !x || !y)
        return false;
    *x = row->toolTipX;
    *y = row->toolTipY;
    return true;
}

// HasMenu has already proven that the header exists, since MIDI controller rows are in range, so
// the pointer read below is never null.
bool CVQ6LayerGlobal::GetMenuPoint(int32_t kind, int32_t index, int32_t* x, int32_t* y) const
{
    if (kind != kCtlEditText || !HasMenu(kind, index) || !x || !y)
        return false;
    const ControlRow* row = HeaderOf(kind, index);
    *x = row->menuX;
    *y = row->menuY;
    return true;
}

int32_t CVQ6LayerGlobal::GetMenuIndex(int32_t kind, int32_t index) const
{
    const ControlRow* row = HeaderOf(kind, index);
    return row ? row->menuIndex : -1;
}

int32_t CVQ6LayerGlobal::GetResetType(int32_t kind, int32_t index) const
{
    const ControlRow* row = HeaderOf(kind, index);
    return row ? row->resetType : -1;
}

int32_t CVQ6LayerGlobal::GetDisplayFormat(int32_t kind, int32_t index) const
{
    // Only edit texts carry a format; anything else gives -1.
    if (kind != kCtlEditText || index < 0 || index >= kNumEditTexts)
        return -1;
    return TextRows()[static_cast<size_t>(index)].format;
}

bool CVQ6LayerGlobal::IsZeroPadded(int32_t kind, int32_t index) const
{
    return kind == kCtlEditText && index >= 0 && index < kNumEditTexts &&
           TextRows()[static_cast<size_t>(index)].zeroPadded != 0;
}

bool CVQ6LayerGlobal::IsEditable(int32_t kind, int32_t index) const
{
    if (kind == kCtlGlobalGhost)
        return false;
    const ControlRow* row = HeaderOf(kind, index);
    return row && row->editable;
}

bool CVQ6LayerGlobal::ShowsToolTip(int32_t kind, int32_t index) const
{
    const ControlRow* row = HeaderOf(kind, index);
    return row && row->toolTip;
}

bool CVQ6LayerGlobal::TakesKeyFocus(int32_t kind, int32_t index) const
{
    const ControlRow* row = HeaderOf(kind, index);
    return row && row->keyFocus;
}

bool CVQ6LayerGlobal::HasSpecialHandler(int32_t kind, int32_t index) const
{
    const ControlRow* row = HeaderOf(kind, index);
    return row && row->special;
}

// The MIDI controller rows use the editor's controller menu rather than a page menu, so they
// answer true before their own menu index is read.
bool CVQ6LayerGlobal::HasMenu(int32_t kind, int32_t index) const
{
    if (kind != kCtlEditText)
        return false;
    if (IsMidiCcRow(index))
        return true;
    const ControlRow* row = HeaderOf(kind, index);
    return row && row->menuIndex >= 0;
}

int32_t CVQ6LayerGlobal::GetControlKindForParam(int32_t type, int32_t index) const
{
    return FindControl(type, index).kind;
}

int32_t CVQ6LayerGlobal::GetControlIndexForParam(int32_t type, int32_t index) const
{
    return FindControl(type, index).row;
}

// ---------------------------------------------------------------- showing values

const char* CVQ6LayerGlobal::MidiCcText(int32_t controller)
{
    // The controller names end with "No Assign" at 127, which stands for none.
    return ControllerName(controller >= 0 && controller < 96 ? controller : 127);
}

// Turns typed hertz into steps. "440" gives 44000.01, which truncates to 44000, and "440.5" gives
// 44050. The added 0.01 keeps a product that lands just under a whole number from truncating one
// step low. "500" clamps to 46000. Text with no number in it returns false and leaves the step
// unchanged.
bool CVQ6LayerGlobal::ParseMasterTune(const char* text, int32_t* step)
{
    if (!text || !step)
        return false;
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(text, &end);
    if (end == text || !std::isfinite(x))
        return false;
    const double scaled = x * 100.0 + 0.01;
    if (scaled <= kMasterTuneMin)
        *step = kMasterTuneMin;
    else if (scaled >= kMasterTuneMax)
        *step = kMasterTuneMax;
    else
        *step = static_cast<int32_t>(scaled);
    return true;
}

// The value is stored without a redraw; only the text call redraws. The label and unit always show
// fixed text, the controller fields show names, and the other number fields are formatted.
// Category rows keep their text, which comes from the names.
void CVQ6LayerGlobal::ShowTextValue(int32_t row, int32_t step, bool redraw)
{
    CVQ6CtrlEditText* field = GetEditText(row);
    if (!field)
        return;
    field->SetValue(step, false);
    if (row == kTextTuneLabel)
        field->SetText("A4= ", redraw);
    else if (row == kTextTuneUnit)
        field->SetText("Hz", redraw);
    else if (IsMidiCcRow(row))
        field->SetText(MidiCcText(step), redraw);
    else if (row < kTextCategory)
        FormatValue(field, step, redraw);
}

// Micro tunes are enabled only for scale types above 3, and the key for types above 1. So type 2
// enables the key but not the micro tunes, while type 4 enables both.
void CVQ6LayerGlobal::UpdateScaleEnables(int32_t scaleType, bool redraw)
{
    for (int32_t n = 0; n < 12; ++n)
        SetControlEnabled(GetEditText(kTextMicroTune + n), scaleType > 3, redraw);
    SetControlEnabled(GetEditText(kTextScaleKey), scaleType > 1, redraw);
}

// Repaints the background, then copies every value into the controls without drawing, and finally
// marks them all for drawing.
void CVQ6LayerGlobal::Refresh()
{
    CTgxOffscreenContext* ctx = GetImage();
    if (!ctx)
        return;
    ctx->ClearRect(0, 0, GetWidth(), GetHeight());
    if (CTgxBmp* background = GetBackgroundBitmap(); background && background->GetWidth() > 0)
        ctx->DrawBitmap(0, 0, background->GetWidth(), background->GetHeight(), background, 0, 0);
    if (!m_pPlugin || !m_pEditTexts || !m_pSlideSwitches)
        return;
    // The values are written by the host's and the editor's threads under
    // the plugin's lock; the controls only take them here and draw later.
    CVQ6Vst::InstanceLock lock(*m_pPlugin);
    for (int32_t row = 0; row < kTextCategory; ++row)
    {
        const GlobalTextRow& r = TextRows()[static_cast<size_t>(row)];
        ShowTextValue(row, static_cast<int32_t>(m_pPlugin->GetGlobalParam(r.type, r.index, true)), false);
    }
    // Bounded by both the plugin's count and the sixteen category fields.
    for (int32_t n = 0; n < kNumCategoryNames && n < 16; ++n)
    {
        char name[kCategoryNameSize];
        // Copied into a local buffer and terminated there, so a name that fills its buffer still
        // ends within it.
        std::memcpy(name, m_pPlugin->Data().global.categoryNames[n], sizeof name);
        name[sizeof name - 1] = 0;
        m_pEditTexts[kTextCategory + n].SetText(name, false);
    }
    for (int32_t row = 0; row < kNumSlideSwitches; ++row)
    {
        const ControlRow& r = SlideSwitchRows()[static_cast<size_t>(row)];
        m_pSlideSwitches[row].SetValue(static_cast<int32_t>(m_pPlugin->GetGlobalParam(r.type, r.index, true)),
                                       false);
    }
    UpdateScaleEnables(static_cast<int32_t>(m_pPlugin->GetGlobalParam(kParamGlobal, 1, true)), false);
    for (int32_t row = 0; row < kNumEditTexts; ++row)
        m_pEditTexts[row].SetNeedsDraw(true);
    for (int32_t row = 0; row < kNumSlideSwitches; ++row)
        m_pSlideSwitches[row].SetNeedsDraw(true);
}

// Switches take the step directly. Category rows are ignored here because their text arrives
// through OnCategoryNameChanged.
void CVQ6LayerGlobal::OnGlobalParamChanged(int32_t type, int32_t index, int32_t step, bool redraw)
{
    const ControlRef ref = FindControl(type, index);
    if (ref.kind == kCtlSlideSwitch)
    {
        if (CVQ6CtrlSlideSwitch* control = GetSlideSwitch(ref.row))
            control->SetValue(step, redraw);
        return;
    }
    if (ref.kind != kCtlEditText || ref.row >= kTextCategory)
        return;
    if (IsMasterTuneRow(ref.row))
    {
        TgxTrace("OnProcEditTextMasterTune() - %ld", static_cast<long>(step));
        // The three master tune fields share the parameter, so all three are set to the step.
        for (int32_t row = kTextTuneLabel; row <= kTextMasterTune; ++row)
            ShowTextValue(row, step, redraw);
        return;
    }
    ShowTextValue(ref.row, step, redraw);
    // A new scale type changes which fields are enabled.
    if (ref.row == kTextScaleType)
        UpdateScaleEnables(step, redraw);
}

void CVQ6LayerGlobal::OnCategoryNameChanged(int32_t n, const char* text, bool redraw)
{
    // Indices outside 0 to 15 are ignored, and null text shows as empty.
    if (CVQ6CtrlEditText* field = n >= 0 && n < 16 ? GetEditText(kTextCategory + n) : nullptr)
        field->SetText(text ? text : "", redraw);
}

void CVQ6LayerGlobal::OnIdle(int32_t elapsedMs)
{
    HideToolTipWhenMouseOutside();
    if (m_pEditTexts)
        for (int32_t i = 0; i < kNumEditTexts; ++i)
            m_pEditTexts[i].Idle(elapsedMs);
    if (m_pSlideSwitches)
        for (int32_t i = 0; i < kNumSlideSwitches; ++i)
            m_pSlideSwitches[i].Idle(elapsedMs);
}

// Restores each control's focus-on-click from its table row, so rows without the key focus flag
// stay off.
void CVQ6LayerGlobal::EnableKeyFocus()
{
    if (m_pEditTexts)
        for (int32_t i = 0; i < kNumEditTexts; ++i)
            m_pEditTexts[i].m_bKeyFocusOnClick = TextRows()[static_cast<size_t>(i)].keyFocus;
    if (m_pSlideSwitches)
        for (int32_t i = 0; i < kNumSlideSwitches; ++i)
            m_pSlideSwitches[i].m_bKeyFocusOnClick = SlideSwitchRows()[static_cast<size_t>(i)].keyFocus;
}

// Only rows flagged for key focus are touched; the rest are already off.
void CVQ6LayerGlobal::DisableKeyFocus()
{
    if (m_pEditTexts)
        for (int32_t i = 0; i < kNumEditTexts; ++i)
            if (TextRows()[static_cast<size_t>(i)].keyFocus)
                m_pEditTexts[i].m_bKeyFocusOnClick = 0;
    if (m_pSlideSwitches)
        for (int32_t i = 0; i < kNumSlideSwitches; ++i)
            if (SlideSwitchRows()[static_cast<size_t>(i)].keyFocus)
                m_pSlideSwitches[i].m_bKeyFocusOnClick = 0;
}

// ---------------------------------------------------------------- input

bool CVQ6LayerGlobal::IsToolTipOptionOn() const
{
    if (!m_pPlugin)
        return false;
    // A chunk the host sets rewrites the options.
    CVQ6Vst::InstanceLock lock(*m_pPlugin);
    return m_pPlugin->GetGlobalParam(kParamOption, kOptionToolTip, true) != 0.0f;
}

// Passing -1, -1 to RequestToolTip drops the tool tip when the option is off, the control shows
// none, or it has no tip point.
void CVQ6LayerGlobal::ShowToolTipFor(CTgxControl* control, int32_t type, int32_t index)
{
    int32_t x = 0;
    int32_t y = 0;
    if (!IsToolTipOptionOn() || !ShowsToolTip(control) ||
        !GetToolTipPoint(control->m_iKind, control->m_iIndex, &x, &y))
    {
        RequestToolTip(-1, -1);
        return;
    }
    SetToolTipPosition(x, y);
    RequestToolTip(type, index);
}

// Rows with a special handler write to the plugin only in chosen cases. Of the edit texts only the
// master tune number writes, because the labels never change and the controller fields change
// through their menu. Of the switches, controller assign, key focus and tool tip fade write after
// their own side effects. The plain tool tip option switch has no special handler and writes
// through the general path.
void CVQ6LayerGlobal::OnValueChanged(CTgxControl* control, int32_t value)
{
    if (!control || !m_pPlugin || !IsEditable(control->m_iKind, control->m_iIndex))
        return;
    const int32_t row = control->m_iIndex;
    const int32_t type = GetParamType(control);
    const int32_t index = GetParamIndex(control);
    if (HasSpecialHandler(control->m_iKind, row))
    {
        if (control->m_iKind == kCtlEditText)
        {
            // Of the master tune's three fields only the number moves it; the
            // controller fields change by their menu alone.
            if (row == kTextMasterTune)
                m_pPlugin->SetGlobalParamStep(type, index, value);
        }
        else if (control->m_iKind == kCtlSlideSwitch)
        {
            // Marks key focus as active before the controller assign value is stored.
            if (row == kSwitchControllerAssign)
                SetKeyFocusActive();
            if (row == kSwitchKeyFocus)
            {
                // Turning key focus on restores every row's flag and focuses this switch. Turning
                // it off clears the active state, strips the flags and drops the focus.
                if (value != 0)
                {
                    EnableKeyFocus();
                    control->SetKeyFocus(0);
                }
                else
                {
                    if (IsKeyFocusActive())
                        ClearKeyFocusActive();
                    DisableKeyFocus();
                    control->KillKeyFocus(nullptr);
                }
            }
            if (row == kSwitchControllerAssign || row == kSwitchKeyFocus || row == kSwitchToolTipFade)
                m_pPlugin->SetGlobalParamStep(type, index, value);
        }
    }
    else
        m_pPlugin->SetGlobalParamStep(type, index, value);
    ShowToolTipFor(control, type, index);
}

// Typed text reaches the plugin here. The master tune is parsed as hertz, and the category rows
// store the text as that category's name.
void CVQ6LayerGlobal::OnDataChanged(CTgxControl* control, const void* data)
{
    if (!control || !m_pPlugin || control->m_iKind != kCtlEditText ||
        !IsEditable(control->m_iKind, control->m_iIndex))
        return;
    const char* text = static_cast<const char*>(data);
    const int32_t row = control->m_iIndex;
    const int32_t type = GetParamType(control);
    const int32_t index = GetParamIndex(control);
    if (HasSpecialHandler(control->m_iKind, row))
    {
        int32_t step = 0;
        if (row == kTextMasterTune && ParseMasterTune(text, &step))
            m_pPlugin->SetGlobalParamStep(type, index, step);
        else if (row >= kTextCategory && row < kTextCategory + 16)
            m_pPlugin->SetCategoryName(row - kTextCategory, text ? text : "");
    }
    else if (text)
    {
        // A micro tune: a whole number of cents, which the plugin limits.
        char* end = nullptr;
        // For example, "-12" gives -12, while "x" parses nothing and changes nothing. The clamp to
        // plus or minus 1000 keeps the long within int32_t before the cast.
        const long cents = std::strtol(text, &end, 10);
        if (end != text)
            m_pPlugin->SetGlobalParamStep(type, index, static_cast<int32_t>(std::clamp(cents, -1000L, 1000L)));
    }
    ShowToolTipFor(control, type, index);
}

// Shows the menu for an edit text row and writes the chosen item as the row's step.
void CVQ6LayerGlobal::PopupMenuFor(int32_t row)
{
    CTgxPopupMenu* menu = nullptr;
    int32_t checked = -1;
    const int32_t type = TextRows()[static_cast<size_t>(row)].type;
    const int32_t index = TextRows()[static_cast<size_t>(row)].index;
    int32_t current = 0;
    {
        // Read before the menu tracks, not held while it is open.
        CVQ6Vst::InstanceLock lock(*m_pPlugin);
        current = static_cast<int32_t>(m_pPlugin->GetGlobalParam(type, index, true));
    }
    if (IsMidiCcRow(row))
    {
        menu = GetCCMenu();
        // Item 0 is none, so controller n is checked at item n + 1. For example, 7 checks item 8
        // and -1 checks item 0.
        checked = current >= 0 && current < 96 ? current + 1 : 0;
    }
    else
    {
        const int32_t m = GetMenuIndex(kCtlEditText, row);
        menu = m_pMenus && m >= 0 && m < kNumMenus ? &m_pMenus[m] : nullptr;
        checked = current;
    }
    if (!menu)
        return;
    // Key focus is let go before the menu takes the mouse.
    ReleaseKeyFocus(nullptr);
    menu->CheckAllItems(false);
    menu->CheckItem(checked, true);
    int32_t x = 0;
    int32_t y = 0;
    GetMenuPoint(kCtlEditText, row, &x, &y);
    const float scale = m_pEditor ? m_pEditor->GetViewScale() : 1.0f;
    // The page point is scaled to the view. With a scale of 1.5, the controller menu's x of 140
    // opens at 210.
    const int32_t command = menu->Track(static_cast<int32_t>(static_cast<float>(x) * scale),
                                        static_cast<int32_t>(static_cast<float>(y) * scale), m_pEditor);
    // Zero or below means no item was chosen.
    if (command <= 0)
        return;
    if (IsMidiCcRow(row))
    {
        if (command == kCmdControllerNone)
            m_pPlugin->SetGlobalParamStep(type, index, -1);
        else if (command >= kCmdControllerBase && command < kCmdControllerBase + 96)
            m_pPlugin->SetGlobalParamStep(type, index, command - kCmdControllerBase);
        return;
    }
    // Undoes base + item + 1; for example, scale type command 1003 gives item 2. A command outside
    // the menu's items is ignored.
    const int32_t base = row == kTextScaleType ? kScaleTypeCommands : kScaleKeyCommands;
    const int32_t item = command - base - 1;
    if (item >= 0 && item < menu->GetItemCount())
        m_pPlugin->SetGlobalParamStep(type, index, item);
}

// Returning true stops the click from going on to the control.
bool CVQ6LayerGlobal::OnMouseDownHook(CTgxControl* control, int32_t, int32_t, int32_t modifiers)
{
    if (!control || !IsEditable(control->m_iKind, control->m_iIndex))
        return false;
    // Ctrl+click: nothing here resets, and the click goes no further.
    if (modifiers & kTgxModCtrl)
        return true;
    if (control->m_iKind != kCtlEditText)
        return false;
    const int32_t row = control->m_iIndex;
    if (row == kTextTuneLabel || row == kTextTuneUnit)
    {
        // The labels hand the click's focus to the number between them.
        if (CVQ6CtrlEditText* number = GetEditText(kTextMasterTune); number && number->m_bKeyFocusOnClick)
            number->SetKeyFocus(0);
        return true;
    }
    // Other edit texts go on to their own handling. Rows with a menu open it instead, and the
    // click stops here.
    if (!HasMenu(control->m_iKind, row))
        return false;
    if (m_pPlugin)
        PopupMenuFor(row);
    return true;
}

// Sets the hand cursor and updates the tool tip, then returns false so the control still gets the
// move.
bool CVQ6LayerGlobal::OnMouseMoveHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    if (!control || !IsEditable(control->m_iKind, control->m_iIndex))
        return false;
    control->m_iCursor = kHandCursor;
    int32_t x = 0;
    int32_t y = 0;
    if (IsToolTipOptionOn() && GetToolTipPoint(control->m_iKind, control->m_iIndex, &x, &y))
    {
        SetToolTipPosition(x, y);
        RequestToolTip(GetParamType(control), GetParamIndex(control));
    }
    return false;
}

// A double click on the page is handled as a plain press.
bool CVQ6LayerGlobal::OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    return CVQ6LayerBase::OnLButtonDown(mouse, x, y, modifiers);
}

// A move over the page itself, outside any control, drops a tool tip that is showing.
bool CVQ6LayerGlobal::OnMouseMove(CTgxMouse*, int32_t, int32_t, int32_t)
{
    if (m_pEditor && m_pEditor->GetToolTipParamType() >= 0)
        RequestToolTip(-1, -1);
    return true;
}

}  // namespace VQ6
