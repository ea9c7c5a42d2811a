// The audition phrases and their player, without the plugin: the phrase
// table's lookups, the 92 phrases the library carries (read back with a
// strict reader of our own and played through the file player), and the
// player driven against a recording MIDI processor with phrase files a test
// writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/TgxBmp.h"
#include "plugin/VQ6AuditionPlayer.h"
#include "plugin/VQ6SoundLibrary.h"
#include "tests/common/temp_home.h"

namespace trov::z7163 {
namespace {

namespace fs = std::filesystem;
using brevilon::test::TempHome;

// ---- the table -------------------------------------------------------------

TEST(AuditionPhraseTable, PositionsAndNumbersAgree)
{
    // Categories hold 8, 9, 10, 10, 10, … phrases in order. Phrase 8 is therefore the first of
    // category 1 and phrase 17 (8+9) the first of category 2. Phrase 31 is 31 − 27 = 4 into
    // category 3, and phrase 80 is 80 − 69 = 11 into category 9.
    struct Case
    {
        int32_t phrase, category, index;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{7, 0, 7}, Case{8, 1, 0}, Case{16, 1, 8}, Case{17, 2, 0},
                          Case{31, 3, 4}, Case{80, 9, 11}, Case{86, 10, 5}, Case{91, 11, 4}})
    {
        int32_t category = -1, index = -1;
        EXPECT_TRUE(GetAuditionPhrasePosition(c.phrase, &category, &index));
        EXPECT_EQ(category, c.category) << c.phrase;
        EXPECT_EQ(index, c.index) << c.phrase;
    }
    // Every phrase walks to a position that leads back to it.
    for (int32_t p = 0; p < kAuditionPhraseCount; ++p)
    {
        int32_t category = -1, index = -1;
        ASSERT_TRUE(GetAuditionPhrasePosition(p, &category, &index));
        EXPECT_EQ(GetAuditionPhraseNumber(category, index), p);
    }
    int32_t category = 5, index = 5;
    // 92 is one past the last phrase. Category 0 holds 8 phrases, so its index 8 is out of range,
    // and 12 is past the twelve categories.
    EXPECT_FALSE(GetAuditionPhrasePosition(92, &category, &index));
    EXPECT_FALSE(GetAuditionPhrasePosition(-1, &category, &index));
    EXPECT_EQ(GetAuditionPhraseNumber(0, 8), -1);
    EXPECT_EQ(GetAuditionPhraseNumber(12, 0), -1);
}

TEST(AuditionPhraseTable, NamesCountsAndFiles)
{
    // These counts add up to 92, the phrase count.
    const std::array<int32_t, 12> counts = {8, 9, 10, 10, 10, 6, 5, 7, 4, 12, 6, 5};
    for (int32_t c = 0; c < kAuditionCategoryCount; ++c)
        EXPECT_EQ(GetAuditionPhraseCountInCategory(c), counts[c]) << c;
    EXPECT_EQ(GetAuditionPhraseCountInCategory(-1), 0);
    EXPECT_EQ(GetAuditionPhraseCountInCategory(12), 0);
    EXPECT_STREQ(GetAuditionCategoryName(3), "Slow Synth");
    EXPECT_STREQ(GetAuditionCategoryName(11), "Drum/SE");
    // An unknown category gives an empty name, while an unknown phrase's short name is "N/A".
    EXPECT_STREQ(GetAuditionCategoryName(12), "");

    EXPECT_STREQ(GetAuditionPhraseDisplayName(9, 11), "80: Melsk");
    EXPECT_STREQ(GetAuditionPhraseDisplayName(3, 4), "31: Intro Loop");
    EXPECT_STREQ(GetAuditionPhraseDisplayName(0, 0), "00: Fast");
    EXPECT_STREQ(GetAuditionPhraseDisplayName(12, 0), "");
    EXPECT_STREQ(GetAuditionPhraseDisplayName(0, 8), "");
    EXPECT_STREQ(GetAuditionPhraseShortName(92), "N/A");
    EXPECT_STREQ(GetAuditionPhraseShortName(-1), "N/A");
    EXPECT_STREQ(GetAuditionPhraseShortName(30), "Harmonic");
    EXPECT_STREQ(GetAuditionPhraseShortName(75), "Harmony");

    // Phrases 17 and 59 to 61 depart from the usual naming. Phrases 5 and 77 follow it, but with
    // '.' and '&' in their names.
    struct FileCase
    {
        int32_t phrase;
        const char* display;
        const char* shortName;
        const char* file;
    };
    for (const FileCase& c : {FileCase{17, "17: Bass & Chord", "Bass&Chord", "Bass&Chord.mid"},
                              FileCase{59, "59: Chord Hold 1", "Chord Hold 1", "Cmaj7.mid"},
                              FileCase{60, "60: Chord Hold 2", "Chord Hold 2", "Cmin7 9.mid"},
                              FileCase{61, "61: Chord Hold 3", "Chord Hold 3", "Cmin7.mid"},
                              FileCase{5, "05: Seq.Porta", "Seq.Porta", "Seq.Porta.mid"},
                              FileCase{77, "77: R&B Ballad", "R&B Ballad", "R&B Ballad.mid"}})
    {
        int32_t category = 0, index = 0;
        // The result is ignored because the first test showed that every phrase in range has a
        // position.
        GetAuditionPhrasePosition(c.phrase, &category, &index);
        EXPECT_STREQ(GetAuditionPhraseDisplayName(category, index), c.display);
        EXPECT_STREQ(GetAuditionPhraseShortName(c.phrase), c.shortName);
        const AuditionPhraseRecord* record = GetAuditionPhraseRecord(c.phrase);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->fileName, c.file);
    }
    // Everywhere else the display name is "NN: " and the short name, the
    // file the short name and ".mid"; records carry 'MIDI' 500 + p.
    std::set<std::string> files;
    for (int32_t p = 0; p < kAuditionPhraseCount; ++p)
    {
        const AuditionPhraseRecord* record = GetAuditionPhraseRecord(p);
        EXPECT_EQ(record->resourceType, 0x4D494449u);
        EXPECT_EQ(record->resourceId, 500 + p);
        files.insert(record->fileName);
        // These are the exceptions checked by name above.
        if (p == 17 || (p >= 59 && p <= 61))
            continue;
        int32_t category = 0, index = 0;
        GetAuditionPhrasePosition(p, &category, &index);
        char expected[64];
        // %02d pads one-digit numbers, so phrase 5 reads "05: Seq.Porta".
        std::snprintf(expected, sizeof expected, "%02d: %s", p, GetAuditionPhraseShortName(p));
        EXPECT_STREQ(GetAuditionPhraseDisplayName(category, index), expected);
        EXPECT_EQ(std::string(record->fileName), std::string(GetAuditionPhraseShortName(p)) + ".mid");
    }
    // The set collapses duplicates, so 92 entries means no two phrases share a file name.
    EXPECT_EQ(files.size(), 92u) << "every phrase has a file of its own";
    EXPECT_EQ(GetAuditionPhraseRecord(92), nullptr);
}

