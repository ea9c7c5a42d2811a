// The sound library's files from outside: program files found in the bank
// folders and the browser's favourites and program-change map files. The
// first byte picks the file the rest of the input becomes (0: a program file
// in a user bank, 1: the favourites, 2: the program-change map); the library
// is then scanned as the plugin scans it. Whatever the file holds, every
// list names only sounds that exist, every cached record is one the plugin
// would load (each text zero from its terminator to its field's end, values
// in range), and the settings the library saves read back to the same lists.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "plugin/VQ6BrowserDatasource.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Records.h"

namespace fs = std::filesystem;
using trov::z7163::SoundDatasource;

namespace {

void WriteFile(const std::string& path, const void* data, size_t size)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

void WriteProgram(const std::string& bank, const char* name)
{
    VQ6::ProgramRecord record;
    VQ6::InitProgramRecord(record);
    record.header = VQ6::MakeHeader(VQ6::kKindProgram, int32_t(sizeof record));
    VQ6::SetRecordText(record.name, sizeof record.name, sizeof record.name - 1, name);
    WriteFile(VQ6::JoinPath(VQ6::JoinPath(VQ6::GetUserPresetsFolder(), bank), std::string(name) + ".vq6prog"),
              &record, sizeof record);
}

// A text field that ends inside itself and is zero after its end.
bool Padded(const char* field, size_t size)
{
    const size_t length = strnlen(field, size);
    for (size_t i = length; i < size; ++i)
        if (field[i] != 0)
            return false;
    return length < size;
}

std::vector<std::vector<int32_t>> ListsOf(VQ6::CVQ6BrowserDatasource& library)
{
    std::vector<std::vector<int32_t>> lists;
    for (int32_t n = 0; n < SoundDatasource::kNumLists; ++n)
    {
        std::vector<int32_t> keys;
        const trov::z7163::SoundIndexList* list = library.GetList(n);
        FUZZ_CHECK(list != nullptr, "a list is missing");
        for (int32_t i = 0; i < list->Size(); ++i)
            keys.push_back(list->Get(i));
        lists.push_back(keys);
    }
    return lists;
}

void CheckLibrary(VQ6::CVQ6BrowserDatasource& library)
{
    const int32_t sounds = library.GetSoundCount();
    const auto lists = ListsOf(library);
    for (int32_t n = 0; n < SoundDatasource::kNumLists; ++n)
        for (const int32_t key : lists[size_t(n)])
            FUZZ_CHECK(key >= -1 && key < sounds && (key >= 0 || n == SoundDatasource::kListProgramChange),
                       "a list names a sound that does not exist");
    for (int32_t p = 0; p < SoundDatasource::kNumProgramChanges; ++p)
    {
        const int32_t sound = library.GetProgramChangeSound(p);
        FUZZ_CHECK(sound >= -1 && sound < sounds, "the program-change map names a sound that does not exist");
    }
    for (int32_t i = 0; i < sounds; ++i)
    {
        VQ6::ProgramRecord record;
        if (!library.GetProgramRecord(i, record))
            continue;
        FUZZ_CHECK(Padded(record.name, sizeof record.name), "a cached record's name is not terminated");
        FUZZ_CHECK(Padded(record.info1, sizeof record.info1) && Padded(record.info2, sizeof record.info2) &&
                       Padded(record.fx[0].name, sizeof record.fx[0].name) &&
                       Padded(record.fx[1].name, sizeof record.fx[1].name),
                   "a cached record's text is not terminated");
        for (const float v : record.params)
            FUZZ_CHECK(v >= 0.0f && v <= 1.0f, "a cached record's value is out of range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    brevilon::fuzz::UsePrivateHome();
    WriteProgram("Bank A", "Alpha");
    WriteProgram("Bank A", "Beta");
    WriteProgram("Bank B", "Gamma");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string settings = VQ6::GetBrowserSettingsFolder();
    const std::string program = VQ6::JoinPath(VQ6::JoinPath(VQ6::GetUserPresetsFolder(), "Bank B"), "Fuzzed.vq6prog");
    std::error_code ec;
    fs::remove(VQ6::JoinPath(settings, VQ6::kFavoritesFileName), ec);
    fs::remove(VQ6::JoinPath(settings, VQ6::kProgramChangeFileName), ec);
    fs::remove(program, ec);
    switch (data[0] % 3)
    {
    case 0: WriteFile(program, data + 1, size - 1); break;
    case 1: WriteFile(VQ6::JoinPath(settings, VQ6::kFavoritesFileName), data + 1, size - 1); break;
    default: WriteFile(VQ6::JoinPath(settings, VQ6::kProgramChangeFileName), data + 1, size - 1); break;
    }

    std::vector<std::vector<int32_t>> saved;
    {
        VQ6::CVQ6BrowserDatasource library;
        CheckLibrary(library);
        saved = ListsOf(library);
        library.SaveSettings();
    }
    // What the library saved reads back as it was.
    VQ6::CVQ6BrowserDatasource again;
    CheckLibrary(again);
    FUZZ_CHECK(ListsOf(again) == saved, "saved settings read back to other lists");
    return 0;
}
