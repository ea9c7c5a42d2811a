// The MIDI event queue and the engine's MIDI state.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "values/param_value.h"
#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {
namespace {

using trov::z7163::StepToNormalized;

// Renders into scratch buffers that are thrown away; the tests here read only the engine's
// snapshot afterwards, so rendering serves to advance time and drain the MIDI queue.
void RenderFrames(CVQ6TG& tg, int frames)
{
    // Each buffer is sized frames + 1, so even a zero-frame call passes non-null pointers.
    std::vector<float> l(static_cast<size_t>(frames) + 1), r(static_cast<size_t>(frames) + 1);
    tg.Render(l.data(), r.data(), frames);
}

// CC number n for virtual-patch MIDI source 1..4 (n = -1: none).
void SetSourceCc(CVQ6TG& tg, int source, int cc)
{
    // The step range runs over 97 values starting at -1, so cc = -1 selects no controller and
    // 0..95 select one; source 1..4 picks the consecutive global parameter.
    tg.SetGlobalParam(kGlbPatchMidi1Cc + source - 1, StepToNormalized(cc, 97, -1));
}

// One row of the table: the two global switches, the messages to push, an accessor choosing which
// TgMidiState field to check, and the value it must read.
struct MidiCase
{
    const char* name;
    bool controlChange;
    bool afterTouch;
    std::vector<std::array<int, 3>> messages;  // status, data 1, data 2
    std::function<float(const TgMidiState&)> read;
    float expected;
};

TEST(TgMidi, MessagesSetTheMidiState)
{
    auto wheel = [](const TgMidiState& m) { return m.fModWheel; };
    auto bend = [](const TgMidiState& m) { return m.fPitchBend; };
    auto damper = [](const TgMidiState& m) { return static_cast<float>(m.uDamper); };
    auto channel = [](const TgMidiState& m) { return m.fChannelPressure; };
    auto poly60 = [](const TgMidiState& m) { return m.fPolyPressure[60]; };

    // Bend is the 14-bit value (data 2 << 7 | data 1) around 8192: 0x00,0x60 gives 12288, and
    // (12288 - 8192) / 8192 = 0.5; the table expects 16383 to read exactly 1.0 while 16382 reads
    // 8190/8192. The wheel half case reads 64 / 127.
    const MidiCase cases[] = {
        {"bend top", true, true, {{0xE0, 0x7F, 0x7F}}, bend, 1.0f},
        {"bend bottom", true, true, {{0xE0, 0x00, 0x00}}, bend, -1.0f},
        {"bend centre", true, true, {{0xE0, 0x00, 0x40}}, bend, 0.0f},
        {"bend one below top", true, true, {{0xE1, 0x7E, 0x7F}}, bend, 8190.0f / 8192.0f},
        {"bend any channel", true, true, {{0xEF, 0x00, 0x60}}, bend, 0.5f},
        {"wheel", true, true, {{0xB0, 1, 127}}, wheel, 1.0f},
        {"wheel half", true, true, {{0xB3, 1, 0x40}}, wheel, 64.0f / 127.0f},
        {"wheel off with controllers disabled", false, true, {{0xB0, 1, 127}}, wheel, 0.0f},
        {"damper down", true, true, {{0xB0, 64, 64}}, damper, 127.0f},
        {"damper below 64 is up", true, true, {{0xB0, 64, 127}, {0xB0, 64, 63}}, damper, 0.0f},
        {"channel pressure", true, true, {{0xD0, 127, 0}}, channel, 1.0f},
        {"channel pressure disabled", true, false, {{0xD0, 127, 0}}, channel, 0.0f},
        {"poly pressure", true, true, {{0xA0, 60, 127}}, poly60, 1.0f},
        {"poly pressure disabled", true, false, {{0xA0, 60, 127}}, poly60, 0.0f},
        // Reset controllers (121) acts even with controllers disabled.
        {"cc 121 with controllers disabled", false, true, {{0xE0, 0x7F, 0x7F}, {0xB0, 121, 0}}, bend, 0.0f},
        // Data bytes with bit 7 set drop the message.
        {"bend with a bad data byte", true, true, {{0xE0, 0x80, 0x7F}}, bend, 0.0f},
        {"wheel with a bad value", true, true, {{0xB0, 1, 0xFF}}, wheel, 0.0f},
        {"wheel with a bad controller", true, true, {{0xB0, 0x81, 0x7F}}, wheel, 0.0f},
        {"running data without status", true, true, {{0x60, 0x7F, 0x7F}}, bend, 0.0f},
        {"system message", true, true, {{0xF0, 0x7F, 0x7F}}, bend, 0.0f},
        {"program change does nothing", true, true, {{0xC0, 5, 0}}, bend, 0.0f},
    };
    // A fresh engine per case, so no state from an earlier case carries over.
    for (const MidiCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        // The switches are set before pushing, because the check below shows disabled messages are
        // dropped when pushed, not when applied.
        tg.SetGlobalParam(kGlbControlChange, c.controlChange ? 1.0f : 0.0f);
        tg.SetGlobalParam(kGlbAfterTouch, c.afterTouch ? 1.0f : 0.0f);
        for (const auto& m : c.messages)
            tg.PushMidi(static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1]), static_cast<uint8_t>(m[2]), 0);
        // All offsets are 0, so four frames apply every queued message; the queue check then
        // proves each one was either applied or never queued.
        RenderFrames(tg, 4);
        EXPECT_FLOAT_EQ(c.read(tg.Snapshot().midi), c.expected);
        EXPECT_EQ(tg.Snapshot().iQueuedEvents, 0);
    }

    // Disabled and malformed messages never reach the queue.
    CVQ6TG tg;
    tg.SetGlobalParam(kGlbAfterTouch, 0.0f);
    tg.SetGlobalParam(kGlbControlChange, 0.0f);
    // Poly pressure and channel pressure are off with aftertouch disabled, the mod wheel CC is off
    // with controllers disabled, program change is ignored, 200 has bit 7 set, and 0x40 has no
    // status bit: none of the six enters the queue.
    tg.PushMidi(0xA0, 60, 100, 0);
    tg.PushMidi(0xD0, 100, 0, 0);
    tg.PushMidi(0xB0, 1, 100, 0);
    tg.PushMidi(0xC0, 1, 0, 0);
    tg.PushMidi(0x90, 200, 100, 0);
    tg.PushMidi(0x40, 60, 100, 0);
    EXPECT_EQ(tg.Snapshot().iQueuedEvents, 0);
}

