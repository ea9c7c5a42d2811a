// The effect unit's programs and chunks: the record layouts, storing and
// writing programs, program and bank chunks with their checks and upgrades,
// and damaged or hostile chunks, which are refused or made safe and never
// change the unit when refused.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/effects/unit/fx_unit_kit.h"

namespace trov::z7163 {
namespace {

using test::BankOf;
using test::ChunkOf;
using test::EditorLog;
using test::UnitInHost;

// Exercises the effect unit's program and bank chunks through a unit placed in a test host.
// NoEffectProgram and SampleBank build records whose values a load should hand back unchanged, and
// tests compare them with what ChunkOf, BankOf, GetMidiSetting and getParameter report afterwards.
// Layout tests read fields at fixed byte offsets. Upgrade tests change only a version field and
// check what the load rewrites. The hostility tests take a Snapshot before a refused SetChunk and
// require an equal one after it, with the same modified flag, program number and no OnChunkLoadEnd
// call. Each test builds its own UnitInHost, so no state passes between them.
const int32_t kNoFx = FxTypeCode("nofx");
const int32_t kOverdrive = FxTypeCode("odw1");
const int32_t kEq = FxTypeCode("eq1 ");
// The upgrade test shows the unit accepting this version and rescaling parameter 15 from an index
// over 19 types to one over 21.
constexpr int32_t kOldVersion = 0x01010900;
// Parameter indices that every accepted program check resets to 0.5, as the upgrade test shows.
// NoEffectProgram already sets them to 0.5, so a load leaves them as they were.
constexpr int32_t kKinetraValues[] = {6, 18, 22, 26, 30};
// Values that are not numbers, used to damage records in the hostility tests.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A "No Effect" record whose values all survive the unit's parameter path
// unchanged: the switch on, sources on steps that MIDI does not drive,
// neutral Kinetra values, the variant 0 and the type index of 'nofx'.
FxProgram NoEffectProgram(const char* name, float seed)
{
    // Value-initialised so the name padding and every unused byte are zero, which the
    // byte-for-byte comparisons depend on.
    FxProgram p{};
    // Copying at most size - 1 bytes keeps the last byte zero from the initialiser, so the name
    // stays terminated and a longer one is cut short.
    std::strncpy(p.name, name, sizeof p.name - 1);
    p.typeCode = kNoFx;
    p.version = kFxVersion;
    for (int32_t i = 0; i < kFxNumParameters; ++i)
        p.params[i] = std::fmod(seed + 0.037f * float(i), 1.0f);
    p.params[0] = 0.0f;
    p.params[4] = 3.0f / 12.0f;
    for (int32_t k = 0; k < kFxNumSlots; ++k)
        p.params[16 + 4 * k] = float(k + 1) / 12.0f;
    for (const int32_t k : kKinetraValues)
        p.params[k] = 0.5f;
    p.params[13] = 0.0f;
    p.params[15] = 0.0f;
    return p;
}

// A bank chunk of the current version, with every part distinct.
FxBankChunk SampleBank()
{
    // Value-initialised, so the reserved words start at zero and compare equal after a load.
    FxBankChunk bank{};
    bank.global = FxDefaultGlobalBlock();
    // These CC bytes and the two receive switches differ from the defaults, which the layout test
    // reads as 1, 2, 0x90, 0x91 and 1, 1, 1, 0. A load that fell back to defaults would therefore
    // show up.
    bank.global.ccSlot[0] = 0x05;
    bank.global.ccSlot[1] = 0x87;
    bank.global.ccSlot[2] = 0x10;
    bank.global.ccSlot[3] = 0x7F;
    bank.global.receive[1] = 0;
    bank.global.receive[3] = 1;
    for (int32_t p = 0; p < kFxNumPrograms; ++p)
    {
        const std::string name = "Program " + std::to_string(p);
        bank.programs[p] = NoEffectProgram(name.c_str(), 0.01f * float(p));
        // Program p takes table entry p modulo kFxNumTypes while keeping the "No Effect" values.
        // ABankComesBackByteForByte expects the load to keep this combination as given.
        bank.programs[p].typeCode = FxTypeTable[p % kFxNumTypes].code;
    }
    // A current program other than 0 and a set modified flag, so the edit state can be told apart
    // from a fresh unit's.
    bank.currentProgram = 7;
    bank.modified = 1;
    bank.editBuffer = NoEffectProgram("Edited", 0.3f);
    bank.storedProgram = NoEffectProgram("Stored", 0.6f);
    return bank;
}

bool SameBytes(const void* a, const void* b, size_t size)
{
    // memcmp also compares padding bytes, which is why both builders zero-initialise their
    // records.
    return std::memcmp(a, b, size) == 0;
}

// ---- layouts -------------------------------------------------------------------

TEST(EffectChunks, ProgramChunkIsTheEditBufferIn296Bytes)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    // The bank size follows from 1024 bytes of global block, 128 programs of 296 bytes (37888),
    // four int32 words (16), the edit buffer (296) and the stored copy (296): 1024 + 37888 + 16 +
    // 296 + 296 = 39520.
    EXPECT_EQ(unit.GetChunkSize(true), 296);
    EXPECT_EQ(unit.GetChunkSize(false), 39520);
    unit.DoSetProgramName("Layout");
    unit.DoSetParameter(1, 0.25f, 0);

