// Parameter tables of the engine: conversion of every parameter kind, the
// value reported back, the smoothing ramp, and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "values/param_value.h"
#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {
namespace {

using trov::z7163::StepToNormalized;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reads the smoothed (current) engine value, not the stored target.
float ProgramCurrent(const CVQ6TG& tg, int index)
{
    return tg.Snapshot().fProgramCurrent[index];
}

// A fresh engine holds each parameter as converted from normalized 0. For example, the semitone
// range -24..24 starts at -24, and Output Gain starts at its lowest factor of 0.25.
TEST(TgParams, ConstructionSetsEveryParameterFromZero)
{
    CVQ6TG tg;
    const TgEngineSnapshot s = tg.Snapshot();
    EXPECT_EQ(s.fSampleRate, 44100.0f);
    EXPECT_EQ(s.iProgramStepped[kPrmTotalVoices], 1);
    EXPECT_EQ(s.iProgramStepped[kPrmKeyAssignMode], kTgKeyAssignChordMemory);
    EXPECT_EQ(s.iProgramStepped[kPrmVco1Semitone], -24);
    EXPECT_EQ(s.fProgramCurrent[kPrmMasterVcoTune], -1.0f);
    EXPECT_EQ(s.iGlobalStepped[kGlbPatchMidi1Cc], -1);
    EXPECT_EQ(s.fGlobalCurrent[kGlbOutputGain], 0.25f);
}

// Float and converted rows: the engine value after a set (ramps run out first).
TEST(TgParams, FloatConversions)
{
    struct Case
    {
        // Selects the global table rather than the program table. A tolerance of 0 demands an
        // exact value.
        bool global;
        int index;
        float x;
        float expected;
        float tolerance;
    } cases[] = {
        {false, kPrmMasterVcoTune, 0.5f, 0.0f, 0.0f},
        {false, kPrmMasterVcoTune, 1.0f, 1.0f, 0.0f},
        {false, kPrmVcfEgIntensity, 0.25f, -0.5f, 0.0f},  // smoothed, -1..1
        {false, kPrmVcfKbdTrack, 0.666f, 1.0f, 0.0f},      // the detent
        {false, kPrmVcfKbdTrack, 0.6f, 0.9f, 1e-6f},
        {false, kPrmVcfKbdTrack, 1.0f, 1.5f, 0.0f},
        {false, kPrmBendRange, 0.5f, 12.0f, 0.0f},
        {false, kPrmOutputVolume, 0.5f, 0.25f, 1e-6f},  // square curve, smoothed
        {false, kPrmMasterVolume, 0.5f, 0.25f, 0.0f},
        {false, kPrmMg1BaseNote, StepToNormalized(0, 10, 0), 96.0f, 0.0f},  // "1/1"
        {false, kPrmMg1BaseNote, StepToNormalized(2, 10, 0), 36.0f, 0.0f},  // "1/2T"
        {false, kPrmMg1BaseNote, StepToNormalized(3, 10, 0), 24.0f, 0.0f},  // "1/4"
        {false, kPrmMg2BaseNote, StepToNormalized(9, 10, 0), 3.0f, 0.0f},   // "1/32"
        {false, kPrmMg1Times, 0.0f, 16.0f, 0.0f},
        {false, kPrmMg2Times, 1.0f, 1.0f, 0.0f},
        {false, kPrmMg1Times, StepToNormalized(7, 16, 0), 9.0f, 0.0f},
        {true, kGlbMasterTune, 0.5f, 0.0f, 0.0f},
        {true, kGlbMasterTune, 0.0f, -0.80537f, 1e-4f},  // 420 Hz
        {true, kGlbMasterTune, 1.0f, 0.76956f, 1e-4f},   // 460 Hz
        {true, kGlbOutputGain, 0.0f, 0.25f, 0.0f},
        {true, kGlbOutputGain, 1.0f / 3.0f, 0.5f, 0.0f},
        {true, kGlbOutputGain, 2.0f / 3.0f, 1.0f, 0.0f},
        {true, kGlbOutputGain, 1.0f, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.global ? "global " : "program ") << c.index << " x " << c.x);
        CVQ6TG tg;
        const float reported = c.global ? tg.SetGlobalParam(c.index, c.x) : tg.SetProgramParam(c.index, c.x);
        EXPECT_EQ(reported, c.x);  // float rows report the value as given
        std::vector<float> l(1000), r(1000);
        // 1000 samples outlast the smoothing ramp, which is 44100/150 = 294 samples at the default
        // rate.
        tg.Render(l.data(), r.data(), 1000);  // let a ramp finish
        const TgEngineSnapshot s = tg.Snapshot();
        const float v = c.global ? s.fGlobalCurrent[c.index] : s.fProgramCurrent[c.index];
        EXPECT_NEAR(v, c.expected, c.tolerance);
    }
}

