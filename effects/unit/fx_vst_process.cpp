// Block processing, the host tempo, sample rate, block size, suspend and
// resume of the effect unit, and the meters and graph it hands its editors.
#include <algorithm>
#include <cmath>
#include <thread>

#include "effects/unit/fx_vst.h"

namespace trov::z7163 {

namespace {

template <bool Adding>
void RunDsp(CZ7163FxDsp* dsp, float** inputs, float** outputs, VstInt32 frames)
{
    dsp->ReleaseReadPeaks();
    if constexpr (Adding)
        dsp->Process(inputs, outputs, frames);
    else
        dsp->ProcessReplacing(inputs, outputs, frames);
    // Events due at or after the block's end are dropped.
    dsp->ClearEvents();
}

}  // namespace

void CZ7163FxVst::DoProcess(float** inputs, float** outputs, VstInt32 frames)
{
    ProcessBlock<true>(inputs, outputs, frames);
}

void CZ7163FxVst::DoProcessReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    ProcessBlock<false>(inputs, outputs, frames);
}

template <bool Adding>
void CZ7163FxVst::ProcessBlock(float** inputs, float** outputs, VstInt32 frames)
{
    if (frames <= 0 || !m_bReady)
        return;
    UnitLock lock(*this);
    m_inProcess.store(1, std::memory_order_relaxed);
    UpdateHostTempo();
    if (m_iFadeCounter > 0)
    {
        // Fading out: only the old DSP runs.
        RunDsp<Adding>(m_pFadingDsp, inputs, outputs, frames);
        m_iFadeCounter -= frames;
        if (m_iFadeCounter <= 0)
            FinishFadeOut();
    }
    else
    {
        RunDsp<Adding>(GetCurrentDsp(), inputs, outputs, frames);
        // Unless the block itself started a new change.
        if (m_iFadeCounter <= 0)
            UpdateTypeFade(frames);
    }
    m_inProcess.store(0, std::memory_order_relaxed);
    if (m_iDeferredCode != 0)
    {
        const int32_t code = m_iDeferredCode;
        m_iDeferredCode = 0;
        SetEffectType(code, m_bDeferredUseDefaults);
    }
}

void CZ7163FxVst::UpdateHostTempo()
{
    const VstTimeInfo* info = getTimeInfo(kVstTempoValid | kVstTransportChanged);
    if (!info || !(info->flags & kVstTempoValid))
        return;
    // A host's tempo that is not a positive number is no tempo at all.
    if (!std::isfinite(info->tempo) || info->tempo <= 0.0)
        return;
    const float tempo = static_cast<float>(info->tempo);
    if (!std::isfinite(tempo) || tempo == m_fLastHostTempo)
        return;
    m_fLastHostTempo = tempo;
    GetCurrentDsp()->SetTempo(std::clamp(tempo, 20.0f, 400.0f), 0);
    if (IFxUnitEditor* const link = GetEditorLink())
        link->SetTempoChanged();
}

void CZ7163FxVst::DoSetSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    rate = std::min(rate, kFxMaxSampleRate);
    {
        UnitLock lock(*this);
        sampleRate = rate;
        if (m_bReady)
            GetCurrentDsp()->SetSampleRate(rate);
    }
    if (IFxUnitEditor* const link = GetEditorLink())
        link->SetPanelSampleRate(rate);
}

void CZ7163FxVst::DoSetBlockSize(VstInt32 frames)
{
    if (frames > 0 && m_bReady)
        GetCurrentDsp()->SetBlockSize(frames);
}

void CZ7163FxVst::DoSuspend()
{
    if (m_bReady)
        GetCurrentDsp()->ResetPeaks();
}

void CZ7163FxVst::DoResume()
{
    UnitLock lock(*this);
    // From here on audio may run: the working memory of the types in use is
    // brought in now, and that of a type chosen later when it is chosen.
    m_bCommitWork = true;
    if (m_bReady)
        for (CZ7163FxDsp* dsp : {GetCurrentDsp(), m_pFadingDsp})
            if (dsp && dsp != m_pDsps[0])
                CommitFxDspWork(dsp->GetState());
    SendAllParameters();
    CallHostAfterUnlock(audioMasterWantMidi, 0, 1);
}

}  // namespace trov::z7163

