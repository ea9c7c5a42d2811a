/*
 * Wraps the distortion engine as an effect type. Parameters from 32 on go to the engine as soon as
 * they are set and are also kept in m_fValues, which GetParameter and the display read back. Run
 * copies each frame's gained input into the wet pair, and the engine processes that pair in place.
 * Sample-rate changes and Reset pass straight through to the engine.
 */
#include "effects/types/fx998_distortion.h"

#include <cstdio>

#include "effects/dsp/fx_registry.h"
#include "values/param_value.h"

namespace trov::z7163 {

using vux::effector::Distortion;
using vux::effector::GetParameterInfo;
using vux::effector::ParameterInfo;

const ParameterInfo* CFx998Dsp::InfoOf(int32_t index)
{
    // Own parameter n is engine parameter n - 32; anything below 32 has no descriptor.
    return index >= kFirstParameter ? GetParameterInfo(index - kFirstParameter) : nullptr;
}

template <bool Adding>
void CFx998Dsp::Run(float** inputs, float** outputs, int32_t frames)
{
    // The engine takes the gained input as it is (the frame's clamp is for
    // the types that need it) and mixes its own dry share back in.
    RunFrame<Adding>(inputs, outputs, frames, [this](FxFrame& f) {
        // The wet pair serves as the engine's input and output buffer.
        f.wL = f.dL;
        f.wR = f.dR;
        m_engine.ProcessSample(f.wL, f.wR);
    });
}

float CFx998Dsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::SetParameter(index, value, sampleOffset);
    // Unknown indices come back unchanged and are stored nowhere.
    if (!InfoOf(index))
        return value;
    // The engine has no sample offsets: the change holds from the next sample processed.
    const float x = SanitizeParameter(value);
    // The engine is changed directly on the calling thread, with no queue.
    m_engine.SetParameter(index - kFirstParameter, x);
    m_fValues[index - kFirstParameter] = x;
    return x;
}

float CFx998Dsp::GetParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetParameter(index);
    return InfoOf(index) ? m_fValues[index - kFirstParameter] : 0.0f;
}

float CFx998Dsp::GetDefaultParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetDefaultParameter(index);
    const ParameterInfo* info = InfoOf(index);
    // The engine's default is in its own units, and Normalize maps it onto 0..1 between min and
    // max.
    return info ? Normalize(info->def, info->min, info->max) : 0.0f;
}

void CFx998Dsp::GetParameterName(int32_t index, char* text)
{
    if (index < kFxNumCommonParameters)
    {
        CZ7163FxDsp::GetParameterName(index, text);
        return;
    }
    const ParameterInfo* info = InfoOf(index);
    CopyText(text, info ? info->name : "");
}

void CFx998Dsp::GetParameterLabel(int32_t index, char* text)
{
    if (index < kFxNumCommonParameters)
    {
        CZ7163FxDsp::GetParameterLabel(index, text);
        return;
    }
    const ParameterInfo* info = InfoOf(index);
    CopyText(text, info && info->label ? info->label : "");
}

void CFx998Dsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    if (index < kFxNumCommonParameters)
    {
        CZ7163FxDsp::GetParameterDisplay(index, text, value);
        return;
    }
    const ParameterInfo* info = InfoOf(index);
    if (!info)
    {
        CopyText(text, "");
        return;
    }
    // The engine's parameters show the value last set, whatever is passed.
    const float x = m_fValues[index - kFirstParameter];
    // Parameters with value names show the name of their step; the others show the normalized
    // value to three decimals.
    if (info->valueNames)
        CopyText(text, info->valueNames[Quantize(x, info->steps, 0)]);
    else
        FormatThreeDecimals(x, text);
}

void CFx998Dsp::SetSampleRate(float rate)
{
    CZ7163FxDsp::SetSampleRate(rate);
    // The engine gets the rate as the base class stored it, not the raw argument.
    m_engine.SetSampleRate(SampleRate());
}

void CFx998Dsp::Reset()
{
    CZ7163FxDsp::Reset();
    m_engine.Reset();
}

void CFx998Dsp::Reinitialize()
{
    // Only the base dry/wet is refreshed here; Reset then clears both the base and the engine
    // state.
    CZ7163FxDsp::UpdateDryWet(0);
    Reset();
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx998Dsp, "wzds")
