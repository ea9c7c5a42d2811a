// "Mastering Limiter": 12 dB of make-up into a ceiling below full scale with
// a release long enough to hold the gain between peaks.
#include "effects/types/fx201_mastering_limiter.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

using trov::z7163::CFx201Dsp;
using trov::z7163::CZ7163FxDsp;
using trov::z7163::Normalize;

BREVILON_FX_TEST_PROFILE("ml1 ", {
    .heavy =
        [](CZ7163FxDsp& dsp) {
            dsp.SetParameter(CFx201Dsp::kThreshold, Normalize(-12.0f, -30.0f, 0.0f), 0);
            dsp.SetParameter(CFx201Dsp::kCeiling, Normalize(-1.0f, -30.0f, 0.0f), 0);
            dsp.SetParameter(CFx201Dsp::kRelease, Normalize(20.0f, 0.01f, 1000.0f), 0);
        },
    .isIntWord = &CFx201Dsp::IsIntegerWord,
})
