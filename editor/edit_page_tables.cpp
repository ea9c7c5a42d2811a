/*
 * Builds the edit page's control tables once, on first use. For each kind of control it makes one
 * row per place in edit_page_layout.h, holding the parameter the control edits, its tool-tip
 * point, flags, range, menu and drawing details; it also makes the creation blocks of the wheels,
 * keyboard and chord keyboard. Each Build function pairs its i-th local entry with the i-th place
 * of the matching layout table, so the two must keep the same order. The Tables object builds
 * every array first, and its constructor then fills reverse maps from a parameter to the control
 * that shows it. The exported functions only read that single static object: spans of rows, a
 * row's header, row counts, skin ids and the control for a parameter.
 */
#include "editor/edit_page_tables.h"

#include <array>

#include "editor/edit_page_layout.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Records.h"

namespace VQ6 {

namespace {

// Focus colour of the knob and select-knob rows. kSwitchFocus serves every other kind except the
// ghosts, which pass 0.
constexpr uint32_t kKnobFocus = 0xCFFFFFFFu;
constexpr uint32_t kSwitchFocus = 0xFFFFFFFFu;
constexpr uint32_t kTextColour = 0xFFC7DAEEu;

// The flags of a row.
enum : uint32_t
{
    // Bits of Header's flags argument; each becomes one 0/1 field of the row.
    A = 1u << 0,  // assignable
    E = 1u << 1,  // editable
    T = 1u << 2,  // tool tip
    S = 1u << 3,  // special handler
    K = 1u << 4,  // key focus
};

// Fills the fields every kind of row shares: parameter type and index, the place's x and y, the
// tool-tip point, the reset type, the five flag bits and the focus colour. Callers then set the
// fields of their own kind, and BuildEditTexts overwrites focusFrame[0] again.
void Header(ControlRow& row, const PanelPlace& place, int32_t type, int32_t index, int32_t tipX, int32_t tipY,
            uint32_t flags, int32_t resetType, uint32_t focusColour)
{
    row.type = type;
    row.index = index;
    row.x = place.x;
    row.y = place.y;
    row.toolTipX = tipX;
    row.toolTipY = tipY;
    row.resetType = resetType;
    row.assignable = (flags & A) ? 1 : 0;
    row.editable = (flags & E) ? 1 : 0;
    row.toolTip = (flags & T) ? 1 : 0;
    row.special = (flags & S) ? 1 : 0;
    row.keyFocus = (flags & K) ? 1 : 0;
    row.focusColour = focusColour;
    // The bracket frame lies on the control's edge, with arms of 20 pixels.
    row.margin = 0;
    row.focusFrame[0] = 5;
}

// ---------------------------------------------------------------- knobs

struct KnobEntry
{
    // The program parameter the knob edits.
    int16_t index;
    int16_t tipX, tipY;
    // Top of the range; BuildKnobs fixes the minimum at 0.
    int16_t max;
    // Coarse and fine key steps. Rows where both are equal (25, 67, or 10 for parameter 93) have
    // no finer step.
    int16_t keyStep, fineStep;
};
// Row i is paired with kEditKnobPlaces[i]. The entries for parameters 48 and 54 sit in rows 34 and
// 35, which share their places with the frequency knobs.
constexpr KnobEntry kKnobEntries[kEditKnobCount] = {
    {0, 896, 50, 2000, 10, 1},     {2, 1154, 46, 1200, 25, 25},  {3, 1270, 44, 1000, 10, 1},
    {4, 896, 216, 2000, 10, 1},    {6, 1154, 212, 1200, 25, 25}, {7, 1270, 210, 1000, 10, 1},
    {8, 896, 382, 2000, 10, 1},    {10, 1154, 378, 1200, 25, 25}, {11, 1270, 376, 1000, 10, 1},
    {12, 896, 546, 2000, 10, 1},   {14, 1154, 542, 1200, 25, 25}, {15, 1270, 540, 1000, 10, 1},
    {18, 784, 380, 1200, 25, 25},  {16, 778, 44, 1000, 10, 1},   {17, 778, 210, 1000, 10, 1},
    {21, 530, 44, 1000, 10, 1},    {22, 654, 44, 1000, 10, 1},   {23, 1396, 540, 1000, 10, 1},
    {24, 1396, 44, 1280, 10, 1},   {25, 1520, 44, 1000, 10, 1},  {26, 1322, 44, 1000, 10, 1},
    {27, 1482, 44, 1500, 10, 1},   {28, 1396, 210, 1000, 10, 1}, {29, 1520, 210, 1000, 10, 1},
    {30, 1348, 210, 1000, 10, 1},  {31, 1466, 210, 1000, 10, 1}, {32, 1396, 376, 1000, 10, 1},
    {33, 1520, 376, 1000, 10, 1},  {34, 1348, 376, 1000, 10, 1}, {35, 1466, 376, 1000, 10, 1},
    {39, 406, 210, 1000, 10, 1},   {42, 530, 210, 1000, 10, 1},  {44, 160, 210, 1000, 10, 1},
    {50, 284, 210, 1000, 10, 1},   {48, 160, 210, 1000, 67, 67}, {54, 284, 210, 1000, 67, 67},
    {55, 1520, 540, 2400, 10, 1},  {90, 1512, 880, 1000, 10, 1}, {91, 1586, 880, 1000, 10, 1},
    {92, 1660, 880, 1000, 10, 1},  {93, 1452, 542, 1000, 10, 10}, {94, 1472, 540, 1000, 10, 1},
    {96, 1472, 896, 1000, 10, 1},
};

std::array<KnobRow, kEditKnobCount> BuildKnobs()
{
    std::array<KnobRow, kEditKnobCount> rows{};
    for (int32_t i = 0; i < kEditKnobCount; ++i)
    {
        const KnobEntry& s = kKnobEntries[i];
        KnobRow& row = rows[i];
        Header(row, kEditKnobPlaces[i], kParamProgram, s.index, s.tipX, s.tipY, A | E | T | K, 0, kKnobFocus);
        row.count = 99;
        row.min = 0;
        row.max = s.max;
        // A linear drag covers the range in about 200 pixels (1 a pixel with Shift).
        row.step = s.max >= 200 ? s.max / 200 : 1;
        row.keyStepCoarse = s.keyStep;
        row.keyStepFine = s.fineStep;
    }
    return rows;
}

// ---------------------------------------------------------------- select knobs, switches, slide switches

std::array<ControlRow, kEditSelectKnobCount> BuildSelectKnobs()
{
    // Columns: parameter index, tool-tip x and y, then the count the row gets.
    constexpr int16_t kEntries[kEditSelectKnobCount][4] = {
        {1, 1048, 52, 4}, {5, 1048, 218, 4}, {9, 1048, 370, 4}, {13, 1048, 546, 4}, {43, 158, 368, 5}, {49, 282, 368, 5},
    };
    std::array<ControlRow, kEditSelectKnobCount> rows{};
    for (int32_t i = 0; i < kEditSelectKnobCount; ++i)
    {
        Header(rows[i], kEditSelectKnobPlaces[i], kParamProgram, kEntries[i][0], kEntries[i][1], kEntries[i][2],
               A | E | T | K, 0, kKnobFocus);
        rows[i].count = kEntries[i][3];
    }
    return rows;
}

std::array<ControlRow, kEditSwitchCount> BuildSwitches()
{
    struct Entry
    {
        int16_t index, tipX, tipY;
        uint32_t flags;
    };
    // Rows 3 to 6 (CHORD, UNISON, ORIG POLY, POLY) all name parameter 58, carry the special flag
    // and have no key focus. Because the first editable row wins, only row 3 stands for parameter
    // 58 in the reverse map.
    constexpr Entry kEntries[kEditSwitchCount] = {
        {36, 400, 382, A | E | T | K},     {62, 132, 546, A | E | T | S | K}, {63, 200, 546, A | E | T | K},
        {58, 1054, 900, A | E | T | S},    {58, 1124, 900, A | E | T | S},    {58, 1192, 900, A | E | T | S},
        {58, 1258, 900, A | E | T | S},    {59, 992, 900, A | E | T | K},
    };
    std::array<ControlRow, kEditSwitchCount> rows{};
    for (int32_t i = 0; i < kEditSwitchCount; ++i)
    {
        Header(rows[i], kEditSwitchPlaces[i], kParamProgram, kEntries[i].index, kEntries[i].tipX, kEntries[i].tipY,
               kEntries[i].flags, 0, kSwitchFocus);
        // Every switch has two states.
        rows[i].count = 2;
    }
    return rows;
}

std::array<ControlRow, kEditSlideSwitchCount> BuildSlideSwitches()
{
    // Columns: parameter index, tool-tip x and y, and the number of positions. The last matches
    // the count of non-null names in that row of kEditSlideSwitchPositions.
    constexpr int16_t kEntries[kEditSlideSwitchCount][4] = {
        {37, 534, 382, 3}, {38, 662, 380, 2}, {41, 658, 210, 2}, {20, 418, 72, 3}, {56, 1370, 900, 2},
    };
    std::array<ControlRow, kEditSlideSwitchCount> rows{};
    for (int32_t i = 0; i < kEditSlideSwitchCount; ++i)
    {
        Header(rows[i], kEditSlideSwitchPlaces[i], kParamProgram, kEntries[i][0], kEntries[i][1], kEntries[i][2],
               A | E | T | K, 0, kSwitchFocus);
        rows[i].count = kEntries[i][3];
    }
    return rows;
}

// ---------------------------------------------------------------- text switch, LEDs, buttons, ghosts

std::array<TextSwitchRow, kEditTextSwitchCount> BuildTextSwitches()
{
    std::array<TextSwitchRow, kEditTextSwitchCount> rows{};
    // The category display names no parameter (type none, index -1) and resets with -1. The Tables
    // constructor never adds text switches to the reverse map.
    Header(rows[0], kEditTextSwitchPlace, kParamNone, -1, 0, 0, E | S | K, -1, kSwitchFocus);
    rows[0].count = 4;
    // Taken from the place's width, 21.
    rows[0].columns = kEditTextSwitchPlace.width;
    rows[0].fontSkin = kSkinFontWhite;
    return rows;
}

std::array<SizedRow, kEditLedCount> BuildLeds()
{
    struct Entry
    {
        int16_t type, index, tipX, tipY;
        uint32_t flags;
        int16_t frames;
    };
    // Rows 0 to 5 carry only the special flag, so they are not editable, reset with -1 and stay
    // out of the reverse map. Rows 4 and 5 name parameters 46 and 52 with 16 frames, but the map
    // keeps the editable rows 7 and 9 on the same parameters. Rows 10 and 11 share extra parameter
    // 0, and only row 10 is mapped.
    constexpr Entry kEntries[kEditLedCount] = {
        {kParamNone, -1, 0, 0, S, 4},           {kParamNone, -1, 0, 0, S, 4},
        {kParamNone, -1, 0, 0, S, 4},           {kParamNone, -1, 0, 0, S, 4},
        {kParamProgram, 46, 0, 0, S, 16},       {kParamProgram, 52, 0, 0, S, 16},
        {kParamProgram, 45, 110, 80, A | E | T | K, 4}, {kParamProgram, 46, 176, 80, A | E | T | K, 4},
        {kParamProgram, 51, 232, 80, A | E | T | K, 4}, {kParamProgram, 52, 300, 80, A | E | T | K, 4},
        {kParamExtra, 0, 402, 586, E | T | S, 4},       {kParamExtra, 0, 402, 586, E | T | S, 4},
        {kParamProgram, 19, 430, 10, A | E | T | K, 4}, {kParamProgram, 40, 646, 160, A | E | T | K, 4},
    };
    std::array<SizedRow, kEditLedCount> rows{};
    for (int32_t i = 0; i < kEditLedCount; ++i)
    {
        // Only editable LEDs get reset type 0; the rest get -1.
        const bool toggle = (kEntries[i].flags & E) != 0;
        Header(rows[i], kEditLedPlaces[i], kEntries[i].type, kEntries[i].index, kEntries[i].tipX, kEntries[i].tipY,
               kEntries[i].flags, toggle ? 0 : -1, kSwitchFocus);
        rows[i].count = kEntries[i].frames;
        // The width shown comes from the layout: 31, 34 or 38 for the labelled lamps, or 0 for the
        // picture's own width. The height stays 0.
        rows[i].w = kEditLedPlaces[i].width;
        rows[i].h = 0;
    }
    return rows;
}

std::array<ControlRow, kEditButtonCount> BuildButtons()
{
    struct Entry
    {
        int16_t index;  // UI row, -1 none
        int16_t menu, menuX, menuY;
    };
    // index is the UI-state row the button drives, or -1. menu is a menu id with its position, or
    // -1 for none. Several buttons share a UI row (mode in rows 0 and 1, browser in 2 and 6, file
    // mode in 5, 8, 9 and 10), and the reverse map keeps the first of each.
    constexpr Entry kEntries[kEditButtonCount] = {
        {kUiMode, -1, 0, 0},      {kUiMode, -1, 0, 0},      {kUiBrowser, -1, 0, 0},
        {kUiCompare, -1, 0, 0},   {kUiAudition, -1, 0, 0},  {kUiFileMode, -1, 0, 0},
        {kUiBrowser, -1, 0, 0},   {-1, 33, 546, 812},       {kUiFileMode, 0, 230, 910},
        {kUiFileMode, 1, 360, 910}, {kUiFileMode, -1, 0, 0}, {-1, -1, 0, 0},
        {-1, -1, 0, 0},           {-1, -1, 0, 0},           {-1, -1, 0, 0},
        {kUiChordMemoryEdit, -1, 0, 0}, {kUiChordMemoryEdit, -1, 0, 0}, {kUiChordMemoryEdit, -1, 0, 0},
        {-1, 19, 546, 812},       {-1, -1, 0, 0},           {-1, -1, 0, 0},
        {-1, -1, 0, 0},           {-1, -1, 0, 0},
    };
    std::array<ControlRow, kEditButtonCount> rows{};
    for (int32_t i = 0; i < kEditButtonCount; ++i)
    {
        // A button is typed UI state when it names a UI row, and so are the program-info and
        // category-filter buttons even with index -1. Those two stay out of the reverse map, since
        // add needs an index of 0 or more. All other buttons are typed none.
        const bool bound = kEntries[i].index >= 0 || i == kButtonProgramInfo || i == kButtonCategoryFilter;
        Header(rows[i], kEditButtonPlaces[i], bound ? kParamUiState : kParamNone, kEntries[i].index, 0, 0, E | S | K, -1,
               kSwitchFocus);
        rows[i].menuIndex = kEntries[i].menu;
        rows[i].menuX = kEntries[i].menuX;
        rows[i].menuY = kEntries[i].menuY;
        // Buttons have two states.
        rows[i].count = 2;
    }
    return rows;
}

std::array<SizedRow, kEditGhostCount> BuildGhosts()
{
    std::array<SizedRow, kEditGhostCount> rows{};
    // Each ghost is a logo area. A place with skin -1 is made from the area, and the area's width
    // and height go to w and h.
    const PanelArea areas[kEditGhostCount] = {kEditPanelLogoArea, kEditMakerLogoArea};
    for (int32_t i = 0; i < kEditGhostCount; ++i)
    {
        const PanelPlace place{areas[i].x, areas[i].y, -1, 0, nullptr};
        // Editable and special, with focus colour 0 and no key focus.
        Header(rows[i], place, kParamNone, -1, 0, 0, E | S, -1, 0);
        rows[i].w = areas[i].w;
        rows[i].h = areas[i].h;
    }
    return rows;
}

// ---------------------------------------------------------------- edit texts

constexpr const char* kNumberChars = " 0123456789+-.";
// Characters a typed field accepts: a blank and digits, then the same plus signs. kNumberChars
// also allows the point.
constexpr const char* kDigitChars = " 0123456789";
constexpr const char* kSignedDigitChars = " 0123456789+-";

std::array<EditTextRow, kEditTextCount> BuildEditTexts()
{
    std::array<EditTextRow, kEditTextCount> rows{};
    // Fills row i from kEditTextPlaces[i]: the header, columns and font skin from the place's
    // width and skin, then the range, format and text colour. It returns the row so callers can
    // add menu, entry and drag settings.
    auto field = [&](int32_t i, int32_t type, int32_t index, int32_t tipX, int32_t tipY, uint32_t flags,
                     int32_t min, int32_t max, int32_t format) -> EditTextRow& {
        EditTextRow& row = rows[i];
        const PanelPlace& place = kEditTextPlaces[i];
        Header(row, place, type, index, tipX, tipY, flags, 0, kSwitchFocus);
        row.columns = place.width;
        row.fontSkin = place.skin;
        row.min = min;
        row.max = max;
        row.format = format;
        row.textColour = kTextColour;
        // The key-focus rows draw a bracket frame around the field.
        row.focusFrame[0] = row.keyFocus ? 2 : 0;
        return row;
    };

    // MG base notes, chosen from a menu (and dragged through the names).
    field(0, kParamProgram, 47, 210, 134, A | E | T, 0, 9, 1);
    field(1, kParamProgram, 53, 332, 134, A | E | T, 0, 9, 1);
    // Both base-note fields open menu 5, each at its own x.
    rows[0].menuIndex = rows[1].menuIndex = 5;
    rows[0].menuX = 104;
    rows[1].menuX = 226;
    rows[0].menuY = rows[1].menuY = 122;

    // The virtual patch: two banks of four routings in the same places.
    constexpr int16_t kTipY[8][3] = {{532, 532, 524}, {560, 560, 544}, {588, 588, 580}, {596, 596, 588},
                                     {532, 532, 524}, {560, 560, 552}, {588, 588, 580}, {616, 616, 608}};
    // Menu y of each routing within a bank. n % 4 gives both banks the same four positions.
    constexpr int16_t kMenuY[4] = {498, 524, 550, 576};
    for (int32_t n = 0; n < 8; ++n)
    {
        // Each routing takes three consecutive rows: source, destination and amount. Example: n =
        // 5 uses rows first to first + 2 with parameters 69, 77 and 85, and menu y kMenuY[1] =
        // 524.
        const int32_t first = kTextFirstPatchRow + 3 * n;
        EditTextRow& source = field(first, kParamProgram, 64 + n, 514, kTipY[n][0], A | E | T, 0, 159, 1);
        source.menuIndex = 8;
        source.menuX = 334;
        source.menuY = kMenuY[n % 4];
        EditTextRow& dest = field(first + 1, kParamProgram, 72 + n, 674, kTipY[n][1], A | E | T, 0, 35, 1);
        dest.menuIndex = 18;
        dest.menuX = 510;
        dest.menuY = kMenuY[n % 4];
        // Amounts run from -1000 to 1000 and can be typed with signs and a point. Keys step by 10;
        // a drag moves 5 a pixel, or 1 when fine.
        EditTextRow& amount = field(first + 2, kParamProgram, 80 + n, 768, kTipY[n][2], A | E | T | K, -1000, 1000, 8);
        amount.zeroPadded = 1;
        amount.textEntry = 1;
        amount.allowed = kNumberChars;
        amount.drag = 5.0f;
        amount.fineDrag = 1.0f;
        amount.keyStep = 10;
        // All three rows of every routing get skipRefresh.
        for (int32_t k = 0; k < 3; ++k)
            rows[first + k].skipRefresh = 1;
    }

    EditTextRow& range = field(26, kParamProgram, 60, 302, 592, A | E | T, 0, 2, 1);
    range.menuIndex = 7;
    range.menuX = 210;
    range.menuY = 546;
    EditTextRow& mode = field(27, kParamProgram, 61, 316, 506, A | E | T, 0, 3, 1);
    mode.menuIndex = 6;
    mode.menuX = 210;
    mode.menuY = 494;
    for (int32_t i : {28, 29})
    {
        // Voices run from 1 to 128 with format 4, and unison from 1 to 16 with format 3. Both take
        // digits only and drag half a unit a pixel.
        EditTextRow& voices = i == 28 ? field(28, kParamProgram, 88, 1456, 866, A | E | T | K, 1, 128, 4)
                                      : field(29, kParamProgram, 89, 1450, 930, A | E | T | K, 1, 16, 3);
        voices.zeroPadded = 1;
        voices.textEntry = 1;
        voices.allowed = kDigitChars;
        voices.drag = 0.5f;
        voices.fineDrag = 0.1f;
    }

    // The program display.
    EditTextRow& name = field(kTextProgramName, kParamNone, -1, 0, 0, E | S | K, 0, 127, 0);
    // The program name has no parameter and a range of 0 to 127. It opens menu 3 at its own place,
    // takes typed text and drags slowly.
    name.menuIndex = 3;
    name.menuX = 280;
    name.menuY = 953;
    name.textEntry = 1;
    name.drag = 0.1f;
    name.fineDrag = 0.05f;
    // The modified mark holds 0 or 1.
    field(kTextModified, kParamNone, -1, 0, 0, E | S | K, 0, 1, 0);
    for (int32_t i : {kTextInfo1, kTextInfo2})
    {
        EditTextRow& info = field(i, kParamNone, -1, 0, 0, E | S | K, 0, 1, 0);
        info.textEntry = 1;
        // Both info texts take typed text and reset with type 1.
        info.resetType = 1;
    }
    // Only the second info text gets a menu position here.
    rows[kTextInfo2].menuX = 280;
    rows[kTextInfo2].menuY = 1009;
    // The riff field edits extra parameter 1 over 0 to 91 through menu 20, and has no key focus.
    EditTextRow& riff = field(kTextRiff, kParamExtra, 1, 530, 880, E | T, 0, 91, 1);
    riff.menuIndex = 20;
    riff.menuX = 348;
    riff.menuY = 902;
    riff.skipRefresh = 1;
    // Transpose edits extra parameter 2 over -24 to 24 and accepts signed digits.
    EditTextRow& transpose = field(kTextTranspose, kParamExtra, 2, 340, 906, E | T | K, -24, 24, 6);
    transpose.zeroPadded = 1;
    transpose.textEntry = 1;
    transpose.allowed = kSignedDigitChars;
    transpose.drag = 0.5f;
    transpose.fineDrag = 0.1f;
    EditTextRow& note = field(kTextNote, kParamNone, -1, 0, 0, S, 0, 0, 0);
    // The note field is not editable; -1 replaces the reset type 0 that field gave it.
    note.resetType = -1;
    return rows;
}

// ---------------------------------------------------------------- wheels, keyboards

std::array<TgxWheelParam, kEditWheelCount> BuildWheels()
{
    std::array<TgxWheelParam, kEditWheelCount> blocks{};
    for (int32_t i = 0; i < kEditWheelCount; ++i)
    {
        TgxWheelParam& b = blocks[i];
        b.x = kEditWheelPlaces[i].x;
        b.y = kEditWheelPlaces[i].y;
        // The background is taken at the wheel's own place.
        b.bgX = b.x;
        b.bgY = b.y;
        b.frames = 128;
        b.min = 0;
        b.max = 1270;
        b.step = 10;
        // Both wheels have 128 frames over 0 to 1270 in steps of 10. The pitch wheel rests at 640
        // and springs back; the mod wheel rests at 0 and stays where it is left.
        b.restValue = i == kWheelPitch ? 640 : 0;
        b.springBack = i == kWheelPitch ? 1 : 0;
    }
    return blocks;
}

TgxKeyboardParam BuildKeyboard()
{
    TgxKeyboardParam b;
    b.x = kEditKeyboardPlace.x;
    b.y = kEditKeyboardPlace.y;
    // One segment per white key and one note per key, pointing into the arrays that
    // KeyboardSegments and KeyboardNotes return.
    b.segments = KeyboardSegments().data();
    b.segmentCount = kKeyboardWhiteKeys;
    b.notes = KeyboardNotes().data();
    b.noteCount = kKeyboardKeys;
    b.baseNote = 21;  // A0
    return b;
}

VQ6ChordKeyboardParam BuildChordKeyboard()
{
    VQ6ChordKeyboardParam b;
    b.x = kEditChordKeyboardPlace.x;
    b.y = kEditChordKeyboardPlace.y;
    b.keyCount = 37;
    b.highlightColour = 0xFF1F3884u;
    return b;
}

// Members are built by their initializers in declaration order before the constructor body runs,
// so the map loops see finished rows.
struct Tables
{
    std::array<EditTextRow, kEditTextCount> texts = BuildEditTexts();
    std::array<KnobRow, kEditKnobCount> knobs = BuildKnobs();
    std::array<ControlRow, kEditSelectKnobCount> selectKnobs = BuildSelectKnobs();
    std::array<ControlRow, kEditSwitchCount> switches = BuildSwitches();
    std::array<TextSwitchRow, kEditTextSwitchCount> textSwitches = BuildTextSwitches();
    std::array<ControlRow, kEditSlideSwitchCount> slideSwitches = BuildSlideSwitches();
    std::array<ControlRow, kEditButtonCount> buttons = BuildButtons();
    std::array<SizedRow, kEditLedCount> leds = BuildLeds();
    std::array<SizedRow, kEditGhostCount> ghosts = BuildGhosts();
    std::array<TgxWheelParam, kEditWheelCount> wheels = BuildWheels();
    TgxKeyboardParam keyboard = BuildKeyboard();
    VQ6ChordKeyboardParam chordKeyboard = BuildChordKeyboard();

