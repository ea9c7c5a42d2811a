// The generator of the default effect bank: what it makes of a table, and
// the mistakes in a table that stop the build instead of reaching the bank.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/unit/fx_preset_format.h"
#include "effects/unit/fx_program.h"
#include "tests/common/temp_home.h"

namespace trov::z7163 {
namespace {

namespace fs = std::filesystem;

// Rows every table shares: a "common" section (indexes 0, 1, 2 and 16) and an eq1 type with rows
// 32 and 35; a value row reads index, key, minimum, maximum, default, so trim spans -24 to 0 with
// default 0.
const char* const kCommonRows =
    "common\n"
    "    0  power  0 1 0\n"
    "    1  mix    0 100 100\n"
    "    2  in     gain 0\n"
    "    16 k0src  source off\n"
    "type eq1\n"
    "    32 trim   -24 0 0\n"
    "    35 f1     20 20000 80\n";

// A table of 128 "No Effect" programs after the rows, with `extra` lines
// (program 0 is left out when extra defines it).
std::string Table(const std::string& extra, bool withProgram0 = true)
{
    std::string table = kCommonRows;
    // Starting at 1 when withProgram0 is false lets `extra` supply program 0 without a duplicate.
    for (int32_t n = withProgram0 ? 0 : 1; n < kFxNumPrograms; ++n)
        table += "program " + std::to_string(n) + " \"P" + std::to_string(n) + "\" nofx\n";
    // `extra` comes after all program lines, so a "type" section added there follows the programs.
    return table + extra;
}

// Result of one run: status stays -1 only if the command never ran, and image stays empty when no
// output file was written.
struct Generated
{
    int status = -1;
    std::vector<uint8_t> image;
};

// Writes the table into a temporary home, runs the generator on it with stderr sent to errors.txt,
// and reads back whatever bank file it left.
Generated Generate(const std::string& table)
{
    brevilon::test::TempHome home;
    const fs::path in = home.Root() / "bank.txt";
    const fs::path out = home.Root() / "bank.fxb";
    // The temporary stream is flushed and closed at the end of this statement, before the
    // generator reads the file.
    std::ofstream(in) << table;
    const std::string command = std::string(BREVILON_MAKE_FX_BANK) + " " + in.string() + " " + out.string() +
                                " 2>" + (home.Root() / "errors.txt").string();
    Generated g;
    g.status = std::system(command.c_str());
    std::ifstream result(out, std::ios::binary);
    // If the generator wrote nothing, the stream fails to open and the image stays empty.
    g.image.assign(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
    return g;
}

TEST(EffectBankGenerator, WritesTheTableAsAnOldLayoutBank)
{
    // False leaves out the default program 0 so this line is its only definition.
    const Generated g = Generate(Table("program 0 \"Band\" eq1 mix=40 in=-6 k0src=velocity trim=-12 f1=@0.25\n",
                                       false));
    ASSERT_EQ(g.status, 0);
    // A 160-byte header comes before the bank chunk.
    ASSERT_EQ(g.image.size(), 160u + sizeof(FxBankChunk));
    FxHeaderFields header;
    ASSERT_TRUE(FxParseHeader(g.image.data(), false, &header));
    EXPECT_EQ(header.chunkSize, 39520);
    FxBankChunk bank;
    std::memcpy(&bank, g.image.data() + 160, sizeof bank);
    EXPECT_EQ(bank.global.version, 0x01010900);
    EXPECT_EQ(bank.global.keyFocus, 1);
    EXPECT_EQ(bank.modified, 1);
    const FxProgram& p = bank.programs[0];
    EXPECT_STREQ(p.name, "Band");
    EXPECT_EQ(p.typeCode, FxTypeCode("eq1 "));
    EXPECT_EQ(p.version, 0x01010900);
    // mix=40 over the 0..100 range normalises to 40 / 100 = 0.4.
    EXPECT_FLOAT_EQ(p.params[1], 0.4f);
    EXPECT_FLOAT_EQ(p.params[2], 30.0f / 54.0f);  // -6 dB is step 30 of the gain table
    EXPECT_FLOAT_EQ(p.params[16], 6.0f / 12.0f);
    // trim=-12 over -24..0 gives (-12 + 24) / 24 = 0.5.
    EXPECT_FLOAT_EQ(p.params[32], 0.5f);
    // A value after @ is already normalised and is stored as given.
    EXPECT_FLOAT_EQ(p.params[35], 0.25f);
    EXPECT_FLOAT_EQ(p.params[15], 6.0f / 19.0f);
    // These indexes get no row, yet every one is expected at 0.5.
    for (const int32_t live : {6, 18, 22, 26, 30})
        EXPECT_EQ(p.params[live], 0.5f);
    // The edit buffer must match program 0 byte for byte.
    EXPECT_EQ(std::memcmp(&bank.editBuffer, &p, sizeof p), 0);
    EXPECT_STREQ(bank.programs[127].name, "P127");
    // Program 127 sets no mix, so it takes the row's default of 100, which normalises to 1.0.
    EXPECT_EQ(bank.programs[127].params[1], 1.0f);  // the row's default
}

// Each table is valid apart from its named mistake, so a nonzero exit shows that mistake alone
// stopped the build.
TEST(EffectBankGenerator, MistakesInTheTableStopIt)
{
    const struct
    {
        const char* name;
        std::string table;
    } cases[] = {
        {"a value out of its range", Table("program 0 \"X\" eq1 trim=3\n", false)},
        {"a key the type lacks", Table("program 0 \"X\" nofx trim=-3\n", false)},
        {"a key given twice", Table("program 0 \"X\" eq1 mix=3 mix=4\n", false)},
        {"a normalised value above 1", Table("program 0 \"X\" eq1 mix=@1.5\n", false)},
        {"a level not in the gain table", Table("program 0 \"X\" eq1 in=-5.25\n", false)},
        {"an unknown source", Table("program 0 \"X\" eq1 k0src=cc9\n", false)},
        {"a program twice", Table("program 0 \"X\" nofx\n")},
        {"a program missing", Table("", false)},
        {"a program beyond the bank", Table("program 128 \"X\" nofx\n")},
        {"a name of 32 characters", Table("program 0 \"" + std::string(32, 'n') + "\" nofx\n", false)},
        {"an unknown type", Table("program 0 \"X\" abcd\n", false)},
        {"a type without rows", Table("program 0 \"X\" cd1\n", false)},
        {"a type that the old layout cannot store", Table("type jfrv\n    32 a 0 1 0\n")},
        {"a row for a live Kinetra value", Table("type dm1\n    18 v 0 1 0\n")},
        {"a row for the type parameter", Table("type dm1\n    15 t 0 1 0\n")},
        {"a default out of its range", Table("type dm1\n    32 a 0 1 2\n")},
        {"a common row under another key", Table("type dm1\n    1 wet 0 100 50\n")},
        {"an unterminated name", Table("program 0 \"X nofx\n", false)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Generated g = Generate(c.table);
        // Only the exit status is checked, not whether a partial bank file was left behind.
        EXPECT_NE(g.status, 0);
    }
}

}  // namespace
}  // namespace trov::z7163
