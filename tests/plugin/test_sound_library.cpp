// The sound library on fixture trees made by each test: the preset scan
// (banks, order, tags, names, the user bank), the program records cached
// for selection, the reload of one sound, and the favourites and
// program-change map files.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "framework/TgxLocks.h"
#include "plugin/VQ6BrowserDatasource.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Records.h"
#include "tests/common/temp_home.h"

namespace {

using brevilon::test::TempHome;
using trov::z7163::SoundDatasource;
using trov::z7163::SoundIndexList;
using trov::z7163::SoundItem;
using VQ6::CVQ6BrowserDatasource;
using VQ6::ProgramRecord;
namespace fs = std::filesystem;

// Each test constructs a TempHome before calling these, so the folders returned are the ones that
// test's own fixture tree is written into.
fs::path FactoryRoot()
{
    return VQ6::GetFactoryPresetsFolder();
}

fs::path UserRoot()
{
    return VQ6::GetUserPresetsFolder();
}

fs::path SettingsFile(const char* name)
{
    return fs::path(VQ6::GetBrowserSettingsFolder()) / name;
}

// Builds a record the loader accepts: defaults from InitProgramRecord, a program-kind header sized
// to the record, the tag, and both info texts limited to kInfoTextMaxChars. params[24] is a marker
// the tests read back to tell which record was loaded, e.g. 0.25 against 0.1.
ProgramRecord MakeRecord(int32_t tag, const char* info1 = "", const char* info2 = "", float cutoff = 0.5f)
{
    ProgramRecord record;
    VQ6::InitProgramRecord(record);
    record.header = VQ6::MakeHeader(VQ6::kKindProgram, sizeof record);
    record.tag = tag;
    VQ6::SetRecordText(record.info1, sizeof record.info1, VQ6::kInfoTextMaxChars, info1);
    VQ6::SetRecordText(record.info2, sizeof record.info2, VQ6::kInfoTextMaxChars, info2);
    record.params[24] = cutoff;
    return record;
}

// Parent folders are made first, and the file is truncated so that writing shorter content leaves
// no tail of the old bytes. The ReloadOne cases rely on this when they shrink the same file from
// 1441 bytes to empty.
void WriteBytes(const fs::path& path, const void* data, std::size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteText(const fs::path& path, const std::string& text)
{
    WriteBytes(path, text.data(), text.size());
}

void WriteProgram(const fs::path& path, const ProgramRecord& record)
{
    WriteBytes(path, &record, sizeof record);
}

void WriteProgram(const fs::path& path, int32_t tag = 0)
{
    WriteProgram(path, MakeRecord(tag));
}

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in the library's own sound order, which is what the scan tests compare against sorted
// lists.
std::vector<std::string> Names(const SoundDatasource& library)
{
    std::vector<std::string> names;
    for (const SoundItem& item : library.sounds)
        names.push_back(item.name);
    return names;
}

// Reads every entry of list `list` by position. In these tests list 0 holds all sounds, list 1 the
// favourites and list 2 the 128-slot program-change map. GetList returns null for other numbers,
// so only those three may be passed here.
std::vector<int32_t> Keys(SoundDatasource& library, int32_t list)
{
    std::vector<int32_t> keys;
    const SoundIndexList* l = library.GetList(list);
    for (int32_t i = 0; i < l->Size(); ++i)
        keys.push_back(l->Get(i));
    return keys;
}

// Linear search by exact, case-sensitive name. It returns the item's own index, or -1 when absent;
// with repeated names the first in sound order wins.
int32_t IndexOf(const SoundDatasource& library, const std::string& name)
{
    for (const SoundItem& item : library.sounds)
        if (item.name == name)
            return item.index;
    return -1;
}

// ---- scan ---------------------------------------------------------------------

TEST(SoundLibraryScan, BanksInFolderOrderAndSoundsSortedByName)
{
    TempHome home;
    WriteProgram(FactoryRoot() / "Basic" / "Zap.vq6prog");
    WriteProgram(FactoryRoot() / "Basic" / "bass.vq6prog");
    WriteProgram(UserRoot() / "User" / "Acid.vq6prog");
    // Folders b and A under one root: A first, in upper-case order.
    fs::create_directories(FactoryRoot() / "b");
    // The empty folders still count as banks. Bank order ignores case: "A" < "b" < "Basic", with
    // the user root's folders after the factory root's.
    fs::create_directories(FactoryRoot() / "A");
    // Not program files: a folder with the extension, another extension.
    fs::create_directories(FactoryRoot() / "Basic" / "Folder.vq6prog");
    // Neither a folder ending in the extension nor a file with another extension may become a
    // sound.
    WriteText(FactoryRoot() / "Basic" / "notes.txt", "x");

    CVQ6BrowserDatasource library;
    // ("B" is a prefix of "BASIC".)
    EXPECT_EQ(library.bankNames, (std::vector<std::string>{"A", "b", "Basic", "User"}));
    // Sounds from both roots are sorted together by name, ignoring case, so "bass" comes before
    // "Zap" and the user bank's Acid comes first. A sound's bank is its position in bankNames:
    // Acid 3 is User, bass and Zap 2 are Basic.
    ASSERT_EQ(Names(library), (std::vector<std::string>{"Acid", "bass", "Zap"}));
    const int32_t banks[] = {3, 2, 2};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(library.sounds[i].index, i);
        EXPECT_EQ(library.sounds[i].bank, banks[i]);
    }
    EXPECT_EQ(library.sounds[0].path, (UserRoot() / "User" / "Acid.vq6prog").string());
    // A bank number outside bankNames gives an empty name: 4 with four banks, and -1.
    EXPECT_EQ(library.GetBankName(3), "User");
    EXPECT_EQ(library.GetBankName(4), "");
    EXPECT_EQ(library.GetBankName(-1), "");
}

// Only tags the tag table knows survive. 5 and 12 are kept, while 13, -1 and 0x7FFFFFFF all read
// back as -1. Records that are the wrong size or have unterminated texts still list their sound,
// but with tag -1, empty texts and no cached record.
TEST(SoundLibraryScan, TagsAndInfoTextsComeFromTheRecord)
{
    TempHome home;
    const fs::path bank = FactoryRoot() / "Tags";
    WriteProgram(bank / "T13.vq6prog", MakeRecord(13));
    WriteProgram(bank / "Tminus1.vq6prog", MakeRecord(-1));
    WriteProgram(bank / "T5.vq6prog", MakeRecord(5, "Author : me", "Type : pad"));
    WriteProgram(bank / "T12.vq6prog", MakeRecord(12));
    WriteProgram(bank / "Tbig.vq6prog", MakeRecord(0x7FFFFFFF));
    // 1000 bytes is not a whole record, so this file is listed but its record is refused.
    std::vector<uint8_t> short1000(1000, 0x41);
    WriteBytes(bank / "Short.vq6prog", short1000.data(), short1000.size());
    // Info texts with no terminator inside their field: a record the plugin
    // refuses gives its sound nothing.
    ProgramRecord open = MakeRecord(3);
    std::memset(open.info1, 'x', sizeof open.info1);
    std::memset(open.info2, 'y', sizeof open.info2);
    WriteProgram(bank / "Unterminated.vq6prog", open);

    CVQ6BrowserDatasource library;
    struct Case
    {
        const char* name;
        int32_t tag;
        const char* info1;
        const char* info2;
        bool hasRecord;
    } cases[] = {
        {"T13", -1, "", "", true},
        {"Tminus1", -1, "", "", true},
        {"T5", 5, "Author : me", "Type : pad", true},
        {"T12", 12, "", "", true},
        {"Tbig", -1, "", "", true},
        {"Short", -1, "", "", false},
        {"Unterminated", -1, "", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoundItem item;
        // Every file is listed, even one whose record was refused, so GetItem must succeed for
        // each case.
        ASSERT_TRUE(library.GetItem(IndexOf(library, c.name), item));
        EXPECT_EQ(item.tag, c.tag);
        EXPECT_EQ(item.info1, c.info1);
        EXPECT_EQ(item.info2, c.info2);
        ProgramRecord record;
        EXPECT_EQ(library.GetProgramRecord(item.index, record), c.hasRecord);
    }
    // The tags member is the tag table, long name, short name and id.
    ASSERT_EQ(library.tags.size(), 14u);
    // Position 0 is "No tag" with id -1. Position 3 shows the long name (false) and short name
    // (true) differ. Position 13 holds id 12, looking up the absent id 13 gives -1, and position
    // 14 lies past the 14 entries, so its name is empty.
    EXPECT_EQ(library.GetTagName(0, true), "No tag");
    EXPECT_EQ(library.GetTagId(0), -1);
    EXPECT_EQ(library.GetTagName(3, false), "Synth Hard");
    EXPECT_EQ(library.GetTagName(3, true), "Hard");
    EXPECT_EQ(library.GetTagId(13), 12);
    EXPECT_EQ(library.GetTagPosition(12), 13);
    EXPECT_EQ(library.GetTagPosition(13), -1);
    EXPECT_EQ(library.GetTagName(14, true), "");
    EXPECT_EQ(library.GetTagId(-1), -1);
}

TEST(SoundLibraryScan, Utf8NamesAreListedAndBrokenNamesAreNot)
{
    TempHome home;
    const fs::path bank = FactoryRoot() / "Names";
    WriteProgram(bank / "\xC3\x89tude.vq6prog");       // Étude
    WriteProgram(bank / "Strings \xE2\x99\xAA.vq6prog");  // a note sign
    WriteProgram(bank / "Bad\xE9name.vq6prog");         // Latin-1, not UTF-8
    WriteProgram(bank / "Upper.VQ6PROG");
    WriteProgram(bank / "Zz.vq6prog");

    // Bad\xE9name is missing because its name is not valid UTF-8. Upper.VQ6PROG is listed, so the
    // extension check ignores case.
    CVQ6BrowserDatasource library;
    // Bytes above 0x7F sort after every ASCII letter.
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Strings \xE2\x99\xAA", "Upper", "Zz", "\xC3\x89tude"}));
}

// The four pads' names are equal ignoring case, so ties fall to bank position (factory A, factory
// B, then the user root's A) and then to path byte order. In that order "Pad" (tag 2) precedes
// "pad" (tag 1). Three fresh scans must agree, so the order cannot depend on directory listing
// order.
TEST(SoundLibraryScan, EqualNamesAreOrderedByBankThenPath)
{
    TempHome home;
    WriteProgram(FactoryRoot() / "B" / "pad.vq6prog", 1);
    WriteProgram(FactoryRoot() / "B" / "Pad.vq6prog", 2);
    WriteProgram(FactoryRoot() / "A" / "PAD.vq6prog", 3);
    WriteProgram(UserRoot() / "A" / "Pad.vq6prog", 4);
    WriteProgram(FactoryRoot() / "A" / "Organ.vq6prog", 5);

    for (int run = 0; run < 3; ++run)
    {
        CVQ6BrowserDatasource library;
        std::vector<int32_t> tags;
        for (const SoundItem& item : library.sounds)
            tags.push_back(item.tag);
        // Organ; then the pads by bank (A, B, user A) and, within B, by path.
        EXPECT_EQ(tags, (std::vector<int32_t>{5, 3, 2, 1, 4}));
    }
}

// The first scan creates User under the user root after the bank list was built, so the new bank
// shows only from the next Scan(). It is empty, so the count stays 1.
TEST(SoundLibraryScan, TheUserBankIsMadeAndListedFromTheNextScanOn)
{
    TempHome home;
    WriteProgram(FactoryRoot() / "Basic" / "One.vq6prog");
    ASSERT_FALSE(fs::exists(UserRoot()));
    CVQ6BrowserDatasource library;
    EXPECT_TRUE(fs::is_directory(UserRoot() / "User"));
    EXPECT_EQ(library.bankNames, (std::vector<std::string>{"Basic"}));
    library.Scan();
    EXPECT_EQ(library.bankNames, (std::vector<std::string>{"Basic", "User"}));
    EXPECT_EQ(library.GetSoundCount(), 1);
}

// Even with nothing to scan, the program-change list keeps its 128 slots. List numbers other than
// the three give null. A failing GetItem leaves its output untouched.
TEST(SoundLibraryScan, NoFoldersGiveAnEmptyLibrary)
{
    TempHome home;
    CVQ6BrowserDatasource library;
    EXPECT_EQ(library.GetSoundCount(), 0);
    EXPECT_EQ(library.GetList(SoundDatasource::kListAll)->Size(), 0);
    EXPECT_EQ(library.GetList(SoundDatasource::kListProgramChange)->Size(), 128);
    EXPECT_EQ(library.GetList(3), nullptr);
    EXPECT_EQ(library.GetList(-1), nullptr);
    EXPECT_EQ(library.tagFilter, SoundDatasource::kAllTags);
    SoundItem item;
    item.name = "untouched";
    EXPECT_FALSE(library.GetItem(0, item));
    EXPECT_FALSE(library.GetItem(-1, item));
    EXPECT_EQ(item.name, "untouched");
}

// Names holding *, ? and [ ] are matched literally: each path finds its own sound and never its
// look-alike neighbour, e.g. "Star*" never finds Starlight. A failed lookup sets the index to -1
// (from -2), and the path match is case-sensitive even though sorting ignores case.
TEST(SoundLibraryScan, PathsWithWildcardCharactersAreFoundExactly)
{
    TempHome home;
    const fs::path bank = FactoryRoot() / "W";
    WriteProgram(bank / "Star*.vq6prog");
    WriteProgram(bank / "Starlight.vq6prog");
    WriteProgram(bank / "Q?.vq6prog");
    WriteProgram(bank / "Qx.vq6prog");
    WriteProgram(bank / "[ab].vq6prog");
    WriteProgram(bank / "a.vq6prog");

    CVQ6BrowserDatasource library;
    for (const char* name : {"Star*", "Starlight", "Q?", "Qx", "[ab]", "a"})
    {
        SCOPED_TRACE(name);
        int32_t index = -2;
        ASSERT_TRUE(library.FindIndexByPath((bank / (std::string(name) + ".vq6prog")).string(), index));
        EXPECT_EQ(library.sounds[index].name, name);
    }
    int32_t index = -2;
    EXPECT_FALSE(library.FindIndexByPath((bank / "Star*").string(), index));
    EXPECT_EQ(index, -1);
    // Case matters.
    EXPECT_FALSE(library.FindIndexByPath((bank / "STARLIGHT.vq6prog").string(), index));
    EXPECT_EQ(index, -1);
}

// ---- records --------------------------------------------------------------------

TEST(SoundLibraryRecords, SelectionReadsTheRecordCachedAtScanTime)
{
    TempHome home;
    const fs::path file = FactoryRoot() / "Basic" / "Lead.vq6prog";
    const ProgramRecord written = MakeRecord(0, "a", "b", 0.25f);
    WriteProgram(file, written);
    // The record is read once at scan time and kept. The byte-for-byte comparisons show the cached
    // copy is exactly what was written.
    CVQ6BrowserDatasource library;
    ProgramRecord record;
    ASSERT_TRUE(library.GetProgramRecord(0, record));
    EXPECT_EQ(std::memcmp(&record, &written, sizeof record), 0);

    // The file goes away: the sound still selects from memory.
    fs::remove(file);
    std::memset(&record, 0, sizeof record);
    ASSERT_TRUE(library.GetProgramRecord(0, record));
    EXPECT_EQ(std::memcmp(&record, &written, sizeof record), 0);
    // A reload of the vanished file changes nothing.
    library.ReloadOne(0);
    ASSERT_TRUE(library.GetProgramRecord(0, record));
    EXPECT_EQ(record.params[24], 0.25f);
    EXPECT_EQ(library.sounds[0].info1, "a");

    ProgramRecord untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    // Index 1 (one sound only) and -1 are out of range: false is returned and the output is not
    // written, so byte 100 keeps its 0x5A fill.
    EXPECT_FALSE(library.GetProgramRecord(1, untouched));
    EXPECT_FALSE(library.GetProgramRecord(-1, untouched));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&untouched)[100], 0x5A);
}

