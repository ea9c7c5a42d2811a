// "Decimator": a low sampling rate swept by the LFO at full depth, few bits,
// the pre-filter on, High Damp in range, Kinetra on the sampling rate, and a
// mix of dry and wet.
#include <cstddef>

#include "effects/types/fx014_decimator.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

namespace {

using namespace trov::z7163;

void Heavy(CZ7163FxDsp& dsp)
{
    dsp.SetParameter(1, 0.7f, 0);
    dsp.SetParameter(32, 1.0f, 0);                                    // pre-filter on
    dsp.SetParameter(33, Normalize(6000.0f, 1000.0f, 48000.0f), 0);   // sampling
    dsp.SetParameter(34, Normalize(3000.0f, 20.0f, 20001.0f), 0);     // High Damp
    dsp.SetParameter(35, Normalize(8.0f, 4.0f, 24.0f), 0);            // 8 bits
    dsp.SetParameter(37, Normalize(100.0f, 1.0f, 230.0f), 0);         // LFO 2 Hz
    dsp.SetParameter(38, 1.0f, 0);                                    // full depth
    test::SetKinetra(dsp, 0, StepToNormalized(9, kFxNumSources, 0), 0.55f, 0.8f);  // on CC1
}

bool IsIntWord(size_t word)
{
    using Work = CFx014Dsp::Work;
    return test::WordIn(word, offsetof(Work, mask)) || test::WordIn(word, offsetof(Work, lfoInc)) ||
           test::WordIn(word, offsetof(Work, lfoPhase)) || test::WordIn(word, offsetof(Work, clockPhase));
}

}  // namespace

BREVILON_FX_TEST_PROFILE("dm1 ", {.heavy = Heavy, .isIntWord = IsIntWord})