// ---- the phrases the library carries ---------------------------------------

// A Standard MIDI File read strictly: what the phrases must be.
struct Note
{
    // on and off are absolute ticks from the start of the track; channel is 0-based, as in the
    // status byte.
    int64_t on, off;
    int channel, note, velocity;
};
struct ReadPhrase
{
    // Empty on success. After a failure the notes read so far are still present.
    std::string error;
    int64_t length = 0;  // ticks up to the end of the track
    std::vector<Note> notes;
    std::set<int> controllers;
    bool bend = false, pressure = false;
    std::map<int, int> lastValue;  // controller (1000 bend, 1001 pressure) -> last value
};

// Reads n bytes as a big-endian unsigned number, for n up to 4; for example {0x01, 0xE0} gives
// 480.
uint32_t Be(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The file must be exactly the 14-byte header chunk plus an 8-byte track header and then the one
// track, which is why the track starts at 22.
ReadPhrase ReadStrict(const uint8_t* data, size_t size)
{
    ReadPhrase r;
    auto fail = [&](const char* what) {
        r.error = what;
        return r;
    };
    if (size < 22 || std::string(reinterpret_cast<const char*>(data), 4) != "MThd" || Be(data + 4, 4) != 6)
        return fail("no MThd header of 6 bytes");
    // Format 0, one track, and a division of 480.
    if (Be(data + 8, 2) != 0 || Be(data + 10, 2) != 1 || Be(data + 12, 2) != 480)
        return fail("not format 0, one track, 480 ticks per quarter note");
    // The track length must equal the bytes that remain, so nothing comes before or after the
    // track.
    if (std::string(reinterpret_cast<const char*>(data + 14), 4) != "MTrk" || Be(data + 18, 4) != size - 22)
        return fail("the track does not fill the file exactly");
    const uint8_t* t = data + 22;
    const size_t n = size - 22;
    size_t i = 0;
    int64_t now = 0;
    // Running status: when a data byte comes where a status is expected, the last channel status
    // is reused.
    uint8_t running = 0;
    // (channel, note) maps to the start tick and velocity of a note that is sounding.
    std::map<std::pair<int, int>, std::pair<int64_t, int>> held;
    // Reads a variable-length quantity: 7 bits per byte, with the high bit meaning more bytes
    // follow, up to 4 bytes. For example, 0x83 0x60 gives (3 << 7) | 0x60 = 480. It fails if it
    // runs past the track or all four bytes carry the high bit.
    auto varlen = [&](uint32_t& v) {
        v = 0;
        for (int k = 0; k < 4 && i < n; ++k)
        {
            const uint8_t b = t[i++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    for (;;)
    {
        uint32_t delta = 0;
        // Running out right after the delta means there is no event to read.
        if (!varlen(delta) || i >= n)
            return fail("the track ends without an End of Track");
        now += delta;
        const uint8_t status = t[i];
        if (status == 0xFF)
        {
            uint32_t len = 0;
            // Skips the 0xFF and the type byte, reading the type only if it lies inside the track.
            const uint8_t type = i + 1 < n ? t[i + 1] : 0;
            i += 2;
            // Comparing len with n − i, rather than i + len with n, cannot overflow.
            if (!varlen(len) || len > n - i)
                return fail("a meta event runs past the track");
            i += len;
            // End of Track must be the last bytes of the track.
            if (type == 0x2F)
            {
                if (i != n)
                    return fail("bytes after the End of Track");
                break;
            }
            continue;
        }
        // A status byte sets running status and is consumed. Otherwise the byte stays as the first
        // data byte under the previous status.
        if (status & 0x80)
            running = status, ++i;
        // This rejects data before any status (running still 0) and every system status from 0xF0
        // up; meta events were handled above.
        if (running < 0x80 || running >= 0xF0)
            return fail("a system message or data without status");
        const int kind = running & 0xF0, channel = running & 0x0F;
        // Program change and channel pressure take one data byte, and every other channel message
        // takes two.
        const size_t bytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (bytes > n - i)
            return fail("a message runs past the track");
        const int d1 = t[i], d2 = bytes > 1 ? t[i + 1] : 0;
        i += bytes;
        // Channels 0 to 2 in the status byte are MIDI channels 1 to 3.
        if (channel > 2)
            return fail("a message outside MIDI channels 1 to 3");
        // A note-on with velocity 0 falls through to the branch below and ends the note, as MIDI
        // treats it as a note-off.
        if (kind == 0x90 && d2 > 0)
        {
            if (held.count({channel, d1}))
                return fail("a note starts again while it sounds");
            held[{channel, d1}] = {now, d2};
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            auto it = held.find({channel, d1});
            if (it == held.end())
                return fail("a note ends that never started");
            r.notes.push_back({it->second.first, now, channel, d1, it->second.second});
            held.erase(it);
        }
        else if (kind == 0xB0)
            r.controllers.insert(d1), r.lastValue[d1] = d2;
        else if (kind == 0xE0)
            r.bend = true, r.lastValue[1000] = (d1 | d2 << 7) - 8192;
        else if (kind == 0xD0)
            r.pressure = true, r.lastValue[1001] = d1;
        else
            return fail("a message the phrases do not use");
    }
    // Each note-on must have been matched by an end, so every note in r.notes has both times.
    if (!held.empty())
        return fail("a note still sounds at the end");
    // The length is the tick of the End of Track event, which includes its delta after the last
    // note.
    r.length = now;
    return r;
}

// The most notes that sound at once on a channel (-1: any channel).
int Polyphony(const ReadPhrase& r, int channel = -1)
{
    int most = 0;
    for (const Note& a : r.notes)
    {
        int count = 0;
        for (const Note& b : r.notes)
            if ((channel < 0 || b.channel == channel) && b.on <= a.on && b.off > a.on)
                ++count;
        most = std::max(most, count);
    }
    return most;
}

// Copies the bytes of the carried resource of type "MIDI" and id 500 + phrase.
std::vector<uint8_t> Embedded(int32_t phrase)
{
    const auto resource = TgxLoadResource("MIDI", 500 + phrase);
    const auto* bytes = static_cast<const uint8_t*>(TgxLockResource(resource));
    return {bytes, bytes + TgxSizeofResource(resource)};
}

TEST(AuditionPhrases, EveryPhraseIsAWellFormedLoopWithinTheNoteRange)
{
    // These collect across all phrases, so the library as a whole must use each allowed
    // controller, bend and pressure.
    std::set<int> controllersUsed;
    bool anyBend = false, anyPressure = false;
    for (int32_t p = 0; p < kAuditionPhraseCount; ++p)
    {
        SCOPED_TRACE(GetAuditionPhraseShortName(p));
        const std::vector<uint8_t> file = Embedded(p);
        ASSERT_FALSE(file.empty()) << "MIDI " << 500 + p << " is carried";
        const ReadPhrase r = ReadStrict(file.data(), file.size());
        ASSERT_EQ(r.error, "");
        EXPECT_FALSE(r.notes.empty());
        EXPECT_GE(r.length, 480 * 4) << "at least a bar";
        EXPECT_EQ(r.length % 480, 0) << "whole beats, so it loops in time";
        for (const Note& n : r.notes)
        {
            EXPECT_GE(n.note, kAuditionLowestNote);
            EXPECT_LE(n.note, kAuditionHighestNote);
            EXPECT_GT(n.off, n.on);
            EXPECT_LE(n.off, r.length);
        }
        for (int cc : r.controllers)
            EXPECT_TRUE(cc == 1 || cc == 2 || cc == 16 || cc == 64) << cc;
        for (const auto& [what, value] : r.lastValue)
            EXPECT_EQ(value, 0) << "controller " << what << " is back at rest when the phrase loops";
        controllersUsed.insert(r.controllers.begin(), r.controllers.end());
        anyBend = anyBend || r.bend;
        anyPressure = anyPressure || r.pressure;
    }
    EXPECT_EQ(controllersUsed, (std::set<int>{1, 2, 16, 64}));
    EXPECT_TRUE(anyBend);
    EXPECT_TRUE(anyPressure);
}

TEST(AuditionPhrases, EachFitsItsCategory)
{
    auto read = [](int32_t p) {
        const std::vector<uint8_t> file = Embedded(p);
        return ReadStrict(file.data(), file.size());
    };
    auto notesOf = [](const ReadPhrase& r) {
        std::set<int> notes;
        for (const Note& n : r.notes)
            notes.insert(n.note);
        return notes;
    };
    for (int32_t p = 0; p < kAuditionPhraseCount; ++p)
    {
        SCOPED_TRACE(GetAuditionPhraseShortName(p));
        int32_t category = 0, index = 0;
        GetAuditionPhrasePosition(p, &category, &index);
        const ReadPhrase r = read(p);
        // Bounds are taken over the first channel only. With no notes there they stay 0 and 127,
        // and the Lead check on lowest then passes trivially.
        int highest = 0, lowest = 127;
        for (const Note& n : r.notes)
            if (n.channel == 0)
                highest = std::max(highest, n.note), lowest = std::min(lowest, n.note);
        // Other categories have no shape checked, only the general rules of the previous test.
        switch (category)
        {
        case 0:  // Lead: one line, a legato overlap at most
            EXPECT_LE(Polyphony(r), 2);
            EXPECT_GE(lowest, 55);
            break;
        case 1:  // Bass: the line on channel 1 stays low
            EXPECT_LE(highest, 52);
            EXPECT_EQ(Polyphony(r, 0), 1);
            break;
        case 3:  // Slow Synth, Motion, Strings: chords
        case 5:
            EXPECT_GE(Polyphony(r), 3);
            break;
        case 8:  // Hit/Chord: chords, short
            EXPECT_GE(Polyphony(r), 3);
            break;
        default: break;
        }
    }
    // The chord holds are the chords their files are named after.
    EXPECT_EQ(notesOf(read(59)), (std::set<int>{48, 52, 55, 59}));      // C maj7
    EXPECT_EQ(notesOf(read(60)), (std::set<int>{48, 51, 55, 58, 62}));  // C min7 (9)
    EXPECT_EQ(notesOf(read(61)), (std::set<int>{48, 51, 55, 58}));      // C min7
    // The long hits on a low and a high C.
    EXPECT_EQ(notesOf(read(88)), (std::set<int>{36}));
    EXPECT_EQ(notesOf(read(89)), (std::set<int>{96}));
}

TEST(AuditionPhrases, TheInstalledFilesAreTheCarriedOnes)
{
    for (int32_t p = 0; p < kAuditionPhraseCount; ++p)
    {
        // Each installed copy under BREVILON_PHRASE_FOLDER must match the carried resource byte
        // for byte.
        const fs::path path = fs::path(BREVILON_PHRASE_FOLDER) / GetAuditionPhraseRecord(p)->fileName;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(file, Embedded(p)) << path;
    }
}

// ---- the player ------------------------------------------------------------

struct Sent
{
    // One call seen by the sink. AllNotesOff and AllSoundOff are recorded with the status bytes
    // defined below, and lock is the flag the player passed.
    uint8_t status, data1, data2;
    bool lock;
    bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Sent& s)
{
    return os << std::hex << "{" << int(s.status) << " " << int(s.data1) << " " << int(s.data2) << (s.lock ? " L}" : "}")
              << std::dec;
}
constexpr uint8_t kNotesOff = 0x01, kSoundOff = 0x02;  // the processor's own calls, as status bytes

// Records every call in order. Setting ready to false makes IsReady report that the processor
// cannot take messages.
class FakeSink : public QBAuditionMidiProcessor
{
public:
    std::vector<Sent> sent;
    bool ready = true;
    // The fourth argument is ignored.
    void SendMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t, bool lock) override
    {
        sent.push_back({status, data1, data2, lock});
    }
    void AllSoundOff(bool lock) override { sent.push_back({kSoundOff, 0, 0, lock}); }
    void AllNotesOff(bool lock) override { sent.push_back({kNotesOff, 0, 0, lock}); }
    bool IsReady() override { return ready; }

    std::vector<Sent> NoteOns() const
    {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if ((s.status & 0xF0) == 0x90)
                out.push_back(s);
        return out;
    }
    // With data1 left at -1, any first data byte matches.
    int Count(uint8_t status, int data1 = -1) const
    {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) {
            return s.status == status && (data1 < 0 || s.data1 == data1);
        }));
    }
};

