// The arpeggiator: the orders as sequence tables, its clock (MG 2, free or
// tempo-locked), latch, damper and hold, the switch, notes beyond 127 and
// the four key-assign modes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

constexpr double kFs = 44100.0;

enum ArpMode
{
    kUpDown = 0,
    kDown = 1,
    kUp = 2,
    kRandom = 3,
};

float RangeValue(int octaves)
{
    return StepToNormalized(octaves == 1 ? 0 : (octaves == 2 ? 1 : 2), 3, 0);
}

// MG 2 base note "1/32" ... "1/1" as its step 9 ... 0; Times 1..16.
void SetMg2Tempo(CVQ6TG& tg, int baseNoteStep, int times)
{
    tg.SetProgramParam(kPrmMg2BaseNote, StepToNormalized(baseNoteStep, 10, 0));
    tg.SetProgramParam(kPrmMg2Times, StepToNormalized(16 - times, 16, 0));
}

// The arpeggiator on, clocked by a tempo-locked, key-synced MG 2 (so the
// first key steps at once): "1/32" at 400 BPM, a step every 826.875 samples.
void SetArpProgram(CVQ6TG& tg, int mode, int octaves, int keyAssign = kTgKeyAssignPoly)
{
    SetPlainProgram(tg, 8);
    SetKeyAssignMode(tg, keyAssign);
    tg.SetProgramParam(kPrmArpSwitch, 1.0f);
    tg.SetProgramParam(kPrmArpMode, StepToNormalized(mode, 4, 0));
    tg.SetProgramParam(kPrmArpRange, RangeValue(octaves));
    tg.SetProgramParam(kPrmMg2TempoSync, 1.0f);
    tg.SetProgramParam(kPrmMg2KeySync, 1.0f);
    SetMg2Tempo(tg, 9, 1);
    tg.tempo = 400.0f;
    RenderAudio(tg, 64);
}

// Notes of what sounds: the sounding voices, or in "ORIGINAL POLY" the
// gated oscillators of voice 0.
std::multiset<int> SoundingNotes(const TgEngineSnapshot& s)
{
    std::multiset<int> notes;
    if (s.iKeyAssignMode == kTgKeyAssignOriginalPoly)
    {
        for (int k = 0; k < 4; ++k)
            if (s.voice[0].iOscGate[k] == -1 && s.iOscSlotNote[k] >= 0)
                notes.insert(s.iOscSlotNote[k]);
        return notes;
    }
    for (const TgVoiceSnapshot& v : s.voice)
        if (v.bActive && v.iGate == 1 && v.iVcaState <= kTgEgDecay)
            notes.insert(v.iNote);
    return notes;
}

struct ArpStep
{
    int note;                  // the note the step played
    std::multiset<int> heard;  // what sounds 320 samples later
};

// Renders until count more steps have played (never two in one 32-sample
// block), noting each.
std::vector<ArpStep> RecordSteps(CVQ6TG& tg, int count)
{
    std::vector<ArpStep> steps;
    uint64_t seen = tg.Snapshot().uArpSteps;
    for (int block = 0; block < 200 * count && static_cast<int>(steps.size()) < count; ++block)
    {
        RenderAudio(tg, 32);
        const TgEngineSnapshot s = tg.Snapshot();
        EXPECT_LE(s.uArpSteps - seen, 1u);
        if (s.uArpSteps == seen)
            continue;
        seen = s.uArpSteps;
        const int note = s.iLastNote;
        RenderAudio(tg, 320);
        steps.push_back({note, SoundingNotes(tg.Snapshot())});
        seen = tg.Snapshot().uArpSteps;
    }
    return steps;
}

std::vector<int> RecordNotes(CVQ6TG& tg, int count)
{
    std::vector<int> notes;
    for (const ArpStep& s : RecordSteps(tg, count))
        notes.push_back(s.note);
    return notes;
}

