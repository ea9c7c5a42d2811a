// "Multi Band Limiter": three band-passes centred on 140 Hz, 1120 Hz and
// 8960 Hz split each channel; every band of every channel has its own peak
// detector and gain computer with a common ratio, threshold, attack and
// release; a per-band offset changes how strongly a band is detected (not
// its level); the sum of the three bands, scaled by the gain adjustment, is
// the effect output. Kinetra slot 0 moves the gain adjustment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"
#include "effects/types/family/dynamics_family.h"

namespace trov::z7163 {

class CFx091Dsp : public CFxRunDsp<CFx091Dsp, CFxDynamicsDsp<CFx091Dsp, 18>>  // kNumMeters
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kRatio = 32,
        kThreshold = 33,
        kAttack = 34,
        kRelease = 35,
        kLowOffset = 36,  // 36 + j: offset of band j
        kGainAdjust = 39,
    };

    static constexpr int32_t kNumBands = 3;
    static constexpr int32_t kNumMeters = 18;

    // Meters of GetMeter: per band 0..2, left then right.
    enum
    {
        kMeterGainL = 0,      // smallest gain since the last read
        kMeterGainR = 3,
        kMeterDetectL = 6,    // largest detector level
        kMeterDetectR = 9,
        kMeterOutputL = 12,   // largest band output
        kMeterOutputR = 15,
    };

    // Working memory; per band j and channel ch where paired.
    struct Work
    {
        float decay[kNumBands];     // peak decay factor per sample
        float ceiling[kNumBands];   // the envelope stays below 1
        float slope[kNumBands];     // 1 / ratio
        float threshold[kNumBands]; // linear
        float attack[kNumBands];    // coefficients of the envelope
        float release[kNumBands];
        float offset[kNumBands];    // detection gain, linear
        float c0[kNumBands], c1[kNumBands], c2[kNumBands];  // band-pass coefficients
        // Band-pass memories: the input one and two samples back (the same
        // for every band), each band's output one and two samples back.
        float x1[2], x2[2];
        float y1[kNumBands][2], y2[kNumBands][2];
        float peak[kNumBands][2];
        float env[kNumBands][2];
        float gain[kNumBands][2];
        float meter[kNumMeters];
    };

    CFx091Dsp(FxDspState* state, int32_t capacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;
    // GetMeter reads one of the 18 meters above; a read meter starts again
    // (gains from 1.0, levels from 0.0) at the next block.

    void SetSampleRate(float rate) override;
    void Reset() override;

protected:
    float SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    friend class CFxDynamicsDsp<CFx091Dsp, kNumMeters>;
    static Work InitialWork();
    void LoadDefaults();
    void ReleaseReadMeters();
    void UpdateAttack(int32_t sampleOffset);
    void UpdateRelease(int32_t sampleOffset);
    void UpdateGainAdjust(int32_t sampleOffset);
    // The same value into the word of each band.
    void PushBands(int32_t sampleOffset, float* words, float value);

    Work* m_pWork = nullptr;
    float m_fGainAdjustDb;
    float m_fAttackMs, m_fReleaseMs;
};

}  // namespace trov::z7163
