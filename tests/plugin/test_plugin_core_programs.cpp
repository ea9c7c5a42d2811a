// Program selection and the edit buffer through the host's program list:
// what a selection changes (heard and read by the host) and what it leaves
// alone, the quiet time after setChunk, the modified state and compare, the
// chord sets and chord operations, the category step with its message, the
// program's name and copyProgram.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/TgxUtil.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6ProgramTags.h"
#include "tests/framework/scripted_message_box.h"
#include "tests/plugin/plugin_test_kit.h"
#include "tonegen/TgEngine.h"

namespace VQ6::test {
namespace {

namespace fs = std::filesystem;
using brevilon::test::ScriptedMessageBox;

// Program index 24, which the host names VCF Cutoff and reads at the same flat index.
constexpr int kCutoff = 24;

// Builds a program from the initialised record with a valid program header, so only the tag and
// cutoff differ between fixtures.
ProgramRecord FixtureProgram(int32_t tag, float cutoff)
{
    ProgramRecord record;
    InitProgramRecord(record);
    record.header = MakeHeader(kKindProgram, sizeof record);
    record.tag = tag;
    record.params[kCutoff] = cutoff;
    return record;
}

// Writes the record's raw bytes as a program file under a "Bank" folder of the factory presets
// folder. The scan sorts the files by name, so each name's leading letter fixes its program index.
void WriteRecord(const std::string& name, const ProgramRecord& record)
{
    const fs::path bank = fs::path(GetFactoryPresetsFolder()) / "Bank";
    fs::create_directories(bank);
    std::ofstream(bank / (name + ".vq6prog"), std::ios::binary)
        .write(reinterpret_cast<const char*>(&record), sizeof record);
}

// Sounds 0-1 play; 2-4 are cached by the scan but unsound.
void WriteSelectionFixture()
{
    WriteRecord("A Bright", FixtureProgram(1, 1.0f));
    WriteRecord("B Dark", FixtureProgram(1, 0.3f));
    // Each unsound record changes one thing from a good one: the header kind, a NaN parameter, or
    // a name filled to its end with no terminator.
    ProgramRecord bad = FixtureProgram(1, 0.5f);
    bad.header.kind = FourCc('X', 'X', 'X', 'X');
    WriteRecord("C Bad Header", bad);
    ProgramRecord nan = FixtureProgram(1, 0.5f);
    nan.params[3] = std::numeric_limits<float>::quiet_NaN();
    WriteRecord("D Not A Number", nan);
    ProgramRecord open = FixtureProgram(1, 0.5f);
    std::memset(open.name, 'N', sizeof open.name);
    WriteRecord("E Unterminated", open);
}

// The buffer is prefilled with '#' and ends in a terminator, so a dispatcher that writes nothing
// still returns a finite string of '#' instead of stack bytes.
std::string ProgramName(PluginInHost& fx)
{
    char text[64];
    std::memset(text, '#', sizeof text);
    text[sizeof text - 1] = 0;
    fx.host.Dispatch(effGetProgramName, 0, 0, text);
    return text;
}

// How bright a sustained note sounds: the level of the signal's first
// difference against the level of the signal.
double Brightness(PluginInHost& fx)
{
    fx.NoteOn(48, 110);
    std::vector<float> all;
    for (int block = 0; block < 24; ++block)
    {
        fx.Render(512);
        if (block >= 8)
            all.insert(all.end(), fx.Left().begin(), fx.Left().end());
    }
    fx.NoteOff(48);
    fx.Render(512);
    std::vector<float> diff(all.size() - 1);
    for (std::size_t i = 1; i < all.size(); ++i)
        diff[i - 1] = all[i] - all[i - 1];
    const double level = Rms(all);
    EXPECT_GT(level, 1e-3);
    EXPECT_TRUE(AllFinite(all));
    return Rms(diff) / level;
}

// TgxSetTickSource points the library's millisecond clock at FakeClock, so tests move time by
// setting g_now. TearDown clears it so later tests get the real clock.
uint32_t g_now = 0;
uint32_t FakeClock()
{
    return g_now;
}

// Members are built before SetUp, so the fixture files are written into the temporary home that
// the plugin then scans.
class Programs : public ::testing::Test
{
protected:
    void SetUp() override { WriteSelectionFixture(); }
    void TearDown() override { TgxSetTickSource(nullptr); }
    TempHome home;
};

// Test that a selection loads the sound, that the host reads its parameters and name, and that the
// host is told to update its display. Five programs are the five fixture files, unsound ones
// included. Clearing the call log first lets the display-update count belong to the selection
// alone.
TEST_F(Programs, SelectingAProgramChangesWhatIsHeardAndWhatTheHostReads)
{
    PluginInHost fx;
    ASSERT_EQ(fx.host.Effect()->numPrograms, 5);
    // Without a template file the factory stand-in is the start sound.
    EXPECT_EQ(ProgramName(fx), "Unison Saw");

    // Program 0 is current, but the start sound is in the edit buffer: the
    // first selection of program 0 loads it.
    fx.host.calls.clear();
    fx.host.Dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(fx.host.Dispatch(effGetProgram), 0);
    EXPECT_EQ(ProgramName(fx), "A Bright");
    EXPECT_FLOAT_EQ(fx.host.GetParameter(kCutoff), 1.0f);
    EXPECT_FALSE(fx.Plugin().IsModified());
    EXPECT_GE(fx.host.CallsWith(audioMasterUpdateDisplay).size(), 1u);
    const double bright = Brightness(fx);

    fx.host.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(fx.host.Dispatch(effGetProgram), 1);
    EXPECT_EQ(ProgramName(fx), "B Dark");
    EXPECT_FLOAT_EQ(fx.host.GetParameter(kCutoff), 0.3f);
    EXPECT_EQ(std::memcmp(&fx.Plugin().Data().stored, &fx.Plugin().Data().edit, sizeof(ProgramRecord)), 0);
    const double dark = Brightness(fx);
    // A cutoff of 1.0 against 0.3 must give clearly more high-frequency content, measured by
    // Brightness.
    EXPECT_GT(bright, 1.5 * dark) << bright << " vs " << dark;
}

// Test of selections that must leave the whole data record byte for byte as it was. The cases are
// a reselection of the current program, indices outside the list, and the three unsound records.
// The unsaved cutoff edit shows that none of them reloaded the program.
TEST_F(Programs, SelectionsThatChangeNothing)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fx.host.Dispatch(effSetProgram, 0, 1);
    ASSERT_EQ(fx.host.Dispatch(effGetProgram), 1);
    fx.host.SetParameter(kCutoff, 0.6f);  // an edit that a reselection would lose
    ASSERT_TRUE(p.IsModified());
    // The copy is made on the heap and compared with memcmp over the whole record after each case.
    const auto beforePtr = std::make_unique<AllDataRecord>(p.Data());
    const AllDataRecord& before = *beforePtr;

