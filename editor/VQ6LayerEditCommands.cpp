/*
 * Turns the edit page's control events into plugin actions and keeps the page's popup menus in
 * step with the plugin. Control values arrive through OnSpecialValue and SpecialHandler, which
 * dispatch by control kind to the program field, button, wheel, keyboard and chord-key handlers.
 * Typed text goes through OnDataChanged, and the mouse hooks open menus, reset parameters or set
 * the cursor. Fixed menus come from a static table that EditMenuTable builds once; BuildMenus and
 * CreateMenus turn it into popup menus, or UseMenus adopts menus made elsewhere. Each opening of a
 * fixed menu runs PrepareMenu, TrackMenuAt and OnMenuCommand, while the program, tag, category and
 * write menus are built fresh for each use. Plugin state the audio thread also writes is read
 * under the instance lock, and incoming MIDI is mirrored back onto the on-screen keyboard and
 * wheels.
 */
#include "editor/VQ6LayerEditCommands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/VQ6EditorClipboard.h"
#include "editor/VQ6EditorDialogs.h"
#include "editor/VQ6VstEditor.h"
#include "editor/edit_page_tables.h"
#include "editor/keyboard_controls.h"
#include "framework/TgxControl.h"
#include "framework/TgxInput.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6AuditionPhrases.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Records.h"
#include "plugin/VQ6SoundLibrary.h"
#include "plugin/VQ6Vst.h"
#include "values/param_value.h"

