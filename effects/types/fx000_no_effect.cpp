/*
 * Passes the clamped input through unchanged as the wet signal, so the output is shaped only by
 * the common frame around it; both processing entry points run the same identity stage, and the
 * label and name of common parameters 4 to 7 are blank.
 */
#include "effects/types/fx000_no_effect.h"

#include "effects/dsp/fx_registry.h"

namespace trov::z7163 {

namespace {

// The wet signal is the clamped input.
void Identity(FxFrame& f)
{
    f.wL = f.cL;
    f.wR = f.cR;
}

// The dry/wet modulation has no name in this type.
bool IsUnnamed(int32_t index)
{
    // Indices 4 to 7 inclusive; every other index keeps the base class's text.
    return index >= 4 && index <= 7;
}

}  // namespace

void CFx000Dsp::Process(float** inputs, float** outputs, int32_t frames)
{
    RunFrame<true>(inputs, outputs, frames, Identity);
}

void CFx000Dsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    RunFrame<false>(inputs, outputs, frames, Identity);
}

void CFx000Dsp::GetParameterLabel(int32_t index, char* text)
{
    // These four show an empty string where the base class would name the dry/wet modulation.
    if (IsUnnamed(index))
        CopyText(text, "");
    else
        CZ7163FxDsp::GetParameterLabel(index, text);
}

void CFx000Dsp::GetParameterName(int32_t index, char* text)
{
    if (IsUnnamed(index))
        CopyText(text, "");
    else
        CZ7163FxDsp::GetParameterName(index, text);
}

}  // namespace trov::z7163

BREVILON_REGISTER_FX_DSP(trov::z7163::CFx000Dsp, "nofx")