    struct Case
    {
        const char* what;
        VstIntPtr program;
    };
    for (const Case& c : {Case{"the current program", 1}, Case{"beyond the list", 5}, Case{"far beyond", 1 << 20},
                          Case{"negative", -1}, Case{"a header that is not a program's", 2},
                          Case{"a parameter that is not a number", 3}, Case{"an unterminated name", 4}})
    {
        SCOPED_TRACE(c.what);
        fx.host.Dispatch(effSetProgram, 0, c.program);
        EXPECT_EQ(fx.host.Dispatch(effGetProgram), 1);
        EXPECT_EQ(std::memcmp(&before, &p.Data(), sizeof before), 0);
        EXPECT_FLOAT_EQ(fx.host.GetParameter(kCutoff), 0.6f);
        EXPECT_EQ(ProgramName(fx), "B Dark");
    }
    EXPECT_FALSE(p.SelectSoundIndex(3));
}

// Test that effSetProgram is ignored for a while after setChunk: 100 and 199 ms later the program
// stays 0, and 300 ms later the selection takes effect. The chunk was taken while program 0 was
// current.
TEST_F(Programs, SetProgramIsQuietForAWhileAfterSetChunk)
{
    g_now = 50000;
    TgxSetTickSource(&FakeClock);
    PluginInHost fx;
    const std::vector<uint8_t> state = fx.host.GetChunk(false);
    fx.host.SetChunk(state, false);
    EXPECT_EQ(fx.Plugin().GetSetChunkCount(), 1);

    g_now += 100;
    fx.host.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(fx.host.Dispatch(effGetProgram), 0) << "100 ms after setChunk";
    g_now += 99;
    fx.host.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(fx.host.Dispatch(effGetProgram), 0) << "199 ms after setChunk";
    g_now += 101;
    fx.host.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(fx.host.Dispatch(effGetProgram), 1) << "300 ms after setChunk";

    // Across the clock's wrap.
    g_now = 0xFFFFFFF0u;
    fx.host.SetChunk(state, false);
    g_now = 0x00000040u;
    fx.host.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(fx.host.Dispatch(effGetProgram), 0);
    g_now = 0x00000100u;
    fx.host.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(fx.host.Dispatch(effGetProgram), 1);
}

// Test that a selection turns off compare and chord editing, zeroes the compare buffer, and leaves
// the new program unmodified with no modified bank (-1).
TEST_F(Programs, SelectingEndsCompareAndChordEditing)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fx.host.Dispatch(effSetProgram, 0, 0);
    fx.host.SetParameter(kCutoff, 0.2f);
    p.SetUiState(kUiCompare, 1, false);
    ASSERT_EQ(p.GetUiState(kUiCompare), 1);
    // Turning compare on copies the edit buffer, with its 0.2 cutoff, into the compare buffer.
    ASSERT_FLOAT_EQ(p.Data().compare.params[kCutoff], 0.2f);
    p.SetUiState(kUiChordMemoryEdit, 1, false);
    p.CommitChordMemoryEdit();
    ASSERT_TRUE(p.IsChordEdited());

