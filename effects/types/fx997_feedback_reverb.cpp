/*
 * Wraps the feedback reverb engine as an effect type. SetParameter snaps own parameters 32 to 35
 * to the engine's steps, stores them in atomics and sets a bit in a pending mask. ApplyPending
 * hands only the flagged values to the engine, and it runs at the start of Run, Reset or a
 * sample-rate change. The engine's memory is the state block's working memory, so BindState
 * rebinds it, and the constructor marks the type not ready when the engine cannot be built. Run
 * feeds the engine each frame's gained input, and the frame mixes the result with the shaped dry
 * lane.
 */
#include "effects/types/fx997_feedback_reverb.h"

#include <cstdio>
#include <new>

#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

using trov::plugin::effect::FeedbackReverbParamInfo;
using trov::plugin::effect::JolvetFeedbackReverb;

// Stops the build if the engine's float buffer would run past the working memory that EngineMemory
// hands it.
static_assert(sizeof(float) * JolvetFeedbackReverb::kBufferLength <= kFxWorkBytes,
              "the engine's memory fits the working memory of a state block");

// UpdateDryWet queues on this lane and Run advances it each frame, so both must use the same index
// and rule.
constexpr int32_t kLaneDry = 0;  // dry gain of the shaped law

const FeedbackReverbParamInfo* InfoOf(int32_t index)
{
    // For any index outside 32..35 the engine is asked for the descriptor of -1.
    return JolvetFeedbackReverb::GetParameterInfo(CFx997Dsp::EngineParameterIndex(index));
}

}  // namespace

int32_t CFx997Dsp::EngineParameterIndex(int32_t index)
{
    // Only the four own parameters map to engine indices; every other index gives -1.
    switch (index)
    {
    case kType:
        return JolvetFeedbackReverb::kParamType;
    case kTime:
        return JolvetFeedbackReverb::kParamTime;
    case kTone:
        return JolvetFeedbackReverb::kParamTone;
    case kLevel:
        return JolvetFeedbackReverb::kParamLevel;
    default:
        return -1;
    }
}

CFx997Dsp::CFx997Dsp(FxDspState* state, int32_t capacity) : CFxRunDsp(state, capacity)
{
    // Seeds each stored value with the engine's default so GetParameter answers before any
    // SetParameter; the pending mask stays zero, so nothing is sent to the engine here.
    for (int32_t index = kType; index < kEnd; ++index)
        m_stored[index - kType].store(InfoOf(index)->defaultValue, std::memory_order_relaxed);
    // Without a state block there is no working memory to build the engine on, so m_engine stays
    // empty.
    if (!GetState())
        return;  // IsReady says so already
    // Built on the working memory of the block, which it clears.
    m_engine.reset(new (std::nothrow) JolvetFeedbackReverb(EngineMemory()));
    // nothrow new gives null instead of throwing, and the type is then marked not ready.
    if (!m_engine)
    {
        MarkNotReady();
        return;
    }
    // Holds the shifter window at full length; BindState sets it again after rebinding memory.
    m_engine->SetParameter(JolvetFeedbackReverb::kParamShiftWindow, 1.0f);
}

CFx997Dsp::~CFx997Dsp() = default;

float* CFx997Dsp::EngineMemory()
{
    return reinterpret_cast<float*>(GetState()->work);
}

void CFx997Dsp::ApplyPending()
{
    // Takes and clears all pending bits in one step, so a parameter set during the loop sets its
    // bit again and is applied next time. Acquire pairs with the release in SetParameter, so each
    // value stored before its bit is seen here.
    const uint32_t bits = m_pending.exchange(0, std::memory_order_acquire);
    // Bit n stands for own parameter 32 + n, e.g. bit 2 for kTone; the loop ends once no bits
    // remain.
    for (int32_t index = kType; bits != 0 && index < kEnd; ++index)
        if (bits & (1u << (index - kType)))
            m_engine->SetParameter(EngineParameterIndex(index),
                                   m_stored[index - kType].load(std::memory_order_relaxed));
}

// ---- processing ------------------------------------------------------------

template <bool Adding>
void CFx997Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    // Changes reach the engine only here, on the processing thread, once per block, and hold from
    // the block's first frame.
    ApplyPending();
    JolvetFeedbackReverb& engine = *m_engine;
    RunFrame<Adding>(inputs, outputs, frames, [this, &engine](FxFrame& f) {
        // Advanced every frame to keep the dry gain ramp in step with the frames.
        f.dry = AdvanceLane(kLaneDry, FxLaneRule::Offset);
        // The engine takes the gained input before the clamp.
        float l = f.dL;
        float r = f.dR;
        // Processes the pair in place; l and r then hold the wet output.
        engine.ProcessFrame(l, r);
        f.wL = l;
        f.wR = r;
    });
}

