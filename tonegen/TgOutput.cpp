// The output stage: master gain with a per-block linear ramp, and the soft
// clipper, applied after the plugin's effect units.
#include "tonegen/TgEngine.h"

namespace brevilon::tonegen {

namespace {

// g_i = start + (i + 1) x step for every sample but the last, which takes
// end exactly (start + frames x step without the rounding of a running sum),
// so a fade ends on exactly 0.
template <bool kAdd>
void MixRamp(const float* const src[2], float* const dst[2], int frames, float start, float step, float end)
{
    for (int c = 0; c < 2; ++c)
    {
        const float* in = src[c];
        float* out = dst[c];
        for (int i = 0; i < frames; ++i)
        {
            const float g = i + 1 < frames ? start + static_cast<float>(i + 1) * step : end;
            const float v = TgSoftClip(g * in[i]);
            out[i] = kAdd ? out[i] + v : v;
        }
    }
}

}  // namespace

void CVQ6TG::MixOutputAdd(const float* const src[2], float* const dst[2], int frames, float start, float step)
{
    MixRamp<true>(src, dst, frames, start, step, start + static_cast<float>(frames) * step);
}

void CVQ6TG::MixOutput(const float* const src[2], float* const dst[2], int frames, float start, float step)
{
    MixRamp<false>(src, dst, frames, start, step, start + static_cast<float>(frames) * step);
}

void CVQ6TG::SetFadeMute(uint8_t request)
{
    m_uMuteRequest.store(request != 0 ? 1 : 0, std::memory_order_relaxed);
}

void CVQ6TG::ProcessOutput(const float* const src[2], float* const dst[2], int frames)
{
    // An empty block changes nothing; a pending mute request waits for a
    // block to fade over.
    if (frames <= 0 || src == nullptr || dst == nullptr || src[0] == nullptr || src[1] == nullptr ||
        dst[0] == nullptr || dst[1] == nullptr)
        return;

    const float level = GlobalValue(kGlbOutputGain) * ProgramValue(kPrmMasterVolume);
    const float n = static_cast<float>(frames);
    const uint8_t request = m_uMuteRequest.load(std::memory_order_relaxed);
    if (request != m_uMuteApplied)
    {
        if (request != 0)
        {
            // Fade from where the last block ended to exactly 0 at the last sample.
            m_fGainTarget = 0.0f;
            m_fGainStep = -m_fGainStart / n;
        }
        else
        {
            // Sound again: the full level at once.
            m_fGainTarget = level;
            m_fGainStart = level;
            m_fGainStep = 0.0f;
        }
        m_uMuteApplied = request;
    }
    else
    {
        m_fGainTarget = m_uMuteApplied != 0 ? 0.0f : level;
        m_fGainStep = (m_fGainTarget - m_fGainStart) / n;
    }
    MixRamp<false>(src, dst, frames, m_fGainStart, m_fGainStep, m_fGainTarget);
    m_fGainStart = m_fGainTarget;
}

}  // namespace brevilon::tonegen
