// "Dravin Ensemble": the deepest modulation and the widest stereo, the
// damping filter at work, and Kinetra slots 0 and 1 moving the damping
// frequency and the intensity.
#include "effects/types/fx999_ensemble.h"
#include "tests/effects/kit/fx_test_kit.h"

using trov::z7163::CFx999Dsp;

BREVILON_FX_TEST_PROFILE("dren", {
    .heavy =
        [](trov::z7163::CZ7163FxDsp& dsp) {
            dsp.SetParameter(1, 0.7f, 0);
            trov::z7163::test::SetKinetra(dsp, 0, 1.0f, 0.6f, 0.3f);  // source "CC4"
            trov::z7163::test::SetKinetra(dsp, 1, 1.0f, 0.8f, 0.7f);  // source "CC4"
            dsp.SetParameter(CFx999Dsp::kHighDamp, 0.2f, 0);   // High Damp about 4 kHz
            dsp.SetParameter(CFx999Dsp::kStereo, 1.0f, 0);     // stereo 10
            dsp.SetParameter(CFx999Dsp::kIntensity, 1.0f, 0);  // intensity 10
        },
    .isIntWord = &trov::z7163::CFx999Dsp::IsIntWord,
});
