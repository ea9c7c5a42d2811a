// VCO modulation (cross modulation, frequency modulation and hard sync),
// measured from the engine's audio.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

// One voice setup: the VCO modulation mode (0 off, 1..6 as the renderer
// table), which oscillators sound (bit k: VCO k+1 at full level, the
// others at level 0), their semitones and waveforms, the notes held.
struct VoiceSetup
{
    int mode = 0;
    float xmod = 0.0f;  // VCO Mod X-Mod Intensity
    int audible = 1;
    int semitone[4] = {0, 0, 0, 0};
    int wave[4] = {kTgVcoSaw, kTgVcoSaw, kTgVcoSaw, kTgVcoSaw};
    float rate = 44100.0f;
    std::vector<int> notes = {57};
};

void SetModulationMode(CVQ6TG& tg, int mode, float xmod)
{
    tg.SetProgramParam(kPrmVcoModulation, mode != 0 ? 1.0f : 0.0f);
    if (mode != 0)
    {
        tg.SetProgramParam(kPrmVcoModType, StepToNormalized((mode - 1) % 3, 3, 0));
        tg.SetProgramParam(kPrmVcoModMode, StepToNormalized(mode >= 4 ? 1 : 0, 2, 0));
    }
    tg.SetProgramParam(kPrmXModIntensity, xmod);
}

void Configure(CVQ6TG& tg, const VoiceSetup& s)
{
    tg.SetSampleRate(s.rate);
    SetPlainProgram(tg);
    for (int k = 0; k < 4; ++k)
    {
        tg.SetProgramParam(kPrmVco1Waveform + 4 * k, StepToNormalized(s.wave[k], 4, 0));
        tg.SetProgramParam(kPrmVco1Semitone + 4 * k, StepToNormalized(s.semitone[k], 49, -24));
        tg.SetProgramParam(kPrmVco1Level + 4 * k, (s.audible >> k) & 1 ? 1.0f : 0.0f);
    }
    SetModulationMode(tg, s.mode, s.xmod);
    // Let the levels finish their ramps from the plain program's.
    RenderAudio(tg, static_cast<int>(s.rate / 100.0f));
}

// The left channel of a fresh engine playing the setup's notes.
std::vector<float> Play(const VoiceSetup& s, int frames)
{
    CVQ6TG tg;
    Configure(tg, s);
    for (int note : s.notes)
        Note(tg, note);
    const Audio a = RenderAudio(tg, frames);
    EXPECT_EQ(tg.Snapshot().iRendererMode, s.mode);
    return a.l;
}

double MaxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(static_cast<double>(a[i]) - b[i]));
    return d;
}

// Share of the energy of x[from..from+n) in the harmonics of f0.
double HarmonicShare(const std::vector<float>& x, size_t from, size_t n, double f0, double fs)
{
    double harmonic = 0.0;
    for (int h = 1; h * f0 < 0.45 * fs && h <= 100; ++h)
    {
        const double a = ToneAmplitude(x, fs, h * f0, from, from + n);
        harmonic += 0.5 * a * a;
    }
    const double rms = Rms(x, from, from + n);
    return harmonic / (rms * rms);
}