namespace VQ6 {

namespace {

using trov::z7163::SoundDatasource;
using trov::z7163::SoundItem;
using trov::z7163::GetAuditionPhraseDisplayName;
using trov::z7163::GetAuditionPhrasePosition;
using trov::z7163::kAuditionPhraseCount;

// Global data the page reads.
constexpr int32_t kGlobalVpMidiFirst = 6;  // type 4 rows 6-9: the controllers of MIDI 1-4
// Option row read by ShowToolTipFor; when its value is zero no tooltip is requested.
constexpr int32_t kOptionToolTip = 1;       // type 7

// Category menu items carry command 1000 + tag id, with ids of 0 and above only, so
// ShowCategoryMenu reads any result below 1000 as nothing chosen.
constexpr int32_t kCmdCategoryBase = 1000;
// ShowTagMenu adds one more, so tag id t becomes command 1001 + t and is undone as chosen - 1 -
// 1000: tag -1 becomes 1000 and comes back as -1, and the command stays above zero for every id
// above -1001.
constexpr int32_t kCmdTagBase = 1000;
// The command range of the restore submenu (table row 43, base 3000, eight items) as OnMenuCommand
// receives it after the reduction by one: 3000-3003 restore the project banks A-D, 3004-3007 banks
// A-D of the default bank.
constexpr int32_t kCmdRestoreFirst = 3000;
constexpr int32_t kCmdRestoreLast = 3007;
// Item 3 of the save menu, counting the "-" entry at 2; OnMenuCommand asks for confirmation
// instead of passing it to ExecuteFileCommand.
constexpr int32_t kCmdSaveDefaultControllerMap = 3;
// ShowWriteMenu inserts these plus one, so a dismissed menu (0) is told apart, and passes 1000 or
// 1001 on to ExecuteFileCommand.
constexpr int32_t kCmdSave = 1000;
constexpr int32_t kCmdSaveAs = 1001;
// Save menu commands other than 3 are shifted by this into file command numbers: "&Global..." (0)
// becomes 5 and "&Controller Map..." (1) becomes 6.
constexpr int32_t kFileCommandSaveGlobal = 5;
// Masking with this clears bit 31 of a control value, leaving the note, wheel position or button
// state it carries.
constexpr int32_t kPressMask = INT32_MAX;
constexpr int32_t kCursorHand = 10;
constexpr int32_t kCursorArrow = 0;
// Modulus the riff arrow buttons wrap around in ButtonHandler.
constexpr int32_t kRiffPhrases = kAuditionPhraseCount;

// ---------------------------------------------------------------- menu texts

const char* const kLoadItems[] = {"&All Data...", "&Bank...", "&Program...", "&Global...", "&Controller Map...", "-",
                                  "For ver.1 users"};
// Positions matter: item 3 is kCmdSaveDefaultControllerMap.
const char* const kSaveItems[] = {"&Global...", "&Controller Map...", "-", "Make Current Controller Map Default"};
// Items 0-13 are whole source values checked directly in menu 8. Items 14-22 are the nine
// carriers, each joined to submenu 9-17 in kJoins, and items 10-13 get the assigned controller
// names from SetMidiSourceTexts.
const char* const kVpSourceItems[] = {
    "No Assign", "Velocity (+)", "Velocity (+-)", "Keyboard Track (+)", "Keyboard Track (+-)", "After Touch (+)",
    "After Touch (+-)", "Pitch Bend", "Mod.Wheel (+)", "Mod.Wheel (+-)", "MIDI 1", "MIDI 2", "MIDI 3", "MIDI 4",
    "VCF EG (+)", "VCF EG (+-)", "VCA EG (+)", "VCA EG (+-)", "MG 1 (+)", "MG 1 (+-)", "MG 2 (+)", "MG 2 (+-)",
    "Noise"};
// The factors of the product sources, and the envelopes the MG and noise
// carriers also multiply with.
const char* const kProductFactors[] = {"Velocity (+)", "Velocity (+-)", "Kbd Track (+)", "Kbd Track (+-)",
                                       "After Touch (+)", "After Touch (+-)", "Pitch Bend", "Mod.Wheel (+)",
                                       "Mod.Wheel (+-)", "MIDI 1", "MIDI 2", "MIDI 3", "MIDI 4"};
// Added only for carriers 4-8 (the MG carriers and Noise). Submenus 0-3 therefore hold 14 items
// (the carrier alone plus 13 products) and submenus 4-8 hold 18.
const char* const kEgFactors[] = {"VCF EG (+)", "VCF EG (+-)", "VCA EG (+)", "VCA EG (+-)"};
// First value of each carrier submenu. Each base is the previous base plus the previous submenu's
// size: 14 + 14 = 28 and so on up to 70, then 70 + 18 = 88 up to 142. So submenu item k stands for
// value base + k, and the last value is 142 + 17 = 159.
constexpr int32_t kVpSubmenuBase[9] = {14, 28, 42, 56, 70, 88, 106, 124, 142};
// In a submenu, item 0 is the carrier alone and MIDI 1 is the tenth product factor, so it also
// lands at item 10, as in menu 8; items 10-13 are renamed together.
constexpr int32_t kVpMidiItem = 10;  // MIDI 1 in menu 8 and in each submenu
const char* const kChordItems[] = {"C",     "C6",     "C7",    "CM7",    "Cm",        "Cm6",    "Cm7",     "Cdim",
                                   "Caug",  "Csus4",  "C7sus4", "CM7 9", "Cm7 9",     "BbM7 on C", "Cm9 11", "8 Octave"};
// Item positions are the commands that ExecuteCommand's group 0 reads (6, 7, 9, 13); items 0, 1,
// 2, 4 and 11 open submenus through kJoins.
const char* const kUtilityItems[] = {"Copy", "Paste", "Swap", "-", "Initialize Program", "-",
                                     "&Show Controller Assign", "&Show Audition Riff", "-", "All Sound Off", "-",
                                     "Screen Size", "-", "&About Brevilon"};
// Shared by the copy (base 100) and paste (base 200) rows. Item k is section k, in the order
// SectionName uses, so command 100 + k copies section k.
const char* const kSectionItems[] = {"Bank",   "Program", "VCO 1",  "VCO 2",    "VCO 3",    "VCO 4",       "VCF EG",
                                     "VCA EG", "MG 1",    "MG 2",   "Effect 1", "Effect 2", "Chord Memory"};
// Base 300: commands 300-302 swap the EG, MG and effect settings in ExecuteCommand.
const char* const kSwapItems[] = {"EG", "MG", "Effect"};
// Base 400: "Default" is 400, the "-" entry 401 is ignored by ExecuteCommand, and items 2-21 give
// 402-421, which are factory programs 0-19.
const char* const kInitItems[] = {"Default", "-", "1 VCO", "Unison Saw", "Noise", "Sync LFO", "X-Mod EG", "VCF Sine",
                                  "PWM Mono Lead", "Mono Bass", "Reso Sweep", "Strings", "Bell", "E.Piano", "Organ",
                                  "Brass", "Zap", "Snare", "Chord", "Brevilon Seq", "Air Noise", "Pitch EG"};
// The two-item section menus; SectionMenu overwrites both texts with the clicked section's name
// before each opening.
const char* const kVcoSectionItems[] = {"Copy VCO Settings", "Paste VCO Settings"};
const char* const kEgSectionItems[] = {"Copy EG Settings", "Paste EG Settings"};
const char* const kMgSectionItems[] = {"Copy MG Settings", "Paste MG Settings"};
const char* const kEffectSectionItems[] = {"Copy Effect Settings", "Paste Effect Settings"};
// Base 500: commands 500-505 are view scaling indexes 0-5.
const char* const kScreenItems[] = {"Tiny", "Small", "Medium", "Large", "Full", "Extended"};
// The first four export the instance's own banks and the last four export banks from the default
// bank file; ExecuteRestoreCommand splits them on n < 4.
const char* const kRestoreItems[] = {"Restore Project Bank A", "Restore Project Bank B", "Restore Project Bank C",
                                     "Restore Project Bank D", "Restore Default Bank A", "Restore Default Bank B",
                                     "Restore Default Bank C", "Restore Default Bank D"};
// Category c opens riff submenu 21 + c through kJoins.
const char* const kRiffCategoryItems[] = {"Lead",   "Bass",      "Fast Synth", "Slow Synth", "Motion", "Strings",
                                          "Bell/Decay", "Arp/Seq", "Hit/Chord", "Key/Pluck", "Brass", "Drum/SE"};
// First phrase number and phrase count of each category. Each first is the previous first plus its
// count (8 + 9 = 17, 17 + 10 = 27), so a submenu's base plus an item position gives the phrase
// number.
constexpr int32_t kRiffCategoryFirst[12] = {0, 8, 17, 27, 37, 47, 53, 58, 65, 69, 81, 87};
constexpr int32_t kRiffCategoryCount[12] = {8, 9, 10, 10, 10, 6, 5, 7, 4, 12, 6, 5};

// "&" shows as "&&" in a menu.
std::string MenuText(const std::string& text)
{
    // For example, "R&B" comes out as "R&&B"; every other character passes through unchanged.
    std::string out;
    for (char c : text)
    {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

// The sound list's tags as items, command commandOfTag0 + tag id, the
// current one checked; with categoriesOnly the tags of 0 and above only.
void AddTagItems(CTgxPopupMenu& menu, const SoundDatasource& list, int32_t current, int32_t commandOfTag0,
                 bool categoriesOnly)
{
    // Tags are added in the list's order; with categoriesOnly, the negative ids are left out.
    for (const trov::z7163::SoundTag& tag : list.tags)
        if (!categoriesOnly || tag.id >= 0)
        {
            // Taken before the insert, so it is the new item's position, which CheckItem needs
            // rather than the command.
            const int32_t position = menu.GetItemCount();
            menu.InsertItem(-1, commandOfTag0 + tag.id, MenuText(tag.longName).c_str(), 0);
            if (tag.id == current)
                menu.CheckItem(position, true);
        }
}

// Texts made once: the virtual-patch submenus and the phrase submenus.
struct GeneratedTexts
{
    // vpSub and riff hold the texts; the Ptr vectors hold C-string pointers into them, which the
    // menu table uses.
    std::vector<std::string> vpSub[9];
    std::vector<const char*> vpSubPtr[9];
    std::vector<std::string> riff[12];
    std::vector<const char*> riffPtr[12];

    GeneratedTexts()
    {
        for (int32_t s = 0; s < 9; ++s)
        {
            // Carrier s is source item 14 + s; for example, s = 4 is "MG 1 (+)".
            const std::string carrier = kVpSourceItems[14 + s];
            vpSub[s].push_back(carrier);
            for (const char* factor : kProductFactors)
                vpSub[s].push_back(carrier + " * " + factor);
            if (s >= 4)
                for (const char* eg : kEgFactors)
                    vpSub[s].push_back(carrier + " * " + eg);
            // Pointers are taken only after a vector is complete, so no later push_back moves the
            // strings under them; the object is static and const, so they stay valid.
            for (const std::string& t : vpSub[s])
                vpSubPtr[s].push_back(t.c_str());
        }
        for (int32_t c = 0; c < 12; ++c)
        {
            // Names pass through MenuText so that an "&" in a phrase name shows literally.
            for (int32_t i = 0; i < kRiffCategoryCount[c]; ++i)
                riff[c].push_back(MenuText(GetAuditionPhraseDisplayName(c, i)));
            for (const std::string& t : riff[c])
                riffPtr[c].push_back(t.c_str());
        }
    }
};

const GeneratedTexts& Texts()
{
    // Built on the first call and kept until program end; MenuTable rows point into it.
    static const GeneratedTexts texts;
    return texts;
}

struct MenuTable
{
    // Row m describes popup menu m, and the row also stores its own number.
    MenuTableRow rows[kEditPageMenuCount];

    MenuTable()
    {
        const GeneratedTexts& t = Texts();
        // The arguments are the menu number, the parameter type and index (-1 when the row has its
        // own texts), the item count, the base command, the texts and a column value passed on to
        // the row. Rows 5, 6, 7 and 18 have no texts and get their parameter's value names in
        // BuildMenus.
        auto set = [this](int32_t m, int32_t type, int32_t index, int32_t count, int32_t base, const char* const* items,
                          int32_t column) { rows[m] = MenuTableRow{type, index, m, count, base, items, column}; };
        set(0, -1, -1, 7, 0, kLoadItems, -1);
        set(1, -1, -1, 4, 0, kSaveItems, -1);
        // Menus 2 to 4 are never opened: kept empty so that the numbers stay.
        set(2, -1, -1, 0, 0, nullptr, -1);
        set(3, -1, -1, 0, 0, nullptr, 32);
        set(4, -1, -1, 0, 0, nullptr, -1);
        set(5, kParamProgram, 47, 10, 0, nullptr, -1);
        set(6, kParamProgram, 61, 4, 0, nullptr, -1);
        set(7, kParamProgram, 60, 3, 0, nullptr, -1);
        set(8, -1, -1, 23, 0, kVpSourceItems, 14);
        // Submenu s is menu 9 + s, with its generated texts and base kVpSubmenuBase[s].
        for (int32_t s = 0; s < 9; ++s)
            set(9 + s, -1, -1, static_cast<int32_t>(t.vpSubPtr[s].size()), kVpSubmenuBase[s], t.vpSubPtr[s].data(), -1);
        set(18, kParamProgram, 72, 36, 0, nullptr, 18);
        set(19, -1, -1, 16, 0, kChordItems, -1);
        set(20, -1, -1, 12, 0, kRiffCategoryItems, -1);
        // Riff submenu c is menu 21 + c, with the category's first phrase as its base.
        for (int32_t c = 0; c < 12; ++c)
            set(21 + c, -1, -1, kRiffCategoryCount[c], kRiffCategoryFirst[c], t.riffPtr[c].data(), -1);
        set(33, -1, -1, 14, 0, kUtilityItems, -1);
        set(34, -1, -1, 13, 100, kSectionItems, -1);
        set(35, -1, -1, 13, 200, kSectionItems, -1);
        set(36, -1, -1, 3, 300, kSwapItems, -1);
        set(37, -1, -1, 22, 400, kInitItems, -1);
        set(38, -1, -1, 2, 0, kVcoSectionItems, -1);
        set(39, -1, -1, 2, 0, kEgSectionItems, -1);
        set(40, -1, -1, 2, 0, kMgSectionItems, -1);
        set(41, -1, -1, 2, 0, kEffectSectionItems, -1);
        set(42, -1, -1, 6, 500, kScreenItems, -1);
        set(43, -1, -1, 8, 3000, kRestoreItems, -1);
    }
};

// Submenu joins: (menu, item, submenu).
struct Join
{
    // BuildMenus makes item `item` of `menu` open `submenu`.
    int32_t menu, item, submenu;
};
// Menu 8 items 14-22 open carrier submenus 9-17. Utility items 0, 1, 2, 4 and 11 open copy 34,
// paste 35, swap 36, initialize 37 and screen size 42. Load item 6 opens restore menu 43, and riff
// categories 0-11 open 21-32.
constexpr Join kJoins[] = {
    {8, 14, 9},  {8, 15, 10}, {8, 16, 11}, {8, 17, 12}, {8, 18, 13}, {8, 19, 14}, {8, 20, 15}, {8, 21, 16},
    {8, 22, 17}, {33, 0, 34}, {33, 1, 35}, {33, 2, 36}, {33, 4, 37}, {33, 11, 42}, {0, 6, 43},  {20, 0, 21},
    {20, 1, 22}, {20, 2, 23}, {20, 3, 24}, {20, 4, 25}, {20, 5, 26}, {20, 6, 27},  {20, 7, 28},  {20, 8, 29},
    {20, 9, 30}, {20, 10, 31}, {20, 11, 32},
};

// ---------------------------------------------------------------- section areas

struct SectionArea
{
    // Page coordinates halved, as FindSectionArea computes them.
    int16_t x0, x1, y0, y1;  // half units, inclusive
    int16_t section;
    int16_t menu;
};
// FindSectionArea takes the first area in this order that contains the point. The four VCO areas
// share the VCO section menu and the two EG areas share the EG menu.
constexpr SectionArea kSectionAreas[] = {
    {387, 605, 9, 82, kSectionVco1, kMenuVcoSection},
    {387, 605, 86, 158, kSectionVco1 + 1, kMenuVcoSection},
    {387, 605, 162, 235, kSectionVco1 + 2, kMenuVcoSection},
    {387, 605, 239, 311, kSectionVco1 + 3, kMenuVcoSection},
    {609, 828, 86, 158, kSectionVcfEg, kMenuEgSection},
    {609, 828, 164, 235, kSectionVcaEg, kMenuEgSection},
    {30, 87, 44, 234, kSectionMg1, kMenuMgSection},
    {91, 146, 44, 234, kSectionMg2, kMenuMgSection},
    {31, 424, 314, 393, kSectionEffect1, kMenuEffectSection},
    {430, 825, 314, 393, kSectionEffect2, kMenuEffectSection},
};

const char* SectionName(int32_t section)
{
    // Same order as kSectionItems. An out-of-range section gives "", so SectionMenu would show
    // "Copy  Settings".
    static const char* const kNames[kNumSections] = {"Bank",   "Program", "VCO 1",  "VCO 2",    "VCO 3",
                                                     "VCO 4",  "VCF EG",  "VCA EG", "MG 1",     "MG 2",
                                                     "Effect 1", "Effect 2", "Chord Memory"};
    return section >= 0 && section < kNumSections ? kNames[section] : "";
}

// The MG Times knobs (34, 35) offer the controller of the MG frequency
// parameter they share a place with.
int32_t ToolTipParamIndexOf(const CVQ6LayerBase& page, const CTgxControl* control)
{
    // Only knobs 34 and 35 are redirected; every other control takes the page's parameter index.
    if (control->m_iKind == kCtlKnob && control->m_iIndex == 34)
        return 44;
    if (control->m_iKind == kCtlKnob && control->m_iIndex == 35)
        return 50;
    return page.GetParamIndex(control);
}

int32_t ScaledPoint(int32_t v, float scale)
{
    // Truncates towards zero: 101 at scale 1.5 is 151.5, which gives 151.
    return static_cast<int32_t>(static_cast<float>(v) * scale);
}

// A read of the plugin's edit buffer or program state under its instance
// lock: a program change arriving as MIDI rewrites them on the audio thread.
template <typename Read>
auto Locked(CVQ6Vst& plugin, Read read)
{
    // The lock lives only for the read. The lambda's result is returned by value after the lock is
    // released, so callers act on a snapshot.
    CVQ6Vst::InstanceLock lock(plugin);
    return read();
}

}  // namespace

const MenuTableRow* EditMenuTable()
{
    // Built once on the first call, which also builds Texts(); the returned rows stay valid until
    // program end.
    static const MenuTable table;
    return table.rows;
}

// section and menu may be null. They are written only on a hit, so on false they keep what the
// caller set (OnPageRightDown starts them at -1).
bool FindSectionArea(int32_t x, int32_t y, int32_t* section, int32_t* menu)
{
    // Halved towards minus infinity, as the 1x art's pixels.
    const int32_t hx = x >= 0 ? x / 2 : -((1 - x) / 2);
    const int32_t hy = y >= 0 ? y / 2 : -((1 - y) / 2);
    for (const SectionArea& a : kSectionAreas)
        if (hx >= a.x0 && hx <= a.x1 && hy >= a.y0 && hy <= a.y1)
        {
            if (section)
                *section = a.section;
            if (menu)
                *menu = a.menu;
            return true;
        }
    return false;
}

int32_t PitchWheelBend(int32_t v)
{
    // Two straight pieces meeting at the rest position, so that the wheel at
    // rest sends the centre 8192 and the ends reach 0 and 16383.
    v = std::clamp(v, 0, 1270);
    // Each piece rounds to nearest by adding half its divisor: v = 0 gives 0, v = 320 gives 4096,
    // v = 640 gives exactly 8192, and v = 1270 gives 8192 + 8191 = 16383.
    if (v <= 640)
        return (v * 8192 + 320) / 640;
    return 8192 + ((v - 640) * 8191 + 315) / 630;
}

// Builds a three-byte channel-1 MIDI message: a pitch bend from PitchWheelBend for the pitch
// wheel, and controller 1 (modulation) for any other wheel.
void WheelMessage(int32_t wheel, int32_t v, uint8_t out[3])
{
    if (wheel == kWheelPitch)
    {
        const int32_t bend = PitchWheelBend(v);
        out[0] = 0xE0;
        // The 14-bit bend goes out with its low seven bits first: 8192 is sent as 0x00, 0x40.
        out[1] = static_cast<uint8_t>(bend & 0x7F);
        out[2] = static_cast<uint8_t>((bend >> 7) & 0x7F);
        return;
    }
    // The position is clamped to the same 0-1270 range as the pitch wheel. After a non-zero step
    // is raised by one, the cap at 127 keeps it a seven-bit data byte.
    const float x = trov::z7163::StepToNormalized(std::clamp(v, 0, 1270), 1271, 0);
    int32_t q = trov::z7163::Quantize(x, 127, 0);
    if (q != 0)
        ++q;
    out[0] = 0xB0;
    out[1] = 1;
    out[2] = static_cast<uint8_t>(std::min(q, 127));
}

// Wraps at the ends only when the value did not move: 127 while already on 127 goes to 0, and 0
// while already on 0 goes to last. Any other value passes through unchanged.
int32_t WrapProgramField(int32_t value, int32_t current, int32_t last)
{
    if (value == 127 && current == 127)
        return 0;
    if (value == 0 && current == 0)
        return last;
    return value;
}

namespace {

// A decimal number filling the whole text (blanks around it allowed).
bool ParseDecimal(const char* text, double* out)
{
    // strtod skips leading blanks itself, and trailing spaces (not tabs) are skipped here. "12 "
    // parses, while "12a", "" and "1e999" (ERANGE) fail. *out is written only on success.
    if (!text)
        return false;
    // Cleared first because strtod sets errno only on a range error, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double x = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(x))
        return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0')
        return false;
    *out = x;
    return true;
}

int32_t ClampToInt(double x, int32_t lowest, int32_t highest)
{
    // The negated comparisons send NaN to lowest, and values at or beyond either bound clamp to
    // it. Values in range are truncated towards zero by the cast.
    if (!(x > static_cast<double>(lowest)))
        return lowest;
    if (!(x < static_cast<double>(highest)))
        return highest;
    return static_cast<int32_t>(x);
}

}  // namespace

// The text is in whole units and the step in hundredths; *step is untouched when parsing fails or
// step is null. Negative values are pushed the other way: "-5.5" gives -550.1, truncated to -550.
// Zero gets no push.
bool ParseIntensityText(const char* text, int32_t* step, int32_t lowest, int32_t highest)
{
    double x = 0.0;
    if (!ParseDecimal(text, &x) || !step)
        return false;
    // A small push away from zero so that "5.5" is 550 and never 549.
    const double sign = x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
    *step = ClampToInt((x + 0.001 * sign) * 100.0, lowest, highest);
    return true;
}

// Whole-unit numbers are truncated towards zero ("3.9" gives 3, "-3.9" gives -3) and then clamped
// to the range.
bool ParseNumberText(const char* text, int32_t* step, int32_t lowest, int32_t highest)
{
    double x = 0.0;
    if (!ParseDecimal(text, &x) || !step)
        return false;
    *step = ClampToInt(x, lowest, highest);
    return true;
}

// Note 60 is "C 4" and 61 is "C#4": sharp names fill two characters and natural names are padded
// with a space. Octave -1 drops the pad, so note 0 is "C-1". Out-of-range notes give "".
std::string NoteName(int32_t note)
{
    static const char* const kNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
    if (note < 0 || note > 127)
        return "";
    // The octave runs from -1 to 9 for notes 0-127, so one digit suffices from 0 up.
    const int32_t octave = note / 12 - 1;
    std::string out = kNames[note % 12];
    if (octave < 0)
        out = out.substr(0, out[1] == ' ' ? 1 : 2) + "-1";
    else
        out += static_cast<char>('0' + octave);
    return out;
}

// ---------------------------------------------------------------- the object

CVQ6EditCommands::CVQ6EditCommands(CVQ6LayerBase* page) : m_pPage(page) {}

// Frees the menus only when this object made them with CreateMenus.
CVQ6EditCommands::~CVQ6EditCommands()
{
    DestroyMenus();
}

CVQ6Vst* CVQ6EditCommands::Plugin() const
{
    return m_pPage ? m_pPage->GetPlugin() : nullptr;
}

CVQ6VstEditor* CVQ6EditCommands::Editor() const
{
    return m_pPage ? m_pPage->GetEditor() : nullptr;
}

// Null when the menus are not built or n is out of range; callers check it before use.
CTgxPopupMenu* CVQ6EditCommands::GetMenu(int32_t n) const
{
    return m_pMenus && n >= 0 && n < kEditPageMenuCount ? &m_pMenus[n] : nullptr;
}

// Fills menus only when it comes in null and a page exists. On success the array is also adopted
// through UseMenus as not owned, and CreateMenus then marks it owned.
bool CVQ6EditCommands::BuildMenus(CTgxPopupMenu*& menus)
{
    if (menus || !m_pPage)
        return false;
    const MenuTableRow* table = EditMenuTable();
    // On failure this returns false with whatever the page left in menus; CreateMenus frees it.
    if (!m_pPage->CreateMenus(menus, table, kEditPageMenuCount))
        return false;
    // Rows without texts take their parameter's value names.
    for (int32_t m = 0; m < kEditPageMenuCount; ++m)
    {
        const MenuTableRow& row = table[m];
        if (row.items || row.itemCount == 0)
            continue;
        const ParamInfo* info = FindParamInfo(row.type, row.index);
        for (int32_t k = 0; k < row.itemCount; ++k)
        {
            // Falls back to an empty text when the parameter has no info, no names, or fewer names
            // than the row has items.
            const char* name = info && info->names && k < info->count ? info->names[k] : "";
            menus[m].SetItemText(k, name);
        }
    }
    // Joins are set only after every menu exists, since each one points at another element of the
    // array.
    for (const Join& j : kJoins)
        menus[j.menu].SetSubMenu(j.item, &menus[j.submenu]);
    UseMenus(menus);
    return true;
}

// Takes menus built elsewhere without owning them; the previous array is freed only if this object
// made it.
void CVQ6EditCommands::UseMenus(CTgxPopupMenu* menus)
{
    if (m_bOwnsMenus)
        CVQ6LayerBase::DestroyMenuArray(m_pMenus, kEditPageMenuCount);
    m_pMenus = menus;
    m_bOwnsMenus = false;
}

bool CVQ6EditCommands::CreateMenus()
{
    // Refuses when menus are already set, whether owned or adopted.
    if (m_pMenus)
        return false;
    CTgxPopupMenu* menus = nullptr;
    const bool made = BuildMenus(menus);
    if (!made)
        CVQ6LayerBase::DestroyMenuArray(menus, kEditPageMenuCount);
    m_pMenus = menus;
    m_bOwnsMenus = made;
    return made;
}

void CVQ6EditCommands::DestroyMenus()
{
    // A second call finds nothing owned and only clears the pointer.
    if (m_bOwnsMenus)
        CVQ6LayerBase::DestroyMenuArray(m_pMenus, kEditPageMenuCount);
    m_pMenus = nullptr;
    m_bOwnsMenus = false;
}

CTgxControl* CVQ6EditCommands::FindControl(int32_t kind, int32_t index) const
{
    // Linear scan over the page's controls, skipping null entries; the first match of kind and
    // index wins.
    if (!m_pPage)
        return nullptr;
    for (CTgxControl* c : m_pPage->GetControls())
        if (c && c->m_iKind == kind && c->m_iIndex == index)
            return c;
    return nullptr;
}

// Returns 0 without a menu or page, and callers treat 0 or less as nothing chosen. Without an
// editor the scale is 1; at scale 2, page point (100, 40) is tracked at (200, 80).
int32_t CVQ6EditCommands::TrackMenu(CTgxPopupMenu* menu, int32_t x, int32_t y)
{
    // The page's window is the editor's; its client pixels are page units
    // times the view scale.
    if (!menu || !m_pPage)
        return 0;
    CVQ6VstEditor* editor = Editor();
    const float scale = editor ? editor->GetViewScale() : 1.0f;
    return menu->Track(ScaledPoint(x, scale), ScaledPoint(y, scale), m_pPage->GetWindow());
}

int32_t CVQ6EditCommands::TrackMenuAt(CTgxPopupMenu* menu, CTgxControl* control)
{
    // Uses m_pPage without a check. Key focus and the tooltip are dropped before the menu opens,
    // and the anchor point comes from the page for the control's kind and index.
    ReleaseFocusAndToolTip();
    int32_t x = 0;
    int32_t y = 0;
    m_pPage->GetMenuPoint(control->m_iKind, control->m_iIndex, &x, &y);
    return TrackMenu(menu, x, y);
}

void CVQ6EditCommands::ReleaseFocusAndToolTip()
{
    if (!m_pPage)
        return;
    m_pPage->ReleaseKeyFocus(nullptr);
    if (CVQ6VstEditor* editor = Editor())
        editor->HideToolTip();
}

void CVQ6EditCommands::SendMidi(uint8_t status, uint8_t data1, uint8_t data2)
{
    // The instance lock is held around ProcessMidiMessage because the audio thread uses the same
    // instance.
    CVQ6Vst* plugin = Plugin();
    if (!plugin)
        return;
    CVQ6Vst::InstanceLock lock(*plugin);
    plugin->ProcessMidiMessage(status, data1, data2, 0);
}

void CVQ6EditCommands::SelectSoundLocked(int32_t sound)
{
    // Selects under the instance lock and does nothing without a plugin.
    CVQ6Vst* plugin = Plugin();
    if (!plugin)
        return;
    CVQ6Vst::InstanceLock lock(*plugin);
    plugin->SelectSoundIndex(sound);
}

void CVQ6EditCommands::FollowCategoryFilter()
{
    // Acts only while the category-filter page is on (editor page not 0). The filter follows the
    // current program's tag when the list knows that tag, and otherwise shows all tags.
    CVQ6Vst* plugin = Plugin();
    if (!plugin || plugin->GetEditorPage() == 0)
        return;
    SoundDatasource* list = plugin->GetSoundList();
    if (!list)
        return;
    const int32_t tag = Locked(*plugin, [&] { return plugin->GetProgramTag(-1, -1); });
    list->tagFilter = list->GetTagPosition(tag) >= 0 ? tag : SoundDatasource::kAllTags;
}

void CVQ6EditCommands::ShowToolTipFor(CTgxControl* control, int32_t type, int32_t index)
{
    // A tooltip is requested only for a control the page shows tips for, and only while the
    // tooltip option is on. The position is set only when the page supplies a point; otherwise the
    // previous position stays.
    CVQ6Vst* plugin = Plugin();
    if (!plugin || !control || !m_pPage->ShowsToolTip(control))
        return;
    if (Locked(*plugin, [&] { return plugin->GetGlobalParam(kParamOption, kOptionToolTip, false); }) == 0.0f)
        return;
    int32_t x = 0;
    int32_t y = 0;
    if (m_pPage->GetToolTipPoint(control->m_iKind, control->m_iIndex, &x, &y))
        m_pPage->SetToolTipPosition(x, y);
    m_pPage->RequestToolTip(type, index);
}

// ---------------------------------------------------------------- value path

void CVQ6EditCommands::OnSpecialValue(CTgxControl* control, int32_t value)
{
    // The handlers behind SpecialHandler use the plugin and page without checks, so this guard
    // covers all of them.
    if (!control || !Plugin() || !m_pPage)
        return;
    SpecialHandler(control, control->m_iIndex, m_pPage->GetParamType(control), m_pPage->GetParamIndex(control),
                   value);
}

// Dispatches by kind ordinal; kinds without a case are left to the page's own handling.
void CVQ6EditCommands::SpecialHandler(CTgxControl* control, int32_t index, int32_t type, int32_t param,
                                      int32_t value)
{
    // Only the category switch uses this flag: its menu opens on the press, not on the release.
    const bool press = (value & kTgxPressBit) != 0;
    switch (KindOrdinal(control->m_iKind))
    {
    case 0: ProgramField(control, index, value); break;
    case 4:
        if (press)
            ShowCategoryMenu(control);
        break;
    case 6: ButtonHandler(control, index, value); break;
    case 9: WheelHandler(index, value); break;
    case 10: KeyboardHandler(value); break;
    case 11: ChordKeyHandler(control, value); break;
    default: break;  // switches, LEDs and the logos: the page's own path
    }
    (void)type;
    (void)param;
}

void CVQ6EditCommands::ProgramField(CTgxControl*, int32_t index, int32_t value)
{
    // kTextModified, with any value, leaves the category-filter page; the program name field
    // selects a program by number.
    CVQ6Vst* plugin = Plugin();
    if (index == kTextModified)
    {
        plugin->SetEditorPage(0);
        return;
    }
    if (index != kTextProgramName)
        return;
    m_pPage->SetKeyFocusActive();
    if (plugin->GetEditorPage() != 0)
        plugin->SetEditorPage(0);
    const int32_t count = plugin->GetSoundList() ? plugin->GetSoundList()->GetSoundCount() : 0;
    // The highest selectable program: a count of 0 gives 0, 10 gives 9, and 200 gives 127.
    const int32_t last = std::clamp(count - 1, 0, 127);
    const int32_t current = plugin->GetCurrentSound();
    // For example, with 10 sounds, value 0 while current is 0 selects sound 9.
    const int32_t sound = WrapProgramField(value, current, last);
    SelectSoundLocked(sound);
    plugin->FlushDisplayUpdate();
}

void CVQ6EditCommands::ButtonHandler(CTgxControl* control, int32_t index, int32_t value)
{
    CVQ6Vst* plugin = Plugin();
    // A button reports its click once, at the release, with its lit state;
    // the next and previous buttons also repeat from the page's idle while
    // held (reported as held, without a state).
    const int32_t lit = value == kButtonHeld ? control->GetValue() & 1 : (value & kPressMask) & 1;
    switch (index)
    {
    case 0:
    // Buttons 0 and 1 set the mode to their own index.
    case 1: plugin->SetUiState(kUiMode, index, false); break;
    case 2:
        plugin->SetUiState(kUiBrowser, 0, false);
        m_pPage->Update(false);
        break;
    // Compare is set to the opposite of the reported lit bit.
    case 3: plugin->SetUiState(kUiCompare, lit ^ 1, false); break;
    case 4:
    {
        // Audition is set to the inverse of lit. The player, when there is one, stops for lit 1,
        // or for lit 0 selects its current phrase again and plays.
        plugin->SetUiState(kUiAudition, lit ^ 1, false);
        if (trov::z7163::AuditionPlayer* player = plugin->GetAuditionPlayer())
        {
            if (lit)
                player->Stop(true);
            else
            {
                player->SelectPhrase(player->GetPhraseIndex(), true);
                player->Play(true);
            }
        }
        break;
    }
    // Toggles file mode; button 10 below only clears it.
    case 5: plugin->SetUiState(kUiFileMode, plugin->GetUiState(kUiFileMode) != 0 ? 0 : 1, false); break;
    case kButtonWrite: ShowWriteMenu(control); break;
    case 10: plugin->SetUiState(kUiFileMode, 0, false); break;
    case kButtonNext: StepProgram(true); break;
    case kButtonPrevious: StepProgram(false); break;
    case 13:
    case 14:
    {
        // The riff arrows step through the audition phrases.
        const int32_t riff = Locked(*plugin, [&] {
            return static_cast<int32_t>(plugin->GetParam(kParamExtra, kExtraAuditionRiff, false));
        });
        // Button 13 adds one and button 14 adds kRiffPhrases - 1, which is minus one modulo the
        // count, so the sum never goes negative. From phrase 0, button 14 gives kRiffPhrases - 1;
        // from the last phrase, button 13 gives 0.
        const int32_t next = (riff + (index == 13 ? 1 : kRiffPhrases - 1)) % kRiffPhrases;
        plugin->SetParamStep(kParamExtra, kExtraAuditionRiff, next);
        break;
    }
    // 15 enters chord memory edit; 16 commits and 17 reverts the edit, and both leave edit mode.
    case 15: plugin->SetUiState(kUiChordMemoryEdit, 1, false); break;
    case 16:
        plugin->CommitChordMemoryEdit();
        plugin->SetUiState(kUiChordMemoryEdit, 0, false);
        break;
    case 17:
        plugin->RevertChordMemory();
        plugin->SetUiState(kUiChordMemoryEdit, 0, false);
        break;
    case 19:
    case 20:
        // 19 moves the chord keyboard's base up 12 keys and 20 moves it down; the page is updated
        // even when no chord keyboard is found.
        if (auto* chord = dynamic_cast<CVQ6CtrlChordMemoryKeyboard*>(FindControl(kCtlChordMemory, 0)))
            chord->ShiftBase(index == 19 ? 12 : -12);
        m_pPage->Update(false);
        break;
    case 21:
        // Under file mode this only switches program info editing on; otherwise it toggles it.
        if (plugin->GetUiState(kUiFileMode) != 0)
            plugin->SetUiState(kUiProgramInfoEdit, 1, false);
        else
            plugin->SetUiState(kUiProgramInfoEdit, plugin->GetUiState(kUiProgramInfoEdit) != 0 ? 0 : 1, false);
        m_pPage->Update(false);
        break;
    case kButtonCategoryFilter:
    {
        // An editor page other than 0 means the filter is on. Turning it off shows all tags;
        // turning it on filters by the program's tag when that tag is 0 or above and in the list,
        // and otherwise shows all tags. The page flips afterwards.
        SoundDatasource* list = plugin->GetSoundList();
        const bool on = plugin->GetEditorPage() != 0;
        if (list)
        {
            if (on)
                list->tagFilter = SoundDatasource::kAllTags;
            else
            {
                const int32_t tag = Locked(*plugin, [&] { return plugin->GetProgramTag(-1, -1); });
                list->tagFilter = tag >= 0 && list->GetTagPosition(tag) >= 0 ? tag : SoundDatasource::kAllTags;
            }
        }
        plugin->SetEditorPage(on ? 0 : 1);
        break;
    }
    default: break;  // 7, 8, 9 and 18 act through their menus
    }
}

void CVQ6EditCommands::WheelHandler(int32_t index, int32_t value)
{
    // Every wheel index other than kWheelPitch is sent as modulation.
    uint8_t message[3];
    WheelMessage(index == kWheelPitch ? kWheelPitch : kWheelModulation, value & kPressMask, message);
    SendMidi(message[0], message[1], message[2]);
}

void CVQ6EditCommands::KeyboardHandler(int32_t value)
{
    // Notes of 128 and up are dropped; a release is sent as a channel-1 note-on with velocity 0.
    const int32_t note = value & kPressMask;
    if (note >= 128)
        return;
    const bool pressed = (value & kTgxPressBit) != 0;
    SendMidi(0x90, static_cast<uint8_t>(note), pressed ? 127 : 0);
}

void CVQ6EditCommands::ChordKeyHandler(CTgxControl* control, int32_t value)
{
    // Only presses of notes 0-127 toggle. The plugin is used unchecked, relying on
    // OnSpecialValue's guard.
    const int32_t note = value & kPressMask;
    CVQ6Vst* plugin = Plugin();
    if (note >= 128 || (value & kTgxPressBit) == 0)
        return;
    // The stored note is read under the lock, and the plugin is then set to the opposite state (0
    // or 127).
    const bool set = Locked(*plugin, [&] {
        const uint8_t* chord = plugin->GetChordMemoryRecord();
        return chord && chord[note] != 0;
    });
    plugin->SetChordMemoryNote(note, set ? 0 : 127);
    // The on-screen key is toggled only while it still shows the old state: a set note shown on is
    // turned off, and a key that has already changed is left alone.
    if (auto* keys = dynamic_cast<CVQ6CtrlChordMemoryKeyboard*>(control))
        if (keys->IsNoteOn(note) == set)
            keys->ToggleNote(note, true);
}

// ---------------------------------------------------------------- texts

void CVQ6EditCommands::OnDataChanged(CTgxControl* control, const void* data)
{
    // Text fields with a special handler set the program name or an info text. Other edit-text
    // fields parse their text as a parameter step within the parameter's range. The tooltip is
    // refreshed on both paths.
    CVQ6Vst* plugin = Plugin();
    if (!control || !plugin || !m_pPage->IsEditable(control->m_iKind, control->m_iIndex))
        return;
    const char* text = static_cast<const char*>(data);
    if (!text)
        return;
    const int32_t type = m_pPage->GetParamType(control);
    const int32_t index = m_pPage->GetParamIndex(control);
    if (control->m_iKind == kCtlEditText && m_pPage->HasSpecialHandler(control->m_iKind, control->m_iIndex))
    {
        switch (control->m_iIndex)
        {
        case kTextProgramName: plugin->SetProgramName(text); break;
        case kTextInfo1: plugin->SetProgramInfoText1(text); break;
        case kTextInfo2: plugin->SetProgramInfoText2(text); break;
        default: break;
        }
    }
    else if (control->m_iKind == kCtlEditText && type >= 0 && index >= 0)
    {
        const ParamInfo* info = plugin->GetParamInfo(type, index);
        // Without parameter info, each bound is half of int32's range.
        int32_t lowest = INT32_MIN / 2;
        int32_t highest = INT32_MAX / 2;
        if (info)
            ParamStepRange(type, *info, lowest, highest);
        int32_t step = 0;
        // Intensity parameters take the text in whole units and store hundredths; others store the
        // number as it is.
        const bool intensity = info && info->kind == kKindVpIntensity;
        // A text that is no number changes nothing.
        const bool ok = intensity ? ParseIntensityText(text, &step, lowest, highest)
                                  : ParseNumberText(text, &step, lowest, highest);
        if (ok)
            plugin->SetParamStep(type, index, step);
    }
    ShowToolTipFor(control, type, index);
}

void CVQ6EditCommands::OnBeginEdit(CTgxControl* control)
{
    // Opens a host edit gesture on the control's flat parameter index; a control whose index is
    // negative sends nothing.
    CVQ6Vst* plugin = Plugin();
    if (!control || !plugin || !m_pPage->IsEditable(control->m_iKind, control->m_iIndex))
        return;
    const int32_t flat = plugin->GetVstParamIndex(m_pPage->GetParamType(control), m_pPage->GetParamIndex(control));
    if (flat >= 0)
        plugin->beginEdit(flat);
}

void CVQ6EditCommands::OnEndEdit(CTgxControl* control)
{
    // Uses the same index lookup as OnBeginEdit, so the end lands on the same parameter as its
    // begin.
    CVQ6Vst* plugin = Plugin();
    if (!control || !plugin || !m_pPage->IsEditable(control->m_iKind, control->m_iIndex))
        return;
    const int32_t flat = plugin->GetVstParamIndex(m_pPage->GetParamType(control), m_pPage->GetParamIndex(control));
    if (flat >= 0)
        plugin->endEdit(flat);
}

// ---------------------------------------------------------------- mouse hooks

bool CVQ6EditCommands::OnMouseDownHook(CTgxControl* control, int32_t, int32_t, int32_t modifiers)
{
    // Returning false leaves the click to the page. A Ctrl-click resets a resettable control
    // (reset type not -1), or on the modified field reverts to the stored program.
    CVQ6Vst* plugin = Plugin();
    if (!control || !plugin || !m_pPage->IsEditable(control->m_iKind, control->m_iIndex))
        return false;
    if (modifiers & kTgxModCtrl)
    {
        const int32_t resetType = m_pPage->GetResetType(control);
        if (resetType == -1)
            return false;
        if (control->m_iKind == kCtlEditText && control->m_iIndex == kTextModified)
            return plugin->RevertToStored();
        const int32_t index = m_pPage->GetParamIndex(control);
        const bool reset = m_pPage->ResetParam(resetType, index);
        ShowToolTipFor(control, m_pPage->GetParamType(control), index);
        return reset;
    }
    if (control->m_iKind == kCtlEditText && control->m_iIndex == kTextProgramName)
    {
        // The program name's menu is held back by the double-click time so that a double click,
        // which clears m_pDueMenuField, can cancel it; RunDueMenu opens it once due.
        m_pDueMenuField = control;
        m_uMenuDueAt = TgxGetTickCount() + kDoubleClickMs;
        return true;
    }
    return ShowControlMenu(control);
}

bool CVQ6EditCommands::OnDoubleClickHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    // Returns false so the page still handles the double click itself.
    if (control && control->m_iKind == kCtlEditText && control->m_iIndex == kTextProgramName)
        m_pDueMenuField = nullptr;
    return false;
}

bool CVQ6EditCommands::RunDueMenu(uint32_t now)
{
    CTgxControl* field = m_pDueMenuField;
    // The signed difference survives tick wraparound: a due time of 0xFFFFFFF0 and now 0x00000010
    // give +32, so the menu is due; five ticks before the due time gives -5.
    if (!field || static_cast<int32_t>(now - m_uMenuDueAt) < 0)
        return false;
    // Cleared before the menu opens, so later calls do not open the same field again.
    m_pDueMenuField = nullptr;
    return ShowControlMenu(field);
}

bool CVQ6EditCommands::OnRightDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t)
{
    // Assignable controls first try the assign menu, at the click point offset by the control's
    // rect. Only program parameters pass a parameter index (through ToolTipParamIndexOf); others
    // pass -1. If that menu is not shown, the control's own menu opens.
    if (!control || !m_pPage->IsEditable(control->m_iKind, control->m_iIndex))
        return false;
    if (m_pPage->IsAssignable(control))
    {
        if (CVQ6VstEditor* editor = Editor())
            editor->HideToolTip();
        const int32_t param = m_pPage->GetParamType(control) == kParamProgram
                                  ? ToolTipParamIndexOf(*m_pPage, control)
                                  : -1;
        if (m_pPage->PopupAssignMenu(control->m_rect.left + x, control->m_rect.top + y, param))
            return true;
    }
    return ShowControlMenu(control);
}

bool CVQ6EditCommands::OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t)
{
    // Returns false on every path, so the page's own move handling still runs.
    CVQ6Vst* plugin = Plugin();
    if (!control || !plugin || !m_pPage->IsEditable(control->m_iKind, control->m_iIndex))
        return false;
    // Nothing is done while the kUiBrowser state is zero or more.
    if (plugin->GetUiState(kUiBrowser) >= 0)
        return false;
    // The arrow shows only over the modified field while the program is unmodified; the hand shows
    // everywhere else.
    const bool arrow = control->m_iKind == kCtlEditText && control->m_iIndex == kTextModified &&
                       !Locked(*plugin, [&] { return plugin->IsModified(); });
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCursor(arrow ? kCursorArrow : kCursorHand);
    if (control->m_iKind == kCtlChordMemory)
        if (auto* keys = dynamic_cast<CVQ6CtrlChordMemoryKeyboard*>(control))
            if (CTgxControl* display = FindControl(kCtlEditText, kTextNote))
            {
                // Points off the keys (outside 0-127) clear the note display.
                const int32_t note = keys->NoteAt(x, y);
                const std::string text =
                    note >= 0 && note <= 127 ? "NOTE:" + NoteName(note) : std::string();
                display->SetText(text.c_str(), true);
            }
    ShowToolTipFor(control, m_pPage->GetParamType(control), m_pPage->GetParamIndex(control));
    return false;
}

