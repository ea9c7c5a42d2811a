// The interfaces through which the sound library, the plugin, the audition
// player and the browser page talk to each other, and the base of the sound
// library.
//
// The plugin object implements the four provider and sink interfaces; the
// browser page gets pointers to the three providers and never sees the
// plugin itself. The sound library (the preset files found on disk, sorted,
// with the favourites and the program-change map) derives from
// SoundDatasource; CreateSoundLibrary() makes the one the plugin owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // Rebuilds the library from disk; nothing in the base.
    virtual void Reload() {}
    // Refreshes one sound from its file; nothing in the base.
    virtual void ReloadOne(int32_t /*index*/) {}
    // List 0-2; null outside.
    virtual SoundIndexList* GetList(int32_t n);

    // The program record of sound `index` as the scan read it (size bytes
    // into record), so that a program change never reads a file on the
    // audio thread; false when it has none (record unchanged).
    virtual bool CopyCachedProgram(int32_t /*index*/, void* /*record*/, std::size_t /*size*/) const { return false; }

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
};

// The library the plugin object owns; null when it cannot be made.
SoundDatasource* CreateSoundLibrary();

}  // namespace trov::z7163
