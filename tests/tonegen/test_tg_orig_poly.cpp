// "ORIGINAL POLY": the oscillators of one voice group given to up to four
// keys, their recycling, Auto Damp, the trigger modes, the voice-activity
// mask, and keys the damper or hold sustains.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <vector>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

constexpr double kFs = 44100.0;

// All four oscillators at full level, so each key is heard alike.
void SetOrigPolyProgram(CVQ6TG& tg, int unison = 1)
{
    SetPlainProgram(tg, 8);
    for (int k = 0; k < 4; ++k)
        tg.SetProgramParam(kPrmVco1Level + 4 * k, 1.0f);
    SetKeyAssignMode(tg, kTgKeyAssignOriginalPoly);
    tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(unison, 16, 1));
    RenderAudio(tg, 64);
}

struct OscStep
{
    int note;
    int velocity;  // 0 releases the key
    std::array<int, 4> oscNote;  // per oscillator, -1 free
    std::vector<int> order;      // assigned oscillators, oldest key first
};

TEST(TgOrigPoly, KeysTakeOscillatorsInOrderAndRecycleThem)
{
    const OscStep steps[] = {
        {60, 100, {60, -1, -1, -1}, {0}},
        {62, 100, {60, 62, -1, -1}, {0, 1}},
        {64, 100, {60, 62, 64, -1}, {0, 1, 2}},
        {65, 100, {60, 62, 64, 65}, {0, 1, 2, 3}},
        {67, 100, {67, 62, 64, 65}, {1, 2, 3, 0}},  // the oldest key gives its oscillator up
        {64, 0, {67, 62, -1, 65}, {1, 3, 0}},
        {69, 100, {67, 62, 69, 65}, {1, 3, 0, 2}},
        {62, 0, {67, -1, 69, 65}, {3, 0, 2}},
        {65, 0, {67, -1, 69, -1}, {0, 2}},
        {71, 100, {67, 71, 69, -1}, {0, 2, 1}},  // the lowest free oscillator
    };
    for (int unison : {1, 2})
    {
        SCOPED_TRACE(unison);
        CVQ6TG tg;
        SetOrigPolyProgram(tg, unison);
        EXPECT_EQ(tg.Snapshot().iVoicesInUse, unison);
        for (const OscStep& step : steps)
        {
            SCOPED_TRACE(step.note);
            Note(tg, step.note, step.velocity);
            RenderAudio(tg, 256);
            const TgEngineSnapshot s = tg.Snapshot();
            std::vector<int> order(s.iOscOrder, s.iOscOrder + s.iOscSlots);
            EXPECT_EQ(order, step.order);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_EQ(s.iOscSlotNote[k], step.oscNote[static_cast<size_t>(k)]) << k;
                if (step.oscNote[static_cast<size_t>(k)] < 0)
                    continue;
                // Every voice of the group plays the key on that oscillator.
                for (int v = 0; v < unison; ++v)
                {
                    EXPECT_EQ(s.voice[v].iOscGate[k], -1) << v << " " << k;
                    EXPECT_NEAR(s.voice[v].fPitch[k], step.oscNote[static_cast<size_t>(k)], 0.01) << v << " " << k;
                }
            }
        }
    }
}

// Four keys sound through one voice; a fifth takes the place of the oldest.
TEST(TgOrigPoly, FourKeysSoundThroughOneVoice)
{
    CVQ6TG tg;
    SetOrigPolyProgram(tg);
    for (int note : {48, 55, 60, 64})
        Note(tg, note);
    Audio a = RenderAudio(tg, 8820);
    EXPECT_EQ(tg.Snapshot().iActiveSlots, 1);
    const double level = ToneAmplitude(a.l, kFs, NoteHz(48), 4410, 8820);
    EXPECT_GT(level, 0.02);
    for (int note : {55, 60, 64})
        EXPECT_NEAR(ToneAmplitude(a.l, kFs, NoteHz(note), 4410, 8820) / level, 1.0, 0.2) << note;

    Note(tg, 67);
    a = RenderAudio(tg, 8820);
    EXPECT_LT(ToneAmplitude(a.l, kFs, NoteHz(48), 4410, 8820), 0.02 * level);
    for (int note : {55, 60, 64, 67})
        EXPECT_NEAR(ToneAmplitude(a.l, kFs, NoteHz(note), 4410, 8820) / level, 1.0, 0.2) << note;
}

