// "Mastering Limiter": a stereo-linked look-ahead peak limiter that works as
// a loudness maximiser. The signal is raised by the inverse of the
// threshold; a gain computed from the loudest sample of the last 65 keeps
// every peak at full scale; the gain curve is smoothed by a 65-tap window;
// the audio is delayed by 64 samples so that the gain is already down when a
// peak arrives; the result is scaled to the output ceiling.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_run_dsp.h"
#include "effects/dsp/fx_table_dsp.h"
#include "effects/types/family/dynamics_family.h"

namespace trov::z7163 {

class CFx201Dsp : public CFxRunDsp<CFx201Dsp, CFxDynamicsDsp<CFx201Dsp, 1>>
{
public:
    // Own parameters.
    enum OwnParameter : int32_t
    {
        kThreshold = 32,
        kCeiling = 33,
        kRelease = 34,
    };

    static constexpr int32_t kLookahead = 64;  // frames of delay, and of peaks before the current one
    static constexpr int32_t kWindow = kLookahead + 1;
    // The gains of the window live in a ring of 128 that is written twice,
    // at i and i + 128, so that the window is always one contiguous run.
    static constexpr int32_t kGainRing = 128;

    struct Work
    {
        float threshold;  // linear
        float ceiling;    // linear, just below the level set
        float release;    // share of the distance to its target the gain keeps per sample
        float gain;       // gain state
        float meter;      // smallest smoothed gain since the meter was last read
        uint32_t index;   // frames processed
        float spare[2];
        float peaks[kLookahead];         // larger channel magnitude of the last 64 frames
        float gains[2 * kGainRing];      // gain history, mirrored
        float delay[kLookahead][2];      // the audio of the last 64 frames
    };

    CFx201Dsp(FxDspState* state, int32_t capacity);

    // Meter (GetMeter) 0: the smallest smoothed gain since the meter was
    // last read; it starts again from 1.0 at the next block.

    void SetSampleRate(float rate) override;
    void Reset() override;

    // True for the words of the working memory that hold integers.
    static bool IsIntegerWord(size_t word);

protected:
    float SetOwnParameter(int32_t index, float x, float real, int32_t sampleOffset) override;

private:
    friend CFxRunDsp;
    template <bool Adding>
    void Run(float** inputs, float** outputs, int32_t frames);
    friend class CFxDynamicsDsp<CFx201Dsp, 1>;
    static Work InitialWork();
    void LoadDefaults();
    float ReleaseCoefficient() const;

    Work* m_pWork = nullptr;
    float m_fReleaseMs;
};

}  // namespace trov::z7163
