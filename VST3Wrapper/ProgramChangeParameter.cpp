// Texts and value mapping of the program-change parameter.
#include "VST3Wrapper/ProgramChangeParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "VST3Wrapper/BridgeText.h"

namespace trov::vst3wrapper {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
// Steps 0 to 127 give the 128 programs.
constexpr int32 kProgramSteps = 127;
}

std::string ProgramNameText(int programIndex)
{
    char text[32];
    // Index 0 shows as "Program 001"; numbers above 999 just make the text wider.
    std::snprintf(text, sizeof text, "Program %03d", programIndex + 1);
    return text;
}

ProgramChangeParameter::ProgramChangeParameter(ParamID id, UnitID unit)
{
    info.id = id;
    CopyUtf8ToString128("ProgramChange", info.title);
    CopyUtf8ToString128("PC", info.shortTitle);
    info.units[0] = 0;
    info.stepCount = kProgramSteps;
    info.defaultNormalizedValue = 0.0;
    info.unitId = unit;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange;
    // The parameter starts on the first program.
    valueNormalized = info.defaultNormalizedValue;
}

void ProgramChangeParameter::toString(ParamValue valueNormalized, String128 string) const
{
    const double plain = toPlain(valueNormalized);
    // Normalized 0.5 gives plain 63.5, rounded to 64 and shown as "Program 065"; values past the
    // range are clamped to 0 or 127, and non-finite ones give 0.
    const long program = std::isfinite(plain) ? std::clamp(std::lround(plain), 0L, long{kProgramSteps}) : 0L;
    CopyUtf8ToString128(ProgramNameText(static_cast<int>(program)), string);
}

ParamValue ProgramChangeParameter::toPlain(ParamValue valueNormalized) const
{
    // A plain linear scale: toNormalized(toPlain(x)) gives back x, and program 127 maps to 1.0.
    return info.stepCount * valueNormalized;
}

ParamValue ProgramChangeParameter::toNormalized(ParamValue plainValue) const
{
    return plainValue / info.stepCount;
}

}  // namespace trov::vst3wrapper