TEST(TgVcoModulation, SyncWindowWeightByInterval)
{
    struct Case
    {
        float semitones;  // slave above master
        float weight;
    } cases[] = {
        {-24.0f, 1.0f}, {-7.0f, 1.0f},  {-6.0f, 1.0f},        {-3.0f, 0.5f},        {-1.5f, 0.25f},
        {0.0f, 0.0f},   {3.0f, 0.5f},   {6.0f, 1.0f},         {9.0f, 0.5f},         {12.0f, 0.0f},
        {13.0f, 1.0f / 6.0f},           {18.0f, 1.0f},        {24.0f, 0.0f},        {36.0f, 0.0f},
        {139.0f, 5.0f / 6.0f},          {7.5f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TgSyncWindowWeight(c.semitones), c.weight, 1e-6f) << c.semitones;
    EXPECT_FALSE(std::isnan(TgSyncWindowWeight(std::nanf(""))));
}

// For each mode and each oscillator sounding alone: a master (or a free
// oscillator) plays exactly as with VCO Modulation off; a slave does not,
// and it changes when, and only when, its own master's pitch changes.
TEST(TgVcoModulation, EachModeModulatesItsSlavesFromTheirMasters)
{
    struct Row
    {
        int mode;
        int master[4];  // of VCO 1..4 (0-based), -1 for none
    } rows[] = {
        {1, {-1, 0, -1, 2}},  // "X-MODULATION" "DOUBLE"
        {2, {-1, 0, -1, 2}},  // "SYNC & X-MOD" "DOUBLE"
        {3, {-1, 0, -1, 2}},  // "OSC SYNC" "DOUBLE"
        {4, {-1, 0, 0, 0}},   // "X-MODULATION" "SINGLE"
        {5, {-1, 0, 0, 0}},   // "SYNC & X-MOD" "SINGLE"
        {6, {-1, 0, 0, 0}},   // "OSC SYNC" "SINGLE"
    };
    const int frames = 4410;
    VoiceSetup base;
    base.xmod = 0.4f;
    const int semitones[4] = {0, 7, -5, 4};
    std::copy(semitones, semitones + 4, base.semitone);

    std::vector<float> plain[4];
    for (int k = 0; k < 4; ++k)
    {
        VoiceSetup s = base;
        s.audible = 1 << k;
        plain[k] = Play(s, frames);
    }
    for (const Row& row : rows)
    {
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(testing::Message() << "mode " << row.mode << " VCO " << k + 1);
            VoiceSetup s = base;
            s.mode = row.mode;
            s.audible = 1 << k;
            const std::vector<float> heard = Play(s, frames);
            if (row.master[k] < 0)
                EXPECT_EQ(MaxDifference(heard, plain[k]), 0.0);
            else
                EXPECT_GT(MaxDifference(heard, plain[k]), 0.01);
            for (int j = 0; j < 4; ++j)
            {
                if (j == k)
                    continue;
                VoiceSetup moved = s;
                moved.semitone[j] += 5;
                const double d = MaxDifference(Play(moved, frames), heard);
                if (j == row.master[k])
                    EXPECT_GT(d, 0.01) << "VCO " << j + 1 << " is its master";
                else
                    EXPECT_EQ(d, 0.0) << "VCO " << j + 1 << " is not its master";
            }
        }
    }
}

// With the cross-modulation intensity at 0 the cross-modulation modes play
// exactly as plain (and the sync-and-cross-modulation modes as sync alone):
// all four oscillators, every waveform, several voices.
TEST(TgVcoModulation, CrossModulationAtDepthZeroMatchesTheModeWithout)
{
    struct Case
    {
        int mode;
        int same;
    } cases[] = {{1, 0}, {4, 0}, {2, 3}, {5, 6}};
    VoiceSetup s;
    s.audible = 15;
    const int waves[4] = {kTgVcoSaw, kTgVcoPw, kTgVcoTriangle, kTgVcoPwm};
    const int semitones[4] = {0, 7, -12, 5};
    std::copy(waves, waves + 4, s.wave);
    std::copy(semitones, semitones + 4, s.semitone);
    s.notes = {45, 52, 60, 71, 83};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        VoiceSetup with = s, without = s;
        with.mode = c.mode;
        without.mode = c.same;
        const std::vector<float> a = Play(with, 8820);
        EXPECT_EQ(MaxDifference(a, Play(without, 8820)), 0.0);
        EXPECT_GT(Rms(a, 0, a.size()), 0.01);
    }
}

