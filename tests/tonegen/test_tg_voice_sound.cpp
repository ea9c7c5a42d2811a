// The voice engine measured from its audio: pitch and pitch bend, envelope
// timing, the control tick rate, unison spread, the pan law, the filter's
// level at its cutoff, and a change of sample rate under sounding notes.
#include <gtest/gtest.h>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

// Normalised value of a semitone step -24..24.
float Semitones(int s)
{
    return StepToNormalized(s, 49, -24);
}

TEST(TgVoiceSound, PitchTable)
{
    struct Case
    {
        const char* name;
        int note;
        int oscillator;  // the one audible VCO, 0..3
        int semitone;
        int transpose;
        float bendRange;   // semitones
        int bend14;        // pitch bend message value
        float detune;      // 0..1
        float vcoTune;     // VCO 2..4 tune, -1..1 semitone
        float masterVco;   // -1..1 semitone
        double expected;   // semitones above the note
    } cases[] = {
        {"a4", 69, 0, 0, 0, 0.0f, 8192, 0.0f, 0.0f, 0.0f, 0.0},
        {"c3", 48, 0, 0, 0, 0.0f, 8192, 0.0f, 0.0f, 0.0f, 0.0},
        {"c6", 84, 0, 0, 0, 0.0f, 8192, 0.0f, 0.0f, 0.0f, 0.0},
        {"semitone up", 60, 0, 7, 0, 0.0f, 8192, 0.0f, 0.0f, 0.0f, 7.0},
        {"semitone down vco 3", 60, 2, -12, 0, 0.0f, 8192, 0.0f, 0.0f, 0.0f, -12.0},
        {"transpose", 60, 0, 0, 5, 0.0f, 8192, 0.0f, 0.0f, 0.0f, 5.0},
        {"transpose and semitone", 57, 1, 12, -24, 0.0f, 8192, 0.0f, 0.0f, 0.0f, -12.0},
        {"bend up full", 60, 0, 0, 0, 12.0f, 16383, 0.0f, 0.0f, 0.0f, 12.0},
        {"bend down full", 60, 0, 0, 0, 2.0f, 0, 0.0f, 0.0f, 0.0f, -2.0},
        {"bend half", 60, 0, 0, 0, 24.0f, 12288, 0.0f, 0.0f, 0.0f, 12.0},
        {"detune flattens vco 2", 69, 1, 0, 0, 0.0f, 8192, 1.0f, 0.0f, 0.0f, -0.35},
        {"detune sharpens vco 4", 69, 3, 0, 0, 0.0f, 8192, 1.0f, 0.0f, 0.0f, 0.35},
        {"detune leaves vco 3", 69, 2, 0, 0, 0.0f, 8192, 1.0f, 0.0f, 0.0f, 0.0},
        {"detune leaves vco 1", 69, 0, 0, 0, 0.0f, 8192, 1.0f, 0.0f, 0.0f, 0.0},
        {"vco tune", 69, 3, 0, 0, 0.0f, 8192, 0.0f, -0.5f, 0.0f, -0.5},
        {"master vco tune", 64, 0, 0, 0, 0.0f, 8192, 0.0f, 0.0f, 0.25f, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVQ6TG tg;
        SetPlainProgram(tg);
        for (int k = 0; k < 4; ++k)
        {
            tg.SetProgramParam(kPrmVco1Level + 4 * k, k == c.oscillator ? 1.0f : 0.0f);
            tg.SetProgramParam(kPrmVco1Semitone + 4 * k, Semitones(c.semitone));
        }
        tg.SetProgramParam(kPrmTranspose, Semitones(c.transpose));
        tg.SetProgramParam(kPrmBendRange, c.bendRange / 24.0f);
        tg.SetProgramParam(kPrmDetune, c.detune);
        for (int p : {kPrmVco2Tune, kPrmVco3Tune, kPrmVco4Tune})
            tg.SetProgramParam(p, Norm(c.vcoTune, -1.0f, 1.0f));
        tg.SetProgramParam(kPrmMasterVcoTune, Norm(c.masterVco, -1.0f, 1.0f));
        tg.PushMidi(0xE0, static_cast<uint8_t>(c.bend14 & 0x7F), static_cast<uint8_t>(c.bend14 >> 7), 0);
        Note(tg, c.note);
        const Audio a = RenderAudio(tg, 44100);
        const double hz = ZeroCrossingFrequency(a.l, 44100.0, 2205);
        EXPECT_NEAR(Cents(hz, NoteHz(c.note + c.expected)), 0.0, 1.0) << hz;
    }
}

TEST(TgVoiceSound, MasterTuneAndPitchAcrossRates)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        CVQ6TG tg;
        tg.SetSampleRate(rate);
        SetPlainProgram(tg);
        tg.SetGlobalParam(kGlbMasterTune, 1.0f);  // A = 460 Hz
        Note(tg, 69);
        const Audio a = RenderAudio(tg, static_cast<int>(rate));
        const double hz = ZeroCrossingFrequency(a.l, rate, static_cast<size_t>(rate / 20));
        EXPECT_NEAR(Cents(hz, 460.0), 0.0, 1.0) << hz;
    }
}

