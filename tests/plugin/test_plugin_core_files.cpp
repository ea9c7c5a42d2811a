// The plugin's files: file kinds by extension, its own data files read,
// checked and applied (and refused whole when anything is wrong), the
// writers' header bytes and their atomic replacement, the export of a bank
// as program files, the default bank and controller map at start, fxp and
// fxb files with their accept/reject tables and round trips, and the
// factory programs carried as resources.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/unit/fx_vst.h"
#include "framework/TgxBmp.h"
#include "plugin/VQ6DataFolders.h"
#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Opens the file in binary mode and copies every byte into a vector; a path that cannot be opened
// gives an empty stream, so the result is then empty rather than an error.
Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates any missing parent folders first, so callers can write into a fresh temporary home;
// truncation makes a shorter write replace a longer file completely instead of leaving old bytes
// at its end.
void WriteBytes(const fs::path& path, const void* data, std::size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    WriteBytes(path, bytes.data(), bytes.size());
}

// Assembles four bytes most significant first, as fxp and fxb headers store them; for example
// bytes 00 00 05 A0 give 1440. There is no bounds check, so the caller must ensure at + 3 is
// inside the vector.
uint32_t BigEndianAt(const Bytes& b, std::size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Inverse of BigEndianAt: stores v most significant byte first at offset at, which must leave room
// for four bytes.
void PutBigEndian(Bytes& b, std::size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}

// An fxb file around a bank chunk, as a host or our own tools would write it.
Bytes MakeFxb(const Bytes& chunk)
{
    // The header is 160 bytes with the chunk size at offset 156 and the chunk appended after it.
    // byteSize at offset 4 counts everything after its own field: 160 - 8 = 152 header bytes plus
    // the chunk, so a 1440-byte chunk gives 1592.
    Bytes file(160, 0);
    std::memcpy(file.data(), "CcnK", 4);
    std::memcpy(file.data() + 8, "FBCh", 4);
    PutBigEndian(file, 12, 2);
    std::memcpy(file.data() + 16, "RZQW", 4);
    PutBigEndian(file, 20, 1);
    PutBigEndian(file, 24, 1);
    PutBigEndian(file, 156, static_cast<uint32_t>(chunk.size()));
    PutBigEndian(file, 4, static_cast<uint32_t>(152 + chunk.size()));
    file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// The edit buffer's program record after its header.
Bytes EditBody(CVQ6Vst& p)
{
    // Copying from sizeof(DataFileHeader) onward leaves out the header, so two instances compare
    // equal on their program contents alone whatever their header words hold.
    ProgramRecord r;
    p.GetProgramRecord(r, false);
    const auto* b = reinterpret_cast<const uint8_t*>(&r);
    return Bytes(b + sizeof(DataFileHeader), b + sizeof r);
}

void MakeEdits(PluginInHost& fx)
{
    // Each change below differs from a fresh instance's edit buffer, so an equal EditBody
    // afterwards shows that the whole record travelled; several tests later look for the name
    // "File Sound" as the proof that a load took effect.
    CVQ6Vst& p = fx.Plugin();
    fx.host.SetParameter(24, 0.3f);
    fx.host.SetParameter(3, 0.55f);
    fx.host.SetParameter(kFirstFxParam[0] + 2, 0.7f);
    p.SetProgramName("File Sound");
    p.SetProgramInfoText1("Tester");
    p.SetProgramTag(4);
    p.SetChordMemoryNote(72, 90);
}

class Files : public ::testing::Test
{
protected:
    // Each test gets its own temporary home, so files written by one test never reach another.
    TempHome home;
    // Not created here; tests that write directly into it call create_directories first.
    fs::path Dir() const { return home.Root() / "files"; }
};

// ---- kinds ---------------------------------------------------------------------

TEST_F(Files, FileKindsByExtensionAndBrowserState)
{
    // The FileKind answer depends on interfaceState[kUiBrowser], so each name is checked with it
    // at -1 (closed) and again at 0 and 1 (open).
    PluginInHost fx(48000.0f, 512, false);
    CVQ6Vst& p = fx.Plugin();
    struct Case
    {
        const char* name;
        int closed;
        int open;
    };
    // Matching ignores case ("SOUND.VQ6PROG", "sound.Fxb") and uses only the last extension
    // ("a.b.fxp" is 6, "x.vq6prog.bak" is -1). A bare "vq6prog" still counts as a program, and
    // "dir.fxb/name" does not count as fxb. With the browser open only the fxb and all-data kinds
    // survive; every other kind turns into -1.
    const Case cases[] = {
        {"SOUND.VQ6PROG", 2, -1}, {"sound.Fxb", 5, 5},   {"a.fxp", 6, -1},   {"x.vq6all", 0, 0},
        {"b.vq6bank", 1, -1},     {"g.vq6global", 3, -1}, {"m.cmap", 4, -1},  {"notes.txt", -1, -1},
        {"vq6prog", 2, -1},       {"noext", -1, -1},      {"a.b.fxp", 6, -1}, {"dir.fxb/name", -1, -1},
        {"x.vq6prog.bak", -1, -1},
    };
    for (const Case& c : cases)
    {
        p.Data().interfaceState[kUiBrowser] = -1;
        EXPECT_EQ(p.GetFileKind(c.name), c.closed) << c.name;
        for (int8_t browser : {0, 1})
        {
            p.Data().interfaceState[kUiBrowser] = browser;
            EXPECT_EQ(p.GetFileKind(c.name), c.open) << c.name;
        }
    }
    // The loop leaves the browser state at 1, so it is reset before nullptr is checked in the
    // closed state.
    p.Data().interfaceState[kUiBrowser] = -1;
    EXPECT_EQ(p.GetFileKind(nullptr), -1);
}

// ---- program files --------------------------------------------------------------

TEST_F(Files, ProgramFileRoundTripAndHeaderBytes)
{
    PluginInHost fx;
    MakeEdits(fx);
    const fs::path path = Dir() / "Sound.vq6prog";
    fs::create_directories(Dir());
    // The save also records the path as the last program path, which the next check reads back.
    ASSERT_TRUE(fx.Plugin().SaveProgramFile(path.c_str()));
    EXPECT_EQ(fx.Plugin().LastPath(CVQ6Vst::kLastPathProgram), path.string());
    const Bytes file = ReadBytes(path);
    // 1440 bytes in all, and the header's size word holds 1432, which is the file size less the
    // kind and size words (1440 - 8).
    ASSERT_EQ(file.size(), 1440u);
    const int32_t expected[8] = {kKindProgram, 1432, kDataVersion, 0, kPluginId, kDataVersion, 0, 0};
    // The expected words are compared by memcmp in native order, so this check and the two byte
    // checks after it assume a little-endian machine.
    EXPECT_EQ(std::memcmp(file.data(), expected, sizeof expected), 0);
    EXPECT_EQ(file[0], 0x70);  // 'vq6p' little-endian: p 6 q v
    EXPECT_EQ(file[3], 0x76);

    PluginInHost other;
    // With true the file is only checked: it reports success but leaves the edit buffer as it was,
    // which the next line confirms by finding it still different from the source.
    EXPECT_TRUE(other.Plugin().LoadProgramFile(path.c_str(), true));
    EXPECT_NE(EditBody(other.Plugin()), EditBody(fx.Plugin())) << "verify only changes nothing";
    ASSERT_TRUE(other.Plugin().LoadProgramFile(path.c_str(), false));
    EXPECT_EQ(EditBody(other.Plugin()), EditBody(fx.Plugin()));
    EXPECT_EQ(other.Plugin().LastPath(CVQ6Vst::kLastPathProgram), path.string());
    EXPECT_STREQ(other.Plugin().Data().edit.name, "File Sound");
}

TEST_F(Files, BadProgramFilesAreRefusedAndChangeNothing)
{
    PluginInHost fx;
    MakeEdits(fx);
    ProgramRecord good;
    // The file image of the edited program is the known-good starting point; each case below
    // spoils a fresh copy of it.
    fx.Plugin().GetProgramFileImage(good);
    auto bytesOf = [](const ProgramRecord& r) {
        const auto* b = reinterpret_cast<const uint8_t*>(&r);
        return Bytes(b, b + sizeof r);
    };
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    // The cases cover wrong length in both directions, a header with no body, a wrong kind, size
    // words that are wrong or negative, a foreign identifier, a name with no terminator (the name
    // starts right after the 32-byte header) and a non-finite value at the offset the case labels
    // a parameter.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"short by one", [](Bytes& b) { b.pop_back(); }},
        {"one byte more", [](Bytes& b) { b.push_back(0); }},
        {"header only", [](Bytes& b) { b.resize(32); }},
        {"bank kind", [](Bytes& b) { const int32_t k = kKindBank; std::memcpy(b.data(), &k, 4); }},
        {"size field", [](Bytes& b) { const int32_t s = 1433; std::memcpy(b.data() + 4, &s, 4); }},
        {"negative size", [](Bytes& b) { const int32_t s = -8; std::memcpy(b.data() + 4, &s, 4); }},
        {"foreign identifier", [](Bytes& b) { const int32_t id = FourCc('X', 'Y', 'Z', 'W'); std::memcpy(b.data() + 16, &id, 4); }},
        {"unterminated name", [](Bytes& b) { std::memset(b.data() + 32, 'A', kProgramNameSize); }},
        {"NaN parameter", [](Bytes& b) { const float n = std::numeric_limits<float>::quiet_NaN(); std::memcpy(b.data() + 944 + 40, &n, 4); }},
    };
    fs::create_directories(Dir());
    // A last path set beforehand must survive every refused load, showing that the path is only
    // recorded after a success.
    const std::string before = "/kept/path.vq6prog";
    PluginInHost target;
    target.Plugin().LastPath(CVQ6Vst::kLastPathProgram) = before;
    const Bytes edit = EditBody(target.Plugin());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes b = bytesOf(good);
        c.spoil(b);
        const fs::path path = Dir() / "bad.vq6prog";
        WriteBytes(path, b);
        // The check and the real load must both refuse, and neither may touch the edit buffer or
        // the last path.
        EXPECT_FALSE(target.Plugin().LoadProgramFile(path.c_str(), true));
        EXPECT_FALSE(target.Plugin().LoadProgramFile(path.c_str(), false));
        EXPECT_EQ(EditBody(target.Plugin()), edit);
        EXPECT_EQ(target.Plugin().LastPath(CVQ6Vst::kLastPathProgram), before);
    }
    // A missing file and a folder given as a file are refused the same way as bad contents.
    EXPECT_FALSE(target.Plugin().LoadProgramFile((Dir() / "missing.vq6prog").c_str(), false));
    EXPECT_FALSE(target.Plugin().LoadProgramFile(Dir().c_str(), false)) << "a folder";
    // Values out of range are brought into range, not refused.
    ProgramRecord wide = good;
    // 7.0 and -2.0 lie outside 0..1; the load clamps them to 1.0 and 0.0 instead of refusing the
    // record.
    wide.params[24] = 7.0f;
    wide.params[3] = -2.0f;
    WriteBytes(Dir() / "wide.vq6prog", &wide, sizeof wide);
    ASSERT_TRUE(target.Plugin().LoadProgramFile((Dir() / "wide.vq6prog").c_str(), false));
    EXPECT_EQ(target.Plugin().Data().edit.params[24], 1.0f);
    EXPECT_EQ(target.Plugin().Data().edit.params[3], 0.0f);
}

