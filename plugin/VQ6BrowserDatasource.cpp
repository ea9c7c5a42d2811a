/*
 * Builds the sound browser's library from program files on disk and keeps its favorites and
 * program-change map in two JSON files. ScanFolders walks the factory and then the user presets
 * folder, one bank per subfolder, reads each program file's record, and sorts and numbers the
 * sounds. ReadSettings then maps the paths saved in the settings files onto that numbering. Both
 * results are built without the lock and swapped in under UpdateGuard. Settings are written back
 * by path on Reload and on destruction, and a file is rewritten only when its text changes.
 */
#include "plugin/VQ6BrowserDatasource.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/sys/file_replace.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6ProgramTags.h"

namespace VQ6 {

const char* const kProgramFileExtension = ".vq6prog";
const char* const kFavoritesFileName = "Favorite.json";
const char* const kProgramChangeFileName = "ProgramChange.json";
const char* const kUserBankName = "User";

using trov::z7163::SoundIndexList;
using trov::z7163::SoundItem;
using trov::z7163::SoundTag;
namespace fs = std::filesystem;

namespace {

// ReadProgramFile accepts a file of exactly this length only with acceptVstProgram, and copies the
// record from offset kVstProgramHeaderSize.
constexpr std::size_t kVstProgramFileSize = 1500;  // fxp header, then the program record
constexpr std::size_t kVstProgramHeaderSize = 60;

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Byte order of two texts, ASCII letters folded by fold.
template <char (*Fold)(char)>
int CompareFolded(const std::string& a, const std::string& b)
{
    // Example: "pad" and "PAD 2" agree on three bytes, then the shorter sorts first, giving -1;
    // only A-Z or a-z are folded, and bytes are compared unsigned.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto x = static_cast<unsigned char>(Fold(a[i]));
        const auto y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (AsciiLower(text[text.size() - n + i]) != AsciiLower(suffix[i]))
            return false;
    return true;
}

// The entries of a folder that are folders (wantFolders) or program files,
// as full paths in the file system's case-insensitive order. Entries that
// cannot be examined are left out.
std::vector<std::string> ListFolder(const std::string& folder, bool wantFolders)
{
    std::vector<std::string> paths;
    std::error_code error;
    // Errors come back as error codes, not exceptions: a folder that cannot be opened gives an
    // empty list, and an error while iterating keeps the entries found so far.
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return paths;
    for (const fs::directory_iterator end; it != end; it.increment(error))
    {
        if (error)
            break;
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        if (wantFolders)
        {
            if (entry.is_directory(typeError) && !typeError)
                paths.push_back(entry.path().string());
        }
        else
        {
            const std::string name = entry.path().filename().string();
            // The name must be longer than the extension, so ScanFolders, which strips it, never
            // gets an empty name; a file called just ".vq6prog" is skipped.
            if (name.size() > std::strlen(kProgramFileExtension) && EndsWithNoCase(name, kProgramFileExtension) &&
                entry.is_regular_file(typeError) && !typeError)
                paths.push_back(entry.path().string());
        }
    }
    // Folding to upper case puts characters that lie between Z and a, such as an underscore, after
    // the letters, while the sound sort, which folds to lower case, puts them before.
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return CompareFolded<AsciiUpper>(a, b) < 0; });
    return paths;
}

// Reads at most capacity bytes of a file; the count read, or -1 when the
// file cannot be opened.
long ReadFilePrefix(const std::string& path, uint8_t* buffer, std::size_t capacity)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    std::size_t total = 0;
    // fread may return fewer bytes than asked, so the loop reads until capacity is filled or fread
    // gives nothing; a read error after partial data still gives -1.
    while (total < capacity)
    {
        const std::size_t got = std::fread(buffer + total, 1, capacity - total, file);
        if (got == 0)
            break;
        total += got;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? -1 : static_cast<long>(total);
}

// A text field of a record: the bytes before its first zero, never past the
// field.
std::string FieldText(const char* field, std::size_t size)
{
    const void* end = std::memchr(field, 0, size);
    // Example: a field "Pad\0xy" gives "Pad"; a field with no zero byte gives all size bytes.
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size;
    return std::string(field, length);
}

int32_t CheckedTag(int32_t tag)
{
    return IsProgramTagId(tag) ? tag : kNoProgramTag;
}

