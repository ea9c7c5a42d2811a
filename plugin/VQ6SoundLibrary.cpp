/*
 * Keeps the sound library's key lists and answers lookups of tags, banks, sounds and the
 * program-change map, checking every position against the container's size and returning -1 or an
 * empty string outside it. SoundIndexList refuses repeated keys unless duplicates are allowed.
 * SetProgramChangeSound edits the map under UpdateGuard, which holds the update lock when one is
 * set.
 */
#include "plugin/VQ6SoundLibrary.h"

#include <algorithm>

#include "framework/TgxLocks.h"

namespace trov::z7163 {

void SoundIndexList::Add(int32_t key)
{
    // Contains scans linearly, so each refused-duplicate Add costs one pass over the list.
    if (!m_bAllowDuplicates && Contains(key))
        return;
    m_keys.push_back(key);
}

void SoundIndexList::Set(int32_t position, int32_t key)
{
    if (position < 0 || position >= Size())
        return;
    // The whole list is searched, including the target position itself.
    if (!m_bAllowDuplicates && Contains(key))
        return;
    m_keys[static_cast<std::size_t>(position)] = key;
}

int32_t SoundIndexList::Get(int32_t position) const
{
    return (position >= 0 && position < Size()) ? m_keys[static_cast<std::size_t>(position)] : -1;
}

bool SoundIndexList::Contains(int32_t key) const
{
    return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
}

void SoundIndexList::RemoveAt(int32_t position)
{
    if (position < 0 || position >= Size())
        return;
    // Later entries shift down by one, so positions after it change.
    m_keys.erase(m_keys.begin() + position);
}

SoundDatasource::SoundDatasource() = default;
SoundDatasource::~SoundDatasource() = default;

std::string SoundDatasource::GetTagName(int32_t position, bool shortName)
{
    if (position < 0 || position >= static_cast<int32_t>(tags.size()))
        return {};
    const SoundTag& tag = tags[static_cast<std::size_t>(position)];
    return shortName ? tag.shortName : tag.longName;
}

int32_t SoundDatasource::GetTagId(int32_t position)
{
    if (position < 0 || position >= static_cast<int32_t>(tags.size()))
        return -1;
    return tags[static_cast<std::size_t>(position)].id;
}

// Linear search; with repeated ids the first position wins.
int32_t SoundDatasource::GetTagPosition(int32_t id)
{
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].id == id)
            return static_cast<int32_t>(i);
    return -1;
}

std::string SoundDatasource::GetBankName(int32_t bank)
{
    if (bank < 0 || bank >= GetBankCount())
        return {};
    return bankNames[static_cast<std::size_t>(bank)];
}

SoundDatasource::UpdateGuard::UpdateGuard(const SoundDatasource& library) : m_pLock(library.m_pUpdateLock)
{
    // With no update lock set, the scope runs unguarded.
    if (m_pLock)
        m_pLock->Lock();
}

SoundDatasource::UpdateGuard::~UpdateGuard()
{
    // Also after a Lock that reported an abandoned mutex: the caller holds
    // it then all the same.
    if (m_pLock)
        m_pLock->Unlock();
}

int32_t SoundDatasource::GetProgramChangeSound(int32_t program) const
{
    if (program < 0 || program >= kNumProgramChanges)
        return -1;
    const int32_t sound = lists[kListProgramChange].Get(program);
    // An entry may still name a sound number beyond a smaller library, so it is checked against
    // the current count.
    return (sound >= 0 && sound < GetSoundCount()) ? sound : -1;
}

bool SoundDatasource::SetProgramChangeSound(int32_t program, int32_t sound)
{
    if (program < 0 || program >= kNumProgramChanges || sound < -1 || sound >= GetSoundCount())
        return false;
    UpdateGuard guard(*this);
    SoundIndexList& map = lists[kListProgramChange];
    // Many programs may share one sound and unused ones hold -1, so the map must accept repeats or
    // Set would refuse them.
    map.SetAllowDuplicates(true);
    // Pads the map so Set's bounds check passes: an empty map mapped at program 5 becomes 128
    // entries of -1, then entry 5 is set.
    while (map.Size() < kNumProgramChanges)
        map.Add(-1);
    map.Set(program, sound);
    return true;
}

SoundIndexList* SoundDatasource::GetList(int32_t n)
{
    return (n >= 0 && n < kNumLists) ? &lists[n] : nullptr;
}

bool SoundDatasource::GetItem(int32_t index, SoundItem& out) const
{
    if (index < 0 || index >= GetSoundCount())
        return false;
    out = sounds[static_cast<std::size_t>(index)];
    return true;
}

bool SoundDatasource::FindIndexByPath(const std::string& path, int32_t& index) const
{
    // First exact match wins; scan is linear in the sound count.
    for (std::size_t i = 0; i < sounds.size(); ++i)
    {
        if (sounds[i].path == path)
        {
            index = static_cast<int32_t>(i);
            return true;
        }
    }
    index = -1;
    return false;
}

}  // namespace trov::z7163