bool CVQ6EditCommands::OnNotify(CTgxControl* control, int32_t code, int32_t index, void*)
{
    // Only text switch 0 with code 0 is handled. Index -1 and 1 step back and forth within the
    // category; anything else returns false.
    CVQ6Vst* plugin = Plugin();
    if (!control || !plugin || control->m_iKind != kCtlTextSwitch || control->m_iIndex != 0 || code != 0)
        return false;
    if (index == -1)
        plugin->SelectPrevSoundInCategory();
    else if (index == 1)
        plugin->SelectNextSoundInCategory();
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- menus

bool CVQ6EditCommands::ShowControlMenu(CTgxControl* control)
{
    // Returns true when a menu was shown, even if nothing was picked, and false only without a
    // control, page or menu.
    if (!control || !m_pPage)
        return false;
    if (control->m_iKind == kCtlEditText && control->m_iIndex == kTextProgramName)
    {
        ShowProgramMenu(control);
        return true;
    }
    if (control->m_iKind == kCtlEditText && control->m_iIndex == kTextInfo2)
    {
        ShowTagMenu(control);
        return true;
    }
    const int32_t menuIndex = m_pPage->GetMenuIndex(control);
    CTgxPopupMenu* menu = GetMenu(menuIndex);
    if (!menu)
        return false;
    PrepareMenu(control, menuIndex);
    const int32_t chosen = TrackMenuAt(menu, control);
    // Fixed menus return their command plus one, so 0 means dismissed; OnMenuCommand gets the
    // command itself.
    if (chosen > 0)
        OnMenuCommand(control, m_pPage->GetParamType(control), m_pPage->GetParamIndex(control), chosen - 1);
    return true;
}

void CVQ6EditCommands::ShowProgramMenu(CTgxControl* field)
{
    // Sound item commands are the sound index plus one. A selection is followed by
    // FollowCategoryFilter, so an active filter moves to the new program's tag.
    CVQ6Vst* plugin = Plugin();
    SoundDatasource* list = plugin ? plugin->GetSoundList() : nullptr;
    if (!list)
        return;
    // One submenu per tag with that tag's sounds; made for this one use.
    const std::vector<trov::z7163::SoundTag> tags = list->tags;
    // The submenus are owned here and outlive Track. menu is declared after them, so it is
    // destroyed first, before the submenus it points to.
    std::vector<std::unique_ptr<CTgxPopupMenu>> submenus;
    const int32_t current = plugin->GetCurrentSound();
    CTgxPopupMenu menu;
    if (!menu.Create())
        return;
    for (const trov::z7163::SoundTag& tag : tags)
    {
        auto sub = std::make_unique<CTgxPopupMenu>();
        // A submenu that cannot be created abandons the whole menu.
        if (!sub->Create())
            return;
        int32_t count = 0;
        for (const SoundItem& s : list->sounds)
            if (s.tag == tag.id && s.index >= 0)
            {
                sub->InsertItem(-1, s.index + 1, MenuText(s.name).c_str(), 0);
                // A column break falls every 32 items: items 32, 64 and so on start a new column.
                if (count > 0 && count % 32 == 0)
                    sub->SetItemColumnBreak(count, true);
                // CheckItem takes the item's position in the submenu (count), not its command.
                if (s.index == current)
                    sub->CheckItem(count, true);
                ++count;
            }
        // A tag with no sounds adds no item, and its empty submenu is freed when sub goes out of
        // scope.
        if (count == 0)
            continue;
        const int32_t position = menu.GetItemCount();
        menu.InsertItem(-1, 0, MenuText(tag.longName).c_str(), 0);
        menu.SetSubMenu(position, sub.get());
        submenus.push_back(std::move(sub));
    }
    const int32_t chosen = TrackMenuAt(&menu, field);
    if (chosen <= 0)
        return;
    SelectSoundLocked(chosen - 1);
    FollowCategoryFilter();
}

void CVQ6EditCommands::ShowTagMenu(CTgxControl* field)
{
    // Unlike the category menu, every tag is listed, including negative ids.
    CVQ6Vst* plugin = Plugin();
    SoundDatasource* list = plugin ? plugin->GetSoundList() : nullptr;
    if (!list)
        return;
    CTgxPopupMenu menu;
    if (!menu.Create())
        return;
    const int32_t current = Locked(*plugin, [&] { return plugin->GetProgramTag(-1, -1); });
    AddTagItems(menu, *list, current, kCmdTagBase + 1, false);
    const int32_t chosen = TrackMenuAt(&menu, field);
    if (chosen <= 0)
        return;
    plugin->SetProgramTag(chosen - 1 - kCmdTagBase);
}

void CVQ6EditCommands::ShowCategoryMenu(CTgxControl* textSwitch)
{
    // Only tags 0 and above are offered. Picking the current tag does nothing; any other tag
    // selects the first sound in list order with that tag, and a tag with no sounds changes
    // nothing.
    CVQ6Vst* plugin = Plugin();
    SoundDatasource* list = plugin ? plugin->GetSoundList() : nullptr;
    if (!list)
        return;
    CTgxPopupMenu menu;
    if (!menu.Create())
        return;
    const int32_t current = Locked(*plugin, [&] { return plugin->GetProgramTag(-1, -1); });
    AddTagItems(menu, *list, current, kCmdCategoryBase, true);
    ReleaseFocusAndToolTip();
    // Anchored at the switch's top-left corner rather than at the page's menu point.
    const int32_t chosen = TrackMenu(&menu, textSwitch->m_rect.left, textSwitch->m_rect.top);
    if (chosen < kCmdCategoryBase)
        return;
    const int32_t tag = chosen - kCmdCategoryBase;
    if (tag == current)
        return;
    for (const SoundItem& s : list->sounds)
        if (s.tag == tag && s.index >= 0)
        {
            SelectSoundLocked(s.index);
            FollowCategoryFilter();
            return;
        }
}

void CVQ6EditCommands::CheckEditTextValue(CTgxControl* control, int32_t menu)
{
    // Checks the item for the parameter's current value. m_pMenus and the plugin are used
    // unchecked, since PrepareMenu tests both first.
    CVQ6Vst* plugin = Plugin();
    const int32_t type = m_pPage->GetParamType(control);
    const int32_t index = m_pPage->GetParamIndex(control);
    if (type < 0 || index < 0)
        return;
    // The plugin's value, not the control's: the control may hold a clamped copy.
    const int32_t value = Locked(*plugin, [&] {
        return static_cast<int32_t>(plugin->GetParam(type, index, type != kParamExtra));
    });
    if (menu == kMenuVpSource)
    {
        // Values 0-13 are direct items of menu 8.
        if (value >= 0 && value < 14)
        {
            m_pMenus[kMenuVpSource].CheckItem(value, true);
            return;
        }
        // Scans the bases from the top for the first one not above the value. For example, 90
        // finds base 88 (s = 5) and checks item 2 of that submenu and carrier item 19 in menu 8. A
        // value past the submenu's last item checks nothing, and values below 14 match no base.
        for (int32_t s = 8; s >= 0; --s)
            if (value >= kVpSubmenuBase[s])
            {
                if (value - kVpSubmenuBase[s] < m_pMenus[kMenuVpSourceFirstSub + s].GetItemCount())
                {
                    m_pMenus[kMenuVpSourceFirstSub + s].CheckItem(value - kVpSubmenuBase[s], true);
                    m_pMenus[kMenuVpSource].CheckItem(14 + s, true);
                }
                return;
            }
        return;
    }
    if (menu == kMenuRiff)
    {
        int32_t category = 0;
        int32_t position = 0;
        // Both the phrase's item in its category submenu and the category item in the riff menu
        // are checked.
        if (GetAuditionPhrasePosition(value, &category, &position))
        {
            m_pMenus[kMenuRiffFirstSub + category].CheckItem(position, true);
            m_pMenus[kMenuRiff].CheckItem(category, true);
        }
        return;
    }
    // Other menus check the item equal to the value when it is in range.
    if (CTgxPopupMenu* m = GetMenu(menu); m && value >= 0 && value < m->GetItemCount())
        m->CheckItem(value, true);
}

void CVQ6EditCommands::SetMidiSourceTexts()
{
    // MIDI 1-4 (items 10-13) are renamed to the controllers assigned in global rows 6-9, in menu 8
    // and as "carrier * name" in all nine submenus. Each read takes the lock on its own.
    CVQ6Vst* plugin = Plugin();
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t controller = Locked(*plugin, [&] {
            return static_cast<int32_t>(plugin->GetGlobalParam(kParamGlobal, kGlobalVpMidiFirst + k, true));
        });
        const std::string name = MenuText(ControllerNameOf(controller));
        m_pMenus[kMenuVpSource].SetItemText(kVpMidiItem + k, name.c_str());
        for (int32_t s = 0; s < 9; ++s)
        {
            const std::string text = std::string(kVpSourceItems[14 + s]) + " * " + name;
            m_pMenus[kMenuVpSourceFirstSub + s].SetItemText(kVpMidiItem + k, text.c_str());
        }
    }
}

