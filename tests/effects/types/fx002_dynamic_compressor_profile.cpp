// "Dynamic Compressor": linked detector, full sensitivity, a fast attack,
// both shelves of the pre-equaliser at work and the output level moved by a
// Kinetra source. The held peak decays for about 7 s before it would turn
// subnormal, so the silent tail is longer than that.
#include "effects/types/fx002_dynamic_compressor.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

using trov::z7163::CFx002Dsp;
using trov::z7163::CZ7163FxDsp;
using trov::z7163::Normalize;

BREVILON_FX_TEST_PROFILE("dc1 ", {
    .heavy =
        [](CZ7163FxDsp& dsp) {
            dsp.SetParameter(CFx002Dsp::kLink, 1.0f, 0);                                  // L+R linked
            dsp.SetParameter(CFx002Dsp::kSensitivity, 1.0f, 0);                           // sensitivity 100
            dsp.SetParameter(CFx002Dsp::kAttack, Normalize(1.0f, 0.1f, 500.0f), 0);       // attack 1 ms
            dsp.SetParameter(CFx002Dsp::kTrim, Normalize(-6.0f, -24.0f, 0.0f), 0);        // trim
            dsp.SetParameter(CFx002Dsp::kLowGain, Normalize(12.0f, -15.0f, 15.0f), 0);    // low shelf
            dsp.SetParameter(CFx002Dsp::kHighGain, Normalize(-12.0f, -15.0f, 15.0f), 0);  // high shelf
            dsp.SetParameter(CFx002Dsp::kOutputLevel, 0.8f, 0);                           // output level 80
            trov::z7163::test::SetKinetra(dsp, 0, 0.5f, 0.75f, 0.9f);  // source: velocity
        },
    .isIntWord = &CFx002Dsp::IsIntegerWord,
    .silentTail = 10.0,
})