    const std::vector<uint8_t> chunk = ChunkOf(unit, true);
    ASSERT_EQ(chunk.size(), 296u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data())), "Layout");
    // The type code as a little-endian int32: 'nofx' is stored as "xfon".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data()) + 32, 4), "xfon");
    // Bytes 36 to 39 are the version field, which follows the 32-byte name and the 4-byte type
    // code.
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin() + 36, chunk.begin() + 40), (std::vector<uint8_t>{0, 0, 3, 2}));
    float dryWet = 0.0f;
    // Parameters start at byte 40, so parameter 1, set to 0.25 above, sits at byte 44.
    std::memcpy(&dryWet, chunk.data() + 40 + 4, 4);
    EXPECT_EQ(dryWet, 0.25f);
}

TEST(EffectChunks, BankChunkPlacesEveryPartAtItsOffset)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    unit.DoSetProgramName("Stored Three");
    ASSERT_TRUE(unit.WriteProgram(3));
    unit.DoSetParameter(1, 0.5f, 0);  // edited after storing: modified

    const std::vector<uint8_t> chunk = ChunkOf(unit, false);
    ASSERT_EQ(chunk.size(), 39520u);
    // Copying through memcpy reads an int32 at any offset without an unaligned access.
    auto int32At = [&](size_t offset) {
        int32_t v = 0;
        std::memcpy(&v, chunk.data() + offset, 4);
        return v;
    };
    auto textAt = [&](size_t offset) { return std::string(reinterpret_cast<const char*>(chunk.data()) + offset); };
    // Global block: magic 'glbl' and size 1016 little-endian, version, CC
    // bytes, receive switches, key focus.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data()), 4), "lblg");
    EXPECT_EQ(int32At(4), 1016);
    EXPECT_EQ(int32At(8), kFxVersion);
    // The CC bytes at 16 to 19 are the defaults, because this unit only renamed and wrote a
    // program.
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin() + 16, chunk.begin() + 20), (std::vector<uint8_t>{1, 2, 0x90, 0x91}));
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin() + 32, chunk.begin() + 36), (std::vector<uint8_t>{1, 1, 1, 0}));
    EXPECT_EQ(chunk[48], 0);
    // Programs from 1024 in steps of 296, then the edit state.
    EXPECT_EQ(textAt(1024 + 3 * 296), "Stored Three");
    // Program 4 was never written, so it keeps the initial name.
    EXPECT_EQ(textAt(1024 + 4 * 296), "Init Program");
    // The edit state starts at 38912, right after the 128 programs: current program 3, modified 1,
    // then two words that read zero.
    EXPECT_EQ(int32At(38912), 3);
    EXPECT_EQ(int32At(38916), 1);
    EXPECT_EQ(int32At(38920), 0);
    EXPECT_EQ(int32At(38924), 0);
    // The edit buffer at 38928 carries program 3's name, because the name was set before
    // WriteProgram and the later edit changed only parameter 1.
    EXPECT_EQ(textAt(38928), "Stored Three");
    float edited = 0.0f, stored = 0.0f;
    std::memcpy(&edited, chunk.data() + 38928 + 40 + 4, 4);
    // The stored copy follows at 39224, one record later. Its dry/wet is still the value from
    // before the edit.
    std::memcpy(&stored, chunk.data() + 39224 + 40 + 4, 4);
    EXPECT_EQ(edited, 0.5f);
    EXPECT_NE(stored, 0.5f);
}

// ---- storing and writing programs ------------------------------------------------