// A released key's oscillator: with Auto Damp it falls silent 50 ms after
// the release; without, it sounds on at its pitch until the last key goes.
TEST(TgOrigPoly, AutoDampSilencesAReleasedOscillatorAfter50ms)
{
    for (bool autoDamp : {false, true})
    {
        SCOPED_TRACE(autoDamp);
        CVQ6TG tg;
        SetOrigPolyProgram(tg);
        tg.SetProgramParam(kPrmAutoDampSwitch, autoDamp ? 1.0f : 0.0f);
        Note(tg, 57);
        Note(tg, 64);
        RenderAudio(tg, 8820);
        Note(tg, 57, 0);
        // 40 ms windows: held, up to 45 ms after the release, and from 60 ms on.
        const Audio a = RenderAudio(tg, 8820);
        const auto ms = [](double t) { return static_cast<size_t>(t * kFs / 1000.0); };
        const double released = ToneAmplitude(a.l, kFs, NoteHz(57), ms(5), ms(45));
        const double damped = ToneAmplitude(a.l, kFs, NoteHz(57), ms(60), ms(100));
        const double held = ToneAmplitude(a.l, kFs, NoteHz(64), ms(60), ms(100));
        EXPECT_GT(held, 0.02);
        EXPECT_NEAR(released / held, 1.0, 0.2);
        if (autoDamp)
            EXPECT_LT(damped / held, 0.01);
        else
            EXPECT_NEAR(damped / held, 1.0, 0.2);
        EXPECT_EQ(tg.Snapshot().voice[0].iOscGate[0], autoDamp ? 0 : -1);

        // The last key releases the voice with its oscillators sounding.
        Note(tg, 64, 0);
        RenderAudio(tg, 64);
        const TgEngineSnapshot s = tg.Snapshot();
        EXPECT_EQ(s.voice[0].iVcaState, kTgEgRelease);
        EXPECT_EQ(s.voice[0].iOscGate[1], -1);
        EXPECT_EQ(s.iOscSlots, 0);
        RenderAudio(tg, 4410);
        EXPECT_FALSE(tg.Snapshot().voice[0].bActive);
    }
}

// Trigger Mode "MULTIPLE" restarts the envelopes at every key, "SINGLE"
// only at the first one.
TEST(TgOrigPoly, TriggerModeDecidesWhetherKeysRestartTheEnvelopes)
{
    for (int triggerMode : {0, 1})
    {
        SCOPED_TRACE(triggerMode);
        CVQ6TG tg;
        SetOrigPolyProgram(tg);
        tg.SetProgramParam(kPrmTriggerMode, static_cast<float>(triggerMode));
        tg.SetProgramParam(kPrmVcaEgAttack, 0.3f);  // about 0.15 s to the top
        const SecondKeyResult r = PlaySecondKey(tg, 57, 64);
        if (triggerMode == 0)
            EXPECT_LT(r.lowestRatio, 0.2);
        else
            EXPECT_GT(r.lowestRatio, 0.9);
        // Either way both keys sound at the end.
        EXPECT_GT(ToneAmplitude(r.after.l, kFs, NoteHz(57), 17640, 22050), 0.02);
        EXPECT_GT(ToneAmplitude(r.after.l, kFs, NoteHz(64), 17640, 22050), 0.02);
    }
}

TEST(TgOrigPoly, ActivityMaskShowsAssignedOscillatorsThatAreOn)
{
    struct MaskStep
    {
        int mode;  // key-assign mode from this step on
        std::vector<int> keys;
        int velocity;  // 0 releases the keys
        int expected;
    };
    constexpr int kOrig = kTgKeyAssignOriginalPoly;
    const MaskStep steps[] = {
        {kOrig, {60, 64}, 100, 0b0011},
        {kOrig, {67, 69}, 100, 0b1111},
        {kOrig, {64}, 0, 0b1101},  // auto-damped after its release: counting down does not show
        {kOrig, {72}, 100, 0b1111},  // takes the free oscillator 1 again
        {kOrig, {60}, 0, 0b1110},
        {kOrig, {67, 69}, 0, 0b0010},
        {kOrig, {72}, 0, 0},
        // Other modes: all four lamps while any voice slot is held.
        {kTgKeyAssignPoly, {}, 0, 0},
        {kTgKeyAssignPoly, {60}, 100, 15},
        {kTgKeyAssignPoly, {60}, 0, 0},
    };
    CVQ6TG tg;
    SetOrigPolyProgram(tg);
    tg.SetProgramParam(kPrmAutoDampSwitch, 1.0f);
    EXPECT_EQ(tg.GetVoiceActivityMask(), 0);
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(i);
        SetKeyAssignMode(tg, steps[i].mode);
        for (int key : steps[i].keys)
            Note(tg, key, steps[i].velocity);
        RenderAudio(tg, 256);
        EXPECT_EQ(tg.GetVoiceActivityMask(), steps[i].expected);
    }
}

