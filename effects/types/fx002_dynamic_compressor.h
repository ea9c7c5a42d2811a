// "Dynamic Compressor": a stereo compressor with a fixed look-ahead of about
// 0.6 ms, a two-shelf pre-equaliser in the signal path, a detector that can
// link the two channels, and a feedback gain computer whose single
// "Sensitivity" control sets both the amount of compression and the make-up
// gain. Kinetra slot 0 moves the output level.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"
#include "effects/types/family/dynamics_family.h"

namespace trov::z7163 {

class CFx002Dsp : public CFxRunDsp<CFx002Dsp, CFxDynamicsDsp<CFx002Dsp, 2>>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kLink = 32,
        kSensitivity = 33,
        kAttack = 34,
        kTrim = 35,
        kLowGain = 36,
        kHighGain = 37,
        kOutputLevel = 38,
        kKinetraAmount = 17,
    };

    static constexpr int32_t kRingFrames = 256;  // look-ahead ring, a power of two

    // Working memory. Coefficients serve both channels; pairs are left, right.
    struct Work
    {
        float trim;
        float attack;      // attack coefficient of the envelope
        float floor;       // s: the gain at a full-scale envelope
        float makeup;
        float decay;       // peak decay factor per sample
        float spare[3];
        float weights[4];  // detector weights: left of left, right of right, left of right, right of left
        float lowShelf[4];   // b0 b1 a1 of the 500 Hz shelf, one spare word
        float highShelf[4];  // the same for the 1500 Hz shelf
        float peak[2];       // held peaks
        float env[2];        // attack-smoothed envelopes
        float gain[2];
        float trimmed1[2];   // previous trimmed input
        float low1[2], low2[2];  // low-shelf output one and two samples back
        float high1[2];      // previous high-shelf output
        float meter[2];      // smallest gain since the meter was last read
        uint32_t counter;    // frames written into the ring
        int32_t delay;       // look-ahead in frames
        float ring[kRingFrames][2];
    };

    CFx002Dsp(FxDspState* state, int32_t capacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;
    // Meters (GetMeter) 0 and 1: the smallest gain of the left or right
    // channel since the meter was last read (1.0 = no reduction); a read
    // meter starts again from 1.0 at the next block.

    void SetSampleRate(float rate) override;
    void Reset() override;

    // True for the words of the working memory that hold integers.
    static bool IsIntegerWord(size_t word);

protected:
    float SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    friend class CFxDynamicsDsp<CFx002Dsp, 2>;
    static Work InitialWork();
    void LoadDefaults();
    void UpdateAttack(int32_t sampleOffset);
    void UpdateShelf(bool high, int32_t sampleOffset);
    void UpdateOutputLevel(int32_t sampleOffset);

    Work* m_pWork = nullptr;
    float m_fOutputLevel;  // 0..1
    float m_fLowGain, m_fHighGain;
    float m_fLowPrewarp, m_fHighPrewarp;
    float m_fAttackMs;
};

}  // namespace trov::z7163