// Every text field of a record in the cache ends inside its field and is
// zero after its terminator, whatever the file held; a record the plugin
// would refuse is not cached at all.
TEST(SoundLibraryRecords, CachedRecordsAreTheOnesThePluginLoads)
{
    TempHome home;
    // What the fuzzer found: a name terminated early, with a byte left in
    // the field's last place (its first byte picks the program file).
    std::ifstream in(BREVILON_REGRESSION_DIR "/sound_library/unterminated-name", std::ios::binary);
    const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The regression file is one selector byte followed by one record, hence the expected size of
    // 1 + sizeof(ProgramRecord).
    ASSERT_EQ(found.size(), 1 + sizeof(ProgramRecord));
    ProgramRecord leftovers = MakeRecord(2, "Author : a", "Type : b");
    // Past the terminator of "Author : a" sit 40 'x' bytes, and the last byte of the field is 'z'.
    // The fx[1] name's last byte is set as well, and params[24] = 3.0 lies outside 0..1. This
    // record is still cached, but only as cleaned texts and in-range values.
    std::memset(leftovers.info1 + 12, 'x', 40);
    leftovers.info1[sizeof leftovers.info1 - 1] = 'z';
    leftovers.fx[1].name[sizeof leftovers.fx[1].name - 1] = 'q';
    leftovers.params[24] = 3.0f;
    ProgramRecord fullName = MakeRecord(2);
    // A name that fills its whole field has no terminator, so the record is refused. The same
    // holds for an fx name filled to its end.
    std::memset(fullName.name, 'n', sizeof fullName.name);
    ProgramRecord fullFxName = MakeRecord(2);
    std::memset(fullFxName.fx[0].name, 'f', sizeof fullFxName.fx[0].name);
    ProgramRecord notANumber = MakeRecord(2);
    // An infinite parameter makes the record refused, unlike the finite out-of-range 3.0 above.
    notANumber.params[3] = std::numeric_limits<float>::infinity();

    const fs::path bank = UserRoot() / "Texts";
    // Only the record part is written, skipping the selector byte.
    WriteBytes(bank / "Found.vq6prog", found.data() + 1, found.size() - 1);
    WriteProgram(bank / "Leftovers.vq6prog", leftovers);
    WriteProgram(bank / "FullName.vq6prog", fullName);
    WriteProgram(bank / "FullFxName.vq6prog", fullFxName);
    WriteProgram(bank / "NotANumber.vq6prog", notANumber);
    CVQ6BrowserDatasource library;
    struct Case
    {
        const char* sound;
        bool cached;
        const char* name;
        const char* info1;
    } cases[] = {
        {"Found", true, "Seed Two", nullptr},
        {"Leftovers", true, nullptr, "Author : a"},
        {"FullName", false, nullptr, nullptr},
        {"FullFxName", false, nullptr, nullptr},
        {"NotANumber", false, nullptr, nullptr},
    };
    // True when the text ends before the field's last byte and every byte after the terminator is
    // zero. For a 4-byte field, "ab\0\0" passes, while "ab\0x" and "abcd" fail.
    auto padded = [](const char* field, std::size_t size) {
        const std::size_t length = strnlen(field, size);
        return length < size && std::all_of(field + length, field + size, [](char c) { return c == 0; });
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sound);
        const int32_t index = IndexOf(library, c.sound);
        ASSERT_GE(index, 0);
        ProgramRecord record;
        ASSERT_EQ(library.GetProgramRecord(index, record), c.cached);
        if (!c.cached)
            continue;
        if (c.name)
            EXPECT_STREQ(record.name, c.name);
        if (c.info1)
        {
            EXPECT_STREQ(record.info1, c.info1);
            EXPECT_EQ(library.sounds[static_cast<std::size_t>(index)].info1, c.info1);
        }
        EXPECT_TRUE(padded(record.name, sizeof record.name));
        EXPECT_TRUE(padded(record.info1, sizeof record.info1));
        EXPECT_TRUE(padded(record.info2, sizeof record.info2));
        for (const auto& fx : record.fx)
            EXPECT_TRUE(padded(fx.name, sizeof fx.name));
        // Every cached parameter lies within 0..1, including Leftovers' params[24], written as
        // 3.0.
        for (const float v : record.params)
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
    }
}