void CVQ6EditCommands::RefreshUtilityMenu()
{
    CVQ6Vst* plugin = Plugin();
    CTgxPopupMenu& utility = m_pMenus[kMenuUtility];
    // The label says Hide only while riff editing is on and file mode is off.
    const bool riffShown = plugin->GetUiState(kUiAuditionRiffEdit) != 0 && plugin->GetUiState(kUiFileMode) == 0;
    utility.SetItemText(7, riffShown ? "&Hide Audition Riff" : "&Show Audition Riff");
    utility.SetItemText(6, plugin->IsControllerAssignMode() ? "&Hide Controller Assign" : "&Show Controller Assign");
    const int32_t kind = GetClipboardKind();
    CTgxPopupMenu& paste = m_pMenus[kMenuPaste];
    bool any = false;
    // A paste section item is enabled where the clipboard kind matches its section's kind, and the
    // utility Paste item (1) only if at least one of them is enabled.
    for (int32_t s = 0; s < kNumSections; ++s)
    {
        const bool on = ClipboardKindOfSection(s) == kind;
        paste.EnableItem(s, on);
        any = any || on;
    }
    utility.EnableItem(1, any);
    // The current view scaling index is checked in the screen size submenu.
    if (CVQ6VstEditor* editor = Editor())
        m_pMenus[kMenuScreenSize].CheckItem(editor->GetViewScalingIndex(), true);
}