// Frequency modulation and the Slave VCO Pitch destination bend the slaves
// (VCO 2 and 4; VCO 3 too in "SINGLE") while VCO Modulation is on, and
// nothing otherwise. The source is the filter envelope, held at 1.
TEST(TgVcoModulation, FreqModAndSlavePitchMoveTheSlaves)
{
    struct Case
    {
        const char* name;
        int mode;        // 0 off, 1 "X-MODULATION" "DOUBLE", 4 the same "SINGLE"
        int oscillator;  // the one audible, 0..3
        float freqMod;   // VCO Mod Freq Mod Int
        int slavePitch;  // semitones through a patch (velocity 127 x intensity)
        int bipolar;     // Freq Mod Bipolar: the envelope minus its sustain, 0 here
        double shift;    // semitones
    } cases[] = {
        {"freq mod needs modulation on", 0, 1, 0.25f, 0, 0, 0.0},
        {"freq mod leaves vco 1", 1, 0, 0.25f, 0, 0, 0.0},
        {"freq mod raises vco 2", 1, 1, 0.25f, 0, 0, 12.0},
        {"freq mod leaves vco 3 in double", 1, 2, 0.25f, 0, 0, 0.0},
        {"freq mod raises vco 3 in single", 4, 2, 0.25f, 0, 0, 12.0},
        {"freq mod raises vco 4", 1, 3, 0.25f, 0, 0, 12.0},
        {"bipolar source at its sustain", 1, 1, 0.25f, 0, 1, 0.0},
        {"slave pitch needs modulation on", 0, 3, 0.0f, 7, 0, 0.0},
        {"slave pitch lowers vco 4", 1, 3, 0.0f, -7, 0, -7.0},
        {"slave pitch leaves vco 1", 4, 0, 0.0f, 7, 0, 0.0},
        {"the two add", 4, 2, 0.125f, -12, 0, -6.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        VoiceSetup s;
        s.mode = c.mode;
        s.audible = 1 << c.oscillator;
        for (int& w : s.wave)
            w = kTgVcoTriangle;
        Configure(tg, s);
        tg.SetProgramParam(kPrmFreqModSource, StepToNormalized(1, 2, 0));  // "VCF EG"
        tg.SetProgramParam(kPrmFreqModBipolar, StepToNormalized(c.bipolar, 2, 0));
        tg.SetProgramParam(kPrmFreqModIntensity, c.freqMod);
        tg.SetProgramParam(kPrmPatch1Source, StepToNormalized(1, 160, 0));  // velocity
        tg.SetProgramParam(kPrmPatch1Dest, StepToNormalized(kTgDstSlaveVcoPitch, 36, 0));
        tg.SetProgramParam(kPrmPatch1Int, Norm(static_cast<float>(c.slavePitch) / 48.0f, -1.0f, 1.0f));
        Note(tg, 60, 127);
        const Audio a = RenderAudio(tg, 44100);
        const double hz = ZeroCrossingFrequency(a.l, 44100.0, 2205);
        EXPECT_NEAR(Cents(hz, NoteHz(60.0 + c.shift)), 0.0, 1.0) << hz;
    }
}

// In "DOUBLE" VCO 3 is a master: cross modulation, frequency modulation and
// the Slave VCO Pitch destination at their extremes leave it as it plays
// with VCO Modulation off.
TEST(TgVcoModulation, DoubleNeverModulatesVco3)
{
    auto play = [](int mode) {
        CVQ6TG tg;
        VoiceSetup s;
        s.mode = mode;
        s.xmod = 1.0f;
        s.audible = 1 << 2;
        s.semitone[0] = 5;
        s.semitone[2] = -7;
        s.notes = {50, 62};
        Configure(tg, s);
        tg.SetProgramParam(kPrmFreqModSource, StepToNormalized(1, 2, 0));
        tg.SetProgramParam(kPrmFreqModIntensity, 1.0f);
        tg.SetProgramParam(kPrmPatch1Source, StepToNormalized(1, 160, 0));
        tg.SetProgramParam(kPrmPatch1Dest, StepToNormalized(kTgDstSlaveVcoPitch, 36, 0));
        tg.SetProgramParam(kPrmPatch1Int, 1.0f);
        for (int note : s.notes)
            Note(tg, note, 127);
        return RenderAudio(tg, 8820).l;
    };
    const std::vector<float> plain = play(0);
    for (int mode : {1, 2, 3})
        EXPECT_EQ(MaxDifference(play(mode), plain), 0.0) << mode;
}

// A slave synced at one or two octaves above its master has window weight
// 0 and restarts where it already is: its spectrum is that of the unsynced
// oscillator, with nothing at the odd harmonics of the master.
TEST(TgVcoModulation, SyncAtAMultipleOfTheMasterSoundsUnsynced)
{
    const double fs = 48000.0;
    const size_t from = 4800, n = 8192;
    for (int mode : {3, 6})
    {
        for (int octaves : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " octaves " << octaves);
            VoiceSetup s;
            s.rate = static_cast<float>(fs);
            s.audible = 2;  // the slave alone; the master is silent
            s.semitone[1] = 12 * octaves;
            s.notes = {45};
            const std::vector<float> plain = Play(s, static_cast<int>(from + n));
            s.mode = mode;
            const std::vector<float> synced = Play(s, static_cast<int>(from + n));

            const double master = NoteHz(45.0);
            const double slave = master * (1 << octaves);
            const double fundamental = ToneAmplitude(plain, fs, slave, from, from + n);
            for (int h = 1; h <= 8; ++h)
            {
                const double p = ToneAmplitude(plain, fs, h * slave, from, from + n);
                EXPECT_NEAR(ToneAmplitude(synced, fs, h * slave, from, from + n), p, 0.01 * p + 1e-4 * fundamental) << h;
            }
            for (int h = 1; h < 16; h += 2)
                EXPECT_LT(ToneAmplitude(synced, fs, h * master, from, from + n), 1e-3 * fundamental) << h;
            EXPECT_NEAR(Rms(synced, from, from + n) / Rms(plain, from, from + n), 1.0, 0.005);
        }
    }
}

