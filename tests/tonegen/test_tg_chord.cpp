// Chord memory: transposition and velocity offsets, the note limit, the
// setters and their bounds, capture from "POLY", and chords posted from
// another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

using NoteVelocity = std::pair<int, int>;

// Note and velocity of every sounding voice (not releasing, not being killed).
std::multiset<NoteVelocity> Sounding(const TgEngineSnapshot& s)
{
    std::multiset<NoteVelocity> out;
    for (const TgVoiceSnapshot& v : s.voice)
        if (v.bActive && v.iGate == 1 && v.iVcaState <= kTgEgDecay)
            out.insert({v.iNote, v.iVelocity});
    return out;
}

void SetChord(CVQ6TG& tg, const std::vector<NoteVelocity>& chord)
{
    uint8_t bytes[128] = {};
    for (const auto& [note, velocity] : chord)
        bytes[note] = static_cast<uint8_t>(velocity);
    ASSERT_TRUE(tg.SetChordMemory(bytes));
}

struct ChordCase
{
    const char* name;
    std::vector<NoteVelocity> chord;
    int voices;
    int unison;
    int key;
    int velocity;
    std::multiset<NoteVelocity> expected;
};

TEST(TgChordMemory, PlaysTheChordTransposedWithVelocityOffsets)
{
    const ChordCase cases[] = {
        {"C major from 50", {{60, 100}, {64, 100}, {67, 100}}, 8, 1, 50, 100, {{50, 100}, {54, 100}, {57, 100}}},
        {"velocities at 60", {{60, 100}, {64, 80}, {67, 120}}, 8, 1, 60, 60, {{60, 60}, {64, 40}, {67, 80}}},
        {"velocities at 120", {{60, 100}, {64, 80}, {67, 120}}, 8, 1, 60, 120, {{60, 120}, {64, 100}, {67, 127}}},
        {"velocity floor", {{60, 100}, {62, 10}}, 8, 1, 60, 30, {{60, 30}, {62, 1}}},
        {"notes above 127", {{36, 90}, {48, 90}, {60, 90}}, 8, 1, 110, 90, {{110, 90}, {122, 90}, {127, 90}}},
        {"5 notes, 8 voices, unison 2",
         {{60, 90}, {62, 90}, {64, 90}, {65, 90}, {67, 90}},
         8,
         2,
         60,
         90,
         {{60, 90}, {60, 90}, {62, 90}, {62, 90}, {64, 90}, {64, 90}, {65, 90}, {65, 90}}},
        {"empty chord", {}, 8, 1, 62, 70, {{62, 70}}},
    };
    for (const ChordCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        SetPlainProgram(tg, c.voices);
        tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(c.unison, 16, 1));
        SetKeyAssignMode(tg, kTgKeyAssignChordMemory);
        SetChord(tg, c.chord);
        RenderAudio(tg, 64);
        Note(tg, c.key, c.velocity);
        RenderAudio(tg, 64);
        EXPECT_EQ(Sounding(tg.Snapshot()), c.expected);
    }
}

TEST(TgChordMemory, TheChordSoundsOnTheKey)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 8);
    SetKeyAssignMode(tg, kTgKeyAssignChordMemory);
    SetChord(tg, {{60, 100}, {64, 100}, {67, 100}});
    Note(tg, 50);
    const Audio a = RenderAudio(tg, 8820);
    const double fs = 44100.0;
    const double chordLevel = ToneAmplitude(a.l, fs, NoteHz(50), 4410, 8820);
    EXPECT_GT(chordLevel, 0.05);
    for (int note : {54, 57})
        EXPECT_GT(ToneAmplitude(a.l, fs, NoteHz(note), 4410, 8820), 0.5 * chordLevel) << note;
    // The untransposed chord does not sound.
    for (int note : {60, 64, 67})
        EXPECT_LT(ToneAmplitude(a.l, fs, NoteHz(note), 4410, 8820), 0.02 * chordLevel) << note;
}

// Key release in "CHORD MEMORY" works like "UNISON": the chord follows the
// last key still held.
TEST(TgChordMemory, ReleaseReturnsToTheHeldKey)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 8);
    SetKeyAssignMode(tg, kTgKeyAssignChordMemory);
    SetChord(tg, {{60, 100}, {67, 100}});
    Note(tg, 48);
    RenderAudio(tg, 256);
    Note(tg, 50);
    RenderAudio(tg, 256);
    EXPECT_EQ(Sounding(tg.Snapshot()), (std::multiset<NoteVelocity>{{50, 100}, {57, 100}}));
    Note(tg, 50, 0);
    RenderAudio(tg, 256);
    EXPECT_EQ(Sounding(tg.Snapshot()), (std::multiset<NoteVelocity>{{48, 100}, {55, 100}}));
    Note(tg, 48, 0);
    RenderAudio(tg, 2048);
    EXPECT_TRUE(Sounding(tg.Snapshot()).empty());
    EXPECT_EQ(tg.Snapshot().iActiveSlots, 0);
}