void Keys(CVQ6TG& tg, std::initializer_list<int> notes, int velocity = 100)
{
    for (int note : notes)
        Note(tg, note, velocity);
}

struct SequenceCase
{
    const char* name;
    int mode;
    int octaves;
    std::vector<int> keys;
    std::vector<int> expected;
};

TEST(TgArpeggiator, PlaysTheKeysInTheOrderOfItsMode)
{
    const SequenceCase cases[] = {
        {"UP, 1 octave", kUp, 1, {60, 64, 67}, {60, 64, 67, 60, 64, 67}},
        {"UP, 2 octaves", kUp, 2, {60, 64, 67}, {60, 64, 67, 72, 76, 79, 60, 64}},
        {"UP reaches note 0 after the wrap", kUp, 1, {0, 60}, {60, 0, 60, 0}},
        {"DOWN, 2 octaves", kDown, 2, {60, 64, 67}, {79, 76, 72, 67, 64, 60, 79, 76}},
        {"UP/DOWN, 1 octave", kUpDown, 1, {60, 64, 67}, {60, 64, 67, 67, 64, 60, 60, 64}},
        {"UP/DOWN, 2 octaves",
         kUpDown,
         2,
         {60, 64, 67},
         {60, 64, 67, 72, 76, 79, 79, 76, 72, 67, 64, 60, 60, 64}},
        {"UP/DOWN, one key", kUpDown, 1, {62}, {62, 62, 62, 62}},
        {"UP, 6 octaves beyond 127",
         kUp,
         6,
         {100, 127},
         {100, 127, 112, 139, 124, 151, 136, 163, 148, 175, 160, 187, 100, 127}},
    };
    for (const SequenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        SetArpProgram(tg, c.mode, c.octaves);
        for (int key : c.keys)
            Note(tg, key);
        EXPECT_EQ(RecordNotes(tg, static_cast<int>(c.expected.size())), c.expected);
    }
}

// The sequence measured from the audio, on a slower clock ("1/16" at 200
// BPM: a step every 3307.5 samples).
TEST(TgArpeggiator, UpOverTwoOctavesSoundsTheSequence)
{
    CVQ6TG tg;
    SetArpProgram(tg, kUp, 2);
    SetMg2Tempo(tg, 7, 1);
    tg.tempo = 200.0f;
    RenderAudio(tg, 64);
    Keys(tg, {60, 64, 67});
    const Audio a = RenderAudio(tg, 7 * 3308);
    const int expected[] = {60, 64, 67, 72, 76, 79, 60};
    for (int k = 0; k < 7; ++k)
    {
        const size_t start = static_cast<size_t>(k * 3307.5);
        const double hz = ZeroCrossingFrequency(a.l, kFs, start + 600, start + 3200);
        EXPECT_NEAR(Cents(hz, NoteHz(expected[k])), 0.0, 5.0) << k;
    }
}

TEST(TgArpeggiator, RandomStaysAmongTheKeysAndOctaves)
{
    struct RandomCase
    {
        int octaves;
        std::vector<int> keys;
    };
    const RandomCase cases[] = {{1, {60, 64, 67}}, {2, {60, 64, 67}}, {6, {48, 127}}};
    for (const RandomCase& c : cases)
    {
        SCOPED_TRACE(c.octaves);
        CVQ6TG tg;
        SetArpProgram(tg, kRandom, c.octaves);
        std::set<int> allowed;
        for (int key : c.keys)
        {
            Note(tg, key);
            for (int o = 0; o < c.octaves; ++o)
                allowed.insert(key + 12 * o);
        }
        std::set<int> played;
        for (const ArpStep& s : RecordSteps(tg, 40 * static_cast<int>(allowed.size())))
        {
            EXPECT_TRUE(allowed.count(s.note)) << s.note;
            played.insert(s.note);
        }
        EXPECT_EQ(played, allowed);  // and every one of them comes up
    }
}

