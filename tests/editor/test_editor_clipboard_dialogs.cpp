// The editor's clipboard and file dialogs without a window: every record kind
// copied and pasted back through the process's clipboard, blocks of the
// wrong size or contents refused, and the load and save dialogs answered by
// a script (titles, types, proposed names, the files each type lists, what a
// confirmed dialog loads or saves, what a cancelled one leaves alone).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/VQ6EditorClipboard.h"
#include "editor/VQ6EditorDialogs.h"
#include "editor/VQ6LayerBase.h"
#include "framework/TgxClipboard.h"
#include "framework/TgxDropData.h"
#include "framework/TgxFileDialog.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6ParamTables.h"
#include "tests/framework/scripted_message_box.h"
#include "tests/plugin/plugin_test_kit.h"

using namespace VQ6;
using namespace VQ6::test;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Empties the process clipboard when it can be opened; when Open fails it does nothing and reports
// nothing, so SetUp and TearDown never fail on it.
void ClearClipboard()
{
    CTgxClipboard clipboard;
    if (clipboard.Open(nullptr))
    {
        clipboard.Empty();
        clipboard.Close();
    }
}

// Puts raw bytes under a format name, as another program could.
bool PutRaw(const char* name, const void* data, uint32_t bytes)
{
    CTgxClipboard clipboard;
    // The format is registered by name before the clipboard is opened, so the block goes under the
    // same id the editor gets when it registers that name.
    const uint32_t format = clipboard.RegisterFormat(name);
    if (!clipboard.Open(nullptr))
        return false;
    // The && stops early: when Empty fails, SetData is never tried and ok is false.
    const bool ok = clipboard.Empty() && clipboard.SetData(format, data, bytes);
    // Close is on the left of the &&, so it runs even when the put failed, and a failed Close
    // makes the whole put count as failed.
    return clipboard.Close() && ok;
}

// The size of the block under a format name (0 for none).
size_t BlockSize(const char* name)
{
    // Reads the raw block through the backend, so the test sees the exact byte count another
    // program would get. The result is 0 when Open fails as well as when nothing is stored under
    // the name.
    ITgxClipboardBackend* backend = TgxGetClipboardBackend();
    std::vector<uint8_t> out;
    if (!backend->Open(nullptr))
        return 0;
    backend->GetData(backend->RegisterFormat(name), &out);
    backend->Close();
    return out.size();
}

// Copies the object representation of value, or its first size bytes. Params passes a size larger
// than one element to take several consecutive array elements, starting at the one given.
template <class T>
Bytes BytesOf(const T& value, size_t size = sizeof(T))
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(p, p + size);
}

// The extra parentheses around the first iterator keep the line from being parsed as a function
// declaration. A path that cannot be opened gives an empty vector.
Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const void* data, size_t size)
{
    // The parent folder is created first, so fixtures can write into folders that do not exist
    // yet, such as the User presets folder.
    fs::create_directories(path.parent_path());
    // The temporary stream truncates any earlier file and is flushed and closed at the end of the
    // statement, so the bytes are on disk before the next line runs.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}

// How a test changes one section and reads it back.
struct Section
{
    // Offset added to kCopyCommandFirst or kPasteCommandFirst to get this section's copy and paste
    // commands.
    int32_t section;
    // The clipboard kind the copy must report. It is also the index into the test's sizes and
    // names tables.
    int32_t kind;
    std::function<void(CVQ6Vst&, PluginInHost&, int)> mark;  // variant 1 or 2
    // Returns the bytes the paste must restore. Each row reads only what its section covers, so
    // two reads compare equal exactly when the section round-tripped.
    std::function<Bytes(CVQ6Vst&)> read;
};

// Takes count consecutive floats of the edit buffer under the instance lock. For example,
// Params(p, 28, 4) gives the 16 bytes of params 28 to 31.
Bytes Params(CVQ6Vst& p, int first, int count)
{
    CVQ6Vst::InstanceLock lock(p);
    return BytesOf(p.Data().edit.params[first], sizeof(float) * static_cast<size_t>(count));
}

// Variant 1 writes 0.1, 0.15, 0.2, 0.25 for count 4, and variant 2 writes 0.9, 0.83, 0.76, 0.69.
// Every value stays inside 0..1, and the two variants differ at each index, so the read after
// variant 2 always differs from the copy.
std::function<void(CVQ6Vst&, PluginInHost&, int)> MarkParams(int first, int count)
{
    return [=](CVQ6Vst& p, PluginInHost&, int variant) {
        for (int i = 0; i < count; ++i)
            p.SetParamValue(kParamProgram, first + i, variant == 1 ? 0.1f + 0.05f * i : 0.9f - 0.07f * i);
    };
}

// Builds 13 rows in the order of their section numbers, 0 through 12. Each row's section number is
// the command offset the clipboard code is tested with.
std::vector<Section> Sections()
{
    std::vector<Section> rows;
    // Changes program 7 of the current bank directly under the lock, both its name and param 20.
    // The read covers the whole programs array of that bank, so any program the paste fails to
    // restore shows up.
    rows.push_back({0, kClipboardBank,
                    [](CVQ6Vst& p, PluginInHost&, int variant) {
                        CVQ6Vst::InstanceLock lock(p);
                        ProgramRecord& program = p.Data().banks[p.Data().currentBank].programs[7];
                        SetRecordText(program.name, kProgramNameSize, kProgramNameMaxChars,
                                      variant == 1 ? "Bank One" : "Bank Two");
                        program.params[20] = variant == 1 ? 0.25f : 0.75f;
                    },
                    [](CVQ6Vst& p) {
                        CVQ6Vst::InstanceLock lock(p);
                        return BytesOf(p.Data().banks[p.Data().currentBank].programs);
                    }});
    // Goes through the plugin's setters. The read keeps only the name and the params of the
    // record, so the comparison ignores the record's other fields.
    rows.push_back({1, kClipboardProgram,
                    [](CVQ6Vst& p, PluginInHost&, int variant) {
                        p.SetProgramName(variant == 1 ? "Clip One" : "Clip Two");
                        p.SetParamValue(kParamProgram, 18, variant == 1 ? 0.2f : 0.8f);
                    },
                    [](CVQ6Vst& p) {
                        ProgramRecord record;
                        p.GetProgramRecord(record, false);
                        Bytes out = BytesOf(record.name);
                        const Bytes params = BytesOf(record.params);
                        out.insert(out.end(), params.begin(), params.end());
                        return out;
                    }});
    // VCO n covers params 4n to 4n+3; for n = 3 that is 12 to 15. Four floats make the 16 bytes
    // expected for the VCO kind.
    for (int n = 0; n < 4; ++n)
        rows.push_back({2 + n, kClipboardVco, MarkParams(4 * n, 4), [n](CVQ6Vst& p) { return Params(p, 4 * n, 4); }});
    // The two envelopes cover params 28 to 31 and 32 to 35, four floats each, matching the 16
    // bytes of the EG kind.
    for (int n = 0; n < 2; ++n)
        rows.push_back(
            {6 + n, kClipboardEg, MarkParams(28 + 4 * n, 4), [n](CVQ6Vst& p) { return Params(p, 28 + 4 * n, 4); }});
    // The two MG sections cover params 43 to 48 and 49 to 54. Six floats make the 24 bytes of the
    // MG kind.
    for (int n = 0; n < 2; ++n)
        rows.push_back(
            {8 + n, kClipboardMg, MarkParams(43 + 6 * n, 6), [n](CVQ6Vst& p) { return Params(p, 43 + 6 * n, 6); }});
    // Effect n is changed from outside the editor, through host parameter calls, so the edit
    // buffer first has to be brought up to date from the units.
    for (int n = 0; n < 2; ++n)
        rows.push_back({10 + n, kClipboardEffect,
                        [n](CVQ6Vst& p, PluginInHost& host, int variant) {
                            for (int i = 2; i < 8; ++i)
                                host.host.SetParameter(109 + 64 * n + i, variant == 1 ? 0.15f : 0.85f);
                            // As the unit keeps a program it is given (it
                            // resets some values of a program it loads).
                            CVQ6Vst::InstanceLock lock(p);
                            p.SyncEffectProgramsFromUnits();
                            p.ApplyEditBuffer();
                        },
                        [n](CVQ6Vst& p) {
                            // The read syncs from the units first, so edit.fx[n] holds what the
                            // unit plays and not an older copy.
                            CVQ6Vst::InstanceLock lock(p);
                            p.SyncEffectProgramsFromUnits();
                            return BytesOf(p.Data().edit.fx[n]);
                        }});
    // Both variants change both notes: note 60 goes from 100 to 0 and note 67 from 0 to 90. The
    // read therefore differs between variants whichever of the two notes the paste handles.
    rows.push_back({12, kClipboardChordMemory,
                    [](CVQ6Vst& p, PluginInHost&, int variant) {
                        p.SetChordMemoryNote(60, variant == 1 ? 100 : 0);
                        p.SetChordMemoryNote(67, variant == 1 ? 0 : 90);
                    },
                    [](CVQ6Vst& p) {
                        CVQ6Vst::InstanceLock lock(p);
                        // Views the chord memory record as a 128-byte array, the size the test
                        // expects for the chord memory kind.
                        return BytesOf(*reinterpret_cast<const uint8_t(*)[128]>(p.GetChordMemoryRecord()));
                    }});
    return rows;
}

// Everything a paste could change: the edit buffer and the current bank.
Bytes State(CVQ6Vst& p)
{
    // The effect programs are synced before the snapshot, so a change held only in a unit still
    // counts as a change of state.
    CVQ6Vst::InstanceLock lock(p);
    p.SyncEffectProgramsFromUnits();
    Bytes out = BytesOf(p.Data().edit);
    const Bytes bank = BytesOf(p.Data().banks[p.Data().currentBank].programs);
    out.insert(out.end(), bank.begin(), bank.end());
    return out;
}

// The clipboard is emptied before and after each test, so no block from another test or another
// program is seen. Without this, the -1 check at the start of the first test could fail.
class EditorClipboard : public ::testing::Test
{
protected:
    void SetUp() override { ClearClipboard(); }
    void TearDown() override { ClearClipboard(); }
    TempHome home;
};

}  // namespace