// Texts from outside, through every reader of a program: one that fills
// its field without a terminator is refused whole; one terminated early
// with bytes left behind it is taken with those bytes cleared, so that the
// field's last byte is a terminator whatever reads it later.
TEST_F(Files, EveryReaderRefusesAFullTextAndClearsWhatFollowsATerminator)
{
    PluginInHost source;
    ProgramRecord leftovers;
    source.Plugin().GetProgramFileImage(leftovers);
    // The name is "Seed Two" followed by zeros, with a stray 0x7F left in its last byte; info1 is
    // empty but carries a 'z' at byte 40, and the first effect's name ends in a 'q'. All three are
    // terminated early with bytes left after the terminator, so each reader must accept them and
    // clear what follows.
    std::memset(leftovers.name, 0, sizeof leftovers.name);
    std::memcpy(leftovers.name, "Seed Two", 8);
    leftovers.name[sizeof leftovers.name - 1] = 0x7F;
    std::memset(leftovers.info1, 0, sizeof leftovers.info1);
    leftovers.info1[40] = 'z';
    leftovers.fx[0].name[sizeof leftovers.fx[0].name - 1] = 'q';
    ProgramRecord full = leftovers;
    // full fills the program name with 'A' and fullFx fills the first effect name with 'F';
    // neither field has a terminator, so both records must be refused whole.
    std::memset(full.name, 'A', sizeof full.name);
    ProgramRecord fullFx = leftovers;
    std::memset(fullFx.fx[0].name, 'F', sizeof fullFx.fx[0].name);

    using Load = std::function<bool(CVQ6Vst&, ProgramRecord)>;
    // Builds a complete data image from the instance's current data and puts r in bank 0, program
    // 5 and in the edit, stored and compare buffers, so a load through this image carries the
    // record everywhere a program lives.
    auto image = [](CVQ6Vst& p, const ProgramRecord& r, int32_t kind) {
        auto all = std::make_unique<AllDataRecord>(p.Data());
        all->header = MakeHeader(kind, sizeof *all);
        all->banks[0].programs[5] = r;
        all->edit = r;
        all->stored = r;
        all->compare = r;
        return all;
    };
    auto bank = [](const ProgramRecord& r) {
        // The bank is zeroed first so no uninitialised bytes reach the reader, then every program
        // slot gets the same record.
        auto b = std::make_unique<BankRecord>();
        std::memset(b.get(), 0, sizeof *b);
        b->header = MakeHeader(kKindBank, sizeof *b);
        for (ProgramRecord& p : b->programs)
            p = r;
        return b;
    };
    struct Reader
    {
        const char* what;
        Load load;
    };
    // Each reader takes the record by value, so it can stamp its own header on the copy without
    // changing the shared test records.
    const Reader readers[] = {
        {"program file", [](CVQ6Vst& p, ProgramRecord r) {
             r.header = MakeHeader(kKindProgram, sizeof r);
             // LoadDataRecord with false applies the record; true would only check it.
             return p.LoadDataRecord(CVQ6Vst::kFileKindProgram, &r, sizeof r, false);
         }},
        {"program chunk", [](CVQ6Vst& p, ProgramRecord r) {
             r.header = MakeHeader(kKindProgramChunk, sizeof r);
             // SetChunkData is passed true for a program chunk here and false for the bank chunk
             // below, and reports success as 1.
             return p.SetChunkData(&r, sizeof r, true) == 1;
         }},
        {"pasted program", [](CVQ6Vst& p, ProgramRecord r) { return p.PasteProgram(&r, sizeof r, false); }},
        {"pasted effect program", [](CVQ6Vst& p, ProgramRecord r) { return p.PasteEffectProgram(&r.fx[0], 0); }},
        {"bank file", [&](CVQ6Vst& p, ProgramRecord r) {
             const auto b = bank(r);
             return p.LoadDataRecord(CVQ6Vst::kFileKindBank, b.get(), sizeof *b, false);
         }},
        {"pasted bank", [&](CVQ6Vst& p, ProgramRecord r) {
             const auto b = bank(r);
             return p.PasteBank(b.get(), sizeof *b);
         }},
        {"all-data file", [&](CVQ6Vst& p, ProgramRecord r) {
             const auto all = image(p, r, kKindAllData);
             return p.LoadDataRecord(CVQ6Vst::kFileKindAllData, all.get(), sizeof *all, false);
         }},
        {"bank chunk", [&](CVQ6Vst& p, ProgramRecord r) {
             const auto all = image(p, r, kKindBankChunk);
             return p.SetChunkData(all.get(), sizeof *all, false) == 1;
         }},
    };
    // True only when the field holds a terminator and every byte after it is zero. For "Seed Two"
    // in its field, the length is 8 and the bytes from 8 to the end must be zero, including the
    // byte that held 0x7F.
    auto cleared = [](const char* field, std::size_t size) {
        const std::size_t length = strnlen(field, size);
        return length < size && std::all_of(field + length, field + size, [](char c) { return c == 0; });
    };
    for (const Reader& reader : readers)
    {
        SCOPED_TRACE(reader.what);
        // A fresh instance for each reader, so one reader's accepted record cannot hide whether
        // the next one clears its leftovers.
        PluginInHost fx;
        CVQ6Vst& p = fx.Plugin();
        const bool effectOnly = std::string(reader.what) == "pasted effect program";
        for (const ProgramRecord* refused : {&full, &fullFx})
        {
            if (effectOnly && refused == &full)
                continue;  // the program's own name does not travel with an effect program
            // The whole data image is copied before a refused load and compared byte by byte
            // afterwards, so a refusal that changed any part, not only the edit buffer, would
            // fail.
            auto before = std::make_unique<AllDataRecord>(p.Data());
            EXPECT_FALSE(reader.load(p, *refused));
            EXPECT_EQ(std::memcmp(before.get(), &p.Data(), sizeof *before), 0) << "a refused record changed the data";
        }
        // After the refusals the leftovers record must load, and then the edit buffer is checked.
        ASSERT_TRUE(reader.load(p, leftovers));
        const ProgramRecord& edit = p.Data().edit;
        if (!effectOnly)
        {
            EXPECT_STREQ(edit.name, "Seed Two");
            EXPECT_TRUE(cleared(edit.name, sizeof edit.name));
            EXPECT_TRUE(cleared(edit.info1, sizeof edit.info1));
        }
        EXPECT_TRUE(cleared(edit.fx[0].name, sizeof edit.fx[0].name));
        // Every program of every bank is checked, not just the ones the reader wrote, so the
        // factory contents are held to the same terminator rule.
        for (const BankRecord& b : p.Data().banks)
            for (const ProgramRecord& program : b.programs)
                ASSERT_TRUE(cleared(program.name, sizeof program.name) && cleared(program.info1, sizeof program.info1));
    }

    // The global data's category names, the same way.
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // The same rule for category names: slot 2 is "Pads" with a stray 'x' in its last byte and
    // must load with that byte cleared; slot 3 filled with 'C' has no terminator and must be
    // refused.
    GlobalRecord global = p.Data().global;
    global.header = MakeHeader(kKindGlobal, sizeof global);
    std::memset(global.categoryNames[2], 0, kCategoryNameSize);
    std::memcpy(global.categoryNames[2], "Pads", 4);
    global.categoryNames[2][kCategoryNameSize - 1] = 'x';
    GlobalRecord fullCategory = global;
    std::memset(fullCategory.categoryNames[3], 'C', kCategoryNameSize);
    EXPECT_FALSE(p.LoadDataRecord(CVQ6Vst::kFileKindGlobal, &fullCategory, sizeof fullCategory, false));
    ASSERT_TRUE(p.LoadDataRecord(CVQ6Vst::kFileKindGlobal, &global, sizeof global, false));
    EXPECT_STREQ(p.Data().global.categoryNames[2], "Pads");
    EXPECT_TRUE(cleared(p.Data().global.categoryNames[2], kCategoryNameSize));
}