TEST(EffectPrograms, StoringTheCurrentProgramKeepsLiveValuesOnlyInTheStoredCopy)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    unit.DoSetProgram(3);
    // Source step 1/12 puts dry/wet under gate 1, so the note-on below drives the live value,
    // parameter 6, to 1.0.
    unit.DoSetParameter(4, 1.0f / 12.0f, 0);  // dry/wet modulated by gate 1
    unit.ProcessMidiMessage(0x90, 60, 100, 0);
    ASSERT_EQ(unit.getParameter(6), 1.0f);

    ASSERT_TRUE(unit.StoreProgram(3));
    // The bank record gets the unmodulated 0.5 for parameter 6, not the 1.0 the note produced. The
    // source setting itself goes into the record, as the last line checks.
    EXPECT_EQ(BankOf(unit).programs[3].params[6], 0.5f);
    EXPECT_EQ(unit.GetProgramParameter(3, 6), 1.0f);  // the stored copy of the current program
    EXPECT_EQ(unit.GetProgramParameter(3, 4), 1.0f / 12.0f);
    EXPECT_EQ(BankOf(unit).programs[3].params[4], 1.0f / 12.0f);
}

TEST(EffectPrograms, WriteProgramMakesThatProgramCurrentAndUnmodified)
{
    EditorLog editor;
    test::DspLog dsps;
    UnitInHost fx(test::RecordingParts(dsps, editor));
    CZ7163FxVst& unit = fx.Unit();
    unit.DoSetParameter(1, 0.4f, 0);
    ASSERT_TRUE(unit.IsModified());
    // Flushing and clearing first means only WriteProgram's display mark and editor calls are
    // counted below.
    unit.FlushDisplayChange();
    editor.calls.clear();

    ASSERT_TRUE(unit.WriteProgram(9));
    EXPECT_EQ(unit.getProgram(), 9);
    EXPECT_EQ(BankOf(unit).currentProgram, 9);
    EXPECT_FALSE(unit.IsModified());
    EXPECT_TRUE(unit.IsDisplayChangePending());
    EXPECT_EQ(editor.Count("OnProgramChanged"), 1);
    // The written program keeps the edited 0.4 both in the unit's stored copy and in the bank
    // record.
    EXPECT_EQ(unit.GetProgramParameter(9, 1), 0.4f);
    EXPECT_EQ(BankOf(unit).programs[9].params[1], 0.4f);
}

TEST(EffectPrograms, ProgramsOutsideTheBankAreNeverWritten)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    unit.DoSetProgramName("Stray");
    const std::vector<uint8_t> before = ChunkOf(unit, false);
    // -1 and 128 sit one step outside the 128 programs on each side, and the int32 extremes guard
    // against index arithmetic that wraps.
    for (const VstInt32 program : {-1, 128, INT_MIN, INT_MAX})
    {
        EXPECT_FALSE(unit.StoreProgram(program)) << program;
        EXPECT_FALSE(unit.WriteProgram(program)) << program;
        EXPECT_FALSE(unit.copyProgram(program)) << program;
    }
    // Comparing the whole bank chunk shows that none of the failed calls touched any record or the
    // edit state.
    EXPECT_EQ(ChunkOf(unit, false), before);
    // The entry point stores like StoreProgram.
    EXPECT_TRUE(unit.copyProgram(5));
    EXPECT_STREQ(BankOf(unit).programs[5].name, "Stray");
}

// ---- program chunks ----------------------------------------------------------------

struct ProgramUpgradeCase
{
    const char* name;
    int32_t version;
    float type;          // parameter 15 as stored
    bool accepted;
    float expectedType;  // parameter 15 after the check
};

