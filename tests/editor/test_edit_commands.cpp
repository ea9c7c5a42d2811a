// The edit page's input, menus and commands over a real plugin, without an X
// server: a page with the rows of the edit page's tables that the commands
// ask about, in a window in memory, menus and message boxes answered by a
// script. The wheels and keyboard reach the plugin's MIDI input; the
// commands, menus (their checks and enables), Ctrl+click reset, the program
// field's wrap, the section copy areas, the restore commands over fixture
// folders and the write menu act on the plugin, also while the audio thread
// takes program changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <thread>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/VQ6EditorClipboard.h"
#include "editor/VQ6LayerEditCommands.h"
#include "editor/VQ6VstEditor.h"
#include "editor/keyboard_controls.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Records.h"
#include "tests/framework/control_kit.h"
#include "tests/framework/scripted_menu_tracker.h"
#include "tests/framework/scripted_message_box.h"
#include "tests/plugin/plugin_test_kit.h"

using namespace VQ6;
namespace fs = std::filesystem;

namespace {

using brevilon::test::ScriptedMenuTracker;
using brevilon::test::ScriptedMessageBox;
using brevilon::window::kMenuChecked;
using brevilon::window::kMenuColumnBreak;
using brevilon::window::kMenuGrayed;
using brevilon::window::MenuModel;

// Bits of Row::flags: kE is the bit IsEditable tests, kA the bit for IsAssignable, kT the bit for
// ShowsToolTip and kS the bit for HasSpecialHandler. They are distinct powers of two, so AddRows
// combines them with |, as in kE | kA | kT.
constexpr int32_t kE = 1, kA = 2, kT = 4, kS = 8;

// One row of the page's tables, stored in CommandsPage::rows under the key (control kind, control
// index). The brace lists in AddRows fill the fields in declaration order. For example, {0, 47, kE
// | kA | kT, 5, 0, 104, 122} gives type 0, index 47, menu 5, reset 0 and menu point (104, 122).
// Fields left out keep the defaults below.
struct Row
{
    // -1 is also what the parameter queries return for rows that exist but carry no parameter,
    // such as the kS rows of the program field and the buttons.
    int32_t type = -1;
    int32_t index = -1;
    int32_t flags = 0;
    // -1 makes HasMenu false. Any value of 0 or more is a menu number in the same space as
    // kMenuUtility and kMenuVpSource, which the tests pass to PrepareMenu and GetMenu.
    int32_t menu = -1;
    // Reset type for Ctrl+click. CtrlClickResetsAndReverts shows that rows with 0 take the press
    // and restore the stored value, while rows with 1 are taken by nobody. Buttons carry -1.
    int32_t reset = -1;
    // Page units. MenuChoicesReachTheirCommands shows the menu opening at this point times the
    // editor's view scale.
    int32_t menuX = 0, menuY = 0;
};

// A page that answers the table queries from the rows of the edit page the
// tests use.
class CommandsPage : public CVQ6LayerBase
{
public:
    // Same size as the page.Create call in SetUp.
    int32_t GetPageWidth() const override { return 1854; }
    int32_t GetPageHeight() const override { return 1216; }
    CTgxBmp* GetBackgroundBitmap() const override { return nullptr; }
    // Sets the plugin and editor the base class works with. SetUp calls it before Create and
    // before the commands are made from the page.
    void Use(CVQ6Vst* plugin, CVQ6VstEditor* editor)
    {
        m_pPlugin = plugin;
        m_pEditor = editor;
    }
    // Null for any (kind, index) not in the table; each query below turns that into -1 or false.
    // The pointer stays valid because std::map does not move its nodes when later rows are
    // inserted.
    const Row* Find(int32_t kind, int32_t index) const
    {
        const auto it = rows.find({kind, index});
        return it == rows.end() ? nullptr : &it->second;
    }
    // Each getter looks the row up twice. A missing row answers -1, just like a row whose field is
    // -1.
    int32_t GetParamType(int32_t k, int32_t i) const override { return Find(k, i) ? Find(k, i)->type : -1; }
    int32_t GetParamIndex(int32_t k, int32_t i) const override { return Find(k, i) ? Find(k, i)->index : -1; }
    int32_t GetMenuIndex(int32_t k, int32_t i) const override { return Find(k, i) ? Find(k, i)->menu : -1; }
    int32_t GetResetType(int32_t k, int32_t i) const override { return Find(k, i) ? Find(k, i)->reset : -1; }
    // True only when the row exists and its bit is set, so unknown controls are never editable,
    // assignable, tooltipped or special.
    bool IsEditable(int32_t k, int32_t i) const override { return Find(k, i) && (Find(k, i)->flags & kE); }
    bool IsAssignable(int32_t k, int32_t i) const override { return Find(k, i) && (Find(k, i)->flags & kA); }
    bool ShowsToolTip(int32_t k, int32_t i) const override { return Find(k, i) && (Find(k, i)->flags & kT); }
    bool HasSpecialHandler(int32_t k, int32_t i) const override { return Find(k, i) && (Find(k, i)->flags & kS); }
    // Derived from the menu index alone. Setting .menu on a button row, as AddRows does, is all it
    // takes to give that button a menu.
    bool HasMenu(int32_t k, int32_t i) const override { return GetMenuIndex(k, i) >= 0; }
    // Without a row, x and y are left untouched and the call fails. Rows given no point report (0,
    // 0).
    bool GetMenuPoint(int32_t k, int32_t i, int32_t* x, int32_t* y) const override
    {
        if (!Find(k, i))
            return false;
        *x = Find(k, i)->menuX;
        *y = Find(k, i)->menuY;
        return true;
    }
    // operator[] in AddRows creates each entry on first write.
    std::map<std::pair<int32_t, int32_t>, Row> rows;
};

// The editor side of the commands, written down.
class Commands : public CVQ6EditCommands
{
public:
    using CVQ6EditCommands::CVQ6EditCommands;
    // Instead of touching a clipboard, copy and paste append "copy s" or "paste s" to the log and
    // report success. The tests compare the log after each command or menu choice.
    bool CopySection(int32_t s) override
    {
        log.push_back("copy " + std::to_string(s));
        return true;
    }
    bool PasteSection(int32_t s) override
    {
        log.push_back("paste " + std::to_string(s));
        return true;
    }
    // -1 is the kind under which UtilityMenuTextsPasteEnablesAndScreenSize expects no paste item
    // enabled. Kinds 0 to 6 each enable their own set of items.
    int32_t GetClipboardKind() override { return clipboardKind; }
    // File commands are only logged. A menu choice such as "Program..." therefore shows up as
    // "file 2", and no dialog runs.
    void ExecuteFileCommand(int32_t c) override { log.push_back("file " + std::to_string(c)); }
    std::vector<std::string> log;
    int32_t clipboardKind = -1;
};

// Each test gets a fresh plugin in a recording host, its editor, the table page in a window in
// memory, and the commands built over that page.
class EditCommands : public ::testing::Test
{
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite() { InstallVQ6EditorParts(); }

    // The order is needed: the editor comes from the plugin before page.Use, the page exists
    // before its rows are added, and the commands are made from the filled page before their menus
    // are built. A failed ASSERT ends SetUp early, and gtest then skips the test body.
    void SetUp() override
    {
        plugin = std::make_unique<test::PluginInHost>();
        editor = dynamic_cast<CVQ6VstEditor*>(plugin->Plugin().getEditor());
        ASSERT_NE(editor, nullptr);
        page.Use(&P(), editor);
        ASSERT_TRUE(page.Create(0, 0, 1854, 1216, &bench.window));
        AddRows();
        commands = std::make_unique<Commands>(&page);
        ASSERT_TRUE(commands->CreateMenus());
    }
    // The commands go first. The test's controls are taken off the page before it is destroyed;
    // the controls vector still owns them and frees them when the fixture's members are destroyed.
    void TearDown() override
    {
        commands.reset();
        for (auto& c : controls)
            page.RemoveControl(c.get());
        page.Destroy();
    }