// A format 0 file: notes (tick, note, length) on channel 1, the track
// ending at `length` ticks; 480 ticks per quarter note.
std::vector<uint8_t> MakeSmf(const std::vector<std::array<int, 3>>& notes, int length)
{
    std::vector<std::pair<int, std::array<uint8_t, 3>>> events;
    for (const auto& n : notes)
    {
        events.push_back({n[0] * 2 + 1, {0x90, static_cast<uint8_t>(n[1]), 100}});
        events.push_back({(n[0] + n[2]) * 2, {0x80, static_cast<uint8_t>(n[1]), 0}});
    }
    std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint8_t> track;
    // Collects 7-bit groups low first, then writes them high first, with the continuation bit on
    // all but the last byte; 480 becomes 0x83 0x60.
    auto varlen = [&](uint32_t v) {
        uint8_t b[4];
        int k = 0;
        do
            b[k++] = v & 0x7F;
        while ((v >>= 7) && k < 4);
        while (k--)
            track.push_back(static_cast<uint8_t>(b[k] | (k ? 0x80 : 0)));
    };
    int now = 0;
    for (const auto& [key, bytes] : events)
    {
        // key / 2 recovers the tick, and the delta is taken from the previous event.
        varlen(static_cast<uint32_t>(key / 2 - now));
        now = key / 2;
        track.insert(track.end(), bytes.begin(), bytes.end());
    }
    // length must be at least the last note-off tick, or this delta would be negative.
    varlen(static_cast<uint32_t>(length - now));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    // This is the header chunk for format 0, one track and 0x01E0 = 480 ticks, followed by the
    // track tag. The 4-byte big-endian track length is appended after it.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<uint8_t>(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// Points the player at a folder the test controls instead of its own phrase folder.
class TestPlayer : public AuditionPlayer
{
public:
    explicit TestPlayer(fs::path folder) : m_folder(std::move(folder)) {}
    std::string GetPhraseFolder() const override { return m_folder.string(); }

private:
    fs::path m_folder;
};

class AuditionPlayerTest : public ::testing::Test
{
protected:
    // The folder and files must exist before LoadPhrases reads them.
    AuditionPlayerTest()
    {
        fs::create_directories(folder);
        // Phrase 0: a quarter note C4 on every beat of one bar. Phrase 1:
        // E4 then G4, half notes. Phrase 2: a note that transposes out of range.
        Write(0, MakeSmf({{0, 60, 240}, {480, 60, 240}, {960, 60, 240}, {1440, 60, 240}}, 1920));
        Write(1, MakeSmf({{0, 64, 900}, {960, 67, 900}}, 1920));
        Write(2, MakeSmf({{0, 10, 240}, {480, 120, 240}}, 960));
        player.SetMidiProcessor(&sink);
        player.LoadPhrases();
        player.SetSampleRate(48000.0f);
    }
    void Write(int32_t phrase, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(folder / GetAuditionPhraseRecord(phrase)->fileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Advances in blocks of 64 frames; the frame at which each note-on came.
    std::vector<std::pair<long, int>> Run(long frames)
    {
        std::vector<std::pair<long, int>> onsets;
        // An onset is stamped with the first frame of its block, so its time is only known to
        // within 64 frames.
        for (long done = 0; done < frames; done += 64)
        {
            const size_t before = sink.sent.size();
            player.Advance(64);
            for (size_t i = before; i < sink.sent.size(); ++i)
                if ((sink.sent[i].status & 0xF0) == 0x90)
                    onsets.push_back({done, sink.sent[i].data1});
        }
        return onsets;
    }

    // Members are built in declaration order, and this order matters. folder needs home's root,
    // and player needs folder.
    TempHome home;
    fs::path folder = home.Root() / "phrases";
    FakeSink sink;
    TestPlayer player{folder};
};

// Phrases 0 to 2 were written to the folder, so they come from files. The rest fall back to the
// carried copies.
TEST_F(AuditionPlayerTest, StartsStoppedOnPhraseZeroAndReadsFilesElseTheCarriedCopies)
{
    EXPECT_EQ(player.GetPhraseIndex(), 0);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.IsSuspended());
    EXPECT_EQ(player.GetTranspose(), 0);
    EXPECT_TRUE(player.GetFilePlayer().GetLoop());
    EXPECT_EQ(player.GetFilePlayer().GetTempoMode(), 1);
    EXPECT_EQ(player.GetPhraseSource(0), AuditionPlayer::PhraseSource::File);
    EXPECT_EQ(player.GetPhraseSource(2), AuditionPlayer::PhraseSource::File);
    EXPECT_EQ(player.GetPhraseSource(3), AuditionPlayer::PhraseSource::Embedded);
    EXPECT_EQ(player.GetPhraseSource(91), AuditionPlayer::PhraseSource::Embedded);
    EXPECT_TRUE(sink.sent.empty()) << "reading the phrases sends nothing";

    // A file that is there but broken plays nothing, and reading it harms nothing.
    std::ofstream(folder / GetAuditionPhraseRecord(4)->fileName) << "MThd garbage";
    // A file whose track length field claims far more bytes than follow it.
    Write(5, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0x7F, 0xFF, 0xFF, 0xFF});
    player.LoadPhrases();
    for (int32_t p : {4, 5})
    {
        EXPECT_EQ(player.GetPhraseSource(p), AuditionPlayer::PhraseSource::None);
        // Selecting and playing a phrase with nothing loaded must still produce no note-on over a
        // second at 48 kHz.
        player.SelectPhrase(p, false);
        player.Play(false);
        sink.sent.clear();
        Run(48000);
        EXPECT_TRUE(sink.NoteOns().empty());
        player.Stop(false);
    }
}

TEST_F(AuditionPlayerTest, PlaySendsTheControllerResetThenThePhraseLoopsInTime)
{
    // The reset goes to the first channel, with lock passed through as given. It centres the bend
    // at 0x4000 and sets the mod wheel, sustain and channel pressure to 0.
    player.Play(true);
    EXPECT_TRUE(player.IsPlaying());
    const std::vector<Sent> reset = {{0xE0, 0x00, 0x40, true}, {0xB0, 0x01, 0x00, true},
                                     {0xB0, 0x40, 0x00, true}, {0xD0, 0x00, 0x00, true}};
    EXPECT_EQ(sink.sent, reset);
    sink.sent.clear();
    // 120 BPM: a beat is 24,000 frames at 48 kHz; three bars, four notes
    // each. (A loop starts again at the block after the end, so each round
    // may come up to two blocks late.)
    const auto onsets = Run(3 * 96000 - 64);
    ASSERT_EQ(onsets.size(), 12u);
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        EXPECT_EQ(onsets[i].second, 60);
        EXPECT_NEAR(onsets[i].first, static_cast<long>(i) * 24000, 64 + 128 * static_cast<long>(i / 4)) << i;
    }
    // 500,000 µs per quarter note is 120 BPM. 60,000,000 / 90 truncates to 666,666.
    EXPECT_EQ(player.GetFilePlayer().GetUsPerQuarter(), 500000);
    // At 90 BPM the beats are a third longer.
    player.SetTempo(90.0f);
    EXPECT_EQ(player.GetFilePlayer().GetUsPerQuarter(), 666666);
    player.Play(false);
    const auto slower = Run(96000);
    ASSERT_GE(slower.size(), 3u);
    // A beat at 90 BPM is 24,000 × 4/3 = 32,000 frames. Both onsets are rounded to their blocks,
    // hence the two-block tolerance.
    EXPECT_NEAR(slower[2].first - slower[1].first, 32000, 128);
}