TEST_F(EditorClipboard, EveryRecordKindGoesToTheClipboardAndComesBack)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    CVQ6EditorClipboard clipboard(&p, nullptr);
    // With nothing under any of the editor's formats, GetClipboardKind returns -1 rather than any
    // kind index.
    EXPECT_EQ(clipboard.GetClipboardKind(), -1) << "nothing of ours on an empty clipboard";

    // The VCO, EG and MG sizes are 4, 4 and 6 floats, matching the spans the section rows change.
    // The chord memory size matches the 128-byte view its read uses.
    const uint32_t sizes[kNumClipboardKinds] = {184384, 1440, 16, 16, 24, 296, 128};
    const char* names[kNumClipboardKinds] = {"VQ6B", "VQ6P", "VQ6V", "VQ6E", "VQ6M", "VQ6F", "VQ6C"};
    for (int k = 0; k < kNumClipboardKinds; ++k)
    {
        EXPECT_STREQ(GetClipboardFormat(k)->name, names[k]);
        EXPECT_EQ(GetClipboardFormat(k)->bytes, sizes[k]);
    }

    for (const Section& row : Sections())
    {
        SCOPED_TRACE("section " + std::to_string(row.section));
        // Variant 1 is the state that gets copied. Variant 2 then changes it, so the paste has
        // something to undo.
        row.mark(p, fx, 1);
        const Bytes copied = row.read(p);
        ASSERT_TRUE(clipboard.ExecuteCommand(kCopyCommandFirst + row.section));
        EXPECT_EQ(clipboard.GetClipboardKind(), row.kind);
        // The block on the clipboard must be exactly the format's size. The refusal test shows
        // that blocks one byte short or long are rejected.
        EXPECT_EQ(BlockSize(names[row.kind]), sizes[row.kind]);

        row.mark(p, fx, 2);
        // Guards the test itself. If variant 2 left the section unchanged, a paste that did
        // nothing would still pass.
        ASSERT_NE(row.read(p), copied) << "the section changed after the copy";
        // Clears the host's recorded calls, so the display-update check that follows sees only
        // calls made by the paste.
        fx.host.calls.clear();
        ASSERT_TRUE(clipboard.ExecuteCommand(kPasteCommandFirst + row.section));
        const Bytes pasted = row.read(p);
        EXPECT_EQ(pasted, copied);
        // The host heard of it at once.
        EXPECT_FALSE(fx.host.CallsWith(audioMasterUpdateDisplay).empty());
    }
    // One past the last copy command and one below the first paste command both fall outside the
    // command ranges and are refused.
    EXPECT_FALSE(clipboard.ExecuteCommand(kCopyCommandFirst + kNumClipboardSections));
    EXPECT_FALSE(clipboard.ExecuteCommand(kPasteCommandFirst - 1));
}

TEST_F(EditorClipboard, SectionsPasteIntoAnotherSectionOfTheirKind)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    CVQ6EditorClipboard clipboard(&p, nullptr);
    // Variant 1 goes into envelope 2 (params 32 to 35) and variant 2 into envelope 1 (params 28 to
    // 31), so the two envelopes start out different.
    MarkParams(32, 4)(p, fx, 1);
    MarkParams(28, 4)(p, fx, 2);
    const Bytes eg2 = Params(p, 32, 4);
    ASSERT_TRUE(clipboard.CopyEgToClipboard(1));
    EXPECT_EQ(clipboard.GetClipboardKind(), kClipboardEg);
    ASSERT_TRUE(clipboard.PasteEgFromClipboard(0));
    EXPECT_EQ(Params(p, 28, 4), eg2) << "envelope 2's parameters 32..35 land on 28..31";

    // Another kind's paste does not take the block; an index outside is refused.
    const Bytes before = State(p);
    // The clipboard holds an EG block, so a VCO paste finds no block of its own kind. Only two
    // envelopes and two MGs exist, so index 2 is refused for both.
    EXPECT_FALSE(clipboard.PasteVcoFromClipboard(0));
    EXPECT_FALSE(clipboard.PasteEgFromClipboard(2));
    EXPECT_FALSE(clipboard.CopyMgToClipboard(2));
    EXPECT_EQ(State(p), before);
}

