// "Stereo/Cross Delay": a left and a right delay line with their own times
// (free in milliseconds, or a note length at a tempo) and feedback. The
// echoes pass the damping chain and go back into their own line (Stereo) or
// into the other one (Cross, a ping-pong); a spread control places them in
// the stereo field. A tempo-locked time longer than the line is clamped and
// reported by a status parameter ("OVER!!"). Shaped dry/wet law; Kinetra
// slots 0 and 1 move the left and right feedback, slot 2 the input level.
#pragma once

#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/types/family/delay_family.h"

namespace trov::z7163 {

class CFx044Dsp : public CFxRunDsp<CFx044Dsp, CFxDelayDsp<CFx044Dsp>>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kMode = 32,
        kDelayL = 33,
        kDelayR = 34,
        kFeedbackL = 35,
        kFeedbackR = 36,
        kHighDamp = 37,
        kLowDamp = 38,
        kInputTrim = 39,
        kSpread = 40,
        kTempoSync = 41,
        kTempo = 42,
        kBaseNote = 43,
        kTimesL = 44,
        kTimesR = 45,
        kStatus = 46,
        kEndOwn = 47,
    };

    static constexpr uint32_t kLineFrames = 131072;  // stereo frames
    static constexpr uint32_t kLineMask = kLineFrames - 1;
    static constexpr int32_t kMaxDelay = static_cast<int32_t>(kLineMask);

    // Working memory. Per-channel words are left, right.
    struct CrossDelayWork
    {
        int32_t delay[2];      // samples
        float hiCoef[2];       // damping low-pass coefficient (1.0 passes all)
        float lpState[2];
        float loCoef[2];       // damping high-pass coefficient, stored as -p
        float hpState[2];
        int32_t straight[2];   // non-zero: Stereo; zero: Cross
        float source[2];       // the routed echo of the last sample, fed back
        float spread[2];       // 0..1
        uint32_t writeMask;
        uint32_t readMask[2];
        uint32_t writeIndex;
        float line[2 * kLineFrames];  // left and right interleaved
    };

    CFx044Dsp(FxDspState* state, int32_t capacity);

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
    friend class CFxDelayDsp<CFx044Dsp>;
    using Work = CrossDelayWork;
    void LoadDefaults();
    void OpenMasks();
    void UpdateDelayTime(int32_t channel, int32_t sampleOffset);
    void UpdateFeedbackLeft(int32_t sampleOffset);
    void UpdateFeedbackRight(int32_t sampleOffset);
    void UpdateInputLevel(int32_t sampleOffset);
    void UpdateHighDamp(int32_t sampleOffset);
    void UpdateLowDamp(int32_t sampleOffset);

    CrossDelayWork* m_pWork = nullptr;
    float m_fFeedback[2];  // left, right: -1..1
    float m_fInputTrim;    // 0..1
    float m_fHighDamp;     // Hz
    float m_fLowDamp;      // Hz
    int32_t m_iDelayMs[2]; // 0..680
    bool m_bTempoSync;
    float m_fBpm;          // 19..400; below 20 the host tempo
    int32_t m_iNote;       // 2..9, index of NotesPerBeatTable
    int32_t m_iTimes[2];   // 1..16
    bool m_bOver[2];       // the last tempo-locked delay of the channel was clamped
};

}  // namespace trov::z7163
