// The data records (sizes, offsets, header bytes, checks, defaults), the
// program tag table, the data folders, and the objects every instance of the
// library shares.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "effects/unit/fx_vst.h"
#include "framework/TgxUtil.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6Records.h"
#include "tests/plugin/plugin_test_kit.h"
#include "tonegen/TgParams.h"

namespace VQ6::test {
namespace {

namespace fs = std::filesystem;

// Pins the in-memory size of every record and the size field MakeHeader stores for it. In each row
// the stored field is the record's sizeof less 8: 1440 − 8 = 1432 for a program, 184384 − 8 =
// 184376 for a bank.
TEST(PluginRecords, SizesAndSizeFields)
{
    struct Case
    {
        std::size_t size;
        std::size_t expected;
    };
    // A braced list of Case feeds the range-for, so each record is checked on its own and a
    // mismatch prints both numbers instead of stopping at the first.
    for (const Case& c : {Case{sizeof(DataFileHeader), 32}, Case{sizeof(ProgramRecord), 1440},
                          Case{sizeof(BankRecord), 184384}, Case{sizeof(ControllerMapRecord), 160},
                          Case{sizeof(GlobalRecord), 4224}, Case{sizeof(AllDataRecord), 1483744},
                          Case{sizeof(FxProgram), 296}})
        EXPECT_EQ(c.size, c.expected);
    // Each header is built from the same sizeof values pinned above, so a change of layout moves
    // both checks together.
    EXPECT_EQ(MakeHeader(kKindProgram, sizeof(ProgramRecord)).size, 1432);
    EXPECT_EQ(MakeHeader(kKindBank, sizeof(BankRecord)).size, 184376);
    EXPECT_EQ(MakeHeader(kKindControllerMap, sizeof(ControllerMapRecord)).size, 152);
    EXPECT_EQ(MakeHeader(kKindGlobal, sizeof(GlobalRecord)).size, 4216);
    EXPECT_EQ(MakeHeader(kKindAllData, sizeof(AllDataRecord)).size, 1483736);
}

// Compares the header as memcpy copies it out of memory. The expected table therefore holds only
// on a little-endian host and with no padding inside the 32 bytes pinned for DataFileHeader.
TEST(PluginRecords, HeaderBytesAsWritten)
{
    const DataFileHeader h = MakeHeader(kKindProgram, sizeof(ProgramRecord));
    unsigned char bytes[32];
    // sizeof bytes is 32, the DataFileHeader size pinned by the first test, so exactly the whole
    // struct is copied.
    std::memcpy(bytes, &h, sizeof bytes);
    const unsigned char expected[32] = {
        0x70, 0x36, 0x71, 0x76,  // 'vq6p', little-endian
        0x98, 0x05, 0x00, 0x00,  // 1432
        0x00, 0x00, 0x03, 0x02,  // 0x02030000
        0x00, 0x00, 0x00, 0x00,  // flags
        0x57, 0x51, 0x5A, 0x52,  // 'RZQW'
        0x00, 0x00, 0x03, 0x02,  // 0x02030000
        0, 0, 0, 0, 0, 0, 0, 0,
    };
    // memcmp gives 0 only when all 32 bytes agree, the eight trailing zero bytes included.
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    // The chunk kinds are pinned as plain numbers, apart from the file kinds, because VerifyHeader
    // checks chunk headers by rules of their own.
    EXPECT_EQ(kKindProgramChunk, 0x66787020);
    EXPECT_EQ(kKindBankChunk, 0x66786220);
    EXPECT_EQ(kKindControllerMap, 0x636D6170);
}

// Runs VerifyHeader over one accepted header per record kind, together with changed copies that
// must be refused or still accepted.
TEST(PluginRecords, HeaderChecksByKind)
{
    struct Case
    {
        const char* what;
        DataFileHeader header;
        RecordKind kind;
        bool accepted;
    };
    // Takes the header by value, changes the copy and returns it, so every case starts from an
    // unchanged base header.
    auto with = [](DataFileHeader h, auto change) {
        change(h);
        return h;
    };
    const DataFileHeader program = MakeHeader(kKindProgram, sizeof(ProgramRecord));
    const DataFileHeader bank = MakeHeader(kKindBank, sizeof(BankRecord));
    const DataFileHeader global = MakeHeader(kKindGlobal, sizeof(GlobalRecord));
    const DataFileHeader cmap = MakeHeader(kKindControllerMap, sizeof(ControllerMapRecord));
    const DataFileHeader all = MakeHeader(kKindAllData, sizeof(AllDataRecord));
    // A program chunk header carries the program chunk kind. The same record under the program
    // file kind is refused as a chunk.
    const DataFileHeader programChunk = MakeHeader(kKindProgramChunk, sizeof(ProgramRecord));
    // The bank chunk is built with the size of the whole data image, not of BankRecord, and that
    // is the size the "bank chunk" case accepts.
    const DataFileHeader bankChunk = MakeHeader(kKindBankChunk, sizeof(AllDataRecord));
    // Rules the table pins: a file must carry its own kind, the expected id and the exact size. A
    // bank chunk takes any kind but not another size. A chunk with one of the two older versions
    // shown passes even with kind 0, id 0 or size 1. A version that is negative as int32 (high bit
    // set, or -1) is refused.
    const Case cases[] = {
        {"program file", program, RecordKind::ProgramFile, true},
        {"program file, other id", with(program, [](auto& h) { h.pluginId = 0x52515A57; }), RecordKind::ProgramFile,
         false},
        {"program file, bank code", with(program, [](auto& h) { h.kind = kKindBank; }), RecordKind::ProgramFile,
         false},
        {"program file, size", with(program, [](auto& h) { h.size = 1440; }), RecordKind::ProgramFile, false},
        {"bank file", bank, RecordKind::BankFile, true},
        {"global", global, RecordKind::GlobalFile, true},
        {"controller map", cmap, RecordKind::ControllerMap, true},
        {"controller map as global", cmap, RecordKind::GlobalFile, false},
        {"all data", all, RecordKind::AllDataFile, true},
        {"all data, older size", with(all, [](auto& h) { h.size = 1400000; }), RecordKind::AllDataFile, false},
        {"all data, other id", with(all, [](auto& h) { h.pluginId = 0; }), RecordKind::AllDataFile, false},
        {"bank chunk", bankChunk, RecordKind::BankChunk, true},
        {"bank chunk, any kind", with(bankChunk, [](auto& h) { h.kind = kKindProgram; }), RecordKind::BankChunk,
         true},
        {"bank chunk, older size", with(bankChunk, [](auto& h) { h.size = 8; }), RecordKind::BankChunk, false},
        {"bank chunk, legacy version",
         with(bankChunk, [](auto& h) { h.version = 0x00050300, h.size = 1, h.pluginId = 0, h.kind = 0; }),
         RecordKind::BankChunk, true},
        {"bank chunk, version with the high bit",
         with(bankChunk, [](auto& h) { h.version = static_cast<int32_t>(0x80000000u), h.pluginId = 0; }),
         RecordKind::BankChunk, false},
        {"program chunk", programChunk, RecordKind::ProgramChunk, true},
        {"program chunk, file code", program, RecordKind::ProgramChunk, false},
        {"program chunk, legacy",
         with(program, [](auto& h) { h.version = 0x00050000, h.kind = 0; }), RecordKind::ProgramChunk, true},
        {"program chunk, negative version",
         with(program, [](auto& h) { h.version = -1; }), RecordKind::ProgramChunk, false},
    };
    // SizeQuestion::Reject never asks, so every size mismatch here is a plain refusal.
    for (const Case& c : cases)
        EXPECT_EQ(VerifyHeader(c.header, c.kind, SizeQuestion::Reject), c.accepted) << c.what;
}

// The compatibility question is asked only when asked for; with no display
// the message box answers Cancel, which refuses.
TEST(PluginRecords, OlderImageSizesNeedTheUsersConsent)
{
    // A message box backend that counts its calls, keeps the caption and text it was shown, and
    // answers with whatever result holds.
    struct Answer : ITgxMessageBoxBackend
    {
        int32_t result = kTgxMbResultOk;
        int asked = 0;
        std::string caption, text;
        int32_t Show(const TgxMessageBoxRequest& r) override
        {
            ++asked;
            caption = r.caption;
            text = r.text;
            return result;
        }
    } answer;
    // The previous backend is kept and put back at the end. Only EXPECT checks come between, so a
    // failing check cannot skip the restore.
    ITgxMessageBoxBackend* previous = TgxSetMessageBoxBackend(&answer);
    DataFileHeader older = MakeHeader(kKindAllData, sizeof(AllDataRecord));
    older.size = 1400000;
    // With Reject the older size is refused and the backend is never asked.
    EXPECT_FALSE(VerifyHeader(older, RecordKind::AllDataFile, SizeQuestion::Reject));
    EXPECT_EQ(answer.asked, 0);
    // With Ask and an Ok answer, the same older size is accepted.
    EXPECT_TRUE(VerifyHeader(older, RecordKind::AllDataFile, SizeQuestion::Ask));
    EXPECT_EQ(answer.caption, "Data Compatibility");
    EXPECT_EQ(answer.text, kDataCompatibilityText);
    answer.result = kTgxMbResultCancel;
    EXPECT_FALSE(VerifyHeader(older, RecordKind::AllDataFile, SizeQuestion::Ask));
    // The exact size passes without a question, so the count stays at 2: one Ok answer and one
    // Cancel.
    EXPECT_EQ(VerifyHeader(MakeHeader(kKindAllData, sizeof(AllDataRecord)), RecordKind::AllDataFile,
                           SizeQuestion::Ask),
              true);
    EXPECT_EQ(answer.asked, 2);
    TgxSetMessageBoxBackend(previous);
}

// Fills the record with 0xCD before InitProgramRecord, so any byte the initialiser leaves alone
// shows up as 0xCD instead of passing as a zero.
TEST(PluginRecords, TemplateProgram)
{
    ProgramRecord p;
    std::memset(&p, 0xCD, sizeof p);
    InitProgramRecord(p);
    EXPECT_STREQ(p.name, "Init Program");
    EXPECT_EQ(p.name[sizeof p.name - 1], 0);
    EXPECT_STREQ(p.info1, "");
    EXPECT_STREQ(p.info2, "");
    // 13 lies outside the ids IsProgramTagId accepts (-1 to 12), as the lookup test below pins.
    EXPECT_EQ(p.tag, 13);
    // Counts every set entry of the 128-note chord, so a stray note anywhere fails even when the
    // three expected notes are right.
    int chordNotes = 0;
    for (int note = 0; note < 128; ++note)
        chordNotes += p.chord[note] != 0;
    EXPECT_EQ(chordNotes, 3);
    EXPECT_EQ(p.chord[60], 127);  // C, E and G above middle C
    EXPECT_EQ(p.chord[64], 127);
    EXPECT_EQ(p.chord[67], 127);
    // Each effect program gets the template name, the type code made from those four characters,
    // and the same version value the file header carries.
    for (const FxProgram& fx : p.fx)
    {
        EXPECT_STREQ(fx.name, "Init Program");
        EXPECT_EQ(fx.typeCode, FourCc('n', 'o', 'f', 'x'));
        EXPECT_EQ(fx.version, 0x02030000);
    }
    EXPECT_EQ(p.extra[0], 0);
    EXPECT_EQ(p.extra[1], 31);
    EXPECT_EQ(p.extra[2], 0);
    EXPECT_EQ(p.extra[3], 0);
    // A value-initialised header is all zeros, so InitProgramRecord must leave the record's own
    // header empty.
    const DataFileHeader zero{};
    EXPECT_EQ(std::memcmp(&p.header, &zero, sizeof zero), 0);
    // Parameters 97 to 108 are zero, matching DefaultProgramParam returning 0 for 97 and 108 in
    // the next test.
    for (int i = 97; i < 109; ++i)
        EXPECT_EQ(p.params[i], 0.0f) << i;
    for (uint8_t b : p.reserved1396)
        EXPECT_EQ(b, 0);
}

// Pins DefaultProgramParam as normalised values. Several are fractions, such as 2/24 for the bend
// range and 15/127 for total voices. Indices -1 and 109 lie outside the program parameters and
// also give 0.
TEST(PluginRecords, DefaultProgramValues)
{
    using namespace brevilon::tonegen;
    struct Case
    {
        int index;
        float value;
    };
    const Case cases[] = {
        {kPrmMasterVcoTune, 0.5f},         {kPrmVco1Waveform, 1.0f / 3.0f},  {kPrmVco1Semitone, 0.5f},
        {kPrmVco1Level, 0.8f},             {kPrmDetune, 0.25f},              {kPrmPwmSource, 0.5f},
        {kPrmVcfCutoff, 1.0f},             {kPrmVcfEgIntensity, 0.5f},       {kPrmVcfEgDecay, 0.5f},
        {kPrmVcaEgSustain, 1.0f},          {kPrmVcoModType, 1.0f},           {kPrmVcoModMode, 1.0f},
        {kPrmFreqModBipolar, 1.0f},        {kPrmMg1Frequency, 0.25f},        {kPrmMg2Frequency, 0.4f},
        {kPrmMg1BaseNote, 7.0f / 9.0f},    {kPrmMg1Times, 1.0f},             {kPrmBendRange, 2.0f / 24.0f},
        {kPrmAutoDampSwitch, 1.0f},        {kPrmKeyAssignMode, 1.0f},        {kPrmArpMode, 2.0f / 3.0f},
        {kPrmPatch1Source, 2.0f / 159.0f}, {kPrmPatch1Source + 1, 8.0f / 159.0f},
        {kPrmPatch1Source + 2, 0.0f},      {kPrmPatch1Dest + 1, 17.0f / 35.0f},
        {kPrmPatch1Int, 0.5f},             {kPrmPatch1Int + 1, 0.25f},       {kPrmTotalVoices, 15.0f / 127.0f},
        {kPrmUnisonVoices, 0.0f},          {kPrmAnalog, 0.05f},              {kPrmPanpot, 0.5f},
        {kPrmOutputVolume, 0.8f},          {kPrmMasterVolume, 1.0f},         {97, 0.0f},
        {108, 0.0f},                       {-1, 0.0f},                       {109, 0.0f},
    };
    // EXPECT_FLOAT_EQ allows a few units in the last place, so fractions such as 1/3 match however
    // the code computes them.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DefaultProgramParam(c.index), c.value) << c.index;
}

// Uses the same 0xCD fill, so every field checked here must be written by InitGlobalRecord.
TEST(PluginRecords, DefaultGlobalData)
{
    GlobalRecord g;
    std::memset(&g, 0xCD, sizeof g);
    InitGlobalRecord(g);
    EXPECT_FLOAT_EQ(g.params[0], 0.5f);             // 440 Hz
    EXPECT_FLOAT_EQ(g.params[3], 1.0f);             // Control Change ENABLE
    EXPECT_FLOAT_EQ(g.params[6], 2.0f / 96.0f);     // MIDI 1: CC 1
    EXPECT_FLOAT_EQ(g.params[9], 18.0f / 96.0f);    // MIDI 4: CC 17
    EXPECT_FLOAT_EQ(g.params[12], 1.0f);            // polarity 3: +-
    EXPECT_FLOAT_EQ(g.params[14], 2.0f / 3.0f);     // Output Gain 0dB
    EXPECT_FLOAT_EQ(g.params[22], 0.0f);
    // The cent offsets expected in micro tune rows 2 and 3. The reset test selects Scale Type step
    // 2 and reads -30 at note 1 and -32 at note 6 from this row.
    const int8_t major[12] = {0, -30, 4, 15, -14, -2, -32, 2, -28, -16, 17, -12};
    const int8_t minor[12] = {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12};
    for (int n = 0; n < 12; ++n)
    {
        EXPECT_EQ(g.microTune[2][n], major[n]) << n;
        EXPECT_EQ(g.microTune[3][n], minor[n]) << n;
        // Only rows 0, 1, 4 and 15 are sampled for zeros; the other rows are not checked here.
        for (int s : {0, 1, 4, 15})
            EXPECT_EQ(g.microTune[s][n], 0);
    }
    // The first three global switches and the first two editor options start on; all the others
    // start off.
    const uint8_t switches[8] = {1, 1, 1, 0, 0, 0, 0, 0};
    const uint8_t options[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(g.switches, switches, 8), 0);
    EXPECT_EQ(std::memcmp(g.options, options, 8), 0);
    EXPECT_STREQ(g.categoryNames[0], "Lead");
    EXPECT_STREQ(g.categoryNames[12], "Drum/Perc");
    EXPECT_STREQ(g.categoryNames[15], "User Category 3");
    for (const auto& text : g.unusedTexts)
        EXPECT_STREQ(text, "");
    // The default controller map is pinned with the MIDI tests.
    EXPECT_EQ(g.controllerMap.map[74], 24);
    // Controller 0 starts unassigned.
    EXPECT_EQ(g.controllerMap.map[0], kNoParameter);
}

// Every program slot of every bank, and the edit, compare and stored programs, must equal the
// template byte for byte.
TEST(PluginRecords, DefaultDataImage)
{
    // The image is 1483744 bytes, so it is made on the heap rather than on the stack.
    auto image = std::make_unique<AllDataRecord>();
    std::memset(image.get(), 0xCD, sizeof *image);
    // The 0xCD fill comes first, so any byte InitAllDataRecord skips, padding included, makes a
    // memcmp below fail.
    InitAllDataRecord(*image);
    ProgramRecord templ;
    InitProgramRecord(templ);
    for (const BankRecord& bank : image->banks)
    {
        // Bank headers inside the image stay zero, like the program header in the template.
        const DataFileHeader zero{};
        EXPECT_EQ(std::memcmp(&bank.header, &zero, sizeof zero), 0);
        for (const ProgramRecord& p : bank.programs)
            ASSERT_EQ(std::memcmp(&p, &templ, sizeof p), 0);
    }
    EXPECT_EQ(std::memcmp(&image->edit, &templ, sizeof templ), 0);
    EXPECT_EQ(std::memcmp(&image->compare, &templ, sizeof templ), 0);
    EXPECT_EQ(std::memcmp(&image->stored, &templ, sizeof templ), 0);
    EXPECT_EQ(image->currentBank, 0);
    EXPECT_EQ(image->currentProgram, 0);
    EXPECT_EQ(image->modified, 0);
    // Only the browser's interface row starts at -1; every other row starts at 0.
    EXPECT_EQ(image->interfaceState[kUiBrowser], -1);
    for (int i = 0; i < kNumInterfaceState; ++i)
    {
        if (i != kUiBrowser)
        {
            EXPECT_EQ(image->interfaceState[i], 0) << i;
        }
    }
}

// SetRecordText copies at most the given number of bytes, shortened so that a UTF-8 character is
// never split.
TEST(PluginRecords, RecordTextsAreCutOnCharacterBoundaries)
{
    char field[32];
    SetRecordText(field, sizeof field, 17, "A name much longer than seventeen");
    EXPECT_STREQ(field, "A name much longe");
    // By bytes, "Grüne Flächen " takes 16, because ü and ä take two each. The 17th byte would be
    // the first half of the next ü, so the copy stops at 16.
    SetRecordText(field, sizeof field, 17, "Grüne Flächen über");  // 'ü' would be split at 17
    EXPECT_STREQ(field, "Grüne Flächen ");
    // A null text with a limit larger than the field clears the field. The loop below shows that
    // all 32 bytes are zeroed, not only the first.
    SetRecordText(field, sizeof field, 100, nullptr);
    EXPECT_STREQ(field, "");
    for (char c : field)
        EXPECT_EQ(c, 0);
}

// Position p in the table holds id p - 1. Position 0 is "No tag" with id -1, and positions 1 to 13
// hold ids 0 to 12.
TEST(PluginProgramTags, Table)
{
    ASSERT_EQ(GetProgramTagCount(), 14);
    const struct
    {
        int id;
        const char* shortName;
        const char* longName;
    } rows[14] = {
        {-1, "No tag", "No tag"}, {0, "Lead", "Lead"},         {1, "Bass", "Bass"},
        {2, "Hard", "Synth Hard"}, {3, "Soft", "Synth Soft"},  {4, "Motion", "Motion"},
        {5, "Pad", "Pad/Strings"}, {6, "Bell", "Bell/Decay"},  {7, "Arp", "Arp/Seq"},
        {8, "Hit", "Hit/Chord"},   {9, "Key", "Key/Pluck"},    {10, "Brass", "Brass/Reed"},
        {11, "SE", "SE/Complex"},  {12, "Drum", "Drum/Perc"},
    };
    for (int p = 0; p < 14; ++p)
    {
        EXPECT_EQ(GetProgramTagId(p), rows[p].id) << p;
        EXPECT_STREQ(GetProgramTagShortName(p), rows[p].shortName) << p;
        EXPECT_STREQ(GetProgramTagLongName(p), rows[p].longName) << p;
    }
    // Positions outside 0 to 13 give id -1 and empty strings, not null, since EXPECT_STREQ treats
    // null and "" as different.
    for (int p : {-1, 14, 1000})
    {
        EXPECT_EQ(GetProgramTagId(p), -1);
        EXPECT_STREQ(GetProgramTagShortName(p), "");
        EXPECT_STREQ(GetProgramTagLongName(p), "");
    }
}

TEST(PluginProgramTags, Lookups)
{
    const struct
    {
        int id;
        const char* name;
    } byId[] = {{-1, "No tag"}, {0, "Lead"}, {2, "Synth Hard"}, {12, "Drum/Perc"}, {13, ""}, {-2, ""}};
    for (const auto& c : byId)
        EXPECT_STREQ(GetProgramTagNameById(c.id), c.name) << c.id;
    const struct
    {
        const char* name;
        int id;
    } byName[] = {{"Synth Hard", 2}, {"Hard", -1},        {"lead", -1},  {"Lead", 0},
                  {"No tag", -1},    {"Drum/Perc", 12},   {"Lead ", -1}, {"", -1}};
    // Matching is on the exact long name. A short name ("Hard"), another case ("lead") or a
    // trailing space each give -1. "No tag" also gives -1, the same as its own id.
    for (const auto& c : byName)
        EXPECT_EQ(FindProgramTagIdByLongName(c.name), c.id) << c.name;
    EXPECT_EQ(FindProgramTagIdByLongName(nullptr), -1);
    // IsProgramTagId accepts -1 as well as 0 to 12.
    EXPECT_TRUE(IsProgramTagId(-1));
    EXPECT_TRUE(IsProgramTagId(12));
    EXPECT_FALSE(IsProgramTagId(13));  // the template program's tag
}

// Each root follows its variable; asking creates nothing.
TEST(PluginDataFolders, FollowTheEnvironmentAndCreateNothing)
{
    // TempHome points the roots and environment variables at a temporary home for the length of
    // the test.
    TempHome home;
    std::error_code ec;
    // The three roots are removed first, with the error_code overload so that a missing folder
    // does not throw. The exists checks below then show that the getters created none of them.
    fs::remove_all(home.CommonData(), ec);
    fs::remove_all(home.DataHome(), ec);
    fs::remove_all(home.Documents(), ec);

    // Each getter appends fixed sub-folders to one of three roots: the common data root, the user
    // data root or the documents folder.
    EXPECT_EQ(GetCommonMakerFolder(), (home.CommonData() / "Trov").string());
    EXPECT_EQ(GetUserAppSupportMakerFolder(), (home.DataHome() / "Trov").string());
    EXPECT_EQ(GetUserDocumentsFolder(), home.Documents().string());
    EXPECT_EQ(GetFactoryPresetsFolder(), (home.CommonData() / "Trov/Brevilon/Presets").string());
    EXPECT_EQ(GetTemplateFolder(), (home.CommonData() / "Trov/Brevilon/Presets/Template").string());
    EXPECT_EQ(GetAuditionPhraseFolder(), (home.CommonData() / "Trov/Brevilon/MIDI").string());
    EXPECT_EQ(GetUserPresetsFolder(), (home.Documents() / "Trov/Brevilon/Presets").string());
    EXPECT_EQ(GetBrowserSettingsFolder(), (home.Documents() / "Trov/Brevilon/Settings").string());
    EXPECT_EQ(GetUserProductFolder(), (home.DataHome() / "Trov/Brevilon").string());
    for (const fs::path& p : {home.CommonData(), home.DataHome(), home.Documents()})
        EXPECT_FALSE(fs::exists(p)) << p;

    // Documents from user-dirs.dirs when XDG_DOCUMENTS_DIR is not set.
    unsetenv("XDG_DOCUMENTS_DIR");
    {
        // The stream lives in its own block, so the file is closed and flushed before
        // GetUserDocumentsFolder reads it.
        std::ofstream dirs(home.ConfigHome() / "user-dirs.dirs");
        // $HOME in the file is expanded to the temporary home, which gives Home()/Papers.
        dirs << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    }
    EXPECT_EQ(GetUserDocumentsFolder(), (home.Home() / "Papers").string());
    // With neither the variable nor the file, the documents folder falls back to Documents under
    // the home.
    fs::remove(home.ConfigHome() / "user-dirs.dirs");
    EXPECT_EQ(GetUserDocumentsFolder(), (home.Home() / "Documents").string());

    unsetenv("BREVILON_COMMON_DATA");
    // Without its override variable, the common root ends in an 11-character suffix starting with
    // /share/. Comparing the rfind position with size - 11 proves the suffix sits at the very end.
    EXPECT_EQ(GetCommonMakerFolder().rfind("/share/Trov"), GetCommonMakerFolder().size() - 11);
    // An empty base gives an empty path rather than a bare "x", and a trailing slash on the base
    // is not doubled.
    EXPECT_EQ(JoinPath("", "x"), "");
    EXPECT_EQ(JoinPath("/a/", "x"), "/a/x");
}

// Two instances share the process-wide objects: the preferences are made
// with the first and deleted with the last, whatever the order of closing.
TEST(PluginProcessWide, PreferencesLiveFromTheFirstInstanceToTheLast)
{
    TempHome home;
    // The count must be 0 here, so no earlier test has left an instance alive.
    EXPECT_EQ(GetProcessWideState().instanceCount, 0);
    // Runs once closing the first-made instance first, and once closing the second first.
    for (bool firstGoesFirst : {true, false})
    {
        // The counters carry over between passes and tests, so the checks compare against this
        // snapshot.
        const ProcessWideState start = GetProcessWideState();
        auto a = std::make_unique<PluginInHost>();
        auto b = std::make_unique<PluginInHost>();
        ProcessWideState s = GetProcessWideState();
        EXPECT_EQ(s.instanceCount, 2);
        // Two instances create the preferences only once.
        EXPECT_EQ(s.preferencesCreated, start.preferencesCreated + 1);
        EXPECT_TRUE(s.chunkBufferExists);
        EXPECT_TRUE(s.chunkMutexExists);
        EXPECT_NE(GetChunkBuffer(), nullptr);
        (firstGoesFirst ? a : b).reset();
        s = GetProcessWideState();
        EXPECT_EQ(s.instanceCount, 1);
        // While one instance remains, the preferences are not deleted.
        EXPECT_EQ(s.preferencesDeleted, start.preferencesDeleted);
        (firstGoesFirst ? b : a).reset();
        s = GetProcessWideState();
        EXPECT_EQ(s.instanceCount, 0);
        // The last instance to close deletes them, whichever of the two it is.
        EXPECT_EQ(s.preferencesDeleted, start.preferencesDeleted + 1);
        EXPECT_TRUE(s.chunkBufferExists);  // kept until the library goes
    }
    // The preferences leave a settings file under the config home.
    EXPECT_TRUE(fs::exists(home.ConfigHome() / "Trov/Brevilon/settings.ini"));
}

// With DISPLAY unset an instance still builds. It has an editor object whose open returns 0, an
// empty sound list in the empty home, one program and an audition player.
TEST(PluginProcessWide, AnInstanceNeedsNoDisplayAndHasAnEditorThatDoesNotOpen)
{
    TempHome home;
    unsetenv("DISPLAY");
    PluginInHost fx;
    EXPECT_NE(fx.Plugin().getEditor(), nullptr);
    EXPECT_EQ(fx.host.Dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(fx.Plugin().GetSoundList()->GetSoundCount(), 0);
    EXPECT_EQ(fx.host.Effect()->numPrograms, 1);
    EXPECT_NE(fx.Plugin().GetAuditionPlayer(), nullptr);
    EXPECT_FALSE(fx.Plugin().IsHostAax());
}

// Only the exact product string marks the wrapper; a trailing space or another letter case is
// enough to refuse it.
TEST(PluginProcessWide, OnlyTheExactAaxProductNameIsTheAaxWrapper)
{
    TempHome home;
    struct Case
    {
        const char* product;
        bool aax;
    };
    for (const Case& c : {Case{"BrevilonAAX", true}, Case{"BrevilonAAX ", false}, Case{"brevilonaax", false},
                          Case{"BrevilonVST3", false}, Case{"Zabrine", false}})
    {
        Vst2Host host;
        host.hostProduct = c.product;
        ASSERT_TRUE(host.Create(&PluginEntry));
        // fromAEffect recovers the AudioEffect behind the AEffect the host holds. The static_cast
        // relies on PluginEntry having made a CVQ6Vst.
        auto* plugin = static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(host.Effect()));
        EXPECT_EQ(plugin->IsHostAax(), c.aax) << c.product;
        host.Close();
    }
}

// A failing skins step makes PluginEntry return no plugin, and nothing counted for the failed
// instance stays behind.
TEST(PluginProcessWide, FailedInitialisationReturnsNoPluginAndCountsNothing)
{
    TempHome home;
    VQ6EditorParts parts;
    parts.acquireSkins = [] { return false; };
    SetVQ6EditorParts(&parts);
    Vst2Host host;
    EXPECT_FALSE(host.Create(&PluginEntry));
    // The parts are reset before the checks, so the later Create uses the normal ones.
    SetVQ6EditorParts(nullptr);
    const ProcessWideState s = GetProcessWideState();
    EXPECT_EQ(s.instanceCount, 0);
    // Preferences made during the failed start are deleted again, so the two counters agree.
    EXPECT_EQ(s.preferencesCreated, s.preferencesDeleted);
    Vst2Host again;
    // A later Create succeeds, so the failure leaves no state that blocks the next instance.
    EXPECT_TRUE(again.Create(&PluginEntry));
}

}  // namespace
}  // namespace VQ6::test

