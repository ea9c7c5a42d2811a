// Block processing, the host tempo, sample rate, block size, suspend and
// resume of the effect unit.
#include <algorithm>
#include <cmath>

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
