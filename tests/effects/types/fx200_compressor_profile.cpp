// "Compressor": RMS detection through a band-pass side chain, look-ahead at
// its cap, 8:1 with a soft knee well below full scale, and the output gain
// moved by a Kinetra source.
#include "effects/types/fx200_compressor.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "values/param_value.h"

using trov::z7163::CFx200Dsp;
using trov::z7163::CZ7163FxDsp;
using trov::z7163::Normalize;

BREVILON_FX_TEST_PROFILE("cp1 ", {
    .heavy =
        [](CZ7163FxDsp& dsp) {
            dsp.SetParameter(CFx200Dsp::kSource, 0.0f, 0);                           // L+R
            dsp.SetParameter(CFx200Dsp::kDetect, 0.0f, 0);                           // RMS
            dsp.SetParameter(CFx200Dsp::kRatio, Normalize(70.0f, 0.0f, 131.0f), 0);  // 8:1
            dsp.SetParameter(CFx200Dsp::kThreshold, Normalize(-24.0f, -40.0f, 0.0f), 0);
            dsp.SetParameter(CFx200Dsp::kKnee, Normalize(10.0f, 0.0f, 30.0f), 0);
            dsp.SetParameter(CFx200Dsp::kAttack, Normalize(5.0f, 0.1f, 500.0f), 0);  // look-ahead at the 7.5 ms cap
            dsp.SetParameter(CFx200Dsp::kRelease, Normalize(200.0f, 1.0f, 5000.0f), 0);
            dsp.SetParameter(CFx200Dsp::kLookahead, 1.0f, 0);
            dsp.SetParameter(CFx200Dsp::kSidechain, 1.0f, 0);                        // side chain
            dsp.SetParameter(CFx200Dsp::kSidechainType, 1.0f / 3.0f, 0);             // band-pass
            dsp.SetParameter(CFx200Dsp::kSidechainFreq, Normalize(1000.0f, 20.0f, 12000.0f), 0);
            dsp.SetParameter(CFx200Dsp::kSidechainQ, Normalize(2.0f, 0.5f, 10.0f), 0);
            dsp.SetParameter(CFx200Dsp::kOutputGain, Normalize(6.0f, -39.0f, 24.0f), 0);
            trov::z7163::test::SetKinetra(dsp, 0, 0.5f, 0.6f, 0.8f);  // source: velocity
        },
    .isIntWord = &CFx200Dsp::IsIntegerWord,
})
