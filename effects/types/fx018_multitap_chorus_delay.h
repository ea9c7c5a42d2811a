// "MultiTap Chs/Dly": a mono sum of the input feeds one delay line read by
// four taps. Each tap has a delay time, a depth of modulation by a triangle
// LFO that all taps share (in phase), a level and a pan position; the first
// tap feeds back into the line. Short delays with depth make a four-voice
// chorus, long ones a multi-tap echo. Shaped dry/wet law; Kinetra slot 0
// moves the feedback of tap 1.
#pragma once

#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/types/family/delay_family.h"

namespace trov::z7163 {

class CFx018Dsp : public CFxRunDsp<CFx018Dsp, CFxDelayDsp<CFx018Dsp>>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kLfoFreq = 32,
        kFirstTap = 33,  // delay, depth, level and pan of each tap, four apart
        kFeedback = 49,
        kEndOwn = 50,
    };

    // Parameters of a tap, from kFirstTap + 4 * tap.
    enum TapParameter : int32_t
    {
        kTapDelay = 0,
        kTapDepth = 1,
        kTapLevel = 2,
        kTapPan = 3,
    };

    static constexpr int32_t kNumTaps = 4;
    static constexpr uint32_t kLineLength = 131072;
    static constexpr uint32_t kLineMask = kLineLength - 1;
    // The longest base delay: with the deepest modulation (480 samples) and
    // the interpolation's extra sample every read stays within the line. It
    // only binds above 192 kHz.
    static constexpr float kMaxBaseDelay = static_cast<float>(kLineLength - 512);

    // Working memory.
    struct MultiTapWork
    {
        uint32_t mask[kNumTaps];       // index mask of each tap into the line
        int32_t increment[kNumTaps];   // LFO phase step per sample (2^32 is one cycle)
        uint32_t phase[kNumTaps];      // LFO phases, wrapping modulo 2^32
        float baseDelay[kNumTaps];     // samples
        float depth[kNumTaps];         // samples of modulation
        float gain[2 * kNumTaps];      // left and right gain of each tap
        float tap1Out;                 // last output of tap 1, fed back
        uint32_t writeIndex;
        float line[kLineLength];
    };

    CFx018Dsp(FxDspState* state, int32_t capacity);

    void SetSampleRate(float rate) override;
    void Reset() override;

    // 0..62 gives 0.02..13 Hz (41 gives 1 Hz).
    static float MultiTapRateCurve(float v);
    // 0..126 gives 1..570 ms (99 gives 300 ms).
    static float MultiTapDelayCurve(float v);
    // 0..30 gives 0..480 samples of modulation, at every sample rate.
    static float MultiTapDepthCurve(float v);

protected:
    float SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset) override;
    void GetOwnDisplay(int32_t index, float x, float v, char* text) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    friend class CFxDelayDsp<CFx018Dsp>;
    using Work = MultiTapWork;
    void LoadDefaults();
    void OpenMasks();
    void UpdateFeedback(int32_t sampleOffset);
    void UpdateTapGains(int32_t tap, int32_t sampleOffset);
    void UpdateTapDelay(int32_t tap, int32_t sampleOffset);
    void UpdateIncrements();

    MultiTapWork* m_pWork = nullptr;
    float m_fLfoHz;
    float m_fFeedback;  // -1..1
    float m_fDelayMs[kNumTaps];
    float m_fLevel[kNumTaps];  // 0..1
    float m_fPan[kNumTaps];    // -1 left .. 1 right
};

}  // namespace trov::z7163
