// The page base and the tool tip as objects, without a window on screen:
// the value formatter, the press-and-hold schedule, the controller-assign
// menu, dropped files with their questions, and the tool tip's lines, box,
// colours and fade.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/VQ6LayerBase.h"
#include "editor/VQ6LayerToolTip.h"
#include "editor/synth_controls.h"
#include "framework/TgxBmp.h"
#include "framework/TgxDraw.h"
#include "framework/TgxDropData.h"
#include "framework/TgxPopupMenu.h"
#include "tests/framework/scripted_message_box.h"
#include "tests/plugin/plugin_test_kit.h"

using namespace VQ6;

namespace {

// The smallest page: a plain rectangle that records the files it is asked
// to read.
class TestPage : public CVQ6LayerBase
{
public:
    int32_t GetPageWidth() const override { return 200; }
    int32_t GetPageHeight() const override { return 100; }
    CTgxBmp* GetBackgroundBitmap() const override { return nullptr; }
    // Records each file as "kind:filename" and always reports success, so a file the drop tests
    // find unread was stopped by the base page before this call.
    bool ReadDroppedFile(int32_t kind, const char* path) override
    {
        read.emplace_back(std::to_string(kind) + ":" + std::filesystem::path(path).filename().string());
        return true;
    }
    void UsePlugin(CVQ6Vst* plugin) { m_pPlugin = plugin; }
    std::vector<std::string> read;
};

TEST(EditorPageBase, FormatsValuesByTheDisplayFormat)
{
    struct Case
    {
        int format;
        bool zeroPadded;
        int value;
        const char* text;
    };
    // Worked cases: format 8 shows the value in hundredths, so -125 becomes "- 1.25 " or "-01.25";
    // format 9 pads to three whole digits even without zero padding, so 5 becomes "000.05"; format
    // 1 ignores the value and shows the name passed last; formats 0 and 10 give an empty string.
    const Case cases[] = {
        {1, false, -7, "VP SRC"}, {2, false, -7, "7"},        {3, false, 5, " 5"},      {3, true, 5, "05"},
        {4, false, 42, " 42"},    {4, true, 42, "042"},       {5, false, 0, "+0"},      {5, false, -3, "-3"},
        {6, false, -5, "- 5"},    {6, true, -5, "-05"},       {7, false, 12, "+ 12"},   {7, true, -12, "-012"},
        {8, false, -125, "- 1.25 "}, {8, true, -125, "-01.25"}, {8, false, 1234, "+12.34 "},
        {9, false, 44000, "440.00"}, {9, false, 5, "000.05"},   {0, false, 3, ""},        {10, true, 3, ""},
    };
    for (const Case& c : cases)
    {
        char text[64];
        // Filling the buffer with 'x' first makes an empty expected string fail unless the
        // formatter itself writes the terminator.
        std::memset(text, 'x', sizeof text);
        CVQ6LayerBase::FormatValueText(text, sizeof text, c.format, c.zeroPadded, c.value, "VP SRC");
        EXPECT_STREQ(text, c.text) << "format " << c.format << " value " << c.value;
    }
}

TEST(EditorPageBase, KindOrdinalsFollowTheKindTable)
{
    EXPECT_EQ(KindOrdinal(kCtlEditText), 0);
    EXPECT_EQ(KindOrdinal(kCtlKnob), 1);
    EXPECT_EQ(KindOrdinal(kCtlGhost), 8);
    EXPECT_EQ(KindOrdinal(kCtlChordMemory), 11);
    // A kind outside the table gives -1 rather than an ordinal.
    EXPECT_EQ(KindOrdinal(kCtlCcDisplay), -1);
    EXPECT_EQ(kCtlKnob, static_cast<int32_t>(0x6B6E6F62));  // 'knob'
}

// A held button repeats on the 20th tick, twice more every 20, three times
// each every 15, 10 and 4 ticks, twice every 2, then on every tick.
TEST(EditorPageBase, PressAndHoldFollowsTheRepeatSchedule)
{
    TestPage page;
    std::vector<int> due;
    for (int tick = 1; tick <= 140; ++tick)
        if (page.IsButtonRepeatDue(kButtonHeld, 3))
            due.push_back(tick);
    // The first nine repeats are three stages of three, with gaps of 20, 15 and 10 ticks; the
    // second argument, 3 here and 0 below, leaves these ticks the same.
    const std::vector<int> expected = {20, 40, 60, 75, 90, 105, 115, 125, 135};
    ASSERT_GE(due.size(), expected.size());
    EXPECT_EQ(std::vector<int>(due.begin(), due.begin() + 9), expected);

    // Past the 4- and 2-tick stages it repeats on every tick.
    TestPage later;
    std::vector<int> ticks;
    for (int tick = 1; tick <= 200; ++tick)
        if (later.IsButtonRepeatDue(kButtonHeld, 0))
            ticks.push_back(tick);
    // 60 + 45 + 30 = 135, then 4-tick steps to 147, 2-tick steps to 151, then every tick.
    const std::vector<int> tail = {139, 143, 147, 149, 151, 152, 153, 154};
    // Entries 9 to 16 of the due ticks: 135 plus three 4-tick steps gives 147, two 2-tick steps
    // give 151, then 152, 153 and 154 follow one tick apart.
    EXPECT_EQ(std::vector<int>(ticks.begin() + 9, ticks.begin() + 17), tail);

    // Released, the schedule starts over; another button held meanwhile
    // waits for the first.
    EXPECT_FALSE(later.IsButtonRepeatDue(0, 0));
    // After the release, the held button first repeats again on tick 20, as on a fresh page.
    int first = 0;
    for (int tick = 1; tick <= 25 && !first; ++tick)
        if (later.IsButtonRepeatDue(kButtonHeld, 0))
            first = tick;
    EXPECT_EQ(first, 20);
    EXPECT_FALSE(later.IsButtonRepeatDue(kButtonHeld, 1));
}

TEST(EditorPageBase, TheLastStageRepeatsNoMore)
{
    TestPage page;
    int count = 0;
    for (int tick = 0; tick < 12000; ++tick)
        count += page.IsButtonRepeatDue(kButtonHeld, 0) ? 1 : 0;
    // 3 * 4 counts the four stages of three repeats, 2 the 2-tick stage and 10000 the every-tick
    // stage, 10014 in all; the remaining calls of the 12000 return false.
    EXPECT_EQ(count, 3 * 4 + 2 + 10000);
}

TEST(EditorPageBase, TheAssignMenuShowsAndSetsTheParametersController)
{
    brevilon::test::TempHome home;
    test::PluginInHost p;
    TestPage page;
    page.UsePlugin(&p.Plugin());
    ASSERT_TRUE(page.CreateCCMenu());
    ASSERT_TRUE(page.CreateAssignMenu());
    const brevilon::window::MenuModel* cc = page.GetCCMenu()->GetMenu();
    // One "None" entry followed by 96 controllers, so item i stands for controller i - 1: item 75
    // carries kCmdControllerBase + 74.
    ASSERT_EQ(cc->items.size(), 97u);
    EXPECT_EQ(cc->items[0].text, "None");
    EXPECT_EQ(cc->items[0].id, kCmdControllerNone);
    EXPECT_EQ(cc->items[75].id, kCmdControllerBase + 74);
    // Three columns: controllers 32 and 64 start the second and third.
    for (size_t i = 0; i < cc->items.size(); ++i)
        EXPECT_EQ((cc->items[i].flags & brevilon::window::kMenuColumnBreak) != 0, i == 33 || i == 65) << i;

    const int32_t param = 20;
    // Assigning controller 74 to parameter 20 goes into the plugin's controller map, which
    // FindControllerForParam then reports.
    page.ApplyAssignCommand(kCmdControllerBase + 74, param);
    EXPECT_EQ(p.Plugin().FindControllerForParam(param), 74);
    // PrepareAssignMenu checks only the item of the parameter's current controller: item 75 here,
    // and "None" once the assignment is removed below.
    page.PrepareAssignMenu(param);
    for (size_t i = 0; i < cc->items.size(); ++i)
        EXPECT_EQ((cc->items[i].flags & brevilon::window::kMenuChecked) != 0, i == 75) << i;
    EXPECT_EQ(page.GetAssignMenu()->GetMenu()->items[1].text, "Learn");

    page.ApplyAssignCommand(kCmdControllerNone, param);
    EXPECT_LT(p.Plugin().FindControllerForParam(param), 0);
    page.PrepareAssignMenu(param);
    EXPECT_NE(cc->items[0].flags & brevilon::window::kMenuChecked, 0u);
    // With -1 as the last argument the popup returns false.
    EXPECT_FALSE(page.PopupAssignMenu(0, 0, -1));
}

TEST(EditorPageBase, MenusFromATableHaveSeparatorsCommandsAndColumns)
{
    static const char* const kItems[] = {"A", "B", "-", "C", "D"};
    // The rows take five and two entries of kItems with base ids 100 and 200; the first row's last
    // field, 2, gives column breaks at entries 2 and 4.
    const MenuTableRow rows[] = {{0, 1, 7, 5, 100, kItems, 2}, {0, 2, 8, 2, 200, kItems, -1}};
    TestPage page;
    CTgxPopupMenu* menus = nullptr;
    ASSERT_TRUE(page.CreateMenus(menus, rows, 2));
    // CreateMenus refuses a pointer that is already set, and the existing array stays readable
    // below.
    EXPECT_FALSE(page.CreateMenus(menus, rows, 2));  // the array exists already
    const auto& items = menus[0].GetMenu()->items;
    ASSERT_EQ(items.size(), 5u);
    // Ids are the base plus the position plus one, counting the "-" separator, so entry 0 is 101
    // and entry 4 is 105.
    EXPECT_EQ(items[0].id, 101);
    EXPECT_EQ(items[4].id, 105);
    EXPECT_NE(items[2].flags & brevilon::window::kMenuSeparator, 0u);
    for (size_t k = 0; k < items.size(); ++k)
        EXPECT_EQ((items[k].flags & brevilon::window::kMenuColumnBreak) != 0, k == 2 || k == 4) << k;
    EXPECT_EQ(menus[1].GetMenu()->items.size(), 2u);
    // DestroyMenuArray frees both menus and sets the caller's pointer back to null.
    CVQ6LayerBase::DestroyMenuArray(menus, 2);
    EXPECT_EQ(menus, nullptr);
}

// The factories build each kind from its rows: place, picture, count,
// focus block, cursor and listener; an array that exists is never replaced.
TEST(EditorPageBase, FactoriesBuildControlsFromTableRows)
{
    brevilon::test::TempHome home;
    // The skin pictures are acquired before any factory runs and released only after the page in
    // the inner scope is gone.
    ASSERT_NE(AcquireSkinBitmaps(), nullptr);
    {
        TestPage page;
        ASSERT_TRUE(page.Create(0, 0, 1854, 1216, nullptr));
        KnobRow knobRows[2];
        knobRows[0].x = 100;
        knobRows[0].y = 50;
        knobRows[0].count = 0;
        knobRows[0].max = 1000;
        knobRows[0].keyFocus = 1;
        knobRows[0].margin = 6;
        knobRows[0].focusColour = 0xFF00FF00u;
        knobRows[0].focusFrame[0] = 4;
        knobRows[1].x = 300;
        knobRows[1].y = 50;
        knobRows[1].count = 64;
        knobRows[1].keyStepCoarse = 7;
        const int32_t knobSkins[] = {kSkinLargeWhiteKnob, kSkinLargeBeigeKnob};
        CVQ6CtrlKnob* knobs = nullptr;
        ASSERT_TRUE(page.CreateKnobs(knobs, knobRows, knobSkins, 2, kCtlKnob));
        ASSERT_NE(knobs, nullptr);
        EXPECT_EQ(knobs[0].GetParam().frames, 127);  // a count of 0 means 127 frames
        EXPECT_EQ(knobs[1].GetParam().frames, 64);
        EXPECT_EQ(knobs[0].m_rect.left, 100);
        EXPECT_EQ(knobs[0].m_rect.top, 50);
        // The second knob's strip is the shared skin bitmap chosen by its row's skin index,
        // kSkinLargeBeigeKnob.
        EXPECT_EQ(knobs[1].GetParam().strip, &CurrentSkinBitmaps()->bitmaps[kSkinLargeBeigeKnob]);
        EXPECT_EQ(knobs[1].m_iKind, kCtlKnob);
        EXPECT_EQ(knobs[1].m_iIndex, 1);
        EXPECT_EQ(knobs[0].m_pListener, static_cast<CTgxControlListener*>(&page));
        EXPECT_TRUE(knobs[0].IsVisible());
        EXPECT_EQ(knobs[0].m_iCursor, 10);
        EXPECT_EQ(knobs[0].m_bKeyFocusOnClick, 1);
        EXPECT_EQ(knobs[0].m_focusFrameColour, 0xFF00FF00u);
        EXPECT_EQ(knobs[0].m_bracket.arm, 4);
        EXPECT_EQ(knobs[0].GetMax(), 1000);
        EXPECT_EQ(knobs[1].m_iKeyStepCoarse, 7);
        EXPECT_EQ(page.GetControls().size(), 2u);

        // A second call for the kind fails and leaves the first array alone.
        CVQ6CtrlKnob* first = knobs;
        // The refused second call neither replaces the pointer nor registers more controls.
        EXPECT_FALSE(page.CreateKnobs(knobs, knobRows, knobSkins, 2, kCtlKnob));
        EXPECT_EQ(knobs, first);
        EXPECT_EQ(page.GetControls().size(), 2u);

        SizedRow ghostRows[1];
        ghostRows[0].x = 64;
        ghostRows[0].y = 29;
        ghostRows[0].w = 240;
        ghostRows[0].h = 40;
        CVQ6CtrlGhost* ghosts = nullptr;
        ASSERT_TRUE(page.CreateGhosts(ghosts, ghostRows, 1, kCtlGhost));
        // The ghost's rectangle is its row's x and y plus w and h: 64 + 240 = 304 and 29 + 40 =
        // 69.
        EXPECT_EQ(ghosts[0].m_rect.right, 304);
        EXPECT_EQ(ghosts[0].m_rect.bottom, 69);

        ControlRow buttonRows[1];
        buttonRows[0].count = 2;
        const int32_t buttonSkin[] = {kSkinButtonBlack};
        trov::z7163::CVQ6CtrlButton* buttons = nullptr;
        ASSERT_TRUE(page.CreateButtons(buttons, buttonRows, buttonSkin, 1, kCtlButton));
        EXPECT_FLOAT_EQ(buttons[0].m_fDisabledOpacity, 0.45f);

        // A row whose picture is missing ends the factory; what was made stays.
        ControlRow switchRows[2];
        switchRows[0].count = 2;
        switchRows[1].count = 2;
        const int32_t switchSkins[] = {kSkinSwitchBeige, -1};
        trov::z7163::CVQ6CtrlSwitch* switches = nullptr;
        // The -1 skin makes the factory return false at row 1, yet the array is kept, with row 0
        // created and row 1 not.
        EXPECT_FALSE(page.CreateSwitches(switches, switchRows, switchSkins, 2, kCtlSwitch));
        ASSERT_NE(switches, nullptr);
        EXPECT_TRUE(switches[0].IsCreated());
        EXPECT_FALSE(switches[1].IsCreated());

        // The page owns its arrays.
        delete[] knobs;
        // Deleting each array removes its controls from the page, so the list is empty before the
        // page itself goes.
        delete[] ghosts;
        delete[] buttons;
        delete[] switches;
        EXPECT_TRUE(page.GetControls().empty());
    }
    ReleaseSkinBitmaps();
}

class DroppedFiles : public ::testing::Test
{
protected:
    // Writes a small file under the temporary home and returns its full path, so the drops name
    // files that exist.
    std::string Make(const char* name)
    {
        const auto path = home.Root() / name;
        std::ofstream(path) << "data";
        return path.string();
    }
    CTgxDropData Drop(std::initializer_list<std::string> paths)
    {
        CTgxDropData data(true);
        for (const std::string& path : paths)
            data.AddFile(path.c_str(), path.size(), -1);
        return data;
    }
    brevilon::test::TempHome home;
    brevilon::test::ScriptedMessageBox boxes;
    TestPage page;
};

TEST_F(DroppedFiles, TwoFilesAreAskedForOneAfterTheOther)
{
    const std::string bank = Make("Strings.VQ6BANK");
    const std::string program = Make("lead.fxp");
    CTgxDropData data = Drop({bank, Make("notes.txt"), program});
    int32_t effect = 0;
    // One file of a known kind is enough for the drag to be accepted with effect 1; notes.txt is
    // passed over.
    EXPECT_TRUE(page.OnDragOver(nullptr, &data, 5, 5, 0, &effect));
    EXPECT_EQ(effect, 1);

    // The first question is answered Cancel and the second OK; only two questions appear because
    // notes.txt gets none.
    boxes.Script({kTgxMbResultCancel, kTgxMbResultOk});
    EXPECT_TRUE(page.OnDrop(nullptr, &data, 5, 5, 0, &effect));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Load Bank Data");
    EXPECT_EQ(boxes.Shown()[0].text, "Are you sure?");
    EXPECT_EQ(boxes.Shown()[0].kind, kTgxMbOkCancel);
    EXPECT_EQ(boxes.Shown()[0].icon, kTgxMbIconInformation);
    // Each known file gets its own question before it is read, so cancelling the bank skips only
    // the bank, and the program is read with kind 6.
    EXPECT_EQ(boxes.Shown()[1].caption, "Load Fxp Data");
    // The first was cancelled; the second still loads after its own question.
    EXPECT_EQ(page.read, (std::vector<std::string>{"6:lead.fxp"}));
}

TEST_F(DroppedFiles, UnknownFilesAreRefusedAndAnUnreadableOneEndsTheDrop)
{
    CTgxDropData unknown = Drop({Make("notes.txt"), Make("noextension")});
    int32_t effect = 1;
    // With no file of a known kind, drag-over and drop both refuse and no question is shown.
    EXPECT_FALSE(page.OnDragOver(nullptr, &unknown, 0, 0, 0, &effect));
    EXPECT_FALSE(page.OnDrop(nullptr, &unknown, 0, 0, 0, &effect));
    EXPECT_TRUE(boxes.Shown().empty());

    const std::string first = Make("a.vq6prog");
    const std::string missing = (home.Root() / "gone.vq6all").string();
    CTgxDropData data = Drop({first, missing, Make("c.cmap")});
    // The missing file stops the drop after a.vq6prog: c.cmap is neither asked about nor read, and
    // only one question appeared, yet the drop still returns true.
    EXPECT_TRUE(page.OnDrop(nullptr, &data, 0, 0, 0, &effect));
    EXPECT_EQ(page.read, (std::vector<std::string>{"2:a.vq6prog"}));
    EXPECT_EQ(boxes.Shown().size(), 1u);

    // Kinds by extension, without regard to case.
    EXPECT_EQ(page.GetDroppedFileKind("/x/SOUND.VQ6PROG"), kFileProgram);
    EXPECT_EQ(page.GetDroppedFileKind("/x/sound.Fxb"), kFileFxb);
    EXPECT_EQ(page.GetDroppedFileKind("/x/all.vq6all"), kFileAllData);
    EXPECT_EQ(page.GetDroppedFileKind("/x/g.vq6global"), kFileGlobal);
    // The kind comes from the file name's extension, so ".cmap" in a folder name does not count.
    EXPECT_EQ(page.GetDroppedFileKind("/x.cmap/notes"), -1);
}

// ---------------------------------------------------------------- tool tip

class ToolTip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sheet.Create(10, 2304);  // the white 5 x 7 font's sheet at the double resolution
        ASSERT_TRUE(tip.Create(0, 0, 420, 80, nullptr));
    }
    // Reads one 32-bit pixel by locking the tip's image, stepping y rows by the stride and
    // unlocking before returning.
    uint32_t Pixel(int x, int y)
    {
        CTgxBmp* image = tip.GetImage()->GetBitmap();
        auto* row = static_cast<uint8_t*>(image->Lock()) + static_cast<ptrdiff_t>(y) * image->GetStride();
        const uint32_t p = reinterpret_cast<uint32_t*>(row)[x];
        image->Unlock();
        return p;
    }
    CTgxBmp sheet;
    // At full opacity the fill shows the first colour's alpha, 0xA0; the fade test below expects
    // it halved to 0x50.
    CVQ6LayerToolTip tip{&sheet, 0xA000004Fu, 0xFFFFFFFFu};
};