// Stepped rows: the step stored and the canonical value reported back.
TEST(TgParams, SteppedConversionsAndReportedValue)
{
    struct Case
    {
        // For stepped rows the reported value is the normalized position of the chosen step, not
        // the raw input.
        bool global;
        int index;
        float x;
        int step;
        float reported;
    } cases[] = {
        {false, kPrmVco1Waveform, 0.0f, 0, 0.0f},
        {false, kPrmVco1Waveform, 0.7f, 2, 2.0f / 3.0f},
        {false, kPrmVco2Semitone, 0.0f, -24, 0.0f},
        {false, kPrmVco2Semitone, 0.5f, 0, 0.5f},
        {false, kPrmVco4Semitone, 1.0f, 24, 1.0f},
        {false, kPrmTranspose, 0.52f, 1, 25.0f / 48.0f},
        {false, kPrmVcoModulation, 0.5f, 0, 0.0f},  // the upper step of two starts above 0.625
        {false, kPrmVcoModulation, 0.62f, 0, 0.0f},
        {false, kPrmVcoModulation, 0.63f, 1, 1.0f},
        {false, kPrmKeyAssignMode, 1.0f, kTgKeyAssignPoly, 1.0f},
        {false, kPrmTotalVoices, 0.0f, 1, 0.0f},
        {false, kPrmTotalVoices, 1.0f, 128, 1.0f},
        {false, kPrmUnisonVoices, 1.0f, 16, 1.0f},
        {false, kPrmPatch1Source + 7, 1.0f, 159, 1.0f},
        {false, kPrmPatch1Dest + 3, 1.0f, 35, 1.0f},
        {false, kPrmArpRange, 0.0f, 1, 0.0f},
        {false, kPrmArpRange, 0.5f, 2, 0.5f},
        {false, kPrmArpRange, 1.0f, 6, 1.0f},
        {true, kGlbScaleType, 1.0f, 15, 1.0f},
        {true, kGlbScaleKey, StepToNormalized(2, 12, 0), 2, StepToNormalized(2, 12, 0)},
        {true, kGlbPatchMidi1Cc, 0.0f, -1, 0.0f},
        {true, kGlbPatchMidi1Cc + 3, 1.0f, 95, 1.0f},
        {true, kGlbPatchMidi1Cc + 1, StepToNormalized(1 + 1, 97, 0), 1, StepToNormalized(2, 97, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.global ? "global " : "program ") << c.index << " x " << c.x);
        CVQ6TG tg;
        const float reported = c.global ? tg.SetGlobalParam(c.index, c.x) : tg.SetProgramParam(c.index, c.x);
        EXPECT_FLOAT_EQ(reported, c.reported);
        const TgEngineSnapshot s = tg.Snapshot();
        EXPECT_EQ(c.global ? s.iGlobalStepped[c.index] : s.iProgramStepped[c.index], c.step);
    }
}