// The cases run in order on the same file. Each usable case replaces the tag, info1 and record: a
// bare record, or a VST program file with 60 header bytes ("CcnK" at 0, "FPCh" at 8) before it. An
// unknown tag (40) becomes -1 while the texts and record still update. Sizes 1000, 1441 and 0 are
// rejected, so the previous case's -1, "t" and 0.3 stay.
TEST(SoundLibraryRecords, ReloadOneRefreshesTagTextsAndRecord)
{
    TempHome home;
    const fs::path file = FactoryRoot() / "Basic" / "Pad.vq6prog";
    WriteProgram(file, MakeRecord(5, "old", "old", 0.1f));
    WriteProgram(FactoryRoot() / "Basic" / "Other.vq6prog", MakeRecord(1));
    CVQ6BrowserDatasource library;
    const int32_t pad = IndexOf(library, "Pad");

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t tag;
        const char* info1;
        float cutoff;
    };
    std::vector<Case> cases;
    auto recordBytes = [](const ProgramRecord& r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        return std::vector<uint8_t>(p, p + sizeof r);
    };
    cases.push_back({"program record", recordBytes(MakeRecord(6, "new", "n2", 0.9f)), 6, "new", 0.9f});
    {
        // A VST program file: 60 header bytes, then the record.
        std::vector<uint8_t> fxp(60, 0);
        std::memcpy(fxp.data(), "CcnK", 4);
        std::memcpy(fxp.data() + 8, "FPCh", 4);
        const auto body = recordBytes(MakeRecord(8, "fxp", "n3", 0.7f));
        fxp.insert(fxp.end(), body.begin(), body.end());
        cases.push_back({"VST program file", fxp, 8, "fxp", 0.7f});
    }
    cases.push_back({"record with an unknown tag", recordBytes(MakeRecord(40, "t", "", 0.3f)), -1, "t", 0.3f});
    cases.push_back({"1000 bytes: unchanged", std::vector<uint8_t>(1000, 1), -1, "t", 0.3f});
    cases.push_back({"1441 bytes: unchanged", std::vector<uint8_t>(1441, 1), -1, "t", 0.3f});
    cases.push_back({"empty: unchanged", {}, -1, "t", 0.3f});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(file, c.bytes.data(), c.bytes.size());
        library.ReloadOne(pad);
        EXPECT_EQ(library.sounds[pad].tag, c.tag);
        EXPECT_EQ(library.sounds[pad].info1, c.info1);
        ProgramRecord record;
        ASSERT_TRUE(library.GetProgramRecord(pad, record));
        EXPECT_EQ(record.params[24], c.cutoff);
    }
    // Out of range: nothing.
    library.ReloadOne(-1);
    library.ReloadOne(library.GetSoundCount());
    EXPECT_EQ(library.sounds[IndexOf(library, "Other")].tag, 1);
}