TEST_F(ToolTip, LinesAreStoredAsGiven)
{
    EXPECT_EQ(tip.GetLineAdvance(), 20);
    tip.SetLine(0, "vcf cutoff", true);
    tip.SetLine(1, "vcf cutoff", true);
    EXPECT_STREQ(tip.GetLine(0), "VCF CUTOFF");
    EXPECT_STREQ(tip.GetLine(1), "vcf cutoff");
    tip.SetLine(3, "nothing", true);
    tip.SetLine(-1, "nothing", true);
    EXPECT_STREQ(tip.GetLine(2), "");

    const std::string long63(63, 'a');
    // A line keeps at most 63 bytes; of the 66 given only the 63 'a's remain.
    tip.SetLine(2, (long63 + "bcd").c_str(), false);
    EXPECT_EQ(std::string(tip.GetLine(2)), long63);
    // Cut on a character boundary: a two-byte sign never loses its half.
    const std::string signs = std::string(62, 'a') + "\xC2\xB1";
    tip.SetLine(2, signs.c_str(), false);
    // 62 bytes plus the two-byte sign would be 64, one over, so the whole sign is dropped rather
    // than split.
    EXPECT_EQ(std::string(tip.GetLine(2)), std::string(62, 'a'));

    // SetLines stores the text unchanged even with capitals requested.
    tip.SetLines("x", "y", "z", true);
    EXPECT_STREQ(tip.GetLine(0), "x");  // as given: no capitals
}