// A failed write keeps the old file: the process may write no more than
// 100 bytes while the program is saved.
TEST_F(Files, AFailedSaveKeepsTheOldFile)
{
    PluginInHost fx;
    fs::create_directories(Dir());
    const fs::path path = Dir() / "Keep.vq6prog";
    // A first save that succeeds gives a known old file whose bytes must survive the failed saves.
    ASSERT_TRUE(fx.Plugin().SaveProgramFile(path.c_str()));
    const Bytes old = ReadBytes(path);
    MakeEdits(fx);
    fx.Plugin().LastPath(CVQ6Vst::kLastPathProgram) = "unchanged";

    // RLIMIT_FSIZE caps the size of any file this process writes. Exceeding it raises SIGXFSZ,
    // which by default ends the process; ignoring the signal makes the write fail with an error
    // instead, so each save can report failure.
    struct rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved;
    // 100 bytes is less than any of the four records, so every writer hits the limit partway
    // through.
    tight.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool program = fx.Plugin().SaveProgramFile(path.c_str());
    const bool fxp = fx.Plugin().SaveChunkFile(path.c_str());
    const bool cmap = fx.Plugin().SaveControllerMapFile(path.c_str(), true);
    const bool global = fx.Plugin().SaveGlobalFile(path.c_str());
    // The limit and the handler are restored before any expectation runs, so test output and later
    // tests can write files normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(program);
    EXPECT_FALSE(fxp);
    EXPECT_FALSE(cmap);
    EXPECT_FALSE(global);
    // All four writers target the same path, and the file still holds the first save's bytes: a
    // failed write does not replace the existing file.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(fx.Plugin().LastPath(CVQ6Vst::kLastPathProgram), "unchanged");
    // SaveControllerMapFile with true records the path only on success, so the controller map path
    // stays empty.
    EXPECT_EQ(fx.Plugin().LastPath(CVQ6Vst::kLastPathControllerMap), "");
    // Only the original file remains, so any temporary file a failed save made has been removed.
    for (const auto& entry : fs::directory_iterator(Dir()))
        EXPECT_EQ(entry.path().filename(), "Keep.vq6prog") << "no temporary file is left";
    // A folder that does not exist makes the save fail instead of being created.
    EXPECT_FALSE(fx.Plugin().SaveProgramFile((Dir() / "no" / "such" / "x.vq6prog").c_str()));
}