// ---- index lists ------------------------------------------------------------------

TEST(SoundIndexLists, DuplicatesAndPositions)
{
    // Without duplicates allowed, adding a present value and setting a slot to a value held
    // elsewhere are both ignored. Set and RemoveAt outside 0..Size-1 do nothing, and Get there
    // gives -1. After SetAllowDuplicates(true), both Add and Set accept a repeated 9.
    SoundIndexList list;
    list.Add(4);
    list.Add(4);
    list.Add(7);
    EXPECT_EQ(list.Size(), 2);
    list.Set(0, 7);  // 7 is elsewhere: nothing
    EXPECT_EQ(list.Get(0), 4);
    list.Set(5, 1);  // outside: nothing
    list.Set(-1, 1);
    EXPECT_EQ(list.Size(), 2);
    list.Set(1, 9);
    EXPECT_EQ(list.Get(1), 9);
    EXPECT_EQ(list.Get(2), -1);
    list.RemoveAt(7);
    list.RemoveAt(0);
    EXPECT_EQ(list.Size(), 1);
    EXPECT_TRUE(list.Contains(9));
    list.SetAllowDuplicates(true);
    list.Add(9);
    list.Set(0, 9);
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list.Get(0), 9);
}

// ---- settings files ---------------------------------------------------------------