TEST_F(AuditionPlayerTest, StopEndsThePhraseWithAllNotesOff)
{
    player.Play(false);
    Run(1000);
    sink.sent.clear();
    player.Stop(true);
    EXPECT_FALSE(player.IsPlaying());
    // Stopping sends only AllNotesOff, with the lock given. The Stop(false) below, on a stopped
    // player, sends nothing at all.
    EXPECT_EQ(sink.sent, (std::vector<Sent>{{kNotesOff, 0, 0, true}}));
    sink.sent.clear();
    Run(96000);
    player.Stop(false);
    EXPECT_TRUE(sink.sent.empty()) << "nothing more once stopped";
}

TEST_F(AuditionPlayerTest, SelectingWhilePlayingRestartsOnTheNewPhrase)
{
    player.Play(false);
    // The second beat begins at 24,000 frames.
    Run(30000);  // into the second beat
    sink.sent.clear();
    player.SelectPhrase(1, true);
    EXPECT_EQ(player.GetPhraseIndex(), 1);
    EXPECT_TRUE(player.IsPlaying());
    // First comes AllNotesOff, then controller 120 (All Sound Off) on all 16 channels without the
    // lock, then the same reset as Play.
    std::vector<Sent> expected = {{kNotesOff, 0, 0, true}};
    for (uint8_t ch = 0; ch < 16; ++ch)
        expected.push_back({static_cast<uint8_t>(0xB0 | ch), 120, 0, false});  // the old phrase dropped
    for (const Sent& s : std::vector<Sent>{{0xE0, 0x00, 0x40, true}, {0xB0, 0x01, 0x00, true},
                                           {0xB0, 0x40, 0x00, true}, {0xD0, 0x00, 0x00, true}})
        expected.push_back(s);
    EXPECT_EQ(sink.sent, expected);
    // From its first event.
    const auto onsets = Run(50000);
    ASSERT_EQ(onsets.size(), 2u);
    // The new phrase's first note lands in the first block after the switch, so it begins at tick
    // 0 rather than at the old phrase's position.
    EXPECT_EQ(onsets[0], (std::pair<long, int>{0, 64}));
    EXPECT_EQ(onsets[1].second, 67);
}