TEST_F(EditorClipboard, BlocksOfTheWrongSizeOrContentsAreRefusedAndChangeNothing)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    CVQ6EditorClipboard clipboard(&p, nullptr);
    // Gives the edit buffer non-default values, so a paste that wrote zeros or defaults would show
    // in the State comparison.
    MarkParams(0, 8)(p, fx, 1);
    const Bytes before = State(p);

    // Under each of our names: one byte short, one byte long, nothing.
    for (int section = 0; section < kNumClipboardSections; ++section)
    {
        // Every section is tried through its kind's format. The VCO sections therefore reach the
        // same VQ6V format several times, once per section index.
        const int kind = ClipboardKindOfSection(section);
        const ClipboardFormat* format = GetClipboardFormat(kind);
        // For a 16-byte format the sizes tried are 15, 17 and 0. An empty block counts as wrong
        // too.
        for (const uint32_t size : {format->bytes - 1, format->bytes + 1, 0u})
        {
            SCOPED_TRACE("section " + std::to_string(section) + " size " + std::to_string(size));
            // Filled with 0x11 rather than zeros, so the block's contents are never a plausible
            // empty record.
            const Bytes block(size, 0x11);
            ASSERT_TRUE(PutRaw(format->name, block.data(), size));
            EXPECT_FALSE(clipboard.PasteSection(section));
            EXPECT_EQ(State(p), before);
        }
    }

    // Foreign contents of the right size: texts without an end, a number that is none.
    ProgramRecord program;
    p.GetProgramRecord(program, false);
    // Both bad records start from the current program, so only the one damaged field differs from
    // a block that would be accepted.
    ProgramRecord unterminated = program;
    // Fills the whole name buffer with 'A', leaving no terminating zero anywhere in it.
    std::memset(unterminated.name, 'A', sizeof unterminated.name);
    ProgramRecord notANumber = program;
    notANumber.params[5] = std::numeric_limits<float>::quiet_NaN();
    for (const ProgramRecord* bad : {&unterminated, &notANumber})
    {
        ASSERT_TRUE(PutRaw("VQ6P", bad, sizeof *bad));
        EXPECT_FALSE(clipboard.PasteProgramFromClipboard());
        EXPECT_EQ(State(p), before);
    }
    // One program deep inside an otherwise valid bank carries the unterminated name. The whole
    // bank paste must be refused, not only that one program.
    auto bank = std::make_unique<BankRecord>(p.Data().banks[p.Data().currentBank]);
    bank->programs[100] = unterminated;
    ASSERT_TRUE(PutRaw("VQ6B", bank.get(), sizeof *bank));
    EXPECT_FALSE(clipboard.PasteBankFromClipboard());
    // The effect block is the program's first effect record, with its name filled without any
    // terminating zero.
    FxProgram effect = program.fx[0];
    std::memset(effect.name, 'x', sizeof effect.name);
    ASSERT_TRUE(PutRaw("VQ6F", &effect, sizeof effect));
    EXPECT_FALSE(clipboard.PasteEffectFromClipboard(0));
    EXPECT_EQ(State(p), before);

    // Section values that are no numbers take the default; all end in range.
    const float values[4] = {std::numeric_limits<float>::quiet_NaN(), -3.0f, 7.0f, 0.5f};
    ASSERT_TRUE(PutRaw("VQ6V", values, sizeof values));
    // VCO index 1 takes params 4 to 7, which is why the loop checks i from 4 to 7.
    ASSERT_TRUE(clipboard.PasteVcoFromClipboard(1));
    for (int i = 4; i < 8; ++i)
    {
        const float v = p.Data().edit.params[i];
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << i << " " << v;
    }
}

// ---- dialogs ----------------------------------------------------------------------

namespace {

// Answers the dialogs from a script and writes down what each one showed,
// with the files each of its types lists in a folder.
class ScriptedDialogs : public ITgxFileDialogResponder
{
public:
    // A record of one dialog as it looked when it was answered. kind holds the dialog's user
    // value, which the tests compare with the command number that opened it.
    struct Shown
    {
        intptr_t kind = -1;
        bool save = false;
        std::string title;
        std::vector<std::string> descriptions;
        std::vector<std::string> patterns;
        std::string name;
        std::string folder;
        std::vector<std::set<std::string>> listed;  // per type
    };

    // The constructor puts this object in place of the current responder, and the destructor puts
    // the previous one back. An instance must therefore live for the whole span of dialogs it is
    // meant to answer.
    ScriptedDialogs() : previous_(TgxSetFileDialogResponder(this)) {}
    ~ScriptedDialogs() override { TgxSetFileDialogResponder(previous_); }

    // The next dialog is confirmed with path and type (or cancelled).
    void Confirm(const fs::path& path, int32_t type = 0) { answers_.push_back({true, path.string(), type}); }
    void CancelNext() { answers_.push_back({false, {}, 0}); }

    // Records the dialog's title, name, folder and types. When listFolder is set, it also selects
    // each type in turn and lists that folder, adding "/" to folder names so they can be told
    // apart from files.
    bool Answer(CTgxFileDialog* dialog, TgxFileDialogAnswer* answer) override
    {
        Shown s;
        s.kind = dialog->GetUserValue();
        s.save = dialog->IsSave();
        s.title = dialog->GetTitle();
        s.name = dialog->GetFileName();
        s.folder = dialog->GetFolder();
        const int32_t chosen = dialog->GetFilterIndex();
        for (int32_t i = 0; i < dialog->GetFilterCount(); ++i)
        {
            s.descriptions.push_back(dialog->GetFilterDescription(i));
            s.patterns.push_back(dialog->GetFilterPattern(i));
            if (!listFolder.empty())
            {
                dialog->SelectType(i);
                std::set<std::string> names;
                for (const TgxFileDialogEntry& entry : dialog->ListFolder(listFolder.string()))
                    names.insert(entry.isFolder ? entry.name + "/" : entry.name);
                s.listed.push_back(names);
            }
        }
        // Selecting each type for the listing changes the dialog's filter, so the filter the
        // dialog opened with is selected again before answering.
        dialog->SelectType(chosen);
        shown.push_back(s);
        // With no queued answer, the dialog gets a default answer, which the tests treat as a
        // cancel: the first dialog test queues nothing and expects every command to run anyway.
        if (answers_.empty())
            *answer = {};
        else
        {
            *answer = answers_.front();
            answers_.pop_front();
        }
        return true;
    }

    fs::path listFolder;
    std::vector<Shown> shown;

private:
    ITgxFileDialogResponder* previous_;
    std::deque<TgxFileDialogAnswer> answers_;
};

// A page that reads dropped files as every page does.
class DropPage : public CVQ6LayerBase
{
public:
    // Only the plugin pointer is set. The fixed size and the missing background let the page exist
    // without a window, so its drop handling can be called directly.
    explicit DropPage(CVQ6Vst* plugin) { m_pPlugin = plugin; }
    int32_t GetPageWidth() const override { return 200; }
    int32_t GetPageHeight() const override { return 100; }
    CTgxBmp* GetBackgroundBitmap() const override { return nullptr; }
};

class EditorDialogs : public ::testing::Test
{
protected:
    // Fixture files live under the test's home root, apart from the preset folders that the plugin
    // itself scans.
    fs::path Dir() const { return home.Root() / "files"; }
    fs::path UserPrograms() const { return home.Documents() / "Trov" / "Brevilon" / "Presets" / "User"; }
    fs::path FactoryPrograms() const { return home.CommonData() / "Trov" / "Brevilon" / "Presets" / "Factory"; }