// What a program file gives its sound: tag and info texts, and the record
// as the plugin would load it (texts terminated and padded, values in range).
// False when the file holds no record: its length is not a record's, or its
// record is one the plugin refuses (a text without its terminator, a value
// that is no number).
bool ReadProgramFile(const std::string& path, bool acceptVstProgram, int32_t& tag, std::string& info1,
                     std::string& info2, ProgramRecord& record)
{
    // One byte more than the largest accepted file, to tell its length.
    uint8_t buffer[kVstProgramFileSize + 1];
    // Reading sizeof buffer bytes lets a file longer than the VST length show as one byte too many
    // and be rejected; a failed open or read gives -1, which matches neither accepted length.
    const long length = ReadFilePrefix(path, buffer, sizeof buffer);
    std::size_t offset = 0;
    if (length == static_cast<long>(sizeof(ProgramRecord)))
        offset = 0;
    else if (acceptVstProgram && length == static_cast<long>(kVstProgramFileSize))
        offset = kVstProgramHeaderSize;
    else
        return false;
    std::memcpy(&record, buffer + offset, sizeof record);
    // The raw record is checked first; the tag and texts are then taken from the clamped copy.
    if (!IsProgramRecordSound(record))
        return false;
    ClampProgramRecord(record);
    tag = CheckedTag(record.tag);
    info1 = FieldText(record.info1, sizeof record.info1);
    info2 = FieldText(record.info2, sizeof record.info2);
    return true;
}

std::vector<SoundTag> TagTable()
{
    std::vector<SoundTag> tags;
    for (int32_t position = 0; position < GetProgramTagCount(); ++position)
        tags.push_back({GetProgramTagLongName(position), GetProgramTagShortName(position), GetProgramTagId(position)});
    return tags;
}

std::string SettingsPath(const char* fileName)
{
    return JoinPath(GetBrowserSettingsFolder(), fileName);
}

// Nesting of arrays and objects, outside strings, at most maxDepth deep.
bool JsonDepthWithin(const std::string& text, int32_t maxDepth)
{
    int32_t depth = 0;
    bool inString = false;
    bool escaped = false;
    // Example: [{"a":"[["}] reaches depth 2; brackets inside the string and escaped quotes are
    // skipped. Only opening brackets are tested, so the check fails as soon as one level passes
    // maxDepth.
    for (const char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

// The elements of a settings file's array; none when the file is missing,
// unreadable, too large, not UTF-8, too deep, no JSON or no array. A missing
// file is created empty (with its folders) for the next save to fill.
juce::Array<juce::var> ReadSettingsArray(const std::string& path)
{
    if (path.empty())
        return {};
    std::string text;
    bool exists = false;
    // A false result gives no elements and leaves the file as it is; only a file reported as not
    // existing is created.
    if (!brevilon::sys::ReadWholeFile(path, CVQ6BrowserDatasource::kMaxSettingsFileSize, &text, &exists))
        return {};
    if (!exists)
    {
        std::error_code error;
        fs::create_directories(fs::path(path).parent_path(), error);
        if (!error)
            brevilon::sys::ReplaceFile(path, "", 0);
        return {};
    }
    // Encoding and nesting are checked before juce::JSON::parse, so the parser only sees UTF-8
    // text within kMaxJsonDepth levels.
    if (!IsValidUtf8(text.data(), text.size()) ||
        !JsonDepthWithin(text, CVQ6BrowserDatasource::kMaxJsonDepth))
        return {};
    juce::var parsed;
    if (juce::JSON::parse(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())), parsed).failed())
        return {};
    if (const juce::Array<juce::var>* elements = parsed.getArray())
        return *elements;
    return {};
}

// The "path" member of an element that is an object; empty otherwise.
std::string ElementPath(const juce::var& element)
{
    const juce::DynamicObject* object = element.getDynamicObject();
    if (!object)
        return {};
    // Sounds are matched by path because their numbers change with every scan; a missing or
    // non-string member gives an empty path, which no scanned sound has.
    const juce::var& path = object->getProperty("path");
    if (!path.isString())
        return {};
    return path.toString().toStdString();
}