TEST_F(AuditionPlayerTest, SelectingWhileStoppedOnlyLoads)
{
    player.SelectPhrase(1, false);
    EXPECT_EQ(player.GetPhraseIndex(), 1);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(sink.Count(kNotesOff), 0);
    EXPECT_EQ(sink.Count(0xE0), 0) << "no controller reset";
    EXPECT_EQ(sink.NoteOns().size(), 0u);
    Run(48000);
    EXPECT_EQ(sink.NoteOns().size(), 0u);
    player.Play(false);
    // at(0) throws when no onset came, which fails the test.
    EXPECT_EQ(Run(64).at(0).second, 64) << "the next Play starts the new phrase";
}

TEST_F(AuditionPlayerTest, OutOfRangeOrSuspendedSelectionsChangeNothing)
{
    player.Play(false);
    Run(1000);
    sink.sent.clear();
    // Indexes past either end, and far out of range, are all ignored.
    for (int32_t p : {92, -1, 1000})
        player.SelectPhrase(p, false);
    // While suspended, even a valid index is ignored. Playback goes on, and nothing is sent.
    player.SetSuspended(true);
    player.SelectPhrase(1, false);
    EXPECT_EQ(player.GetPhraseIndex(), 0);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(sink.sent.empty());
    player.SetSuspended(false);
    player.SelectPhrase(1, false);
    EXPECT_EQ(player.GetPhraseIndex(), 1);
}