    // One readable file of every kind, damaged ones and a foreign fxp, written
    // by the plugin or from its records.
    void WriteFixtureFolder(CVQ6Vst& p)
    {
        fs::create_directories(Dir() / "sub");
        // ASSERT_TRUE inside this helper ends only the helper on failure. The calling test goes on
        // running with an incomplete folder.
        ASSERT_TRUE(p.SaveProgramFile((Dir() / "good.vq6prog").c_str()));
        Bytes program = ReadBytes(Dir() / "good.vq6prog");
        // One byte shorter than a program file the plugin wrote. It must be refused and must not
        // be listed.
        WriteBytes(Dir() / "short.vq6prog", program.data(), program.size() - 1);
        ASSERT_TRUE(p.SaveChunkFile((Dir() / "good.fxp").c_str()));
        Bytes fxp = ReadBytes(Dir() / "good.fxp");
        // An fxp file stores its plugin id in the four bytes at offset 16, so overwriting them
        // makes the file belong to another plugin.
        std::memcpy(fxp.data() + 16, "ABCD", 4);  // another plugin's id
        WriteBytes(Dir() / "other.fxp", fxp.data(), fxp.size());
        ASSERT_TRUE(p.SaveGlobalFile((Dir() / "good.vq6global").c_str()));
        ASSERT_TRUE(p.SaveControllerMapFile((Dir() / "good.cmap").c_str(), false));
        WriteBytes(Dir() / "bad.cmap", "cmap", 4);
        auto bank = std::make_unique<BankRecord>(p.Data().banks[0]);
        // The bank and all-data records get a header with their own kind and size before being
        // written, so these files carry the header a reader checks.
        bank->header = MakeHeader(kKindBank, sizeof *bank);
        WriteBytes(Dir() / "good.vq6bank", bank.get(), sizeof *bank);
        auto image = std::make_unique<AllDataRecord>(p.Data());
        image->header = MakeHeader(kKindAllData, sizeof *image);
        WriteBytes(Dir() / "good.vq6all", image.get(), sizeof *image);
        // Only the first 1000 bytes of the image are written, which makes a truncated all-data
        // file.
        WriteBytes(Dir() / "bad.vq6all", image.get(), 1000);
        WriteFxb(p, Dir() / "good.fxb");
        // Just the four magic bytes of an fxb, with nothing after them.
        WriteBytes(Dir() / "bad.fxb", "CcnK", 4);
    }

    static void WriteFxb(CVQ6Vst& p, const fs::path& path)
    {
        void* data = nullptr;
        // isPreset is false, so the chunk asked for is the bank chunk, which WriteFxbImage then
        // wraps.
        const VstInt32 size = p.getChunk(&data, false);
        WriteFxbImage(path, data, static_cast<size_t>(size));
    }

    // A bank chunk in an fxb file.
    static void WriteFxbImage(const fs::path& path, const void* data, size_t size)
    {
        // An fxb bank header takes 160 bytes, and the chunk follows straight after it. The fields
        // not set below, including the reserved area, stay zero.
        Bytes file(160, 0);
        // Writes v big-endian, as the fxb format stores its numbers. For example, put(12, 2)
        // writes 00 00 00 02.
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                file[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
        };
        std::memcpy(file.data(), "CcnK", 4);
        std::memcpy(file.data() + 8, "FBCh", 4);
        put(12, 2);
        std::memcpy(file.data() + 16, "RZQW", 4);
        put(20, 1);
        put(24, 1);
        // The chunk size goes in the last four bytes of the header, at offset 156.
        put(156, static_cast<uint32_t>(size));
        // The total size field counts everything after the first 8 bytes, so it is 160 + size - 8,
        // which is 152 + size.
        put(4, static_cast<uint32_t>(152 + size));
        const auto* bytes = static_cast<const uint8_t*>(data);
        file.insert(file.end(), bytes, bytes + size);
        WriteBytes(path, file.data(), file.size());
    }

    TempHome home;
    // Message boxes are answered OK unless a test scripts other answers. Each test reads what was
    // shown through Shown().
    brevilon::test::ScriptedMessageBox boxes{kTgxMbResultOk};
};

}  // namespace