// Samples until the level envelope first reaches a fraction of its peak.
size_t TimeToFraction(const std::vector<double>& env, double fraction)
{
    const double peak = *std::max_element(env.begin(), env.end());
    for (size_t i = 0; i < env.size(); ++i)
        if (env[i] >= fraction * peak)
            return i;
    return env.size();
}

TEST(TgVoiceSound, AttackAndReleaseTimesFromTheLevel)
{
    const double fs = 48000.0;
    const size_t window = 240;  // 5 ms
    struct Case
    {
        float attack;
        float release;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.3f, 0.6f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << " release " << c.release);
        CVQ6TG tg;
        tg.SetSampleRate(static_cast<float>(fs));
        SetPlainProgram(tg);
        tg.SetProgramParam(kPrmVcaEgAttack, c.attack);
        tg.SetProgramParam(kPrmVcaEgRelease, c.release);
        Note(tg, 69);
        const Audio held = RenderAudio(tg, static_cast<int>(fs * 3.0));
        const std::vector<double> env = RmsEnvelope(held.l, window);

        // The level rises towards 1.3 with a time constant of 13 a^4 + 1 ms
        // and the amplitude follows its square: 95 % amplitude when the level
        // is sqrt(0.95), reached after tau ln(1.3 / (1.3 - 0.9747)).
        const double tau = 13.0 * std::pow(c.attack, 4.0) + 0.001;
        const double expected95 = tau * std::log(1.3 / (1.3 - std::sqrt(0.95)));
        const double measured95 = static_cast<double>(TimeToFraction(env, 0.95) * window) / fs;
        EXPECT_NEAR(measured95, expected95, 0.01 + 0.03 * expected95);

        Note(tg, 69, 0);
        const Audio tail = RenderAudio(tg, static_cast<int>(fs * 2.0));
        const std::vector<double> decay = RmsEnvelope(tail.l, window);
        const double tauR = 25.0 * std::pow(c.release, 4.0) + 0.002;
        if (c.release > 0.0f)
        {
            // Amplitude (the square of the level) falls at 2 / tau nepers per second.
            const size_t a = 4, b = a + static_cast<size_t>(0.4 * fs / window);
            const double slope = std::log(decay[b] / decay[a]) / (static_cast<double>((b - a) * window) / fs);
            EXPECT_NEAR(slope, -2.0 / tauR, 0.05 * 2.0 / tauR);
        }
        else
        {
            // A release of 0 ends the voice within a few ticks: 2 ms time
            // constant down to 0.01, then halving per tick (16 ticks in all).
            for (size_t i = static_cast<size_t>(0.015 * fs); i < tail.l.size(); ++i)
                ASSERT_EQ(tail.l[i], 0.0f) << i;
            EXPECT_FALSE(tg.Snapshot().voice[0].bActive);
        }
    }
}

TEST(TgVoiceSound, DecayToSustainAndSustainJump)
{
    const double fs = 44100.0;
    CVQ6TG reference;
    SetPlainProgram(reference);
    Note(reference, 69);
    const Audio full = RenderAudio(reference, 4410);
    const double peak = Rms(full.l, 2205, 4410);

    CVQ6TG tg;
    SetPlainProgram(tg);
    tg.SetProgramParam(kPrmVcaEgDecay, 0.4f);
    tg.SetProgramParam(kPrmVcaEgSustain, 0.5f);
    Note(tg, 69);
    const Audio a = RenderAudio(tg, static_cast<int>(fs * 3.0));
    // Sustain 0.5: the amplitude settles at a quarter of the full level.
    const double settled = Rms(a.l, a.l.size() - 4410, a.l.size());
    EXPECT_NEAR(settled / peak, 0.25, 0.01);
    // A sustain above the level makes the level jump there at the next tick.
    tg.SetProgramParam(kPrmVcaEgSustain, 1.0f);
    const Audio b = RenderAudio(tg, 4410);
    EXPECT_NEAR(Rms(b.l, 2205, 4410) / peak, 1.0, 0.01);
}

