#include "effects/dsp/fx_registry.h"

namespace trov::z7163 {

namespace {

struct Entry
{
    int32_t code;
    FxDspFactory factory;
};

// Plain zero-initialised storage: it is ready before any static initialiser
// of a type runs, whatever the order of the translation units.
constexpr int32_t kMaxTypes = 64;
Entry g_entries[kMaxTypes];
int32_t g_count = 0;

}  // namespace

bool RegisterFxDsp(int32_t code, FxDspFactory factory)
{
    if (!factory || FindFxDspFactory(code) || g_count >= kMaxTypes)
        return false;
    g_entries[g_count++] = {code, factory};
    return true;
}

FxDspFactory FindFxDspFactory(int32_t code)
{
    for (int32_t i = 0; i < g_count; ++i)
        if (g_entries[i].code == code)
            return g_entries[i].factory;
    return nullptr;
}

CZ7163FxDsp* CreateFxDsp(int32_t code, FxDspState* state, int32_t capacity)
{
    const FxDspFactory factory = FindFxDspFactory(code);
    return factory ? factory(state, capacity) : nullptr;
}

int32_t GetRegisteredFxDspCount()
{
    return g_count;
}

int32_t GetRegisteredFxDspCode(int32_t i)
{
    return i >= 0 && i < g_count ? g_entries[i].code : 0;
}

}  // namespace trov::z7163
