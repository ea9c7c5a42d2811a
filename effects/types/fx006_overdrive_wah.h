// "Overdrive/High Gain + Wah": a mono guitar chain. The two inputs are
// summed, a one-pole low cut removes rumble, a resonant wah (switched by
// Kinetra slot 0 or parameter 32, swept by Kinetra slot 1) can be blended in,
// an overdrive stage (hard clamp, then a cubic shaper) in two characters
// distorts, a three-band EQ shapes, part of the undriven signal can be mixed
// back, and a fixed four-band cabinet voicing can be switched in. Both output
// channels carry the same wet signal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

// The type's working memory in the state block. Reinitialize restores it from
// a constant template; every word the audio thread reads and a setter writes
// goes through the event queue or FxStore.
struct Fx006Work
{
    // Wah lattice coefficients, linear in the pedal position p:
    // k1 = k1Slope p + k1Offset, k2 = k2Slope p + k2Offset.
    float k1Slope, k1Offset, k2Slope, k2Offset;
    // The three EQ bands: live coefficients, the last computed ones, and a
    // shared direct-form-I history: x1[0] and x2[0] are the chain's input,
    // x1[i + 1] and x2[i + 1] the output of band i (the input of band i + 1).
    BiquadCoefficients eq[3];
    BiquadCoefficients eqTarget[3];
    float eqX1[4], eqX2[4];
    // The cabinet: four sections, each with its own history.
    BiquadCoefficients cab[4];
    float cabX1[4], cabX2[4], cabY1[4], cabY2[4];
    // Pre low cut: live and last computed pole, previous input and output.
    float lowCutR, lowCutTarget, lowCutIn, lowCutOut;
    float shaperGain;     // K, before the cubic shaper
    float directMix;      // share of the undriven signal, 0..4
    int32_t cabinetMask;  // all ones: cabinet on; 0: off
    float driveGain;      // G, before the clamp
    float drivePrev;      // the clamped drive sample of the previous sample
    // The wah's ring of four (u2, u1) pairs: written at ringWrite, read
    // ringDistance samples later.
    int32_t ringWrite, ringMask, ringDistance;
    float ring[4][2];
};

class CFx006Dsp : public CFxRunDsp<CFx006Dsp, CZ7163FxTableDsp>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kWah = 32,
        kTriggerMode,
        kSweep,
        kDriveMode,
        kDrive,
        kLowCut,
        kLevel,
        kLowCutoff,
        kLowGain,
        kMid1Cutoff,
        kMid1Q,
        kMid1Gain,
        kMid2Cutoff,
        kMid2Q,
        kMid2Gain,
        kDirectMix,
        kCabinetSwitch,
        kLastParameter = kCabinetSwitch,
    };

    CFx006Dsp(FxDspState* state, int32_t capacity);

    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;

    // Words of the working memory (4-byte index) that hold integers.
    static bool IsIntegerWord(size_t word);
    // The coefficients EQ band 0..2 (Low, Mid 1, Mid 2) filters with once its
    // last change has arrived (the panel's response graph reads them at any
    // time); the identity for other bands.
    BiquadCoefficients GetBandCoefficients(int32_t band) const;
    int32_t GetGraphBands(BiquadCoefficients* bands, int32_t capacity) const override;

private:
    struct Band
    {
        float cutoff;  // Hz
        float q;       // peaking bands only
        float gain;    // linear
        float tangent; // prewarped K
        float w;       // 2 pi f / fs
    };

    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);

    // Per-instance fields as the setters would leave them for the defaults.
    void SetDefaults();
    void ApplyParameter(int32_t index, float x, int32_t sampleOffset);

    void UpdateEngagement(int32_t sampleOffset);
    void UpdatePosition(int32_t sampleOffset);
    void UpdateOutputLevel(int32_t sampleOffset);
    void UpdateDriveGain(int32_t sampleOffset);
    void UpdateLowCut(int32_t sampleOffset);
    void UpdateBandTangent(int32_t band);
    void UpdateBand(int32_t band, int32_t sampleOffset);
    void UpdateCabinet();
    void CopyCabinetMode();
    void ScheduleBiquad(int32_t sampleOffset, BiquadCoefficients& target, const BiquadCoefficients& c);

    Fx006Work* m_pWork = nullptr;
    float m_fWahSwitch = 0.0f;        // 0.0 or 1.0
    bool m_bFollowLevel = true;       // slot 0 engages the wah while high, else toggles
    float m_fLastEngageMod = 0.0f;    // slot 0 modulation at the last evaluation
    float m_fEngaged = 0.0f;          // 0.0 or 1.0
    float m_fSweep = -1.0f;           // c, -1..1
    float m_fDrive = 0.5f;            // drive fraction, 0.01..1
    bool m_bHiGain = false;
    float m_fLevel = 10.0f;           // output level, 0..50
    float m_fLowCut = 90.0f;          // Hz
    Band m_bands[3] = {};
    // The cabinet's 5 kHz and 11.8 kHz sections for Overdrive and Hi-Gain.
    BiquadCoefficients m_cabModes[2][2] = {};
};

}  // namespace trov::z7163