// The program number of a program-change element: its "index" member (0
// when it has none) as a whole number 0..127; -1 for anything else.
int32_t ElementProgram(const juce::var& element)
{
    const juce::DynamicObject* object = element.getDynamicObject();
    if (!object)
        return -1;
    if (!object->hasProperty("index"))
        return 0;
    const juce::var& index = object->getProperty("index");
    double value = 0.0;
    if (index.isInt() || index.isInt64())
        value = static_cast<double>(static_cast<juce::int64>(index));
    else if (index.isDouble())
        value = static_cast<double>(index);
    else
        return -1;
    // Example: 5 and 5.0 give 5, while 5.5, -1 and any value at or above kNumProgramChanges give
    // -1; NaN fails the first comparison too.
    if (!(value >= 0.0 && value < trov::z7163::SoundDatasource::kNumProgramChanges) || value != std::floor(value))
        return -1;
    return static_cast<int32_t>(value);
}

juce::var MakeEntry(int32_t index, int32_t sound, const std::string& path)
{
    // ReadSettings reads back only path and, for program changes, index; patch records the sound
    // number at save time.
    auto* object = new juce::DynamicObject();
    object->setProperty("index", index);
    object->setProperty("patch", sound);
    object->setProperty("path", juce::String::fromUTF8(path.data(), static_cast<int>(path.size())));
    return juce::var(object);
}

void WriteSettingsArray(const std::string& path, const juce::Array<juce::var>& elements)
{
    if (path.empty())
        return;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    const std::string text = juce::JSON::toString(juce::var(elements), false).toStdString();
    // A file that already says this stays as it is: closing an instance that
    // changed nothing costs no writes and no waits for the disk.
    if (std::ifstream in{path, std::ios::binary})
    {
        // Reading one byte more than the new text tells a longer file from an equal one: with 10
        // bytes of text, an 11-byte file gives gcount 11 and is rewritten.
        std::string current(text.size() + 1, '\0');
        in.read(current.data(), static_cast<std::streamsize>(current.size()));
        if (static_cast<size_t>(in.gcount()) == text.size() && current.compare(0, text.size(), text) == 0)
            return;
    }
    brevilon::sys::ReplaceFile(path, text.data(), text.size());
}

}  // namespace

