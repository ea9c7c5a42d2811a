// The effect unit's preset files: fxp and fxb images in memory and on disk,
// the identifiers they may carry, damaged files, the default bank file in
// the data folders, and the names the unit suggests.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "effects/unit/fx_preset_format.h"
#include "tests/common/temp_home.h"
#include "tests/effects/unit/fx_unit_kit.h"

namespace trov::z7163 {
namespace {

using brevilon::test::TempHome;
using test::BankOf;
using test::ChunkOf;
using test::FxFileImage;
using test::UnitInHost;

namespace fs = std::filesystem;

// Saves and loads fxp program images and fxb bank images byte for byte, and checks what the unit
// refuses to load. ReadBytes, WriteBytes, Bytes, Text and Concat read expected images from disk
// and build them in memory. MakeDistinct gives a source unit a bank and edit buffer that differ
// from a new unit's, so a load that worked shows up when chunks from ChunkOf are compared. Files
// go under a TempHome, whose data folders the default-bank tests use for the user and common
// Vornex.fxb files; the last test checks the file names the unit suggests.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // Creates any missing folders first, so images can go into nested paths under the temporary
    // home.
    fs::create_directories(path.parent_path());
    // trunc replaces any earlier content, which lets a test rewrite the same path with a shorter
    // file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    // Each int is narrowed to a byte, so the values must be from 0 to 255.
    return std::vector<uint8_t>(values.begin(), values.end());
}

// Pads the text with zero bytes up to size: Text("Init Program", 28) gives 12 characters and 16
// zeros. The text must be no longer than size.
std::vector<uint8_t> Text(const char* text, size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), text, std::strlen(text));
    return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A unit whose bank and edit buffer differ from a new unit's.
void MakeDistinct(CZ7163FxVst& unit)
{
    unit.DoSetProgramName("Distinct");
    unit.DoSetParameter(1, 0.35f, 0);
    // Stores the edited buffer into program 12, so the bank differs as well as the edit buffer;
    // setting 2 also moves away from its default 0x90.
    unit.WriteProgram(12);
    unit.SetMidiSetting(2, 0x85);
}

// ---- writing -------------------------------------------------------------------------

TEST(EffectPresetFiles, AnFxpHeaderIsWrittenAsTheUnitAlwaysWroteIt)
{
    TempHome home;
    UnitInHost fx;
    const FxProgram init = FxInitProgram();
    // A return of 1 means the single program chunk was accepted.
    ASSERT_EQ(fx.Unit().SetChunk(&init, sizeof init, true), 1);
    const fs::path path = home.Root() / "init.fxp";
    ASSERT_TRUE(fx.Unit().SaveFxFile(path.c_str(), true, true));

    const std::vector<uint8_t> file = ReadBytes(path);
    // A 60-byte header followed by the 296-byte program chunk.
    ASSERT_EQ(file.size(), 60u + 296u);
    // The fields are: CcnK, a size field of 0, FPCh, version 1, the id QZFV, version 1, a program
    // count of 0, the name padded to 28 bytes, and the big-endian chunk size 0x00000128 = 296.
    // That makes 8 × 4 + 28 = 60 bytes.
    const std::vector<uint8_t> header = Concat({Text("CcnK", 4), Bytes({0, 0, 0, 0}), Text("FPCh", 4),
                                                Bytes({0, 0, 0, 1}), Text("QZFV", 4), Bytes({0, 0, 0, 1}),
                                                Bytes({0, 0, 0, 0}), Text("Init Program", 28), Bytes({0, 0, 1, 0x28})});
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 60), header);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 60, file.end()), ChunkOf(fx.Unit(), true));

    UnitInHost other;
    ASSERT_TRUE(other.Unit().LoadFxFile(path.c_str(), true));
    EXPECT_EQ(ChunkOf(other.Unit(), true), ChunkOf(fx.Unit(), true));
    // The init program's parameter 2 reads 0.77 after the round trip.
    EXPECT_EQ(other.Unit().getParameter(2), 0.77f);
}