TEST_F(EditorDialogs, EachCommandShowsItsTitleTypesAndProposedName)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // No answers are queued, so every dialog below is cancelled once it has been recorded.
    ScriptedDialogs script;
    CVQ6EditorDialogs dialogs(&p);

    struct Case
    {
        int32_t command;
        bool save;
        const char* title;
        std::vector<std::string> descriptions;
        std::vector<std::string> patterns;
        const char* name;
    };
    // The save-program dialog is command 1001. Commands 0 to 4 are loads that propose no name, and
    // 5 and 6 are saves that propose an untitled name.
    const Case cases[] = {
        {0, false, "Load a Brevilon All Data.", {"Brevilon All Data (*.vq6all)", "Brevilon All Data (*.fxb)"},
         {"*.vq6all", "*.fxb"}, ""},
        {1, false, "Load a Brevilon Bank Data.", {"Brevilon Bank Data (*.vq6bank)"}, {"*.vq6bank"}, ""},
        {2, false, "Load a Brevilon Program Data.", {"Brevilon 1 Program (*.vq6prog)", "Brevilon 1 Program (*.fxp)"},
         {"*.vq6prog", "*.fxp"}, ""},
        {3, false, "Load a Brevilon Global Data.", {"Brevilon Glotal Data (*.vq6global)"}, {"*.vq6global"}, ""},
        {4, false, "Load a Brevilon Controller Map.", {"Brevilon Controller Map (*.cmap)"}, {"*.cmap"}, ""},
        {5, true, "Save a Brevilon Global Data.", {"Brevilon Glotal Data (*.vq6global)"}, {"*.vq6global"},
         "Untitled Global Data"},
        {6, true, "Save a Brevilon Controller Map.", {"Brevilon Controller Map (*.cmap)"}, {"*.cmap"},
         "Untitled Controller Map"},
        {1001, true, "Save a Brevilon Program Data.", {"Brevilon 1 Program (*.vq6prog)", "Brevilon 1 Program (*.fxp)"},
         {"*.vq6prog", "*.fxp"}, "Untitled Program"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        script.shown.clear();
        EXPECT_TRUE(dialogs.ExecuteFileCommand(c.command)) << "a cancelled dialog still ran";
        ASSERT_EQ(script.shown.size(), 1u);
        const ScriptedDialogs::Shown& s = script.shown[0];
        EXPECT_EQ(s.kind, c.command);
        EXPECT_EQ(s.save, c.save);
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.descriptions, c.descriptions);
        EXPECT_EQ(s.patterns, c.patterns);
        EXPECT_EQ(s.name, c.name);
    }
    // The program is saved into the User presets; the controller map is
    // proposed under the name it was last saved as.
    EXPECT_EQ(fs::path(script.shown.back().folder), UserPrograms());
    // The second argument is true here. Afterwards the controller-map save dialog proposes this
    // file's name, "Live Rig.cmap", instead of the untitled name.
    ASSERT_TRUE(p.SaveControllerMapFile((home.Root() / "Live Rig.cmap").c_str(), true));
    script.shown.clear();
    dialogs.ExecuteFileCommand(6);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].name, "Live Rig.cmap");

    // Nothing shown for the others; save-over never reports a dialog.
    script.shown.clear();
    // Command 7 runs nothing and command 1000 is save-over. Both return false and show no file
    // dialog; with no user sound selected, save-over shows no message box either.
    EXPECT_FALSE(dialogs.ExecuteFileCommand(7));
    EXPECT_FALSE(dialogs.ExecuteFileCommand(1000));
    EXPECT_TRUE(script.shown.empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(EditorDialogs, OpenDialogsListOnlyFilesTheirReaderAccepts)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    WriteFixtureFolder(p);
    ScriptedDialogs script;
    // Setting listFolder makes the responder list the fixture folder once for each of a dialog's
    // types.
    script.listFolder = Dir();
    CVQ6EditorDialogs dialogs(&p);

    using Names = std::set<std::string>;
    struct Case
    {
        int32_t command;
        std::vector<Names> listed;  // per type
    };
    // Each type lists the subfolder and only the good file of its own extension. Short, foreign
    // and damaged files are left out even though their extensions match.
    const Case cases[] = {
        {0, {{"sub/", "good.vq6all"}, {"sub/", "good.fxb"}}},
        {1, {{"sub/", "good.vq6bank"}}},
        {2, {{"sub/", "good.vq6prog"}, {"sub/", "good.fxp"}}},
        {3, {{"sub/", "good.vq6global"}}},
        {4, {{"sub/", "good.cmap"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        script.shown.clear();
        dialogs.ExecuteFileCommand(c.command);
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0].listed, c.listed);
    }
}

TEST_F(EditorDialogs, ConfirmedLoadsApplyTheFileAndFailuresChangeNothing)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    WriteFixtureFolder(p);
    ScriptedDialogs script;
    CVQ6EditorDialogs dialogs(&p);

    // Every load of a damaged (or missing) file tells why and changes nothing.
    struct Failure
    {
        int32_t command;
        const char* file;
        int32_t type;
        const char* message;
    };
    const Failure failures[] = {
        {0, "bad.vq6all", 0, "Failed to load a all file."},
        {0, "bad.fxb", 1, "Failed to load a all file."},
        {1, "good.vq6all", 0, "Failed to load a bank file."},
        {2, "short.vq6prog", 0, "Failed to load a program file."},
        {2, "other.fxp", 1, "Failed to load a program file."},
        {3, "missing.vq6global", 0, "Failed to load a global file."},
        {4, "bad.cmap", 0, "Failed to load a controller map file."},
    };
    // File mode is set to 1 before the failures. The loop checks that a failed load leaves it at
    // 1, while the successful bank load below sets it to 0.
    p.SetUiState(kUiFileMode, 1, false);
    // A snapshot of all the plugin's data. Every failed load must leave it byte for byte the same.
    auto image = std::make_unique<AllDataRecord>(p.Data());
    for (const Failure& f : failures)
    {
        SCOPED_TRACE(f.file);
        boxes.Clear();
        // The scripted answer picks the file and the type index. "bad.fxb" goes through type 1,
        // the fxb type, of the all-data dialog.
        script.Confirm(Dir() / f.file, f.type);
        EXPECT_TRUE(dialogs.ExecuteFileCommand(f.command));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, f.message);
        EXPECT_EQ(boxes.Shown()[0].caption, "Brevilon");
        EXPECT_EQ(boxes.Shown()[0].kind, kTgxMbOk);
        EXPECT_EQ(boxes.Shown()[0].icon, kTgxMbIconNone);
        // Every failure must show exactly one OK box with the caption "Brevilon" and no icon, and
        // must leave the data and the file mode as they were.
        EXPECT_EQ(std::memcmp(image.get(), &p.Data(), sizeof *image), 0) << "the plugin's data changed";
        EXPECT_EQ(p.GetUiState(kUiFileMode), 1);
    }
    // Failed program loads must not leave a copy of the refused file in the User presets.
    EXPECT_FALSE(fs::exists(UserPrograms() / "short.vq6prog"));
    EXPECT_FALSE(fs::exists(UserPrograms() / "other.fxp"));

    // A bank loads, names the export folder after its file and is exported
    // as program files that the library then lists.
    boxes.Clear();
    {
        CVQ6Vst::InstanceLock lock(p);
        // Changes one name by hand, so the check below shows that the bank file's contents
        // replaced it.
        SetRecordText(p.Data().banks[0].programs[4].name, kProgramNameSize, kProgramNameMaxChars, "Changed");
    }
    script.Confirm(Dir() / "good.vq6bank");
    dialogs.ExecuteFileCommand(1);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_STREQ(p.Data().banks[0].programs[4].name, image->banks[0].programs[4].name);
    EXPECT_EQ(p.GetUiState(kUiFileMode), 0);
    // The export folder is named after the bank file's stem: "good.vq6bank" gives "good".
    EXPECT_EQ(p.LastPath(CVQ6Vst::kLastPathExportFolder), "good");
    const fs::path exported = home.Documents() / "Trov" / "Brevilon" / "Presets" / "good";
    // The export folder holds 128 entries, and the sound list sees at least that many sounds
    // afterwards.
    EXPECT_EQ(std::distance(fs::directory_iterator(exported), fs::directory_iterator()), 128);
    EXPECT_GE(p.GetSoundList()->GetSoundCount(), 128);

    // The all-data dialog's second type reads an fxb as a bank chunk.
    {
        CVQ6Vst::InstanceLock lock(p);
        SetRecordText(p.Data().banks[0].programs[4].name, kProgramNameSize, kProgramNameMaxChars, "Again");
    }
    // Type 1 of the all-data dialog reads an fxb. Loading it must undo the change to program 4's
    // name just like the bank file did.
    script.Confirm(Dir() / "good.fxb", 1);
    dialogs.ExecuteFileCommand(0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_STREQ(p.Data().banks[0].programs[4].name, image->banks[0].programs[4].name);

    // Global data and a controller map.
    p.AssignController(18, 74);
    script.Confirm(Dir() / "good.cmap");
    dialogs.ExecuteFileCommand(4);
    EXPECT_EQ(std::memcmp(&p.Data().global.controllerMap.map, &image->global.controllerMap.map,
                          sizeof image->global.controllerMap.map),
              0);
    script.Confirm(Dir() / "good.vq6global");
    dialogs.ExecuteFileCommand(3);
    EXPECT_TRUE(boxes.Shown().empty());

    // A cancelled dialog loads nothing.
    {
        CVQ6Vst::InstanceLock lock(p);
        SetRecordText(p.Data().banks[0].programs[4].name, kProgramNameSize, kProgramNameMaxChars, "Kept");
    }
    // The cancelled dialog must keep "Kept", even though a valid bank file was loaded through the
    // same command before.
    script.CancelNext();
    EXPECT_TRUE(dialogs.ExecuteFileCommand(1));
    EXPECT_STREQ(p.Data().banks[0].programs[4].name, "Kept");
}