// "UP/DOWN" turns by playing the outer key again; when that key has been
// let go meanwhile, the turn goes straight on to the next key.
TEST(TgArpeggiator, TurnSkipsAKeyReleasedMeanwhile)
{
    CVQ6TG tg;
    SetArpProgram(tg, kUpDown, 1);
    Keys(tg, {60, 64, 67});
    EXPECT_EQ(RecordNotes(tg, 3), (std::vector<int>{60, 64, 67}));
    Note(tg, 67, 0);
    const std::vector<ArpStep> steps = RecordSteps(tg, 6);
    std::vector<int> notes;
    for (const ArpStep& s : steps)
    {
        notes.push_back(s.note);
        EXPECT_EQ(s.heard, std::multiset<int>{s.note});
    }
    EXPECT_EQ(notes, (std::vector<int>{64, 60, 60, 64, 64, 60}));
}

// Each step plays through the key-assign mode: one group of voices in
// "POLY" and "UNISON", the stored chord in "CHORD MEMORY", one oscillator at
// a time in "ORIGINAL POLY".
TEST(TgArpeggiator, StepsPlayThroughEveryKeyAssignMode)
{
    struct ModeCase
    {
        int mode;
        int unison;
        std::vector<std::multiset<int>> heard;
    };
    const ModeCase cases[] = {
        {kTgKeyAssignPoly, 1, {{60}, {67}, {72}, {79}, {60}}},
        {kTgKeyAssignUnison, 2, {{60, 60}, {67, 67}, {72, 72}, {79, 79}, {60, 60}}},
        {kTgKeyAssignChordMemory, 1, {{60, 64}, {67, 71}, {72, 76}, {79, 83}, {60, 64}}},
        {kTgKeyAssignOriginalPoly, 1, {{60}, {67}, {72}, {79}, {60}}},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CVQ6TG tg;
        SetArpProgram(tg, kUp, 2, c.mode);
        tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(c.unison, 16, 1));
        tg.SetChordMemoryNote(48, 100);
        tg.SetChordMemoryNote(52, 100);
        RenderAudio(tg, 64);
        Keys(tg, {60, 67});
        const std::vector<ArpStep> steps = RecordSteps(tg, static_cast<int>(c.heard.size()));
        ASSERT_EQ(steps.size(), c.heard.size());
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(steps[i].heard, c.heard[i]) << i;
        if (c.mode == kTgKeyAssignOriginalPoly)
        {
            EXPECT_EQ(tg.Snapshot().iOscSlots, 4);  // the oscillators take turns
        }
    }
}

struct ClockCase
{
    const char* name;
    bool tempoSync;
    float tempo;
    int baseNoteStep;  // 3 "1/4", 7 "1/16"
    int times;
    float mg2Frequency;
    double stepsPerSecond;
};

// One step per cycle of MG 2: tempo-locked by Base Note x Times at the host
// tempo, or free at MG 2 Frequency.
TEST(TgArpeggiator, StepsOncePerCycleOfMg2)
{
    const ClockCase cases[] = {
        {"1/4 at 120", true, 120.0f, 3, 1, 0.0f, 2.0},
        {"1/16 at 120", true, 120.0f, 7, 1, 0.0f, 8.0},
        {"1/16 at 60", true, 60.0f, 7, 1, 0.0f, 4.0},
        {"1/4 x 2 at 120", true, 120.0f, 3, 2, 0.0f, 1.0},
        {"1/16 x 3 at 90", true, 90.0f, 7, 3, 0.0f, 2.0},
        {"free, Frequency 0.5", false, 120.0f, 3, 1, 0.5f, 12.5},
    };
    for (const ClockCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        SetArpProgram(tg, kUp, 1);
        tg.SetProgramParam(kPrmMg2TempoSync, c.tempoSync ? 1.0f : 0.0f);
        tg.SetProgramParam(kPrmMg2KeySync, 0.0f);
        tg.SetProgramParam(kPrmMg2Frequency, c.mg2Frequency);
        SetMg2Tempo(tg, c.baseNoteStep, c.times);
        tg.tempo = c.tempo;
        Keys(tg, {60, 64});
        RenderAudio(tg, 44100);  // settle
        const uint64_t before = tg.Snapshot().uArpSteps;
        RenderAudio(tg, 4 * 44100);
        const double steps = static_cast<double>(tg.Snapshot().uArpSteps - before);
        EXPECT_NEAR(steps, 4.0 * c.stepsPerSecond, 1.0);
    }
}