class SoundLibrarySettings : public ::testing::Test
{
protected:
    // Seven sounds in one bank. Sorted by name they become indexes 0 to 6 (Alpha 0, Bravo 1,
    // Charlie 2 … Foxtrot 5, Golf 6), which is why bare numbers stand for sounds below.
    void SetUp() override
    {
        for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"})
            WriteProgram(Path(name));
    }
    static fs::path Path(const std::string& name) { return FactoryRoot() / "Bank" / (name + ".vq6prog"); }

    // Parses a settings file with JUCE's JSON parser. A missing or unparsable file gives a void
    // var, which then fails isArray.
    static juce::var ParseFile(const char* name)
    {
        return juce::JSON::parse(juce::String(ReadText(SettingsFile(name))));
    }

    // As a member, TempHome is constructed before SetUp writes the fixture, and it outlives the
    // libraries each test body creates and destroys.
    TempHome home_;
};

// Each favourite stores its list position, the sound number and that sound's path. Sound 5 is
// Foxtrot.
TEST_F(SoundLibrarySettings, FavouritesAreWrittenInOrderWithTheirPositions)
{
    {
        CVQ6BrowserDatasource library;
        library.GetList(1)->Add(5);
        library.GetList(1)->Add(2);
        library.SaveSettings();
        const std::string text = ReadText(SettingsFile(VQ6::kFavoritesFileName));
        // Multi-line, keys in the order index, patch, path.
        EXPECT_NE(text.find('\n'), std::string::npos);
        // Each key's first occurrence must come in this order in the written text.
        const auto i = text.find("\"index\""), p = text.find("\"patch\""), q = text.find("\"path\"");
        EXPECT_LT(i, p);
        EXPECT_LT(p, q);
        const juce::var parsed = ParseFile(VQ6::kFavoritesFileName);
        ASSERT_TRUE(parsed.isArray());
        ASSERT_EQ(parsed.size(), 2);
        EXPECT_EQ(static_cast<int>(parsed[0]["index"]), 0);
        EXPECT_EQ(static_cast<int>(parsed[0]["patch"]), 5);
        EXPECT_EQ(parsed[0]["path"].toString().toStdString(), Path("Foxtrot").string());
        EXPECT_EQ(static_cast<int>(parsed[1]["index"]), 1);
        EXPECT_EQ(static_cast<int>(parsed[1]["patch"]), 2);

        // An entry that names no sound is skipped and its position not reused.
        library.GetList(1)->Clear();
        library.GetList(1)->Add(1);
        // 99 and -1 name no sound, so positions 1 and 2 produce no entries. The survivors keep
        // positions 0 and 3.
        library.GetList(1)->Add(99);
        library.GetList(1)->Add(-1);
        library.GetList(1)->Add(3);
        library.SaveSettings();
        const juce::var gaps = ParseFile(VQ6::kFavoritesFileName);
        ASSERT_EQ(gaps.size(), 2);
        EXPECT_EQ(static_cast<int>(gaps[0]["index"]), 0);
        EXPECT_EQ(static_cast<int>(gaps[1]["index"]), 3);
        EXPECT_EQ(static_cast<int>(gaps[1]["patch"]), 3);
    }
    // The destructor saved; a new library reads the same favourites back.
    CVQ6BrowserDatasource again;
    // The favourites are read back as sounds 1 and 3, in saved order.
    EXPECT_EQ(Keys(again, 1), (std::vector<int32_t>{1, 3}));
}