TEST_F(ToolTip, TheBoxIsSizedFromItsLeadingLines)
{
    tip.SetLine(0, "NAME", false);
    tip.Paint();
    const int oneLineHeight = tip.GetMeasuredHeight();
    EXPECT_GT(oneLineHeight, 12);
    const int nameWidth = tip.GetMeasuredWidth();
    EXPECT_GT(nameWidth, 16);

    // Lines 0 and 2 with line 1 empty: still one line high.
    tip.SetLine(2, "UNIT", false);
    tip.Paint();
    EXPECT_EQ(tip.GetMeasuredHeight(), oneLineHeight);
    tip.SetLine(1, "VALUE", false);
    tip.Paint();
    // Each extra line adds the one-line height less 12; if one line measured 32, three would
    // measure 3 * 20 + 12 = 72.
    EXPECT_EQ(tip.GetMeasuredHeight(), 3 * (oneLineHeight - 12) + 12);

    // A long line widens the box, and the layer grows to hold all of it.
    tip.SetLine(1, std::string(63, 'W').c_str(), false);
    tip.Paint();
    EXPECT_GT(tip.GetMeasuredWidth(), 420);
    // The layer is widened past its created 420 to at least two pixels more than the measured box.
    EXPECT_GE(tip.GetWidth(), tip.GetMeasuredWidth() + 2);
}