// Shortening MG 2's tempo period keeps the phase within the new period: no
// run of steps to catch up.
TEST(TgArpeggiator, NoBurstOfStepsWhenTheNoteLengthShortens)
{
    CVQ6TG tg;
    SetArpProgram(tg, kUp, 1);
    tg.SetProgramParam(kPrmMg2KeySync, 0.0f);
    SetMg2Tempo(tg, 0, 16);  // "1/1" x 16: 32 s at 120 BPM
    tg.tempo = 120.0f;
    Keys(tg, {60, 64});
    RenderAudio(tg, 3 * 44100);
    SetMg2Tempo(tg, 9, 1);  // "1/32": 62.5 ms
    uint64_t before = tg.Snapshot().uArpSteps;
    RenderAudio(tg, 4410);
    EXPECT_LE(tg.Snapshot().uArpSteps - before, 2u);
    before = tg.Snapshot().uArpSteps;
    RenderAudio(tg, 44100);
    EXPECT_NEAR(static_cast<double>(tg.Snapshot().uArpSteps - before), 16.0, 1.0);
}

enum LatchSource
{
    kNoLatch,
    kArpLatch,
    kDamper,
    kHold,  // hold counts as off while the arpeggiator runs
};

// With the latch (Arp Latch or the damper) the arpeggio plays on after the
// keys are let go, until the latch goes; without, letting go stops it.
TEST(TgArpeggiator, LatchAndDamperKeepTheArpeggioAfterTheKeysGo)
{
    for (LatchSource source : {kNoLatch, kArpLatch, kDamper, kHold})
    {
        SCOPED_TRACE(source);
        CVQ6TG tg;
        SetArpProgram(tg, kUp, 1);
        if (source == kArpLatch)
            tg.SetProgramParam(kPrmArpLatch, 1.0f);
        else if (source == kDamper)
            tg.PushMidi(0xB0, 64, 127, 0);
        else if (source == kHold)
            tg.SetProgramParam(kPrmKeyAssignHold, 1.0f);
        Keys(tg, {60, 64});
        EXPECT_EQ(RecordNotes(tg, 3), (std::vector<int>{60, 64, 60}));
        Keys(tg, {60, 64}, 0);
        const bool latched = source == kArpLatch || source == kDamper;
        Audio a = RenderAudio(tg, 8820);
        EXPECT_EQ(tg.Snapshot().iArpLatch, latched ? 1 : 0);
        if (!latched)
        {
            // Released at once, and no step plays any more.
            EXPECT_EQ(Rms(a.l, 4410, 8820), 0.0);
            EXPECT_TRUE(RecordNotes(tg, 1).empty());
            continue;
        }
        EXPECT_GT(Rms(a.l, 4410, 8820), 0.01);
        const std::vector<int> after = RecordNotes(tg, 4);
        for (int note : after)
            EXPECT_TRUE(note == 60 || note == 64) << note;

        // A key pressed with none down starts a new arpeggio of its own.
        Note(tg, 67);
        EXPECT_EQ(RecordNotes(tg, 3), (std::vector<int>{67, 67, 67}));
        Note(tg, 67, 0);
        EXPECT_EQ(RecordNotes(tg, 2), (std::vector<int>{67, 67}));

        // The latch goes: the arpeggio stops.
        if (source == kArpLatch)
            tg.SetProgramParam(kPrmArpLatch, 0.0f);
        else
            tg.PushMidi(0xB0, 64, 0, 0);
        a = RenderAudio(tg, 8820);
        EXPECT_EQ(Rms(a.l, 4410, 8820), 0.0);
        EXPECT_EQ(tg.Snapshot().iActiveSlots, 0);
        EXPECT_TRUE(RecordNotes(tg, 1).empty());
    }
}