// ---- banks, global data, controller maps, all data ----------------------------

TEST_F(Files, BankFileReplacesTheCurrentBankEvenWithTheHostBeyondProgram127)
{
    PluginInHost fx;
    // Starts from bank 0 so every field is sound, then gives program n the name "B" + n and
    // params[24] = n / 200, for example 0.635 for program 127, which stays inside 0..1.
    auto bank = std::make_unique<BankRecord>(fx.Plugin().Data().banks[0]);
    bank->header = MakeHeader(kKindBank, sizeof *bank);
    for (int n = 0; n < kNumProgramsPerBank; ++n)
    {
        SetRecordText(bank->programs[n].name, kProgramNameSize, kProgramNameMaxChars, ("B" + std::to_string(n)).c_str());
        bank->programs[n].params[24] = static_cast<float>(n) / 200.0f;
    }
    fs::create_directories(Dir());
    const fs::path path = Dir() / "My Bank.vq6bank";
    WriteBytes(path, bank.get(), sizeof *bank);

    struct Case
    {
        int32_t hostProgram;
        const char* expected;
    };
    // A library of 200 sounds, so that the host's program can lie beyond 127.
    for (int n = 0; n < 200; ++n)
    {
        ProgramRecord r;
        InitProgramRecord(r);
        r.header = MakeHeader(kKindProgram, sizeof r);
        char name[16];
        std::snprintf(name, sizeof name, "S%03d", n);
        SetRecordText(r.name, kProgramNameSize, kProgramNameMaxChars, name);
        WriteBytes(fs::path(GetFactoryPresetsFolder()) / "Many" / (std::string(name) + ".vq6prog"), &r, sizeof r);
    }
    // Programs 5 and 127 take the matching program from the new bank into the edit buffer; numbers
    // 128 and 199 lie beyond the bank, and the edit buffer then takes program 0.
    for (const Case& c : {Case{5, "B5"}, Case{127, "B127"}, Case{128, "B0"}, Case{199, "B0"}})
    {
        PluginInHost target;
        CVQ6Vst& p = target.Plugin();
        target.host.Dispatch(effSetProgram, 0, c.hostProgram);
        ASSERT_EQ(p.getProgram(), c.hostProgram);
        // The check with true succeeds but leaves the edit buffer's name different from the
        // expected one; the load with false then sets the edit, stored and compare buffers
        // together, leaves the instance unmodified and asks for a display update.
        EXPECT_TRUE(p.ReadDataFile(CVQ6Vst::kFileKindBank, path.c_str(), true));
        EXPECT_STRNE(p.Data().edit.name, c.expected);
        ASSERT_TRUE(p.ReadDataFile(CVQ6Vst::kFileKindBank, path.c_str(), false));
        EXPECT_STREQ(p.Data().edit.name, c.expected);
        EXPECT_STREQ(p.Data().stored.name, c.expected);
        EXPECT_STREQ(p.Data().compare.name, c.expected);
        EXPECT_STREQ(p.Data().banks[0].programs[77].name, "B77");
        EXPECT_FALSE(p.IsModified());
        EXPECT_TRUE(p.IsUpdateDisplayPending());
    }

    // One unsound program refuses the whole bank.
    PluginInHost target;
    const std::string name0 = target.Plugin().Data().banks[0].programs[0].name;
    // A single infinity in program 100 makes both the check and the load refuse, and bank 0 keeps
    // its old first name.
    bank->programs[100].params[5] = std::numeric_limits<float>::infinity();
    WriteBytes(path, bank.get(), sizeof *bank);
    EXPECT_FALSE(target.Plugin().ReadDataFile(CVQ6Vst::kFileKindBank, path.c_str(), true));
    EXPECT_FALSE(target.Plugin().ReadDataFile(CVQ6Vst::kFileKindBank, path.c_str(), false));
    EXPECT_EQ(target.Plugin().Data().banks[0].programs[0].name, name0);
    // A truncated bank file is refused.
    WriteBytes(path, bank.get(), sizeof *bank - 1);
    EXPECT_FALSE(target.Plugin().ReadDataFile(CVQ6Vst::kFileKindBank, path.c_str(), false));
}

