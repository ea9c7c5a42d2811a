// "MultiTap Chs/Dly": every tap audible with the deepest modulation and the
// fastest LFO, tap 1 at full feedback with Kinetra slot 0 pushing it further.
#include <cstddef>

#include "effects/types/fx018_multitap_chorus_delay.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

namespace {

using trov::z7163::CFx018Dsp;
using trov::z7163::test::WordIn;
using Work = CFx018Dsp::MultiTapWork;

bool IsIntWord(size_t word)
{
    return WordIn(word, offsetof(Work, mask), 4) || WordIn(word, offsetof(Work, increment), 4) ||
           WordIn(word, offsetof(Work, phase), 4) || WordIn(word, offsetof(Work, writeIndex));
}

}  // namespace

BREVILON_FX_TEST_PROFILE("mtd1", {
    .heavy =
        [](trov::z7163::CZ7163FxDsp& dsp) {
            dsp.SetParameter(CFx018Dsp::kLfoFreq, 1.0f, 0);  // 13 Hz
            for (int32_t tap = 0; tap < 4; ++tap)
            {
                const int32_t first = CFx018Dsp::kFirstTap + 4 * tap;
                dsp.SetParameter(first + CFx018Dsp::kTapDelay, 0.2f + 0.2f * static_cast<float>(tap), 0);
                dsp.SetParameter(first + CFx018Dsp::kTapDepth, 1.0f, 0);  // 480 samples of depth
                dsp.SetParameter(first + CFx018Dsp::kTapLevel, 1.0f, 0);
            }
            dsp.SetParameter(CFx018Dsp::kFeedback, 1.0f, 0);  // feedback 100
            trov::z7163::test::SetKinetra(dsp, 0, 1.0f, 1.0f, 0.9f);  // on CC4, amount +100, value high
        },
    .isIntWord = IsIntWord,
});