    // Only the rows the tests touch. The row data shows row 30 as the program field (special, menu
    // 3), row 31 as the modified mark, rows 32 and 33 with reset 1, and row 34 as type 3, index 1
    // with menu 20.
    void AddRows()
    {
        const int32_t knob = kCtlKnob, text = kCtlEditText, button = kCtlButton;
        page.rows[{knob, 0}] = {0, 0, kE | kA | kT, -1, 0};
        page.rows[{text, 0}] = {0, 47, kE | kA | kT, 5, 0, 104, 122};
        page.rows[{text, 2}] = {0, 64, kE | kA | kT, 8, 0, 334, 498};
        page.rows[{text, 4}] = {0, 80, kE | kA | kT, -1, 0};
        page.rows[{text, 28}] = {0, 88, kE | kA | kT, -1, 0};
        page.rows[{text, 30}] = {-1, -1, kE | kS, 3, 0, 280, 953};
        page.rows[{text, 31}] = {-1, -1, kE | kS, -1, 0};
        page.rows[{text, 32}] = {-1, -1, kE | kS, -1, 1};
        page.rows[{text, 33}] = {-1, -1, kE | kS, -1, 1, 280, 1009};
        page.rows[{text, 34}] = {3, 1, kE | kT, 20, 0, 348, 902};
        // All 23 buttons start as special rows with no reset and no menu. Four of them then get
        // menus: button 7 gets 33, button 8 gets 0, button 9 gets 1 and button 18 gets 19. The
        // tests open these as the utility, load, save and chord-preset menus.
        for (int i = 0; i < 23; ++i)
            page.rows[{button, i}] = {-1, -1, kE | kS, -1, -1};
        page.rows[{button, 7}].menu = 33;
        page.rows[{button, 8}].menu = 0;
        page.rows[{button, 9}].menu = 1;
        page.rows[{button, 18}].menu = 19;
    }

    // Shorthand for the plugin under test.
    CVQ6Vst& P() { return plugin->Plugin(); }
    // A control of the page (kind, row) holding value.
    CTgxControl* Control(int32_t kind, int32_t index, int32_t value = 0)
    {
        // Reuses a control the commands already find, so repeated calls for the same (kind, index)
        // return the same object. This is why the chord test's keys pointer stays valid across
        // clicks.
        if (CTgxControl* c = commands->FindControl(kind, index))
        {
            c->SetValue(value, false);
            return c;
        }
        // The chord memory kind needs its own class, because the tests static_cast to it and call
        // IsNoteOn.
        auto c = kind == kCtlChordMemory ? std::unique_ptr<CTgxControl>(new CVQ6CtrlChordMemoryKeyboard)
                                         : std::make_unique<CTgxControl>();
        c->m_iKind = kind;
        c->m_iIndex = index;
        // The maximum is raised so the test values, such as 1270 or a note with kTgxPressBit, sit
        // under it.
        c->SetMax(INT32_MAX, false);
        c->SetValue(value, false);
        // Added to the page, while the fixture's controls vector keeps ownership.
        page.AddControl(c.get(), false);
        controls.push_back(std::move(c));
        return controls.back().get();
    }
    // A button's click: reported once, at the release, with its lit state.
    void Click(int32_t index, int32_t lit = 0)
    {
        // The lit state is used both as the button's value and as the reported value.
        commands->OnSpecialValue(Control(kCtlButton, index, lit), lit);
    }
    // A change of a control of the kinds the commands carry out.
    void Report(CTgxControl* control, int32_t value) { commands->OnSpecialValue(control, value); }
    // Reads a parameter back as the integer step that SetParamStep writes.
    int32_t Step(int32_t type, int32_t index) { return static_cast<int32_t>(P().GetParam(type, index, true)); }
    int32_t Ui(int32_t row) { return P().GetUiState(row); }
    std::string ProgramName()
    {
        char name[64] = {};
        // The zeroed 64-byte buffer keeps the result terminated for any name shorter than the
        // buffer.
        P().GetSoundName(-1, -1, name, true);
        return name;
    }
    // The item index must exist in that menu's model; only its flags are read.
    bool Checked(int32_t menu, int32_t item)
    {
        return (commands->GetMenu(menu)->GetMenu()->items[static_cast<size_t>(item)].flags & kMenuChecked) != 0;
    }
    bool Enabled(int32_t menu, int32_t item)
    {
        return (commands->GetMenu(menu)->GetMenu()->items[static_cast<size_t>(item)].flags & kMenuGrayed) == 0;
    }
    // 128 sounds of our own: bank A exported as program files, read back.
    void FillLibrary()
    {
        // Restore command 3000 fills the sound list with 128 entries. The program field, write
        // menu and thread tests depend on that count.
        commands->ExecuteRestoreCommand(3000);
        ASSERT_EQ(P().GetSoundList()->GetSoundCount(), 128);
    }

