// The three descriptions of the effect unit's parameters that the plugin
// library exports, for callers that create no unit. They are built as an
// object library (see CMakeLists.txt): a shared library that links them
// exports them, where symbols taken from a static archive stay hidden.
#include "effects/unit/fx_text.h"
#include "effects/unit/fx_vst.h"

extern "C" int32_t Z7163GetNumParameters()
{
    return trov::z7163::kFxNumParameters;
}

extern "C" void Z7163GetParameterAutomatable(int32_t index, bool* automatable)
{
    if (automatable)
        *automatable = trov::z7163::CZ7163FxVst::IsParameterAutomatable(index);
}

extern "C" void Z7163GetParameterName(int32_t index, char* name)
{
    using namespace trov::z7163;
    if (!name)
        return;
    const bool common = index >= 0 && index < kFxNumCommonParameters;
    FxCopyText(name, common ? FxCommonParameterNames[index] : "", kFxTextSize - 1);
}
