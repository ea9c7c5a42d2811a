// Filter designers judged by their responses, curves and tempo conversions
// by the values they must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <vector>

#include "effects/dsp/fx_math.h"

namespace trov::z7163 {
namespace {

// Pi in double precision, so reference responses are not limited by float rounding.
constexpr double kPiD = 3.14159265358979323846;
constexpr float kRate = 48000.0f;

// |H| of the filter at freq, from its coefficients.
double Magnitude(const BiquadCoefficients& c, double freq, double fs)
{
    // z1 is e^(-jωT) on the unit circle, the delay term at freq, and z2 is its square.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPiD * freq / fs);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2;
    // The feedback terms are subtracted here while Filter adds c.a1 and c.a2. The coefficients
    // therefore carry the sign that the difference equation adds, and both helpers agree only
    // under that convention.
    const std::complex<double> den = 1.0 - double(c.a1) * z1 - double(c.a2) * z2;
    return std::abs(num / den);
}

// Runs x through the filter as the effect types do.
std::vector<float> Filter(const BiquadCoefficients& c, const std::vector<float>& x)
{
    std::vector<float> y(x.size());
    // The filter starts from silence: all past inputs and outputs are zero.
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        y[n] = c.b0 * x[n] + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = y[n];
    }
    return y;
}

// Steady-state gain of a sine at freq through the filter: the RMS of the
// output over the input's, over the second half of one second.
double MeasuredGain(const BiquadCoefficients& c, double freq, double fs)
{
    // One second of samples at fs, e.g. 48000 samples at 48 kHz.
    const size_t n = static_cast<size_t>(fs);
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(0.5 * std::sin(2.0 * kPiD * freq * double(i) / fs));
    const std::vector<float> y = Filter(c, x);
    double ex = 0, ey = 0;
    // Only the second half is measured, so the start-up transient has died away. Both sums cover
    // the same samples, so their ratio's root is the RMS ratio. A freq of 0 makes every input
    // sample 0, and the result is then 0/0, NaN.
    for (size_t i = n / 2; i < n; ++i)
    {
        ex += double(x[i]) * x[i];
        ey += double(y[i]) * y[i];
    }
    return std::sqrt(ey / ex);
}

double Db(double ratio)
{
    // A ratio of 0 gives -infinity, which is why zero-gain expectations are checked on the linear
    // magnitude instead.
    return 20.0 * std::log10(ratio);
}

bool Same(const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    // Exact equality is used on purpose: clamped designs must give bit-identical coefficients, not
    // merely close ones.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

// Designers under test, each set up at a frequency f of interest.
using Designer = std::function<BiquadCoefficients(float f, float fs)>;

BiquadCoefficients BandPass(float f, float fs, float q = 2.0f)
{
    BiquadCoefficients c;
    // The argument order is (frequency, Q, output, rate), with the rate last.
    BandPassCoefficients(f, q, c, fs);
    return c;
}
BiquadCoefficients BandReject(float f, float fs)
{
    BiquadCoefficients c;
    BandRejectCoefficients(f, 2.0f, c, fs);
    return c;
}
BiquadCoefficients HighPass(float f, float fs)
{
    BiquadCoefficients c;
    HighPass1Coefficients(f, c, fs);
    return c;
}
BiquadCoefficients LowPass(float f, float fs)
{
    BiquadCoefficients c;
    LowPass1Coefficients(f, c, fs);
    return c;
}
BiquadCoefficients Peak(float f, float fs, float db, float q)
{
    BiquadCoefficients c;
    float w0 = 0;
    // PeakPrewarp both returns k and writes w0, so it must run before PeakCoefficients, which
    // takes both.
    const float k = PeakPrewarp(f, q, w0, fs);
    // Decibels become a linear gain, e.g. 12 dB gives 10^0.6 ≈ 3.981.
    PeakCoefficients(std::pow(10.0f, db / 20.0f), k, w0, c);
    return c;
}
BiquadCoefficients Shelf(float f, float fs, float db, bool high)
{
    BiquadCoefficients c;
    // The prewarp and the flag passed to ShelfCoefficients both follow high, so the shelf kind and
    // its prewarp always agree.
    const float k = high ? HighShelfPrewarp(f, fs) : LowShelfPrewarp(f, fs);
    ShelfCoefficients(std::pow(10.0f, db / 20.0f), k, high ? 1 : 0, c);
    return c;
}

TEST(FxMath, DesignersGainAtDcNyquistAndTheirFrequency)
{
    // This sentinel is compared with ==, so it must never equal a real expectation.
    constexpr double kNone = -999.0;  // |H| of exactly 0 in dB terms
    struct Case
    {
        const char* name;
        Designer make;
        float freq;
        double dcDb, nyquistDb, atFreqDb;
    } cases[] = {
        {"band-pass", [](float f, float fs) { return BandPass(f, fs); }, 1000.0f, kNone, kNone, 0.0},
        {"band-pass wide", [](float f, float fs) { return BandPass(f, fs, 0.5f); }, 8000.0f, kNone, kNone, 0.0},
        {"notch", BandReject, 1000.0f, 0.0, 0.0, kNone},
        {"high-pass", HighPass, 1000.0f, kNone, 0.0, -3.0103},
        {"low-pass", LowPass, 1000.0f, 0.0, kNone, -3.0103},
        {"peak +12", [](float f, float fs) { return Peak(f, fs, 12.0f, 1.0f); }, 1000.0f, 0.0, 0.0, 12.0},
        {"peak -18", [](float f, float fs) { return Peak(f, fs, -18.0f, 4.0f); }, 6300.0f, 0.0, 0.0, -18.0},
        {"peak +6 wide", [](float f, float fs) { return Peak(f, fs, 6.0f, 0.5f); }, 100.0f, 0.0, 0.0, 6.0},
        // First-order shelves: the full gain at one end, none at the other,
        // and half the step in power at the corner.
        {"low shelf +12", [](float f, float fs) { return Shelf(f, fs, 12.0f, false); }, 500.0f, 12.0, 0.0, 9.2554},
        {"low shelf -12", [](float f, float fs) { return Shelf(f, fs, -12.0f, false); }, 500.0f, -12.0, 0.0, -9.2554},
        {"high shelf +12", [](float f, float fs) { return Shelf(f, fs, 12.0f, true); }, 1500.0f, 0.0, 12.0, 9.2554},
        {"high shelf -15", [](float f, float fs) { return Shelf(f, fs, -15.0f, true); }, 1500.0f, 0.0, -15.0, -12.1249},
    };
    // A boost's corner value is half the power step in dB, e.g. +12 dB gives 10·log10((1 +
    // 15.85)/2) ≈ 9.2554. A cut mirrors the boost of the same size: for -15 dB, +15 dB gives
    // 10·log10((1 + 31.62)/2) ≈ 12.125, so -12.1249 is expected. For the first-order high and low
    // passes, -3.0103 dB is half power.
    for (float fs : {44100.0f, 48000.0f, 96000.0f})
        for (const auto& c : cases)
        {
            const BiquadCoefficients k = c.make(c.freq, fs);
            // The three checkpoints are DC, Nyquist and the design frequency, in the order of the
            // dcDb, nyquistDb and atFreqDb fields.
            const double at[3] = {0.0, fs / 2.0, c.freq};
            const double want[3] = {c.dcDb, c.nyquistDb, c.atFreqDb};
            for (int i = 0; i < 3; ++i)
            {
                const double g = Magnitude(k, at[i], fs);
                // A zero is checked as a linear magnitude below 1e-5, because its decibel value
                // would be -infinity.
                if (want[i] == kNone)
                    EXPECT_LT(g, 1e-5) << c.name << " at " << at[i] << " Hz, fs " << fs;
                else
                    EXPECT_NEAR(Db(g), want[i], 0.02) << c.name << " at " << at[i] << " Hz, fs " << fs;
            }
        }
}

TEST(FxMath, RunningTheFiltersMatchesTheirResponse)
{
    const BiquadCoefficients bp = BandPass(1000.0f, kRate);
    // Running samples through Filter and comparing with Magnitude's predictions confirms that the
    // two helpers share the coefficient sign convention.
    EXPECT_NEAR(MeasuredGain(bp, 1000.0, kRate), 1.0, 2e-3);
    EXPECT_LT(MeasuredGain(bp, 100.0, kRate), 0.1);
    const BiquadCoefficients lp = LowPass(2000.0f, kRate);
    EXPECT_NEAR(Db(MeasuredGain(lp, 2000.0, kRate)), -3.01, 0.02);
    const BiquadCoefficients peak = Peak(3000.0f, kRate, -12.0f, 2.0f);
    EXPECT_NEAR(Db(MeasuredGain(peak, 3000.0, kRate)), -12.0, 0.02);
    EXPECT_NEAR(Db(MeasuredGain(peak, 50.0, kRate)), 0.0, 0.02);
}

TEST(FxMath, UnityGainPeaksAndShelvesPassTheSignalUnchanged)
{
    // An impulse plus a later negative pulse, so both the step response and how the state carries
    // over between pulses are exercised.
    std::vector<float> x(64, 0.0f);
    x[0] = 1.0f;
    x[5] = -0.5f;
    const BiquadCoefficients filters[] = {
        Peak(1000.0f, kRate, 0.0f, 1.0f), Peak(15000.0f, kRate, 0.0f, 8.0f),
        Shelf(500.0f, kRate, 0.0f, false), Shelf(1500.0f, kRate, 0.0f, true),
    };
    for (const auto& f : filters)
    {
        // At 0 dB the linear gain is exactly 1, so each design must reduce to a pass-through
        // within 1e-6 on every sample.
        const std::vector<float> y = Filter(f, x);
        for (size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(y[n], x[n], 1e-6f) << n;
    }
}

TEST(FxMath, WideBandsUseTheLimitedBandwidthAngle)
{
    // At 10 kHz with Q 0.05 the half-bandwidth angle is far beyond 0.95 pi/2:
    // any smaller Q gives the same, finite filter, still unity at its centre.
    const BiquadCoefficients a = BandPass(10000.0f, kRate, 0.05f);
    const BiquadCoefficients b = BandPass(10000.0f, kRate, 0.001f);
    // A Q of 0 must give the same coefficients as 0.05, so no Q, however small, drives the angle
    // past the limit.
    const BiquadCoefficients zero = BandPass(10000.0f, kRate, 0.0f);
    EXPECT_TRUE(Same(a, b));
    EXPECT_TRUE(Same(a, zero));
    EXPECT_TRUE(std::isfinite(a.b0) && std::isfinite(a.a1) && std::isfinite(a.a2));
    EXPECT_NEAR(Magnitude(a, 10000.0, kRate), 1.0, 1e-5);
    // A Q just wide enough to stay below the limit still changes the filter.
    EXPECT_FALSE(Same(BandPass(10000.0f, kRate, 1.0f), a));

    float w0 = 0;
    // 20 kHz is above 0.45 × 44100 = 19845 Hz, so this prewarp must still come out finite and at a
    // fixed value.
    const float kLimited = PeakPrewarp(20000.0f, 0.5f, w0, 44100.0f);
    EXPECT_TRUE(std::isfinite(kLimited));
    EXPECT_NEAR(kLimited, std::tan(1.4922565), 1e-3);
}

// Whether the filter's impulse response dies away.
bool Decays(const BiquadCoefficients& c)
{
    // 20000 samples of an impulse response, of which the last 1000 are judged.
    std::vector<float> x(20000, 0.0f);
    x[0] = 1.0f;
    const std::vector<float> y = Filter(c, x);
    for (size_t n = y.size() - 1000; n < y.size(); ++n)
        if (!(std::fabs(y[n]) < 1e-4f))
            return false;
    return true;
}

TEST(FxMath, FrequenciesAboveFortyFivePercentOfTheRateAreGuarded)
{
    const Designer designers[] = {
        [](float f, float fs) { return BandPass(f, fs); },
        BandReject,
        HighPass,
        LowPass,
        [](float f, float fs) { return Peak(f, fs, 12.0f, 1.0f); },
        [](float f, float fs) { return Peak(f, fs, -12.0f, 0.5f); },
        [](float f, float fs) { return Shelf(f, fs, 12.0f, false); },
        [](float f, float fs) { return Shelf(f, fs, -12.0f, false); },
        [](float f, float fs) { return Shelf(f, fs, 12.0f, true); },
        [](float f, float fs) { return Shelf(f, fs, -12.0f, true); },
    };
    for (float fs : {32000.0f, 22050.0f, 8000.0f})
    {
        // The frequency at which designs are limited, e.g. 14400 Hz at 32 kHz or 3600 Hz at 8 kHz.
        // The 20 kHz probe is above it at all three rates.
        const float guard = 0.45f * fs;
        int i = 0;
        for (const auto& make : designers)
        {
            // Above the guard every design is the one at the guard, and stable.
            for (float f : {20000.0f, fs / 2.0f, fs, 1e9f, std::numeric_limits<float>::infinity()})
            {
                const BiquadCoefficients c = make(f, fs);
                // Infinity and 1e9 must clamp to the same coefficients as the guard itself, not
                // merely to a similar filter.
                EXPECT_TRUE(Same(c, make(guard, fs))) << "designer " << i << " f " << f << " fs " << fs;
                EXPECT_TRUE(Decays(c)) << "designer " << i << " f " << f << " fs " << fs;
            }
            // Below it nothing changes.
            EXPECT_FALSE(Same(make(0.44f * fs, fs), make(guard, fs))) << "designer " << i << " fs " << fs;
            // Nor do frequencies at or below 0 Hz or NaN break a filter.
            for (float f : {0.0f, -100.0f, std::numeric_limits<float>::quiet_NaN()})
                EXPECT_TRUE(Decays(make(f, fs))) << "designer " << i << " f " << f << " fs " << fs;
            // i only numbers the designers in failure messages.
            ++i;
        }
    }
}

TEST(FxMath, HostileGainsAndRatesGiveFiniteFilters)
{
    // Zero, negative, NaN and infinite linear gains must not produce non-finite coefficients.
    for (float g : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        BiquadCoefficients c;
        float w0 = 0;
        const float k = PeakPrewarp(1000.0f, 1.0f, w0, kRate);
        PeakCoefficients(g, k, w0, c);
        EXPECT_TRUE(std::isfinite(c.b0) && std::isfinite(c.a2)) << g;
        ShelfCoefficients(g, LowShelfPrewarp(500.0f, kRate), 0, c);
        EXPECT_TRUE(std::isfinite(c.b0) && std::isfinite(c.a1)) << g;
    }
    // Sample rates of zero, negative or NaN must still give filters whose impulse response decays.
    for (float fs : {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        EXPECT_TRUE(Decays(BandPass(1000.0f, fs))) << fs;
        EXPECT_TRUE(Decays(HighPass(1000.0f, fs))) << fs;
    }
}

TEST(FxMath, TempoAndNoteLengths)
{
    // At 120 BPM a quarter lasts 0.5 s, so index 4 is an eighth (0.25 s) and index 6 a quarter (2
    // Hz).
    EXPECT_FLOAT_EQ(TempoToPeriod(120.0f, 4, 1.0f), 0.25f);      // an eighth at 120 BPM
    EXPECT_FLOAT_EQ(TempoToFrequency(120.0f, 6, 1.0f), 2.0f);    // quarters at 120 BPM
    EXPECT_FLOAT_EQ(TempoToFrequency(120.0f, 6, 2.0f), 1.0f);    // two quarters long
    EXPECT_FLOAT_EQ(TempoToPeriod(120.0f, 4, 2.0f), 0.5f);
    // The note-length parameters, "1/16" to "1/1", at 120 BPM.
    const float seconds[8] = {0.125f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 1.0f, 2.0f};
    for (int step = 0; step < 8; ++step)
    {
        const int32_t index = kFirstNoteLengthIndex + step;
        EXPECT_FLOAT_EQ(TempoToPeriod(120.0f, index, 1.0f), seconds[step]) << step;
        // Frequency must be the reciprocal of period for every step.
        EXPECT_NEAR(TempoToFrequency(120.0f, index, 1.0f) * seconds[step], 1.0f, 1e-6f) << step;
    }
    EXPECT_FLOAT_EQ(TempoToPeriod(60.0f, 0, 1.0f), 0.125f);      // 1/32 at 60 BPM
    // The times factor multiplies the period: 16 quarters at 90 BPM is 16·60/90 s.
    EXPECT_FLOAT_EQ(TempoToPeriod(90.0f, 6, 16.0f), 16.0f * 60.0f / 90.0f);
    // Tempos out of range, bad note indices and times factors are limited.
    EXPECT_FLOAT_EQ(TempoToPeriod(0.0f, 6, 1.0f), 3.0f);         // 20 BPM
    EXPECT_FLOAT_EQ(TempoToPeriod(-5.0f, 6, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(TempoToPeriod(std::numeric_limits<float>::quiet_NaN(), 6, 1.0f), 0.5f);  // 120 BPM
    // 1000 BPM clamps to 400 BPM, so quarters repeat at 400/60 Hz.
    EXPECT_FLOAT_EQ(TempoToFrequency(1000.0f, 6, 1.0f), 400.0f / 60.0f);
    EXPECT_FLOAT_EQ(TempoToPeriod(120.0f, 42, 1.0f), 2.0f);      // "1/1"
    // A negative index clamps to 1/32, which at 120 BPM lasts 0.0625 s.
    EXPECT_FLOAT_EQ(TempoToPeriod(120.0f, -3, 1.0f), 0.0625f);   // "1/32"
    EXPECT_FLOAT_EQ(TempoToPeriod(120.0f, 6, 0.0f), 0.5f);       // times 1
    // A times factor of 100 clamps to 16: 0.5 s × 16 = 8 s.
    EXPECT_FLOAT_EQ(TempoToPeriod(120.0f, 6, 100.0f), 8.0f);     // times 16
}

// The points pin the curves, e.g. a delay of 0.1 per step up to 100. 1, 10 and 100 sit on an LFO
// line of 0.02 per step. RatioToSlope gives 1/10 at 90 and 1/11 at 91, and 0 from 131 up, an
// infinite ratio.
TEST(FxMath, ParameterCurves)
{
    struct Case
    {
        float (*curve)(float);
        float x;
        float expected;
    } cases[] = {
        {DelayTimeCurve, 0.0f, 0.0f},          {DelayTimeCurve, 82.0f, 8.2f},
        {DelayTimeCurve, 100.0f, 10.0f},       {DelayTimeCurve, 140.0f, 50.0f},
        {LfoFrequencyCurve, 1.0f, 0.02f},      {LfoFrequencyCurve, 10.0f, 0.2f},
        {LfoFrequencyCurve, 100.0f, 2.0f},     {LfoFrequencyCurve, 160.0f, 5.0f},
        {LfoFrequencyCurve, 210.0f, 10.0f},    {LfoFrequencyCurve, 230.0f, 20.0f},
        {SignedLfoFrequencyCurve, 0.0f, 0.0f}, {SignedLfoFrequencyCurve, -80.0f, -5.0f},
        {SignedLfoFrequencyCurve, 50.0f, 2.0f}, {SignedLfoFrequencyCurve, 105.0f, 10.0f},
        {SignedLfoFrequencyCurve, 115.0f, 20.0f}, {SignedLfoFrequencyCurve, -115.0f, -20.0f},
        {RatioToSlope, 0.0f, 1.0f},            {RatioToSlope, 90.0f, 0.1f},
        {RatioToSlope, 91.0f, 1.0f / 11.0f},   {RatioToSlope, 130.0f, 1.0f / 50.0f},
        {RatioToSlope, 131.0f, 0.0f},          {RatioToSlope, 140.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve(c.x), c.expected, 1e-5f * std::max(1.0f, std::fabs(c.expected))) << c.x;

    // The delay and LFO curves have no steps at their corners.
    struct Corner
    {
        float (*curve)(float);
        float x;
    } corners[] = {
        {DelayTimeCurve, 100.0f},          {LfoFrequencyCurve, 100.0f},       {LfoFrequencyCurve, 160.0f},
        {LfoFrequencyCurve, 210.0f},       {SignedLfoFrequencyCurve, 50.0f},  {SignedLfoFrequencyCurve, 80.0f},
        {SignedLfoFrequencyCurve, 105.0f}, {SignedLfoFrequencyCurve, -80.0f},
    };
    for (const auto& c : corners)
        EXPECT_NEAR(c.curve(c.x - 1e-3f), c.curve(c.x), 2e-3f) << c.x;
}

}  // namespace
}  // namespace trov::z7163