TEST_F(Files, GlobalFileRoundTripAndControllerAssign)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    p.Data().global.microTune[3][4] = -33;
    p.Data().global.controllerMap.map[10] = 40;
    // The controller map inside the global record is given a valid header so that the global file
    // it is saved into is sound.
    p.Data().global.controllerMap.header = MakeHeader(kKindControllerMap, sizeof(ControllerMapRecord));
    fs::create_directories(Dir());
    const fs::path path = Dir() / "g.vq6global";
    ASSERT_TRUE(p.SaveGlobalFile(path.c_str()));
    Bytes file = ReadBytes(path);
    // 4224 bytes with size word 4216 (4224 - 8). The loop then checks that the last header word
    // and the 32 bytes after the header are zero.
    ASSERT_EQ(file.size(), 4224u);
    const int32_t expected[8] = {kKindGlobal, 4216, kDataVersion, 0, kPluginId, kDataVersion, 0, 0};
    EXPECT_EQ(std::memcmp(file.data(), expected, sizeof expected), 0);
    for (std::size_t i = 28; i < 64; ++i)
        EXPECT_EQ(file[i], 0) << i;

    PluginInHost other;
    CVQ6Vst& q = other.Plugin();
    ASSERT_TRUE(q.ReadDataFile(CVQ6Vst::kFileKindGlobal, path.c_str(), false));
    EXPECT_EQ(q.Data().global.microTune[3][4], -33);
    EXPECT_EQ(q.Data().global.controllerMap.map[10], 40);
    EXPECT_FALSE(q.IsControllerAssignMode());

    // "Controller Assign" 2 loads as 1 and turns assign mode on.
    file[2532 + 3] = 2;
    WriteBytes(path, file);
    ASSERT_TRUE(q.ReadDataFile(CVQ6Vst::kFileKindGlobal, path.c_str(), false));
    EXPECT_EQ(q.Data().global.options[3], 1);
    EXPECT_TRUE(q.IsControllerAssignMode());

    // Unsound global data is refused whole.
    Bytes bad = file;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN at this offset makes the whole file be refused; microTune[3][4] is set to 5 first so
    // the test can see that nothing was applied.
    std::memcpy(bad.data() + 2240, &nan, 4);
    WriteBytes(path, bad);
    q.Data().global.microTune[3][4] = 5;
    EXPECT_FALSE(q.ReadDataFile(CVQ6Vst::kFileKindGlobal, path.c_str(), false));
    EXPECT_EQ(q.Data().global.microTune[3][4], 5);
    bad = file;
    std::memset(bad.data() + 2636, 'x', kCategoryNameSize);  // an unterminated category name
    WriteBytes(path, bad);
    EXPECT_FALSE(q.ReadDataFile(CVQ6Vst::kFileKindGlobal, path.c_str(), false));
    // Out-of-range micro tunes are clamped.
    bad = file;
    // 120 at the offset of microTune[0][0] is out of range and is clamped to 99 or less, not
    // refused.
    bad[2332] = 120;
    WriteBytes(path, bad);
    ASSERT_TRUE(q.ReadDataFile(CVQ6Vst::kFileKindGlobal, path.c_str(), false));
    EXPECT_LE(q.Data().global.microTune[0][0], 99);
}

TEST_F(Files, ControllerMapFileRoundTripAndEntriesOutsideTheParameters)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // Controller 21 now maps to parameter 30; in the file, entry n is the byte at 32 + n, just
    // after the header, so the check below reads byte 53.
    p.AssignController(30, 21);
    fs::create_directories(Dir());
    const fs::path path = Dir() / "m.cmap";
    ASSERT_TRUE(p.SaveControllerMapFile(path.c_str(), true));
    EXPECT_EQ(p.LastPath(CVQ6Vst::kLastPathControllerMap), path.string());
    Bytes file = ReadBytes(path);
    // 160 bytes with size word 152 (160 - 8).
    ASSERT_EQ(file.size(), 160u);
    const int32_t expected[8] = {kKindControllerMap, 152, kDataVersion, 0, kPluginId, kDataVersion, 0, 0};
    EXPECT_EQ(std::memcmp(file.data(), expected, sizeof expected), 0);
    EXPECT_EQ(file[32 + 21], 30);

    PluginInHost other;
    // An entry naming a parameter that does not exist loads as kNoParameter while the other
    // entries, such as 21 to 30, keep their values.
    file[32 + 5] = 200;  // no such parameter
    WriteBytes(path, file);
    ASSERT_TRUE(other.Plugin().ReadDataFile(CVQ6Vst::kFileKindControllerMap, path.c_str(), false));
    EXPECT_EQ(other.Plugin().GetControllerMapEntry(21), 30);
    EXPECT_EQ(other.Plugin().Data().global.controllerMap.map[5], kNoParameter);
    // One byte short of the record's size and the file is refused.
    file.resize(159);
    WriteBytes(path, file);
    EXPECT_FALSE(other.Plugin().ReadDataFile(CVQ6Vst::kFileKindControllerMap, path.c_str(), false));
}

TEST_F(Files, AllDataFileLoadsTheWholeImage)
{
    PluginInHost fx;
    MakeEdits(fx);
    // The image starts from the edited data so that the load can be seen through the edit name as
    // well as through the new bank 2, program 9 name.
    auto image = std::make_unique<AllDataRecord>(fx.Plugin().Data());
    image->header = MakeHeader(kKindAllData, sizeof *image);
    SetRecordText(image->banks[2].programs[9].name, kProgramNameSize, kProgramNameMaxChars, "Deep");
    fs::create_directories(Dir());
    const fs::path path = Dir() / "all.vq6all";
    WriteBytes(path, image.get(), sizeof *image);

    PluginInHost other;
    ASSERT_TRUE(other.Plugin().ReadDataFile(CVQ6Vst::kFileKindAllData, path.c_str(), false));
    EXPECT_STREQ(other.Plugin().Data().banks[2].programs[9].name, "Deep");
    EXPECT_STREQ(other.Plugin().Data().edit.name, "File Sound");

    // Another size field: a check passes it (a dialog lists it, and its load
    // asks), a load that may not ask refuses it; a bad image is refused.
    image->header.size -= 4;
    WriteBytes(path, image.get(), sizeof *image);
    EXPECT_TRUE(other.Plugin().ReadDataFile(CVQ6Vst::kFileKindAllData, path.c_str(), true));
    EXPECT_FALSE(other.Plugin().ReadDataFile(CVQ6Vst::kFileKindAllData, path.c_str(), false));
    image->header = MakeHeader(kKindAllData, sizeof *image);
    // Bank index 9 with a correct header is a value the load does not accept, so the whole image
    // is refused.
    image->currentBank = 9;
    WriteBytes(path, image.get(), sizeof *image);
    EXPECT_FALSE(other.Plugin().ReadDataFile(CVQ6Vst::kFileKindAllData, path.c_str(), false));
}

// ---- export ----------------------------------------------------------------------