TEST(TgChordMemory, SettersCheckTheirArguments)
{
    CVQ6TG tg;
    EXPECT_FALSE(tg.SetChordMemory(nullptr));
    EXPECT_FALSE(tg.GetChordMemory(nullptr));
    for (const auto& [note, velocity] : {NoteVelocity{128, 10}, {60, 200}, {-1, 10}, {60, -1}, {60, 128}})
        EXPECT_FALSE(tg.SetChordMemoryNote(note, velocity)) << note << " " << velocity;
    EXPECT_TRUE(tg.SetChordMemoryNote(0, 127));
    EXPECT_TRUE(tg.SetChordMemoryNote(127, 1));

    uint8_t in[128] = {};
    in[60] = 100;
    in[64] = 255;  // not a velocity: counts as the loudest
    ASSERT_TRUE(tg.SetChordMemory(in));
    uint8_t out[128];
    ASSERT_TRUE(tg.GetChordMemory(out));
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(out[n], n == 60 ? 100 : (n == 64 ? 127 : 0)) << n;

    // A refused note changes nothing and resets no voice.
    SetPlainProgram(tg, 4);
    RenderAudio(tg, 64);
    Note(tg, 60);
    const Audio before = RenderAudio(tg, 2048);
    EXPECT_FALSE(tg.SetChordMemoryNote(60, 300));
    const Audio after = RenderAudio(tg, 2048);
    EXPECT_GT(Rms(before.l, 1024, 2048), 0.01);
    EXPECT_NEAR(Rms(after.l, 0, 2048) / Rms(before.l, 1024, 2048), 1.0, 0.05);
    ASSERT_TRUE(tg.GetChordMemory(out));
    EXPECT_EQ(out[60], 100);
}

// A chord change applies at the next block start and resets every voice,
// even when it changes no count.
TEST(TgChordMemory, EveryChangeResetsTheVoicesAtTheNextBlock)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 8);
    SetKeyAssignMode(tg, kTgKeyAssignChordMemory);
    SetChord(tg, {{60, 100}, {64, 100}});
    RenderAudio(tg, 64);
    EXPECT_EQ(tg.Snapshot().iChordCount, 2);
    EXPECT_EQ(tg.Snapshot().iNotes, 2);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Note(tg, 48);
        RenderAudio(tg, 1024);
        EXPECT_EQ(tg.Snapshot().iActiveSlots, 2);
        // The same velocity again: nothing to change but the reset.
        ASSERT_TRUE(tg.SetChordMemoryNote(64, 100));
        EXPECT_EQ(tg.Snapshot().iActiveSlots, 2);  // not before the next block
        const Audio a = RenderAudio(tg, 256);
        for (float v : a.l)
            ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(tg.Snapshot().iActiveSlots, 0);
        Note(tg, 48, 0);
    }
    // A third note raises the number of notes to 3.
    ASSERT_TRUE(tg.SetChordMemoryNote(67, 90));
    RenderAudio(tg, 64);
    const TgEngineSnapshot s = tg.Snapshot();
    EXPECT_EQ(s.iChordCount, 3);
    EXPECT_EQ(s.iNotes, 3);
    EXPECT_EQ(s.iChordNote[2], 67);
    EXPECT_EQ(s.iChordVelocity[2], 90);
    EXPECT_EQ(s.iChordNote[3], -128);
}

// Each mode sets how many keys sound at once; changing the mode silences
// every voice at once.
TEST(TgChordMemory, EachModeSetsItsNotesAndAChangeSilences)
{
    struct ModeCase
    {
        int mode;
        int notes;  // with 8 voices, unison 2 and a 3-note chord
    };
    const ModeCase cases[] = {
        {kTgKeyAssignUnison, 1},
        {kTgKeyAssignChordMemory, 3},
        {kTgKeyAssignOriginalPoly, 1},
        {kTgKeyAssignPoly, 4},
        {kTgKeyAssignChordMemory, 2},  // from "POLY" with two keys held: they become the chord
    };
    CVQ6TG tg;
    SetPlainProgram(tg, 8);
    tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(2, 16, 1));
    SetChord(tg, {{48, 100}, {52, 100}, {55, 100}});
    RenderAudio(tg, 64);
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Note(tg, 60);
        Note(tg, 64);
        const Audio before = RenderAudio(tg, 1024);
        EXPECT_GT(Rms(before.l, 512, 1024), 0.01);
        SetKeyAssignMode(tg, c.mode);
        const Audio after = RenderAudio(tg, 256);
        for (float v : after.l)
            ASSERT_EQ(v, 0.0f);
        const TgEngineSnapshot s = tg.Snapshot();
        EXPECT_EQ(s.iKeyAssignMode, c.mode);
        EXPECT_EQ(s.iActiveSlots, 0);
        EXPECT_EQ(s.iNotes, c.notes);
        EXPECT_EQ(s.iVoicesInUse, 2 * c.notes);
        Note(tg, 60, 0);
        Note(tg, 64, 0);
    }
}