void CVQ6EditCommands::PrepareMenu(CTgxControl* control, int32_t menu)
{
    // Checks from earlier openings are cleared on every menu, including the submenus reached from
    // this one, before the current value is checked and the changing texts are refreshed.
    if (!m_pMenus || !Plugin())
        return;
    for (int32_t m = 0; m < kEditPageMenuCount; ++m)
        m_pMenus[m].CheckAllItems(false);
    if (control && control->m_iKind == kCtlEditText)
        CheckEditTextValue(control, menu);
    if (menu == kMenuVpSource)
        SetMidiSourceTexts();
    else if (menu == kMenuUtility)
        RefreshUtilityMenu();
    else if (menu == kMenuLoad || menu == kMenuSave)
        m_pMenus[menu].EnableAllItems(true);
}

void CVQ6EditCommands::OnMenuCommand(CTgxControl* control, int32_t type, int32_t index, int32_t command)
{
    // The command arrives already reduced by one. Button menus are routed by button, and a program
    // name command is a sound index. Any other control takes the command as its parameter step,
    // the reverse of the value-to-item mapping in CheckEditTextValue.
    CVQ6Vst* plugin = Plugin();
    if (!control || !plugin)
        return;
    if (control->m_iKind == kCtlButton)
    {
        switch (control->m_iIndex)
        {
        case kButtonUtility: ExecuteCommand(command); return;
        case kButtonLoad:
            // Restore commands go to ExecuteRestoreCommand; the rest of the load menu goes to
            // ExecuteFileCommand unchanged.
            if (command >= kCmdRestoreFirst && command <= kCmdRestoreLast)
                ExecuteRestoreCommand(command);
            else
                ExecuteFileCommand(command);
            return;
        case kButtonSave:
            // The default controller map is overwritten only after a Yes, and file mode is then
            // left.
            if (command == kCmdSaveDefaultControllerMap)
            {
                if (m_pPage->Confirm(kEffectName, "Are you sure to overwrite the default controller map?",
                                     kTgxMbYesNo, kTgxMbIconWarning))
                {
                    plugin->SaveDefaultControllerMap();
                    plugin->SetUiState(kUiFileMode, 0, false);
                }
            }
            else
                ExecuteFileCommand(command + kFileCommandSaveGlobal);
            return;
        // The item's command is passed on as the preset number.
        case kButtonChordPresets: plugin->LoadChordMemoryPreset(command); return;
        default: return;
        }
    }
    if (control->m_iKind == kCtlEditText && control->m_iIndex == kTextProgramName)
    {
        SelectSoundLocked(command);
        return;
    }
    if (type >= 0 && index >= 0)
        plugin->SetParamStep(type, index, command);
}