TEST_F(AuditionPlayerTest, TransposeMovesNoteOnsAndOffsAlikeAndDropsWhatLeavesTheRange)
{
    // Changing the transpose while stopped sends one AllSoundOff without the lock.
    player.SetTranspose(12);
    EXPECT_EQ(sink.sent, (std::vector<Sent>{{kSoundOff, 0, 0, false}}));
    player.Play(false);
    sink.sent.clear();
    Run(24000);
    // The first beat covers one C4: both its on and its off move an octave to 72, and 60 is never
    // sent.
    EXPECT_EQ(sink.Count(0x90, 72), 1);
    EXPECT_EQ(sink.Count(0x80, 72), 1);
    EXPECT_EQ(sink.Count(0x90, 60) + sink.Count(0x80, 60), 0);

    // Phrase 2 holds notes 10 and 120: -12 and +12 each push one out.
    for (int32_t transpose : {-12, 12})
    {
        // -12 moves 10 to -2 (dropped) and 120 to 108. +12 moves 10 to 22 and 120 to 132
        // (dropped). Run covers phrase 2's 960 ticks, two beats or 48,000 frames, just once.
        player.SetTranspose(transpose);
        player.SelectPhrase(2, false);
        player.Play(false);
        sink.sent.clear();
        Run(48000 - 64);
        const auto ons = sink.NoteOns();
        ASSERT_EQ(ons.size(), 1u) << transpose;
        EXPECT_EQ(ons[0].data1, transpose < 0 ? 108 : 22);
        player.Stop(false);
    }
}