TEST_F(ToolTip, FrameAndFillFadeWithTheOpacity)
{
    // Only the alpha byte is scaled and truncated: 0xA0 * 0.5 gives 0x50, 0xFF * 0.5 = 127.5 gives
    // 0x7F, a tiny negative opacity gives 0, and the colour bytes stay.
    EXPECT_EQ(CVQ6LayerToolTip::FadeColour(0xA000004Fu, 0.5f), 0x5000004Fu);
    EXPECT_EQ(CVQ6LayerToolTip::FadeColour(0xFFFFFFFFu, 0.5f), 0x7FFFFFFFu);
    EXPECT_EQ(CVQ6LayerToolTip::FadeColour(0xFFFFFFFFu, -7.5e-8f), 0x00FFFFFFu);
    tip.SetLine(0, "CUTOFF", false);
    tip.m_fOpacity = 0.5f;
    tip.Paint();
    // Inside the fill right of the text (alpha is the top byte), and below the box.
    const int w = tip.GetMeasuredWidth();
    const int h = tip.GetMeasuredHeight();
    // Three pixels in from the right edge at mid-height the fill shows the faded alpha 0x50; ten
    // rows below the box the image is fully transparent.
    EXPECT_EQ(Pixel(w - 3, h / 2) >> 24, 0x50u);
    EXPECT_EQ(Pixel(w - 3, h + 10) >> 24, 0u);
}

