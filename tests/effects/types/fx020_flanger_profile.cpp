// "Flanger": the longest delay and full depth swept by a fast sine LFO with
// Kinetra slot 0 adding to its rate, the strongest negative feedback through
// the damping filter, and both the dry and the (inverted) wet path heard.
#include "effects/types/fx020_flanger.h"
#include "tests/effects/kit/fx_test_kit.h"

using trov::z7163::CFx020Dsp;
using trov::z7163::kModLfoFreq;

BREVILON_FX_TEST_PROFILE("fl1 ", {
    .heavy =
        [](trov::z7163::CZ7163FxDsp& dsp) {
            dsp.SetParameter(1, 0.2f, 0);   // dry/wet -60
            trov::z7163::test::SetKinetra(dsp, 0, 1.0f, 0.8f, 0.9f);  // source "CC4"
            dsp.SetParameter(CFx020Dsp::kDelayTime, 1.0f, 0);               // delay 50 ms
            dsp.SetParameter(CFx020Dsp::kFirstLfo, 1.0f, 0);                // sine
            dsp.SetParameter(CFx020Dsp::kFirstLfo + kModLfoFreq, 0.6f, 0);  // LFO frequency
            dsp.SetParameter(CFx020Dsp::kDepth, 1.0f, 0);                   // depth 100
            dsp.SetParameter(CFx020Dsp::kFeedback, 0.0f, 0);                // feedback -100
            dsp.SetParameter(CFx020Dsp::kHighDamp, 0.1f, 0);                // High Damp about 2 kHz
        },
    .isIntWord = &trov::z7163::CFx020Dsp::IsIntWord,
    .dryOnlyMix = 0.5f,
});