// Keys released under the damper (or hold) keep their oscillators; when the
// damper comes up (or hold goes off) they are released like keys, and the
// last one releases the voice, which then ends.
TEST(TgOrigPoly, SustainedOscillatorsEndAfterTheDamperComesUp)
{
    for (bool useHold : {false, true})
    {
        SCOPED_TRACE(useHold);
        CVQ6TG tg;
        SetOrigPolyProgram(tg);
        if (useHold)
            tg.SetProgramParam(kPrmKeyAssignHold, 1.0f);
        else
            tg.PushMidi(0xB0, 64, 127, 0);
        for (int note : {60, 64, 67})
            Note(tg, note);
        RenderAudio(tg, 2205);
        for (int note : {60, 64, 67})
            Note(tg, note, 0);
        Audio a = RenderAudio(tg, 4410);
        EXPECT_GT(Rms(a.l, 2205, 4410), 0.01);
        EXPECT_EQ(tg.Snapshot().iOscSlots, 3);
        EXPECT_EQ(tg.GetVoiceActivityMask(), 0b0111);

        if (useHold)
            tg.SetProgramParam(kPrmKeyAssignHold, 0.0f);
        else
            tg.PushMidi(0xB0, 64, 0, 0);
        a = RenderAudio(tg, 4410);
        EXPECT_EQ(Rms(a.l, 2205, 4410), 0.0);
        const TgEngineSnapshot s = tg.Snapshot();
        EXPECT_EQ(s.iOscSlots, 0);
        EXPECT_EQ(s.iActiveSlots, 0);
        EXPECT_FALSE(s.voice[0].bActive);
        EXPECT_EQ(tg.GetVoiceActivityMask(), 0);
    }
}

// Only sustained keys go when the damper comes up; a key still down keeps
// the voice. An auto-damped key starts its 50 ms only then.
TEST(TgOrigPoly, DamperUpDropsOnlyTheSustainedKeys)
{
    for (bool autoDamp : {false, true})
    {
        SCOPED_TRACE(autoDamp);
        CVQ6TG tg;
        SetOrigPolyProgram(tg);
        tg.SetProgramParam(kPrmAutoDampSwitch, autoDamp ? 1.0f : 0.0f);
        tg.PushMidi(0xB0, 64, 127, 0);
        Note(tg, 57);
        Note(tg, 64);
        RenderAudio(tg, 2205);
        Note(tg, 57, 0);
        RenderAudio(tg, 8820);
        EXPECT_EQ(tg.Snapshot().voice[0].iOscGate[0], -1);
        EXPECT_EQ(tg.Snapshot().iOscSlotSustained[0], 1);

        tg.PushMidi(0xB0, 64, 0, 0);
        const Audio a = RenderAudio(tg, 8820);
        const TgEngineSnapshot s = tg.Snapshot();
        EXPECT_EQ(s.iOscSlots, 1);
        EXPECT_EQ(s.iOscSlotNote[0], -1);
        EXPECT_EQ(s.voice[0].iVcaState, kTgEgDecay);
        EXPECT_EQ(s.voice[0].iOscGate[0], autoDamp ? 0 : -1);
        const double held = ToneAmplitude(a.l, kFs, NoteHz(64), 4410, 8820);
        EXPECT_GT(held, 0.02);
        const double dropped = ToneAmplitude(a.l, kFs, NoteHz(57), 4410, 8820);
        if (autoDamp)
            EXPECT_LT(dropped / held, 0.01);
        else
            EXPECT_NEAR(dropped / held, 1.0, 0.2);

        Note(tg, 64, 0);
        RenderAudio(tg, 4410);
        EXPECT_FALSE(tg.Snapshot().voice[0].bActive);
    }
}

}  // namespace
}  // namespace brevilon::tonegen