// Portamento 1: a new note glides from the previous one with a time
// constant of 0.44 s (VCO 1), so it is 63 % of the way after 0.44 s.
TEST(TgVoiceSound, PortamentoGlidesFromTheLastNote)
{
    const double fs = 48000.0;
    CVQ6TG tg;
    tg.SetSampleRate(static_cast<float>(fs));
    SetPlainProgram(tg);
    tg.SetProgramParam(kPrmPortamentoTime, 1.0f);
    Note(tg, 57);
    RenderAudio(tg, 4800);
    Note(tg, 57, 0);
    RenderAudio(tg, 4800);  // the voice is gone; 57 is the glide origin
    Note(tg, 69);
    const Audio a = RenderAudio(tg, static_cast<int>(fs * 4.0));
    const double target = 57.0 + 12.0 * (1.0 - std::exp(-1.0));
    double crossed = -1.0;
    const size_t window = 960;  // 20 ms
    for (size_t from = 0; from + window <= a.l.size(); from += window / 4)
    {
        const double hz = ZeroCrossingFrequency(a.l, fs, from, from + window);
        const double note = 69.0 + 12.0 * std::log2(hz / 440.0);
        if (hz > 0.0 && note >= target)
        {
            crossed = (static_cast<double>(from) + window / 2.0) / fs;
            break;
        }
    }
    EXPECT_NEAR(crossed, 0.44, 0.03);
    // It arrives.
    EXPECT_NEAR(Cents(ZeroCrossingFrequency(a.l, fs, a.l.size() - 9600), 440.0), 0.0, 2.0);
}

TEST(TgVoiceSound, ExactlyFifteenHundredTicksPerSecond)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        CVQ6TG tg;
        tg.SetSampleRate(rate);
        SetPlainProgram(tg, 1);
        Note(tg, 60);
        RenderAudio(tg, 1000, 100);
        const TgEngineSnapshot before = tg.Snapshot();
        for (int second = 0; second < 3; ++second)
        {
            const uint64_t voiceTicks = tg.Snapshot().uVoiceTicks;
            const uint64_t globalTicks = tg.Snapshot().uGlobalTicks;
            RenderAudio(tg, static_cast<int>(rate), 333);
            EXPECT_EQ(tg.Snapshot().uVoiceTicks - voiceTicks, 1500u);
            EXPECT_EQ(tg.Snapshot().uGlobalTicks - globalTicks, 1500u);
        }
        EXPECT_TRUE(before.voice[0].bActive);
    }
}

TEST(TgVoiceSound, NoteOnLandsOnItsSample)
{
    CVQ6TG tg;
    SetPlainProgram(tg);
    tg.SetProgramParam(kPrmVco1Waveform, StepToNormalized(kTgVcoSaw, 4, 0));
    RenderAudio(tg, 256);
    Note(tg, 60, 100, 100);
    float l[256], r[256];
    tg.Render(l, r, 256);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(l[i], 0.0f) << i;
    EXPECT_NE(l[101], 0.0f);
}

TEST(TgVoiceSound, UnisonSpreadPansVoicesApart)
{
    CVQ6TG tg;
    SetPlainProgram(tg, 2);
    tg.SetProgramParam(kPrmUnisonVoices, StepToNormalized(2, 16, 1));
    tg.SetProgramParam(kPrmUnisonSpread, 1.0f);
    tg.SetProgramParam(kPrmUnisonDetune, 1.0f);
    tg.SetProgramParam(kPrmVco1Level, 1.0f);
    // VCO 1 of the left voice alone: the right channel stays silent.
    Note(tg, 69);
    const Audio a = RenderAudio(tg, 44100);
    const TgEngineSnapshot s = tg.Snapshot();
    ASSERT_TRUE(s.voice[0].bActive && s.voice[1].bActive);
    // The two voices sit half a semitone up and down (detune 1, positions +-0.5).
    EXPECT_NEAR(s.voice[0].fPitch[0] - s.voice[1].fPitch[0], 1.0f, 1e-4f);
    // Voice 0 (pan mode "spread left") sounds only left, voice 1 only right.
    const double left = ZeroCrossingFrequency(a.l, 44100.0, 4410);
    const double right = ZeroCrossingFrequency(a.r, 44100.0, 4410);
    EXPECT_NEAR(Cents(left, NoteHz(69.5)), 0.0, 1.0);
    EXPECT_NEAR(Cents(right, NoteHz(68.5)), 0.0, 1.0);
}

