// Modulation generators, the virtual patch and the filter, measured from
// the engine's outputs.
#include <gtest/gtest.h>

#include <set>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

// Period of the global MG 1 from its level (waveform "SAW UP": a drop marks
// each cycle), sampled every 16 samples.
double Mg1Period(CVQ6TG& tg, double fs, double seconds)
{
    float l[16], r[16];
    float previous = tg.GetMg1Level();
    std::vector<double> drops;
    const int steps = static_cast<int>(seconds * fs / 16.0);
    for (int i = 0; i < steps; ++i)
    {
        tg.Render(l, r, 16);
        const float now = tg.GetMg1Level();
        if (now < previous - 0.25f)
            drops.push_back(static_cast<double>(i + 1) * 16.0 / fs);
        previous = now;
    }
    if (drops.size() < 2)
        return 0.0;
    return (drops.back() - drops.front()) / static_cast<double>(drops.size() - 1);
}

TEST(TgModulation, FreeRunningRate)
{
    struct Case
    {
        float frequency;
        double hz;
    } cases[] = {{0.5f, 12.5}, {0.25f, (0.015625 * 199.9 + 0.01) / 2.0}, {1.0f, 99.955}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        CVQ6TG tg;
        tg.SetSampleRate(48000.0f);
        SetPlainProgram(tg);
        tg.SetProgramParam(kPrmMg1Waveform, StepToNormalized(2, 5, 0));  // "SAW UP"
        tg.SetProgramParam(kPrmMg1Frequency, c.frequency);
        const double period = Mg1Period(tg, 48000.0, 20.0 / c.hz);
        EXPECT_NEAR(1.0 / period, c.hz, c.hz * 0.01);
    }
}

TEST(TgModulation, TempoSyncedPeriod)
{
    struct Case
    {
        float tempo;
        int baseNote;  // step: 3 "1/4", 5 "1/8", 0 "1/1"
        int times;
        double seconds;
    } cases[] = {{120.0f, 3, 1, 0.5}, {120.0f, 3, 16, 8.0}, {90.0f, 5, 3, 1.0}, {150.0f, 0, 1, 1.6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tempo << " bpm, base note " << c.baseNote << " x" << c.times);
        CVQ6TG tg;
        tg.SetSampleRate(48000.0f);
        SetPlainProgram(tg);
        tg.tempo = c.tempo;
        tg.SetProgramParam(kPrmMg1Waveform, StepToNormalized(2, 5, 0));
        tg.SetProgramParam(kPrmMg1TempoSync, 1.0f);
        tg.SetProgramParam(kPrmMg1BaseNote, StepToNormalized(c.baseNote, 10, 0));
        tg.SetProgramParam(kPrmMg1Times, StepToNormalized(16 - c.times, 16, 0));
        const double period = Mg1Period(tg, 48000.0, c.seconds * 3.5);
        EXPECT_NEAR(period, c.seconds, 0.001 * c.seconds + 32.0 / 48000.0);
    }
}

// A tempo-locked voice MG follows the same period as the global one; a
// free one sets the vibrato rate heard in the audio.
TEST(TgModulation, Mg1VibratoHeardInThePitch)
{
    const double fs = 48000.0;
    CVQ6TG tg;
    tg.SetSampleRate(static_cast<float>(fs));
    SetPlainProgram(tg);
    tg.SetProgramParam(kPrmMg1Waveform, StepToNormalized(3, 5, 0));  // "RECTANGLE": two pitches
    tg.SetProgramParam(kPrmMg1Frequency, std::cbrt((4.0f - 0.01f) / 199.9f));  // 2 Hz
    // MG 1 (+-) (selection 88) to VCO Pitch with intensity 1/48: +-1 semitone.
    tg.SetProgramParam(kPrmPatch1Source, StepToNormalized(88, 160, 0));
    tg.SetProgramParam(kPrmPatch1Dest, StepToNormalized(kTgDstVcoPitch, 36, 0));
    tg.SetProgramParam(kPrmPatch1Int, Norm(1.0f / 48.0f, -1.0f, 1.0f));
    Note(tg, 69);
    const Audio a = RenderAudio(tg, static_cast<int>(fs * 2.0));
    // Each 0.25 s half cycle holds one pitch: a semitone above or below.
    std::multiset<int> cents;
    for (int half = 1; half < 7; ++half)
    {
        const size_t from = static_cast<size_t>((half * 0.25 + 0.03) * fs);
        const size_t to = static_cast<size_t>(((half + 1) * 0.25 - 0.03) * fs);
        const double c = Cents(ZeroCrossingFrequency(a.l, fs, from, to), 440.0);
        cents.insert(static_cast<int>(std::lround(c / 100.0)) * 100);
    }
    EXPECT_EQ(cents, (std::multiset<int>{-100, -100, -100, 100, 100, 100}));
}