// Reserved rows are accepted and ignored; Master Panpot and Program Change
// are stored without effect.
TEST(TgParams, ReservedRowsAreAccepted)
{
    CVQ6TG tg;
    // Program rows from 97 and global rows from 15 return the value as given.
    for (int i = 97; i < kTgProgramParamCount; ++i)
        EXPECT_EQ(tg.SetProgramParam(i, 0.3f), 0.3f);
    for (int i = 15; i < kTgGlobalParamCount; ++i)
        EXPECT_EQ(tg.SetGlobalParam(i, 0.7f), 0.7f);
    EXPECT_EQ(tg.SetProgramParam(kPrmMasterPanpot, 0.75f), 0.75f);
    // Master Panpot keeps its value as given but does not move its current value from 0.5.
    EXPECT_EQ(ProgramCurrent(tg, kPrmMasterPanpot), 0.5f);
}

// Samples until a smoothed parameter stops moving, rendering one sample at a time.
int RampLength(CVQ6TG& tg, int index, float limitSamples)
{
    float l = 0.0f, r = 0.0f;
    float previous = ProgramCurrent(tg, index);
    int moving = 0;
    for (int i = 0; i < static_cast<int>(limitSamples); ++i)
    {
        tg.Render(&l, &r, 1);
        const float now = ProgramCurrent(tg, index);
        if (now != previous)
            moving = i + 1;
        previous = now;
    }
    return moving;
}

TEST(TgParams, SmoothingRampSpansRateOver150Samples)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        CVQ6TG tg;
        tg.SetSampleRate(rate);
        tg.SetProgramParam(kPrmVcfCutoff, 1.0f);
        // The set itself does not move the value; the ramp does, sample by sample.
        EXPECT_EQ(ProgramCurrent(tg, kPrmVcfCutoff), 0.0f);
        // The limit of rate/50 is three times the expected rate/150. That expected length is 294,
        // 320 and 640 samples at the three rates, within 1.5 samples.
        const int length = RampLength(tg, kPrmVcfCutoff, rate / 50.0f);
        EXPECT_NEAR(length, rate / 150.0f, 1.5);
        EXPECT_EQ(ProgramCurrent(tg, kPrmVcfCutoff), 1.0f);  // ends exactly on the target
    }
}

TEST(TgParams, SecondSetJumpsToFirstTargetThenRamps)
{
    CVQ6TG tg;
    tg.SetProgramParam(kPrmVcfResonance, 1.0f);
    std::vector<float> l(50), r(50);
    tg.Render(l.data(), r.data(), 50);  // halfway-ish through a 294-sample ramp
    // A linear 294-sample ramp puts sample 50 near 50/294 ≈ 0.17, inside the checked band.
    const float mid = ProgramCurrent(tg, kPrmVcfResonance);
    EXPECT_GT(mid, 0.1f);
    EXPECT_LT(mid, 0.3f);

    // Setting a new target mid-ramp first puts the current value on the old target (1.0), then
    // ramps from there to 0.5. 400 samples outlast the 294-sample ramp.
    tg.SetProgramParam(kPrmVcfResonance, 0.5f);
    EXPECT_EQ(ProgramCurrent(tg, kPrmVcfResonance), 1.0f);  // jump to the first target
    float prev = 1.0f;
    float one = 0.0f, two = 0.0f;
    for (int i = 0; i < 400; ++i)
    {
        tg.Render(&one, &two, 1);
        const float now = ProgramCurrent(tg, kPrmVcfResonance);
        EXPECT_LE(now, prev);  // a monotonic ramp down
        prev = now;
    }
    EXPECT_EQ(prev, 0.5f);
}

TEST(TgParams, SettingThePresentTargetKeepsTheValue)
{
    CVQ6TG tg;
    tg.SetProgramParam(kPrmPanpot, 0.8f);
    std::vector<float> l(400), r(400);
    tg.Render(l.data(), r.data(), 400);
    const float settled = ProgramCurrent(tg, kPrmPanpot);
    // Setting the target the value already holds must not restart a ramp; the value stays
    // identical over 10 blocks of 7 samples.
    tg.SetProgramParam(kPrmPanpot, 0.8f);
    for (int i = 0; i < 10; ++i)
    {
        tg.Render(l.data(), r.data(), 7);
        EXPECT_EQ(ProgramCurrent(tg, kPrmPanpot), settled);
    }
}

