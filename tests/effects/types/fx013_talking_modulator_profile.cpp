// "Talking Modulator": a fast free LFO morphing between three different
// vowels, with Kinetra slot 1 adding to its rate, the highest resonance
// and an upward formant shift, and both the dry and the wet path heard.
#include "effects/types/fx013_talking_modulator.h"
#include "tests/effects/kit/fx_test_kit.h"

using trov::z7163::CFx013Dsp;

BREVILON_FX_TEST_PROFILE("tm1 ", {
    .heavy =
        [](trov::z7163::CZ7163FxDsp& dsp) {
            dsp.SetParameter(1, 0.7f, 0);
            trov::z7163::test::SetKinetra(dsp, 1, 1.0f, 0.8f, 0.7f);  // source "CC4"
            dsp.SetParameter(CFx013Dsp::kSweepMode, 1.0f, 0);      // LFO sweep
            dsp.SetParameter(CFx013Dsp::kLfoFreq, 0.7f, 0);        // LFO frequency
            dsp.SetParameter(CFx013Dsp::kVoiceTop, 0.0f, 0);       // Top "A"
            dsp.SetParameter(CFx013Dsp::kVoiceTop + 1, 0.75f, 0);  // Center "E"
            dsp.SetParameter(CFx013Dsp::kVoiceTop + 2, 1.0f, 0);   // Bottom "O"
            dsp.SetParameter(CFx013Dsp::kShift, 0.8f, 0);          // shift +60
            dsp.SetParameter(CFx013Dsp::kResonance, 1.0f, 0);      // resonance 100
        },
    .isIntWord = &trov::z7163::CFx013Dsp::IsIntWord,
});