    fx.host.Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(p.GetUiState(kUiCompare), 0);
    EXPECT_EQ(p.GetUiState(kUiChordMemoryEdit), 0);
    EXPECT_FALSE(p.IsChordEdited());
    const ProgramRecord zero{};
    EXPECT_EQ(std::memcmp(&p.Data().compare, &zero, sizeof zero), 0);
    EXPECT_EQ(p.Data().currentBank, 0);
    EXPECT_EQ(p.Data().currentProgram, 1);
    EXPECT_EQ(p.Data().modifiedBank, -1);
    EXPECT_FALSE(p.IsModified());
}

// Each edit makes the edit buffer modified; a revert brings back the stored
// program; compare shows the stored program and an edit while comparing
// ends the comparison, keeping the edit.
TEST_F(Programs, ModifiedStateRevertAndCompare)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    struct Case
    {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"a program parameter", [&] { fx.host.SetParameter(kCutoff, 0.5f); }},
        {"the name", [&] { p.SetProgramName("Renamed"); }},
        {"info text 1", [&] { p.SetProgramInfoText1("Someone"); }},
        {"info text 2", [&] { p.SetProgramInfoText2("Pad"); }},
        {"the tag", [&] { p.SetProgramTag(5); }},
        {"a chord note", [&] { p.SetChordMemoryNote(61, 100); }},
        {"a chord set", [&] { p.LoadChordMemoryPreset(13); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Selecting program 1 and then 0 forces a fresh load for each case, because reselecting
        // the current program is ignored.
        fx.host.Dispatch(effSetProgram, 0, 1);
        fx.host.Dispatch(effSetProgram, 0, 0);
        ASSERT_FALSE(p.IsModified());
        EXPECT_TRUE(p.IsEditBufferUnchanged());
        EXPECT_FALSE(p.RevertToStored()) << "nothing to revert";
        c.edit();
        EXPECT_TRUE(p.IsModified());
        EXPECT_EQ(p.Data().modifiedProgram, 0);

        p.SetUiState(kUiCompare, 1, false);
        EXPECT_TRUE(p.IsEditBufferUnchanged()) << "comparing shows the stored program";
        p.SetUiState(kUiCompare, 0, false);
        EXPECT_TRUE(p.IsModified()) << "the edit is back";

        EXPECT_TRUE(p.RevertToStored());
        EXPECT_FALSE(p.IsModified());
        EXPECT_TRUE(p.IsEditBufferUnchanged());
        // Program 0 is "A Bright", stored with cutoff 1.0, so the revert must bring that value
        // back.
        EXPECT_FLOAT_EQ(fx.host.GetParameter(kCutoff), 1.0f);
    }

    // An edit while comparing: the comparison ends and the edit stays.
    fx.host.SetParameter(kCutoff, 0.4f);
    p.SetUiState(kUiCompare, 1, false);
    fx.host.SetParameter(kCutoff + 1, 0.9f);
    EXPECT_EQ(p.GetUiState(kUiCompare), 0);
    EXPECT_TRUE(p.IsModified());
    EXPECT_FLOAT_EQ(fx.host.GetParameter(kCutoff + 1), 0.9f);
}

