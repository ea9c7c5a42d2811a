// The plugin's sound library: the program files (".vq6prog") found in the
// bank folders of the factory presets folder and the user presets folder,
// sorted by name, with the favourites and the program-change map that the
// browser edits and that are kept in "Favorite.json" and
// "ProgramChange.json" in the browser settings folder.
//
// Scanning reads every program file once and keeps its program record, so
// that selecting a sound (from the host, the browser or a MIDI program
// change on the audio thread) copies the record from memory and never reads
// a file. A sound whose file changed afterwards is refreshed by ReloadOne or
// by the next Reload; one whose file vanished keeps its record until then.
//
// Sort order: names compared byte by byte with ASCII letters in lower case;
// equal names by bank, then by path, so that the host's program numbers are
// the same on every scan. Names are UTF-8: a file whose name is not valid
// UTF-8 cannot be shown and is left out.
//
// The settings files come from outside and are read with care: at most
// kMaxSettingsFileSize bytes, valid UTF-8, nested at most kMaxJsonDepth
// deep, and only elements that are objects with the expected members count.
// A file that fails any of this leaves the list empty (the defaults) and is
// rewritten at the next save. Saves replace a file atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/VQ6Records.h"
#include "plugin/VQ6SoundLibrary.h"

namespace VQ6 {

extern const char* const kProgramFileExtension;  // ".vq6prog"
extern const char* const kFavoritesFileName;      // "Favorite.json"
extern const char* const kProgramChangeFileName;  // "ProgramChange.json"
extern const char* const kUserBankName;           // "User"

class CVQ6BrowserDatasource : public trov::z7163::SoundDatasource
{
public:
    static constexpr std::size_t kMaxSettingsFileSize = 4u << 20;
    static constexpr int32_t kMaxJsonDepth = 16;

    // Scans the library and loads the settings; with updateLock, every
    // later change of what the audio thread reads is made under it.
    explicit CVQ6BrowserDatasource(CTgxMutex* updateLock = nullptr);
    // Saves the settings.
    ~CVQ6BrowserDatasource() override;

    // Saves the settings under the old numbering, scans, and loads them
    // again under the new one; the new library replaces the old at once.
    void Reload(int32_t* followed = nullptr) override;
    // Refreshes sound `index` from its file: a program file (1440 bytes) or
    // a VST program file (1500 bytes) gives the tag, the info texts and the
    // cached record; anything else, a missing file included, changes nothing.
    void ReloadOne(int32_t index) override;
    // size must be that of a ProgramRecord.
    bool CopyCachedProgram(int32_t index, void* record, std::size_t size) const override;
    // The same, typed.
    bool GetProgramRecord(int32_t index, ProgramRecord& out) const { return CopyCachedProgram(index, &out, sizeof out); }

    // Rebuilds the sounds, bank names and tags from disk (the three lists
    // stay as they are until LoadSettings).
    void Scan();
    // Rebuilds the three lists from the sounds and the two settings files.
    void LoadSettings();
    // Writes both settings files from the favourites and the map.
    void SaveSettings();

private:
    struct Library
    {
        std::vector<trov::z7163::SoundTag> tags;
        std::vector<trov::z7163::SoundItem> sounds;
        std::vector<std::string> bankNames;
        std::vector<ProgramRecord> records;  // one per sound
        std::vector<uint8_t> hasRecord;      // 1 when the file held a record
    };
    struct Lists
    {
        trov::z7163::SoundIndexList all, favorites, programChange;
    };

    static Library ScanFolders();
    static Lists ReadSettings(const std::vector<trov::z7163::SoundItem>& sounds);
    void CommitLibrary(Library& library);
    void CommitLists(Lists& lists);

    std::vector<ProgramRecord> m_records;
    std::vector<uint8_t> m_hasRecord;
};

// True when text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(const char* text, std::size_t size);

}  // namespace VQ6
