// The interfaces through which the sound library, the plugin, the audition
// player and the browser page talk to each other, and the base of the sound
// library.
//
// The plugin object implements the four provider and sink interfaces; the
// browser page gets pointers to the three providers and never sees the
// plugin itself. The sound library (the preset files found on disk, sorted,
// with the favourites and the program-change map) derives from
// SoundDatasource; CreateSoundLibrary() makes the one the plugin owns.
//
// Threads. The library is rebuilt on the editor's GUI thread and read there
// without a lock. The audio thread reads it too (a MIDI program change looks
// up the program-change map, a selection copies a cached program record),
// always while it holds the plugin's instance lock; so every change that
// replaces or edits what the audio thread reads (a rescan, a reload of one
// sound, an edit of the program-change map) is made under that same lock,
// the library's update lock. Readers on other threads take it as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTgxMutex;

namespace trov::z7163 {

class SoundDatasource;
class AuditionPlayer;

class QBSoundProvider
{
public:
    // Index of the current sound (the plugin's current program).
    virtual int32_t GetCurrentSound() = 0;
    // Makes sound `index` the current program.
    virtual void SelectSound(int32_t index) = 0;

protected:
    ~QBSoundProvider() = default;
};

class QBSoundListProvider
{
public:
    // The library, owned by the plugin and valid while it lives.
    virtual SoundDatasource* GetSoundList() = 0;

protected:
    ~QBSoundListProvider() = default;
};

class QBAuditionPlayerProvider
{
public:
    virtual AuditionPlayer* GetAuditionPlayer() = 0;

protected:
    ~QBAuditionPlayerProvider() = default;
};

class QBAuditionMidiProcessor
{
public:
    // One channel message for the synthesizer, processed like host MIDI at
    // the start of the next block; with lock the instance lock is held.
    virtual void SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t sampleOffset, bool lock) = 0;
    virtual void AllSoundOff(bool lock) = 0;
    virtual void AllNotesOff(bool lock) = 0;
    // False while the synthesizer cannot take MIDI; the player then drops it.
    virtual bool IsReady() = 0;

protected:
    ~QBAuditionMidiProcessor() = default;
};

// One sound of the library.
struct SoundItem
{
    int32_t index = -1;  // position in the sorted list; -1 in a placeholder row
    int32_t tag = -1;    // program tag id; -1 for none or one not in the table
    int32_t bank = 0;    // position of its bank in the bank-name list
    std::string name;    // the file name without its extension
    std::string info1;
    std::string info2;
    std::string path;
};

// An ordered list of keys; without duplicates unless allowed.
class SoundIndexList
{
public:
    void Add(int32_t key);
    // Stores key at a position inside the list; a position outside, or (when
    // duplicates are not allowed) a key already in the list, changes nothing.
    void Set(int32_t position, int32_t key);
    // The key at a position; -1 outside the list.
    int32_t Get(int32_t position) const;
    int32_t Size() const { return static_cast<int32_t>(m_keys.size()); }
    bool Contains(int32_t key) const;
    // Removes the entry and closes the gap; a position outside changes nothing.
    void RemoveAt(int32_t position);
    void Clear() { m_keys.clear(); }
    void SetAllowDuplicates(bool allow) { m_bAllowDuplicates = allow; }
    bool AllowDuplicates() const { return m_bAllowDuplicates; }

private:
    std::vector<int32_t> m_keys;
    bool m_bAllowDuplicates = false;
};

struct SoundTag
{
    std::string longName;
    std::string shortName;
    int32_t id = -1;
};

// The sound library's base: an empty library until a concrete one fills it.
class SoundDatasource
{
public:
    static constexpr int32_t kAllTags = -2;
    enum
    {
        kListAll = 0,
        kListFavorites = 1,
        kListProgramChange = 2,
        kNumLists = 3,
    };

    SoundDatasource();
    virtual ~SoundDatasource();

    virtual std::string GetTagName(int32_t position, bool shortName);
    virtual int32_t GetTagId(int32_t position);
    virtual int32_t GetTagPosition(int32_t id);
    virtual std::string GetBankName(int32_t bank);
    // Rebuilds the library from disk; nothing in the base. `followed`, when
    // given, is a sound number of the library as it was, read and written
    // only under the update lock (the plugin's current program): it moves to
    // the same sound's new number in the locked step that swaps the new
    // library in, and stays as it is when that sound is gone.
    virtual void Reload(int32_t* /*followed*/ = nullptr) {}
    // Refreshes one sound from its file; nothing in the base.
    virtual void ReloadOne(int32_t /*index*/) {}
    // List 0-2; null outside.
    virtual SoundIndexList* GetList(int32_t n);

    // The program record of sound `index` as the scan read it (size bytes
    // into record), so that a program change never reads a file on the
    // audio thread; false when it has none (record unchanged). The caller
    // holds the update lock.
    virtual bool CopyCachedProgram(int32_t /*index*/, void* /*record*/, std::size_t /*size*/) const { return false; }

    // The sound a MIDI program change selects: entry `program` of the
    // program-change map; -1 for none, for a program outside 0..127 and
    // for an entry that names no sound. Reads no file and allocates
    // nothing. The caller holds the update lock.
    int32_t GetProgramChangeSound(int32_t program) const;
    // Maps a program change 0..127 to a sound (-1: none), under the update
    // lock. False, changing nothing, for a program outside 0..127 or a
    // sound that is not in the library.
    bool SetProgramChangeSound(int32_t program, int32_t sound);
    static constexpr int32_t kNumProgramChanges = 128;

    // The lock every change of what the audio thread reads is made under
    // (the plugin's instance lock); none by default.
    void SetUpdateLock(CTgxMutex* lock) { m_pUpdateLock = lock; }
    CTgxMutex* GetUpdateLock() const { return m_pUpdateLock; }

    // Copies sound `index`; false (out unchanged) outside the list.
    bool GetItem(int32_t index, SoundItem& out) const;
    // The first sound whose path equals `path` exactly (case matters);
    // index -1 and false when none does.
    bool FindIndexByPath(const std::string& path, int32_t& index) const;

    int32_t GetSoundCount() const { return static_cast<int32_t>(sounds.size()); }
    int32_t GetBankCount() const { return static_cast<int32_t>(bankNames.size()); }

    std::vector<SoundTag> tags;
    std::vector<SoundItem> sounds;
    std::vector<std::string> bankNames;
    SoundIndexList lists[kNumLists];
    int32_t tagFilter = kAllTags;

protected:
    // Holds the update lock (when there is one) for a scope.
    class UpdateGuard
    {
    public:
        explicit UpdateGuard(const SoundDatasource& library);
        ~UpdateGuard();
        UpdateGuard(const UpdateGuard&) = delete;
        UpdateGuard& operator=(const UpdateGuard&) = delete;

    private:
        CTgxMutex* m_pLock;
    };

private:
    CTgxMutex* m_pUpdateLock = nullptr;
};

// The library the plugin object owns, scanned from the preset folders, its
// changes made under updateLock; null when it cannot be made.
SoundDatasource* CreateSoundLibrary(CTgxMutex* updateLock);

}  // namespace trov::z7163