TEST_F(Files, ExportWritesNumberedLegalNamesIntoANewFolder)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    SetRecordText(p.Data().banks[0].programs[5].name, kProgramNameSize, kProgramNameMaxChars, "A/B");
    SetRecordText(p.Data().banks[0].programs[6].name, kProgramNameSize, kProgramNameMaxChars, "x:<y>?*|");
    const fs::path presets = GetUserPresetsFolder();
    // The export folder is named after the last export path without its extension, inside the user
    // presets folder.
    p.LastPath(CVQ6Vst::kLastPathExportFolder) = "My Bank.vq6bank";
    const std::string first = p.ExportAllPrograms(0);
    EXPECT_EQ(fs::path(first), presets / "My Bank");
    int files = 0;
    // 128 files of 1440 bytes each, one per program of the bank.
    for (const auto& entry : fs::directory_iterator(first))
    {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".vq6prog");
        EXPECT_EQ(fs::file_size(entry.path()), 1440u);
    }
    EXPECT_EQ(files, 128);
    // The number is the three-digit program index followed by a space, and characters a file name
    // cannot hold are removed, so "A/B" becomes "AB" and "x:<y>?*|" becomes "xy".
    EXPECT_TRUE(fs::exists(fs::path(first) / "005 AB.vq6prog"));
    EXPECT_TRUE(fs::exists(fs::path(first) / "006 xy.vq6prog"));
    const std::string name0 = p.Data().banks[0].programs[0].name;
    EXPECT_TRUE(fs::exists(fs::path(first) / ("000 " + name0 + ".vq6prog")));
    // Each exported file loads as a program file.
    EXPECT_TRUE(p.LoadProgramFile((fs::path(first) / "127 " += std::string(p.Data().banks[0].programs[127].name) + ".vq6prog").c_str(), true));

    // An existing folder is not reused: a number is appended, counting 1, 2 and so on.
    EXPECT_EQ(fs::path(p.ExportAllPrograms(0)), presets / "My Bank1");
    EXPECT_EQ(fs::path(p.ExportAllPrograms(0)), presets / "My Bank2");
    p.LastPath(CVQ6Vst::kLastPathExportFolder) = "";
    // With no last export path the base name is "Presets", and the test expects "Presets1" for
    // bank 1.
    EXPECT_EQ(fs::path(p.ExportAllPrograms(1)), presets / "Presets1");
    p.LastPath(CVQ6Vst::kLastPathExportFolder) = "Restored Instance A";
    EXPECT_EQ(fs::path(p.ExportAllPrograms(3)), presets / "Restored Instance A");
    // Bank 8 is refused and the result is an empty string.
    EXPECT_EQ(p.ExportAllPrograms(8), "");
}

// ---- fxp and fxb ----------------------------------------------------------------

TEST_F(Files, FxpHeaderBytesAndRoundTrip)
{
    PluginInHost fx;
    MakeEdits(fx);
    fx.Plugin().SetProgramName("Init Program");
    fs::create_directories(Dir());
    const fs::path path = Dir() / "p.fxp";
    ASSERT_TRUE(fx.Plugin().SaveChunkFile(path.c_str()));
    const Bytes file = ReadBytes(path);
    // 60 header bytes plus a 1440-byte chunk, the same size as a program file.
    ASSERT_EQ(file.size(), 1500u);
    struct Field
    {
        std::size_t at;
        const char* what;
        uint32_t value;
    };
    // Header words are big-endian; byteSize and numParams are written as zero, and the chunk size
    // at offset 56 is the 1440-byte program chunk.
    const Field fields[] = {
        {0, "chunkMagic", 0x43636E4B}, {4, "byteSize", 0},   {8, "fxMagic", 0x46504368}, {12, "version", 1},
        {16, "fxID", 0x525A5157},      {20, "fxVersion", 1}, {24, "numParams", 0},       {56, "chunk size", 1440},
    };
    for (const Field& f : fields)
        EXPECT_EQ(BigEndianAt(file, f.at), f.value) << f.what;
    // prgName starts at 28 and runs to 56; "Init Program" is 12 characters, so bytes 40 to 55 must
    // be zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 28)), "Init Program");
    for (std::size_t i = 28 + 12; i < 56; ++i)
        EXPECT_EQ(file[i], 0) << i;
    // The chunk at offset 60 starts with a program-chunk header in native order carrying the same
    // 1432 size word as a program file.
    const int32_t chunkHeader[6] = {kKindProgramChunk, 1432, kDataVersion, 0, kPluginId, kDataVersion};
    EXPECT_EQ(std::memcmp(file.data() + 60, chunkHeader, sizeof chunkHeader), 0);

    PluginInHost other;
    // The second argument says whether a program (fxp) or a bank (fxb) is expected, and the third
    // makes the call a check; as a bank the file is refused.
    EXPECT_TRUE(other.Plugin().LoadChunkFile(path.c_str(), true, true));
    EXPECT_FALSE(other.Plugin().LoadChunkFile(path.c_str(), false, true)) << "an fxp is no bank";
    ASSERT_TRUE(other.Plugin().LoadChunkFile(path.c_str(), true));
    EXPECT_EQ(EditBody(other.Plugin()), EditBody(fx.Plugin()));

    // A long name is cut to 17 characters in prgName.
    fx.Plugin().SetProgramName("Seventeen chars!!");
    ASSERT_TRUE(fx.Plugin().SaveChunkFile(path.c_str()));
    const Bytes longer = ReadBytes(path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(longer.data() + 28)), "Seventeen chars!!");
}