// ---- parameters ----------------------------------------------------------------

float CFx997Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::SetParameter(index, value, sampleOffset);
    const FeedbackReverbParamInfo* info = InfoOf(index);
    if (!info)
        return value;
    const int32_t steps = info->steps;
    // Snaps the value to one of the engine's steps and back to 0..1, so GetParameter returns the
    // snapped value, not the raw one.
    const float v = StepToNormalized(Quantize(SanitizeParameter(value), steps, 0), steps, 0);
    m_stored[index - kType].store(v, std::memory_order_relaxed);
    // The value is stored before its bit is set, so ApplyPending never sees a bit without its
    // value.
    m_pending.fetch_or(1u << (index - kType), std::memory_order_release);
    return v;
}

float CFx997Dsp::GetParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetParameter(index);
    // The stored value can be ahead of what the engine has applied until the next block starts.
    return InfoOf(index) ? m_stored[index - kType].load(std::memory_order_relaxed) : 0.0f;
}

float CFx997Dsp::GetDefaultParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetDefaultParameter(index);
    const FeedbackReverbParamInfo* info = InfoOf(index);
    return info ? info->defaultValue : 0.0f;
}

void CFx997Dsp::GetParameterLabel(int32_t index, char* text)
{
    if (index < kFxNumCommonParameters)
    {
        CZ7163FxDsp::GetParameterLabel(index, text);
        return;
    }
    const FeedbackReverbParamInfo* info = InfoOf(index);
    CopyText(text, info && info->unit ? info->unit : "");
}

void CFx997Dsp::GetParameterName(int32_t index, char* text)
{
    if (index < kFxNumCommonParameters)
    {
        CZ7163FxDsp::GetParameterName(index, text);
        return;
    }
    const FeedbackReverbParamInfo* info = InfoOf(index);
    CopyText(text, info ? info->name : "");
}

void CFx997Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    if (index < kFxNumCommonParameters)
    {
        CZ7163FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const float x = SanitizeParameter(value);
    switch (index)
    {
    case kType:
        CopyText(text, InfoOf(index)->valueNames[Quantize(x, InfoOf(index)->steps, 0)]);
        break;
    case kTime:
        // Time shows as a step 0..127 and Level as 0..100 percent. Tone runs linearly from 100 Hz
        // at 0 to 20000 Hz at 1, so 0.5 shows 10050Hz.
        std::snprintf(text, kFxTextSize, "%d", Quantize(x, 128, 0));
        break;
    case kTone:
        std::snprintf(text, kFxTextSize, "%dHz", static_cast<int>(19900.0f * x + 100.0f));
        break;
    case kLevel:
        std::snprintf(text, kFxTextSize, "%d%%", Quantize(x, 101, 0));
        break;
    default:
        CopyText(text, "");
        break;
    }
}

void CFx997Dsp::UpdateDryWet(int32_t sampleOffset)
{
    UpdateDryWetShaped(sampleOffset, kLaneDry, FxLaneRule::Offset);
}

// ---- life cycle ------------------------------------------------------------------

void CFx997Dsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    // A new rate reaches the engine's lengths, filters and decay only
    // through its Reset: do it now, so that the first block at this rate
    // already runs on them.
    const float fs = SampleRate();
    // Only a real change resets the engine, so a call with an unchanged rate keeps the reverb
    // tail.
    if (fs != m_engine->GetSampleRate())
    {
        // Pending values go in first, so the Reset below already works from the latest parameters.
        ApplyPending();
        m_engine->SetSampleRate(fs);
        m_engine->Reset();
    }
}

void CFx997Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    ApplyPending();
    m_engine->Reset();
}

void CFx997Dsp::Reinitialize()
{
    // Requeues the dry lane from the current dry/wet before the state is cleared.
    UpdateDryWet(0);
    Reset();
}

void CFx997Dsp::BindState(FxDspState* state)
{
    // A null state is ignored, and the engine stays bound to its previous memory.
    if (!state)
        return;
    CZ7163FxDsp::BindState(state);
    // Whatever the block holds stays until the Reset that follows a bind.
    m_engine->BindMemory(EngineMemory());
    m_engine->SetParameter(JolvetFeedbackReverb::kParamShiftWindow, 1.0f);
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx997Dsp, "jfrv")