TEST_F(ToolTip, TheFadeTakesTenStepsOnEverySecondTick)
{
    // Mode 1 with fading set lowers the opacity on every second Idle call, ten steps from 1 to 0,
    // and the 21st call ends the fade.
    tip.m_iFadeMode = 1;
    tip.m_bFading = 1;
    int ticks = 0;
    while (tip.m_bFading && ticks < 100)
    {
        tip.Idle();
        ++ticks;
    }
    EXPECT_EQ(ticks, 21);  // 20 ticks of steps, one that ends the fade
    EXPECT_EQ(tip.m_fOpacity, 0.0f);
    // FinishFadeOut returns false once fading is clear; with fading set it puts the opacity back
    // to 1 and clears the flag.
    EXPECT_FALSE(tip.FinishFadeOut());  // fading is no longer set
    tip.m_bFading = 1;
    EXPECT_TRUE(tip.FinishFadeOut());
    EXPECT_EQ(tip.m_fOpacity, 1.0f);
    EXPECT_FALSE(tip.m_bFading);
}

TEST_F(ToolTip, OtherFadeModesLeaveTheOpacityAlone)
{
    // Mode 2: not even a pending repaint happens.
    tip.m_iFadeMode = 2;
    tip.m_bFading = 1;
    tip.SetLine(0, "PENDING", true);
    tip.Idle();
    // In mode 2 Idle leaves the pending repaint undone, so the measured width is still the layer's
    // 420 and the opacity stays 1.
    EXPECT_EQ(tip.GetMeasuredWidth(), 420);
    EXPECT_EQ(tip.m_fOpacity, 1.0f);

    tip.m_iFadeMode = 0;
    for (int i = 0; i < 30; ++i)
        tip.Idle();
    // In mode 0 the repaint comes within 30 Idle calls and measures the shorter text, while the
    // opacity is left at 1.
    EXPECT_LT(tip.GetMeasuredWidth(), 420);
    EXPECT_EQ(tip.m_fOpacity, 1.0f);
}

}  // namespace