TEST(TgMidi, VirtualPatchSources)
{
    struct Case
    {
        const char* name;
        int cc[4];        // controller of sources 1..4
        int polarity[4];  // 0 "+", 1 "+-"
        int controller;
        int value;
        // The table expects 64 to read 0.5 in "+" and 0 in "+-", 32 in "+-" to read (32 - 64) / 64
        // = -0.5, 0 in "+-" to read -1, and 127 to read 1.0 in both.
        float expected[4];
    } cases[] = {
        {"plus", {20, -1, -1, -1}, {0, 0, 0, 0}, 20, 64, {0.5f, 0, 0, 0}},
        {"plus full", {20, -1, -1, -1}, {0, 0, 0, 0}, 20, 127, {1.0f, 0, 0, 0}},
        {"plus-minus centre", {20, -1, -1, -1}, {1, 0, 0, 0}, 20, 64, {0.0f, 0, 0, 0}},
        {"plus-minus bottom", {20, -1, -1, -1}, {1, 0, 0, 0}, 20, 0, {-1.0f, 0, 0, 0}},
        {"plus-minus top", {20, -1, -1, -1}, {1, 0, 0, 0}, 20, 127, {1.0f, 0, 0, 0}},
        {"fourth source", {-1, -1, -1, 95}, {0, 0, 0, 1}, 95, 32, {0, 0, 0, -0.5f}},
        // Two sources on one controller: only the lower-numbered one follows it.
        {"priority", {-1, 7, 7, -1}, {0, 0, 0, 0}, 7, 64, {0, 0.5f, 0, 0}},
        {"none follows", {-1, -1, -1, -1}, {0, 0, 0, 0}, 0, 127, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        tg.SetGlobalParam(kGlbControlChange, 1.0f);
        for (int n = 0; n < 4; ++n)
        {
            // All four sources are set every time, with -1 leaving a source unassigned.
            SetSourceCc(tg, n + 1, c.cc[n]);
            tg.SetGlobalParam(kGlbPatch1Polarity + n, static_cast<float>(c.polarity[n]));
        }
        tg.PushMidi(0xB0, static_cast<uint8_t>(c.controller), static_cast<uint8_t>(c.value), 0);
        // One frame applies the offset-0 controller message.
        RenderFrames(tg, 1);
        const TgMidiState m = tg.Snapshot().midi;
        for (int n = 0; n < 4; ++n)
            EXPECT_FLOAT_EQ(m.fMidiSource[n], c.expected[n]) << "source " << n + 1;
    }
}

// The modulation wheel controller can drive a MIDI source as well as the wheel.
TEST(TgMidi, WheelAndSourceOnOneController)
{
    CVQ6TG tg;
    tg.SetGlobalParam(kGlbControlChange, 1.0f);
    // Source 3 is put on controller 1, the same controller that sets the mod wheel.
    SetSourceCc(tg, 3, 1);
    tg.PushMidi(0xB0, 1, 127, 0);
    RenderFrames(tg, 1);
    const TgMidiState m = tg.Snapshot().midi;
    EXPECT_EQ(m.fModWheel, 1.0f);
    EXPECT_EQ(m.fMidiSource[2], 1.0f);
}

TEST(TgMidi, ResetControllersRestoresDefaults)
{
    CVQ6TG tg;
    tg.SetGlobalParam(kGlbControlChange, 1.0f);
    tg.SetGlobalParam(kGlbAfterTouch, 1.0f);
    SetSourceCc(tg, 1, 2);
    // Moves every field away from its default: wheel, damper down, bend to the bottom, channel
    // pressure, poly pressure on key 3, and CC 2, which drives source 1.
    const uint8_t messages[][3] = {{0xB0, 1, 100}, {0xB0, 64, 127}, {0xE0, 0, 0},
                                   {0xD0, 50, 0},  {0xA0, 3, 90},   {0xB0, 2, 127}};
    for (const auto& m : messages)
        tg.PushMidi(m[0], m[1], m[2], 0);
    RenderFrames(tg, 1);
    // Confirms the bend left its default, so the reset below is observable.
    EXPECT_NE(tg.Snapshot().midi.fPitchBend, 0.0f);
    tg.PushMidi(0xB0, 121, 0, 0);
    RenderFrames(tg, 1);
    const TgMidiState m = tg.Snapshot().midi;
    EXPECT_EQ(m.fModWheel, 0.0f);
    EXPECT_EQ(m.uDamper, 0);
    EXPECT_EQ(m.fPitchBend, 0.0f);
    EXPECT_EQ(m.fChannelPressure, 0.0f);
    EXPECT_EQ(m.fPolyPressure[3], 0.0f);
    EXPECT_EQ(m.fMidiSource[0], 0.0f);
}

// Bend values pushed with distinct offsets: the state tells which was applied last.
void PushBend(CVQ6TG& tg, int value14, int offset)
{
    // Data 1 takes the low 7 bits and data 2 the rest: 1000 gives 104 and 7, since 7 * 128 + 104 =
    // 1000.
    tg.PushMidi(0xE0, static_cast<uint8_t>(value14 & 0x7F), static_cast<uint8_t>(value14 >> 7), offset);
}
float BendOf(int value14)
{
    // The bend the engine should show for a 14-bit value: 1000 gives -7192 / 8192, about -0.878.
    return static_cast<float>(value14 - 8192) / 8192.0f;
}

TEST(TgMidi, EventsApplyAtTheirSampleOffset)
{
    CVQ6TG tg;
    // Offset 10 is due at sample 10 of the coming render; each render shortens the remaining
    // offsets by the frames it covered.
    PushBend(tg, 1000, 10);
    RenderFrames(tg, 10);  // samples 0..9: not yet
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, 0.0f);
    EXPECT_EQ(tg.Snapshot().iQueuedEvents, 1);
    RenderFrames(tg, 1);  // the offset moved back by 10: due at the first sample
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, BendOf(1000));

    // An event beyond the block keeps its distance across several blocks.
    PushBend(tg, 2000, 100);
    // Two blocks of 64 and 36 frames cover exactly the 100-sample offset, so the bend must still
    // be the old value.
    RenderFrames(tg, 64);
    RenderFrames(tg, 36);  // samples 0..99 of this stretch
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, BendOf(1000));
    RenderFrames(tg, 1);
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, BendOf(2000));

    // Queue order holds: an early event behind a later one waits for it.
    PushBend(tg, 3000, 20);
    // Queued behind the event at offset 20, this one waits until that one is due, then both apply
    // in the same frame in queue order, so the later push wins.
    PushBend(tg, 4000, 0);
    RenderFrames(tg, 20);
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, BendOf(2000));
    RenderFrames(tg, 1);
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, BendOf(4000));

    // A negative offset is due at once; Render with no frames applies nothing.
    PushBend(tg, 5000, -40);
    // A zero-frame render with null buffers is accepted and leaves the queue untouched.
    tg.Render(nullptr, nullptr, 0);
    EXPECT_EQ(tg.Snapshot().iQueuedEvents, 1);
    RenderFrames(tg, 1);
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, BendOf(5000));
}

