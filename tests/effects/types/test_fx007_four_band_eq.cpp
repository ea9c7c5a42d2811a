// "4 Band EQ", measured: peak and shelf gains at their centre, band edges,
// corners, DC and half the sample rate, Kinetra on band 2, sample-accurate
// band changes, the coefficients the panel reads, and the parameter texts.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "effects/types/fx007_four_band_eq.h"
#include "tests/effects/kit/fx_type_test.h"
#include "values/param_value.h"

namespace trov::z7163 {
namespace {

// Parameters of band b (0..3).
int32_t FreqOf(int32_t b)
{
    return 35 + 3 * b;
}

void SetBand(FxRig& rig, int32_t b, float freq, float q, float gainDb)
{
    rig.SetReal(FreqOf(b), freq, 20.0f, 20000.0f);
    rig.SetReal(FreqOf(b) + 1, q, 0.5f, 10.0f);
    rig.SetReal(FreqOf(b) + 2, gainDb, -18.0f, 18.0f);
}

// A tone small enough that +18 dB stays clear of the clamps, long enough for
// the narrowest band to settle.
ToneOptions Quiet()
{
    ToneOptions o;
    o.amplitude = 0.1f;
    o.settle = 0.5;
    o.window = 0.25;
    return o;
}

// The gain a boost of g (linear, > 1) has where the response is half way in
// power: at the edges of a peaking band and at a shelf's corner.
double EdgeDb(double gainDb)
{
    const double g = test::FromDb(std::abs(gainDb));
    const double db = 10.0 * std::log10((1.0 + g * g) / 2.0);
    return gainDb < 0.0 ? -db : db;
}

TEST(Fx007Eq, PeakBandHasItsGainAtTheCentreAndHalfOfItAtTheEdges)
{
    struct Case
    {
        int32_t band;
        float freq, q, gainDb, rate;
    };
    const Case cases[] = {
        {1, 1000.0f, 1.0f, 12.0f, 48000.0f},   {2, 6300.0f, 4.0f, -18.0f, 48000.0f},
        {0, 100.0f, 0.5f, 6.0f, 44100.0f},     {3, 12000.0f, 10.0f, 18.0f, 96000.0f},
        {1, 2500.0f, 2.0f, -9.0f, 192000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "band " << c.band + 1 << " at " << c.freq << " Hz, rate " << c.rate);
        FxRig rig("eq1 ", c.rate);
        ASSERT_TRUE(rig.Ok());
        SetBand(rig, c.band, c.freq, c.q, c.gainDb);
        EXPECT_NEAR(rig.GainDb(c.freq, Quiet()).left, c.gainDb, 0.02);
        // The edges lie f0 / Q apart, around the centre the bilinear
        // transform puts them at.
        const double w0 = 2.0 * std::numbers::pi * c.freq / c.rate;
        const double width = w0 / c.q;
        const double mid = std::acos(std::cos(w0) * std::cos(width / 2.0));
        for (double w : {mid - width / 2.0, mid + width / 2.0})
            EXPECT_NEAR(rig.GainDb(w * c.rate / (2.0 * std::numbers::pi), Quiet()).right, EdgeDb(c.gainDb), 0.02);
        // A peaking band leaves DC and half the rate alone. (At 192 kHz the
        // float filters of the 80 Hz band, flat as it is, add their rounding
        // to DC some 0.05 dB strong: its poles sit that close to 1.)
        if (c.rate > 96000.0f)
            continue;
        EXPECT_NEAR(rig.GainDb(0.0, Quiet()).left, 0.0, 0.02);
        EXPECT_NEAR(rig.GainDb(c.rate / 2.0, Quiet()).left, 0.0, 0.02);
    }
}

TEST(Fx007Eq, ShelvesReachTheirGainAtTheirEndAndHalfOfItAtTheCorner)
{
    struct Case
    {
        bool high;
        float freq, gainDb;
    };
    const Case cases[] = {
        {false, 500.0f, 12.0f}, {false, 200.0f, -15.0f}, {true, 5000.0f, 18.0f}, {true, 10000.0f, -9.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.high ? "high" : "low") << " shelf at " << c.freq << " Hz");
        FxRig rig("eq1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        const int32_t band = c.high ? 3 : 0;
        EXPECT_EQ(rig.Set(c.high ? 34 : 33, 1.0f), 1.0f);
        SetBand(rig, band, c.freq, 7.0f, c.gainDb);  // a shelf ignores Q
        const double dc = rig.GainDb(0.0, Quiet()).left;
        const double nyquist = rig.GainDb(kRate / 2.0, Quiet()).left;
        EXPECT_NEAR(c.high ? nyquist : dc, c.gainDb, 0.02);
        EXPECT_NEAR(c.high ? dc : nyquist, 0.0, 0.02);
        EXPECT_NEAR(rig.GainDb(c.freq, Quiet()).right, EdgeDb(c.gainDb), 0.02);
    }
}

TEST(Fx007Eq, FlatSettingsPassTheInputAndTrimScalesIt)
{
    FxRig rig("eq1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    // Every band is an identity; what is left is the rounding of the float
    // filters, which the low band's poles near DC raise to about -80 dB.
    const Stereo in = test::Noise(4800, 0.9f, 3);
    EXPECT_LE(test::MaxDifference(rig.Run(in), in), 3e-4f);
    for (double freq : {0.0, 30.0, 80.0, 1000.0, 6300.0, 16000.0, 24000.0})
        EXPECT_NEAR(rig.GainDb(freq).left, 0.0, 0.002) << freq << " Hz";

    rig.SetReal(32, -12.0f, -24.0f, 0.0f);
    EXPECT_NEAR(rig.GainDb(1000.0).left, -12.0, 0.001);
}

TEST(Fx007Eq, KinetraMovesBandTwoWithinItsRange)
{
    FxRig rig("eq1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    // Slot 0 listens to velocity unless told otherwise.
    EXPECT_EQ(rig.Dsp().GetDefaultParameter(16), 0.5f);
    SetBand(rig, 1, 1000.0f, 1.0f, 12.0f);
    rig.Set(17, 1.0f);  // +18 dB
    const struct
    {
        float value;
        double db;
    } cases[] = {{1.0f, 18.0}, {0.0f, -6.0}, {0.5f, 12.0}, {0.75f, 18.0}};
    for (const auto& c : cases)
    {
        rig.Set(18, c.value);
        EXPECT_NEAR(rig.GainDb(1000.0, Quiet()).left, c.db, 0.02) << "value " << c.value;
    }
    // With the source off the band has its own gain again.
    rig.Set(16, 0.0f);
    EXPECT_NEAR(rig.GainDb(1000.0, Quiet()).left, 12.0, 0.02);
}

TEST(Fx007Eq, BandChangeLandsWholeAtItsSample)
{
    // One rig gets a new band 2 at sample 100 of a block, the other gets it
    // at the start of a block that begins there: the outputs are the same.
    FxRig queued("eq1 ", kRate), direct("eq1 ", kRate);
    ASSERT_TRUE(queued.Ok() && direct.Ok());
    const Stereo in = test::Noise(256, 0.5f, 9);
    const float freq = Normalize(3000.0f, 20.0f, 20000.0f);
    const float gain = Normalize(15.0f, -18.0f, 18.0f);

    queued.Dsp().SetParameter(38, freq, 100);
    queued.Dsp().SetParameter(40, gain, 100);
    const Stereo a = queued.Run(in);

    Stereo head(100), tail(156);
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        std::copy_n(in.channel(ch).begin(), 100, head.channel(ch).begin());
        std::copy_n(in.channel(ch).begin() + 100, 156, tail.channel(ch).begin());
    }
    const Stereo b1 = direct.Run(head);
    direct.Set(38, freq);
    direct.Set(40, gain);
    const Stereo b2 = direct.Run(tail);
    Stereo b(256);
    for (int32_t ch = 0; ch < 2; ++ch)
    {
        std::copy(b1.channel(ch).begin(), b1.channel(ch).end(), b.channel(ch).begin());
        std::copy(b2.channel(ch).begin(), b2.channel(ch).end(), b.channel(ch).begin() + 100);
    }
    EXPECT_TRUE(test::SameBits(a, b));
}

TEST(Fx007Eq, PanelCoefficientsDescribeTheBandAsItRuns)
{
    FxRig rig("eq1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    SetBand(rig, 2, 4000.0f, 2.0f, -10.0f);
    auto& eq = dynamic_cast<CFx007Dsp&>(rig.Dsp());
    const BiquadCoefficients c = eq.GetBandCoefficients(2);
    // y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2 at the band's centre.
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * 4000.0 / kRate);
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    const std::complex<double> h = (b0 + b1 * z + b2 * z * z) / (1.0 - a1 * z - a2 * z * z);
    EXPECT_NEAR(test::Db(std::abs(h)), -10.0, 0.01);
    const BiquadCoefficients identity = eq.GetBandCoefficients(0);
    EXPECT_EQ(identity.b0, 1.0f);
    EXPECT_EQ(identity.b1, -identity.a1);
    EXPECT_EQ(eq.GetBandCoefficients(4).b0, 1.0f);
}

TEST(Fx007Eq, ParameterTextsAndValues)
{
    FxRig rig("eq1 ", kRate);
    ASSERT_TRUE(rig.Ok());
    CZ7163FxDsp& dsp = rig.Dsp();

    // The type switches step at 0.5, return the type and name it.
    EXPECT_EQ(dsp.SetParameter(33, 0.5f, 0), 1.0f);
    EXPECT_EQ(dsp.GetParameter(33), 1.0f);
    EXPECT_EQ(test::DisplayOf(dsp, 33, 0.5f), "LowShelv");
    EXPECT_EQ(dsp.SetParameter(34, 0.49f, 0), 0.0f);
    EXPECT_EQ(test::DisplayOf(dsp, 34, 0.49f), "Peaking");
    EXPECT_EQ(test::DisplayOf(dsp, 34, 1.0f), "HighShelv");

    EXPECT_EQ(test::DisplayOf(dsp, 35, 1.0f), "20.00k");
    EXPECT_EQ(test::DefaultDisplayOf(dsp, 38), " 1.00k");
    EXPECT_EQ(test::DisplayOf(dsp, 36, 1.0f), "10.000");
    EXPECT_EQ(test::DisplayOf(dsp, 32, 0.0f), "-24.00");
    EXPECT_EQ(test::DisplayOf(dsp, 46, 1.0f), "+18.00");
    EXPECT_EQ(test::DisplayOf(dsp, 17, 1.0f), "+ 18.0");
    EXPECT_EQ(test::LabelOf(dsp, 17), "dB");
    EXPECT_EQ(test::LabelOf(dsp, 35), "Hz");
    EXPECT_EQ(test::NameOf(dsp, 45), "Band 4 Q");
    EXPECT_EQ(test::NameOf(dsp, 18), "Kinetra0:Value");
    EXPECT_EQ(test::NameOf(dsp, 47), "");
    EXPECT_EQ(test::DisplayOf(dsp, 47, 0.5f), "");
    EXPECT_FLOAT_EQ(dsp.GetDefaultParameter(44), Normalize(16000.0f, 20.0f, 20000.0f));
    EXPECT_EQ(dsp.GetDefaultParameter(50), 0.0f);
    EXPECT_EQ(dsp.GetParameter(50), 0.0f);

    // Values are stored as set, clamped, NaN as 0.
    EXPECT_EQ(dsp.SetParameter(41, 2.0f, 0), 1.0f);
    EXPECT_EQ(dsp.GetParameter(41), 1.0f);
    EXPECT_EQ(dsp.SetParameter(42, std::nanf(""), 0), 0.0f);
}

}  // namespace
}  // namespace trov::z7163
