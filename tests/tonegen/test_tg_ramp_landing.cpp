// The voice ramps land on their targets: a gain heading for 0 reaches
// exactly 0 and stays there, at every sample rate (44.1 kHz, whose ticks
// are 29 or 30 samples long, is where a ramp that only adds its step
// leaves a remainder that decays into denormals). Measured on the audio
// with flush-to-zero off, so that nothing but the engine keeps it clean.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include "tg_test_util.h"

namespace brevilon::tonegen {
namespace {

using namespace testing_util;

// Denormals are kept as they are for the length of a test.
class TgRampLanding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_uCsr = _mm_getcsr();
        _mm_setcsr(m_uCsr & ~0x8040u);  // flush-to-zero and denormals-are-zero off
    }
    void TearDown() override { _mm_setcsr(m_uCsr); }

private:
    unsigned m_uCsr = 0;
};

int CountDenormals(const std::vector<float>& x, size_t from = 0)
{
    int n = 0;
    for (size_t i = from; i < x.size(); ++i)
        n += IsDenormal(x[i]) ? 1 : 0;
    return n;
}

size_t CountNonZero(const std::vector<float>& x, size_t from)
{
    size_t n = 0;
    for (size_t i = from; i < x.size(); ++i)
        n += x[i] != 0.0f ? 1 : 0;
    return n;
}

// Two notes held on one of a few programs (levels, filter, envelope and
// volume drawn from the variant number), past their attack.
void HoldNotes(CVQ6TG& tg, float rate, int variant)
{
    uint32_t x = 2654435761u * static_cast<uint32_t>(variant + 1);
    auto unit = [&x] {
        x = x * 1664525u + 1013904223u;
        return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
    };
    tg.SetSampleRate(rate);
    SetPlainProgram(tg, 8, kTgVcoSaw);
    for (int k = 0; k < 4; ++k)
        tg.SetProgramParam(kPrmVco1Level + 4 * k, unit());
    tg.SetProgramParam(kPrmVcfCutoff, 0.45f + 0.55f * unit());
    tg.SetProgramParam(kPrmVcfResonance, 0.5f * unit());
    tg.SetProgramParam(kPrmVcfEgIntensity, unit());
    tg.SetProgramParam(kPrmVcaEgSustain, 0.3f + 0.7f * unit());
    tg.SetProgramParam(kPrmVcaEgDecay, 0.5f * unit());
    tg.SetProgramParam(kPrmOutputVolume, 0.3f + 0.7f * unit());
    tg.SetProgramParam(kPrmNoiseLevel, 0.3f * unit());
    Note(tg, 48 + variant % 12);
    Note(tg, 60);
    RenderAudio(tg, static_cast<int>(rate / 10));
}

// 44.1 kHz gets the most programs: its ticks of 29 and 30 samples round
// the most ramps short of their targets.
int Variants(float rate)
{
    return rate == 44100.0f ? 40 : 8;
}

// Panpot hard left with notes held: once the move is over (the parameter's
// own smoothing takes 50 ms) the right channel is exactly 0 while the left
// one sounds, and no sample is denormal.
TEST_F(TgRampLanding, PanHardLeftSilencesTheRightChannelExactly)
{
    for (float rate : {44100.0f, 48000.0f, 22050.0f, 88200.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        size_t nonZero = 0;
        int denormals = 0;
        for (int variant = 0; variant < Variants(rate); ++variant)
        {
            CVQ6TG tg;
            HoldNotes(tg, rate, variant);
            tg.SetProgramParam(kPrmPanpot, 0.0f);
            const Audio a = RenderAudio(tg, static_cast<int>(rate), 100);
            const size_t settled = static_cast<size_t>(rate * 0.07);
            nonZero += CountNonZero(a.r, settled);
            denormals += CountDenormals(a.l) + CountDenormals(a.r);
            EXPECT_GT(Rms(a.l, settled, a.l.size()), 1e-6) << variant;
        }
        EXPECT_EQ(nonZero, 0u);
        EXPECT_EQ(denormals, 0);
    }
}

// Output Volume to 0: both channels fall to exactly 0 and stay there, with
// the voices still sounding underneath.
TEST_F(TgRampLanding, OutputVolumeZeroSilencesBothChannelsExactly)
{
    for (float rate : {44100.0f, 48000.0f, 22050.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        size_t nonZero = 0;
        int denormals = 0;
        for (int variant = 0; variant < Variants(rate); ++variant)
        {
            CVQ6TG tg;
            HoldNotes(tg, rate, variant);
            tg.SetProgramParam(kPrmOutputVolume, 0.0f);
            const Audio a = RenderAudio(tg, static_cast<int>(rate / 2), 128);
            const size_t settled = static_cast<size_t>(rate * 0.07);
            nonZero += CountNonZero(a.l, settled) + CountNonZero(a.r, settled);
            denormals += CountDenormals(a.l) + CountDenormals(a.r);
            EXPECT_NE(tg.GetVoiceActivityMask(), 0) << variant;
            // Back up again: the voices were there all along.
            tg.SetProgramParam(kPrmOutputVolume, 1.0f);
            const Audio b = RenderAudio(tg, static_cast<int>(rate / 10), 128);
            EXPECT_GT(Rms(b.l, b.l.size() / 2, b.l.size()) + Rms(b.r, b.r.size() / 2, b.r.size()), 1e-6)
                << variant;
        }
        EXPECT_EQ(nonZero, 0u);
        EXPECT_EQ(denormals, 0);
    }
}

// A ramp that moves between two nonzero values lands on them too: pan
// swept back and forth and a voice's oscillator levels toggled, with the
// audio free of denormals throughout, and the pan back at hard right
// leaving the left channel at exactly 0.
TEST_F(TgRampLanding, RepeatedMovesEndExactly)
{
    CVQ6TG tg;
    HoldNotes(tg, 44100.0f, 1);
    tg.SetProgramParam(kPrmVco1Level, 0.8f);
    int denormals = 0;
    for (int move = 0; move < 20; ++move)
    {
        tg.SetProgramParam(kPrmPanpot, move % 2 == 0 ? 0.0f : 0.75f);
        tg.SetProgramParam(kPrmVco2Level, move % 3 == 0 ? 0.0f : 0.5f);
        const Audio a = RenderAudio(tg, 4410, 64);
        denormals += CountDenormals(a.l) + CountDenormals(a.r);
    }
    tg.SetProgramParam(kPrmPanpot, 1.0f);
    const Audio a = RenderAudio(tg, 44100, 64);
    denormals += CountDenormals(a.l) + CountDenormals(a.r);
    EXPECT_EQ(denormals, 0);
    EXPECT_EQ(CountNonZero(a.l, 4410), 0u);
    EXPECT_GT(Rms(a.r, 4410, a.r.size()), 1e-6);
}

}  // namespace
}  // namespace brevilon::tonegen