// Constructing the library creates both files with size 0, and its destructor's save turns each
// into an empty JSON array. Two directory entries in the settings folder show no temporary file
// was left beside them.
TEST_F(SoundLibrarySettings, EmptyListsAreWrittenAsEmptyArraysAndMissingFilesAreMadeEmpty)
{
    {
        CVQ6BrowserDatasource library;
        // Loading made both files, empty, with their folder.
        EXPECT_TRUE(fs::exists(SettingsFile(VQ6::kFavoritesFileName)));
        EXPECT_EQ(fs::file_size(SettingsFile(VQ6::kProgramChangeFileName)), 0u);
    }
    for (const char* name : {VQ6::kFavoritesFileName, VQ6::kProgramChangeFileName})
    {
        const juce::var parsed = ParseFile(name);
        EXPECT_TRUE(parsed.isArray());
        EXPECT_EQ(parsed.size(), 0);
    }
    // Written atomically: nothing is left beside the files.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(SettingsFile("").parent_path()))
    {
        ++entries;
        (void)entry;
    }
    EXPECT_EQ(entries, 2);
}

TEST_F(SoundLibrarySettings, TheProgramChangeMapRoundTripsWithDuplicates)
{
    {
        CVQ6BrowserDatasource library;
        // Only mapped slots are written, one object per program, so a single mapping gives a
        // one-element array.
        EXPECT_TRUE(library.SetProgramChangeSound(10, 4));
        library.SaveSettings();
        const juce::var parsed = ParseFile(VQ6::kProgramChangeFileName);
        ASSERT_EQ(parsed.size(), 1);
        EXPECT_EQ(static_cast<int>(parsed[0]["index"]), 10);
        EXPECT_EQ(static_cast<int>(parsed[0]["patch"]), 4);

        EXPECT_TRUE(library.SetProgramChangeSound(0, 2));
        EXPECT_TRUE(library.SetProgramChangeSound(127, 2));
        // Programs must be 0..127, and the sound an existing index or -1, which clears the slot.
        // Program 128, program -1, sound 7 (one past the seven) and -2 are all refused.
        EXPECT_FALSE(library.SetProgramChangeSound(128, 2));
        EXPECT_FALSE(library.SetProgramChangeSound(-1, 2));
        EXPECT_FALSE(library.SetProgramChangeSound(5, 7));
        EXPECT_FALSE(library.SetProgramChangeSound(5, -2));
    }
    CVQ6BrowserDatasource library;
    EXPECT_EQ(library.GetList(2)->Size(), 128);
    // Two programs mapped to the same sound survive the round trip, and the list keeps all 128
    // slots.
    EXPECT_EQ(library.GetProgramChangeSound(0), 2);
    EXPECT_EQ(library.GetProgramChangeSound(127), 2);
    EXPECT_EQ(library.GetProgramChangeSound(10), 4);
    EXPECT_EQ(library.GetProgramChangeSound(5), -1);
    EXPECT_EQ(library.GetProgramChangeSound(128), -1);
    EXPECT_EQ(library.GetProgramChangeSound(-1), -1);
    EXPECT_TRUE(library.SetProgramChangeSound(10, -1));
    EXPECT_EQ(library.GetProgramChangeSound(10), -1);
}