TEST(EffectChunks, ProgramRecordsAreUpgradedOrRefusedByVersion)
{
    // Any positive version is accepted, even one above the current version, while 0 and negative
    // versions are refused. Only the old version rescales the type: 5/19 ≈ 0.263 becomes 5/21 ≈
    // 0.238.
    const ProgramUpgradeCase cases[] = {
        {"before 21 types: index / 19 becomes index / 21", kOldVersion, 5.0f / 19.0f, true, 5.0f / 21.0f},
        {"first layout of 21 types", 0x02000000, 5.0f / 21.0f, true, 5.0f / 21.0f},
        {"current", kFxVersion, 5.0f / 21.0f, true, 5.0f / 21.0f},
        {"a later version", 0x7FFFFFFF, 5.0f / 21.0f, true, 5.0f / 21.0f},
        {"version 0", 0, 5.0f / 21.0f, false, 0.0f},
        {"a negative version", -1, 5.0f / 21.0f, false, 0.0f},
        {"top bit set", INT_MIN, 5.0f / 21.0f, false, 0.0f},
    };
    UnitInHost fx;
    for (const ProgramUpgradeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxProgram p = NoEffectProgram("Upgrade", 0.2f);
        p.version = c.version;
        p.params[15] = c.type;
        // Setting these to 0.9 shows that every accepted check puts them back to 0.5, even at the
        // current version.
        for (const int32_t k : kKinetraValues)
            p.params[k] = 0.9f;
        // CheckProgramParam rewrites p in place, so the fields checked below are its own changes.
        ASSERT_EQ(fx.Unit().CheckProgramParam(p), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_NEAR(p.params[15], c.expectedType, 1e-6f);
        EXPECT_EQ(p.version, kFxVersion);
        for (const int32_t k : kKinetraValues)
            EXPECT_EQ(p.params[k], 0.5f) << k;
    }
}

TEST(EffectChunks, AnOldProgramChunkLoadsItsTypeWithNeutralSources)
{
    EditorLog editor;
    test::DspLog dsps;
    UnitInHost fx(test::RecordingParts(dsps, editor));
    CZ7163FxVst& unit = fx.Unit();
    FxProgram p = NoEffectProgram("Old Drive", 0.4f);
    p.typeCode = kOverdrive;
    p.version = kOldVersion;
    p.params[15] = 5.0f / 19.0f;
    // Parameter 18 is one of kKinetraValues, so the load resets it to 0.5.
    p.params[18] = 0.9f;

    ASSERT_EQ(unit.SetChunk(&p, sizeof p, true), 1);
    EXPECT_EQ(unit.GetEffectType(), kOverdrive);
    EXPECT_NEAR(unit.getParameter(15), 5.0f / 21.0f, 1e-6f);
    EXPECT_EQ(unit.getParameter(18), 0.5f);
    EXPECT_EQ(unit.getParameter(1), p.params[1]);
    // A program chunk marks the unit modified, while the program number and the bank records stay
    // as they were.
    EXPECT_TRUE(unit.IsModified());
    EXPECT_EQ(unit.getProgram(), 0);  // a program chunk leaves the program number and the bank
    EXPECT_STREQ(BankOf(unit).programs[0].name, "Init Program");
    EXPECT_EQ(editor.Count("OnChunkLoadBegin"), 1);
    EXPECT_EQ(editor.Count("OnChunkLoadEnd"), 1);
    // The stored copy is the loaded program: reverting gives its values back.
    EXPECT_EQ(unit.GetProgramParameter(0, 1), p.params[1]);
}

TEST(EffectChunks, AProgramChunkHandsTheHostTempoOverAgain)
{
    test::DspLog dsps;
    EditorLog editor;
    UnitInHost fx(test::RecordingParts(dsps, editor));
    // The host reports a tempo of 130. Settling first lets the unit take it in, so the log is
    // cleared only of that first hand-over.
    fx.host.timeInfoValid = true;
    fx.host.timeInfo.flags = kVstTempoValid;
    fx.host.timeInfo.tempo = 130.0;
    fx.Settle();
    FxProgram p = NoEffectProgram("Tempo", 0.1f);
    dsps.Clear();
    ASSERT_EQ(fx.Unit().SetChunk(&p, sizeof p, true), 1);
    fx.Settle();
    // A SetTempo after the load shows that the newly loaded effect was given the host tempo again.
    EXPECT_FALSE(dsps.Of(kNoFx, test::DspOp::SetTempo).empty());
}

// ---- bank chunks -------------------------------------------------------------------

TEST(EffectChunks, ABankComesBackByteForByte)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    const FxBankChunk bank = SampleBank();
    ASSERT_EQ(unit.SetChunk(&bank, sizeof bank, false), 1);
    const FxBankChunk back = BankOf(unit);
    EXPECT_TRUE(SameBytes(&back.global, &bank.global, sizeof bank.global));
    for (int32_t p = 0; p < kFxNumPrograms; ++p)
        EXPECT_TRUE(SameBytes(&back.programs[p], &bank.programs[p], sizeof(FxProgram))) << p;
    EXPECT_EQ(back.currentProgram, 7);
    EXPECT_EQ(back.modified, 1);
    EXPECT_TRUE(SameBytes(&back.editBuffer, &bank.editBuffer, sizeof(FxProgram)));
    EXPECT_TRUE(SameBytes(&back.storedProgram, &bank.storedProgram, sizeof(FxProgram)));
    EXPECT_EQ(unit.getProgram(), 7);
    EXPECT_TRUE(unit.IsModified());
    // MIDI settings 0 to 3 read the CC bytes and 4 to 7 the receive switches, so setting 1 is
    // ccSlot[1] (0x87) and setting 5 is receive[1] (0).
    EXPECT_EQ(unit.GetMidiSetting(1), 0x87);
    EXPECT_EQ(unit.GetMidiSetting(5), 0);

    // And once more through the entry points, as a host stores and restores it.
    UnitInHost other;
    // A round trip through the host entry points into a second unit must give back identical
    // bytes.
    std::vector<uint8_t> bytes = fx.host.GetChunk(false);
    EXPECT_EQ(other.host.SetChunk(bytes, false), 1);
    EXPECT_EQ(other.host.GetChunk(false), bytes);
}