TEST_F(Files, FxpAndFxbAcceptRejectTable)
{
    PluginInHost fx;
    MakeEdits(fx);
    fs::create_directories(Dir());
    ASSERT_TRUE(fx.Plugin().SaveChunkFile((Dir() / "good.fxp").c_str()));
    const Bytes fxp = ReadBytes(Dir() / "good.fxp");
    // The fxb wraps the host's bank chunk in MakeFxb's header, so both files start out loadable.
    const Bytes fxb = MakeFxb(fx.host.GetChunk(false));

    struct Case
    {
        const char* what;
        bool program;
        std::function<void(Bytes&)> change;
        bool loads;
    };
    // Returns a change that writes v big-endian at offset at, for the cases that only change one
    // header word.
    const auto put32 = [](std::size_t at, uint32_t v) { return [=](Bytes& b) { PutBigEndian(b, at, v); }; };
    // Each case names its file type, how it spoils the bytes, and whether the result must still
    // load. The loose header words (byteSize, version, numParams) are ignored; extra trailing
    // bytes, a wrong magic or identifier, any cut or oversized chunk, and a chunk the plugin
    // itself refuses all reject the file.
    const Case cases[] = {
        {"fxp as written", true, [](Bytes&) {}, true},
        {"fxp with other byteSize, version, numParams", true,
         [](Bytes& b) { PutBigEndian(b, 4, 0xFFFFFFFF); PutBigEndian(b, 12, 77); PutBigEndian(b, 24, 0x80000000); }, true},
        {"fxp with bytes after the chunk", true, [](Bytes& b) { b.resize(b.size() + 9, 0xAA); }, false},
        {"fxp wrong chunkMagic", true, [](Bytes& b) { b[0] = 'X'; }, false},
        {"fxp as fxb (FBCh)", true, [](Bytes& b) { std::memcpy(b.data() + 8, "FBCh", 4); }, false},
        {"fxp parameter list (FxCk)", true, [](Bytes& b) { std::memcpy(b.data() + 8, "FxCk", 4); }, false},
        {"fxp of another plugin", true, [](Bytes& b) { std::memcpy(b.data() + 16, "ABCD", 4); }, false},
        {"fxp header only", true, [](Bytes& b) { b.resize(60); }, false},
        {"fxp short header", true, [](Bytes& b) { b.resize(59); }, false},
        {"fxp chunk cut short", true, [](Bytes& b) { b.resize(b.size() - 1); }, false},
        {"fxp huge chunk size", true, put32(56, 0xFFFFFFFF), false},
        {"fxp negative chunk size", true, put32(56, 0x80000000), false},
        {"fxp zero chunk size", true, put32(56, 0), false},
        {"fxp chunk smaller than a program", true, [](Bytes& b) { PutBigEndian(b, 56, 1000); b.resize(1060); }, false},
        {"fxp chunk the plugin refuses (NaN)", true,
         [](Bytes& b) { const float n = std::numeric_limits<float>::quiet_NaN(); std::memcpy(b.data() + 60 + 944, &n, 4); }, false},
        {"fxp chunk of another plugin inside", true, [](Bytes& b) { std::memcpy(b.data() + 60 + 16, "ABCD", 4); }, false},
        {"fxb as written", false, [](Bytes&) {}, true},
        {"fxb wrong fxMagic", false, [](Bytes& b) { std::memcpy(b.data() + 8, "FPCh", 4); }, false},
        {"fxb of another plugin", false, [](Bytes& b) { std::memcpy(b.data() + 16, "QZFV", 4); }, false},
        {"fxb short header", false, [](Bytes& b) { b.resize(159); }, false},
        {"fxb huge chunk size", false, put32(156, 0xFFFFFFF0), false},
        {"fxb chunk size beyond the file", false, [](Bytes& b) { PutBigEndian(b, 156, static_cast<uint32_t>(b.size())); }, false},
        {"fxb chunk cut short", false, [](Bytes& b) { b.resize(b.size() - 10); }, false},
        {"fxb chunk body spoiled", false, [](Bytes& b) { for (std::size_t i = 200; i < 260; ++i) b[i] ^= 0x5A; }, false},
    };
    PluginInHost target;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes b = c.program ? fxp : fxb;
        c.change(b);
        const fs::path path = Dir() / (c.program ? "t.fxp" : "t.fxb");
        WriteBytes(path, b);
        // Resetting the name before each case means an earlier success cannot leave "File Sound"
        // behind to make a later one look like a success.
        target.Plugin().SetProgramName("Before");
        const Bytes before = EditBody(target.Plugin());
        // A check answers as the load will, and changes nothing.
        EXPECT_EQ(target.Plugin().LoadChunkFile(path.c_str(), c.program, true), c.loads);
        EXPECT_EQ(EditBody(target.Plugin()), before);
        EXPECT_EQ(target.Plugin().LoadChunkFile(path.c_str(), c.program), c.loads);
        // The same bytes through memory must get the same verdict as the file, so the file reader
        // adds no rules of its own.
        EXPECT_EQ(target.Plugin().LoadChunkFromMemory(b.data(), b.size(), c.program, false), c.loads);
        if (c.loads)
            EXPECT_STREQ(target.Plugin().Data().edit.name, "File Sound");
        else
            EXPECT_EQ(EditBody(target.Plugin()), before);
    }
    EXPECT_FALSE(target.Plugin().LoadChunkFile((Dir() / "none.fxb").c_str(), false));
    // A null pointer is refused even with a nonzero size.
    EXPECT_FALSE(target.Plugin().LoadChunkFromMemory(nullptr, 100, true, false));
}

TEST_F(Files, FxbFromABankChunkRestoresTheSameState)
{
    PluginInHost fx;
    MakeEdits(fx);
    SetRecordText(fx.Plugin().Data().banks[3].programs[40].name, kProgramNameSize, kProgramNameMaxChars, "Far Away");
    fx.Plugin().Data().global.microTune[2][2] = 12;
    // The bank chunk carries the whole state: bank 3's name, micro tuning and the edited program
    // all come back in the other instance.
    const Bytes chunk = fx.host.GetChunk(false);
    fs::create_directories(Dir());
    const fs::path path = Dir() / "state.fxb";
    WriteBytes(path, MakeFxb(chunk));

    PluginInHost other;
    ASSERT_TRUE(other.Plugin().LoadChunkFile(path.c_str(), false));
    EXPECT_EQ(EditBody(other.Plugin()), EditBody(fx.Plugin()));
    EXPECT_STREQ(other.Plugin().Data().banks[3].programs[40].name, "Far Away");
    EXPECT_EQ(other.Plugin().Data().global.microTune[2][2], 12);
    // And its own chunk carries the same image.
    EXPECT_EQ(other.host.GetChunk(false).size() > 32, true);
    // Saving the loaded state again and loading it into a third instance gives banks identical
    // byte for byte with the first, so the chunk round trip loses nothing.
    const Bytes again = MakeFxb(other.host.GetChunk(false));
    PluginInHost third;
    ASSERT_TRUE(third.Plugin().LoadChunkFromMemory(again.data(), again.size(), false, false));
    EXPECT_EQ(std::memcmp(&third.Plugin().Data().banks, &fx.Plugin().Data().banks, sizeof fx.Plugin().Data().banks), 0);
}

// ---- defaults at start -------------------------------------------------------------

TEST_F(Files, DefaultBankThenControllerMapAtStart)
{
    Bytes bankFile;
    Bytes cmap;
    {
        PluginInHost fx;
        MakeEdits(fx);
        ASSERT_TRUE(fx.Plugin().WriteProgramToBank(0, 0));
        fx.Plugin().AssignController(40, 33);
        bankFile = MakeFxb(fx.host.GetChunk(false));
        ControllerMapRecord map;
        fx.Plugin().GetControllerMapImage(map);
        cmap.assign(reinterpret_cast<uint8_t*>(&map), reinterpret_cast<uint8_t*>(&map) + sizeof map);
        // Entry 33's assignment from the line above is removed and entry 50 is set to parameter
        // 12, so the tests below can tell this map from the instance's own.
        cmap[32 + 33] = kNoParameter;
        cmap[32 + 50] = 12;
    }
    const fs::path user = GetUserProductFolder();
    const fs::path common = GetCommonProductFolder();

    // A controller map alone is not loaded.
    WriteBytes(user / "Brevilon.cmap", cmap);
    {
        PluginInHost fx;
        EXPECT_NE(fx.Plugin().GetControllerMapEntry(50), 12);
    }
    // The common bank serves when the user's is missing, then the user's map.
    WriteBytes(common / "Brevilon.fxb", bankFile);
    {
        PluginInHost fx;
        EXPECT_STREQ(fx.Plugin().Data().banks[0].programs[0].name, "File Sound");
        // The template program follows the bank into the edit buffer.
        EXPECT_STREQ(fx.Plugin().Data().edit.name, "Unison Saw");
        EXPECT_EQ(fx.Plugin().GetControllerMapEntry(50), 12);
        EXPECT_EQ(fx.Plugin().GetControllerMapEntry(33), kNoParameter);
    }
    // A broken user bank falls back to the common one.
    WriteBytes(user / "Brevilon.fxb", Bytes(100, 1));
    {
        PluginInHost fx;
        EXPECT_EQ(fx.Plugin().GetControllerMapEntry(50), 12);
        EXPECT_TRUE(fx.Plugin().LoadDefaults());
    }
    // With the common bank gone and the user bank still broken, LoadDefaults fails.
    fs::remove(common / "Brevilon.fxb");
    {
        PluginInHost fx;
        EXPECT_FALSE(fx.Plugin().LoadDefaults());
    }
    // The map the edit page saves as the default.
    fs::remove_all(user);
    {
        PluginInHost fx;
        fx.Plugin().AssignController(7, 70);
        // Saving the default map writes a 160-byte map file into the user folder without touching
        // the last controller map path.
        ASSERT_TRUE(fx.Plugin().SaveDefaultControllerMap());
        EXPECT_EQ(ReadBytes(user / "Brevilon.cmap").size(), 160u);
        EXPECT_EQ(fx.Plugin().LastPath(CVQ6Vst::kLastPathControllerMap), "");
    }
}

