/*
 * Drives CTgxSeqPlayer with standard MIDI files built by SmfBuilder, loaded either from memory or
 * from files written under a temporary home, and records every message it sends through a
 * listener. The tests cover the default state and the sample clock, which turns block lengths into
 * whole ticks and carries the rest. They also cover tempo taken from the file or the host, and the
 * parsing of good, refused, malformed and randomly mutated tracks. The remaining tests cover
 * looping, the All Sound Off burst on stop, load and unload, and listener callbacks that stop or
 * reload the player in the middle of an advance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/TgxSeqPlayer.h"
#include "tests/common/temp_home.h"
#include "tests/framework/smf_builder.h"

namespace {

using brevilon::test::Bytes;
using brevilon::test::SmfBuilder;
using brevilon::test::TempHome;

// Records every message; an optional hook runs after each one.
class Recorder : public CTgxSeqPlayerListener
{
public:
    std::vector<Bytes> messages;
    // Set if any message arrives with a sample offset other than zero; the tests expect every
    // message at offset 0.
    bool nonZeroOffset = false;
    std::function<void(const Bytes&)> hook;

    // Copies the message before running the hook, so a hook that stops, unloads or reloads the
    // player sees it already recorded; every message is accepted by returning true.
    bool OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t sampleOffset) override
    {
        if (sampleOffset != 0)
            nonZeroOffset = true;
        messages.emplace_back(bytes, bytes + length);
        if (hook)
            hook(messages.back());
        return true;
    }
};

// The silencing burst the player is expected to send: controller 120 with value 0 on each of the
// 16 channels, channel 0 first.
std::vector<Bytes> AllSoundOff()
{
    std::vector<Bytes> out;
    for (uint8_t ch = 0; ch < 16; ++ch)
        out.push_back({static_cast<uint8_t>(0xB0 | ch), 120, 0});
    return out;
}

std::vector<Bytes> Concat(std::vector<Bytes> a, const std::vector<Bytes>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool IsAllSoundOff(const Bytes& m)
{
    return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 120 && m[2] == 0;
}

// A channel message of the right length with a channel status and data bytes.
bool IsWellFormed(const Bytes& m)
{
    // Bare data bytes and statuses of 0xF0 and above are rejected, so any system, exclusive or
    // meta byte passed on would fail this check.
    if (m.empty() || m[0] < 0x80 || m[0] >= 0xF0)
        return false;
    const uint8_t kind = m[0] & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
    // kind carries two.
    const size_t expected = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    if (m.size() != expected)
        return false;
    for (size_t i = 1; i < m.size(); ++i)
        if (m[i] & 0x80)
            return false;
    return true;
}

// A track of `count` channel-pressure events one tick apart, the first at
// tick 0: after T ticks of play exactly min(T, count) messages have come.
SmfBuilder TickCounterTrack(int count, uint16_t division = 480)
{
    SmfBuilder smf;
    // The first event carries status 0xD0. Each later one is a raw delta of 1 followed by one data
    // byte under running status, masked to stay below 0x80.
    smf.Division(division).Event(0, {0xD0, 0});
    for (int i = 1; i < count; ++i)
        smf.Raw({1, static_cast<uint8_t>(i & 0x7F)});  // running status
    return smf;
}

class SeqPlayerTest : public ::testing::Test
{
protected:
    // Writes the bytes as a file in the temporary home, replacing any file of that name, and
    // returns its path for Load.
    std::string Write(const Bytes& bytes, const std::string& name = "phrase.mid")
    {
        const std::string path = (home.Root() / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    TempHome home;
    Recorder rec;
};

TEST_F(SeqPlayerTest, InitialStateAndCallsWithoutATrack)
{
    CTgxSeqPlayer player;
    player.SetListener(&rec);
    EXPECT_FALSE(player.IsLoaded());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.GetLoop());
    EXPECT_EQ(player.GetSampleRate(), 44100.0f);
    EXPECT_EQ(player.GetDivision(), 480);
    EXPECT_EQ(player.GetHostTempo(), 120.0f);
    EXPECT_EQ(player.GetFileTempo(), 120.0f);
    EXPECT_EQ(player.GetTempoMode(), 0);
    EXPECT_EQ(player.GetUsPerQuarter(), 500000);
    EXPECT_EQ(player.GetTickRemainder(), 0);
    EXPECT_EQ(player.GetTrackName(), nullptr);

    player.Start();  // nothing to start
    EXPECT_FALSE(player.IsPlaying());
    player.Process(512);
    player.Advance(100);
    EXPECT_FALSE(player.Unload());  // nothing loaded: false and silent
    // With no track, Stop(false) emits nothing, while Stop(true) still sends the All Sound Off
    // burst.
    player.Stop(false);
    EXPECT_TRUE(rec.messages.empty());
    player.Stop(true);
    EXPECT_EQ(rec.messages, AllSoundOff());

    // Only modes 0 and 1 are accepted; any other value leaves the mode and the quarter length
    // unchanged.
    player.SetTempoMode(2);  // ignored
    player.SetTempoMode(-1);
    EXPECT_EQ(player.GetTempoMode(), 0);
    EXPECT_EQ(player.GetUsPerQuarter(), 500000);
}

TEST_F(SeqPlayerTest, ClockAdvancesWholeTicksAndCarriesTheRest)
{
    // 512 samples at 44.1 kHz are 11609 us; at 480 ticks per quarter and
    // 500000 us per quarter that is 11.14 ticks: 11 now, the rest carried.
    CTgxSeqPlayer player;
    player.SetListener(&rec);
    const Bytes counter = TickCounterTrack(100).File();
    ASSERT_TRUE(player.LoadFromMemory(counter.data(), counter.size()));
    player.Start();
    player.Process(512);
    EXPECT_EQ(rec.messages.size(), 11u);
    // The remainder is kept in microsecond-ticks: 11609 × 480 = 5572320, and 5572320 − 11 × 500000
    // = 72320.
    EXPECT_EQ(player.GetTickRemainder(), 72320);
    player.Process(512);
    EXPECT_EQ(rec.messages.size(), 22u);
    // Two blocks give 11144640, which is 22 ticks with 144640 left over, so the carry accumulates
    // across blocks.
    EXPECT_EQ(player.GetTickRemainder(), 144640);
    player.Process(0);  // no time, no change
    // A negative block length delivers no messages, the same as zero.
    player.Process(-512);
    EXPECT_EQ(rec.messages.size(), 22u);
    EXPECT_FALSE(rec.nonZeroOffset);

    struct Case
    {
        float rate;
        uint16_t division;
        int32_t mode;
        float hostTempo;
        int32_t block;
        int blocks;
        int64_t usPerQuarter;
    } cases[] = {
        {44100.0f, 480, 0, 120.0f, 512, 150, 500000},
        {48000.0f, 96, 1, 100.0f, 256, 300, 600000},
        {96000.0f, 960, 1, 133.0f, 64, 400, 451127},    // 60e6 / 133 truncated
        {44100.0f, 0xE728, 0, 120.0f, 1024, 20, 500000}, // top bit set: a plain tick count
        {22050.0f, 480, 1, 400.0f, 4096, 40, 150000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " division " << c.division << " block " << c.block);
        // Whole microseconds per block, truncated as the expected counts require; for example, 256
        // samples at 48 kHz give 5333.
        const int64_t usPerBlock = static_cast<int64_t>(static_cast<double>(c.block) * 1e6 / c.rate);
        const int64_t total = c.blocks * usPerBlock * c.division / c.usPerQuarter;
        // Ten spare events keep the track from ending before the last block, which is why the
        // player must still be playing afterwards.
        const Bytes file = TickCounterTrack(static_cast<int>(total) + 10, c.division).File();
        Recorder r;
        CTgxSeqPlayer p;
        p.SetListener(&r);
        p.SetSampleRate(c.rate);
        p.SetHostTempo(c.hostTempo);
        p.SetTempoMode(c.mode);
        ASSERT_TRUE(p.LoadFromMemory(file.data(), file.size()));
        p.Start();
        // In mode 1, the quarter length comes from the host tempo as soon as the player starts,
        // e.g. 60000000 / 100 = 600000; in mode 0 it stays at the file default until a tempo
        // event.
        EXPECT_EQ(p.GetUsPerQuarter(), c.usPerQuarter);
        for (int n = 1; n <= c.blocks; ++n)
        {
            p.Process(c.block);
            // Expected counts come from the running total n × usPerBlock × division, not from
            // per-block sums, so a fraction lost in one block must show up in a later one.
            const int64_t ticks = n * usPerBlock * c.division / c.usPerQuarter;
            ASSERT_EQ(static_cast<int64_t>(r.messages.size()), ticks) << "after block " << n;
            // The carried remainder is that running total modulo the quarter length.
            ASSERT_EQ(p.GetTickRemainder(), n * usPerBlock * c.division % c.usPerQuarter);
        }
        EXPECT_TRUE(p.IsPlaying());
    }
}

TEST_F(SeqPlayerTest, TempoFollowsTheFileOrTheHost)
{
    SmfBuilder withTempo;
    // 250000 us per quarter is 240 BPM, twice the 120 BPM default.
    withTempo.Tempo(0, 250000).Event(0, {0xD0, 0});
    for (int i = 1; i < 200; ++i)
        withTempo.Raw({1, 0});
    const Bytes file = withTempo.File();

    // Mode 0: the tempo event (dispatched in the first block) doubles the
    // speed from the next block on.
    {
        Recorder r;
        CTgxSeqPlayer p;
        p.SetListener(&r);
        ASSERT_TRUE(p.LoadFromMemory(file.data(), file.size()));
        p.Start();
        p.Process(512);
        EXPECT_EQ(r.messages.size(), 11u);
        EXPECT_EQ(p.GetUsPerQuarter(), 250000);
        EXPECT_EQ(p.GetFileTempo(), 240.0f);
        p.Process(512);
        EXPECT_EQ(r.messages.size(), 11u + 22u);  // (5572320 + 72320) / 250000
        p.SetHostTempo(100.0f);  // stored, but not in force in mode 0
        EXPECT_EQ(p.GetHostTempo(), 100.0f);
        EXPECT_EQ(p.GetUsPerQuarter(), 250000);
        p.SetTempoMode(1);
        // Switching to mode 1 applies the stored host tempo at once: 60000000 / 100 = 600000.
        EXPECT_EQ(p.GetUsPerQuarter(), 600000);
        p.SetTempoMode(0);  // back to the file's tempo
        EXPECT_EQ(p.GetUsPerQuarter(), 250000);
        p.Start();  // a restarted file is at 120 BPM until its tempo event
        EXPECT_EQ(p.GetUsPerQuarter(), 500000);
    }
    // Mode 1: the tempo event only changes the file tempo.
    {
        Recorder r;
        CTgxSeqPlayer p;
        p.SetListener(&r);
        p.SetTempoMode(1);
        p.SetHostTempo(120.0f);
        ASSERT_TRUE(p.LoadFromMemory(file.data(), file.size()));
        p.Start();
        p.Process(512);
        p.Process(512);
        // 22 messages after two blocks is the 120 BPM rate: the file's 240 BPM is recorded but
        // does not speed up playback.
        EXPECT_EQ(r.messages.size(), 22u);
        EXPECT_EQ(p.GetFileTempo(), 240.0f);
        EXPECT_EQ(p.GetUsPerQuarter(), 500000);
        p.SetHostTempo(133.0f);
        EXPECT_EQ(p.GetUsPerQuarter(), 451127);
        p.Start();  // the host tempo applies from the start
        EXPECT_EQ(p.GetUsPerQuarter(), 451127);
    }
    // Unusable tempi and rates are ignored; rates are kept within 8 to 384 kHz.
    {
        CTgxSeqPlayer p;
        p.SetTempoMode(1);
        // Zero, negative, NaN and infinite values are rejected by both setters, leaving the
        // defaults in place.
        for (float bad : {0.0f, -5.0f, std::nanf(""), std::numeric_limits<float>::infinity()})
        {
            p.SetHostTempo(bad);
            p.SetSampleRate(bad);
        }
        EXPECT_EQ(p.GetHostTempo(), 120.0f);
        EXPECT_EQ(p.GetUsPerQuarter(), 500000);
        EXPECT_EQ(p.GetSampleRate(), 44100.0f);
        p.SetHostTempo(1e-30f);  // tiny but positive: the slowest tempo a file can state
        // The quarter length is clamped to 0xFFFFFF, the largest value a three-byte tempo can
        // hold, and to 1 at the fast end.
        EXPECT_EQ(p.GetUsPerQuarter(), 0xFFFFFF);
        p.SetHostTempo(1e30f);
        EXPECT_EQ(p.GetUsPerQuarter(), 1);
        // Rates outside the range are clamped rather than rejected: 1000 Hz becomes 8000 Hz, and
        // 10 MHz becomes 384 kHz.
        p.SetSampleRate(1000.0f);
        EXPECT_EQ(p.GetSampleRate(), 8000.0f);
        p.SetSampleRate(1e7f);
        EXPECT_EQ(p.GetSampleRate(), 384000.0f);
    }
}

// One parse case: build fills the track, expected lists the messages before the closing All Sound
// Off burst, and a null trackName means no name may be reported.
struct ParseCase
{
    const char* name;
    std::function<void(SmfBuilder&)> build;
    std::vector<Bytes> expected;
    const char* trackName;
};

TEST_F(SeqPlayerTest, ParsesGoodFiles)
{
    const ParseCase cases[] = {
        {"note on and off",
         [](SmfBuilder& s) { s.Event(0, {0x90, 0x3C, 0x64}).Event(96, {0x80, 0x3C, 0x40}).End(); },
         {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x40}},
         nullptr},
        {"running status repeats the note-on",
         [](SmfBuilder& s) { s.Event(0, {0x90, 0x3C, 0x64}).Event(0, {0x3E, 0x65}).Event(10, {0x40, 0x66}).End(); },
         {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x65}, {0x90, 0x40, 0x66}},
         nullptr},
        {"program change under running status has one data byte",
         [](SmfBuilder& s) { s.Event(0, {0xC1, 0x05}).Event(0, {0x06}).Event(5, {0x07}).End(); },
         {{0xC1, 0x05}, {0xC1, 0x06}, {0xC1, 0x07}},
         nullptr},
        {"every channel message kind",
         [](SmfBuilder& s) {
             s.Event(0, {0xA0, 0x3C, 0x10})
                 .Event(1, {0xB3, 0x07, 0x64})
                 .Event(1, {0xD2, 0x40})
                 .Event(1, {0xE2, 0x00, 0x40})
                 .Event(1, {0x9F, 0x7F, 0x7F})
                 .End();
         },
         {{0xA0, 0x3C, 0x10}, {0xB3, 0x07, 0x64}, {0xD2, 0x40}, {0xE2, 0x00, 0x40}, {0x9F, 0x7F, 0x7F}},
         nullptr},
        {"system exclusive is skipped and keeps the running status",
         [](SmfBuilder& s) {
             // The 0xF7 escape event carries 0xF8 and 0xFA, which are not passed on. Running
             // status 0x90 survives both the system exclusive and the escape, so the bare data
             // pairs still play as note-ons.
             s.Event(0, {0x90, 0x3C, 0x64}).SysEx(2, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).Event(2, {0x3E, 0x64});
             s.Event(0, {0xF7, 0x02, 0xF8, 0xFA}).Event(0, {0x40, 0x64}).End();
         },
         {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}, {0x90, 0x40, 0x64}},
         nullptr},
        {"leading meta events are skipped and the name is taken",
         [](SmfBuilder& s) {
             // Text, name and time signature meta events before the first channel event are
             // skipped, and the name is captured. The 0x03 meta after the note is skipped without
             // becoming the name.
             s.Meta(0, 0x01, {'t', 'x', 't'}).Name("Phrase 12").Meta(0, 0x58, {4, 2, 24, 8});
             s.Event(0, {0x90, 0x3C, 0x64}).Meta(0, 0x03, {'l', 'a', 't', 'e'}).End();
         },
         {{0x90, 0x3C, 0x64}},
         "Phrase 12"},
        {"a name after the first channel event is not the track name",
         [](SmfBuilder& s) { s.Event(0, {0x90, 0x3C, 0x64}).Name("Late").End(); },
         {{0x90, 0x3C, 0x64}},
         nullptr},
        {"an empty name",
         [](SmfBuilder& s) { s.Name("").Event(0, {0xC0, 0x01}).End(); },
         {{0xC0, 0x01}},
         ""},
        {"a tempo event longer than three bytes is skipped by its length",
         [](SmfBuilder& s) { s.Meta(0, 0x51, {0x03, 0xD0, 0x90, 0x55}).Event(0, {0x90, 0x3C, 0x64}).End(); },
         {{0x90, 0x3C, 0x64}},
         nullptr},
        {"events after the end marker are not played",
         [](SmfBuilder& s) { s.Event(0, {0x90, 0x3C, 0x64}).End(4).Event(0, {0x90, 0x3E, 0x64}); },
         {{0x90, 0x3C, 0x64}},
         nullptr},
        {"a track without end marker ends with its data",
         [](SmfBuilder& s) { s.Event(0, {0x90, 0x3C, 0x64}).Event(7, {0x80, 0x3C, 0x00}); },
         {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}},
         nullptr},
        {"a data byte of 0x80 or more drops its message only",
         [](SmfBuilder& s) { s.Event(0, {0x90, 0x3C, 0x90}).Event(0, {0x91, 0x3E, 0x64}).End(); },
         {{0x91, 0x3E, 0x64}},
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmfBuilder smf;
        c.build(smf);
        const Bytes file = smf.File();
        // Both loading paths must yield the same name, messages and error state.
        for (bool fromMemory : {false, true})
        {
            Recorder r;
            CTgxSeqPlayer player;
            player.SetListener(&r);
            ASSERT_TRUE(fromMemory ? player.LoadFromMemory(file.data(), file.size())
                                   : player.Load(Write(file).c_str()));
            EXPECT_EQ(player.GetLastError(), nullptr);
            EXPECT_FALSE(player.IsPlaying());  // loading does not start
            if (c.trackName)
            {
                ASSERT_NE(player.GetTrackName(), nullptr);
                EXPECT_STREQ(player.GetTrackName(), c.trackName);
            }
            else
            {
                EXPECT_EQ(player.GetTrackName(), nullptr);
            }
            player.Start();
            // A million ticks runs well past the end; without loop, the player stops and sends All
            // Sound Off right after the track's last message.
            player.Advance(1000000);
            EXPECT_FALSE(player.IsPlaying());
            EXPECT_EQ(r.messages, Concat(c.expected, AllSoundOff()));
            EXPECT_FALSE(r.nonZeroOffset);
        }
    }

    // The division comes from the header; the top bit carries no meaning.
    const Bytes file = SmfBuilder().Division(0xE728).Event(0, {0x90, 0x3C, 0x64}).End().File();
    CTgxSeqPlayer player;
    ASSERT_TRUE(player.LoadFromMemory(file.data(), file.size()));
    EXPECT_EQ(player.GetDivision(), 0xE728);
}

TEST_F(SeqPlayerTest, RefusesFilesItCannotRead)
{
    const Bytes good = SmfBuilder().Event(0, {0x90, 0x3C, 0x64}).End().File();
    // The header chunk is 14 bytes and the track chunk header 8 more, so 13 bytes fail on the
    // header and 14 to 21 bytes fail on the track header.
    auto prefix = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<long>(n)); };
    const SmfBuilder shortTrack = SmfBuilder().Event(0, {0x90, 0x3C, 0x64}).Event(0, {0x80, 0x3C, 0x40}).Raw({0});
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"empty file", {}, "Failed to read header."},
        {"13 bytes", prefix(13), "Failed to read header."},
        {"header only", prefix(14), "Failed to read track header."},
        {"21 bytes", prefix(21), "Failed to read track header."},
        {"track length above 256 MiB", SmfBuilder().FileWithTrackLength(0x10000001), "Specified data length is too long!"},
        {"track length 0xFFFFFFFF", SmfBuilder().FileWithTrackLength(0xFFFFFFFF), "Specified data length is too long!"},
        {"track shorter than stated", shortTrack.FileWithTrackLength(11), "Failed to read data."},
        {"huge track in a tiny file", shortTrack.FileWithTrackLength(0x10000000), "Failed to read data."},
        {"division 0", SmfBuilder().Division(0).End().File(), "Invalid time division."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool fromMemory : {false, true})
        {
            Recorder r;
            CTgxSeqPlayer player;
            player.SetListener(&r);
            // Loading a good track first shows what a failed load does to a track that is already
            // loaded: its only output is the All Sound Off burst from dropping it.
            ASSERT_TRUE(player.LoadFromMemory(good.data(), good.size()));
            // A failed load leaves the player unloaded: the old track is gone.
            EXPECT_FALSE(fromMemory ? player.LoadFromMemory(c.bytes.data(), c.bytes.size())
                                    : player.Load(Write(c.bytes).c_str()));
            EXPECT_STREQ(player.GetLastError(), c.error);
            EXPECT_FALSE(player.IsLoaded());
            EXPECT_EQ(r.messages, AllSoundOff());
            player.Start();
            EXPECT_FALSE(player.IsPlaying());
        }
    }

    CTgxSeqPlayer player;
    // A missing file, a directory and an empty path all fail at the open step.
    for (const std::string& path : {(home.Root() / "missing.mid").string(), home.Root().string(), std::string()})
    {
        EXPECT_FALSE(player.Load(path.c_str()));
        EXPECT_STREQ(player.GetLastError(), "Failed to open the file.");
    }
    EXPECT_FALSE(player.Load(nullptr));
    // A null buffer with a nonzero length is reported as an unreadable header.
    EXPECT_FALSE(player.LoadFromMemory(nullptr, 100));
    EXPECT_STREQ(player.GetLastError(), "Failed to read header.");
    // A successful load clears the last error back to null.
    ASSERT_TRUE(player.Load(Write(good).c_str()));
    EXPECT_EQ(player.GetLastError(), nullptr);
}

TEST_F(SeqPlayerTest, MalformedTracksEndCleanly)
{
    const Bytes note = {0x90, 0x3C, 0x64};
    struct Case
    {
        const char* name;
        Bytes track;
        std::vector<Bytes> expected;
        // The quarter length expected after play; every case, including tempo 0 and the short
        // tempo event, leaves it at the 500000 default.
        int32_t usPerQuarterAfter = 500000;
    } cases[] = {
        {"empty track", {}, {}},
        {"running status at track start", {0x00, 0x3C, 0x64, 0x00, 0x3E, 0x64}, {}},
        {"a stray data byte is skipped", {0x00, 0x3C, 0x00, 0x90, 0x3C, 0x64}, {note}},
        {"truncated note", {0x00, 0x90, 0x3C}, {}},
        {"truncated delta time", {0x00, 0x90, 0x3C, 0x64, 0x81}, {note}},
        {"delta time of five bytes", {0x00, 0x90, 0x3C, 0x64, 0x81, 0x81, 0x81, 0x81, 0x01, 0x3E, 0x64}, {note}},
        {"system exclusive longer than the track", {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01, 0x02}, {}},
        {"system exclusive without length", {0x00, 0xF0}, {}},
        {"meta event longer than the track", {0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 0x41}, {}},
        {"meta event without type", {0x00, 0xFF}, {}},
        {"meta event without length", {0x00, 0xFF, 0x01}, {}},
        {"name longer than the track", {0x00, 0xFF, 0x03, 0x50, 'a', 'b'}, {}},
        {"tempo 0 is ignored", {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00, 0x00, 0x90, 0x3C, 0x64}, {note}},
        {"tempo shorter than three bytes", {0x00, 0xFF, 0x51, 0x01, 0x07, 0x00, 0x90, 0x3C, 0x64}, {note}},
        {"system common byte under running status", {0x00, 0x90, 0x3C, 0x64, 0x00, 0xF2, 0x01, 0x02, 0x00, 0x3E, 0x64},
         {note}},
        {"real-time byte", {0x00, 0xF8, 0x00, 0x90, 0x3C, 0x64}, {}},
        {"huge delta time", {0x00, 0x90, 0x3C, 0x64, 0x8F, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00}, {note, {0x80, 0x3C, 0x00}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmfBuilder smf;
        // Each byte is added raw, so the track holds just these bytes.
        for (uint8_t b : c.track)
            smf.Raw({b});
        const Bytes file = smf.File();

        // Without loop: a clean end (All Sound Off) within bounded time.
        Recorder r;
        CTgxSeqPlayer player;
        player.SetListener(&r);
        ASSERT_TRUE(player.Load(Write(file).c_str()));
        EXPECT_EQ(player.GetTrackName(), nullptr);
        player.Start();
        // Each block is 1 << 20 samples, about 23.8 seconds at 44.1 kHz; twenty of them bound the
        // run for every case except the huge delta.
        for (int block = 0; block < 20 && player.IsPlaying(); ++block)
            player.Process(1 << 20);
        // The four-byte delta 8F FF FF 7F is 33554431 ticks, far beyond what twenty blocks cover,
        // so only a maximal Advance reaches the note-off.
        if (std::string(c.name) == "huge delta time")
        {
            EXPECT_TRUE(player.IsPlaying());  // still waiting for its far-away event
            player.Advance(std::numeric_limits<int32_t>::max());
        }
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(r.messages, Concat(c.expected, AllSoundOff()));
        EXPECT_EQ(player.GetUsPerQuarter(), c.usPerQuarterAfter);
        EXPECT_EQ(player.GetFileTempo(), 120.0f);

        // With loop: it keeps going round without hanging or reading astray.
        Recorder looped;
        CTgxSeqPlayer loop;
        loop.SetListener(&looped);
        loop.SetLoop(true);
        ASSERT_TRUE(loop.LoadFromMemory(file.data(), file.size()));
        loop.Start();
        // Looping must keep the player running for 200 blocks even on tracks that emit nothing.
        // Every message must be a well-formed channel message, and All Sound Off must never
        // appear.
        for (int block = 0; block < 200; ++block)
            loop.Process(4096);
        EXPECT_TRUE(loop.IsPlaying());
        for (const Bytes& m : looped.messages)
            EXPECT_TRUE(IsWellFormed(m) && !IsAllSoundOff(m));
    }
}

// Stray bytes and system statuses inside a track: a data byte with no status
// before it is skipped, and a status 0xF1 to 0xFE (other than 0xF7) opens a
// message of two data bytes like any status, which is not passed on (only
// channel messages are); neither ends the track, so the notes after them play.
TEST_F(SeqPlayerTest, StrayDataBytesAndSystemStatusesKeepTheTrackGoing)
{
    const Bytes noteOn = {0x90, 0x3C, 0x64}, noteOff = {0x80, 0x3C, 0x40};
    {
        // Two stray bytes, each followed by its own delta time, then a note.
        const Bytes file = SmfBuilder()
                               .Raw({0x00, 0x3C, 0x00, 0x7F})
                               .Event(0, {0x90, 0x3C, 0x64})
                               .Event(10, {0x80, 0x3C, 0x40})
                               .End()
                               .File();
        Recorder r;
        CTgxSeqPlayer player;
        player.SetListener(&r);
        ASSERT_TRUE(player.LoadFromMemory(file.data(), file.size()));
        player.Start();
        player.Advance(100);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(r.messages, Concat({noteOn, noteOff}, AllSoundOff()));
    }
    // 0xF0 and 0xFF lie outside this range and 0xF7 is skipped, leaving thirteen system statuses
    // that each open a two-data-byte message.
    for (int status = 0xF1; status <= 0xFE; ++status)
    {
        if (status == 0xF7)
            continue;
        SCOPED_TRACE(status);
        const uint8_t st = static_cast<uint8_t>(status);
        const Bytes file = SmfBuilder()
                               .Event(0, {st, 0x01, 0x02})
                               .Raw({0x00, 0x03, 0x04})  // under its running status
                               .Event(0, {0x90, 0x3C, 0x64})
                               .Event(10, {0x80, 0x3C, 0x40})
                               .End()
                               .File();
        Recorder r;
        CTgxSeqPlayer player;
        player.SetListener(&r);
        ASSERT_TRUE(player.LoadFromMemory(file.data(), file.size()));
        player.Start();
        player.Advance(100);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(r.messages, Concat({noteOn, noteOff}, AllSoundOff()));
    }
}

TEST_F(SeqPlayerTest, MutatedFilesNeverMisbehave)
{
    SmfBuilder smf;
    smf.Name("Base").Tempo(0, 400000).Event(0, {0xC0, 0x05}).Event(0, {0x90, 0x3C, 0x64});
    smf.SysEx(10, {0x41, 0x10, 0xF7}).Event(5, {0x3E, 0x70}).Event(30, {0x80, 0x3C, 0x00});
    smf.Event(0, {0xE0, 0x00, 0x50}).Event(2, {0xD0, 0x20}).Meta(0, 0x01, {'x'}).Event(100, {0x80, 0x3E, 0x00}).End(20);
    const Bytes base = smf.File();

    // A fixed seed makes every round reproducible.
    std::mt19937 rng(20240611);
    int loadedRounds = 0;
    for (int round = 0; round < 3000; ++round)
    {
        Bytes file = base;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e)
        {
            // Positions start after the 14-byte header chunk, so the format and division stay
            // intact while the track header and data are mutated.
            const size_t at = 14 + rng() % (file.size() - 14);
            switch (rng() % 4)
            {
            case 0: file[at] = static_cast<uint8_t>(rng()); break;
            case 1: file[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            // Truncates the file at the chosen position.
            case 2: file.resize(at); break;
            // Inserts a byte with the top bit set, i.e. a status byte, shifting everything after
            // it.
            default: file.insert(file.begin() + static_cast<long>(at), static_cast<uint8_t>(0x80 | (rng() & 0x7F))); break;
            }
            // Stopping once the file is 15 bytes or fewer keeps file.size() − 14 above zero, so
            // the next position pick never takes a remainder by zero.
            if (file.size() <= 15)
                break;
        }
        // Mostly keep the stated track length true, so the track itself is parsed.
        if (round % 4 != 0 && file.size() >= 22)
        {
            // Bytes 18 to 21 hold the big-endian track length. Setting it to the byte count after
            // the 22 header bytes lets the track parse instead of failing to read; every fourth
            // round keeps the mutated length.
            const uint32_t length = static_cast<uint32_t>(file.size() - 22);
            for (int i = 0; i < 4; ++i)
                file[18 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
        }
        Recorder r;
        CTgxSeqPlayer player;
        player.SetListener(&r);
        // Loop alternates each round and mode 1 runs every third round, so the settings combine in
        // different ways.
        player.SetLoop(round % 2 == 0);
        player.SetTempoMode(round % 3 == 0 ? 1 : 0);
        if (!player.LoadFromMemory(file.data(), file.size()))
            continue;
        ++loadedRounds;
        player.Start();
        for (int block = 0; block < 100; ++block)
            player.Process(2048);
        player.Stop(false);
        for (const Bytes& m : r.messages)
            ASSERT_TRUE(IsWellFormed(m)) << "round " << round;
        // Whatever tempo events the mutations create, the quarter length never drops below 1
        // microsecond.
        ASSERT_GE(player.GetUsPerQuarter(), 1);
    }
    EXPECT_GT(loadedRounds, 2000);  // most mutations hit the track, not the headers
}

TEST_F(SeqPlayerTest, LoopRestartsWhereStopEnds)
{
    // A note of 48 ticks in a track that ends at tick 96.
    const Bytes file =
        SmfBuilder().Event(0, {0x90, 0x3C, 0x64}).Event(48, {0x80, 0x3C, 0x00}).End(48).File();
    const std::string path = Write(file);

    // Without loop: both messages, then 16 All Sound Off, channel 0 first, and silence.
    {
        Recorder r;
        CTgxSeqPlayer player;
        player.SetListener(&r);
        ASSERT_TRUE(player.Load(path.c_str()));
        player.Start();
        for (int i = 0; i < 100; ++i)
            player.Process(512);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(r.messages, Concat({{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}, AllSoundOff()));
        player.Start();  // a stopped player plays again from the start
        EXPECT_TRUE(player.IsPlaying());
        player.Advance(1);
        EXPECT_EQ(r.messages.back(), (Bytes{0x90, 0x3C, 0x64}));
    }
    // With loop: the end of the track leads straight back to its first event;
    // nothing is silenced. The restart ends the advance that reached the end,
    // and the first event comes with the next tick.
    {
        Recorder r;
        CTgxSeqPlayer player;
        player.SetListener(&r);
        player.SetLoop(true);
        ASSERT_TRUE(player.Load(path.c_str()));
        player.Start();
        std::vector<int> noteOnTicks;
        // Note-ons at 1, 98, 195 and 292 are 97 advances apart: 96 ticks of track, plus the one
        // advance that reaches the end and only restarts.
        for (int tick = 1; tick <= 300; ++tick)
        {
            const size_t before = r.messages.size();
            player.Advance(1);
            for (size_t i = before; i < r.messages.size(); ++i)
                if (r.messages[i][0] == 0x90)
                    noteOnTicks.push_back(tick);
        }
        EXPECT_EQ(noteOnTicks, (std::vector<int>{1, 98, 195, 292}));
        EXPECT_TRUE(player.IsPlaying());
        for (const Bytes& m : r.messages)
            EXPECT_FALSE(IsAllSoundOff(m));
        r.messages.clear();
        // Stop(true) silences a looping track, and a second Stop(false) sends nothing.
        player.Stop(true);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(r.messages, AllSoundOff());
        r.messages.clear();
        player.Stop(false);
        EXPECT_TRUE(r.messages.empty());
    }
}

TEST_F(SeqPlayerTest, LoadingAndUnloadingSilenceTheOldTrack)
{
    const Bytes a = SmfBuilder().Name("A").Event(0, {0x90, 0x3C, 0x64}).End(480).File();
    const Bytes b = SmfBuilder().Name("B").Event(0, {0x91, 0x40, 0x64}).End(480).File();
    Recorder r;
    {
        CTgxSeqPlayer player;
        player.SetListener(&r);
        ASSERT_TRUE(player.Load(Write(a, "a.mid").c_str()));
        EXPECT_TRUE(r.messages.empty());  // a first load has nothing to silence
        player.Start();
        player.Process(512);
        ASSERT_EQ(r.messages.size(), 1u);
        r.messages.clear();

        ASSERT_TRUE(player.Load(Write(b, "b.mid").c_str()));  // drops A: stops and silences
        EXPECT_EQ(r.messages, AllSoundOff());
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_STREQ(player.GetTrackName(), "B");
        r.messages.clear();

        player.SetListener(nullptr);  // no listener: silent
        player.Start();
        player.Process(512);
        player.SetListener(&r);
        EXPECT_TRUE(r.messages.empty());

        EXPECT_TRUE(player.Unload());
        EXPECT_EQ(r.messages, AllSoundOff());
        EXPECT_EQ(player.GetTrackName(), nullptr);
        EXPECT_FALSE(player.IsPlaying());
        // A second Unload has nothing to drop: it returns false and adds no messages, leaving the
        // 16 from the first.
        EXPECT_FALSE(player.Unload());
        EXPECT_EQ(r.messages.size(), 16u);

        ASSERT_TRUE(player.Load(Write(a, "a.mid").c_str()));
        r.messages.clear();
    }
    EXPECT_EQ(r.messages, AllSoundOff());  // the destructor unloads
}

TEST_F(SeqPlayerTest, ListenerMayStopOrReloadThePlayer)
{
    SmfBuilder smf;
    // Twenty note-ons, each one tick after the previous one, so the first comes at tick 1.
    for (int i = 0; i < 20; ++i)
        smf.Event(1, {0x90, static_cast<uint8_t>(0x30 + i), 0x64});
    const Bytes file = smf.End().File();
    const Bytes other = SmfBuilder().Event(0, {0x92, 0x10, 0x20}).End(10).File();

    CTgxSeqPlayer player;
    player.SetListener(&rec);
    ASSERT_TRUE(player.LoadFromMemory(file.data(), file.size()));

    // Stopping inside the callback ends the advance at once, so only the first note arrives.
    rec.hook = [&](const Bytes&) { player.Stop(false); };
    player.Start();
    player.Advance(1000);
    EXPECT_EQ(rec.messages.size(), 1u);
    EXPECT_FALSE(player.IsPlaying());

    rec.messages.clear();
    rec.hook = [&](const Bytes& m) {
        if (m[0] == 0x90)
            player.Unload();
    };
    player.Start();
    player.Advance(1000);
    EXPECT_EQ(rec.messages.size(), 17u);  // the note, then the unload's All Sound Off
    EXPECT_FALSE(player.IsLoaded());

    rec.messages.clear();
    ASSERT_TRUE(player.LoadFromMemory(file.data(), file.size()));
    bool reloaded = false;
    rec.hook = [&](const Bytes& m) {
        if (m[0] == 0x90 && m[1] == 0x30 && !reloaded)
        {
            reloaded = true;
            // Reloading inside the callback drops the old track with its All Sound Off burst. The
            // following Start makes the new track wait for the next advance, even though the
            // current Advance had ticks left.
            ASSERT_TRUE(player.LoadFromMemory(other.data(), other.size()));
            player.Start();
        }
    };
    player.Start();
    player.Advance(1000);
    EXPECT_EQ(rec.messages.size(), 17u);  // the note, then the old track's All Sound Off
    EXPECT_TRUE(player.IsPlaying());
    player.Advance(1);  // the new track plays from its first event
    ASSERT_EQ(rec.messages.size(), 18u);
    EXPECT_EQ(rec.messages[17], (Bytes{0x92, 0x10, 0x20}));
    for (const Bytes& m : rec.messages)
        EXPECT_TRUE(IsWellFormed(m));
}

}  // namespace