TEST(EffectChunks, ABankKeepsCcSourcesOnControllersWithoutAName)
{
    // Controllers 102 to 119 have no name but are general-purpose: a bank
    // that sets sources to them keeps them, and they drive their sources.
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    FxBankChunk bank = SampleBank();
    bank.global.ccSlot[0] = 102;
    // The high bit on slot 2's byte is kept as stored, and controller 119 still drives the source.
    bank.global.ccSlot[2] = 0x80 | 119;
    bank.editBuffer.params[4] = 9.0f / 12.0f;   // dry/wet value follows CC source 9 (slot 0)
    bank.editBuffer.params[16] = 11.0f / 12.0f; // slot 0's value follows CC source 11 (slot 2)
    ASSERT_EQ(unit.SetChunk(&bank, sizeof bank, false), 1);
    EXPECT_EQ(BankOf(unit).global.ccSlot[0], 102);
    EXPECT_EQ(BankOf(unit).global.ccSlot[2], 0x80 | 119);
    // CC 102 at 127 feeds slot 0, the source of dry/wet, so parameter 6 goes to 1.0. CC 119 at 0
    // feeds slot 2, the source of slot 0's value, so parameter 18 goes to 0.0.
    unit.ProcessMidiMessage(0xB0, 102, 127, 0);
    unit.ProcessMidiMessage(0xB0, 119, 0, 0);
    EXPECT_EQ(unit.getParameter(6), 1.0f);
    EXPECT_EQ(unit.getParameter(18), 0.0f);
}

TEST(EffectChunks, ReservedBytesAreWrittenAsZero)
{
    UnitInHost fx;
    FxBankChunk bank = SampleBank();
    bank.reserved[0] = 0x12345678;
    bank.reserved[1] = -1;
    // Whatever the loaded reserved words hold, the unit keeps zero there.
    ASSERT_EQ(fx.Unit().SetChunk(&bank, sizeof bank, false), 1);
    EXPECT_EQ(BankOf(fx.Unit()).reserved[0], 0);
    EXPECT_EQ(BankOf(fx.Unit()).reserved[1], 0);
}

struct GlobalVersionCase
{
    const char* name;
    int32_t version;
    int32_t currentProgram;     // after the load
    const char* editBufferName;
    std::vector<int32_t> settings;  // MIDI settings 0 to 7 after the load
};

TEST(EffectChunks, BanksAreUpgradedByTheVersionOfTheirGlobalBlock)
{
    // Only the old layout keeps the stored edit state, program 7 and modified. The older blocks
    // take program 0 as the edit buffer and stored copy, unmodified. At version 45 the receive
    // switches return to their defaults, and at version 5 the CC bytes do as well.
    const GlobalVersionCase cases[] = {
        {"old layout: copies kept", kOldVersion, 7, "Edited", {0x05, 0x87, 0x10, 0x7F, 1, 0, 1, 1}},
        {"no edit state yet: program 0 taken", 0x00090740, 0, "Program 0", {0x05, 0x87, 0x10, 0x7F, 1, 0, 1, 1}},
        {"receive switches before they were kept", 45, 0, "Program 0", {0x05, 0x87, 0x10, 0x7F, 1, 1, 1, 0}},
        {"a block from before the MIDI settings", 5, 0, "Program 0", {0x01, 0x02, 0x90, 0x91, 1, 1, 1, 0}},
    };
    for (const GlobalVersionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        UnitInHost fx;
        FxBankChunk bank = SampleBank();
        bank.global.version = c.version;
        ASSERT_EQ(fx.Unit().SetChunk(&bank, sizeof bank, false), 1);
        const FxBankChunk back = BankOf(fx.Unit());
        EXPECT_EQ(back.currentProgram, c.currentProgram);
        EXPECT_STREQ(back.editBuffer.name, c.editBufferName);
        EXPECT_STREQ(back.storedProgram.name, c.currentProgram == 0 ? "Program 0" : "Stored");
        // Every accepted block is rewritten with the current version, whatever it was loaded with.
        EXPECT_EQ(back.global.version, kFxVersion);
        std::vector<int32_t> settings;
        for (int32_t j = 0; j < 8; ++j)
            settings.push_back(fx.Unit().GetMidiSetting(j));
        EXPECT_EQ(settings, c.settings);
        EXPECT_EQ(fx.Unit().IsModified(), c.currentProgram != 0);
    }
}

