/*
 * Holds the fixed table of program tags, read by position for lists and by id or long name for
 * lookups. Position lookups go through Row, which returns null outside 0..13, so each getter then
 * falls back to -1 or "". The id and name lookups scan the rows in order and stop at the first
 * match.
 */
#include "plugin/VQ6ProgramTags.h"

#include <cstring>

namespace VQ6 {
namespace {

// Row 0 is "No tag" with id -1, so each other row's id is its position minus one: position 3 holds
// id 2, "Synth Hard".
constexpr ProgramTagEntry kProgramTags[] = {
    {-1, "No tag", "No tag"},
    {0, "Lead", "Lead"},
    {1, "Bass", "Bass"},
    {2, "Hard", "Synth Hard"},
    {3, "Soft", "Synth Soft"},
    {4, "Motion", "Motion"},
    {5, "Pad", "Pad/Strings"},
    {6, "Bell", "Bell/Decay"},
    {7, "Arp", "Arp/Seq"},
    {8, "Hit", "Hit/Chord"},
    {9, "Key", "Key/Pluck"},
    {10, "Brass", "Brass/Reed"},
    {11, "SE", "SE/Complex"},
    {12, "Drum", "Drum/Perc"},
};
constexpr int32_t kProgramTagCount = static_cast<int32_t>(sizeof kProgramTags / sizeof kProgramTags[0]);
static_assert(kProgramTagCount == 14);

const ProgramTagEntry* Row(int32_t position)
{
    return (position >= 0 && position < kProgramTagCount) ? &kProgramTags[position] : nullptr;
}

}  // namespace

int32_t GetProgramTagCount()
{
    return kProgramTagCount;
}

int32_t GetProgramTagId(int32_t position)
{
    const ProgramTagEntry* row = Row(position);
    return row ? row->id : kNoProgramTag;
}

const char* GetProgramTagShortName(int32_t position)
{
    const ProgramTagEntry* row = Row(position);
    return row ? row->shortName : "";
}

const char* GetProgramTagLongName(int32_t position)
{
    const ProgramTagEntry* row = Row(position);
    return row ? row->longName : "";
}

const char* GetProgramTagNameById(int32_t id)
{
    // Ids are unique in the table, so the first match is the only one.
    for (const ProgramTagEntry& row : kProgramTags)
        if (row.id == id)
            return row.longName;
    return "";
}

int32_t FindProgramTagIdByLongName(const char* name)
{
    // A null name returns -1 here, because strcmp must not be given null.
    if (!name)
        return kNoProgramTag;
    for (const ProgramTagEntry& row : kProgramTags)
        if (std::strcmp(row.longName, name) == 0)
            return row.id;
    return kNoProgramTag;
}

bool IsProgramTagId(int32_t id)
{
    for (const ProgramTagEntry& row : kProgramTags)
        if (row.id == id)
            return true;
    return false;
}

}  // namespace VQ6
