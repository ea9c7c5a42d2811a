// Checks that several effect types' tests share: the texts of a table of
// parameters, the echoes of an impulse response, and a gain of -39..+24 dB
// that Kinetra slot 0 moves by up to +-63 dB.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

#include "effects/dsp/fx_dsp.h"
#include "tests/effects/kit/fx_echoes.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace trov::z7163::test {

struct FxTextCase
{
    int32_t index;
    const char* name;
    const char* label;
    const char* display;
    // The value shown; NaN: the parameter's default.
    float value = std::numeric_limits<float>::quiet_NaN();
};

inline void ExpectParameterTexts(CZ7163FxDsp& dsp, std::initializer_list<FxTextCase> cases)
{
    char text[kFxTextSize];
    for (const FxTextCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << c.value);
        dsp.GetParameterName(c.index, text);
        EXPECT_STREQ(text, c.name);
        dsp.GetParameterLabel(c.index, text);
        EXPECT_STREQ(text, c.label);
        dsp.GetParameterDisplay(c.index, text, std::isnan(c.value) ? dsp.GetDefaultParameter(c.index) : c.value);
        EXPECT_STREQ(text, c.display);
    }
}

// The echoes of x above `threshold` (see Echoes) are the expected ones, in
// order: each on its sample and within `tolerance` of its value. `what`
// names x in the failure messages.
inline void ExpectEchoes(const std::vector<float>& x, const std::vector<Echo>& expected, float threshold,
                         float tolerance, const char* what)
{
    const std::vector<Echo> echoes = Echoes(x, threshold);
    ASSERT_EQ(echoes.size(), expected.size()) << what;
    for (size_t k = 0; k < echoes.size(); ++k)
    {
        EXPECT_EQ(echoes[k].at, expected[k].at) << what << " echo " << k;
        EXPECT_NEAR(echoes[k].value, expected[k].value, tolerance) << what << " echo " << k;
    }
}

// Parameter gainIndex (-39..+24 dB, -39 silent) moved by Kinetra slot 0:
// a quiet tone at freq comes out at the gain plus pathDb, the path's own
// gain there, or not at all. `prepare` sets up the rest of the type.
inline void ExpectKinetraGainLimits(const char (&code)[5], int32_t gainIndex, double freq, double pathDb,
                                    const std::function<void(FxRig&)>& prepare)
{
    ToneOptions quiet;
    quiet.amplitude = 0.01f;
    const double silent = -std::numeric_limits<double>::infinity();
    struct Case
    {
        float gainDb, amount, value;
        double expectedDb;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.5f, 0.0},
        {-39.0f, 0.5f, 0.5f, silent},
        {12.0f, 1.0f, 1.0f, 24.0},     // +63 dB asked, the top is +24
        {12.0f, 0.0f, 1.0f, silent},   // pushed below -39 dB
        {6.0f, 0.75f, 0.25f, -9.75},   // 6 + 31.5 * -0.5
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gainDb << " dB, amount " << c.amount << ", value " << c.value);
        FxRig rig(code, 48000.0f);
        ASSERT_TRUE(rig.Ok());
        prepare(rig);
        rig.SetKinetra(0, 0.5f, c.amount, c.value);  // a source
        rig.SetReal(gainIndex, c.gainDb, -39.0f, 24.0f);
        rig.Settle();
        if (c.expectedDb == silent)
        {
            // Silent but for the last ulps of the mix smoother's dry share.
            const Stereo out = rig.Run(Noise(rig.Frames(0.1), 0.5f));
            EXPECT_LT(Db(PeakAbs(out) / 0.5), -100.0);
        }
        else
        {
            EXPECT_NEAR(rig.GainDb(freq, quiet).left, c.expectedDb + pathDb, 0.02);
        }
    }
}

}  // namespace trov::z7163::test
