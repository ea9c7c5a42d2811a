// The audio path: one block is rendered by the tone generator, passed in
// place through effect unit 1 and then effect unit 2 while each is switched
// on and active, and finished by the tone generator's output stage. Around
// it: the host tempo, the audition player, suspend, resume with its silent
// pre-roll, and the sample rate and block size.
//
// Every block runs with flush-to-zero and denormals-are-zero set (the
// caller's mode is restored afterwards), under the instance lock, and
// allocates nothing.
#include <algorithm>
#include <cmath>

#include "effects/dsp/fx_dsp.h"
#include "effects/unit/fx_vst.h"
#include "platform/sys/fp_mode.h"
#include "plugin/VQ6Vst.h"
#include "tonegen/TgEngine.h"

namespace VQ6 {
namespace {

// The accumulating process renders into the work buffer in slices of at
// most this many frames, whatever block size the host announced.
constexpr VstInt32 kMaxWorkFrames = 8192;

VstInt32 WorkFrames(VstInt32 blockSize)
{
    return std::clamp(blockSize, VstInt32{1}, kMaxWorkFrames);
}

}  // namespace

void CVQ6Vst::processReplacing(float** /*inputs*/, float** outputs, VstInt32 frames)
{
    if (!outputs || !outputs[0] || !outputs[1] || frames <= 0 || !m_pTG)
        return;
    brevilon::sys::ScopedFlushDenormals ftz;
    ProcessingScope processing(*this);
    InstanceLock lock(*this);
    m_bInProcess.store(true, std::memory_order_relaxed);
    ProcessBlock(outputs, frames);
    m_bInProcess.store(false, std::memory_order_relaxed);
    m_iBlocksRendered.fetch_add(1, std::memory_order_relaxed);
}

void CVQ6Vst::process(float** /*inputs*/, float** outputs, VstInt32 frames)
{
    if (!outputs || !outputs[0] || !outputs[1] || frames <= 0 || !m_pTG)
        return;
    brevilon::sys::ScopedFlushDenormals ftz;
    ProcessingScope processing(*this);
    InstanceLock lock(*this);
    // Before the first resume (or after suspend) there is no work buffer:
    // nothing is rendered.
    const VstInt32 slice = static_cast<VstInt32>(m_vecWork.size() / 2);
    if (slice <= 0)
        return;
    m_bInProcess.store(true, std::memory_order_relaxed);
    float* work[2] = {m_vecWork.data(), m_vecWork.data() + slice};
    for (VstInt32 done = 0; done < frames;)
    {
        const VstInt32 n = std::min(slice, frames - done);
        ProcessBlock(work, n);
        for (VstInt32 i = 0; i < n; ++i)
        {
            outputs[0][done + i] += work[0][i];
            outputs[1][done + i] += work[1][i];
        }
        done += n;
    }
    m_bInProcess.store(false, std::memory_order_relaxed);
    m_iBlocksRendered.fetch_add(1, std::memory_order_relaxed);
}

void CVQ6Vst::ProcessBlock(float** outputs, VstInt32 frames)
{
    FollowHostTempo(false);
    if (m_pAuditionPlayer && m_pAuditionPlayer->IsPlaying())
    {
        m_pAuditionPlayer->Advance(frames);
        FollowHostTempo(true);
    }
    m_pTG->Render(outputs[0], outputs[1], frames);
    for (int32_t unit = 0; unit < kNumFxUnits; ++unit)
        RunEffectUnit(unit, outputs, frames);
    m_pTG->ProcessOutput(outputs, outputs, frames);
}

void CVQ6Vst::RunEffectUnit(int32_t unit, float** outputs, VstInt32 frames)
{
    trov::z7163::CZ7163FxVst* fx = m_pFxUnits[unit];
    if (!fx || !m_bFxSwitch[unit].load(std::memory_order_relaxed))
        return;
    if (m_iFxOffCount[unit] > 0)
    {
        m_iFxOffCount[unit] -= frames;
        if (m_iFxOffCount[unit] <= 0)
        {
            m_iFxOffCount[unit] = -1;
            if (trov::z7163::CZ7163FxDsp* dsp = fx->GetCurrentDsp())
                dsp->Reset();
        }
    }
    if (m_bFxActive[unit].load(std::memory_order_relaxed))
        fx->DoProcessReplacing(outputs, outputs, frames);
}

// Host tempo, clamped; without a valid one the tempo stays, except while an
// audition phrase plays, when it is 120.
void CVQ6Vst::FollowHostTempo(bool auditionPlaying)
{
    const VstTimeInfo* info = getTimeInfo(kTimeInfoFilter);
    if (info && (info->flags & kVstTempoValid) && std::isfinite(info->tempo) && info->tempo > 0.0)
    {
        const float tempo = static_cast<float>(std::clamp(info->tempo, double{kMinTempo}, double{kMaxTempo}));
        if (auditionPlaying || tempo != m_fTempo)
            SetTempo(tempo);
    }
    else if (auditionPlaying)
    {
        SetTempo(kDefaultTempo);
    }
}

void CVQ6Vst::SetTempo(float bpm)
{
    if (!std::isfinite(bpm) || bpm <= 0.0f)
        return;
    bpm = std::clamp(bpm, kMinTempo, kMaxTempo);
    if (bpm == m_fTempo)
        return;
    m_fTempo = bpm;
    m_pTG->tempo = bpm;
    EditorLink().OnTempoChanged(bpm);
    // Every change reaches the player, a return to exactly 120 included.
    if (m_pAuditionPlayer)
        m_pAuditionPlayer->SetTempo(bpm);
}

void CVQ6Vst::StartFxOffCountdown(int32_t unit)
{
    if (unit < 0 || unit >= kNumFxUnits)
        return;
    // Four seconds, a multiple of 16 samples.
    m_iFxOffCount[unit] = static_cast<int32_t>(sampleRate * 20.0f / 5.0f) & ~15;
}

void CVQ6Vst::SetFxActive(int32_t unit, bool active)
{
    if (unit >= 0 && unit < kNumFxUnits)
        m_bFxActive[unit].store(active, std::memory_order_relaxed);
}

void CVQ6Vst::SetFxSwitch(int32_t unit, bool on)
{
    if (unit < 0 || unit >= kNumFxUnits)
        return;
    m_bFxSwitch[unit].store(on, std::memory_order_relaxed);
    m_data.global.switches[kSwitchEffect1 + unit] = on ? 1 : 0;
}

// ---- suspend and resume ----------------------------------------------------

void CVQ6Vst::suspend()
{
    InstanceLock lock(*this);
    Suspend();
}

void CVQ6Vst::Suspend()
{
    for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
        if (fx)
            fx->DoSuspend();
    ClearMidiTracking();
    m_pTG->ReleaseAllVoices();
    for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
        if (fx)
            fx->ResetNoteState();
    EditorLink().ClearKeyboardDisplay();
    m_pTG->ResetVoicesSoft();
    m_vecWork.clear();
}

void CVQ6Vst::resume()
{
    InstanceLock lock(*this);
    m_vecWork.assign(2 * static_cast<std::size_t>(WorkFrames(blockSize)), 0.0f);
    for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
        if (fx)
            fx->resume();
    m_pTG->Reset();
    ApplyEditBuffer();
    PreRoll();
    wantEvents(1);
}

void CVQ6Vst::PreRoll()
{
    const int32_t frames = static_cast<int32_t>(sampleRate * 0.1f);
    brevilon::sys::ScopedFlushDenormals ftz;
    float* scratch[2] = {m_preRoll.data(), m_preRoll.data() + kPreRollBlock};
    int32_t done = 0;
    for (; done < frames; done += kPreRollBlock)
    {
        std::fill(m_preRoll.begin(), m_preRoll.end(), 0.0f);
        ProcessBlock(scratch, kPreRollBlock);
    }
    m_iLastPreRollFrames = done;
}

// ---- rate and block size ---------------------------------------------------

void CVQ6Vst::setSampleRate(float rate)
{
    // Non-finite and non-positive rates change nothing; the rest is held to
    // 8 kHz..384 kHz.
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    InstanceLock lock(*this);
    rate = std::clamp(rate, kMinSampleRate, kMaxSampleRate);
    sampleRate = rate;
    for (trov::z7163::CZ7163FxVst* fx : m_pFxUnits)
        if (fx)
            fx->DoSetSampleRate(rate);
    m_pTG->SetSampleRate(rate);
    if (m_pAuditionPlayer)
        m_pAuditionPlayer->SetSampleRate(rate);
    ApplyEditBuffer();
}

void CVQ6Vst::setBlockSize(VstInt32 frames)
{
    InstanceLock lock(*this);
    blockSize = frames;
}

}  // namespace VQ6
