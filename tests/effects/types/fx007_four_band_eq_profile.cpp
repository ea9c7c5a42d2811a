// "4 Band EQ": both shelves, a narrow boost that Kinetra drives to its limit
// and a deep cut.
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

namespace {

using namespace trov::z7163;

void Heavy(CZ7163FxDsp& dsp)
{
    auto set = [&dsp](int32_t index, float real, float min, float max) {
        dsp.SetParameter(index, Normalize(real, min, max), 0);
    };
    set(32, -3.0f, -24.0f, 0.0f);     // trim
    dsp.SetParameter(33, 1.0f, 0);     // band 1 low shelf
    dsp.SetParameter(34, 1.0f, 0);     // band 4 high shelf
    set(35, 200.0f, 20.0f, 20000.0f);  // band 1
    set(37, 12.0f, -18.0f, 18.0f);
    set(38, 1000.0f, 20.0f, 20000.0f);  // band 2, moved by Kinetra (Velocity) to +18 dB
    set(39, 10.0f, 0.5f, 10.0f);
    set(40, 12.0f, -18.0f, 18.0f);
    dsp.SetParameter(17, 1.0f, 0);
    dsp.SetParameter(18, 1.0f, 0);
    set(41, 5000.0f, 20.0f, 20000.0f);  // band 3
    set(42, 4.0f, 0.5f, 10.0f);
    set(43, -18.0f, -18.0f, 18.0f);
    set(44, 8000.0f, 20.0f, 20000.0f);  // band 4
    set(46, 12.0f, -18.0f, 18.0f);
}

}  // namespace

BREVILON_FX_TEST_PROFILE("eq1 ", {.heavy = Heavy})
