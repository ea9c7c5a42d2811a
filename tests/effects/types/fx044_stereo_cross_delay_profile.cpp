// "Stereo/Cross Delay": Cross mode, short and unequal delays, feedback near
// unity of both signs, both damping filters working, and all three Kinetra
// slots set.
#include <cstddef>

#include "effects/types/fx044_stereo_cross_delay.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace {

using trov::z7163::CFx044Dsp;
using trov::z7163::test::WordIn;
using Work = CFx044Dsp::CrossDelayWork;

bool IsIntWord(size_t word)
{
    return WordIn(word, offsetof(Work, delay), 2) || WordIn(word, offsetof(Work, straight), 2) ||
           WordIn(word, offsetof(Work, writeMask)) || WordIn(word, offsetof(Work, readMask), 2) ||
           WordIn(word, offsetof(Work, writeIndex));
}

}  // namespace

BREVILON_FX_TEST_PROFILE("cd1 ", {
    .heavy =
        [](trov::z7163::CZ7163FxDsp& dsp) {
            dsp.SetParameter(CFx044Dsp::kMode, 1.0f, 0);       // Cross
            dsp.SetParameter(CFx044Dsp::kDelayL, 0.1f, 0);     // 68 ms
            dsp.SetParameter(CFx044Dsp::kDelayR, 0.17f, 0);    // 115 ms
            dsp.SetParameter(CFx044Dsp::kFeedbackL, 1.0f, 0);  // feedback +100
            dsp.SetParameter(CFx044Dsp::kFeedbackR, 0.0f, 0);  // feedback -100
            dsp.SetParameter(CFx044Dsp::kHighDamp, 0.3f, 0);   // high damp about 6 kHz
            dsp.SetParameter(CFx044Dsp::kLowDamp, 0.02f, 0);   // low damp about 100 Hz
            dsp.SetParameter(CFx044Dsp::kSpread, 0.3f, 0);     // spread -20
            for (int32_t slot = 0; slot < 3; ++slot)
                trov::z7163::test::SetKinetra(dsp, slot, 1.0f, 0.8f, 0.7f);
        },
    .isIntWord = IsIntWord,
});