TEST(TgModulation, PatchSourceDecoding)
{
    struct Case
    {
        int value;
        int primary;
        int multiplier;
    } cases[] = {
        {0, kTgSrcNone, kTgSrcNone},
        {1, kTgSrcVelocity, kTgSrcNone},            // "Velocity (+)"
        {7, kTgSrcPitchBend, kTgSrcNone},           // "Pitch Bend"
        {13, kTgSrcMidi4, kTgSrcNone},              // "MIDI 4"
        {14, kTgSrcVcfEg, kTgSrcNone},              // "VCF EG (+)"
        {15, kTgSrcVcfEg, kTgSrcVelocity},          // "VCF EG (+) * Velocity (+)"
        {41, kTgSrcVcfEgBi, kTgSrcMidi4},           // "VCF EG (+-) * MIDI 4"
        {42, kTgSrcVcaEg, kTgSrcNone},              // "VCA EG (+)"
        {69, kTgSrcVcaEgBi, kTgSrcMidi4},           // "VCA EG (+-) * MIDI 4"
        {70, kTgSrcMg1, kTgSrcNone},                // "MG 1 (+)"
        {84, kTgSrcMg1, kTgSrcVcfEg},               // "MG 1 (+) * VCF EG (+)"
        {88, kTgSrcMg1Bi, kTgSrcNone},              // "MG 1 (+-)"
        {106, kTgSrcMg2, kTgSrcNone},               // "MG 2 (+)"
        {116, kTgSrcMg2, kTgSrcMidi1},              // "MG 2 (+) * MIDI 1"
        {141, kTgSrcMg2Bi, kTgSrcVcaEgBi},          // "MG 2 (+-) * VCA EG (+-)"
        {142, kTgSrcNoise, kTgSrcNone},             // "Noise"
        {155, kTgSrcNoise, kTgSrcMidi4},            // "Noise * MIDI 4"
        {159, kTgSrcNoise, kTgSrcVcaEgBi},          // "Noise * VCA EG (+-)"
        {160, kTgSrcNone, kTgSrcNone},
        {-1, kTgSrcNone, kTgSrcNone},
    };
    for (const Case& c : cases)
    {
        const TgPatchSourcePair p = TgDecodePatchSource(c.value);
        EXPECT_EQ(p.iPrimary, c.primary) << c.value;
        EXPECT_EQ(p.iMultiplier, c.multiplier) << c.value;
    }
}