TEST(EffectPresetFiles, AnFxbHeaderCarriesOnlyMagicsIdentifierAndSize)
{
    TempHome home;
    UnitInHost fx;
    MakeDistinct(fx.Unit());
    const fs::path path = home.Root() / "bank.fxb";
    ASSERT_TRUE(fx.Unit().SaveFxFile(path.c_str(), false, false));

    const std::vector<uint8_t> file = ReadBytes(path);
    // A 160-byte header followed by the 39520-byte bank chunk.
    ASSERT_EQ(file.size(), 160u + 39520u);
    // The same first six fields as the fxp header, but with FBCh; then zeros for the two counts
    // and the 124 reserved bytes, then the big-endian size 0x9A60 = 39520. That makes 7 × 4 + 4 +
    // 124 + 4 = 160 bytes.
    const std::vector<uint8_t> header =
        Concat({Text("CcnK", 4), Bytes({0, 0, 0, 0}), Text("FBCh", 4), Bytes({0, 0, 0, 1}), Text("QZFV", 4),
                Bytes({0, 0, 0, 1}), Bytes({0, 0, 0, 0}), Bytes({0, 0, 0, 0}), std::vector<uint8_t>(124, 0),
                Bytes({0, 0, 0x9A, 0x60})});
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 160), header);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 160, file.end()), ChunkOf(fx.Unit(), false));

    UnitInHost other;
    ASSERT_TRUE(other.Unit().LoadFxFile(path.c_str(), false));
    EXPECT_EQ(ChunkOf(other.Unit(), false), ChunkOf(fx.Unit(), false));
    // Without remember the suggested bank name stays; a load remembers the path.
    char name[512];
    fx.Unit().GetDefaultFileName(name, sizeof name, false);
    EXPECT_STREQ(name, "Untitled Bank.fxb");
    other.Unit().GetDefaultFileName(name, sizeof name, false);
    EXPECT_EQ(std::string(name), path.string());
}

TEST(EffectPresetFiles, WriteFxFileWritesTheSameImageIntoAnOpenFile)
{
    TempHome home;
    UnitInHost fx;
    MakeDistinct(fx.Unit());
    const fs::path saved = home.Root() / "saved.fxb";
    const fs::path written = home.Root() / "written.fxb";
    ASSERT_TRUE(fx.Unit().SaveFxFile(saved.c_str(), false, false));
    CTgxFile file;
    ASSERT_TRUE(file.Open(written.c_str(), kTgxFileWrite | kTgxFileBinary));
    // Writes into an already open CTgxFile the same header and chunk that SaveFxFile writes.
    ASSERT_TRUE(fx.Unit().WriteFxFile(file, false));
    file.Close();
    EXPECT_EQ(ReadBytes(written), ReadBytes(saved));
    EXPECT_FALSE(fx.Unit().WriteFxFile(file, false));  // closed: nothing written
}

TEST(EffectPresetFiles, ASaveThatFailsLeavesNoFileAndReportsIt)
{
    TempHome home;
    UnitInHost fx;
    const fs::path path = home.Root() / "missing" / "folder" / "bank.fxb";
    // The folders are not created, so the save fails and no file appears.
    EXPECT_FALSE(fx.Unit().SaveFxFile(path.c_str(), false, true));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fx.Unit().SaveFxFile(nullptr, false, true));
    char name[64];
    fx.Unit().GetDefaultFileName(name, sizeof name, false);
    // A failed save, even with the remember flag set, leaves the suggested name as it was.
    EXPECT_STREQ(name, "Untitled Bank.fxb");
}

// ---- reading -------------------------------------------------------------------------