    // Declared first, so it is constructed before, and destroyed after, every member that reads or
    // writes the user folders.
    brevilon::test::TempHome home;
    ScriptedMessageBox boxes;
    ScriptedMenuTracker menus;
    // Created per test in SetUp, so no plugin state carries from one test to the next.
    std::unique_ptr<test::PluginInHost> plugin;
    CVQ6VstEditor* editor = nullptr;
    brevilon::test::ControlBench bench;
    CommandsPage page;
    std::unique_ptr<Commands> commands;
    // Declared last, so these controls are destroyed first among the members.
    std::vector<std::unique_ptr<CTgxControl>> controls;
};

// ---------------------------------------------------------------- pure rules

TEST(EditCommandRules, WheelsSendTheirMessages)
{
    // Wheel 0 is the pitch wheel (status 0xE0, pitch bend) and wheel 1 the modulation wheel (0xB0,
    // control change, controller 1). For the pitch wheel, data1 is the low 7 bits and data2 the
    // high 7.
    struct Case
    {
        int wheel, v;
        uint8_t status, data1, data2;
    };
    // The pitch wheel at rest sends the centre 8192 (0x40 << 7).
    const Case cases[] = {
        {0, 0, 0xE0, 0, 0},        {0, 640, 0xE0, 0x00, 0x40}, {0, 1270, 0xE0, 0x7F, 0x7F},
        {0, 320, 0xE0, 0x00, 0x20}, {0, 955, 0xE0, 0x00, 0x60},
        {1, 0, 0xB0, 1, 0},        {1, 640, 0xB0, 1, 64},      {1, 1270, 0xB0, 1, 127}, {1, 20, 0xB0, 1, 2},
    };
    // Pitch examples: 320 gives 0x20 << 7 = 4096, 640 gives 8192 and 1270 gives 0x7F/0x7F = 16383.
    // Modulation maps 0..1270 onto 0..127, so 640 gives 64 and 20 gives 2.
    for (const Case& c : cases)
    {
        uint8_t m[3] = {};
        WheelMessage(c.wheel, c.v, m);
        EXPECT_EQ(m[0], c.status) << c.wheel << " " << c.v;
        EXPECT_EQ(m[1], c.data1) << c.wheel << " " << c.v;
        EXPECT_EQ(m[2], c.data2) << c.wheel << " " << c.v;
    }
    // The bend rises with the wheel over the whole travel.
    for (int v = 1; v <= 1270; ++v)
        EXPECT_GT(PitchWheelBend(v), PitchWheelBend(v - 1)) << v;
}

TEST(EditCommandRules, TypedNumbersAndNoteNames)
{
    // intensity chooses ParseIntensityText over -1000..1000. Otherwise ParseNumberText is used
    // over 1..128.
    struct Case
    {
        const char* text;
        bool intensity;
        bool ok;
        int32_t step;
    };
    // Intensities are read in hundredths and clamped: "5.5" is 550, "99" clamps to 1000 and
    // "-1e300" to -1000. Numbers clamp too, so "500" gives 128 and "0" gives 1. Empty text,
    // letters, trailing junk, "1e999" and "nan" are rejected.
    const Case cases[] = {
        {"5.5", true, true, 550},    {"-5.5", true, true, -550}, {" 0.07", true, true, 7},
        {"10", true, true, 1000},    {"99", true, true, 1000},   {"-1e300", true, true, -1000},
        {"abc", true, false, 0},     {"", true, false, 0},       {"5x", true, false, 0},
        {"32", false, true, 32},     {"500", false, true, 128},  {"0", false, true, 1},
        {"1e999", false, false, 0},  {"nan", false, false, 0},
    };
    for (const Case& c : cases)
    {
        int32_t step = 0;
        const bool ok = c.intensity ? ParseIntensityText(c.text, &step, -1000, 1000)
                                    : ParseNumberText(c.text, &step, 1, 128);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The step is compared only when the parse succeeds; nothing is asserted about step after
        // a rejection.
        if (ok)
        {
            EXPECT_EQ(step, c.step) << c.text;
        }
    }
    // Octave is note / 12 - 1, so 60 is "C 4", 0 is "C-1" and 13 is "C#0". Naturals are padded
    // with a space to three characters. 128 is past the MIDI range and gives "".
    EXPECT_EQ(NoteName(60), "C 4");
    EXPECT_EQ(NoteName(61), "C#4");
    EXPECT_EQ(NoteName(0), "C-1");
    EXPECT_EQ(NoteName(13), "C#0");
    EXPECT_EQ(NoteName(127), "G 9");
    EXPECT_EQ(NoteName(128), "");
}

TEST(EditCommandRules, ProgramFieldWrapsAtBothEnds)
{
    // Reporting the current value at either end wraps it. Reporting 127 while at 127 gives 0, and
    // reporting 0 while at 0 gives the last sound (127, or 40 for a smaller library). Reporting a
    // value that differs from the current one, such as 127 from 126 or 5 from 4, is taken as it
    // is.
    EXPECT_EQ(WrapProgramField(127, 127, 127), 0);
    EXPECT_EQ(WrapProgramField(0, 0, 127), 127);
    EXPECT_EQ(WrapProgramField(0, 0, 40), 40);  // a smaller library wraps to its last sound
    EXPECT_EQ(WrapProgramField(127, 126, 127), 127);
    EXPECT_EQ(WrapProgramField(5, 4, 127), 5);
}

TEST(EditCommandRules, SectionAreasByPoint)
{
    // x and y are page units. section and menu are the section number and section menu that
    // FindSectionArea must return for that point.
    struct Case
    {
        int x, y, section, menu;
    };
    // Page units; the areas are given in halves of them.
    const Case cases[] = {
        {780, 20, kSectionVco1, kMenuVcoSection},          {1210, 622, kSectionVco1 + 3, kMenuVcoSection},
        {1300, 200, kSectionVcfEg, kMenuEgSection},        {1300, 400, kSectionVcaEg, kMenuEgSection},
        {100, 300, kSectionMg1, kMenuMgSection},           {250, 300, kSectionMg2, kMenuMgSection},
        {100, 700, kSectionEffect1, kMenuEffectSection},   {1500, 700, kSectionEffect2, kMenuEffectSection},
        {774, 18, kSectionVco1, kMenuVcoSection},          {1211, 623, kSectionVco1 + 3, kMenuVcoSection},
    };
    // The cases at 774,18 and 1211,623 sit just inside VCO 1's area, next to the outside points
    // 772,20 and 1212,100 below.
    for (const Case& c : cases)
    {
        int32_t section = -1, menu = -1;
        ASSERT_TRUE(FindSectionArea(c.x, c.y, &section, &menu)) << c.x << "," << c.y;
        EXPECT_EQ(section, c.section) << c.x << "," << c.y;
        EXPECT_EQ(menu, c.menu) << c.x << "," << c.y;
    }
    // Points outside every area. The null out-pointers show that a caller wanting only the yes/no
    // answer may pass nullptr.
    for (auto [x, y] : {std::pair{772, 20}, {780, 168}, {1000, 1100}, {-5, -5}, {1212, 100}})
        EXPECT_FALSE(FindSectionArea(x, y, nullptr, nullptr)) << x << "," << y;
}

// ---------------------------------------------------------------- menus

TEST_F(EditCommands, MenusAreBuiltFromTheTable)
{
    // The load menu has 7 items. Its last item's submenu is the same model as the restore menu's,
    // compared through the weak_ptr's lock.
    const MenuModel& load = *commands->GetMenu(kMenuLoad)->GetMenu();
    ASSERT_EQ(load.items.size(), 7u);
    EXPECT_EQ(load.items[0].id, 1);
    EXPECT_EQ(load.items[6].submenu.lock().get(), commands->GetMenu(kMenuRestore)->GetMenu());
    EXPECT_EQ(commands->GetMenu(kMenuRestore)->GetMenu()->items[4].text, "Restore Default Bank A");
    // Restore ids run from 3000, so item 7 is 3008; restore commands 3000, 3001, 3004 and 3006 are
    // used in the restore tests below.
    EXPECT_EQ(commands->GetMenu(kMenuRestore)->GetMenu()->items[7].id, 3008);

    // Value names of the parameter rows.
    const MenuModel& baseNote = *commands->GetMenu(kMenuMgBaseNote)->GetMenu();
    ASSERT_EQ(baseNote.items.size(), 10u);
    for (const auto& item : baseNote.items)
        EXPECT_FALSE(item.text.empty());
    const MenuModel& dest = *commands->GetMenu(kMenuVpDest)->GetMenu();
    ASSERT_EQ(dest.items.size(), 36u);
    EXPECT_EQ(dest.items[1].text, "VCO Pitch");
    EXPECT_EQ(brevilon::window::StripMnemonic(dest.items[25].text, nullptr), "VCF EG Decay & Release");
    // The column break at item 18 splits the 36 destinations into two columns of 18.
    EXPECT_NE(dest.items[18].flags & kMenuColumnBreak, 0u);

    // The source menu: 14 plain items, then 9 carriers with their products.
    const MenuModel& source = *commands->GetMenu(kMenuVpSource)->GetMenu();
    // Items 0 to 13 are plain sources. Items 14 to 22 are the 9 carriers, and the break at 14
    // starts their column.
    ASSERT_EQ(source.items.size(), 23u);
    EXPECT_NE(source.items[14].flags & kMenuColumnBreak, 0u);
    const auto vcfSub = source.items[14].submenu.lock();
    ASSERT_TRUE(vcfSub);
    ASSERT_EQ(vcfSub->items.size(), 14u);
    EXPECT_EQ(vcfSub->items[1].text, "VCF EG (+) * Velocity (+)");
    // Item ids are source + 1, so id 28 at index 13 is source 27; ids count from 1 here as in the
    // riff menu.
    EXPECT_EQ(vcfSub->items[13].id, 28);  // command 27: source 27
    const auto noiseSub = source.items[22].submenu.lock();
    ASSERT_EQ(noiseSub->items.size(), 18u);
    EXPECT_EQ(noiseSub->items[17].text, "Noise * VCA EG (+-)");
    // The noise carrier's last product is id 160, the highest source id in the menu.
    EXPECT_EQ(noiseSub->items[17].id, 160);

    // Riff categories and their phrases: 92 in all, numbered 0 to 91.
    int32_t phrases = 0;
    // Ids run on across the 12 category submenus without restarting, from 1 to 92. Phrase n has id
    // n + 1, and the first phrase's text begins "00:".
    for (int c = 0; c < 12; ++c)
    {
        const MenuModel& sub = *commands->GetMenu(kMenuRiffFirstSub + c)->GetMenu();
        for (const auto& item : sub.items)
            EXPECT_EQ(item.id, phrases++ + 1);
    }
    EXPECT_EQ(phrases, 92);
    EXPECT_EQ(commands->GetMenu(kMenuRiffFirstSub)->GetMenu()->items[0].text.substr(0, 3), "00:");

    // The utility menu and its submenus.
    const MenuModel& utility = *commands->GetMenu(kMenuUtility)->GetMenu();
    EXPECT_EQ(utility.items[13].text, "&About Brevilon");
    // The About item's id is its index plus one, as with the other utility items.
    EXPECT_EQ(utility.items[13].id, 14);
    EXPECT_EQ(utility.items[4].submenu.lock().get(), commands->GetMenu(kMenuInitProgram)->GetMenu());
    const MenuModel& init = *commands->GetMenu(kMenuInitProgram)->GetMenu();
    EXPECT_NE(init.items[1].flags & brevilon::window::kMenuSeparator, 0u);  // 401 cannot be chosen
    EXPECT_EQ(init.items[21].text, "Pitch EG");
    // Init items are numbered from 401, so index 21 is command 422. Index 1 is a separator, which
    // is why command 401 changes nothing in CommandTable.
    EXPECT_EQ(init.items[21].id, 422);
}

TEST_F(EditCommands, PrepareMenuChecksTheValueAndSetsTexts)
{
    // Virtual patch source 25 lies in the VCF EG (+) submenu, item 11.
    P().SetParamStep(0, 64, 25);
    // Row 2 of the edit texts is parameter 64 of type 0, the virtual patch source.
    CTgxControl* source = Control(kCtlEditText, 2);
    // PrepareMenu marks both the product's item in its submenu and the carrier's item in the top
    // menu.
    commands->PrepareMenu(source, kMenuVpSource);
    EXPECT_TRUE(Checked(kMenuVpSourceFirstSub, 11));
    EXPECT_TRUE(Checked(kMenuVpSource, 14));
    EXPECT_FALSE(Checked(kMenuVpSource, 0));
    // A plain source marks its own item, and the old marks go.
    P().SetParamStep(0, 64, 5);
    // Preparing again first clears the marks left from the previous value.
    commands->PrepareMenu(source, kMenuVpSource);
    EXPECT_TRUE(Checked(kMenuVpSource, 5));
    EXPECT_FALSE(Checked(kMenuVpSourceFirstSub, 11));
    EXPECT_FALSE(Checked(kMenuVpSource, 14));
    // The MIDI sources are named by their controllers.
    P().SetGlobalParamStep(4, 6, 1);
    // After the global parameter is set, the prepared menu names source item 10 after controller
    // 1. The carrier submenu's product names change with it.
    commands->PrepareMenu(source, kMenuVpSource);
    EXPECT_EQ(commands->GetMenu(kMenuVpSource)->GetMenu()->items[10].text, "CC 1:Modulation");
    EXPECT_EQ(commands->GetMenu(kMenuVpSourceFirstSub)->GetMenu()->items[10].text, "VCF EG (+) * CC 1:Modulation");

    // Riff 50 is the fourth phrase of the sixth category.
    P().SetParamStep(3, 1, 50);
    // Row 34 is parameter (3, 1), the riff. Value 50 marks item 3 of the sixth category submenu
    // and category item 5 in the top menu.
    commands->PrepareMenu(Control(kCtlEditText, 34), kMenuRiff);
    EXPECT_TRUE(Checked(kMenuRiffFirstSub + 5, 3));
    EXPECT_TRUE(Checked(kMenuRiff, 5));

    // A menu of value names marks the value, beyond the edit text's 0..1.
    P().SetParamStep(0, 47, 7);
    // The control holds 1, but item 7 is checked: the menu follows parameter 47's step, not the
    // control's value.
    commands->PrepareMenu(Control(kCtlEditText, 0, 1), kMenuMgBaseNote);
    EXPECT_TRUE(Checked(kMenuMgBaseNote, 7));
    EXPECT_FALSE(Checked(kMenuMgBaseNote, 1));
}

TEST_F(EditCommands, UtilityMenuTextsPasteEnablesAndScreenSize)
{
    // Button 7's row carries the utility menu.
    CTgxControl* utility = Control(kCtlButton, 7);
    // Paste items follow the clipboard's content.
    const struct
    {
        int32_t kind;
        std::vector<int> enabled;
    } cases[] = {{-1, {}}, {0, {0}}, {1, {1}}, {2, {2, 3, 4, 5}}, {3, {6, 7}}, {4, {8, 9}}, {5, {10, 11}}, {6, {12}}};
    for (const auto& c : cases)
    {
        commands->clipboardKind = c.kind;
        commands->PrepareMenu(utility, kMenuUtility);
        // All 13 paste items are checked in each case, so an item enabled for the wrong kind also
        // fails.
        for (int item = 0; item < 13; ++item)
            EXPECT_EQ(Enabled(kMenuPaste, item),
                      std::find(c.enabled.begin(), c.enabled.end(), item) != c.enabled.end())
                << "kind " << c.kind << " item " << item;
        // Utility item 1, the paste submenu, is enabled exactly when some paste item is.
        EXPECT_EQ(Enabled(kMenuUtility, 1), !c.enabled.empty()) << c.kind;
    }
    const MenuModel& menu = *commands->GetMenu(kMenuUtility)->GetMenu();
    EXPECT_EQ(menu.items[7].text, "&Show Audition Riff");
    EXPECT_EQ(menu.items[6].text, "&Show Controller Assign");
    P().SetUiState(kUiAuditionRiffEdit, 1, false);
    P().SetControllerAssignMode(true);
    // Screen size item 4 must end up the only one checked among the six.
    editor->SetViewScalingIndex(4);
    commands->PrepareMenu(utility, kMenuUtility);
    EXPECT_EQ(menu.items[7].text, "&Hide Audition Riff");
    EXPECT_EQ(menu.items[6].text, "&Hide Controller Assign");
    for (int item = 0; item < 6; ++item)
        EXPECT_EQ(Checked(kMenuScreenSize, item), item == 4) << item;
}

// One row per command of the utility, load and save menus: what it does.
TEST_F(EditCommands, CommandTable)
{
    // before sets up a case, ExecuteCommand runs the command, and check asserts the result. Cases
    // run in order on one plugin, so later cases see the state earlier ones left.
    struct Case
    {
        int32_t command;
        std::function<void()> before;
        std::function<void()> check;
    };
    std::string factoryFirst;
    // Builds a check that compares the log with want and empties it, so the next case starts from
    // an empty log.
    auto logged = [this](std::vector<std::string> want) {
        return [this, want] { EXPECT_EQ(std::exchange(commands->log, {}), want); };
    };
    // Command 6 runs twice, switching the controller assign mode on and then off. Command 7 does
    // the same for the audition riff, which is back at 0 before the File Mode case.
    std::vector<Case> cases = {
        {6, [] {}, [this] { EXPECT_TRUE(P().IsControllerAssignMode()); }},
        {6, [] {}, [this] { EXPECT_FALSE(P().IsControllerAssignMode()); }},
        {7, [] {}, [this] { EXPECT_EQ(Ui(kUiAuditionRiffEdit), 1); }},
        {7, [] {}, [this] { EXPECT_EQ(Ui(kUiAuditionRiffEdit), 0); }},
        // Under File Mode the riff is shown, which leaves File Mode.
        {7, [this] { P().SetUiState(kUiFileMode, 1, false); },
         [this] {
             EXPECT_EQ(Ui(kUiAuditionRiffEdit), 1);
             EXPECT_EQ(Ui(kUiFileMode), 0);
         }},
        {9, [this] { plugin->NoteOn(60); plugin->Render(256); },
         [this] {
             plugin->Render(4800);
             // The note started before command 9 must have died away in the rendered output after
             // it.
             EXPECT_LT(test::Rms(plugin->Left(), 2400), 1e-4);
         }},
        {13, [] {}, [this] { EXPECT_TRUE(editor->IsAboutPageRequested()); }},
        {200, [this] { boxes.Script({kTgxMbResultCancel}); }, logged({})},
        {200, [this] { boxes.Script({kTgxMbResultOk}); },
         [this] {
             // Command 200 pastes section 0 only after OK in the "Paste Bank" box; Cancel logs
             // nothing. For that reason the loop below adds paste commands only from section 1 on.
             EXPECT_EQ(std::exchange(commands->log, {}), std::vector<std::string>{"paste 0"});
             ASSERT_FALSE(boxes.Shown().empty());
             EXPECT_EQ(boxes.Shown().back().caption, "Paste Bank");
             EXPECT_EQ(boxes.Shown().back().text, "Are you sure ?");
         }},
        {300, [this] { P().SetParamStep(0, 28, 100); P().SetParamStep(0, 32, 900); },
         [this] {
             // Command 300 exchanges steps 28 and 32; MenuChoicesReachTheirCommands reaches it as
             // Swap, EG.
             EXPECT_EQ(Step(0, 28), 900);
             EXPECT_EQ(Step(0, 32), 100);
         }},
        {301, [this] { P().SetParamStep(0, 44, 100); P().SetParamStep(0, 50, 700); },
         [this] {
             EXPECT_EQ(Step(0, 44), 700);
             EXPECT_EQ(Step(0, 50), 100);
         }},
        {302, [this] { P().SetEffectParam(1, 1, 0.25f); P().SetEffectParam(2, 1, 0.75f); },
         [this] {
             // Effect parameters are set as floats and read back through the plugin, hence the
             // 0.02 tolerance.
             EXPECT_NEAR(P().GetParam(1, 1, false), 0.75f, 0.02f);
             EXPECT_NEAR(P().GetParam(2, 1, false), 0.25f, 0.02f);
         }},
        {400, [this] { P().SetProgramName("Edited"); P().SetUiState(kUiCompare, 1, false); },
         [this] {
             char name[64] = {};
             P().GetSoundName(-1, -1, name, true);
             // Command 400 replaces the edited name, clears compare and the modified state.
             EXPECT_STRNE(name, "Edited");
             EXPECT_EQ(Ui(kUiCompare), 0);
             EXPECT_FALSE(P().IsModified());
         }},
        {401, [this] { P().SetProgramName("Kept"); },
         [this] {
             char name[64] = {};
             P().GetSoundName(-1, -1, name, true);
             EXPECT_STREQ(name, "Kept");
         }},
        {402, [] {}, [&] { EXPECT_NE(ProgramName(), "Kept"); factoryFirst = ProgramName(); }},
        {421, [] {}, [&] { EXPECT_NE(ProgramName(), factoryFirst); }},
        {500, [] {}, [this] { EXPECT_EQ(editor->GetViewScalingIndex(), 0); }},
        {505, [] {}, [this] { EXPECT_EQ(editor->GetViewScalingIndex(), 5); }},
        {506, [] {}, [this] { EXPECT_EQ(editor->GetViewScalingIndex(), 5); }},
        {213, [] {}, logged({})},
    };
    for (int32_t s = 0; s < kNumSections; ++s)
    {
        // Commands 100 + s copy section s, and 200 + s paste it; each is checked through the log.
        cases.push_back({100 + s, [] {}, logged({"copy " + std::to_string(s)})});
        if (s > 0)
            cases.push_back({200 + s, [] {}, logged({"paste " + std::to_string(s)})});
    }
    // From the initialised program, whose sound stops with the voices.
    P().InitEditBuffer(true, false, true);
    for (const Case& c : cases)
    {
        // Failures inside check carry the command number.
        SCOPED_TRACE("command " + std::to_string(c.command));
        c.before();
        commands->ExecuteCommand(c.command);
        c.check();
    }
}

TEST_F(EditCommands, MenuChoicesReachTheirCommands)
{
    // The utility button's menu, chosen through the tracker.
    menus.Choose({"Swap", "EG"});
    P().SetParamStep(0, 28, 100);
    P().SetParamStep(0, 32, 900);
    commands->OnMouseDownHook(Control(kCtlButton, 7), 0, 0, 0);
    EXPECT_EQ(Step(0, 28), 900);
    // Load menu: the file commands, and the restore submenu.
    menus.Choose({"Program..."});
    commands->OnMouseDownHook(Control(kCtlButton, 8), 0, 0, 0);
    // Save menu: save global and controller map are file commands 5 and 6.
    menus.Choose({"Controller Map..."});
    commands->OnMouseDownHook(Control(kCtlButton, 9), 0, 0, 0);
    // "Program..." from the load menu and "Controller Map..." from the save menu arrive as file
    // commands 2 and 6.
    EXPECT_EQ(commands->log, (std::vector<std::string>{"file 2", "file 6"}));
    // Making the map the default asks first.
    P().SetUiState(kUiFileMode, 1, false);
    // Cancel leaves the default map unwritten and File Mode on. OK writes Brevilon.cmap in the
    // product folder and leaves File Mode.
    boxes.Script({kTgxMbResultCancel});
    menus.Choose({"Make Current Controller Map Default"});
    commands->OnMouseDownHook(Control(kCtlButton, 9), 0, 0, 0);
    EXPECT_FALSE(fs::exists(fs::path(GetUserProductFolder()) / "Brevilon.cmap"));
    EXPECT_EQ(Ui(kUiFileMode), 1);
    boxes.Script({kTgxMbResultOk});
    commands->OnMouseDownHook(Control(kCtlButton, 9), 0, 0, 0);
    EXPECT_EQ(boxes.Shown().back().text, "Are you sure to overwrite the default controller map?");
    EXPECT_EQ(boxes.Shown().back().caption, "Brevilon");
    EXPECT_TRUE(fs::exists(fs::path(GetUserProductFolder()) / "Brevilon.cmap"));
    EXPECT_EQ(Ui(kUiFileMode), 0);
    // Chord presets.
    menus.Choose({"8 Octave"});
    commands->OnMouseDownHook(Control(kCtlButton, 18), 0, 0, 0);
    // "8 Octave" loads chord set 15 into the chord memory; all 128 bytes are compared.
    EXPECT_EQ(std::memcmp(P().GetChordMemoryRecord(), CVQ6Vst::GetChordSet(15), 128), 0);
    // A value menu sets the step of its parameter; the menu opens at the
    // row's menu point times the view scale.
    editor->SetViewScalingIndex(2);
    menus.Choose({"Pitch Bend"});
    commands->OnMouseDownHook(Control(kCtlEditText, 2), 0, 0, 0);
    EXPECT_EQ(Step(0, 64), 7);
    // The expected point is the row's menu point (334, 498) times the scale at index 2, plus 100
    // and 50.
    EXPECT_EQ(menus.lastPoint.x, 100 + static_cast<int>(334 * editor->GetViewScale()));
    EXPECT_EQ(menus.lastPoint.y, 50 + static_cast<int>(498 * editor->GetViewScale()));
    menus.Choose({"MG 2 (+-)", "MG 2 (+-) * VCA EG (+-)"});
    commands->OnMouseDownHook(Control(kCtlEditText, 2), 0, 0, 0);
    // A product from a carrier submenu sets its id's source, here 141.
    EXPECT_EQ(Step(0, 64), 141);
    // Dismissed: nothing changes, and the press is still taken.
    menus.Dismiss();
    // Returning true means the press is consumed even when no item is chosen.
    EXPECT_TRUE(commands->OnMouseDownHook(Control(kCtlEditText, 2), 0, 0, 0));
    EXPECT_EQ(Step(0, 64), 141);
    // A row without a menu does not take the press.
    EXPECT_FALSE(commands->OnMouseDownHook(Control(kCtlKnob, 0), 0, 0, 0));
}

// ---------------------------------------------------------------- input

TEST_F(EditCommands, WheelsAndKeyboardPlayThePlugin)
{
    // Each case reports a control value and reads the plugin's MIDI tracking back.
    const auto& midi = P().GetMidiTracking();
    struct Case
    {
        int32_t kind, index, value;
        std::function<int()> read;
        int expected;
    };
    // The wheel values arrive as the bend and controller numbers WheelMessage gives. A key with
    // kTgxPressBit goes down and without it comes up; note 200 is outside 0..127 and no key goes
    // down.
    const Case cases[] = {
        {kCtlWheel, 0, 0, [&] { return midi.pitchBend; }, 0},
        {kCtlWheel, 0, 1270, [&] { return midi.pitchBend; }, 16383},
        {kCtlWheel, 0, 640, [&] { return midi.pitchBend; }, 8192},
        {kCtlWheel, 1, 1270, [&] { return int(midi.controller[1]); }, 127},
        {kCtlWheel, 1, 0, [&] { return int(midi.controller[1]); }, 0},
        {kCtlKeyboard, 0, 60 | kTgxPressBit, [&] { return midi.keyDown[60]; }, 1},
        {kCtlKeyboard, 0, 60, [&] { return midi.keyDown[60]; }, 0},
        {kCtlKeyboard, 0, 200 | kTgxPressBit, [&] { return midi.keysDown; }, 0},
    };
    for (const Case& c : cases)
    {
        Report(Control(c.kind, c.index), c.value);
        EXPECT_EQ(c.read(), c.expected) << c.kind << " " << c.index << " " << c.value;
    }
    // A key played on the page sounds.
    Report(Control(kCtlKeyboard, 0), 64 | kTgxPressBit);
    plugin->Render(4800);
    EXPECT_GT(test::Rms(plugin->Left()), 1e-3);
}

TEST_F(EditCommands, TypedTextsSetTheirParameter)
{
    // Row 4 is parameter 80, typed as an intensity, so "5.5" becomes step 550.
    commands->OnDataChanged(Control(kCtlEditText, 4), "5.5");
    EXPECT_EQ(Step(0, 80), 550);
    commands->OnDataChanged(Control(kCtlEditText, 4), "-5.5");
    EXPECT_EQ(Step(0, 80), -550);
    // Text that does not parse leaves the step as it was.
    commands->OnDataChanged(Control(kCtlEditText, 4), "junk");
    EXPECT_EQ(Step(0, 80), -550);
    // Row 28 is parameter 88, typed as a number and clamped to 128.
    commands->OnDataChanged(Control(kCtlEditText, 28), "999999999999");
    EXPECT_EQ(Step(0, 88), 128);
    // Row 30 takes its text as the program name.
    commands->OnDataChanged(Control(kCtlEditText, 30), "Typed Name");
    char name[64] = {};
    P().GetSoundName(-1, -1, name, true);
    EXPECT_STREQ(name, "Typed Name");
}

TEST_F(EditCommands, CtrlClickResetsAndReverts)
{
    // The stored program value, which is what Ctrl+click must bring back.
    const int32_t stored = Step(0, 0);
    // 500 or 600, whichever differs from the stored value, so the reset is seen.
    P().SetParamStep(0, 0, stored == 500 ? 600 : 500);
    EXPECT_TRUE(commands->OnMouseDownHook(Control(kCtlKnob, 0), 0, 0, kTgxModCtrl));
    EXPECT_EQ(Step(0, 0), stored);
    // Buttons have no reset.
    EXPECT_FALSE(commands->OnMouseDownHook(Control(kCtlButton, 3), 0, 0, kTgxModCtrl));
    // Info texts have reset type 1: taken by nobody.
    EXPECT_FALSE(commands->OnMouseDownHook(Control(kCtlEditText, 32), 0, 0, kTgxModCtrl));
    // The modified mark reverts the whole program.
    P().SetParamStep(0, 24, 77);
    P().SetParamStep(0, 0, stored == 500 ? 600 : 500);
    ASSERT_TRUE(P().IsModified());
    // Row 31, the modified mark, undoes every edit (steps 24 and 0 here) and clears the modified
    // state.
    EXPECT_TRUE(commands->OnMouseDownHook(Control(kCtlEditText, 31), 0, 0, kTgxModCtrl));
    EXPECT_FALSE(P().IsModified());
    EXPECT_EQ(Step(0, 0), stored);
    // With nothing left to revert, the same press is no longer taken.
    EXPECT_FALSE(commands->OnMouseDownHook(Control(kCtlEditText, 31), 0, 0, kTgxModCtrl));
}

TEST_F(EditCommands, ChordKeysToggleNotesAndTheEditIsAcceptedOrCancelled)
{
    P().SetParamStep(0, 58, 0);
    const std::vector<uint8_t> before(P().GetChordMemoryRecord(), P().GetChordMemoryRecord() + 128);
    // Button 15 starts the chord edit, 16 accepts it and 17 cancels it.
    Click(15);
    EXPECT_EQ(Ui(kUiChordMemoryEdit), 1);
    // A chord key toggles its note and the keyboard shows it.
    const int32_t note = before[50] ? 51 : 50;
    auto* keys = static_cast<CVQ6CtrlChordMemoryKeyboard*>(Control(kCtlChordMemory, 0));
    Report(keys, note | kTgxPressBit);
    EXPECT_NE(P().GetChordMemoryRecord()[note], 0);
    EXPECT_TRUE(keys->IsNoteOn(note));
    Report(keys, note | kTgxPressBit);
    EXPECT_EQ(P().GetChordMemoryRecord()[note], 0);
    EXPECT_FALSE(keys->IsNoteOn(note));
    // The note is left on, so the cancel below has an edit to undo.
    Report(keys, note | kTgxPressBit);
    // Cancel: the chord from before the edit is back.
    Click(17);
    EXPECT_EQ(Ui(kUiChordMemoryEdit), 0);
    // Cancel restores all 128 bytes of the chord from before the edit.
    EXPECT_EQ(std::vector<uint8_t>(P().GetChordMemoryRecord(), P().GetChordMemoryRecord() + 128), before);
    // Accept keeps an edit.
    Click(15);
    Report(keys, note | kTgxPressBit);
    Click(16);
    EXPECT_EQ(Ui(kUiChordMemoryEdit), 0);
    EXPECT_NE(P().GetChordMemoryRecord()[note], 0);
}

TEST_F(EditCommands, ButtonsSetTheInterfaceState)
{
    struct Case
    {
        int32_t button, lit, row, expected;
    };
    // Cases run in order and each sees the state the last one left. Lit 0 turns a row's state on
    // and lit 1 turns it off; button 10 lit leaves File Mode, and button 2 leaves the browser row
    // at 0.
    const Case cases[] = {
        {1, 0, kUiMode, 1},  {0, 0, kUiMode, 0},  {3, 0, kUiCompare, 1},   {3, 1, kUiCompare, 0},
        {5, 0, kUiFileMode, 1}, {10, 1, kUiFileMode, 0}, {5, 0, kUiFileMode, 1}, {5, 1, kUiFileMode, 0},
        {21, 0, kUiProgramInfoEdit, 1}, {21, 1, kUiProgramInfoEdit, 0}, {4, 0, kUiAudition, 1},
        {4, 1, kUiAudition, 0}, {2, 0, kUiBrowser, 0},
    };
    for (const Case& c : cases)
    {
        Click(c.button, c.lit);
        EXPECT_EQ(Ui(c.row), c.expected) << "button " << c.button;
    }
}

// ---------------------------------------------------------------- programs

TEST_F(EditCommands, ProgramFieldStepsAndWraps)
{
    FillLibrary();
    CTgxControl* field = Control(kCtlEditText, 30);
    // At sound 127, reporting 127 wraps to 0, and at 0 reporting 0 wraps to 127, as
    // WrapProgramField rules.
    ASSERT_TRUE(P().SelectSoundIndex(127));
    Report(field, 127);
    EXPECT_EQ(P().GetCurrentSound(), 0);
    Report(field, 0);
    EXPECT_EQ(P().GetCurrentSound(), 127);
    Report(field, 126);
    EXPECT_EQ(P().GetCurrentSound(), 126);
    // The arrows wrap round the library.
    commands->StepProgram(true);
    commands->StepProgram(true);
    EXPECT_EQ(P().GetCurrentSound(), 0);
    commands->StepProgram(false);
    EXPECT_EQ(P().GetCurrentSound(), 127);
    // Choosing from the program menu: one submenu per tag with its sounds.
    trov::z7163::SoundItem sound;
    ASSERT_TRUE(P().GetSoundList()->GetItem(5, sound));
    // The script picks the item with id 6 in any submenu. The check below shows that id to select
    // sound index 5.
    menus.Script([](const MenuModel& menu) {
        for (const auto& item : menu.items)
            if (auto sub = item.submenu.lock())
                for (const auto& s : sub->items)
                    if (s.id == 6)
                        return 6;
        return 0;
    });
    EXPECT_TRUE(commands->OnMouseDownHook(field, 0, 0, 0));
    // The menu waits out the time of a double click, whose second click
    // calls it off.
    EXPECT_EQ(P().GetCurrentSound(), 127);
    // RunDueMenu opens the menu only once the double-click time has passed, and only once per
    // press.
    EXPECT_TRUE(commands->RunDueMenu(TgxGetTickCount() + CVQ6EditCommands::kDoubleClickMs));
    EXPECT_EQ(P().GetCurrentSound(), 5);
    EXPECT_FALSE(commands->RunDueMenu(TgxGetTickCount() + CVQ6EditCommands::kDoubleClickMs)) << "once";
    EXPECT_TRUE(commands->OnMouseDownHook(field, 0, 0, 0));
    // A second click within that time calls the pending menu off; the sound stays 5.
    EXPECT_FALSE(commands->OnDoubleClickHook(field, 0, 0, 0)) << "the field starts typing";
    EXPECT_FALSE(commands->RunDueMenu(TgxGetTickCount() + CVQ6EditCommands::kDoubleClickMs));
    EXPECT_EQ(P().GetCurrentSound(), 5);
}

TEST_F(EditCommands, WriteMenuGreysSaveForFactorySounds)
{
    // With no user sound selected the current sound counts as factory.
    ASSERT_TRUE(P().IsCurrentSoundFactory());
    menus.Choose({"Save"});
    Click(6);
    // The write menu has two items: Save, greyed here, and Save as..., enabled.
    ASSERT_EQ(menus.shown.items.size(), 2u);
    EXPECT_NE(menus.shown.items[0].flags & kMenuGrayed, 0u);
    EXPECT_EQ(menus.shown.items[1].text, "Save as...");
    EXPECT_EQ(menus.shown.items[1].flags & kMenuGrayed, 0u);
    // Choosing the greyed Save does nothing.
    EXPECT_TRUE(commands->log.empty());
    menus.Choose({"Save as..."});
    Click(6);
    // Save as... runs file command 1001, and Save runs 1000.
    EXPECT_EQ(std::exchange(commands->log, {}), std::vector<std::string>{"file 1001"});
    // The current number names a sound of the user's own now, but the edit
    // buffer came from the restored bank, not from that sound: no "Save".
    FillLibrary();
    ASSERT_FALSE(P().IsCurrentSoundFactory());
    menus.Choose({"Save"});
    Click(6);
    EXPECT_NE(menus.shown.items[0].flags & kMenuGrayed, 0u);
    EXPECT_TRUE(commands->log.empty());
    // A sound of the user's own, selected, can be saved over.
    ASSERT_TRUE(P().SelectSoundIndex(3));
    ASSERT_FALSE(P().IsCurrentSoundFactory());
    menus.Choose({"Save"});
    Click(6);
    // Save is taken only after a user sound has been selected with SelectSoundIndex.
    EXPECT_EQ(std::exchange(commands->log, {}), std::vector<std::string>{"file 1000"});
}

// ---------------------------------------------------------------- sections

TEST_F(EditCommands, SectionMenusCopyAndPaste)
{
    struct Case
    {
        int x, y, section;
        const char* copy;
        const char* paste;
    };
    // Points lie inside the section areas of SectionAreasByPoint; the menu shows copy and paste
    // with the section's name.
    const Case cases[] = {
        {800, 200, kSectionVco1 + 1, "Copy VCO 2 Settings", "Paste VCO 2 Settings"},
        {1300, 400, kSectionVcaEg, "Copy VCA EG Settings", "Paste VCA EG Settings"},
        {250, 300, kSectionMg2, "Copy MG 2 Settings", "Paste MG 2 Settings"},
        {100, 700, kSectionEffect1, "Copy Effect 1 Settings", "Paste Effect 1 Settings"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.copy);
        // Paste is offered only for the section's own clipboard kind.
        commands->clipboardKind = ClipboardKindOfSection(c.section);
        menus.Choose({c.paste});
        commands->OnPageRightDown(c.x, c.y);
        ASSERT_EQ(menus.shown.items.size(), 2u);
        EXPECT_EQ(menus.shown.items[0].text, c.copy);
        EXPECT_EQ(menus.shown.items[1].text, c.paste);
        menus.Choose({c.copy});
        commands->OnPageRightDown(c.x, c.y);
        EXPECT_EQ(std::exchange(commands->log, {}),
                  (std::vector<std::string>{"paste " + std::to_string(c.section), "copy " + std::to_string(c.section)}));
        // Switching to kind 0 or 1, whichever differs from the section's, greys paste, and
        // choosing it logs nothing.
        commands->clipboardKind = ClipboardKindOfSection(c.section) == 1 ? 0 : 1;
        menus.Choose({c.paste});
        commands->OnPageRightDown(c.x, c.y);
        EXPECT_NE(menus.shown.items[1].flags & kMenuGrayed, 0u);
        EXPECT_TRUE(commands->log.empty());
    }
    // Outside every section no menu opens.
    const int tracked = menus.tracked;
    commands->OnPageRightDown(1000, 1100);
    EXPECT_EQ(menus.tracked, tracked);
}

// ---------------------------------------------------------------- restore

std::vector<uint8_t> MakeFxb(const void* chunk, size_t size)
{
    // Writes v big-endian at offset at: put(file, 12, 2) writes 00 00 00 02.
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
    };
    // 160 header bytes, with the chunk appended after them.
    std::vector<uint8_t> file(160, 0);
    std::memcpy(file.data(), "CcnK", 4);
    std::memcpy(file.data() + 8, "FBCh", 4);
    put(file, 12, 2);
    std::memcpy(file.data() + 16, "RZQW", 4);
    put(file, 20, 1);
    put(file, 24, 1);
    // The chunk's byte count sits at offset 156.
    put(file, 156, uint32_t(size));
    // Offset 4 holds the bytes after the first 8: 160 + size - 8 = 152 + size.
    put(file, 4, uint32_t(152 + size));
    file.insert(file.end(), static_cast<const uint8_t*>(chunk), static_cast<const uint8_t*>(chunk) + size);
    return file;
}