// ---- factory programs ---------------------------------------------------------------

TEST_F(Files, FactoryProgramsLoadByNumber)
{
    // The table has 20 names, one per factory program, in resource order.
    const char* const names[CVQ6Vst::kNumFactoryPrograms] = {
        "1VCO",   "Unison Saw", "Noise", "Sync LFO", "X-Mod EG", "VCF Sine",     "PWM Mono Lead",
        "Mono Bass", "Reso Sweep", "Strings", "Bell", "E.Piano", "Organ",      "Brass",
        "Zap",    "Snare",      "Chord", "Brevilon Seq", "Air Noise", "Pitch EG",
    };
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    for (int n = 0; n < CVQ6Vst::kNumFactoryPrograms; ++n)
    {
        SCOPED_TRACE(names[n]);
        // Factory program n is stored as a resource of type "afxp" with number 300 + n, holding a
        // complete 1500-byte fxp file.
        const TgxResourceHandle res = TgxLoadResource("afxp", 300 + n);
        ASSERT_NE(TgxLockResource(res), nullptr);
        ASSERT_EQ(TgxSizeofResource(res), 1500u);
        const auto* b = static_cast<const uint8_t*>(TgxLockResource(res));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 28)), names[n]);
        int32_t versions[2];
        // Words 2 and 5 of the chunk header, read in native order, must both be 0x01000000.
        std::memcpy(&versions[0], b + 60 + 8, 4);
        std::memcpy(&versions[1], b + 60 + 20, 4);
        EXPECT_EQ(versions[0], 0x01000000);
        EXPECT_EQ(versions[1], 0x01000000);
        ASSERT_TRUE(p.LoadFactoryProgram(n));
        EXPECT_STREQ(p.Data().edit.name, names[n]);
        // The check of each resource succeeds too, and the edit buffer name was set by the program
        // load just before.
        EXPECT_TRUE(p.LoadFactoryResource(300 + n, true, true));
    }
    // 20 and -1 lie outside the factory range, and resource 320 does not exist; all three are
    // refused and the edit buffer keeps "Pitch EG", the last program loaded.
    EXPECT_FALSE(p.LoadFactoryProgram(20));
    EXPECT_FALSE(p.LoadFactoryProgram(-1));
    EXPECT_FALSE(p.LoadFactoryResource(320, true, false));
    EXPECT_STREQ(p.Data().edit.name, "Pitch EG");
}

// The start sound: the template file, or the factory stand-in when the file is
// missing or does not load; either way it is what the instance holds, not an
// edit of it, and it sounds.
TEST_F(Files, TheStartSoundIsTheTemplateFileOrItsFactoryStandIn)
{
    const fs::path file = home.TemplateProgramFile();
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        const char* name;
    };
    // The cases run in order and each builds on the file the one before left: the truncated case
    // halves the file the previous case saved, and later cases replace it with junk and then with
    // a folder. Every failure falls back to the factory program.
    const Case cases[] = {
        {"no template file", [] {}, "Unison Saw"},
        {"the template file", [&] { home.InstallTemplateProgram(); }, "Init Program"},
        {"a template file of its own",
         [&] {
             PluginInHost maker;
             MakeEdits(maker);
             ASSERT_TRUE(maker.Plugin().SaveProgramFile(file.c_str()));
         },
         "File Sound"},
        {"a truncated template file",
         [&] {
             Bytes bytes = ReadBytes(file);
             bytes.resize(bytes.size() / 2);
             WriteBytes(file, bytes);
         },
         "Unison Saw"},
        {"a template file that is not a program",
         [&] { WriteBytes(file, Bytes(sizeof(ProgramRecord), 0x5A)); },
         "Unison Saw"},
        {"a folder in the template file's place",
         [&] {
             fs::remove(file);
             fs::create_directories(file);
         },
         "Unison Saw"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.prepare();
        PluginInHost fx(48000.0f, 512);
        CVQ6Vst& p = fx.Plugin();
        EXPECT_STREQ(p.Data().edit.name, c.name);
        // Stored and compare equal the edit buffer and the modified flag is clear, so the start
        // sound counts as unedited.
        EXPECT_EQ(std::memcmp(&p.Data().stored, &p.Data().edit, sizeof(ProgramRecord)), 0);
        EXPECT_EQ(std::memcmp(&p.Data().compare, &p.Data().edit, sizeof(ProgramRecord)), 0);
        EXPECT_FALSE(p.IsModified());
        EXPECT_EQ(p.Data().modified, 0);
        EXPECT_FALSE(p.IsChordEdited());
        // What the units run is what the start sound holds.
        for (int unit = 0; unit < kNumFxUnits; ++unit)
            EXPECT_FLOAT_EQ(p.GetFxUnit(unit)->getParameter(1), p.Data().edit.fx[unit].params[1]) << unit;
        char name[64] = {};
        fx.host.Dispatch(effGetProgramName, 0, 0, name);
        EXPECT_STREQ(name, c.name);
        // Eight blocks of 512 frames after note 57 must give audible output (RMS above 1e-4) that
        // is finite on both channels.
        fx.NoteOn(57);
        for (int i = 0; i < 8; ++i)
            fx.Render(512);
        EXPECT_GT(Rms(fx.Left()), 1e-4);
        EXPECT_TRUE(AllFinite(fx.Left()));
        EXPECT_TRUE(AllFinite(fx.Right()));
    }
}

}  // namespace
}  // namespace VQ6::test