// Pitch bend heard on a held note, at bend ranges 2 and 24, both ways and
// half way: the bend moves the note by range x bend and releasing it brings
// the note back.
TEST(TgVoiceSound, BentNotePitch)
{
    const double fs = 48000.0;
    struct Case
    {
        float range;  // semitones
        int bend14;   // pitch bend message value
        double expected;
    } cases[] = {
        {2.0f, 16383, 2.0}, {2.0f, 0, -2.0},    {2.0f, 12288, 1.0},  {2.0f, 4096, -1.0},
        {24.0f, 16383, 24.0}, {24.0f, 0, -24.0}, {24.0f, 12288, 12.0}, {24.0f, 4096, -12.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " bend " << c.bend14);
        CVQ6TG tg;
        tg.SetSampleRate(static_cast<float>(fs));
        SetPlainProgram(tg);
        tg.SetProgramParam(kPrmBendRange, c.range / 24.0f);
        const int note = 64;
        Note(tg, note);
        const Audio straight = RenderAudio(tg, 9600);
        EXPECT_NEAR(Cents(ZeroCrossingFrequency(straight.l, fs, 2400), NoteHz(note)), 0.0, 1.0);
        tg.PushMidi(0xE0, static_cast<uint8_t>(c.bend14 & 0x7F), static_cast<uint8_t>(c.bend14 >> 7), 0);
        const Audio bent = RenderAudio(tg, 24000);
        // From the next control tick on the whole note sits at the new pitch.
        EXPECT_NEAR(Cents(ZeroCrossingFrequency(bent.l, fs, 480), NoteHz(note + c.expected)), 0.0, 1.0);
        tg.PushMidi(0xE0, 0x00, 0x40, 0);  // centre
        const Audio back = RenderAudio(tg, 9600);
        EXPECT_NEAR(Cents(ZeroCrossingFrequency(back.l, fs, 480), NoteHz(note)), 0.0, 1.0);
    }
}

// The pan law: with Panpot p the left gain is min(1, (1 - p)^2) and the
// right gain min(1, (1 + p)^2) of the voice's level, so the centre keeps
// both channels at full level, half way to a side leaves the far channel a
// quarter of its amplitude, and a hard side silences the other exactly.
TEST(TgVoiceSound, PanpotLaw)
{
    const struct
    {
        float pan;  // -1..1
        double left, right;  // amplitude relative to the centre's
    } cases[] = {
        {-1.0f, 1.0, 0.0}, {-0.5f, 1.0, 0.25}, {0.0f, 1.0, 1.0}, {0.25f, 0.5625, 1.0}, {0.5f, 0.25, 1.0}, {1.0f, 0.0, 1.0},
    };
    auto render = [](float pan) {
        CVQ6TG tg;
        SetPlainProgram(tg);
        tg.SetProgramParam(kPrmPanpot, Norm(pan, -1.0f, 1.0f));
        tg.SetProgramParam(kPrmOutputVolume, 0.5f);  // well below the soft clipper's knee
        Note(tg, 69);
        return RenderAudio(tg, 22050);
    };
    const Audio centre = render(0.0f);
    const double level = Rms(centre.l, 4410, 22050);
    ASSERT_GT(level, 1e-3);
    EXPECT_DOUBLE_EQ(Rms(centre.r, 4410, 22050), level);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pan);
        const Audio a = render(c.pan);
        EXPECT_NEAR(Rms(a.l, 4410, 22050) / level, c.left, 1e-4);
        EXPECT_NEAR(Rms(a.r, 4410, 22050) / level, c.right, 1e-4);
        // Once the Panpot's own smoothing is over.
        if (c.left == 0.0)
        {
            for (size_t i = 4410; i < a.l.size(); ++i)
                ASSERT_EQ(a.l[i], 0.0f) << i;
        }
        if (c.right == 0.0)
        {
            for (size_t i = 4410; i < a.r.size(); ++i)
                ASSERT_EQ(a.r[i], 0.0f) << i;
        }
    }
}

