// "Stereo/Cross Delay": Cross mode, short and unequal delays, feedback near
// unity of both signs, both damping filters working, and all three Kinetra
// slots set.
#include <cstddef>

#include "effects/types/fx044_dsp.h"
#include "tests/effects/fx_test_kit.h"

namespace {

using trov::z7163::CFx044Dsp;
using Work = CFx044Dsp::CrossDelayWork;

bool IsIntWord(size_t word)
{
    auto in = [word](size_t offset, size_t count) {
        return word >= offset / 4 && word < offset / 4 + count;
    };
    return in(offsetof(Work, delay), 2) || in(offsetof(Work, straight), 2) || in(offsetof(Work, writeMask), 1) ||
           in(offsetof(Work, readMask), 2) || in(offsetof(Work, writeIndex), 1);
}

}  // namespace

BREVILON_FX_TEST_PROFILE("cd1 ", {
    .heavy =
        [](trov::z7163::CZ7163FxDsp& dsp) {
            dsp.SetParameter(32, 1.0f, 0);    // Cross
            dsp.SetParameter(33, 0.1f, 0);    // 68 ms
            dsp.SetParameter(34, 0.17f, 0);   // 115 ms
            dsp.SetParameter(35, 1.0f, 0);    // feedback +100
            dsp.SetParameter(36, 0.0f, 0);    // feedback -100
            dsp.SetParameter(37, 0.3f, 0);    // high damp about 6 kHz
            dsp.SetParameter(38, 0.02f, 0);   // low damp about 100 Hz
            dsp.SetParameter(40, 0.3f, 0);    // spread -20
            for (int32_t slot = 0; slot < 3; ++slot)
            {
                dsp.SetParameter(16 + 4 * slot, 1.0f, 0);
                dsp.SetParameter(17 + 4 * slot, 0.8f, 0);
                dsp.SetParameter(18 + 4 * slot, 0.7f, 0);
            }
        },
    .isIntWord = IsIntWord,
});
