// "LCR BPM Delay": fast own tempo so every tap repeats often, full feedback on
// the centre tap through both damping filters, and both Kinetra slots set.
#include <cstddef>

#include "effects/types/fx049_lcr_bpm_delay.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace {

using trov::z7163::CFx049Dsp;
using trov::z7163::test::WordIn;
using Work = CFx049Dsp::LcrDelayWork;

bool IsIntWord(size_t word)
{
    return WordIn(word, offsetof(Work, writeMask)) || WordIn(word, offsetof(Work, readMask), 3) ||
           WordIn(word, offsetof(Work, delay), 3) || WordIn(word, offsetof(Work, writeIndex));
}

}  // namespace

BREVILON_FX_TEST_PROFILE("bd1 ", {
    .heavy =
        [](trov::z7163::CZ7163FxDsp& dsp) {
            dsp.SetParameter(CFx049Dsp::kTempo, 0.5f, 0);     // 209.5 BPM
            dsp.SetParameter(CFx049Dsp::kFeedback, 1.0f, 0);  // feedback +100
            dsp.SetParameter(CFx049Dsp::kHighDamp, 0.3f, 0);  // high damp about 6 kHz
            dsp.SetParameter(CFx049Dsp::kLowDamp, 0.02f, 0);  // low damp about 100 Hz
            dsp.SetParameter(CFx049Dsp::kSpread, 0.4f, 0);    // spread 20
            for (int32_t slot = 0; slot < 2; ++slot)
                trov::z7163::test::SetKinetra(dsp, slot, 1.0f, 0.8f, 0.7f);
        },
    .isIntWord = IsIntWord,
});