// An all-data image whose size field names an older one is listed, and
// loading it asks the "Data Compatibility" question, for the own file and
// the fxb type alike: Cancel changes nothing and shows no failure, OK loads
// it. The host's chunk of such an image is refused without a question.
TEST_F(EditorDialogs, AnOlderImageSizeAsksTheDataCompatibilityQuestion)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fs::create_directories(Dir());
    // The header first gets the record's real size and is then given a different size, 1400000.
    // The name "Older" marks the image, so a successful load can be seen.
    auto older = std::make_unique<AllDataRecord>(p.Data());
    older->header = MakeHeader(kKindAllData, sizeof *older);
    older->header.size = 1400000;
    SetRecordText(older->banks[0].programs[4].name, kProgramNameSize, kProgramNameMaxChars, "Older");
    WriteBytes(Dir() / "older.vq6all", older.get(), sizeof *older);
    // The same image with the bank-chunk kind is wrapped in an fxb, so the dialog's second type
    // and setChunk both meet it.
    older->header.kind = kKindBankChunk;
    WriteFxbImage(Dir() / "older.fxb", older.get(), sizeof *older);
    ScriptedDialogs script;
    script.listFolder = Dir();
    CVQ6EditorDialogs dialogs(&p);

    for (const int32_t type : {0, 1})
    {
        const char* file = type == 0 ? "older.vq6all" : "older.fxb";
        SCOPED_TRACE(file);
        {
            CVQ6Vst::InstanceLock lock(p);
            SetRecordText(p.Data().banks[0].programs[4].name, kProgramNameSize, kProgramNameMaxChars, "Mine");
        }
        const auto before = std::make_unique<AllDataRecord>(p.Data());
        boxes.Clear();
        // The first dialog of each pass answers the compatibility question with Cancel.
        boxes.Script({kTgxMbResultCancel});
        script.shown.clear();
        script.Confirm(Dir() / file, type);
        EXPECT_TRUE(dialogs.ExecuteFileCommand(0));
        ASSERT_EQ(script.shown.size(), 1u);
        // at() throws when the dialog recorded fewer types than the index, which would end the
        // test there instead of reading past the list.
        EXPECT_EQ(script.shown[0].listed.at(static_cast<size_t>(type)).count(file), 1u) << "the file is listed";
        ASSERT_EQ(boxes.Shown().size(), 1u) << "only the load asks, once";
        EXPECT_EQ(boxes.Shown()[0].caption, "Data Compatibility");
        EXPECT_EQ(boxes.Shown()[0].text, kDataCompatibilityText);
        EXPECT_EQ(boxes.Shown()[0].kind, kTgxMbOkCancel);
        // Cancel at the question counts as neither a load nor a failure: only the question was
        // shown, and the data is unchanged.
        EXPECT_EQ(std::memcmp(before.get(), &p.Data(), sizeof *before), 0) << "Cancel changed the data";

        boxes.Clear();
        // The second confirm of the same file gets OK at the question, so the image loads and its
        // program name "Older" replaces "Mine".
        script.Confirm(Dir() / file, type);
        dialogs.ExecuteFileCommand(0);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, "Data Compatibility");
        EXPECT_STREQ(p.Data().banks[0].programs[4].name, "Older");
    }

    // Dropped files ask too, after "Are you sure?".
    {
        CVQ6Vst::InstanceLock lock(p);
        SetRecordText(p.Data().banks[0].programs[4].name, kProgramNameSize, kProgramNameMaxChars, "Mine");
    }
    boxes.Clear();
    // Each of the two dropped files gets OK at "Are you sure?" and Cancel at the compatibility
    // question. That gives four boxes, with the questions at positions 1 and 3.
    boxes.Script({kTgxMbResultOk, kTgxMbResultCancel, kTgxMbResultOk, kTgxMbResultCancel});
    DropPage page(&p);
    CTgxDropData drop(true);
    for (const char* file : {"older.vq6all", "older.fxb"})
    {
        const std::string path = (Dir() / file).string();
        // Both files go into one drop, so a single OnDrop call handles both and asks once for
        // each.
        drop.AddFile(path.c_str(), path.size(), -1);
    }
    const auto before = std::make_unique<AllDataRecord>(p.Data());
    int32_t effect = 0;
    EXPECT_TRUE(page.OnDrop(nullptr, &drop, 5, 5, 0, &effect));
    ASSERT_EQ(boxes.Shown().size(), 4u);
    EXPECT_EQ(boxes.Shown()[1].caption, "Data Compatibility");
    EXPECT_EQ(boxes.Shown()[3].caption, "Data Compatibility");
    EXPECT_EQ(std::memcmp(before.get(), &p.Data(), sizeof *before), 0);

    // The host's chunk is refused quietly.
    boxes.Clear();
    // The host's path takes the same image and gets no question, and it leaves the data unchanged.
    p.setChunk(older.get(), static_cast<VstInt32>(sizeof *older), false);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(std::memcmp(before.get(), &p.Data(), sizeof *before), 0);
}

// "Save" writes over a sound only when the edit buffer came from it: not over
// the user's sound 0 while the start program plays, nor after a chunk brought
// its own edit buffer.
TEST_F(EditorDialogs, SaveOverWritesOnlyTheSoundTheEditBufferCameFrom)
{
    // The name starts with "0 " so the file sorts first. The test then asserts that it is sound
    // index 0 in the new plugin's list.
    const fs::path mine = UserPrograms() / "0 Mine.vq6prog";
    fs::create_directories(UserPrograms());
    {
        // A separate plugin writes the file, so the plugin under test finds it at startup and
        // never had its edit buffer loaded from it.
        PluginInHost maker;
        maker.Plugin().SetProgramName("Mine");
        maker.Plugin().SetParamValue(kParamProgram, 18, 0.2f);
        ASSERT_TRUE(maker.Plugin().SaveProgramFile(mine.c_str()));
    }
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    int32_t index = -1;
    ASSERT_TRUE(p.GetSoundList()->FindIndexByPath(mine.string(), index));
    ASSERT_EQ(index, 0);
    ASSERT_EQ(p.GetCurrentSound(), 0);
    ASSERT_FALSE(p.IsCurrentSoundFactory());
    const Bytes saved = ReadBytes(mine);
    CVQ6EditorDialogs dialogs(&p);

    // The edit buffer still holds the start program, even though the current sound index is 0, so
    // save-over must refuse and leave the file alone.
    p.SetParamValue(kParamProgram, 18, 0.7f);
    EXPECT_FALSE(dialogs.SaveProgramOver());
    EXPECT_EQ(ReadBytes(mine), saved) << "the start program was written over the user's sound";

    // Selected, then edited: saved over.
    ASSERT_TRUE(p.SelectSoundIndex(0));
    p.SetParamValue(kParamProgram, 18, 0.6f);
    EXPECT_TRUE(dialogs.SaveProgramOver());
    ProgramRecord onDisk;
    const Bytes now = ReadBytes(mine);
    // The file written must be exactly one ProgramRecord, so it can be copied back into one and
    // its param 18 compared.
    ASSERT_EQ(now.size(), sizeof onDisk);
    std::memcpy(&onDisk, now.data(), sizeof onDisk);
    EXPECT_FLOAT_EQ(onDisk.params[18], p.Data().edit.params[18]);

    // A bank chunk from the host replaces the edit buffer: no more saving over.
    auto image = std::make_unique<AllDataRecord>(p.Data());
    // A bank-chunk image carries its own edit buffer, renamed "Restored" here, so the check below
    // can see that setChunk took it.
    image->header = MakeHeader(kKindBankChunk, sizeof *image);
    SetRecordText(image->edit.name, kProgramNameSize, kProgramNameMaxChars, "Restored");
    p.setChunk(image.get(), static_cast<VstInt32>(sizeof *image), false);
    ASSERT_STREQ(p.Data().edit.name, "Restored");
    EXPECT_FALSE(dialogs.SaveProgramOver());
    EXPECT_EQ(ReadBytes(mine), now);
}

