// Effect DSP classes register themselves here under their four-character
// type code, so that the effect unit can build one DSP of every type without
// a list that each new type has to edit. A type's source ends with
//
//     BREVILON_REGISTER_FX_DSP(CFx007Dsp, "eq1 ");
//
// and its class has the base's constructor signature (state, capacity).
#pragma once

#include <cstdint>
#include <new>

#include "effects/dsp/fx_dsp.h"

namespace trov::z7163 {

// A four-character code, first character in the most significant byte.
constexpr int32_t FxTypeCode(const char (&text)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(text[3])));
}

// Builds a DSP on `state` (null: a block of its own); null when memory runs out.
using FxDspFactory = CZ7163FxDsp* (*)(FxDspState* state, int32_t capacity);

// Records the factory of a type code; false when the code is taken or the
// registry is full. Runs from static initialisers.
bool RegisterFxDsp(int32_t code, FxDspFactory factory);
// The factory registered for code, or null.
FxDspFactory FindFxDspFactory(int32_t code);
// A DSP of the type with this code, or null (unknown code, no memory).
CZ7163FxDsp* CreateFxDsp(int32_t code, FxDspState* state, int32_t capacity);
// The registered codes, in registration order.
int32_t GetRegisteredFxDspCount();
int32_t GetRegisteredFxDspCode(int32_t i);

template <class T>
CZ7163FxDsp* MakeFxDsp(FxDspState* state, int32_t capacity)
{
    T* dsp = nullptr;
    try
    {
        dsp = new T(state, capacity);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    if (!dsp->IsReady())
    {
        delete dsp;
        return nullptr;
    }
    return dsp;
}

#define BREVILON_FX_CONCAT_(a, b) a##b
#define BREVILON_FX_CONCAT(a, b) BREVILON_FX_CONCAT_(a, b)
#define BREVILON_REGISTER_FX_DSP(Class, codeText)                                                        \
    namespace {                                                                                          \
    [[maybe_unused]] const bool BREVILON_FX_CONCAT(g_fxRegistered, __LINE__) =                           \
        ::trov::z7163::RegisterFxDsp(::trov::z7163::FxTypeCode(codeText), &::trov::z7163::MakeFxDsp<Class>); \
    }

}  // namespace trov::z7163