// Test of the 16 built-in chord sets, where each listed note is set to 127 and all others to 0.
// Loading a set must fill both the edit buffer's chord and the engine's chord record.
TEST_F(Programs, ChordSetsAndChordOperations)
{
    const std::vector<std::vector<int>> sets = {
        {60, 64, 67},         {60, 64, 67, 69},     {60, 64, 67, 70},         {60, 64, 67, 71},
        {60, 63, 67},         {60, 63, 67, 69},     {60, 63, 67, 70},         {60, 63, 66},
        {60, 64, 68},         {60, 65, 67},         {60, 65, 67, 70},         {60, 64, 67, 71, 74},
        {60, 63, 67, 70, 74}, {48, 58, 62, 65, 69, 74}, {48, 55, 62, 63, 70, 77}, {24, 36, 48, 60, 72, 84, 96, 108},
    };
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    ASSERT_EQ(static_cast<int>(sets.size()), CVQ6Vst::kNumChordSets);
    for (int n = 0; n < CVQ6Vst::kNumChordSets; ++n)
    {
        SCOPED_TRACE(n);
        uint8_t expected[128] = {};
        for (int note : sets[n])
            expected[note] = 127;
        ASSERT_NE(CVQ6Vst::GetChordSet(n), nullptr);
        EXPECT_EQ(std::memcmp(CVQ6Vst::GetChordSet(n), expected, 128), 0);
        p.LoadChordMemoryPreset(n);
        EXPECT_EQ(std::memcmp(p.Data().edit.chord, expected, 128), 0);
        EXPECT_EQ(std::memcmp(p.GetChordMemoryRecord(), expected, 128), 0);
    }
    // Set numbers outside 0..15, and notes or values outside 0..127, are ignored and leave the
    // chord as it was.
    EXPECT_EQ(CVQ6Vst::GetChordSet(-1), nullptr);
    EXPECT_EQ(CVQ6Vst::GetChordSet(16), nullptr);
    uint8_t last[128];
    std::memcpy(last, p.Data().edit.chord, 128);
    p.LoadChordMemoryPreset(16);
    p.SetChordMemoryNote(128, 100);
    p.SetChordMemoryNote(-1, 100);
    p.SetChordMemoryNote(60, 128);
    p.SetChordMemoryNote(60, -1);
    EXPECT_EQ(std::memcmp(p.Data().edit.chord, last, 128), 0) << "arguments outside change nothing";

    // Edit, commit, edit again, revert: back to the committed chord; without
    // a commit, back to the stored program's.
    fx.host.Dispatch(effSetProgram, 0, 0);
    // Both fixture programs get their chord from InitProgramRecord, so program 0's stored chord
    // also equals program 1's. This lets it serve as the expected result after program 1 is
    // selected.
    const std::vector<uint8_t> storedChord(p.Data().stored.chord, p.Data().stored.chord + 128);
    p.SetChordMemoryNote(40, 77);
    p.CommitChordMemoryEdit();
    EXPECT_TRUE(p.IsChordEdited());
    EXPECT_EQ(p.GetChordBackup()[40], 77);
    p.SetChordMemoryNote(41, 66);
    p.RevertChordMemory();
    EXPECT_EQ(p.Data().edit.chord[40], 77);
    EXPECT_EQ(p.Data().edit.chord[41], 0);
    // GetChordMemoryRecord is the engine's copy, so the revert has reached the engine as well as
    // the edit buffer.
    EXPECT_EQ(p.GetChordMemoryRecord()[41], 0) << "the engine took it";

    fx.host.Dispatch(effSetProgram, 0, 1);
    EXPECT_FALSE(p.IsChordEdited());
    p.SetChordMemoryNote(42, 55);
    p.RevertChordMemory();
    EXPECT_EQ(std::vector<uint8_t>(p.Data().edit.chord, p.Data().edit.chord + 128), storedChord);
    EXPECT_FALSE(p.IsModified());
}