TEST(TgMidi, TheMessageAfterAFullQueueFlushesIt)
{
    CVQ6TG tg;
    // Fills the queue to capacity with offsets no render here reaches.
    for (int i = 0; i < kTgMidiQueueSize; ++i)
        PushBend(tg, i, 100000 + i);  // far beyond any block
    EXPECT_EQ(tg.Snapshot().iQueuedEvents, kTgMidiQueueSize);
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, 0.0f);
    // A push into a full queue applies every queued event at once, in order, so the bend reads the
    // last one, then queues the new event.
    PushBend(tg, 9999, 5);
    // The first 1024 were applied at once, whatever their offsets.
    EXPECT_EQ(tg.Snapshot().iQueuedEvents, 1);
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, BendOf(kTgMidiQueueSize - 1));
    // Six frames reach offset 5 and empty the queue.
    RenderFrames(tg, 6);
    EXPECT_EQ(tg.Snapshot().midi.fPitchBend, BendOf(9999));
    EXPECT_EQ(tg.Snapshot().iQueuedEvents, 0);
}

TEST(TgMidi, HostileMessagesNeverCrash)
{
    CVQ6TG tg;
    tg.SetGlobalParam(kGlbControlChange, 1.0f);
    tg.SetGlobalParam(kGlbAfterTouch, 1.0f);
    std::vector<float> l(256), r(256);
    // A linear congruential generator with a fixed seed, so each run pushes the same sequence of
    // random status, data and offset values; offsets fall in -50000..49999.
    uint32_t x = 12345;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 300; ++i)
        {
            x = x * 1664525u + 1013904223u;
            const int offset = static_cast<int>(x >> 8) % 100000 - 50000;
            tg.PushMidi(static_cast<uint8_t>(x >> 24), static_cast<uint8_t>(x >> 16), static_cast<uint8_t>(x >> 8),
                        offset);
        }
        // Extreme offsets of plus and minus 2^30, the first with data bytes that have bit 7 set.
        tg.PushMidi(0xE0, 0xFF, 0xFF, 1 << 30);
        tg.PushMidi(0xE0, 0, 0, -(1 << 30));
        tg.Render(l.data(), r.data(), 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
        const TgMidiState m = tg.Snapshot().midi;
        // Whatever arrived, bend stays within -1..1 and the queue within its capacity, though each
        // block pushes 302 messages.
        ASSERT_TRUE(m.fPitchBend >= -1.0f && m.fPitchBend <= 1.0f);
        ASSERT_LE(tg.Snapshot().iQueuedEvents, kTgMidiQueueSize);
    }
}

}  // namespace
}  // namespace brevilon::tonegen
