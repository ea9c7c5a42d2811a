// "Distortion": "Hard Clip", the costliest character (two hyperbolic
// tangents per sub-sample at four times the rate), at high drive with the
// engine's dry share and a little of the common dry signal.
#include "tests/effects/kit/fx_test_kit.h"

BREVILON_FX_TEST_PROFILE("wzds", {.heavy = [](trov::z7163::CZ7163FxDsp& dsp) {
                             dsp.SetParameter(1, 0.9f, 0);   // dry/wet
                             dsp.SetParameter(32, 1.0f, 0);  // "Hard Clip"
                             dsp.SetParameter(33, 0.9f, 0);  // drive
                             dsp.SetParameter(34, 0.3f, 0);  // tone
                             dsp.SetParameter(35, 0.8f, 0);  // the engine's mix
                         }})