// A slave a fifth above its master, synced, repeats with the master's
// period: its energy moves into the master's harmonics.
TEST(TgVcoModulation, SyncAtAFifthFollowsTheMaster)
{
    const double fs = 48000.0;
    const size_t from = 4800, n = 8192;
    for (int mode : {0, 2, 3, 5, 6})
    {
        SCOPED_TRACE(mode);
        VoiceSetup s;
        s.rate = static_cast<float>(fs);
        s.mode = mode;
        s.audible = 2;
        s.semitone[1] = 7;
        s.notes = {45};
        const std::vector<float> x = Play(s, static_cast<int>(from + n));
        const double share = HarmonicShare(x, from, n, NoteHz(45.0), fs);
        // The rest is mostly aliasing of the restart, which the window
        // softens but does not remove at this interval.
        if (mode == 0)
            EXPECT_LT(share, 0.3);
        else
            EXPECT_GT(share, 0.85);
    }
}

// Cross modulation widens the slave's spectrum as the depth grows: the
// mean square frequency (energy of the first difference over the energy)
// rises with every step of the intensity. The master is silent and
// modulates all the same.
TEST(TgVcoModulation, SpectrumWidensWithCrossModulationDepth)
{
    for (int mode : {1, 4})
    {
        SCOPED_TRACE(mode);
        double previous = 0.0;
        double first = 0.0;
        for (float depth : {0.0f, 0.1f, 0.25f, 0.5f, 1.0f})
        {
            VoiceSetup s;
            s.mode = mode;
            s.xmod = depth;
            s.audible = 2;
            s.wave[0] = s.wave[1] = kTgVcoTriangle;
            s.semitone[1] = 7;
            s.notes = {48};
            const std::vector<float> x = Play(s, 22050);
            double diff = 0.0, energy = 0.0;
            for (size_t i = 4411; i < x.size(); ++i)
            {
                const double d = static_cast<double>(x[i]) - x[i - 1];
                diff += d * d;
                energy += static_cast<double>(x[i]) * x[i];
            }
            const double width = diff / energy;
            EXPECT_GT(width, previous * 1.01) << depth;
            if (first == 0.0)
                first = width;
            previous = width;
        }
        EXPECT_GT(previous, 4.0 * first);
    }
}