struct CaptureCase
{
    const char* name;
    int fromMode;
    bool expectCapture;
};

// Switching from "POLY" to "CHORD MEMORY" with keys held stores them as the
// chord: keys the damper sustains count too, and a key pressed twice keeps
// its later velocity.
TEST(TgChordMemory, CapturesTheHeldKeysWhenSwitchedFromPoly)
{
    const CaptureCase cases[] = {
        {"from POLY", kTgKeyAssignPoly, true},
        {"from UNISON", kTgKeyAssignUnison, false},
        {"from ORIGINAL POLY", kTgKeyAssignOriginalPoly, false},
    };
    for (const CaptureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        SetPlainProgram(tg, 8);
        SetKeyAssignMode(tg, c.fromMode);
        SetChord(tg, {{72, 64}});
        RenderAudio(tg, 64);
        tg.PushMidi(0xB0, 64, 127, 0);  // damper down
        Note(tg, 55, 70);
        Note(tg, 48, 50);
        Note(tg, 60, 110);
        Note(tg, 48, 90);  // pressed again: the later velocity counts
        RenderAudio(tg, 256);
        Note(tg, 55, 0);  // sustained by the damper
        RenderAudio(tg, 256);
        SetKeyAssignMode(tg, kTgKeyAssignChordMemory);
        RenderAudio(tg, 256);

        uint8_t chord[128];
        ASSERT_TRUE(tg.GetChordMemory(chord));
        const TgEngineSnapshot s = tg.Snapshot();
        EXPECT_EQ(s.iActiveSlots, 0);  // the mode change silences everything
        if (!c.expectCapture)
        {
            EXPECT_EQ(s.iChordCount, 1);
            EXPECT_EQ(chord[72], 64);
            continue;
        }
        for (int n = 0; n < 128; ++n)
        {
            const int expected = n == 48 ? 90 : (n == 55 ? 70 : (n == 60 ? 110 : 0));
            EXPECT_EQ(chord[n], expected) << n;
        }
        EXPECT_EQ(s.iChordCount, 3);
        EXPECT_EQ(s.iNotes, 3);
        // The captured chord plays from a new key.
        tg.PushMidi(0xB0, 64, 0, 0);
        Note(tg, 40, 90);
        RenderAudio(tg, 64);
        EXPECT_EQ(Sounding(tg.Snapshot()), (std::multiset<NoteVelocity>{{40, 90}, {47, 70}, {52, 110}}));
    }
}

// Chord edits posted from another thread while blocks render: nothing
// breaks, and the last chord posted is the one that plays.
TEST(TgChordMemory, ChordsPostedFromAnotherThreadWhileRendering)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 16);
    SetKeyAssignMode(tg, kTgKeyAssignChordMemory);
    RenderAudio(tg, 64);
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        int n = 0;
        while (!stop.load())
        {
            tg.SetChordMemoryNote(48 + n % 24, (n / 24) % 2 == 0 ? 100 : 0);
            ++n;
        }
    });
    float l[128], r[128];
    for (int block = 0; block < 400; ++block)
    {
        if (block % 8 == 0)
            Note(tg, 40 + block % 30, 100);
        if (block % 8 == 4)
            Note(tg, 40 + (block - 4) % 30, 0);
        tg.Render(l, r, 128);
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
    }
    stop.store(true);
    editor.join();

    SetChord(tg, {{60, 100}, {63, 80}});
    RenderAudio(tg, 128);
    const TgEngineSnapshot s = tg.Snapshot();
    EXPECT_EQ(s.iChordCount, 2);
    Note(tg, 50, 100);
    RenderAudio(tg, 64);
    EXPECT_EQ(Sounding(tg.Snapshot()), (std::multiset<NoteVelocity>{{50, 100}, {53, 80}}));
}

}  // namespace
}  // namespace brevilon::tonegen