TEST(EffectChunks, TheFactoryGlobalByteOrderLoadsLikeTheOwn)
{
    UnitInHost fx;
    FxBankChunk bank = SampleBank();
    // These eight bytes overwrite the magic and size fields with the other byte order named in the
    // test.
    const unsigned char magic[8] = {'g', 'l', 'b', 'l', 0, 0, 3, 0xF8};
    std::memcpy(&bank.global, magic, sizeof magic);
    ASSERT_EQ(fx.Unit().SetChunk(&bank, sizeof bank, false), 1);
    // Neither field is read; the unit hands them out as loaded.
    const FxBankChunk back = BankOf(fx.Unit());
    EXPECT_TRUE(SameBytes(&back.global, magic, sizeof magic));
    // The rest of the block still loads: MIDI setting 0 is the sample bank's 0x05.
    EXPECT_EQ(fx.Unit().GetMidiSetting(0), 0x05);
}

TEST(EffectChunks, TheUnitsPanelVariantOutlivesEveryLoad)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    // The unit is put on variant 1 before any load.
    unit.DoSetParameter(13, 1.0f, 0);
    FxBankChunk bank = SampleBank();
    // A bank asking for variant 0 does not move the unit off variant 1. Neither does a program
    // chunk or a program change after it.
    bank.editBuffer.params[13] = 0.0f;
    ASSERT_EQ(unit.SetChunk(&bank, sizeof bank, false), 1);
    EXPECT_EQ(unit.getParameter(13), 1.0f);
    FxProgram p = NoEffectProgram("Variant", 0.2f);
    ASSERT_EQ(unit.SetChunk(&p, sizeof p, true), 1);
    EXPECT_EQ(unit.getParameter(13), 1.0f);
    unit.DoSetProgram(2);
    EXPECT_EQ(unit.getParameter(13), 1.0f);

    // A unit on the first variant keeps it against a bank on the second.
    UnitInHost first;
    bank.editBuffer.params[13] = 1.0f;
    // The reverse case: a fresh unit on variant 0 stays there against a bank on variant 1.
    ASSERT_EQ(first.Unit().SetChunk(&bank, sizeof bank, false), 1);
    EXPECT_EQ(first.Unit().getParameter(13), 0.0f);
}

TEST(EffectChunks, ABankEntryPointLoadMarksTheDisplay)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    const std::vector<uint8_t> bank = ChunkOf(unit, false);
    // Flushing first means the pending mark below can only come from the host's SetChunk.
    unit.FlushDisplayChange();
    ASSERT_FALSE(unit.IsDisplayChangePending());
    EXPECT_EQ(fx.host.SetChunk(bank, false), 1);
    EXPECT_TRUE(unit.IsDisplayChangePending());
}

// ---- damaged and hostile chunks ----------------------------------------------------

// Everything of a unit a chunk load could change.
struct Snapshot
{
    // The whole bank chunk, which covers the programs, the edit state and the global block.
    std::vector<uint8_t> bank;
    // MIDI settings 0 to 8, which also covers the key focus setting that comes after the CC bytes
    // and the receive switches.
    std::vector<int32_t> settings;
    int32_t type = 0;

    static Snapshot Of(CZ7163FxVst& unit)
    {
        Snapshot s{ChunkOf(unit, false), {}, unit.GetEffectType()};
        for (int32_t j = 0; j < 9; ++j)
            s.settings.push_back(unit.GetMidiSetting(j));
        return s;
    }
    // The defaulted comparison checks all three members, so any change to the bytes, settings or
    // effect type fails the refusal test.
    bool operator==(const Snapshot&) const = default;
};

struct RefusedCase
{
    const char* name;
    bool isPreset;
    std::function<std::vector<uint8_t>()> bytes;
    // -2 is the "use the real size" marker, because -1 and other negative sizes are themselves
    // test inputs.
    int32_t size = -2;  // -2: the size of the bytes
    // When set, SetChunk gets a null pointer together with the stated size.
    bool nullData = false;
};

std::vector<uint8_t> BytesOf(const void* data, size_t size)
{
    const auto* b = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(b, b + size);
}

