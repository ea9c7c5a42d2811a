// The audition phrases: 92 short MIDI phrases in 12 categories that play a
// sound without a keyboard. A phrase is known by its number 0-91; the
// categories hold contiguous runs of numbers in category order. Each phrase
// has a display name ("00: Fast"), a short name ("Fast"), the name of its
// MIDI file in the phrase folder ("Fast.mid") and the number of the MIDI
// resource the library carries it as (500 + number).
//
// Everything here is constant; the lookups are safe with any index.
#pragma once

#include <cstdint>

namespace trov::z7163 {

constexpr int32_t kAuditionCategoryCount = 12;
constexpr int32_t kAuditionPhraseCount = 92;
constexpr int32_t kAuditionFirstResource = 500;
constexpr uint32_t kAuditionResourceType = 0x4D494449;  // 'MIDI'
constexpr const char* kAuditionResourceTypeName = "MIDI";
// The phrases as the library carries them: one track, this many ticks per
// quarter note, MIDI channels 1 to 3, notes within this range.
constexpr int32_t kAuditionDivision = 480;
constexpr int32_t kAuditionLowestNote = 28;
constexpr int32_t kAuditionHighestNote = 96;

// The phrase record of the library, one per phrase in phrase order.
struct AuditionPhraseRecord
{
    uint32_t resourceType;  // 'MIDI'
    int32_t resourceId;     // 500 + phrase
    char fileName[256];     // zero-terminated
};

// The record of phrase p; null outside 0-91.
const AuditionPhraseRecord* GetAuditionPhraseRecord(int32_t phrase);

// The table's lookups.
const char* GetAuditionCategoryName(int32_t category);      // "" outside 0-11
int32_t GetAuditionPhraseCountInCategory(int32_t category);  // 0 outside 0-11
int32_t GetAuditionFirstPhraseOfCategory(int32_t category);  // -1 outside 0-11
// The display name of the index-th phrase of a category; "" for a category
// or index outside the table.
const char* GetAuditionPhraseDisplayName(int32_t category, int32_t index);
// "N/A" outside 0-91.
const char* GetAuditionPhraseShortName(int32_t phrase);
// Phrase number of a position; -1 when the position is outside the table.
int32_t GetAuditionPhraseNumber(int32_t category, int32_t index);
// Category and index of phrase p; false (and both 0) outside 0-91.
bool GetAuditionPhrasePosition(int32_t phrase, int32_t* category, int32_t* index);

}  // namespace trov::z7163
