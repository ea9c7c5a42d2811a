// "LCR BPM Delay": the sum of both input channels feeds one delay line read
// by three taps, left, centre and right, each a note length at a tempo (the
// type's own, or the host's). Only the centre tap feeds back, through the
// damping chain of the Stereo/Cross Delay; the centre echo goes to both sides
// and a spread control narrows the image. A tap longer than the line is
// clamped and reported by a status parameter ("OVER!!"). Shaped dry/wet law;
// Kinetra slot 0 moves the feedback, slot 1 the input level.
#pragma once

#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/types/family/delay_family.h"

namespace trov::z7163 {

class CFx049Dsp : public CFxRunDsp<CFx049Dsp, CFxDelayDsp<CFx049Dsp>>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kTempo = 32,
        kStatus = 33,
        kFirstTap = 34,  // base note, times and level of the L, C and R taps, three apart
        kFeedback = 43,
        kHighDamp = 44,
        kLowDamp = 45,
        kInputTrim = 46,
        kSpread = 47,
        kEndOwn = 48,
    };

    static constexpr int32_t kNumTaps = 3;  // left, centre, right
    static constexpr uint32_t kLineLength = 262144;
    static constexpr uint32_t kLineMask = kLineLength - 1;
    static constexpr int32_t kMaxDelay = static_cast<int32_t>(kLineMask);

    // Working memory. Per-tap words are left, centre, right.
    struct LcrDelayWork
    {
        uint32_t writeMask;
        uint32_t readMask[kNumTaps];
        int32_t delay[kNumTaps];  // samples
        float levelL, levelR, levelC;
        float spread[2];          // left, right: 0.5..1
        float hiCoef;             // the damping chain of the centre tap
        float lpState;
        float loCoef;
        float hpState;            // also the fed-back signal
        uint32_t writeIndex;
        float line[kLineLength];
    };

    CFx049Dsp(FxDspState* state, int32_t capacity);

    void SetTempo(float bpm, int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void Reset() override;

protected:
    float SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset) override;
    void GetOwnDisplay(int32_t index, float x, float v, char* text) override;
    void UpdateSlotTarget(int32_t slot, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    friend class CFxDelayDsp<CFx049Dsp>;
    using Work = LcrDelayWork;
    void LoadDefaults();
    void OpenMasks();
    void UpdateTapDelay(int32_t tap);
    void UpdateFeedback(int32_t sampleOffset);
    void UpdateInputLevel(int32_t sampleOffset);
    void UpdateHighDamp(int32_t sampleOffset);
    void UpdateLowDamp(int32_t sampleOffset);

    LcrDelayWork* m_pWork = nullptr;
    float m_fFeedback;   // -1..1
    float m_fInputTrim;  // 0..1
    float m_fBpm;        // 19..400; below 20 the host tempo
    int32_t m_iNote[kNumTaps];   // 2..9, index of NotesPerBeatTable
    int32_t m_iTimes[kNumTaps];  // 1..16
    float m_fHighDamp;   // Hz
    float m_fLowDamp;    // Hz
    bool m_bOver[kNumTaps];  // the last delay of the tap was clamped
};

}  // namespace trov::z7163