bool IsValidUtf8(const char* text, std::size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size)
    {
        const unsigned char c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        uint32_t code = 0;
        // C0 and C1 are left out because they could only start an overlong two-byte form; F5 and
        // above would exceed U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF)
        {
            extra = 1;
            code = c & 0x1Fu;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            extra = 2;
            code = c & 0x0Fu;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            extra = 3;
            code = c & 0x07u;
        }
        else
            return false;
        // Fails when fewer than extra bytes remain after the lead byte, so a sequence cut off at
        // the end is rejected.
        if (size - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            if ((s[i + k] & 0xC0u) != 0x80u)
                return false;
            code = (code << 6) | (s[i + k] & 0x3Fu);
        }
        // Example: E2 82 AC gives U+20AC and passes; E0 80 80 gives 0, an overlong form, and ED A0
        // 80 gives U+D800, a surrogate, and both fail.
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

CVQ6BrowserDatasource::CVQ6BrowserDatasource(CTgxMutex* updateLock)
{
    // The update lock is set before Scan so the commits already go through it; settings load after
    // the scan because they are matched to its sounds by path.
    SetUpdateLock(updateLock);
    Scan();
    LoadSettings();
}

CVQ6BrowserDatasource::~CVQ6BrowserDatasource()
{
    SaveSettings();
}

CVQ6BrowserDatasource::Library CVQ6BrowserDatasource::ScanFolders()
{
    struct Found
    {
        SoundItem item;
        ProgramRecord record;
        bool hasRecord;
    };
    Library library;
    std::vector<Found> found;
    const std::string userRoot = GetUserPresetsFolder();
    // Factory banks come before user banks, so bank numbers run through both roots in that order;
    // both roots may hold a folder of the same name, giving two banks with one name.
    for (const std::string& root : {GetFactoryPresetsFolder(), userRoot})
    {
        if (root.empty())
            continue;
        for (const std::string& folder : ListFolder(root, true))
        {
            library.bankNames.push_back(fs::path(folder).filename().string());
            const auto bank = static_cast<int32_t>(library.bankNames.size() - 1);
            for (const std::string& file : ListFolder(folder, false))
            {
                std::string name = fs::path(file).filename().string();
                // ListFolder only returns names longer than the extension, so the name left here
                // is never empty; names that are not UTF-8 are skipped and get no number.
                name.resize(name.size() - std::strlen(kProgramFileExtension));
                if (!IsValidUtf8(name.data(), name.size()))
                    continue;
                Found& entry = found.emplace_back();
                entry.item.bank = bank;
                entry.item.name = std::move(name);
                entry.item.path = file;
                entry.hasRecord = ReadProgramFile(file, false, entry.item.tag, entry.item.info1, entry.item.info2,
                                                  entry.record);
                // A file without a usable record still becomes a sound, with no tag and a zeroed
                // record that CopyCachedProgram will not hand out.
                if (!entry.hasRecord)
                {
                    entry.item.tag = kNoProgramTag;
                    std::memset(&entry.record, 0, sizeof entry.record);
                }
            }
        }
    }

    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Order: name with ASCII case folded, then bank, then full path, so equal names list factory
    // banks first and ties never depend on scan order. Positions are sorted, and each item is then
    // moved once.
    std::sort(order.begin(), order.end(), [&found](std::size_t a, std::size_t b) {
        const SoundItem& x = found[a].item;
        const SoundItem& y = found[b].item;
        if (const int byName = CompareFolded<AsciiLower>(x.name, y.name))
            return byName < 0;
        if (x.bank != y.bank)
            return x.bank < y.bank;
        return x.path < y.path;
    });
    library.sounds.reserve(found.size());
    library.records.reserve(found.size());
    library.hasRecord.reserve(found.size());
    for (std::size_t position = 0; position < order.size(); ++position)
    {
        Found& entry = found[order[position]];
        // A sound's index is its place in this sorted order, which ReadSettings and the lists use.
        entry.item.index = static_cast<int32_t>(position);
        library.sounds.push_back(std::move(entry.item));
        library.records.push_back(entry.record);
        library.hasRecord.push_back(entry.hasRecord ? 1 : 0);
    }

    // The user bank is made for the next scan to find.
    if (!userRoot.empty())
    {
        std::error_code error;
        const fs::path userBank = fs::path(userRoot) / kUserBankName;
        if (!fs::is_directory(userBank, error))
            fs::create_directories(userBank, error);
    }
    library.tags = TagTable();
    return library;
}

CVQ6BrowserDatasource::Lists CVQ6BrowserDatasource::ReadSettings(const std::vector<SoundItem>& sounds)
{
    Lists lists;
    std::unordered_map<std::string, int32_t> byPath;
    byPath.reserve(sounds.size());
    for (const SoundItem& sound : sounds)
        byPath.emplace(sound.path, sound.index);
    const auto find = [&byPath](const std::string& path) {
        const auto it = byPath.find(path);
        return it == byPath.end() ? -1 : it->second;
    };

    for (int32_t i = 0; i < static_cast<int32_t>(sounds.size()); ++i)
        lists.all.Add(i);

    for (const juce::var& element : ReadSettingsArray(SettingsPath(kFavoritesFileName)))
    {
        const int32_t sound = find(ElementPath(element));
        if (sound >= 0)
            lists.favorites.Add(sound);
    }

    // One slot per program, -1 while unassigned; duplicates are allowed because one sound may
    // serve several programs.
    lists.programChange.SetAllowDuplicates(true);
    for (int32_t n = 0; n < kNumProgramChanges; ++n)
        lists.programChange.Add(-1);
    for (const juce::var& element : ReadSettingsArray(SettingsPath(kProgramChangeFileName)))
    {
        const int32_t program = ElementProgram(element);
        if (program < 0)
            continue;
        const int32_t sound = find(ElementPath(element));
        if (sound >= 0)
            lists.programChange.Set(program, sound);
    }
    return lists;
}

void CVQ6BrowserDatasource::CommitLibrary(Library& library)
{
    UpdateGuard guard(*this);
    // Swapping leaves the old contents in library, so they are freed by the caller after the guard
    // is released rather than under it.
    tags.swap(library.tags);
    sounds.swap(library.sounds);
    bankNames.swap(library.bankNames);
    m_records.swap(library.records);
    m_hasRecord.swap(library.hasRecord);
}

void CVQ6BrowserDatasource::CommitLists(Lists& newLists)
{
    UpdateGuard guard(*this);
    lists[kListAll] = std::move(newLists.all);
    lists[kListFavorites] = std::move(newLists.favorites);
    lists[kListProgramChange] = std::move(newLists.programChange);
}

void CVQ6BrowserDatasource::Scan()
{
    Library library = ScanFolders();
    CommitLibrary(library);
}

void CVQ6BrowserDatasource::LoadSettings()
{
    Lists newLists = ReadSettings(sounds);
    CommitLists(newLists);
}

void CVQ6BrowserDatasource::Reload(int32_t* followed)
{
    // Saved first so that edits since the last save are in the files ReadSettings is about to
    // read.
    SaveSettings();
    // Both built aside and swapped in together, so that the map never
    // names sounds of the other numbering; so is the followed number.
    Library library = ScanFolders();
    Lists newLists = ReadSettings(library.sounds);
    UpdateGuard guard(*this);
    SoundItem sound;
    // The followed sound is looked up in the old numbering before the commit and found again by
    // path afterwards; example: 12 becomes 7 when its file now sits at index 7, and stays 12 when
    // the file is gone.
    const bool follows = followed && GetItem(*followed, sound);
    CommitLibrary(library);
    CommitLists(newLists);
    if (int32_t index = -1; follows && FindIndexByPath(sound.path, index))
        *followed = index;
}

void CVQ6BrowserDatasource::SaveSettings()
{
    SoundItem item;
    juce::Array<juce::var> favorites;
    const SoundIndexList& favoriteList = lists[kListFavorites];
    for (int32_t i = 0; i < favoriteList.Size(); ++i)
    {
        const int32_t sound = favoriteList.Get(i);
        // Each entry carries the path for matching on load; a favorite's index is its position in
        // the list.
        if (sound >= 0 && GetItem(sound, item))
            favorites.add(MakeEntry(i, sound, item.path));
    }
    WriteSettingsArray(SettingsPath(kFavoritesFileName), favorites);

    juce::Array<juce::var> programChanges;
    const SoundIndexList& map = lists[kListProgramChange];
    // Unassigned programs (-1) are not written; each entry's index is its program number, which
    // ElementProgram reads back.
    for (int32_t n = 0; n < map.Size(); ++n)
    {
        const int32_t sound = map.Get(n);
        if (sound >= 0 && GetItem(sound, item))
            programChanges.add(MakeEntry(n, sound, item.path));
    }
    WriteSettingsArray(SettingsPath(kProgramChangeFileName), programChanges);
}

void CVQ6BrowserDatasource::ReloadOne(int32_t index)
{
    if (index < 0 || index >= GetSoundCount())
        return;
    int32_t tag = kNoProgramTag;
    std::string info1;
    std::string info2;
    ProgramRecord record;
    // Accepts the VST program layout too. The file is read before UpdateGuard, so disk access
    // stays outside the lock; a failure leaves the cached data as it was.
    if (!ReadProgramFile(sounds[static_cast<std::size_t>(index)].path, true, tag, info1, info2, record))
        return;
    UpdateGuard guard(*this);
    SoundItem& sound = sounds[static_cast<std::size_t>(index)];
    sound.tag = tag;
    sound.info1 = std::move(info1);
    sound.info2 = std::move(info2);
    m_records[static_cast<std::size_t>(index)] = record;
    m_hasRecord[static_cast<std::size_t>(index)] = 1;
}

bool CVQ6BrowserDatasource::CopyCachedProgram(int32_t index, void* record, std::size_t size) const
{
    // Only an exact ProgramRecord size is copied, and only for a sound whose record was read;
    // files that failed have hasRecord 0.
    if (!record || size != sizeof(ProgramRecord) || index < 0 || index >= static_cast<int32_t>(m_records.size()) ||
        !m_hasRecord[static_cast<std::size_t>(index)])
        return false;
    std::memcpy(record, &m_records[static_cast<std::size_t>(index)], size);
    return true;
}

}  // namespace VQ6

namespace trov::z7163 {

SoundDatasource* CreateSoundLibrary(CTgxMutex* updateLock)
{
    try
    {
        // Any exception from construction, including one from the scan or settings, gives null
        // instead of leaving this function.
        return new VQ6::CVQ6BrowserDatasource(updateLock);
    }
    catch (...)
    {
        return nullptr;
    }
}

}  // namespace trov::z7163