TEST_F(AuditionPlayerTest, NothingReachesAProcessorThatIsNotReadyOrAbsent)
{
    sink.ready = false;
    player.Play(false);
    // Whatever Play sent here is the baseline, and the phrase itself must add nothing.
    const size_t resetOnly = sink.sent.size();
    Run(48000);
    EXPECT_EQ(sink.sent.size(), resetOnly) << "the phrase's messages are dropped";

    // A player that never gets a processor.
    TestPlayer alone(folder);
    alone.LoadPhrases();
    alone.Play(false);
    EXPECT_FALSE(alone.IsPlaying()) << "without a processor Play does not start";
    alone.SelectPhrase(1, false);
    EXPECT_EQ(alone.GetPhraseIndex(), 1) << "but selection still loads";
    alone.SetTranspose(3);
    EXPECT_EQ(alone.GetTranspose(), 3);
}

TEST_F(AuditionPlayerTest, TheNewPhraseTakesTheRateAndTempoInForce)
{
    // The tempo and rate set before the selection must carry over to the new phrase: 60 BPM is
    // 1,000,000 µs per quarter note.
    player.SetTempo(60.0f);
    player.SetSampleRate(96000.0f);
    player.SelectPhrase(1, false);
    EXPECT_EQ(player.GetFilePlayer().GetUsPerQuarter(), 1000000);
    EXPECT_EQ(player.GetFilePlayer().GetSampleRate(), 96000.0f);
    player.Play(false);
    // Two beats at 60 BPM and 96 kHz: the second note after 192,000 frames.
    const auto onsets = Run(200000);
    ASSERT_EQ(onsets.size(), 2u);
    // The tolerance is 960 frames, half a percent.
    EXPECT_NEAR(onsets[1].first, 192000, 192000 / 200);  // within the player's rounding
}