TEST(EffectChunkHostility, RefusedChunksChangeNothing)
{
    // Each case is refused either by its size, by a null pointer, or by a version of 0 or below in
    // some record. The bank cut at 1100 bytes ends 76 bytes into program 0. The zero run is longer
    // than a program but its version reads 0.
    const RefusedCase cases[] = {
        {"no data (program)", true, [] { return std::vector<uint8_t>(296); }, 296, true},
        {"no data (bank)", false, [] { return std::vector<uint8_t>(39520); }, 39520, true},
        {"negative size (program)", true, [] { return std::vector<uint8_t>(296, 0x11); }, -296},
        {"negative size (bank)", false, [] { return std::vector<uint8_t>(39520, 0x11); }, INT_MIN},
        {"30 bytes of a program: its version reads 0", true,
         [] {
             FxProgram p = NoEffectProgram("Short", 0.1f);
             return BytesOf(&p, 30);
         }},
        {"empty program", true, [] { return std::vector<uint8_t>(); }},
        {"empty bank", false, [] { return std::vector<uint8_t>(); }},
        {"a bank cut after its global block", false,
         [] {
             FxBankChunk b = SampleBank();
             return BytesOf(&b, 1100);
         }},
        {"a bank with a program of version 0", false,
         [] {
             FxBankChunk b = SampleBank();
             b.programs[77].version = 0;
             return BytesOf(&b, sizeof b);
         }},
        {"a bank whose edit buffer has no version", false,
         [] {
             FxBankChunk b = SampleBank();
             b.editBuffer.version = 0;
             return BytesOf(&b, sizeof b);
         }},
        {"a bank whose stored copy has a negative version", false,
         [] {
             FxBankChunk b = SampleBank();
             b.storedProgram.version = -5;
             return BytesOf(&b, sizeof b);
         }},
        {"a long run of zero bytes as a program", true,
         [] { return std::vector<uint8_t>(39520, 0); }},
    };
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorLog editor;
        test::DspLog dsps;
        UnitInHost fx(test::RecordingParts(dsps, editor));
        CZ7163FxVst& unit = fx.Unit();
        // A distinct state before the load, program 4 with an edit so the unit is modified, makes
        // any partial load visible.
        unit.DoSetProgram(4);
        unit.DoSetParameter(1, 0.3f, 0);
        const Snapshot before = Snapshot::Of(unit);
        const bool modified = unit.IsModified();
        // Clearing the log means the OnChunkLoadEnd count below covers only this load.
        editor.calls.clear();

        std::vector<uint8_t> bytes = c.bytes();
        // Cases without an explicit size pass the length of their bytes.
        const int32_t size = c.size == -2 ? static_cast<int32_t>(bytes.size()) : c.size;
        EXPECT_EQ(unit.SetChunk(c.nullData ? nullptr : bytes.data(), size, c.isPreset), 0);
        EXPECT_TRUE(Snapshot::Of(unit) == before);
        EXPECT_EQ(unit.IsModified(), modified);
        EXPECT_EQ(unit.getProgram(), 4);
        // A refused load never reports the end of a load to the editor.
        EXPECT_EQ(editor.Count("OnChunkLoadEnd"), 0);
    }
}

