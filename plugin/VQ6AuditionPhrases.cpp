/*
 * Derives, from one constant table, the records, display names and file names of the audition
 * phrases, and converts between phrase numbers and category positions. Phrase numbers run through
 * the categories in order, so a category's first number is the sum of the counts before it; a
 * static_assert checks that those counts add up to the phrase count. The record and display-name
 * texts are built together on the first call that needs them, while short names and category
 * lookups read the tables directly.
 */
#include "plugin/VQ6AuditionPhrases.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace trov::z7163 {
namespace {

struct Category
{
    const char* name;
    int32_t count;
};

// Order matters: each count claims the next run of kPhrases, e.g. Lead takes 0-7 and Bass 8-16, so
// inserting a phrase means changing its category's count as well.
constexpr Category kCategories[kAuditionCategoryCount] = {
    {"Lead", 8},        {"Bass", 9},     {"Fast Synth", 10}, {"Slow Synth", 10},
    {"Motion", 10},     {"Strings", 6},  {"Bell/Decay", 5},  {"Arp/Seq", 7},
    {"Hit/Chord", 4},   {"Key/Pluck", 12}, {"Brass", 6},     {"Drum/SE", 5},
};

// Name shown after "NN: ", short name and file name; a null short name or
// file name is the shown name, and the file name is the short name + ".mid".
struct Phrase
{
    const char* shown;
    const char* shortName;
    const char* fileName;
};

// Entries sit in phrase-number order; an explicit file name, as in the three Chord Hold entries,
// is copied unchanged with no ".mid" appended.
constexpr Phrase kPhrases[kAuditionPhraseCount] = {
    // Lead
    {"Fast", nullptr, nullptr}, {"Fat Sync", nullptr, nullptr}, {"Medium", nullptr, nullptr},
    {"Raver", nullptr, nullptr}, {"Ribbon Head", nullptr, nullptr}, {"Seq.Porta", nullptr, nullptr},
    {"Smooth", nullptr, nullptr}, {"Syncro", nullptr, nullptr},
    // Bass
    {"Fast Arp", nullptr, nullptr}, {"Nasty", nullptr, nullptr}, {"Organ", nullptr, nullptr},
    {"Pick", nullptr, nullptr}, {"Rock", nullptr, nullptr}, {"Salsa", nullptr, nullptr},
    {"Simple", nullptr, nullptr}, {"Slap Disco", nullptr, nullptr}, {"Super Slap", nullptr, nullptr},
    // Fast Synth
    {"Bass & Chord", "Bass&Chord", nullptr}, {"Digital", nullptr, nullptr}, {"Dirty", nullptr, nullptr},
    {"Ice", nullptr, nullptr}, {"Jazzy", nullptr, nullptr}, {"Pop", nullptr, nullptr},
    {"Power", nullptr, nullptr}, {"Rez.Sweep", nullptr, nullptr}, {"Stabber", nullptr, nullptr},
    {"Sweeper", nullptr, nullptr},
    // Slow Synth
    {"Antartic", nullptr, nullptr}, {"Brass Pad", nullptr, nullptr}, {"Goliath", nullptr, nullptr},
    {"Harmonic", nullptr, nullptr}, {"Intro Loop", nullptr, nullptr}, {"Meditate", nullptr, nullptr},
    {"Rez.Down", nullptr, nullptr}, {"Slow Chord", nullptr, nullptr}, {"Sweep", nullptr, nullptr},
    {"Tsunami", nullptr, nullptr},
    // Motion
    {"Filter Gate", nullptr, nullptr}, {"Fugue", nullptr, nullptr}, {"Life", nullptr, nullptr},
    {"Ocean", nullptr, nullptr}, {"OXYGEN", nullptr, nullptr}, {"Rezonator", nullptr, nullptr},
    {"Ribbon", nullptr, nullptr}, {"Solar", nullptr, nullptr}, {"Spectrum", nullptr, nullptr},
    {"Station", nullptr, nullptr},
    // Strings
    {"Big", nullptr, nullptr}, {"Fresh Breath", nullptr, nullptr}, {"Grand", nullptr, nullptr},
    {"Oooh", nullptr, nullptr}, {"Quartet", nullptr, nullptr}, {"Slow", nullptr, nullptr},
    // Bell/Decay
    {"Dream", nullptr, nullptr}, {"Ensemble", nullptr, nullptr}, {"Future", nullptr, nullptr},
    {"Kalimba", nullptr, nullptr}, {"Music Box", nullptr, nullptr},
    // Arp/Seq
    {"Arpeggio", nullptr, nullptr}, {"Chord Hold 1", nullptr, "Cmaj7.mid"},
    {"Chord Hold 2", nullptr, "Cmin7 9.mid"}, {"Chord Hold 3", nullptr, "Cmin7.mid"},
    {"Octave", nullptr, nullptr}, {"UpDownSlow", nullptr, nullptr}, {"Wild Arp", nullptr, nullptr},
    // Hit/Chord
    {"Jungle", nullptr, nullptr}, {"Percussive", nullptr, nullptr}, {"SimpleShot", nullptr, nullptr},
    {"Stacc", nullptr, nullptr},
    // Key/Pluck
    {"Ballad", nullptr, nullptr}, {"Clean Chord", nullptr, nullptr}, {"Dark Warm", nullptr, nullptr},
    {"Dist.Organ", nullptr, nullptr}, {"Full Draw", nullptr, nullptr}, {"Funky Clav", nullptr, nullptr},
    {"Harmony", nullptr, nullptr}, {"Perc", nullptr, nullptr}, {"R&B Ballad", nullptr, nullptr},
    {"Super Grand", nullptr, nullptr}, {"Landscape", nullptr, nullptr}, {"Melsk", nullptr, nullptr},
    // Brass
    {"Bari Funk", nullptr, nullptr}, {"Burnin", nullptr, nullptr}, {"French Horn", nullptr, nullptr},
    {"Funky", nullptr, nullptr}, {"Slow Grand", nullptr, nullptr}, {"Tenor Growl", nullptr, nullptr},
    // Drum/SE
    {"C2 Fourth", nullptr, nullptr}, {"C1 Long", nullptr, nullptr}, {"C6 Long", nullptr, nullptr},
    {"Loopiteria", nullptr, nullptr}, {"Reverse", nullptr, nullptr},
};

// Room for "NN: " plus the shown name and the terminator; snprintf cuts off anything longer.
constexpr int32_t kDisplayNameSize = 40;

// The texts made from the constant table once, when first asked for.
struct Texts
{
    std::array<AuditionPhraseRecord, kAuditionPhraseCount> records{};
    std::array<std::array<char, kDisplayNameSize>, kAuditionPhraseCount> displayNames{};

