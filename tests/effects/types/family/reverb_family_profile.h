// The heavy setting the four reverb types share: the longest reverb time
// with damping in range, the longest pre-delay with some of the undelayed
// signal, both pre-EQ shelves at work and an even mix.
#pragma once

#include "effects/types/family/reverb_family.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

namespace trov::z7163::test {

inline void ReverbHeavy(CZ7163FxDsp& dsp)
{
    using R = CFxReverbDsp;
    dsp.SetParameter(1, 0.5f, 0);
    dsp.SetParameter(R::kTime, 1.0f, 0);                                   // 10 s
    dsp.SetParameter(R::kHighDamp, Normalize(5000.0f, 20.0f, 20001.0f), 0);
    dsp.SetParameter(R::kPreDelay, 1.0f, 0);                               // 200 ms
    dsp.SetParameter(R::kThru, 0.5f, 0);
    dsp.SetParameter(R::kTrim, Normalize(-3.0f, -24.0f, 0.0f), 0);
    dsp.SetParameter(R::kLowGain, Normalize(6.0f, -15.0f, 15.0f), 0);
    dsp.SetParameter(R::kHighGain, Normalize(-6.0f, -15.0f, 15.0f), 0);
}

}  // namespace trov::z7163::test
