// "Compressor": a stereo compressor with a filtered side chain, RMS or peak
// detection, four ways of combining the channels' envelopes, a soft knee,
// an optional look-ahead and a trigger monitor that lets the side chain be
// heard. The gain stage runs at four times the sample rate: the delayed
// signal is interpolated by four, multiplied by a gain smoothed at that rate
// and filtered back down, so that fast gain changes do not alias. Kinetra
// slot 0 moves the output gain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"
#include "effects/types/family/dynamics_family.h"

namespace trov::z7163 {

class CFx200Dsp : public CFxRunDsp<CFx200Dsp, CFxDynamicsDsp<CFx200Dsp, 2>>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kSource = 32,
        kDetect = 33,
        kRatio = 34,
        kThreshold = 35,
        kKnee = 36,
        kAttack = 37,
        kRelease = 38,
        kLookahead = 39,
        kSidechain = 40,
        kMonitor = 41,
        kSidechainType = 42,
        kSidechainFreq = 43,
        kSidechainQ = 44,
        kOutputGain = 45,
    };

    static constexpr int32_t kRingFrames = 2048;  // look-ahead ring, a power of two
    static constexpr int32_t kPhases = 4;         // sub-samples per sample in the gain stage

    // Working memory; pairs are left, right.
    struct Work
    {
        float decay;          // peak decay factor per sample
        float smootherPole;   // U of the four-times gain smoother
        float smootherIn;     // 1 - U
        float attack;         // envelope coefficients
        float release;
        float kneeFactor;     // (1 - slope) / (2 W)
        float oneMinusSlope;
        float threshold;      // dB
        float kneeBottom;     // dB
        float kneeTop;        // dB
        float levelScale;     // 1.0 for RMS (mean square in), 2.0 for peak
        float weights[2];     // share of each channel's envelope in the combined one
        int32_t separate;     // each channel keeps its own envelope
        int32_t peakMode;     // detect the held peak instead of the square
        int32_t monitor;      // the output is the side chain signal
        int32_t delay;        // look-ahead in frames
        uint32_t counter;     // frames written into the ring
        float side[8];        // side-chain biquad b0 b1 b2 a1 a2, three spare words
        float sideX1[2], sideX2[2], sideY1[2], sideY2[2];
        float peak[2];
        float env[2];
        float gain[2];        // gain smoother, at the last sub-sample
        float history[3][kPhases][2];  // sub-samples of the last three samples, newest first
        float meter[2];       // largest reduction in dB since the meter was last read
        float ring[kRingFrames][2];
    };

    CFx200Dsp(FxDspState* state, int32_t capacity);

    void GetParameterDisplay(int32_t index, char* text, float value) override;
    // Meters (GetMeter) 0 and 1: the largest gain reduction in dB of the
    // left or right channel since the meter was last read; a read meter
    // starts again from 0 at the next block.

    void SetSampleRate(float rate) override;
    void Reset() override;

    // The look-ahead in force, in frames.
    int32_t GetLookahead() const;
    // True for the words of the working memory that hold integers.
    static bool IsIntegerWord(size_t word);

    struct Tables;

protected:
    float SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    friend class CFxDynamicsDsp<CFx200Dsp, 2>;
    static Work InitialWork();
    void LoadDefaults();
    void UpdateKnee(int32_t sampleOffset);
    void UpdateKneeBounds(int32_t sampleOffset);
    void UpdateAttack(int32_t sampleOffset);
    void UpdateRelease(int32_t sampleOffset);
    void UpdateLookahead(int32_t sampleOffset);
    void UpdateSidechainFilter(int32_t sampleOffset);
    void UpdateOutputGain(int32_t sampleOffset);

    Work* m_pWork = nullptr;
    const Tables* m_pTables;
    float m_fOutputGainDb;
    float m_fAttackMs, m_fReleaseMs;
    float m_fOneMinusSlope;
    float m_fThresholdDb, m_fKneeDb;
    float m_fAttackPole;  // b: the share of a step the envelope keeps per sample
    bool m_bLookahead, m_bSidechain;
    int32_t m_iSidechainType;
    float m_fSidechainHz, m_fSidechainQ;
};

}  // namespace trov::z7163
