// The effect panel's EQ graph shows what the "4 Band EQ" does: fed the
// coefficients the DSP runs on (as the panel hands them over, the feedback
// terms negated), the graph's response at each band's centre matches both
// the band's own gain and the gain measured through the DSP.

#include <gtest/gtest.h>

#include "effects/types/fx007_four_band_eq.h"
#include "framework/TgxCtrlEqGraph.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace trov::z7163 {
namespace {

using test::FxRig;
using test::ToneOptions;

struct BandSetting
{
    float freq, q, gainDb;
};

// The graph fed as the effect panel feeds it.
void FeedGraph(CTgxCtrlEqGraph& graph, CFx007Dsp& eq, const BandSetting (&bands)[4], float rate)
{
    const TgxValueData sampleRate{4, 0, {rate}};
    graph.SetText(&sampleRate, false);
    for (int32_t b = 0; b < 4; ++b)
    {
        const BiquadCoefficients c = eq.GetBandCoefficients(b);
        const TgxValueData coefficients{3, b, {c.b0, c.b1, c.b2, -c.a1, -c.a2}};
        const TgxValueData freq{0, b, {bands[b].freq}};
        const TgxValueData gain{2, b, {bands[b].gainDb}};
        graph.SetText(&coefficients, false);
        graph.SetText(&freq, false);
        graph.SetText(&gain, false);
    }
}

TEST(Fx007EqGraph, ResponseAtBandCentresMatchesTheDsp)
{
    constexpr float kRate = 48000.0f;
    const BandSetting settings[][4] = {
        {{100.0f, 1.0f, 6.0f}, {1000.0f, 2.0f, -9.0f}, {4000.0f, 4.0f, 12.0f}, {12000.0f, 0.7f, -4.0f}},
        {{60.0f, 0.5f, -18.0f}, {400.0f, 10.0f, 18.0f}, {2500.0f, 1.5f, 3.0f}, {16000.0f, 2.0f, 9.0f}},
        {{250.0f, 3.0f, 0.0f}, {800.0f, 0.9f, 0.0f}, {3000.0f, 6.0f, 15.0f}, {8000.0f, 1.0f, 0.0f}},
    };
    ToneOptions quiet;
    quiet.amplitude = 0.05f;
    quiet.settle = 0.5;
    quiet.window = 0.25;
    for (const auto& bands : settings)
    {
        FxRig rig("eq1 ", kRate);
        ASSERT_TRUE(rig.Ok());
        for (int32_t b = 0; b < 4; ++b)
        {
            rig.SetReal(35 + 3 * b, bands[b].freq, 20.0f, 20000.0f);
            rig.SetReal(36 + 3 * b, bands[b].q, 0.5f, 10.0f);
            rig.SetReal(37 + 3 * b, bands[b].gainDb, -18.0f, 18.0f);
        }
        rig.Settle();
        auto& eq = dynamic_cast<CFx007Dsp&>(rig.Dsp());
        CTgxCtrlEqGraph graph;
        TgxEqGraphParam param;
        ASSERT_TRUE(graph.Create(&param, 0, 0));
        FeedGraph(graph, eq, bands, kRate);
        for (int32_t b = 0; b < 4; ++b)
        {
            const float f = bands[b].freq;
            const double shown = graph.Response(f, false);
            const double measured = rig.GainDb(f, quiet).left;
            EXPECT_NEAR(shown, measured, 0.1) << "band " << b << " at " << f << " Hz";
        }
        // The band alone: its gain at its centre.
        for (int32_t b = 0; b < 4; ++b)
        {
            CTgxCtrlEqGraph single;
            TgxEqGraphParam one;
            one.bandCount = 1;
            ASSERT_TRUE(single.Create(&one, 0, 0));
            const TgxValueData sampleRate{4, 0, {kRate}};
            const BiquadCoefficients c = eq.GetBandCoefficients(b);
            const TgxValueData coefficients{3, 0, {c.b0, c.b1, c.b2, -c.a1, -c.a2}};
            single.SetText(&sampleRate, false);
            single.SetText(&coefficients, false);
            EXPECT_NEAR(single.Response(bands[b].freq, false), bands[b].gainDb, 0.1) << "band " << b;
        }
    }
}

}  // namespace
}  // namespace trov::z7163