void CVQ6EditCommands::ExecuteCommand(int32_t command)
{
    // Commands 100-599 are grouped by hundreds; anything else falls into group 0, where the
    // utility item numbers are handled.
    CVQ6Vst* plugin = Plugin();
    CVQ6VstEditor* editor = Editor();
    if (!plugin)
        return;
    const int32_t group = command >= 100 && command < 600 ? command / 100 : 0;
    switch (group)
    {
    case 0:
        switch (command)
        {
        // Only 6, 7, 9 and 13 act in group 0; other values do nothing.
        case 6: plugin->SetControllerAssignMode(!plugin->IsControllerAssignMode()); break;
        case 7:
            // Under File Mode the riff is shown (which leaves File Mode).
            if (plugin->GetUiState(kUiFileMode) != 0)
                plugin->SetUiState(kUiAuditionRiffEdit, 1, false);
            else
                plugin->SetUiState(kUiAuditionRiffEdit, plugin->GetUiState(kUiAuditionRiffEdit) != 0 ? 0 : 1,
                                   false);
            m_pPage->Update(false);
            break;
        case 9:
        {
            // The voices it clears are the audio thread's.
            CVQ6Vst::InstanceLock lock(*plugin);
            plugin->AllSoundOff();
            break;
        }
        case 13:
            if (editor)
                editor->RequestAboutPage(true);
            break;
        default: break;
        }
        break;
    case 1:
        // 100 + section copies that section; values at or past kNumSections do nothing.
        if (command - 100 < kNumSections)
            CopySection(command - 100);
        break;
    case 2:
        if (command - 200 >= kNumSections)
            break;
        // Pasting section 0, the bank, asks for confirmation first.
        if (command == 200 && !m_pPage->Confirm("Paste Bank", "Are you sure ?", kTgxMbYesNo, kTgxMbIconInformation))
            break;
        PasteSection(command - 200);
        break;
    case 3:
        if (command == 300)
            plugin->SwapEgSettings();
        else if (command == 301)
            plugin->SwapMgSettings();
        else if (command == 302)
            plugin->SwapEffectPrograms();
        break;
    case 4:
        // 401 (the "-" entry) and anything past 421 are ignored.
        if (command != 400 && (command < 402 || command > 421))
            break;
        // Compare is turned off before the edit buffer changes.
        if (plugin->GetUiState(kUiCompare) != 0)
            plugin->SetUiState(kUiCompare, 0, false);
        if (command == 400)
            plugin->InitEditBuffer(true, false, true);
        else
            plugin->LoadFactoryProgram(command - 402);
        break;
    case 5:
        // 500-505 become scaling indexes 0-5.
        if (editor && command <= 505)
            editor->SetViewScalingIndex(command - 500);
        break;
    default: break;
    }
}