namespace VQ6::test {
namespace {

// What the effect units ask of their host is answered by the plugin: its
// names, its rate and block size, the real host's time, and edit gestures
// mapped to the plugin's own parameter numbers.
TEST(PluginEffectHost, TheUnitsAskThePlugin)
{
    TempHome home;
    // A rate of 44100 and a block of 300 keep the values the units read apart from any default.
    PluginInHost fx(44100.0f, 300);
    for (int unit = 0; unit < kNumFxUnits; ++unit)
    {
        trov::z7163::CZ7163FxVst* fxUnit = fx.Plugin().GetFxUnit(unit);
        // The buffer is eight bytes longer than the longest product string and zeroed, so the
        // answer is terminated whatever its length.
        char text[kVstMaxProductStrLen + 8] = {};
        ASSERT_TRUE(fxUnit->getHostProductString(text));
        EXPECT_STREQ(text, "Brevilon");
        ASSERT_TRUE(fxUnit->getHostVendorString(text));
        EXPECT_STREQ(text, "Trov");
        // The units see the plugin's own host version, 2400.
        EXPECT_EQ(fxUnit->getMasterVersion(), 2400);
        // Clearing the calls leaves only this unit's gestures to count.
        fx.host.calls.clear();
        fxUnit->beginEdit(5);
        fxUnit->endEdit(63);
        fxUnit->beginEdit(64);  // not one of its parameters
        const auto begins = fx.host.CallsWith(audioMasterBeginEdit);
        const auto ends = fx.host.CallsWith(audioMasterEndEdit);
        // Exactly one begin and one end reach the host, so index 64 was dropped. Each unit's
        // parameters therefore run from 0 to 63.
        ASSERT_EQ(begins.size(), 1u);
        ASSERT_EQ(ends.size(), 1u);
        // kFirstFxParam is 109 for unit 1 and 173 for unit 2, the flat numbers the edit path tests
        // use.
        EXPECT_EQ(begins[0].index, kFirstFxParam[unit] + 5);  // 114 and 178
        EXPECT_EQ(ends[0].index, kFirstFxParam[unit] + 63);
        // The real host's time info is set after the gestures. getTimeInfo returns it through the
        // plugin, so the unit sees tempo 97.
        fx.host.timeInfoValid = true;
        fx.host.timeInfo.tempo = 97.0;
        fx.host.timeInfo.flags = kVstTempoValid;
        const VstTimeInfo* info = fxUnit->getTimeInfo(kVstTempoValid);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->tempo, 97.0);
    }
    EXPECT_EQ(kFirstFxParam[1] + 5, 178);
}

}  // namespace
}  // namespace VQ6::test