    // Phrase 17 gives "17: Bass & Chord", resource id 517 and file "Bass&Chord.mid"; phrase 0
    // gives "00: Fast" and "Fast.mid".
    Texts()
    {
        for (int32_t p = 0; p < kAuditionPhraseCount; ++p)
        {
            const Phrase& phrase = kPhrases[p];
            std::snprintf(displayNames[p].data(), kDisplayNameSize, "%02d: %s", static_cast<int>(p), phrase.shown);
            AuditionPhraseRecord& record = records[p];
            record.resourceType = kAuditionResourceType;
            record.resourceId = kAuditionFirstResource + p;
            // The array member's sizeof bounds each copy to 256 bytes, terminator included.
            if (phrase.fileName)
                std::snprintf(record.fileName, sizeof record.fileName, "%s", phrase.fileName);
            else
                std::snprintf(record.fileName, sizeof record.fileName, "%s.mid",
                              phrase.shortName ? phrase.shortName : phrase.shown);
        }
    }
};

const Texts& GetTexts()
{
    // Being a function-local static, the texts are built on first use, and C++ runs that
    // initialization once even when first calls come concurrently.
    static const Texts texts;
    return texts;
}

// Evaluated at compile time, so category counts that disagree with the phrase count stop the
// build.
constexpr bool CountsAddUp()
{
    int32_t sum = 0;
    for (const Category& c : kCategories)
        sum += c.count;
    return sum == kAuditionPhraseCount;
}
static_assert(CountsAddUp(), "the categories hold every phrase once");

}  // namespace

const AuditionPhraseRecord* GetAuditionPhraseRecord(int32_t phrase)
{
    if (phrase < 0 || phrase >= kAuditionPhraseCount)
        return nullptr;
    return &GetTexts().records[phrase];
}

const char* GetAuditionCategoryName(int32_t category)
{
    if (category < 0 || category >= kAuditionCategoryCount)
        return "";
    return kCategories[category].name;
}

int32_t GetAuditionPhraseCountInCategory(int32_t category)
{
    if (category < 0 || category >= kAuditionCategoryCount)
        return 0;
    return kCategories[category].count;
}

// Sums the counts of the earlier categories: category 2 starts at 8 + 9 = 17.
int32_t GetAuditionFirstPhraseOfCategory(int32_t category)
{
    if (category < 0 || category >= kAuditionCategoryCount)
        return -1;
    int32_t first = 0;
    for (int32_t c = 0; c < category; ++c)
        first += kCategories[c].count;
    return first;
}

int32_t GetAuditionPhraseNumber(int32_t category, int32_t index)
{
    // A category outside 0-11 has count 0, so every index fails here and no separate category
    // check is needed.
    if (index < 0 || index >= GetAuditionPhraseCountInCategory(category))
        return -1;
    return GetAuditionFirstPhraseOfCategory(category) + index;
}

// Returns a pointer into the static texts, which stays valid for the rest of the program.
const char* GetAuditionPhraseDisplayName(int32_t category, int32_t index)
{
    const int32_t phrase = GetAuditionPhraseNumber(category, index);
    if (phrase < 0)
        return "";
    return GetTexts().displayNames[phrase].data();
}

// Reads kPhrases directly, so it does not cause the texts to be built.
const char* GetAuditionPhraseShortName(int32_t phrase)
{
    if (phrase < 0 || phrase >= kAuditionPhraseCount)
        return "N/A";
    const Phrase& p = kPhrases[phrase];
    return p.shortName ? p.shortName : p.shown;
}

bool GetAuditionPhrasePosition(int32_t phrase, int32_t* category, int32_t* index)
{
    // Both outputs start at 0, which is what the non-null pointers receive for a phrase outside
    // the range.
    int32_t c = 0, i = 0;
    const bool inside = phrase >= 0 && phrase < kAuditionPhraseCount;
    if (inside)
    {
        // Walk the categories, taking off each one's count while the rest
        // stays 0 or above.
        i = phrase;
        // Phrase 20: 20 - 8 = 12 (c 1), 12 - 9 = 3 (c 2), then 3 - 10 < 0 stops, giving category
        // 2, index 3. The bound on c keeps the walk from passing the last category, so phrase 91
        // ends at category 11, index 4.
        while (c < kAuditionCategoryCount - 1 && i - kCategories[c].count >= 0)
            i -= kCategories[c++].count;
    }
    if (category)
        *category = c;
    if (index)
        *index = i;
    return inside;
}

}  // namespace trov::z7163
