// "Overdrive/High Gain + Wah": the wah engaged by Kinetra slot 0 and swept by
// slot 1, Hi-Gain at full drive, the output level moved by slot 2, some of
// the undriven signal mixed back, the cabinet on, a little of the dry signal.
#include "effects/types/fx006_overdrive_wah.h"
#include "tests/effects/kit/fx_test_kit.h"

namespace {

using trov::z7163::CFx006Dsp;
using trov::z7163::CZ7163FxDsp;

constexpr float kGate1 = 1.0f / 12.0f;  // Kinetra source 1

void Heavy(CZ7163FxDsp& dsp)
{
    dsp.SetParameter(1, 0.9f, 0);       // dry/wet
    dsp.SetParameter(16, kGate1, 0);    // slot 0 engages the wah ...
    dsp.SetParameter(18, 1.0f, 0);      // ... and is high
    dsp.SetParameter(22, 0.8f, 0);      // slot 1 (CC2 by default) moves the pedal
    dsp.SetParameter(CFx006Dsp::kSweep, 0.75f, 0);     // sweep range 5
    dsp.SetParameter(CFx006Dsp::kDriveMode, 1.0f, 0);  // Hi-Gain
    dsp.SetParameter(CFx006Dsp::kDrive, 1.0f, 0);      // drive 100
    dsp.SetParameter(CFx006Dsp::kLevel, 1.0f, 0);      // output level 50
    dsp.SetParameter(24, kGate1, 0);                   // slot 2 moves the level
    dsp.SetParameter(25, 0.75f, 0);                    // by +25
    dsp.SetParameter(26, 0.25f, 0);                    // at half of its negative swing
    dsp.SetParameter(CFx006Dsp::kDirectMix, 0.5f, 0);  // direct mix 25
}

}  // namespace

BREVILON_FX_TEST_PROFILE("odw1", {.heavy = Heavy, .isIntWord = trov::z7163::CFx006Dsp::IsIntegerWord})
