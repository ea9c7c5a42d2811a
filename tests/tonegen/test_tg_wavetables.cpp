#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tonegen/TgTables.h"

namespace brevilon::tonegen {
namespace {

const float kRates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 384000.0f};

// Amplitude of every harmonic 0..1024 of one band period (2048 samples),
// measured with a plain recursive FFT.
void Fft(std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    if (n == 1)
        return;
    std::vector<std::complex<double>> even(n / 2), odd(n / 2);
    for (size_t i = 0; i < n / 2; ++i)
    {
        even[i] = x[2 * i];
        odd[i] = x[2 * i + 1];
    }
    Fft(even);
    Fft(odd);
    for (size_t k = 0; k < n / 2; ++k)
    {
        const auto t = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n)) *
                       odd[k];
        x[k] = even[k] + t;
        x[k + n / 2] = even[k] - t;
    }
}

std::vector<double> Harmonics(const float* band)
{
    std::vector<std::complex<double>> x(band, band + kTgWaveLength);
    Fft(x);
    std::vector<double> amp(kTgWaveLength / 2 + 1);
    for (size_t k = 0; k < amp.size(); ++k)
        amp[k] = std::abs(x[k]) * 2.0 / kTgWaveLength;
    return amp;
}

double NoteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// fs / (2 f0) limited to 1..1023: harmonics below this lie below Nyquist.
double NyquistHarmonic(int note, double fs)
{
    return std::clamp(fs / (2.0 * NoteHz(note)), 1.0, 1023.0);
}

// Relative to the fundamental. Absent: below -150 dB (what float samples
// leave is about -160 dB). Present: the weakest harmonic a band keeps, the
// top of a low triangle band (1/j^2), sits near -122 dB; saw harmonics fall
// only as 1/k and stay above -60 dB.
constexpr double kAbsent = 3e-8;
constexpr double kPresentTriangle = 3e-7;
constexpr double kPresentSaw = 1e-4;

TEST(TgWavetables, Saw440At44kHoldsHarmonics1To49)
{
    auto t = CVQ6TGTables::Acquire(44100.0f);
    const auto amp = Harmonics(t->Band(TgWave::Saw, 69));
    const double a1 = amp[1];
    ASSERT_GT(a1, 0.1);
    EXPECT_LT(amp[0], kAbsent * a1);
    for (int k = 1; k <= 49; ++k)
        EXPECT_GT(amp[k], kPresentSaw * a1) << "harmonic " << k;
    for (int k = 50; k <= 1024; ++k)
        EXPECT_LT(amp[k], kAbsent * a1) << "harmonic " << k;
    // A saw falls as 1/k; the roll-off is still mild on the low harmonics
    // and takes the top ones down smoothly.
    for (int k = 2; k <= 5; ++k)
    {
        EXPECT_LE(amp[k] * k / a1, 1.0 + 1e-9) << k;
        EXPECT_GT(amp[k] * k / a1, 0.95) << k;
    }
    EXPECT_LT(amp[49] * 49 / a1, 0.1);
    for (int k = 2; k <= 49; ++k)
        EXPECT_LT(amp[k], amp[k - 1]) << k;
}

TEST(TgWavetables, Triangle440At44kHoldsOddHarmonicsBelowNyquist)
{
    auto t = CVQ6TGTables::Acquire(44100.0f);
    const auto amp = Harmonics(t->Band(TgWave::Triangle, 69));
    const double a1 = amp[1];
    for (int j = 1; j <= 1024; ++j)
    {
        const bool expected = (j % 2 == 1) && j <= 49;
        if (expected)
            EXPECT_GT(amp[j], kPresentTriangle * a1) << "harmonic " << j;
        else
            EXPECT_LT(amp[j], kAbsent * a1) << "harmonic " << j;
    }
    // 1/j^2, slightly rolled off.
    EXPECT_NEAR(amp[3] / a1, 1.0 / 9.0, 0.005);
    EXPECT_LE(amp[3] / a1, 1.0 / 9.0);
}

// Every band of every rate holds exactly the harmonics the note can carry:
// the saw those below trunc(c), the triangle the odd ones below c, where c
// is fs / (2 f0); nothing at or above Nyquist folds back.
TEST(TgWavetables, EveryBandHoldsOnlyHarmonicsBelowNyquist)
{
    for (float rate : kRates)
    {
        auto t = CVQ6TGTables::Acquire(rate);
        for (int n = 0; n < kTgNoteCount; ++n)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, band " << n);
            const double c = NyquistHarmonic(n, rate);
            const auto saw = Harmonics(t->Band(TgWave::Saw, n));
            const auto tri = Harmonics(t->Band(TgWave::Triangle, n));
            int sawWrong = 0;
            int triWrong = 0;
            for (int k = 1; k <= 1024; ++k)
            {
                const bool sawHas = k == 1 || k < static_cast<int>(c);
                const bool triHas = k == 1 || (k % 2 == 1 && k < c);
                sawWrong += sawHas ? !(saw[k] > kPresentSaw * saw[1]) : !(saw[k] < kAbsent * saw[1]);
                triWrong += triHas ? !(tri[k] > kPresentTriangle * tri[1]) : !(tri[k] < kAbsent * tri[1]);
            }
            EXPECT_EQ(sawWrong, 0);
            EXPECT_EQ(triWrong, 0);
        }
    }
}

