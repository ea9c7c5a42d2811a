// "No Effect": the frame alone; a mix of dry and wet keeps both of its paths
// at work.
#include "tests/effects/kit/fx_test_kit.h"

BREVILON_FX_TEST_PROFILE("nofx", {.heavy = [](trov::z7163::CZ7163FxDsp& dsp) { dsp.SetParameter(1, 0.7f, 0); }})