void CVQ6EditCommands::ExecuteRestoreCommand(int32_t command)
{
    // n 0-3 export the instance's own banks A-D, and n 4-7 export banks A-D of the default bank
    // file; for example, 3005 gives n = 5, bank 1, " B", from the file. The export folder name is
    // set before each export.
    CVQ6Vst* plugin = Plugin();
    if (!plugin || command < kCmdRestoreFirst || command > kCmdRestoreLast)
        return;
    static const char* const kLetters[4] = {" A", " B", " C", " D"};
    const int32_t n = command - kCmdRestoreFirst;
    const int32_t bank = n % 4;
    if (n < 4)
    {
        plugin->LastPath(CVQ6Vst::kLastPathExportFolder) = std::string("Restored Instance") + kLetters[bank];
        plugin->ExportAllPrograms(bank);
        plugin->ReloadSoundLibrary();
        return;
    }
    const std::string path = (std::filesystem::path(GetUserProductFolder()) / "Brevilon.fxb").string();
    std::error_code error;
    // An empty product folder would leave the path as a bare relative file name, so it is rejected
    // before the file check.
    if (GetUserProductFolder().empty() || !std::filesystem::is_regular_file(path, error))
    {
        m_pPage->Confirm(kEffectName, "Cannot find your default bank.", kTgxMbOk, kTgxMbIconWarning);
        return;
    }
    // The default bank is read only to be exported: the instance's own data
    // (banks, edit buffer, unsaved edits) is put back afterwards.
    void* chunk = nullptr;
    const VstInt32 size = plugin->GetChunkData(&chunk, false);
    std::vector<uint8_t> saved;
    if (chunk && size > 0)
        saved.assign(static_cast<const uint8_t*>(chunk), static_cast<const uint8_t*>(chunk) + size);
    if (!plugin->LoadChunkFile(path.c_str(), false))
    {
        m_pPage->Confirm(kEffectName, "Cannot find your default bank.", kTgxMbOk, kTgxMbIconWarning);
        return;
    }
    plugin->LastPath(CVQ6Vst::kLastPathExportFolder) = std::string("Restored Default") + kLetters[bank];
    plugin->ExportAllPrograms(bank);
    if (!saved.empty())
        plugin->SetChunkData(saved.data(), static_cast<VstInt32>(saved.size()), false);
    plugin->ReloadSoundLibrary();
}