TEST(EffectPresetFiles, OnlyTheUnitsTwoIdentifiersAreAccepted)
{
    UnitInHost source;
    MakeDistinct(source.Unit());
    const std::vector<uint8_t> bank = ChunkOf(source.Unit(), false);
    const std::vector<uint8_t> program = ChunkOf(source.Unit(), true);
    const struct
    {
        const char* id;
        bool accepted;
    } cases[] = {{"QZFV", true}, {"QZFX", true}, {"RZQW", false}, {"QZFW", false}, {"qzfv", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        char code[5] = {};
        std::memcpy(code, c.id, 4);
        const int32_t id = FxTypeCode(code);
        for (const bool isPreset : {false, true})
        {
            UnitInHost fx;
            const std::vector<uint8_t> before = ChunkOf(fx.Unit(), false);
            const std::vector<uint8_t>& chunk = isPreset ? program : bank;
            // FxFileImage wraps the chunk in an fxp or fxb header that carries the given id.
            const std::vector<uint8_t> image = FxFileImage(isPreset, id, chunk.data(), chunk.size());
            EXPECT_EQ(fx.Unit().LoadFxData(image.data(), image.size(), isPreset, false), c.accepted);
            if (c.accepted)
                EXPECT_EQ(ChunkOf(fx.Unit(), isPreset), chunk);
            else
                EXPECT_EQ(ChunkOf(fx.Unit(), false), before);
        }
    }
}

// A named way to break a valid image, applied after FxFileImage builds it.
struct DamagedImage
{
    const char* name;
    bool isPreset;
    std::function<void(std::vector<uint8_t>&)> damage;
};

TEST(EffectPresetFiles, DamagedImagesAreRefusedAndChangeNothing)
{
    UnitInHost source;
    MakeDistinct(source.Unit());
    const std::vector<uint8_t> bank = ChunkOf(source.Unit(), false);
    const std::vector<uint8_t> program = ChunkOf(source.Unit(), true);
    // Writes a big-endian 32-bit value at a byte offset, such as the fxb chunk size at 156 or the
    // fxp one at 56 (each header's last four bytes).
    auto putBig = [](std::vector<uint8_t>& image, size_t at, uint32_t v) { FxPutBigEndian(image.data() + at, v); };
    // Offset 8 is the fxp or fxb magic and offset 0 the chunk magic. 39521 is one byte more than
    // the bank chunk holds, and 0x80000000 is negative when read as a signed size. Offset 160 +
    // 1024 + 36 lands in the four bytes that the default-bank-file test calls program 0's version.
    const DamagedImage cases[] = {
        {"a program image that says bank", true, [&](auto& i) { std::memcpy(i.data() + 8, "FBCh", 4); }},
        {"a bank image that says program", false, [&](auto& i) { std::memcpy(i.data() + 8, "FPCh", 4); }},
        {"no chunk magic", false, [&](auto& i) { std::memcpy(i.data(), "CcnX", 4); }},
        {"shorter than its header", false, [&](auto& i) { i.resize(100); }},
        {"a chunk size past the image", false, [&](auto& i) { putBig(i, 156, 39521); }},
        {"a program chunk size past the image", true, [&](auto& i) { putBig(i, 56, 100000); }},
        {"a negative chunk size", false, [&](auto& i) { putBig(i, 156, 0x80000000u); }},
        {"a chunk the unit refuses", false, [&](auto& i) { std::memset(i.data() + 160 + 1024 + 36, 0, 4); }},
        {"an empty program chunk", true, [&](auto& i) { putBig(i, 56, 0); }},
    };
    for (const DamagedImage& c : cases)
    {
        SCOPED_TRACE(c.name);
        UnitInHost fx;
        const std::vector<uint8_t> before = ChunkOf(fx.Unit(), false);
        const std::vector<uint8_t>& chunk = c.isPreset ? program : bank;
        // kFxUnitId is the unit's own id, so only the damage decides the result.
        std::vector<uint8_t> image = FxFileImage(c.isPreset, kFxUnitId, chunk.data(), chunk.size());
        c.damage(image);
        EXPECT_FALSE(fx.Unit().LoadFxData(image.data(), image.size(), c.isPreset, false));
        EXPECT_EQ(ChunkOf(fx.Unit(), false), before);

        // The same as a file.
        TempHome home;
        const fs::path path = home.Root() / "damaged.fx";
        WriteBytes(path, image);
        // The same bytes loaded through LoadFxFile must also fail, change nothing and leave the
        // suggested name as "Untitled Bank.fxb".
        EXPECT_FALSE(fx.Unit().LoadFxFile(path.c_str(), c.isPreset));
        EXPECT_EQ(ChunkOf(fx.Unit(), false), before);
        char name[512];
        fx.Unit().GetDefaultFileName(name, sizeof name, false);
        EXPECT_STREQ(name, "Untitled Bank.fxb");
    }
    UnitInHost fx;
    // A null pointer with a nonzero size is refused.
    EXPECT_FALSE(fx.Unit().LoadFxData(nullptr, 1000, false, false));
}

TEST(EffectPresetFiles, AFileCutShortIsNotRead)
{
    TempHome home;
    UnitInHost source, fx;
    MakeDistinct(source.Unit());
    const fs::path path = home.Root() / "bank.fxb";
    ASSERT_TRUE(source.Unit().SaveFxFile(path.c_str(), false, false));
    std::vector<uint8_t> bytes = ReadBytes(path);
    const std::vector<uint8_t> before = ChunkOf(fx.Unit(), false);
    // Empty, one byte short of the 160-byte header, the header alone, and one byte short of the
    // whole file: none of these loads.
    for (const size_t size : {size_t{0}, size_t{159}, size_t{160}, bytes.size() - 1})
    {
        SCOPED_TRACE(size);
        WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_FALSE(fx.Unit().LoadFxFile(path.c_str(), false));
        EXPECT_EQ(ChunkOf(fx.Unit(), false), before);
    }
    // A file that does not exist is refused too.
    EXPECT_FALSE(fx.Unit().LoadFxFile((home.Root() / "none.fxb").c_str(), false));
}

TEST(EffectPresetFiles, VerifyOnlyChecksWithoutLoading)
{
    TempHome home;
    UnitInHost source, fx;
    MakeDistinct(source.Unit());
    const std::vector<uint8_t> chunk = ChunkOf(source.Unit(), false);
    const std::vector<uint8_t> image = FxFileImage(false, kFxUnitId, chunk.data(), chunk.size());
    const std::vector<uint8_t> before = ChunkOf(fx.Unit(), false);
    // The last argument, true, only verifies: both LoadFxData and ReadFxFile report success, yet
    // the bank stays as it was before.
    EXPECT_TRUE(fx.Unit().LoadFxData(image.data(), image.size(), false, true));
    const fs::path path = home.Root() / "bank.fxb";
    WriteBytes(path, image);
    CTgxFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTgxFileRead | kTgxFileBinary));
    EXPECT_TRUE(fx.Unit().ReadFxFile(file, false, true));
    EXPECT_EQ(ChunkOf(fx.Unit(), false), before);
}