// Every phrase the library carries plays through the file player: its
// notes come out, and they keep coming once it loops.
TEST(AuditionPhrases, EveryCarriedPhrasePlaysAndLoops)
{
    TempHome home;
    FakeSink sink;
    // This folder does not exist, so every phrase must come from the carried copies.
    TestPlayer player(home.Root() / "no phrase files here");
    player.SetMidiProcessor(&sink);
    player.LoadPhrases();
    player.SetSampleRate(48000.0f);
    for (int32_t p = 0; p < kAuditionPhraseCount; ++p)
    {
        SCOPED_TRACE(GetAuditionPhraseShortName(p));
        ASSERT_EQ(player.GetPhraseSource(p), AuditionPlayer::PhraseSource::Embedded);
        const std::vector<uint8_t> file = Embedded(p);
        const ReadPhrase r = ReadStrict(file.data(), file.size());
        player.SelectPhrase(p, false);
        player.Play(false);
        sink.sent.clear();
        // Twice through at 120 BPM (a beat is 24,000 frames), in blocks of 512.
        const long frames = static_cast<long>(r.length / 480) * 24000 * 2;
        for (long done = 0; done < frames; done += 512)
            player.Advance(512);
        // Two passes should give twice the notes. The bounds allow one to be missed, and at most a
        // further pass's worth to arrive early.
        EXPECT_GE(sink.NoteOns().size(), r.notes.size() * 2 - 1);
        EXPECT_LE(sink.NoteOns().size(), r.notes.size() * 2 + r.notes.size());
        player.Stop(false);
    }
}

}  // namespace
}  // namespace trov::z7163
