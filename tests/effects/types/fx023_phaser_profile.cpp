// "Phaser": full depth swept by a fast sine LFO with Kinetra slots 0 and 1
// moving its rate and depth, the strongest negative resonance through the
// damping filter, and both the dry and the wet path heard.
#include "effects/types/fx023_phaser.h"
#include "tests/effects/kit/fx_test_kit.h"

using trov::z7163::CFx023Dsp;
using trov::z7163::kModLfoFreq;

BREVILON_FX_TEST_PROFILE("ps1 ", {
    .heavy =
        [](trov::z7163::CZ7163FxDsp& dsp) {
            dsp.SetParameter(1, 0.85f, 0);  // dry/wet +70
            trov::z7163::test::SetKinetra(dsp, 0, 1.0f, 0.8f, 0.9f);  // source "CC4"
            trov::z7163::test::SetKinetra(dsp, 1, 1.0f, 0.7f, 0.2f);  // source "CC4"
            dsp.SetParameter(CFx023Dsp::kFirstLfo, 1.0f, 0);                // sine
            dsp.SetParameter(CFx023Dsp::kFirstLfo + kModLfoFreq, 0.6f, 0);  // LFO frequency
            dsp.SetParameter(CFx023Dsp::kManual, 0.5f, 0);                  // manual 50
            dsp.SetParameter(CFx023Dsp::kDepth, 1.0f, 0);                   // depth 100
            dsp.SetParameter(CFx023Dsp::kResonance, 0.0f, 0);               // resonance -100
            dsp.SetParameter(CFx023Dsp::kHighDamp, 0.05f, 0);               // High Damp about 1 kHz
        },
    .isIntWord = &trov::z7163::CFx023Dsp::IsIntWord,
    .dryOnlyMix = 0.5f,
});