// Without resonance each of the four filter stages is 3 dB down at the
// cutoff, so a tone at the cutoff leaves 12 dB below where it entered.
// The tone is the fundamental of a triangle, measured against the same
// note through the open filter (corrected for the open filter's own small
// loss at that frequency). Cutoff index 8192 is 523.25 Hz (note 72), and
// 1536 index steps are an octave.
TEST(TgVoiceSound, FilterIsTwelveDecibelsDownAtItsCutoff)
{
    const double pi = 3.14159265358979323846;
    // Amplitude gain of four one-pole stages with the pole of cutoff index
    // j, at hz.
    auto fourStages = [pi](double fs, int j, double hz) {
        const double d = std::min(0.5, std::pow(2.0, (j - 8192) / 1536.0) * 523.2511306011972 / fs);
        const double h = 4.0 - 2.0 * std::cos(2.0 * pi * d);
        const double p = std::max(0.17157399654388428, (h - std::sqrt(h * h - 4.0)) / 2.0);
        const double w = 2.0 * pi * hz / fs;
        const double stage = (1.0 - p) / std::sqrt(1.0 - 2.0 * p * std::cos(w) + p * p);
        return std::pow(stage, 4.0);
    };
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        for (int octave : {-1, 0, 1})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, octave " << octave);
            const int note = 72 + 12 * octave;
            const int index = 8192 + 1536 * octave;
            auto fundamental = [&](int cutoffIndex) {
                CVQ6TG tg;
                tg.SetSampleRate(rate);
                SetPlainProgram(tg);
                tg.SetProgramParam(kPrmVcfCutoff, static_cast<float>(cutoffIndex) / 16384.0f);
                tg.SetProgramParam(kPrmOutputVolume, 0.5f);
                Note(tg, note);
                const Audio a = RenderAudio(tg, static_cast<int>(rate * 0.6));
                return ToneAmplitude(a.l, rate, NoteHz(note), static_cast<size_t>(rate * 0.1), a.l.size());
            };
            const double open = fundamental(16384) / fourStages(rate, 16384, NoteHz(note));
            const double atCutoff = fundamental(index);
            EXPECT_NEAR(20.0 * std::log10(atCutoff / open), -12.04, 0.1);
        }
    }
}

// A sample-rate change with notes sounding stops every voice at once (no
// leftover of the old rate's pitches or filters), the output stays finite
// and clean, notes played after it sound at the right pitch at the new
// rate, and the old notes' note-offs change nothing.
TEST(TgVoiceSound, SampleRateChangeWithNotesSounding)
{
    CVQ6TG tg;
    tg.SetSampleRate(44100.0f);
    SetPlainProgram(tg, 8, kTgVcoSaw);
    tg.SetProgramParam(kPrmVcfResonance, 0.6f);
    for (int note : {48, 60, 64, 67})
        Note(tg, note);
    const Audio before = RenderAudio(tg, 4410);
    ASSERT_GT(Rms(before.l, 2205, 4410), 0.01);

    const float rates[] = {96000.0f, 22050.0f, 48000.0f, 192000.0f, 44100.0f};
    for (float rate : rates)
    {
        SCOPED_TRACE(rate);
        tg.SetSampleRate(rate);
        EXPECT_EQ(tg.GetSampleRate(), rate);
        const Audio silent = RenderAudio(tg, 2048);
        for (size_t i = 0; i < silent.l.size(); ++i)
            ASSERT_TRUE(silent.l[i] == 0.0f && silent.r[i] == 0.0f) << i;
        for (const TgVoiceSnapshot& v : tg.Snapshot().voice)
            EXPECT_FALSE(v.bActive);

        tg.SetProgramParam(kPrmVco1Waveform, StepToNormalized(kTgVcoTriangle, 4, 0));
        tg.SetProgramParam(kPrmVcfResonance, 0.0f);
        for (int note : {48, 60, 64, 67})
            Note(tg, note, 0);  // the old chord's note-offs
        Note(tg, 69);
        const Audio a = RenderAudio(tg, static_cast<int>(rate / 2));
        for (size_t i = 0; i < a.l.size(); ++i)
            ASSERT_TRUE(std::isfinite(a.l[i]) && !IsDenormal(a.l[i]) && !IsDenormal(a.r[i])) << i;
        EXPECT_NEAR(Cents(ZeroCrossingFrequency(a.l, rate, static_cast<size_t>(rate / 20)), 440.0), 0.0, 1.0);
        // The next change comes with a chord sounding again.
        tg.SetProgramParam(kPrmVco1Waveform, StepToNormalized(kTgVcoSaw, 4, 0));
        tg.SetProgramParam(kPrmVcfResonance, 0.6f);
        for (int note : {48, 60, 64, 67})
            Note(tg, note);
        RenderAudio(tg, static_cast<int>(rate / 20));
    }
}

}  // namespace
}  // namespace brevilon::tonegen