// Test that the category step moves to the next or previous program with the same tag, wrapping at
// both ends. Tag 1 sits at 0, 2 and 4, so forward goes 0→2→4→0 and backward goes the other way. No
// message box may appear while another program of the tag exists.
TEST(ProgramCategories, StepsWrapRoundAndSaySoWhenAlone)
{
    TempHome home;
    // Sorted by name: tags 1, 2, 1, 3, 1.
    WriteRecord("A One", FixtureProgram(1, 0.5f));
    WriteRecord("B Two", FixtureProgram(2, 0.5f));
    WriteRecord("C One", FixtureProgram(1, 0.5f));
    WriteRecord("D Three", FixtureProgram(3, 0.5f));
    WriteRecord("E One", FixtureProgram(1, 0.5f));
    ScriptedMessageBox boxes;
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    struct Case
    {
        int from;
        bool forward;
        int to;
    };
    for (const Case& c : {Case{0, true, 2}, Case{2, true, 4}, Case{4, true, 0}, Case{0, false, 4}, Case{4, false, 2},
                          Case{2, false, 0}})
    {
        SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " next" : " previous"));
        // A different program is selected first so the next SelectSoundIndex is not a reselection
        // of the current program, which would be ignored.
        p.SelectSoundIndex(c.from == 0 ? 1 : 0);
        ASSERT_TRUE(p.SelectSoundIndex(c.from));
        EXPECT_TRUE(c.forward ? p.SelectNextSoundInCategory() : p.SelectPrevSoundInCategory());
        EXPECT_EQ(p.getProgram(), c.to);
    }
    EXPECT_TRUE(boxes.Shown().empty());

    // Program 3 is the only one with tag 3, so in both directions the step fails, the program
    // stays and one information box names the category.
    for (const bool forward : {true, false})
    {
        boxes.Clear();
        p.SelectSoundIndex(0);
        ASSERT_TRUE(p.SelectSoundIndex(3));
        EXPECT_FALSE(forward ? p.SelectNextSoundInCategory() : p.SelectPrevSoundInCategory());
        EXPECT_EQ(p.getProgram(), 3);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  std::string("The program with the same ") + GetProgramTagNameById(3) + " category is not found.");
        EXPECT_EQ(boxes.Shown()[0].caption, "Brevilon - Select by Category");
        EXPECT_EQ(boxes.Shown()[0].kind, kTgxMbOk);
        EXPECT_EQ(boxes.Shown()[0].icon, kTgxMbIconInformation);
    }
}

// Test of renaming through the host and of copyProgram. Setting the name the program already has
// must not notify the host or mark the program modified.
TEST_F(Programs, NamesAndCopyProgram)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fx.host.Dispatch(effSetProgram, 0, 0);

    // The same name: nothing happens.
    fx.host.calls.clear();
    char same[] = "A Bright";
    fx.host.Dispatch(effSetProgramName, 0, 0, same);
    EXPECT_TRUE(fx.host.CallsWith(audioMasterUpdateDisplay).empty());
    EXPECT_FALSE(p.IsModified());

    // A new name, cut to 17 characters; the host hears of it.
    char longer[] = "A Much Longer Name Here";
    fx.host.Dispatch(effSetProgramName, 0, 0, longer);
    EXPECT_EQ(ProgramName(fx), "A Much Longer Nam");
    EXPECT_EQ(fx.host.CallsWith(audioMasterUpdateDisplay).size(), 1u);
    EXPECT_TRUE(p.IsModified());
    // The library's own names stay.
    char indexed[64] = {};
    // The indexed name comes from the scanned program, not the edit buffer, so it keeps "A Bright"
    // after the rename.
    fx.host.Dispatch(effGetProgramNameIndexed, 0, 0, indexed);
    EXPECT_STREQ(indexed, "A Bright");

    // copyProgram writes the edit buffer into the current bank; numbers
    // outside 0..127 write nothing.
    const auto before = std::make_unique<AllDataRecord>(p.Data());
    // copyProgram returns 0 for numbers outside 0..127 and leaves all banks untouched, and returns
    // 1 when it writes.
    EXPECT_EQ(fx.host.Dispatch(effCopyProgram, 200), 0);
    EXPECT_EQ(fx.host.Dispatch(effCopyProgram, -1), 0);
    EXPECT_EQ(std::memcmp(&before->banks, &p.Data().banks, sizeof before->banks), 0);
    EXPECT_EQ(fx.host.Dispatch(effCopyProgram, 5), 1);
    EXPECT_STREQ(p.Data().banks[0].programs[5].name, "A Much Longer Nam");
    EXPECT_EQ(p.GetProgramTag(0, 5), 1);
    // WriteProgramToBank accepts banks 0..3 only. Reading a tag from bank 4 gives -1.
    EXPECT_FALSE(p.WriteProgramToBank(4, 0)) << "only banks 0-3 are written";
    EXPECT_EQ(p.GetProgramTag(4, 0), -1);
    EXPECT_EQ(p.GetProgramTag(-1, -1), 1);

    char tag[CVQ6Vst::kTagNameSize];
    EXPECT_TRUE(p.GetProgramTagNameAt(0, 1, tag, false));
    EXPECT_STREQ(tag, GetProgramTagNameById(1));
    // A failed lookup of a tag name still empties the buffer rather than leaving the earlier name.
    EXPECT_FALSE(p.GetProgramTagNameAt(0, 99, tag, false));
    EXPECT_STREQ(tag, "");
    EXPECT_FALSE(p.GetProgramTagNameAt(5, 0, tag, true));
}