// Every mode at the extremes (pitches far beyond both ends of the note
// range, the deepest cross modulation, frequency modulation and slave pitch
// swinging both ways, pulse waves, modes changing every few samples so the
// sync data of one mode meets the renderer of another): the voices stay
// finite, within the bound of four full-scale oscillators, and free of
// denormals, at the lowest, a common and a high sample rate.
TEST(TgVcoModulation, ExtremeDepthsStayFiniteAndBounded)
{
    for (float rate : {8000.0f, 44100.0f, 192000.0f})
    {
        for (int transpose : {-24, 24})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, transpose " << transpose);
            CVQ6TG tg;
            VoiceSetup s;
            s.rate = rate;
            s.audible = 15;
            const int waves[4] = {kTgVcoPw, kTgVcoPwm, kTgVcoSaw, kTgVcoTriangle};
            const int semitones[4] = {24, -24, -24, 24};
            std::copy(waves, waves + 4, s.wave);
            std::copy(semitones, semitones + 4, s.semitone);
            Configure(tg, s);
            tg.SetProgramParam(kPrmTranspose, StepToNormalized(transpose, 49, -24));
            tg.SetProgramParam(kPrmOutputVolume, 0.3f);  // 0.09: four voices never reach the clipper
            tg.SetProgramParam(kPrmFreqModSource, 0.0f);   // MG 1
            tg.SetProgramParam(kPrmFreqModBipolar, 1.0f);
            tg.SetProgramParam(kPrmFreqModIntensity, 1.0f);
            tg.SetProgramParam(kPrmMg1Frequency, 0.9f);
            tg.SetProgramParam(kPrmMg2Frequency, 0.7f);
            // VCO 3 pushed down and VCO 4 up: large sync ratios in "DOUBLE",
            // which the "SINGLE" renderer meets for a moment after a change.
            const struct
            {
                int source;
                int dest;
                float intensity;
            } routes[] = {
                {88, kTgDstSlaveVcoPitch, 1.0f},   // MG 1 (+-)
                {124, kTgDstXMod, 1.0f},           // MG 2 (+-)
                {1, kTgDstXMod, 1.0f},             // velocity
                {1, kTgDstVco1Pitch + 2, -1.0f},   // VCO 3 Pitch
                {1, kTgDstVco1Pitch + 3, 1.0f},    // VCO 4 Pitch
            };
            for (int r = 0; r < 5; ++r)
            {
                tg.SetProgramParam(kPrmPatch1Source + r, StepToNormalized(routes[r].source, 160, 0));
                tg.SetProgramParam(kPrmPatch1Dest + r, StepToNormalized(routes[r].dest, 36, 0));
                tg.SetProgramParam(kPrmPatch1Int + r, Norm(routes[r].intensity, -1.0f, 1.0f));
            }
            RenderAudio(tg, static_cast<int>(rate / 100.0f));  // the volume ramp
            for (int note : {0, 5, 120, 127})
                Note(tg, note, 127);

            float l[37], r[37];
            double energy = 0.0;
            const int blocks = static_cast<int>(rate / 2.0f) / 37;
            for (int b = 0; b < blocks; ++b)
            {
                const int mode = (b * 3) % 7;  // ... 3 (sync "DOUBLE") is followed by 6 (sync "SINGLE")
                SetModulationMode(tg, mode, 1.0f);
                tg.Render(l, r, 37);
                for (int i = 0; i < 37; ++i)
                {
                    ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << b;
                    ASSERT_LE(std::fabs(l[i]), 0.18f) << b;
                    ASSERT_FALSE(IsDenormal(l[i])) << b;
                    energy += static_cast<double>(l[i]) * l[i];
                }
                if (b % 16 != 0)
                    continue;
                const TgEngineSnapshot snap = tg.Snapshot();
                for (int v = 0; v < 4; ++v)
                {
                    ASSERT_TRUE(snap.voice[v].bActive);
                    // The four stages never exceed their input; the all-pass
                    // state is only finite (its gain grows near the top of
                    // the cutoff range at low rates).
                    for (int stage = 0; stage < 4; ++stage)
                        ASSERT_LE(std::fabs(snap.voice[v].fFilterState[stage]), 4.0f) << b;
                    ASSERT_TRUE(std::isfinite(snap.voice[v].fFilterState[4])) << b;
                    for (float p : snap.voice[v].fPitch)
                        ASSERT_TRUE(p >= 0.0f && p < 140.0f) << p;
                }
            }
            EXPECT_GT(energy, 0.0);
        }
    }
}

