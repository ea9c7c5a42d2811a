// "Exciter/Enhancer": full blend at the longest emphatic delay, full depth,
// both shelves boosted, the emphatic point moved by Kinetra.
#include <cstddef>

#include "effects/types/fx011_exciter_enhancer.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

namespace {

using namespace trov::z7163;

void Heavy(CZ7163FxDsp& dsp)
{
    dsp.SetParameter(32, 1.0f, 0);  // blend +100
    dsp.SetParameter(33, 1.0f, 0);  // emphatic point 70
    dsp.SetParameter(34, 1.0f, 0);  // 50 ms
    dsp.SetParameter(35, Normalize(60.0f, 0.0f, 140.0f), 0);
    dsp.SetParameter(36, 1.0f, 0);  // depth 100
    dsp.SetParameter(38, 1.0f, 0);  // +15 dB
    dsp.SetParameter(39, 1.0f, 0);
    test::SetKinetra(dsp, 1, StepToNormalized(9, kFxNumSources, 0), 0.25f, 0.9f);  // on CC1
}

bool IsIntWord(size_t word)
{
    using Work = CFx011Dsp::Work;
    return test::WordIn(word, offsetof(Work, delay), 2) || test::WordIn(word, offsetof(Work, writeIndex));
}

}  // namespace

BREVILON_FX_TEST_PROFILE("ex1 ", {.heavy = Heavy, .isIntWord = IsIntWord})