TEST_F(SoundLibrarySettings, LoadingKeepsWhatNamesASoundAndDropsTheRest)
{
    const std::string alpha = Path("Alpha").string();
    const std::string echo = Path("Echo").string();
    const std::string golf = Path("Golf").string();
    // Every entry carries patch 99, which names no sound. Sounds therefore resolve by path, and
    // "index" gives only the program number.
    auto entry = [](const std::string& index, const std::string& path) {
        return "{\"index\": " + index + ", \"patch\": 99, \"path\": \"" + path + "\"}";
    };
    std::string upper = alpha;
    // "Alpha.vq6prog" is 13 characters, so this replaces "Alpha" with "ALPHA": the same path in
    // another case, which must not match.
    upper.replace(upper.size() - 13, 5, "ALPHA");
    WriteText(SettingsFile(VQ6::kFavoritesFileName),
              "[" + entry("0", echo) + "," + entry("1", alpha) + "," + entry("2", echo) + "," +
                  entry("3", "/nowhere/Gone.vq6prog") + "," + entry("4", upper) + ", 17, \"text\", [1], null," +
                  "{\"path\": 5}," + entry("9", golf) + "]");
    WriteText(SettingsFile(VQ6::kProgramChangeFileName),
              "[" + entry("10", echo) + "," + entry("11", echo) + "," + entry("128", alpha) + "," +
                  entry("-1", alpha) + "," + entry("2.5", alpha) + "," + entry("\"3\"", alpha) + "," +
                  entry("true", alpha) + "," + entry("127", golf) + "," + entry("6.0", golf) + "," +
                  "{\"path\": \"" + alpha + "\"}," + entry("20", upper) + "," + entry("21", "/nowhere") + "]");

    CVQ6BrowserDatasource library;
    const int32_t a = IndexOf(library, "Alpha"), e = IndexOf(library, "Echo"), g = IndexOf(library, "Golf");
    // Duplicates drop, missing files and other letter case drop, non-objects
    // and paths that are no text are ignored.
    EXPECT_EQ(Keys(library, 1), (std::vector<int32_t>{e, a, g}));
    std::vector<int32_t> expected(128, -1);
    // Program-change entries may repeat a sound (10 and 11 both Echo). Indexes 128, -1, 2.5, "3"
    // and true are dropped, while 6.0 is a whole number and is accepted.
    expected[10] = e;
    expected[11] = e;
    expected[127] = g;
    expected[6] = g;
    expected[0] = a;  // no "index": program 0
    EXPECT_EQ(Keys(library, 2), expected);
    EXPECT_EQ(Keys(library, 0), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

// Each case writes the same text into both files. The library falls back to no favourites and an
// unmapped 128-slot map, and its destructor rewrites the program-change file as a valid array.
TEST_F(SoundLibrarySettings, BadFilesLeaveTheDefaultsAndAreRewritten)
{
    const std::string alpha = Path("Alpha").string();
    const std::string good = "[{\"index\": 3, \"patch\": 0, \"path\": \"" + alpha + "\"}]";
    std::string deep(100000, '[');
    std::string huge = good;
    // One byte beyond kMaxSettingsFileSize, padded with spaces after valid JSON: the file is
    // refused for its size alone.
    huge.resize(CVQ6BrowserDatasource::kMaxSettingsFileSize + 1, ' ');
    const std::string cases[] = {
        good.substr(0, good.size() / 2),          // truncated
        "{\"index\": 3, \"path\": \"" + alpha + "\"}",  // not an array
        "garbage",
        std::string("\x00\x01\x02", 3),
        "[\"\xC3\x28\"]",                         // not UTF-8
        deep,                                     // nested past any use
        huge,                                     // too large to read
        "",
    };
    for (const std::string& bad : cases)
    {
        SCOPED_TRACE(bad.substr(0, 40));
        WriteText(SettingsFile(VQ6::kFavoritesFileName), bad);
        WriteText(SettingsFile(VQ6::kProgramChangeFileName), bad);
        {
            CVQ6BrowserDatasource library;
            EXPECT_EQ(library.GetList(1)->Size(), 0);
            EXPECT_EQ(library.GetList(2)->Size(), 128);
            EXPECT_EQ(library.GetProgramChangeSound(3), -1);
        }
        EXPECT_TRUE(ParseFile(VQ6::kProgramChangeFileName).isArray());
    }
    // Deep nesting within the limit still parses.
    WriteText(SettingsFile(VQ6::kFavoritesFileName), "[[[[1]]], " + good.substr(1));
    CVQ6BrowserDatasource library;
    EXPECT_EQ(Keys(library, 1), (std::vector<int32_t>{IndexOf(library, "Alpha")}));
}

TEST_F(SoundLibrarySettings, ReloadFollowsSoundsToTheirNewNumbers)
{
    CVQ6BrowserDatasource library;
    const int32_t golf = IndexOf(library, "Golf");
    library.GetList(1)->Add(golf);
    library.GetList(1)->Add(IndexOf(library, "Charlie"));
    ASSERT_TRUE(library.SetProgramChangeSound(1, golf));
    ASSERT_TRUE(library.SetProgramChangeSound(2, IndexOf(library, "Bravo")));

    // A new sound sorts first; Charlie's file goes. The number followed
    // (the plugin's current program) goes with its sound.
    const int32_t bravo = IndexOf(library, "Bravo");
    // Sorted, the sounds are Alpha 0, Bravo 1, Charlie 2 … Golf 6. After Aardvark is added and
    // Charlie removed they become Aardvark 0, Alpha 1, Bravo 2, Delta 3 … Golf 6.
    int32_t followed = bravo;
    WriteProgram(Path("Aardvark"));
    fs::remove(Path("Charlie"));
    // Reload rewrites the number it is given to that sound's new index: Bravo goes from 1 to 2.
    library.Reload(&followed);
    ASSERT_EQ(library.sounds[0].name, "Aardvark");
    EXPECT_EQ(followed, bravo + 1);
    const int32_t newGolf = IndexOf(library, "Golf");
    EXPECT_EQ(newGolf, golf);  // one in, one out before it
    // Charlie's favourite is dropped with its file, and Golf's is kept at its unchanged index.
    EXPECT_EQ(Keys(library, 1), (std::vector<int32_t>{newGolf}));
    EXPECT_EQ(library.GetProgramChangeSound(1), newGolf);
    EXPECT_EQ(library.GetProgramChangeSound(2), IndexOf(library, "Bravo"));
    EXPECT_EQ(library.GetProgramChangeSound(2), 2);
    EXPECT_EQ(library.GetList(0)->Size(), 7);
    // The reload saved before it scanned; the favourite whose file went
    // leaves the file at the next save.
    library.SaveSettings();
    EXPECT_EQ(ParseFile(VQ6::kFavoritesFileName).size(), 1);
}

// The mutex given to the constructor is the one GetUpdateLock returns. A Reload on another thread
// waits for it, so while this thread holds it the count stays 7. After Unlock, the rescan finishes
// and finds Hotel as an eighth sound.
TEST_F(SoundLibrarySettings, RebuildsHappenUnderTheUpdateLock)
{
    // A thread that holds the update lock keeps the library as it was until
    // it lets go.
    CTgxMutex lock;
    // Create must succeed before the mutex can be locked or handed to the library.
    ASSERT_TRUE(lock.Create());
    CVQ6BrowserDatasource library(&lock);
    EXPECT_EQ(library.GetUpdateLock(), &lock);
    ASSERT_TRUE(lock.Lock());
    std::atomic<bool> done{false};
    std::thread rescan([&] {
        WriteProgram(Path("Hotel"));
        library.Reload();
        done = true;
    });
    // The 50 ms wait gives the rescan time to run. The check only shows the reload had not
    // finished within that time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(library.GetSoundCount(), 7);
    lock.Unlock();
    rescan.join();
    EXPECT_EQ(library.GetSoundCount(), 8);
}

}  // namespace