void CVQ6EditCommands::ShowWriteMenu(CTgxControl* button)
{
    // Save is grayed unless the instance can save over the current sound. Items carry their
    // command plus one, so a dismissed menu (0) is told apart.
    CVQ6Vst* plugin = Plugin();
    if (!plugin || !button)
        return;
    CTgxPopupMenu menu;
    if (!menu.Create())
        return;
    const bool saveOver = Locked(*plugin, [&] { return plugin->CanSaveOverCurrentSound(); });
    menu.InsertItem(-1, kCmdSave + 1, "Save", saveOver ? 0u : CTgxPopupMenu::kItemGrayed);
    menu.InsertItem(-1, kCmdSaveAs + 1, "Save as...", 0);
    ReleaseFocusAndToolTip();
    const int32_t chosen = TrackMenu(&menu, button->m_rect.left, button->m_rect.top);
    if (chosen == kCmdSave + 1 || chosen == kCmdSaveAs + 1)
        ExecuteFileCommand(chosen - 1);
}

void CVQ6EditCommands::StepProgram(bool next)
{
    // Stepping forward also drops key focus; stepping back does not. The whole step runs under the
    // instance lock.
    CVQ6Vst* plugin = Plugin();
    if (!plugin)
        return;
    if (next)
    {
        m_pPage->ClearKeyFocusActive();
        m_pPage->ReleaseKeyFocus(nullptr);
    }
    CVQ6Vst::InstanceLock lock(*plugin);
    // While the category-filter page is on, the plugin steps within the category.
    if (plugin->GetEditorPage() != 0)
    {
        if (next)
            plugin->SelectNextSoundInCategory();
        else
            plugin->SelectPrevSoundInCategory();
        return;
    }
    SoundDatasource* list = plugin->GetSoundList();
    const int32_t count = list ? list->GetSoundCount() : 0;
    if (count <= 0)
        return;
    const int32_t current = plugin->GetCurrentSound();
    // Otherwise the step wraps around the whole list: with 10 sounds, next from 9 gives 0 and
    // previous from 0 gives 9.
    int32_t sound = next ? current + 1 : current - 1;
    if (sound >= count)
        sound = 0;
    if (sound < 0)
        sound = count - 1;
    plugin->SelectSoundIndex(sound);
}

// ---------------------------------------------------------------- sections

void CVQ6EditCommands::OnPageRightDown(int32_t x, int32_t y)
{
    int32_t section = -1;
    int32_t menu = -1;
    // A section menu opens only where an area is hit and its menu exists; key focus is released
    // either way.
    if (FindSectionArea(x, y, &section, &menu) && GetMenu(menu))
        SectionMenu(section, menu, x, y);
    m_pPage->ClearKeyFocusActive();
    m_pPage->ReleaseKeyFocus(nullptr);
}

void CVQ6EditCommands::SectionMenu(int32_t section, int32_t menuIndex, int32_t x, int32_t y)
{
    // One menu serves every section of its kind, so both texts are rewritten on each opening.
    // Paste is enabled only when the clipboard holds this section's kind. The results here are raw
    // Track values: 1 for copy and 2 for paste.
    CTgxPopupMenu& menu = m_pMenus[menuIndex];
    ReleaseFocusAndToolTip();
    const std::string name = SectionName(section);
    menu.SetItemText(0, ("Copy " + name + " Settings").c_str());
    menu.SetItemText(1, ("Paste " + name + " Settings").c_str());
    menu.CheckAllItems(false);
    menu.EnableItem(0, true);
    menu.EnableItem(1, GetClipboardKind() == ClipboardKindOfSection(section));
    const int32_t chosen = TrackMenu(&menu, x, y);
    if (chosen == 1)
        CopySection(section);
    else if (chosen == 2)
        PasteSection(section);
}

// ---------------------------------------------------------------- editor side

bool CVQ6EditCommands::CopySection(int32_t section)
{
    // Uses the editor's clipboard when there is an editor, otherwise one built from the plugin and
    // the page window; PasteSection and GetClipboardKind choose the same way.
    if (CVQ6VstEditor* editor = Editor())
        return CVQ6EditorClipboard(editor).CopySection(section);
    return Plugin() && CVQ6EditorClipboard(Plugin(), m_pPage->GetWindow()).CopySection(section);
}

bool CVQ6EditCommands::PasteSection(int32_t section)
{
    if (CVQ6VstEditor* editor = Editor())
        return CVQ6EditorClipboard(editor).PasteSection(section);
    return Plugin() && CVQ6EditorClipboard(Plugin(), m_pPage->GetWindow()).PasteSection(section);
}

int32_t CVQ6EditCommands::GetClipboardKind()
{
    if (CVQ6VstEditor* editor = Editor())
        return CVQ6EditorClipboard(editor).GetClipboardKind();
    // Without an editor or a plugin, the kind is -1.
    return Plugin() ? CVQ6EditorClipboard(Plugin(), m_pPage->GetWindow()).GetClipboardKind() : -1;
}

void CVQ6EditCommands::ExecuteFileCommand(int32_t command)
{
    // Goes through the editor when there is one, otherwise through a dialogs object on the plugin;
    // without either, nothing happens.
    if (CVQ6VstEditor* editor = Editor())
        VQ6::ExecuteFileCommand(editor, command);
    else if (CVQ6Vst* plugin = Plugin())
        CVQ6EditorDialogs(plugin).ExecuteFileCommand(command);
}

// ---------------------------------------------------------------- MIDI shown

void CVQ6EditCommands::OnNoteOn(int32_t note, int32_t velocity)
{
    // Velocity 0 is treated as a note-off, as in MIDI. A key is shown down by setting its note
    // with the press bit.
    if (velocity == 0)
    {
        OnNoteOff(note);
        return;
    }
    if (note < 0 || note > 127)
        return;
    if (CTgxControl* keys = FindControl(kCtlKeyboard, 0))
        keys->SetValue(note | kTgxPressBit, true);
}

void CVQ6EditCommands::OnNoteOff(int32_t note)
{
    CVQ6Vst* plugin = Plugin();
    if (note < 0 || note > 127 || !plugin)
        return;
    // A key still held (by the host's MIDI or the on-screen keyboard) stays
    // down; the tracking is read under the instance lock, when it is free.
    CTgxMutex& mutex = plugin->InstanceMutex();
    // The lock is tried with a zero wait. When it is busy the key is released without the held
    // check.
    if (mutex.TryLockFor(0))
    {
        const bool held = plugin->GetMidiTracking().keyDown[note] > 0;
        mutex.Unlock();
        if (held)
            return;
    }
    if (CTgxControl* keys = FindControl(kCtlKeyboard, 0))
        keys->SetValue(note, true);
}

void CVQ6EditCommands::OnAllNotesOff()
{
    // All 128 keys are shown released.
    if (CTgxControl* keys = FindControl(kCtlKeyboard, 0))
        for (int32_t note = 0; note < 128; ++note)
            keys->SetValue(note, true);
}

void CVQ6EditCommands::OnPitchBend(int32_t value)
{
    // Only the top seven bits are kept, scaled by 10 to the wheel's 0-1270 range: 8192 becomes 64
    // and then 640, the rest point of PitchWheelBend, and 16383 becomes 1270.
    if (CTgxControl* wheel = FindControl(kCtlWheel, kWheelPitch))
        wheel->SetValue(((std::clamp(value, 0, 16383) >> 7) & 0x7F) * 10, true);
}

void CVQ6EditCommands::OnModulation(bool controller, int32_t value)
{
    // Only controller modulation is shown; 0-127 is scaled by 10, so 64 becomes 640.
    if (!controller)
        return;
    if (CTgxControl* wheel = FindControl(kCtlWheel, kWheelModulation))
        wheel->SetValue(std::clamp(value, 0, 127) * 10, true);
}

}  // namespace VQ6