// NaN, infinities, out-of-range values and indices never crash and never
// reach the engine as anything but a value in range.
TEST(TgParams, HostileValuesAndIndices)
{
    CVQ6TG tg;
    // An out-of-range index, negative or past the table, reports 0 and changes nothing.
    EXPECT_EQ(tg.SetProgramParam(-1, 0.5f), 0.0f);
    EXPECT_EQ(tg.SetProgramParam(kTgProgramParamCount, 0.5f), 0.0f);
    EXPECT_EQ(tg.SetProgramParam(1 << 30, 0.5f), 0.0f);
    EXPECT_EQ(tg.SetGlobalParam(-7, 0.5f), 0.0f);
    EXPECT_EQ(tg.SetGlobalParam(kTgGlobalParamCount, 0.5f), 0.0f);

    // The same engine takes every hostile value in turn, including the smallest denormal. Each
    // report must lie in [0, 1], and all current values and rendered samples must stay finite.
    const float hostile[] = {kNaN, kInf, -kInf, -3.0f, 7.0f, std::numeric_limits<float>::denorm_min()};
    for (float x : hostile)
    {
        SCOPED_TRACE(x);
        for (int i = 0; i < kTgProgramParamCount; ++i)
        {
            const float reported = tg.SetProgramParam(i, x);
            EXPECT_TRUE(reported >= 0.0f && reported <= 1.0f);
        }
        for (int i = 0; i < kTgGlobalParamCount; ++i)
        {
            const float reported = tg.SetGlobalParam(i, x);
            EXPECT_TRUE(reported >= 0.0f && reported <= 1.0f);
        }
        std::vector<float> l(512), r(512);
        tg.Render(l.data(), r.data(), 512);
        const TgEngineSnapshot s = tg.Snapshot();
        for (int i = 0; i < kTgProgramParamCount; ++i)
            EXPECT_TRUE(std::isfinite(s.fProgramCurrent[i])) << i;
        for (int i = 0; i < kTgGlobalParamCount; ++i)
            EXPECT_TRUE(std::isfinite(s.fGlobalCurrent[i])) << i;
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
    }
    // NaN reads as 0, infinity as 1.
    tg.SetProgramParam(kPrmBendRange, kNaN);
    EXPECT_EQ(ProgramCurrent(tg, kPrmBendRange), 0.0f);
    tg.SetProgramParam(kPrmBendRange, kInf);
    EXPECT_EQ(ProgramCurrent(tg, kPrmBendRange), 24.0f);
}

TEST(TgParams, RendererFollowsTheModulationSwitches)
{
    // Modulation off gives renderer 0. Otherwise the table fits 1 + type step + 3 × mode step; for
    // example, type 0.5 and mode 1 give 1 + 1 + 3 = 5.
    struct Case
    {
        float modulation, type, mode;
        int renderer;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0}, {0.0f, 1.0f, 1.0f, 0},  // switch off: plain whatever the rest says
        {1.0f, 0.0f, 0.0f, 1}, {1.0f, 0.5f, 0.0f, 2}, {1.0f, 1.0f, 0.0f, 3},
        {1.0f, 0.0f, 1.0f, 4}, {1.0f, 0.5f, 1.0f, 5}, {1.0f, 1.0f, 1.0f, 6},
    };
    CVQ6TG tg;
    for (const Case& c : cases)
    {
        tg.SetProgramParam(kPrmVcoModulation, c.modulation);
        tg.SetProgramParam(kPrmVcoModType, c.type);
        tg.SetProgramParam(kPrmVcoModMode, c.mode);
        tg.Render(nullptr, nullptr, 0);  // the per-block updates run even for no frames
        EXPECT_EQ(tg.Snapshot().iRendererMode, c.renderer)
            << c.modulation << " " << c.type << " " << c.mode;
    }
}

}  // namespace
}  // namespace brevilon::tonegen