size_t ProgramFiles(const fs::path& folder)
{
    size_t n = 0;
    std::error_code error;
    // With the error_code overload a missing folder ends the loop and counts 0 instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(folder, error))
        n += entry.path().extension() == ".vq6prog" ? 1 : 0;
    return n;
}

TEST_F(EditCommands, RestoreCommandsExportBanksIntoFolders)
{
    const fs::path presets = GetUserPresetsFolder();
    // Project bank B of the instance.
    std::memcpy(P().Data().banks[1].programs[0].name, "Bank B First", 13);
    commands->ExecuteRestoreCommand(3001);
    // Command 3001 writes 128 program files named by their three-digit index and name, and adds
    // them to the sound list.
    EXPECT_EQ(ProgramFiles(presets / "Restored Instance B"), 128u);
    EXPECT_TRUE(fs::exists(presets / "Restored Instance B" / "000 Bank B First.vq6prog"));
    EXPECT_EQ(P().GetSoundList()->GetSoundCount(), 128);

    // No default bank: the message, and nothing exported.
    fs::remove(fs::path(GetUserProductFolder()) / "Brevilon.fxb");
    // Command 3004 needs the default bank file just removed, so it shows the message and creates
    // no folder.
    commands->ExecuteRestoreCommand(3004);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "Cannot find your default bank.");
    EXPECT_EQ(boxes.Shown().back().caption, "Brevilon");
    EXPECT_FALSE(fs::exists(presets / "Restored Default A"));

    // A default bank: its bank C exported; the instance keeps its own data.
    void* chunk = nullptr;
    const VstInt32 size = P().GetChunkData(&chunk, false);
    // The instance's own data, kept so it can be put back after the default bank is made.
    std::vector<uint8_t> own(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
    std::memcpy(P().Data().banks[2].programs[7].name, "Default C7", 11);
    P().GetChunkData(&chunk, false);
    // The fxb is built from the chunk that carries the renamed program C7.
    const std::vector<uint8_t> fxb = MakeFxb(chunk, size_t(P().GetChunkData(&chunk, false)));
    // The instance gets its own data back, so C7's new name lives only in the file.
    ASSERT_EQ(P().SetChunkData(own.data(), VstInt32(own.size()), false), 1);
    fs::create_directories(GetUserProductFolder());
    std::ofstream(fs::path(GetUserProductFolder()) / "Brevilon.fxb", std::ios::binary)
        .write(reinterpret_cast<const char*>(fxb.data()), std::streamsize(fxb.size()));
    // Restore must leave this unsaved edit alone.
    P().SetParamStep(0, 24, 321);  // an unsaved edit
    commands->ExecuteRestoreCommand(3006);
    EXPECT_EQ(ProgramFiles(presets / "Restored Default C"), 128u);
    EXPECT_TRUE(fs::exists(presets / "Restored Default C" / "007 Default C7.vq6prog"));
    EXPECT_STRNE(P().Data().banks[2].programs[7].name, "Default C7");
    EXPECT_EQ(Step(0, 24), 321);
    // 128 sounds from bank B plus 128 from default bank C.
    EXPECT_EQ(P().GetSoundList()->GetSoundCount(), 256);
}