// The renderers on their own, fed with anything the voice data can hold,
// consistent or not (sync ratios left by another mode, depths and pitches
// out of range, NaN): phases stay inside one period, so every table read
// stays inside its band, and the oscillator sums stay finite and within
// four full-scale pulses.
TEST(TgVcoModulation, RenderersKeepPhasesInsideThePeriod)
{
    const auto tables = CVQ6TGTables::Acquire(44100.0f);
    std::mt19937 rng(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
    for (int mode = 0; mode < kTgRendererModes; ++mode)
    {
        SCOPED_TRACE(mode);
        const TgVoiceRenderer render = TgRendererForMode(mode);
        for (int round = 0; round < 300; ++round)
        {
            VoiceQuad q{};
            q.activeMask = 15;
            for (int lane = 0; lane < 4; ++lane)
            {
                q.xmodDepth[lane] = round % 10 == 0 ? odd[below(5)] : uniform(0.0f, 64.0f);
                for (int k = 0; k < kTgOscCount; ++k)
                {
                    const int band = below(kTgNoteCount);
                    const int family = below(2) * kTgWaveFamilySize;
                    q.phase[k][lane] = uniform(0.0f, 2047.99f);
                    q.increment[k][lane] = tables->NoteIncrement()[band] * uniform(1.0f, 1.059f);
                    q.familyOffset[k][lane] = family;
                    q.tableOffset[k][lane] = family + band * kTgBandStride;
                    q.pitch[k][lane] = round % 7 == 0 ? odd[below(5)] : uniform(-50.0f, 200.0f);
                    q.pulseGain[k][lane] = static_cast<float>(below(2));
                    q.pulseOffset[k][lane] = uniform(0.0f, 2048.0f);
                    q.oscLevel[k].cur[lane] = q.oscLevel[k].lo[lane] = q.oscLevel[k].hi[lane] = 1.0f;
                    q.syncRatio[k][lane] = round % 5 == 0 ? odd[below(5)] : uniform(0.0f, 1e4f);
                    q.syncWeight[k][lane] = uniform(0.0f, 1.0f);
                    q.syncWindowOffset[k][lane] =
                        static_cast<int>(TgWave::SyncWindow) * kTgWaveFamilySize + below(kTgNoteCount) * kTgBandStride;
                }
            }
            for (int i = 0; i < 64; ++i)
            {
                float l = 0.0f, r = 0.0f;
                render(&q, 1u, *tables, l, r);  // quad bit 0: q
                for (int lane = 0; lane < 4; ++lane)
                {
                    ASSERT_TRUE(std::isfinite(q.oscSum[lane]) && std::fabs(q.oscSum[lane]) <= 4.0f);
                    for (int k = 0; k < kTgOscCount; ++k)
                        ASSERT_TRUE(q.phase[k][lane] >= 0.0f && q.phase[k][lane] < 2048.0f)
                            << "VCO " << k + 1 << " phase " << q.phase[k][lane];
                }
            }
        }
    }
}

}  // namespace
}  // namespace brevilon::tonegen
