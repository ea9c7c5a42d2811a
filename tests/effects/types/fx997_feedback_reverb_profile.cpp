// "Feedback Reverb": "Riser", whose tail climbs through the pitch shifter in
// the feedback loop, a short reverb time so that the tail dies within the
// silent tail of the contract, damping in range, full level and a mix of dry
// and wet.
#include "effects/types/fx997_feedback_reverb.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace {

using namespace trov::z7163;

void Heavy(CZ7163FxDsp& dsp)
{
    dsp.SetParameter(1, 0.7f, 0);
    dsp.SetParameter(CFx997Dsp::kType, 1.0f / 3.0f, 0);  // "Riser"
    dsp.SetParameter(CFx997Dsp::kTime, 0.1f, 0);
    dsp.SetParameter(CFx997Dsp::kTone, 0.3f, 0);
    dsp.SetParameter(CFx997Dsp::kLevel, 1.0f, 0);
}

}  // namespace

BREVILON_FX_TEST_PROFILE("jfrv", {.heavy = Heavy})