// ---------------------------------------------------------------- MIDI shown

TEST_F(EditCommands, IncomingBendAndModulationMoveTheWheels)
{
    CTgxControl* pitch = Control(kCtlWheel, 0, 0);
    CTgxControl* modulation = Control(kCtlWheel, 1, 0);
    // The inverse of WheelMessage: 8192 sets the pitch wheel to 640, and 16383 to 1270.
    commands->OnPitchBend(8192);
    EXPECT_EQ(pitch->GetValue(), 640);
    commands->OnPitchBend(16383);
    EXPECT_EQ(pitch->GetValue(), 1270);
    commands->OnModulation(true, 127);
    EXPECT_EQ(modulation->GetValue(), 1270);
    // A call with false leaves the modulation wheel at 1270.
    commands->OnModulation(false, 3);
    EXPECT_EQ(modulation->GetValue(), 1270);
}

// ---------------------------------------------------------------- threads

// The commands on the GUI thread while the audio thread renders and takes
// program changes as MIDI, which rewrite the edit buffer, the current sound,
// its tag, the modified state and the tone generator's voices: every read of
// those and every command goes through the plugin's lock (ThreadSanitizer
// checks it).
TEST_F(EditCommands, CommandsBesideProgramChangesOnTheAudioThread)
{
    FillLibrary();
    // Program changes 0 to 4 select sounds 0, 7, 14, 21 and 28 of the library.
    for (int program = 0; program < 5; ++program)
        ASSERT_TRUE(P().GetSoundList()->SetProgramChangeSound(program, program * 7));
    AEffect* effect = P().getAeffect();
    // The recording host's log is not made for two threads: the plugin's
    // calls go unanswered while the audio thread runs.
    const VstIntPtr host = effect->resvd2;
    effect->resvd2 = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        float* outs[2] = {l.data(), r.data()};
        // The audio thread renders at least 20 blocks, even if stop comes sooner, and then keeps
        // going until stop.
        for (int b = 0; !stop.load() || b < 20; ++b)
        {
            // Each block starts with a program change on channel 1, cycling through 0 to 4.
            test::SendMidiMessage(effect, 0xC0, b % 5);
            effect->processReplacing(effect, nullptr, outs, 256);
            // Any NaN or infinity in either channel clears finite for good.
            if (!test::AllFinite(l) || !test::AllFinite(r))
                finite = false;
            blocks.fetch_add(1);
        }
    });
    auto* keys = static_cast<CVQ6CtrlChordMemoryKeyboard*>(Control(kCtlChordMemory, 0));
    // Every menu the GUI loop opens is dismissed, so only the clicks and commands change the
    // plugin.
    menus.Dismiss();
    for (int round = 0; round < 20; ++round)
    {
        Click(22);  // the category filter on and off
        Click(22);
        Click(11);
        Click(12);
        Click(13);
        Click(14);
        Click(6);
        Report(keys, 50 | kTgxPressBit);
        Report(Control(kCtlKeyboard, 0), 60 | kTgxPressBit);
        Report(Control(kCtlKeyboard, 0), 60);
        // The program field gets 0, 1 and 2 in turn, with the wrap at 0 included.
        Report(Control(kCtlEditText, 30), round % 3);
        Report(Control(kCtlTextSwitch, 0), kTgxPressBit);
        commands->PrepareMenu(Control(kCtlEditText, 2), kMenuVpSource);
        commands->PrepareMenu(Control(kCtlEditText, 34), kMenuRiff);
        commands->PrepareMenu(Control(kCtlButton, 7), kMenuUtility);
        commands->OnMouseDownHook(Control(kCtlEditText, 30), 0, 0, 0);
        commands->OnMouseDownHook(Control(kCtlEditText, 33), 0, 0, 0);
        commands->OnMouseMoveHook(Control(kCtlEditText, 31), 0, 0, 0);
        for (int32_t command : {9, 300, 400})  // All Sound Off, a swap, Initialize Program
            commands->ExecuteCommand(command);
    }
    // The audio thread must be joined before the host pointer is restored.
    stop = true;
    audio.join();
    effect->resvd2 = host;
    // At least 20 blocks were rendered, all of them finite.
    EXPECT_GE(blocks.load(), 20);
    EXPECT_TRUE(finite.load());
}

}  // namespace