    // The reverse map per type (0, 3 and 9).
    ParamControl program[109];
    // The sizes 109, 4 and 32 bound the indices that add and EditControlForParam accept.
    ParamControl extra[4];
    ParamControl ui[32];

    Tables()
    {
        // The first row that names a parameter shows it, in this order of
        // kinds; display-only LEDs (the MG meters) never do.
        auto add = [&](int32_t kind, const ControlRow& row, int32_t i) {
            // Only editable rows are mapped. Rows naming another type, or an index out of range,
            // leave every slot untouched.
            if (!row.editable)
                return;
            ParamControl* slot = nullptr;
            if (row.type == kParamProgram && row.index >= 0 && row.index < 109)
                slot = &program[row.index];
            else if (row.type == kParamExtra && row.index >= 0 && row.index < 4)
                slot = &extra[row.index];
            else if (row.type == kParamUiState && row.index >= 0 && row.index < 32)
                slot = &ui[row.index];
            // A slot keeps the first row that claims it. With the loops below, edit texts win over
            // knobs, knobs over select knobs, and so on down to buttons. Example: program
            // parameter 46 goes to LED 7, because LED 4 is not editable.
            if (slot && slot->kind == -1)
                *slot = {kind, i};
        };
        for (int32_t i = 0; i < kEditTextCount; ++i)
            add(kCtlEditText, texts[i], i);
        for (int32_t i = 0; i < kEditKnobCount; ++i)
            add(kCtlKnob, knobs[i], i);
        for (int32_t i = 0; i < kEditSelectKnobCount; ++i)
            add(kCtlSelectKnob, selectKnobs[i], i);
        for (int32_t i = 0; i < kEditSwitchCount; ++i)
            add(kCtlSwitch, switches[i], i);
        for (int32_t i = 0; i < kEditSlideSwitchCount; ++i)
            add(kCtlSlideSwitch, slideSwitches[i], i);
        for (int32_t i = 0; i < kEditLedCount; ++i)
            add(kCtlLed, leds[i], i);
        for (int32_t i = 0; i < kEditButtonCount; ++i)
            add(kCtlButton, buttons[i], i);
    }
};

const Tables& GetTables()
{
    // Built on the first call, and C++ initializes it once even across threads. Every span and
    // reference returned below points into this object, which lasts until the program ends.
    static const Tables tables;
    return tables;
}

}  // namespace

std::span<const EditTextRow> EditTextRows() { return GetTables().texts; }
std::span<const KnobRow> EditKnobRows() { return GetTables().knobs; }
std::span<const ControlRow> EditSelectKnobRows() { return GetTables().selectKnobs; }
std::span<const ControlRow> EditSwitchRows() { return GetTables().switches; }
std::span<const TextSwitchRow> EditTextSwitchRows() { return GetTables().textSwitches; }
std::span<const ControlRow> EditSlideSwitchRows() { return GetTables().slideSwitches; }
std::span<const ControlRow> EditButtonRows() { return GetTables().buttons; }
std::span<const SizedRow> EditLedRows() { return GetTables().leds; }
std::span<const SizedRow> EditGhostRows() { return GetTables().ghosts; }
std::span<const TgxWheelParam> EditWheelBlocks() { return GetTables().wheels; }
const TgxKeyboardParam& EditKeyboardBlock() { return GetTables().keyboard; }
const VQ6ChordKeyboardParam& EditChordKeyboardBlock() { return GetTables().chordKeyboard; }

// Returns the shared header of row index of that kind. It returns null for an index out of range
// and for the wheel, keyboard and chord-keyboard kinds, which have no ControlRow.
const ControlRow* EditRowHeader(int32_t kind, int32_t index)
{
    const Tables& t = GetTables();
    auto pick = [index](const auto& rows) -> const ControlRow* {
        return index >= 0 && static_cast<size_t>(index) < rows.size() ? &rows[static_cast<size_t>(index)] : nullptr;
    };
    switch (kind)
    {
    case kCtlEditText: return pick(t.texts);
    case kCtlKnob: return pick(t.knobs);
    case kCtlSelectKnob: return pick(t.selectKnobs);
    case kCtlSwitch: return pick(t.switches);
    case kCtlTextSwitch: return pick(t.textSwitches);
    case kCtlSlideSwitch: return pick(t.slideSwitches);
    case kCtlButton: return pick(t.buttons);
    case kCtlLed: return pick(t.leds);
    case kCtlGhost: return pick(t.ghosts);
    default: return nullptr;
    }
}

// The counts also cover the wheels and keyboards, which EditRowHeader does not.
int32_t EditRowCount(int32_t kind)
{
    switch (kind)
    {
    case kCtlEditText: return kEditTextCount;
    case kCtlKnob: return kEditKnobCount;
    case kCtlSelectKnob: return kEditSelectKnobCount;
    case kCtlSwitch: return kEditSwitchCount;
    case kCtlTextSwitch: return kEditTextSwitchCount;
    case kCtlSlideSwitch: return kEditSlideSwitchCount;
    case kCtlButton: return kEditButtonCount;
    case kCtlLed: return kEditLedCount;
    case kCtlGhost: return kEditGhostCount;
    case kCtlWheel: return kEditWheelCount;
    case kCtlKeyboard: return kEditKeyboardCount;
    case kCtlChordMemory: return kEditChordKeyboardCount;
    default: return 0;
    }
}

int32_t EditRowSkin(int32_t kind, int32_t index)
{
    // The range check goes through EditRowCount. Ghosts then fall to the default and give -1.
    if (index < 0 || index >= EditRowCount(kind))
        return -1;
    switch (kind)
    {
    // For edit texts this is the font sheet.
    case kCtlEditText: return kEditTextPlaces[index].skin;
    case kCtlKnob: return kEditKnobPlaces[index].skin;
    case kCtlSelectKnob: return kEditSelectKnobPlaces[index].skin;
    case kCtlSwitch: return kEditSwitchPlaces[index].skin;
    // Kinds with one place ignore index beyond the range check.
    case kCtlTextSwitch: return kEditTextSwitchPlace.skin;
    case kCtlSlideSwitch: return kEditSlideSwitchPlaces[index].skin;
    case kCtlButton: return kEditButtonPlaces[index].skin;
    case kCtlLed: return kEditLedPlaces[index].skin;
    case kCtlWheel: return kEditWheelPlaces[index].skin;
    case kCtlKeyboard: return kEditKeyboardPlace.skin;
    case kCtlChordMemory: return kEditChordKeyboardPlace.skin;
    default: return -1;
    }
}

// Returns the control the reverse map holds. Any other type, or an index out of range, gives a
// default-constructed ParamControl.
ParamControl EditControlForParam(int32_t type, int32_t index)
{
    const Tables& t = GetTables();
    if (type == kParamProgram && index >= 0 && index < 109)
        return t.program[index];
    if (type == kParamExtra && index >= 0 && index < 4)
        return t.extra[index];
    if (type == kParamUiState && index >= 0 && index < 32)
        return t.ui[index];
    return {};
}

}  // namespace VQ6