namespace trov::z7163 {

// ---- what the editors show --------------------------------------------------

void CZ7163FxVst::PublishShownState()
{
    CZ7163FxDsp* const current = GetCurrentDsp();
    if (!m_bReady || !current)
        return;
    // The meters show the DSP that ran: the old one while a change fades it out.
    CZ7163FxDsp* const running = m_iFadeCounter > 0 && m_pFadingDsp ? m_pFadingDsp : current;
    const float peaks[kNumShownPeaks] = {running->GetInputPeak(0), running->GetInputPeak(1),
                                         running->GetOutputPeak(0), running->GetOutputPeak(1)};
    for (int32_t i = 0; i < kNumShownPeaks; ++i)
    {
        const bool read = m_shownPeakRead[i].exchange(0, std::memory_order_relaxed) != 0;
        const float held = m_shownPeak[i].load(std::memory_order_relaxed);
        m_shownPeak[i].store(read || !(held >= peaks[i]) ? peaks[i] : held, std::memory_order_relaxed);
    }

    // The graph shows the type the unit runs, as that type's DSP filters now.
    BiquadCoefficients bands[kMaxShownBands];
    const int32_t count = current->GetGraphBands(bands, kMaxShownBands);
    const uint32_t sequence = m_shownSequence.load(std::memory_order_relaxed);
    m_shownSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_shownCode.store(GetEffectType(), std::memory_order_relaxed);
    m_shownBandCount.store(count, std::memory_order_relaxed);
    for (int32_t b = 0; b < count; ++b)
    {
        const float words[5] = {bands[b].b0, bands[b].b1, bands[b].b2, bands[b].a1, bands[b].a2};
        for (int32_t k = 0; k < 5; ++k)
            m_shownBands[b][k].store(words[k], std::memory_order_relaxed);
    }
    m_shownSequence.store(sequence + 2, std::memory_order_release);
}

float CZ7163FxVst::ReadShownPeak(int32_t meter)
{
    if (meter < 0 || meter >= kNumShownPeaks)
        return 0.0f;
    const float peak = m_shownPeak[meter].load(std::memory_order_relaxed);
    m_shownPeakRead[meter].store(1, std::memory_order_relaxed);
    return peak;
}

void CZ7163FxVst::ClearPeaks()
{
    if (CZ7163FxDsp* const dsp = GetCurrentDsp())
        dsp->ResetPeaks();
    for (std::atomic<float>& peak : m_shownPeak)
        peak.store(0.0f, std::memory_order_relaxed);
}

bool CZ7163FxVst::ReadShownBands(int32_t code, BiquadCoefficients* bands, int32_t count) const
{
    if (!bands || count < 0 || count > kMaxShownBands)
        return false;
    // A publication under way makes the sequence odd or moves it: read again.
    for (int32_t attempt = 0; attempt < 1000; ++attempt)
    {
        const uint32_t before = m_shownSequence.load(std::memory_order_acquire);
        if (before & 1u)
        {
            std::this_thread::yield();
            continue;
        }
        const bool match = m_shownCode.load(std::memory_order_relaxed) == code &&
                           m_shownBandCount.load(std::memory_order_relaxed) >= count;
        for (int32_t b = 0; match && b < count; ++b)
            bands[b] = {m_shownBands[b][0].load(std::memory_order_relaxed),
                        m_shownBands[b][1].load(std::memory_order_relaxed),
                        m_shownBands[b][2].load(std::memory_order_relaxed),
                        m_shownBands[b][3].load(std::memory_order_relaxed),
                        m_shownBands[b][4].load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_shownSequence.load(std::memory_order_relaxed) == before)
            return match;
    }
    return false;
}

}  // namespace trov::z7163