// ---- the default bank file --------------------------------------------------------

TEST(EffectDefaultBankFile, LivesInTheUsersDataFolder)
{
    TempHome home;
    UnitInHost fx;
    char text[1024];
    // true asks for the path in the user's data folder, false for the one in the common data
    // folder.
    ASSERT_TRUE(fx.Unit().GetDefaultBankPath(text, sizeof text, true));
    const fs::path userPath = home.DataHome() / "Trov" / "Vornex" / "Vornex.fxb";
    EXPECT_EQ(std::string(text), userPath.string());
    ASSERT_TRUE(fx.Unit().GetDefaultBankPath(text, sizeof text, false));
    EXPECT_EQ(std::string(text), (home.CommonData() / "Trov" / "Vornex" / "Vornex.fxb").string());
    // Too small a buffer gets nothing rather than a cut path.
    EXPECT_FALSE(fx.Unit().GetDefaultBankPath(text, 10, true));
    EXPECT_STREQ(text, "");

    MakeDistinct(fx.Unit());
    const std::vector<uint8_t> saved = ChunkOf(fx.Unit(), false);
    // Saving writes the bank to the user path, and a new unit then loads the same chunk from it.
    ASSERT_TRUE(fx.Unit().SaveDefaultBank());
    EXPECT_TRUE(fs::is_regular_file(userPath));

    UnitInHost other;
    ASSERT_TRUE(other.Unit().LoadDefaultBank());
    EXPECT_EQ(ChunkOf(other.Unit(), false), saved);
}

TEST(EffectDefaultBankFile, AFileTheUnitRefusesGivesWayToTheCommonOne)
{
    TempHome home;
    UnitInHost source;
    MakeDistinct(source.Unit());
    std::vector<uint8_t> chunk = ChunkOf(source.Unit(), false);
    // A bank the unit accepts goes in the common folder, and a copy it refuses goes in the user
    // folder.
    WriteBytes(home.CommonData() / "Trov" / "Vornex" / "Vornex.fxb",
               FxFileImage(false, kFxUnitId, chunk.data(), chunk.size()));
    std::vector<uint8_t> refused = chunk;
    std::memset(refused.data() + 1024 + 36, 0, 4);  // program 0 without a version
    WriteBytes(home.DataHome() / "Trov" / "Vornex" / "Vornex.fxb",
               FxFileImage(false, kFxUnitId, refused.data(), refused.size()));

    UnitInHost fx;
    // The user file is refused, so LoadDefaultBank falls back to the common file and loads its
    // chunk.
    ASSERT_TRUE(fx.Unit().LoadDefaultBank());
    EXPECT_EQ(ChunkOf(fx.Unit(), false), chunk);

    fs::remove(home.CommonData() / "Trov" / "Vornex" / "Vornex.fxb");
    UnitInHost none;
    // With only the refused user file left, nothing can be loaded.
    EXPECT_FALSE(none.Unit().LoadDefaultBank());
}

// ---- names -------------------------------------------------------------------------

TEST(EffectPresetNames, SuggestedNamesAreSafeForFiles)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    char text[64];
    const struct
    {
        const char* program;
        int32_t limit;
        const char* expected;
    } cases[] = {
        {"Hall: Big/1", 64, "Vornex_Hall_ Big_1"},
        {"a\"b'c*d/e:f;g<h>i?j\\", 64, "Vornex_a_b_c_d_e_f_g_h_"},  // the name's first 16 characters
        {"Plain", 8, "Vornex_"},
        {"Plain", 1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.program);
        unit.DoSetProgramName(c.program);
        unit.GetDefaultFileName(text, c.limit, true);
        EXPECT_STREQ(text, c.expected);
    }
    // A limit of 4 gives three characters plus the terminator.
    unit.GetEffectNameString(text, 4);
    EXPECT_STREQ(text, "Vor");
    unit.GetDefaultBankFileName(text, sizeof text);
    EXPECT_STREQ(text, "Vornex.fxb");
    // The unit's own id is QZFV, one of the two ids its loads accept.
    EXPECT_EQ(unit.GetFxId(), CCONST('Q', 'Z', 'F', 'V'));
}

}  // namespace
}  // namespace trov::z7163
