// "Multi Band Limiter": an infinite ratio at a low threshold, fast attack,
// short release, unequal band offsets and the gain adjustment moved by a
// Kinetra source.
#include "effects/types/fx091_multiband_limiter.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

using trov::z7163::CFx091Dsp;
using trov::z7163::CZ7163FxDsp;
using trov::z7163::Normalize;

BREVILON_FX_TEST_PROFILE("mlt1", {
    .heavy = [](CZ7163FxDsp& dsp) {
        dsp.SetParameter(CFx091Dsp::kRatio, 1.0f, 0);  // oo:1
        dsp.SetParameter(CFx091Dsp::kThreshold, Normalize(-30.0f, -40.0f, 0.0f), 0);
        dsp.SetParameter(CFx091Dsp::kAttack, Normalize(0.5f, 0.1f, 500.0f), 0);
        dsp.SetParameter(CFx091Dsp::kRelease, Normalize(50.0f, 1.0f, 5000.0f), 0);
        dsp.SetParameter(CFx091Dsp::kLowOffset, Normalize(-6.0f, -40.0f, 0.0f), 0);
        dsp.SetParameter(CFx091Dsp::kLowOffset + 2, Normalize(-12.0f, -40.0f, 0.0f), 0);
        dsp.SetParameter(CFx091Dsp::kGainAdjust, Normalize(12.0f, -39.0f, 24.0f), 0);
        trov::z7163::test::SetKinetra(dsp, 0, 0.5f, 0.6f, 0.8f);  // source: velocity
    }})