TEST_F(EditorDialogs, ALoadedProgramIsCopiedIntoTheUserPresetsAndSelected)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fs::create_directories(Dir());
    p.SetProgramName("Loaded Sound");
    p.SetParamValue(kParamProgram, 18, 0.3f);
    // Reads back the value the edit buffer actually holds, rather than the literal 0.3f, so the
    // comparison after loading uses the stored value.
    const float first = p.Data().edit.params[18];
    ASSERT_TRUE(p.SaveProgramFile((Dir() / "Warm Pad.vq6prog").c_str()));
    const Bytes saved = ReadBytes(Dir() / "Warm Pad.vq6prog");
    // Moves param 18 away from the saved value, so the load must restore it.
    p.SetParamValue(kParamProgram, 18, 0.9f);

    ScriptedDialogs script;
    CVQ6EditorDialogs dialogs(&p);
    script.Confirm(Dir() / "Warm Pad.vq6prog");
    ASSERT_TRUE(dialogs.ExecuteFileCommand(2));
    EXPECT_TRUE(boxes.Shown().empty());
    const fs::path copy = UserPrograms() / "Warm Pad.vq6prog";
    EXPECT_EQ(ReadBytes(copy), saved);
    trov::z7163::SoundItem sound;
    ASSERT_TRUE(p.GetSoundList()->GetItem(p.GetCurrentSound(), sound));
    EXPECT_EQ(fs::path(sound.path), copy);
    EXPECT_EQ(p.Data().edit.params[18], first);
    // A program just loaded from a file counts as unmodified.
    EXPECT_FALSE(p.IsModified());

    // Loading the same name again replaces the copy, and the edit buffer
    // follows even though the sound is selected already.
    p.SetParamValue(kParamProgram, 18, 0.6f);
    const float second = p.Data().edit.params[18];
    ASSERT_TRUE(p.SaveProgramFile((Dir() / "Warm Pad.vq6prog").c_str()));
    // The sound is already selected at this point. The later check shows that loading still
    // replaces the edit buffer, here moving it from 0.1 back to the value saved.
    p.SetParamValue(kParamProgram, 18, 0.1f);
    script.Confirm(Dir() / "Warm Pad.vq6prog");
    dialogs.ExecuteFileCommand(2);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(Dir() / "Warm Pad.vq6prog"));
    EXPECT_EQ(p.Data().edit.params[18], second);
    // The second load replaces the copy instead of adding one, so the library still holds a single
    // sound.
    EXPECT_EQ(p.GetSoundList()->GetSoundCount(), 1);

    // An fxp is copied as it is and its program loaded.
    p.SetParamValue(kParamProgram, 18, 0.45f);
    const float third = p.Data().edit.params[18];
    ASSERT_TRUE(p.SaveChunkFile((Dir() / "Bright.fxp").c_str()));
    p.SetParamValue(kParamProgram, 18, 0.0f);
    // Type 1 of the program dialog takes the fxp. The copy in the User presets must equal the
    // source byte for byte.
    script.Confirm(Dir() / "Bright.fxp", 1);
    dialogs.ExecuteFileCommand(2);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ReadBytes(UserPrograms() / "Bright.fxp"), ReadBytes(Dir() / "Bright.fxp"));
    EXPECT_EQ(p.Data().edit.params[18], third);
}

// A program file is read once: the User copy is made of the bytes that were
// checked, so a source replaced after the check cannot put unchecked bytes
// over a User preset of the same name.
TEST_F(EditorDialogs, TheUserCopyHoldsTheBytesThatWereChecked)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fs::create_directories(Dir());
    ASSERT_TRUE(p.SaveProgramFile((Dir() / "Pad.vq6prog").c_str()));
    ASSERT_TRUE(p.SaveChunkFile((Dir() / "Pad.fxp").c_str()));
    ScriptedDialogs script;
    CVQ6EditorDialogs dialogs(&p);

    struct Case
    {
        const char* file;
        int32_t format;
    };
    for (const Case& c : {Case{"Pad.vq6prog", 0}, Case{"Pad.fxp", 1}})
    {
        SCOPED_TRACE(c.file);
        const fs::path source = Dir() / c.file;
        const fs::path copy = UserPrograms() / c.file;
        const Bytes good = ReadBytes(source);
        // A file already sits under the copy's name. The copy step must replace it with the
        // checked bytes.
        const std::string previous = "a User preset of the same name";
        WriteBytes(copy, previous.data(), previous.size());

        std::string checked;
        // The check hands back the exact bytes it accepted, and they must equal the file as it was
        // written.
        ASSERT_TRUE(ReadCheckedProgram(p, source.string(), c.format, &checked));
        EXPECT_EQ(Bytes(checked.begin(), checked.end()), good);

        // The source changes between the check and the copy: one byte too
        // many, which no reader takes.
        Bytes grown = good;
        grown.push_back(0);
        // Grows the source by one byte between the check and the copy. The copy must still be made
        // from the checked string, not from the file now on disk.
        WriteBytes(source, grown.data(), grown.size());
        ASSERT_TRUE(CopyCheckedProgram(source.string(), copy.string(), checked));
        EXPECT_EQ(ReadBytes(copy), good);
        // The copy must also load, as a chunk file for the fxp and as a program file for the other
        // format.
        EXPECT_TRUE(c.format == 1 ? p.LoadChunkFile(copy.c_str(), true, true) : p.LoadProgramFile(copy.c_str(), true));

        // The changed file itself is refused by the check and by a load,
        // which leaves the User copy as it was.
        std::string refused = "stale";
        // A failed check empties the output string, so no stale contents from before can be taken
        // for checked bytes.
        EXPECT_FALSE(ReadCheckedProgram(p, source.string(), c.format, &refused));
        EXPECT_TRUE(refused.empty());
        boxes.Clear();
        script.Confirm(source, c.format);
        dialogs.ExecuteFileCommand(2);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Failed to load a program file.");
        EXPECT_EQ(ReadBytes(copy), good);

        // Nothing checked, nothing written.
        EXPECT_FALSE(CopyCheckedProgram(source.string(), copy.string(), std::string()));
        EXPECT_EQ(ReadBytes(copy), good);
    }
}