// Test that a file in the user presets folder adds a sixth program. It sorts after the five
// factory files, so it is index 5 and is not a factory sound.
TEST_F(Programs, TheFactoryFolderTellsFactorySounds)
{
    ProgramRecord record = FixtureProgram(2, 0.5f);
    const fs::path user = fs::path(GetUserPresetsFolder()) / "Mine";
    fs::create_directories(user);
    std::ofstream(user / "Z User.vq6prog", std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    ASSERT_EQ(fx.host.Effect()->numPrograms, 6);
    fx.host.Dispatch(effSetProgram, 0, 0);
    EXPECT_TRUE(p.IsCurrentSoundFactory());
    fx.host.Dispatch(effSetProgram, 0, 5);
    ASSERT_EQ(p.getProgram(), 5);
    EXPECT_FALSE(p.IsCurrentSoundFactory());
}

}  // namespace
}  // namespace VQ6::test

namespace VQ6::test {
namespace {

// The global micro tune of a user scale is the engine's, not the program's:
// selecting a program keeps it.
TEST(ProgramTuning, AUserScaleSurvivesSelectingAProgram)
{
    TempHome home;
    ProgramRecord plain = FixtureProgram(1, 1.0f);
    // Detune and drift are turned off so the measured pitches differ only by the scale and micro
    // tune.
    plain.params[17] = 0.0f;  // no detune
    plain.params[92] = 0.0f;  // no analog drift
    WriteRecord("A Plain", plain);
    WriteRecord("B Plain", plain);
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // Scale type step 4 is User Scale 1, and micro tune index 0 at step 20 raises C by 20 cents.
    // Program 1 is selected afterwards, so the tuning has to outlive the selection.
    p.SetGlobalParamStep(kParamGlobal, 1, 4);  // Scale Type: User Scale 1
    p.SetGlobalParamStep(kParamMicroTune, 0, 20);  // C +20 cents
    fx.host.Dispatch(effSetProgram, 0, 1);
    ASSERT_EQ(p.getProgram(), 1);

    // Plays the note for one block, takes an engine snapshot, releases the note and returns the
    // first pitch of the active voice playing it. If no voice plays the note, the lambda adds a
    // failure and returns 0.
    auto pitchOf = [&](int note) {
        fx.NoteOn(note, 100);
        fx.Render(512);
        const brevilon::tonegen::TgEngineSnapshot s = p.GetToneGenerator()->Snapshot();
        fx.NoteOff(note);
        fx.Render(512);
        for (const auto& v : s.voice)
            if (v.bActive && v.iNote == note)
                return v.fPitch[0];
        ADD_FAILURE() << "no voice plays " << note;
        return 0.0f;
    };
    const float c = pitchOf(60);
    const float d = pitchOf(62);
    // Pitches are in semitones and D carries no offset, so d - 2 is where an untuned C would be. C
    // lies 0.20 above it (20 cents), within half a cent.
    EXPECT_NEAR(c - (d - 2.0f), 0.20f, 0.005f) << c << " " << d;
}

}  // namespace
}  // namespace VQ6::test