// Velocity (+) to VCO Pitch at intensity 1/48: velocity 127 raises the note
// a semitone; a second patch to the same destination adds; patches with a
// source, destination or intensity of 0 change nothing.
TEST(TgModulation, VelocityToPitchEndToEnd)
{
    struct Case
    {
        const char* name;
        int velocity;
        int patches;  // how many identical patches
        float intensity;
        int source;
        int dest;
        double cents;
    } cases[] = {
        {"full velocity", 127, 1, 1.0f / 48.0f, 1, kTgDstVcoPitch, 100.0},
        {"half velocity", 64, 1, 1.0f / 48.0f, 1, kTgDstVcoPitch, 100.0 * 64.0 / 127.0},
        {"two patches add", 127, 2, 1.0f / 48.0f, 1, kTgDstVcoPitch, 200.0},
        {"bipolar velocity", 1, 1, 1.0f / 48.0f, 2, kTgDstVcoPitch, -100.0},
        {"vco 1 pitch only", 127, 1, 1.0f / 48.0f, 1, kTgDstVco1Pitch, 100.0},
        {"other vco", 127, 1, 1.0f / 48.0f, 1, kTgDstVco1Pitch + 1, 0.0},
        {"zero intensity", 127, 1, 0.0f, 1, kTgDstVcoPitch, 0.0},
        {"no source", 127, 1, 1.0f / 48.0f, 0, kTgDstVcoPitch, 0.0},
        {"no destination", 127, 1, 1.0f / 48.0f, 1, kTgDstNone, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        SetPlainProgram(tg);
        for (int n = 0; n < c.patches; ++n)
        {
            tg.SetProgramParam(kPrmPatch1Source + n, StepToNormalized(c.source, 160, 0));
            tg.SetProgramParam(kPrmPatch1Dest + n, StepToNormalized(c.dest, 36, 0));
            tg.SetProgramParam(kPrmPatch1Int + n, Norm(c.intensity, -1.0f, 1.0f));
        }
        Note(tg, 69, c.velocity);
        const Audio a = RenderAudio(tg, 22050);
        EXPECT_NEAR(Cents(ZeroCrossingFrequency(a.l, 44100.0, 2205), 440.0), c.cents, 1.0);
    }
}

// The sum of patches to one destination is limited to -1..1 after each one:
// full velocity at intensity 1 gives +48 semitones, whatever is added.
TEST(TgModulation, PatchSumIsLimited)
{
    CVQ6TG tg;
    SetPlainProgram(tg);
    for (int n = 0; n < 3; ++n)
    {
        tg.SetProgramParam(kPrmPatch1Source + n, StepToNormalized(1, 160, 0));
        tg.SetProgramParam(kPrmPatch1Dest + n, StepToNormalized(kTgDstVcoPitch, 36, 0));
        tg.SetProgramParam(kPrmPatch1Int + n, 1.0f);
    }
    Note(tg, 40, 127);
    RenderAudio(tg, 441);
    EXPECT_NEAR(tg.Snapshot().voice[0].fPitch[0], 88.0f, 1e-3f);
}

// A silent voice with full resonance rings at the cutoff frequency.
double SelfOscillation(float rate, float cutoff, float kbdTrack, int note, double* level = nullptr)
{
    CVQ6TG tg;
    tg.SetSampleRate(rate);
    SetPlainProgram(tg);
    tg.SetProgramParam(kPrmVco1Level, 0.0f);
    tg.SetProgramParam(kPrmVcfResonance, 1.0f);
    tg.SetProgramParam(kPrmVcfCutoff, cutoff);
    tg.SetProgramParam(kPrmVcfKbdTrack, kbdTrack);
    Note(tg, note);
    const int n = static_cast<int>(rate);
    const Audio a = RenderAudio(tg, n);
    if (level != nullptr)
        *level = Rms(a.l, static_cast<size_t>(n / 2), static_cast<size_t>(n)) /
                 Rms(a.l, static_cast<size_t>(n / 8), static_cast<size_t>(n / 4));
    return ZeroCrossingFrequency(a.l, rate, static_cast<size_t>(n / 4));
}

double CutoffHz(double index)
{
    return 523.2511306011972 * std::pow(2.0, (index - 8192.0) / 1536.0);
}

TEST(TgModulation, FilterSelfOscillatesAtTheCutoff)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        for (float cutoff : {0.45f, 0.6f, 0.7f})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, cutoff " << cutoff);
            double sustain = 0.0;
            const double hz = SelfOscillation(rate, cutoff, 0.0f, 60, &sustain);
            EXPECT_NEAR(Cents(hz, CutoffHz(cutoff * 16384.0)), 0.0, 5.0) << hz;
            EXPECT_NEAR(sustain, 1.0, 0.05);  // it keeps ringing at a steady level
        }
    }
}

TEST(TgModulation, FilterKeyTracking)
{
    // Full tracking: an octave up the keyboard moves the cutoff an octave.
    const double low = SelfOscillation(48000.0f, 0.5f, 0.666f, 48);
    const double high = SelfOscillation(48000.0f, 0.5f, 0.666f, 60);
    EXPECT_NEAR(Cents(high, low), 1200.0, 15.0);
    // Note 48 is the pivot: tracking does not move it.
    const double untracked = SelfOscillation(48000.0f, 0.5f, 0.0f, 48);
    EXPECT_NEAR(Cents(low, untracked), 0.0, 5.0);
    // Half tracking (x = 1/3): half an octave.
    const double half = SelfOscillation(48000.0f, 0.5f, 1.0f / 3.0f, 60);
    EXPECT_NEAR(Cents(half, low), 600.0, 15.0);
}

TEST(TgModulation, CutoffLowPassesTheSaw)
{
    // A low cutoff keeps the fundamental of a saw and removes its upper harmonics.
    auto harmonicRatio = [](float cutoff) {
        CVQ6TG tg;
        SetPlainProgram(tg, 8, kTgVcoSaw);
        tg.SetProgramParam(kPrmVcfCutoff, cutoff);
        Note(tg, 45);  // 110 Hz
        const Audio a = RenderAudio(tg, 22050);
        // The differentiated signal weighs each harmonic by its number.
        std::vector<float> hp(a.l.size());
        for (size_t i = 1; i < a.l.size(); ++i)
            hp[i] = a.l[i] - a.l[i - 1];
        return Rms(hp, 4410, 22050) / Rms(a.l, 4410, 22050);
    };
    EXPECT_LT(harmonicRatio(0.45f), 0.5 * harmonicRatio(1.0f));
}

}  // namespace
}  // namespace brevilon::tonegen