TEST(EffectChunkHostility, DamagedFieldsAreMadeSafe)
{
    UnitInHost fx;
    CZ7163FxVst& unit = fx.Unit();
    FxBankChunk bank = SampleBank();
    // A name without its terminator, values that are no numbers or out of
    // range, a current program outside the bank, a modified flag of 7,
    // controller bytes on a reset and on all-notes-off (kept: those
    // controllers never drive a source), switches of 5.
    std::memset(bank.programs[9].name, 'A', sizeof bank.programs[9].name);
    bank.programs[9].typeCode = kEq;
    bank.programs[9].params[35] = kNaN;  // Band 1 Freq: the type's default
    bank.programs[9].params[40] = kInf;
    bank.programs[9].params[41] = -kInf;
    bank.programs[9].params[42] = 2.0f;
    bank.programs[9].params[43] = -0.5f;
    bank.programs[10].typeCode = FxTypeCode("????");
    bank.programs[10].params[40] = kNaN;  // unknown type: the "No Effect" default
    bank.editBuffer.params[1] = kNaN;
    bank.currentProgram = 300;
    bank.modified = 7;
    bank.global.ccSlot[0] = 121;
    bank.global.ccSlot[1] = 0x80 | 123;
    bank.global.receive[0] = 5;
    bank.global.keyFocus = 9;
    ASSERT_EQ(unit.SetChunk(&bank, sizeof bank, false), 1);

    const FxBankChunk back = BankOf(unit);
    // The load puts a terminator in the last byte of the name.
    EXPECT_EQ(back.programs[9].name[31], '\0');
    char name[32] = {};
    ASSERT_TRUE(unit.CopyProgramName(9, name, sizeof name, false));
    EXPECT_EQ(std::string(name), std::string(16, 'A'));
    // Falls back to the "No Effect" DSP if no equaliser factory exists, then compares against that
    // DSP's default for the parameter.
    CZ7163FxDsp* eq = CreateFxDsp(FindFxDspFactory(kEq) ? kEq : kNoFx, nullptr, 4);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(back.programs[9].params[35], eq->GetDefaultParameter(35));
    delete eq;
    // Values out of range are clamped to [0, 1]: infinity and 2.0 become 1.0, and minus infinity
    // and -0.5 become 0.0.
    EXPECT_EQ(back.programs[9].params[40], 1.0f);
    EXPECT_EQ(back.programs[9].params[41], 0.0f);
    EXPECT_EQ(back.programs[9].params[42], 1.0f);
    EXPECT_EQ(back.programs[9].params[43], 0.0f);
    // A NaN under an unknown type code takes the "No Effect" default for that parameter, 0.0.
    EXPECT_EQ(back.programs[10].params[40], 0.0f);
    EXPECT_EQ(unit.getParameter(1), 1.0f);  // the "No Effect" default of Dry/Wet
    // A current program of 300 lies outside the bank, so the unit falls back to program 0. The
    // modified flag of 7 still counts as modified.
    EXPECT_EQ(unit.getProgram(), 0);
    EXPECT_EQ(back.currentProgram, 0);
    EXPECT_TRUE(unit.IsModified());
    EXPECT_EQ(unit.GetMidiSetting(0), 121);  // controller bytes are kept as stored
    EXPECT_EQ(unit.GetMidiSetting(1), 0x80 | 123);
    // A receive switch of 5 and a key focus of 9 both read back as 1.
    EXPECT_EQ(unit.GetMidiSetting(4), 1);
    EXPECT_EQ(unit.GetMidiSetting(8), 1);
    // After the load, every parameter of every program lies within [0, 1].
    for (int32_t p = 0; p < kFxNumPrograms; ++p)
        for (int32_t i = 0; i < kFxNumParameters; ++i)
            ASSERT_TRUE(back.programs[p].params[i] >= 0.0f && back.programs[p].params[i] <= 1.0f) << p << " " << i;

    // Storing into the current program after such a load stays in the bank.
    EXPECT_TRUE(unit.StoreCurrentProgram());
    EXPECT_EQ(unit.getProgram(), 0);
}

TEST(EffectChunkHostility, BytesBeyondTheRecordAreIgnored)
{
    UnitInHost exact, longer;
    FxBankChunk bank = SampleBank();
    std::vector<uint8_t> bytes = BytesOf(&bank, sizeof bank);
    ASSERT_EQ(exact.Unit().SetChunk(bytes.data(), static_cast<VstInt32>(bytes.size()), false), 1);
    // Padding 5000 bytes of 0xEE after a full bank changes nothing: the unit reads only the
    // record's own length.
    bytes.resize(bytes.size() + 5000, 0xEE);
    ASSERT_EQ(longer.Unit().SetChunk(bytes.data(), static_cast<VstInt32>(bytes.size()), false), 1);
    EXPECT_EQ(ChunkOf(longer.Unit(), false), ChunkOf(exact.Unit(), false));

    FxProgram p = NoEffectProgram("Long", 0.3f);
    std::vector<uint8_t> program = BytesOf(&p, sizeof p);
    // A program padded to 1000 bytes with 0x7F still loads from its first 296 bytes.
    program.resize(1000, 0x7F);
    ASSERT_EQ(exact.Unit().SetChunk(program.data(), static_cast<VstInt32>(program.size()), true), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(ChunkOf(exact.Unit(), true).data()), "Long");
}

TEST(EffectChunkHostility, AnUnknownTypeInTheEditBufferRunsNoEffect)
{
    UnitInHost fx;
    FxProgram p = NoEffectProgram("Foreign", 0.5f);
    // A type code with no DSP: the unit runs "No Effect" with type index 0, and Settle then runs
    // the unit on with that state.
    p.typeCode = FxTypeCode("zzzz");
    ASSERT_EQ(fx.Unit().SetChunk(&p, sizeof p, true), 1);
    EXPECT_EQ(fx.Unit().GetEffectType(), kNoFx);
    EXPECT_EQ(fx.Unit().getParameter(15), 0.0f);
    fx.Settle();
}

}  // namespace
}  // namespace trov::z7163