TEST_F(EditorDialogs, SavesWriteWithTheTypesExtensionAndSaveOverSparesFactorySounds)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fs::create_directories(Dir());
    ScriptedDialogs script;
    CVQ6EditorDialogs dialogs(&p);

    // The fxp type writes an fxp whatever extension was typed.
    p.SetProgramName("Saved");
    // Type 1 is the fxp type, so the typed ".vq6prog" is replaced by ".fxp". The file written has
    // the fixed fxp image size.
    script.Confirm(UserPrograms() / "x.vq6prog", 1);
    EXPECT_TRUE(dialogs.ExecuteFileCommand(1001));
    EXPECT_FALSE(fs::exists(UserPrograms() / "x.vq6prog"));
    ASSERT_TRUE(fs::exists(UserPrograms() / "x.fxp"));
    EXPECT_EQ(fs::file_size(UserPrograms() / "x.fxp"), CVQ6Vst::kFxpImageSize);
    // The own type adds its extension and selects the saved sound.
    script.Confirm(UserPrograms() / "Mine", 0);
    dialogs.ExecuteFileCommand(1001);
    ASSERT_TRUE(fs::exists(UserPrograms() / "Mine.vq6prog"));
    trov::z7163::SoundItem sound;
    ASSERT_TRUE(p.GetSoundList()->GetItem(p.GetCurrentSound(), sound));
    EXPECT_EQ(fs::path(sound.path), UserPrograms() / "Mine.vq6prog");
    EXPECT_EQ(p.GetUiState(kUiFileMode), 0);

    // Save over rewrites the user sound's file, and selecting it again gives
    // what was saved.
    p.SetParamValue(kParamProgram, 18, 0.7f);
    EXPECT_TRUE(p.IsModified());
    // Save-over returns false even when it writes. The tests check its effect through the modified
    // flag and the file instead.
    EXPECT_FALSE(dialogs.ExecuteFileCommand(1000));
    EXPECT_FALSE(p.IsModified());
    ProgramRecord onDisk;
    const Bytes mine = ReadBytes(UserPrograms() / "Mine.vq6prog");
    ASSERT_EQ(mine.size(), sizeof onDisk);
    std::memcpy(&onDisk, mine.data(), sizeof onDisk);
    EXPECT_FLOAT_EQ(onDisk.params[18], p.Data().edit.params[18]);
    ProgramRecord cached;
    // Reading the sound through the plugin must give the new value, so the saved file replaces
    // whatever the plugin held for that sound.
    ASSERT_TRUE(p.ReadSoundProgram(p.GetCurrentSound(), cached));
    EXPECT_FLOAT_EQ(cached.params[18], p.Data().edit.params[18]);

    // A factory sound is never written.
    fs::create_directories(FactoryPrograms());
    ASSERT_TRUE(p.SaveProgramFile((FactoryPrograms() / "Factory Lead.vq6prog").c_str()));
    // The factory file was written after the library was scanned, so the library is reloaded
    // before the sound can be looked up.
    p.ReloadSoundLibrary();
    int32_t factory = -1;
    ASSERT_TRUE(p.GetSoundList()->FindIndexByPath((FactoryPrograms() / "Factory Lead.vq6prog").string(), factory));
    ASSERT_TRUE(p.SelectSoundIndex(factory));
    ASSERT_TRUE(p.IsCurrentSoundFactory());
    const Bytes factoryBytes = ReadBytes(FactoryPrograms() / "Factory Lead.vq6prog");
    p.SetParamValue(kParamProgram, 18, 0.05f);
    // A second dialogs object on the same plugin, used only to call save-over directly.
    CVQ6EditorDialogs direct(&p);
    EXPECT_FALSE(direct.SaveProgramOver());
    EXPECT_EQ(ReadBytes(FactoryPrograms() / "Factory Lead.vq6prog"), factoryBytes);

    // Global data and controller maps, with and without a typed extension;
    // a cancelled save writes nothing.
    script.Confirm(Dir() / "Setup");
    dialogs.ExecuteFileCommand(5);
    EXPECT_TRUE(p.ReadDataFile(CVQ6Vst::kFileKindGlobal, (Dir() / "Setup.vq6global").c_str(), true));
    script.Confirm(Dir() / "Rig.cmap");
    dialogs.ExecuteFileCommand(6);
    EXPECT_TRUE(p.ReadDataFile(CVQ6Vst::kFileKindControllerMap, (Dir() / "Rig.cmap").c_str(), true));
    // A saved controller map becomes the last controller-map path, which the save dialog later
    // proposes as its name.
    EXPECT_EQ(p.LastPath(CVQ6Vst::kLastPathControllerMap), (Dir() / "Rig.cmap").string());
    script.CancelNext();
    dialogs.ExecuteFileCommand(5);
    script.CancelNext();
    dialogs.ExecuteFileCommand(1001);
    // The fixture folder holds only Setup.vq6global and Rig.cmap. The two cancelled saves,
    // including the program save, wrote nothing there.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 2);
    EXPECT_TRUE(boxes.Shown().empty());
}

// A name typed without an extension is saved under the type's extension; an
// existing file of that name is replaced only when the user agrees, as the
// dialog itself asks only about the name typed.
TEST_F(EditorDialogs, ASaveUnderTheTypesExtensionAsksBeforeItReplacesAFile)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    fs::create_directories(Dir());
    fs::create_directories(UserPrograms());
    ScriptedDialogs script;
    CVQ6EditorDialogs dialogs(&p);
    // Written with its terminating zero, 14 bytes in all, so a replaced file can never compare
    // equal to it.
    const char kOld[] = "the file kept";
    struct Case
    {
        int32_t command;
        fs::path typed;
        fs::path written;
    };
    const Case cases[] = {
        {5, Dir() / "Setup", Dir() / "Setup.vq6global"},
        {6, Dir() / "Rig", Dir() / "Rig.cmap"},
        {1001, UserPrograms() / "Pad", UserPrograms() / "Pad.vq6prog"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        // The old file sits under the name with the extension, not the typed one, so it is this
        // code, not the dialog, that must ask before replacing it.
        WriteBytes(c.written, kOld, sizeof kOld);
        boxes.Clear();
        // Cancel at the replace question leaves the old bytes in place.
        boxes.Script({kTgxMbResultCancel});
        script.Confirm(c.typed);
        dialogs.ExecuteFileCommand(c.command);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        // The question names the file with the extension it will be written under, for example
        // "Setup.vq6global already exists.\nDo you want to replace it?".
        EXPECT_EQ(boxes.Shown()[0].text, c.written.filename().string() + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(boxes.Shown()[0].kind, kTgxMbYesNo);
        EXPECT_EQ(ReadBytes(c.written), Bytes(kOld, kOld + sizeof kOld));

        boxes.Clear();
        // With OK the old file is replaced. Nothing is written under the typed name without an
        // extension.
        boxes.Script({kTgxMbResultOk});
        script.Confirm(c.typed);
        dialogs.ExecuteFileCommand(c.command);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(ReadBytes(c.written), Bytes(kOld, kOld + sizeof kOld));
        EXPECT_FALSE(fs::exists(c.typed));
    }
}

TEST(EditorDialogPaths, ExtensionsAreForcedOnTheFileNameOnly)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* expected;
    };
    // Only the last path part's extension is replaced or added. A dot in a folder name is left
    // alone, as in "/a.b/x". An extension that already matches in another letter case is kept, as
    // in "X.FXP". A leading dot does not start an extension, so ".hidden" becomes ".hidden.fxp". A
    // trailing dot is dropped, so "x." becomes "x.vq6prog".
    const Case cases[] = {
        {"/a/x.vq6prog", "fxp", "/a/x.fxp"},   {"/a/x", "fxp", "/a/x.fxp"},
        {"/a/X.FXP", "fxp", "/a/X.FXP"},       {"/a.b/x", "vq6prog", "/a.b/x.vq6prog"},
        {"/a/my.song", "fxp", "/a/my.fxp"},    {"/a/.hidden", "fxp", "/a/.hidden.fxp"},
        {"/a/x.", "vq6prog", "/a/x.vq6prog"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForceExtension(c.path, c.extension), c.expected) << c.path;
}