TEST(TgWavetables, TopBandsArePureSines)
{
    // At 44.1 kHz every note from 125 up has its second harmonic above
    // Nyquist (c < 2): one sine, in every family built from a spectrum.
    auto t = CVQ6TGTables::Acquire(44100.0f);
    for (int n = 125; n < kTgNoteCount; ++n)
    {
        ASSERT_LT(NyquistHarmonic(n, 44100.0), 2.0);
        for (TgWave family : {TgWave::Triangle, TgWave::Saw})
        {
            const float* band = t->Band(family, n);
            const auto amp = Harmonics(band);
            double rest = 0.0;
            for (size_t k = 2; k < amp.size(); ++k)
                rest = std::max(rest, amp[k]);
            EXPECT_LT(rest, kAbsent * amp[1]) << "band " << n;
            // The samples follow the sine itself: the triangle -cos (minimum
            // at 0), the saw -sin (rising through the middle).
            double err = 0.0;
            for (int m = 0; m < kTgWaveLength; ++m)
            {
                const double x = 2.0 * std::numbers::pi * m / kTgWaveLength;
                const double ideal = -amp[1] * (family == TgWave::Triangle ? std::cos(x) : std::sin(x));
                err = std::max(err, std::abs(band[m] - ideal));
            }
            EXPECT_LT(err, 1e-6) << "band " << n;
        }
    }
}

TEST(TgWavetables, ShapesGuardsAndPeaks)
{
    for (float rate : kRates)
    {
        SCOPED_TRACE(rate);
        auto t = CVQ6TGTables::Acquire(rate);
        float triPeak = 0.0f;
        float sawPeak = 0.0f;
        for (int n = 0; n < kTgNoteCount; ++n)
        {
            SCOPED_TRACE(n);
            const float* tri = t->Band(TgWave::Triangle, n);
            const float* saw = t->Band(TgWave::Saw, n);
            const float* win = t->Band(TgWave::SyncWindow, n);
            const int L = kTgWaveLength;

            // Guards repeat sample 0, so every period is continuous across its end.
            EXPECT_EQ(tri[L], tri[0]);
            EXPECT_EQ(saw[L], saw[0]);
            EXPECT_EQ(win[L], win[0]);

            // Triangle: minimum at 0, maximum at half the period, symmetric.
            EXPECT_EQ(std::min_element(tri, tri + L) - tri, 0);
            EXPECT_EQ(std::max_element(tri, tri + L) - tri, L / 2);
            EXPECT_NEAR(tri[L / 2], -tri[0], 1e-6f);
            triPeak = std::max(triPeak, *std::max_element(tri, tri + L));

            // Saw: the jump at 0 (its midpoint, 0), falling just after it and
            // rising through the middle of the period (bands without roll-off
            // ripple a little on the way, so look in steps of 1/32 period).
            EXPECT_NEAR(saw[0], 0.0f, 1e-6f);
            EXPECT_NEAR(saw[L / 2], 0.0f, 1e-6f);
            EXPECT_LT(saw[1], 0.0f);
            EXPECT_GT(saw[L - 1], 0.0f);
            int falling = 0;
            for (int m = L / 4; m + L / 32 <= 3 * L / 4; m += L / 32)
                falling += saw[m + L / 32] <= saw[m];
            EXPECT_EQ(falling, 0);
            sawPeak = std::max(sawPeak, *std::max_element(saw, saw + L));

            // Sync window: -1 at the jump and in the guard, peak exactly 0.
            EXPECT_EQ(win[0], -1.0f);
            EXPECT_EQ(*std::max_element(win, win + L), 0.0f);
            EXPECT_GE(*std::min_element(win, win + L), -1.0f);
            EXPECT_EQ(win[L / 2], win[L / 2 - 1]);
        }
        // Each family peaks at exactly 0.5 over all its bands.
        EXPECT_EQ(triPeak, 0.5f);
        EXPECT_EQ(sawPeak, 0.5f);
    }
}

// The window is a band-limited ramp over the ideal ramp, mapped to -1..0:
// multiplied back by the ideal ramp it must be band-limited again, to the
// harmonics below trunc(c) of its own band.
TEST(TgWavetables, SyncWindowComesFromItsBandsRamp)
{
    for (float rate : {44100.0f, 48000.0f})
    {
        auto t = CVQ6TGTables::Acquire(rate);
        for (int n = 0; n < kTgNoteCount; ++n)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, band " << n);
            const float* w = t->Band(TgWave::SyncWindow, n);
            std::vector<float> ramp(kTgWaveLength);
            for (int m = 0; m < kTgWaveLength; ++m)
                ramp[m] = static_cast<float>((w[m] + 1.0) * (m / 1024.0 - 1.0));
            const auto amp = Harmonics(ramp.data());
            const int top = std::max(1, static_cast<int>(NyquistHarmonic(n, rate)) - 1);
            double above = 0.0;
            for (int k = top + 1; k <= 1024; ++k)
                above = std::max(above, amp[k]);
            EXPECT_LT(above, 1e-7 * amp[1]);
            EXPECT_GT(amp[top], 1e-7 * amp[1]);
        }
    }
}

TEST(TgWavetables, SyncWindowNarrowsWithMoreHarmonics)
{
    auto t = CVQ6TGTables::Acquire(44100.0f);
    // Samples where the window takes more than half the gain away.
    auto width = [&](int band) {
        const float* w = t->Band(TgWave::SyncWindow, band);
        return std::count_if(w, w + kTgWaveLength, [](float v) { return v < -0.5f; });
    };
    // A low band (many harmonics) keeps the slave whole over most of the
    // period and cuts only near the master's wrap.
    const float* low = t->Band(TgWave::SyncWindow, 36);
    EXPECT_GT(low[kTgWaveLength / 2], -0.01f);
    EXPECT_LT(low[kTgWaveLength - 1], -0.5f);
    EXPECT_LT(width(36), width(72));
    EXPECT_LT(width(72), width(108));
}

}  // namespace
}  // namespace brevilon::tonegen
