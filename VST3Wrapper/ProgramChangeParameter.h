// The bridge's program-change parameter (id 4000 in unit 1 "PC"): 128 steps
// whose texts are the program names "Program 001" to "Program 128".
#pragma once

#include <string>

#include "public.sdk/source/vst/vstparameters.h"

namespace trov::vst3wrapper {

class ProgramChangeParameter : public Steinberg::Vst::Parameter
{
public:
    ProgramChangeParameter(Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unit);

    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const SMTG_OVERRIDE;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const SMTG_OVERRIDE;

    OBJ_METHODS(ProgramChangeParameter, Parameter)
};

// "Program " and the program number (index + 1) in at least three digits.
std::string ProgramNameText(int programIndex);

}  // namespace trov::vst3wrapper
