// The engine object: construction, sample rate, parameters, the per-block
// updates and the per-sample render loop.
#include "tonegen/TgEngine.h"

#include <cmath>

namespace brevilon::tonegen {

namespace {
constexpr float kMinTempo = 20.0f;
constexpr float kMaxTempo = 400.0f;
}  // namespace

CVQ6TG::CVQ6TG()
{
    // Every parameter from 0.0; the plugin sets them all afterwards.
    for (int i = 0; i < kTgProgramParamCount; ++i)
        SetProgramParam(i, 0.0f);
    for (int i = 0; i < kTgGlobalParamCount; ++i)
        SetGlobalParam(i, 0.0f);
    SetSampleRate(kTgDefaultSampleRate);
    ResetControllers();
    // The first ProcessOutput jumps straight to the full gain.
    m_fGainStart = m_fGainTarget = m_fGainStep = 0.0f;
    m_uMuteApplied = 1;
    m_uMuteRequest.store(0, std::memory_order_relaxed);
}

CVQ6TG::~CVQ6TG() = default;

void CVQ6TG::SetSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    m_pTables = CVQ6TGTables::Acquire(rate);
    m_fSampleRate = m_pTables->SampleRate();
    m_iSampleRate = m_pTables->IntSampleRate();
    m_fControlRatio.store(m_pTables->ControlRatio(), std::memory_order_relaxed);
}

void CVQ6TG::Reset()
{
    ResetVoices();
}

void CVQ6TG::ResetVoices()
{
    ReleaseAllVoices();
    ResetControllers();
}

void CVQ6TG::ResetVoicesSoft()
{
    ResetVoices();
}

float CVQ6TG::SetProgramParam(int index, float value)
{
    if (index < 0 || index >= kTgProgramParamCount)
        return 0.0f;
    return m_programParams[index].Set(ProgramParamTable(index), SanitizeNormalized(value),
                                      m_fControlRatio.load(std::memory_order_relaxed));
}

float CVQ6TG::SetGlobalParam(int index, float value)
{
    if (index < 0 || index >= kTgGlobalParamCount)
        return 0.0f;
    return m_globalParams[index].Set(GlobalParamTable(index), SanitizeNormalized(value),
                                     m_fControlRatio.load(std::memory_order_relaxed));
}

bool CVQ6TG::SetMicroTune(int scale, int note, int cents)
{
    return m_microTune.SetMicroTune(scale, note, cents);
}

void CVQ6TG::SmoothParams()
{
    for (int index : kTgSmoothedProgramParams)
        m_programParams[index].Smooth();
}

void CVQ6TG::SelectRenderer()
{
    int mode = 0;
    if (ProgramStepped(kPrmVcoModulation) != 0)
    {
        switch (ProgramStepped(kPrmVcoModType))
        {
        case kTgModXMod:
            mode = 1;
            break;
        case kTgModSyncXMod:
            mode = 2;
            break;
        default:
            mode = 3;
            break;
        }
        if (ProgramStepped(kPrmVcoModMode) != 0)  // "SINGLE"
            mode += 3;
    }
    m_iRendererMode = mode;
}

void CVQ6TG::UpdateBlockTempo()
{
    const float t = tempo;
    if (std::isfinite(t) && t > 0.0f)
        m_fBlockTempo = t < kMinTempo ? kMinTempo : (t > kMaxTempo ? kMaxTempo : t);
}

void CVQ6TG::Render(float* left, float* right, int frames)
{
    if (left == nullptr || right == nullptr || frames < 0)
        frames = 0;

    // Per-block updates.
    SelectRenderer();
    UpdateBlockTempo();

    for (int i = 0; i < frames; ++i)
    {
        if (m_iQueueCount > 0 && m_queue[m_iQueueRead].iSampleOffset <= i)
            ProcessEvents(i);
        SmoothParams();
        left[i] = TgSoftClip(0.0f);
        right[i] = TgSoftClip(0.0f);
    }

    // Events beyond this block keep their distance from its end.
    for (int n = 0, k = m_iQueueRead; n < m_iQueueCount; ++n, k = (k + 1) % kTgMidiQueueSize)
    {
        const int offset = m_queue[k].iSampleOffset - frames;
        m_queue[k].iSampleOffset = offset > 0 ? offset : 0;
    }
}

TgEngineSnapshot CVQ6TG::Snapshot() const
{
    TgEngineSnapshot s{};
    s.fSampleRate = m_fSampleRate;
    s.iQueuedEvents = m_iQueueCount;
    s.midi = m_midi;
    for (int i = 0; i < kTgProgramParamCount; ++i)
    {
        s.fProgramCurrent[i] = m_programParams[i].Current();
        s.iProgramStepped[i] = m_programParams[i].Stepped();
    }
    for (int i = 0; i < kTgGlobalParamCount; ++i)
    {
        s.fGlobalCurrent[i] = m_globalParams[i].Current();
        s.iGlobalStepped[i] = m_globalParams[i].Stepped();
    }
    s.iRendererMode = m_iRendererMode;
    s.fOutputGain = m_fGainStart;
    s.uMuteApplied = m_uMuteApplied;
    return s;
}

}  // namespace brevilon::tonegen
