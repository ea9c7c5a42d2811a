// Process and ProcessReplacing for an effect type whose whole block loop is
// one member template, Run<Adding>(inputs, outputs, frames): Process runs it
// adding into the outputs, ProcessReplacing storing them. A type derives from
// CFxRunDsp<Type, Base> where it would derive from Base, names CFxRunDsp in
// its constructor's initialiser list, and befriends it (Run stays private):
//
//     class CFx007Dsp : public CFxRunDsp<CFx007Dsp, CZ7163FxTableDsp>
//     {
//         ...
//     private:
//         friend CFxRunDsp;
//         template <bool Adding>
//         void Run(float** inputs, float** outputs, int32_t frames);
//     };
//
// Run is called directly, not through a virtual call, and is instantiated in
// the type's own source, where the constructor makes this class's table of
// virtual functions.
#pragma once

#include <cstdint>

namespace trov::z7163 {

template <class Type, class Base>
class CFxRunDsp : public Base
{
public:
    using Base::Base;

    void Process(float** inputs, float** outputs, int32_t frames) override
    {
        static_cast<Type*>(this)->template Run<true>(inputs, outputs, frames);
    }
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override
    {
        static_cast<Type*>(this)->template Run<false>(inputs, outputs, frames);
    }
};

}  // namespace trov::z7163