// Arp Switch off stops every voice at once (not a release); switched on
// with keys down, it arpeggiates them.
TEST(TgArpeggiator, SwitchingStopsAtOnceAndTakesTheKeysDown)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 8);
    tg.SetProgramParam(kPrmVcaEgRelease, 0.8f);  // a release would last seconds
    tg.SetProgramParam(kPrmMg2Frequency, 0.6f);
    Keys(tg, {60, 64});
    RenderAudio(tg, 4410);
    EXPECT_EQ(tg.Snapshot().iActiveSlots, 2);
    tg.SetProgramParam(kPrmArpSwitch, 1.0f);
    tg.SetProgramParam(kPrmArpMode, StepToNormalized(kUp, 4, 0));
    const std::vector<int> notes = RecordNotes(tg, 4);
    EXPECT_EQ(notes.size(), 4u);
    for (int note : notes)
        EXPECT_TRUE(note == 60 || note == 64) << note;

    tg.SetProgramParam(kPrmArpSwitch, 0.0f);
    const Audio a = RenderAudio(tg, 4410);
    EXPECT_LT(Rms(a.l, 441, 4410), 1e-6);
    const TgEngineSnapshot s = tg.Snapshot();
    EXPECT_EQ(s.iArpOn, 0);
    EXPECT_EQ(s.iActiveSlots, 0);
    for (const TgVoiceSnapshot& v : s.voice)
        EXPECT_FALSE(v.bActive);
}

// Arpeggio notes up to 127 + 60 in every mode: pitches stop at note 139,
// the output stays finite, and letting go of the latch while such a note
// is the last one played stops the arpeggio (its key-table lookups stay in
// bounds, which the sanitizer build checks).
TEST(TgArpeggiator, NotesBeyond127InEveryMode)
{
    for (int mode : {kTgKeyAssignChordMemory, kTgKeyAssignUnison, kTgKeyAssignOriginalPoly, kTgKeyAssignPoly})
    {
        SCOPED_TRACE(mode);
        CVQ6TG tg;
        SetArpProgram(tg, kUp, 6, mode);
        tg.SetChordMemoryNote(60, 100);
        tg.SetChordMemoryNote(67, 100);
        tg.PushMidi(0xA0, 127, 100, 0);  // pressure on the top key
        tg.PushMidi(0xB0, 64, 127, 0);
        Keys(tg, {120, 127});
        Keys(tg, {120, 127}, 0);
        int highest = 0;
        for (const ArpStep& s : RecordSteps(tg, 12))
        {
            highest = std::max(highest, s.note);
            for (const TgVoiceSnapshot& v : tg.Snapshot().voice)
                for (float p : v.fPitch)
                    ASSERT_TRUE(p >= 0.0f && p <= 139.0f) << p;
        }
        EXPECT_EQ(highest, 187);
        // Stop while the last note played is above 127.
        for (int n = 0; n < 12 && tg.Snapshot().iLastNote <= 127; ++n)
            RecordSteps(tg, 1);
        ASSERT_GT(tg.Snapshot().iLastNote, 127);
        tg.PushMidi(0xB0, 64, 0, 0);
        const Audio a = RenderAudio(tg, 8820);
        for (size_t i = 0; i < a.l.size(); ++i)
            ASSERT_TRUE(std::isfinite(a.l[i]) && std::isfinite(a.r[i]));
        EXPECT_EQ(Rms(a.l, 4410, 8820), 0.0);
        EXPECT_TRUE(RecordNotes(tg, 1).empty());
    }
}

}  // namespace
}  // namespace brevilon::tonegen
