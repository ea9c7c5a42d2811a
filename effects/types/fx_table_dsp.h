// An effect DSP whose own parameters (index 32 on) come from a table of
// rows: name, unit, real range and default. It keeps the last normalised
// value of each for GetParameter and answers the name, unit and default
// operations from the table, and from a short list for the common
// parameters whose texts or defaults the type changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/fx_dsp.h"
#include "effects/param_value.h"

namespace trov::z7163 {

struct FxOwnParamRow
{
    const char* name;
    const char* unit;
    float min, max, def;  // real values
};

class FxOwnParamTable
{
public:
    template <size_t N>
    constexpr explicit FxOwnParamTable(const FxOwnParamRow (&rows)[N])
        : m_rows(rows), m_count(static_cast<int32_t>(N))
    {
    }

    // The row of parameter `index`, or null outside the table.
    const FxOwnParamRow* Row(int32_t index) const
    {
        const int32_t i = index - kFxNumCommonParameters;
        return i >= 0 && i < m_count ? &m_rows[i] : nullptr;
    }
    int32_t End() const { return kFxNumCommonParameters + m_count; }
    // The normalised default; 0 outside the table.
    float Default(int32_t index) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? Normalize(r->def, r->min, r->max) : 0.0f;
    }
    // The real value of a normalised one; 0 outside the table.
    float Real(int32_t index, float x) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? Denormalize(x, r->min, r->max) : 0.0f;
    }
    // The real default; 0 outside the table.
    float RealDefault(int32_t index) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? r->def : 0.0f;
    }
    const char* Name(int32_t index) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? r->name : "";
    }
    const char* Unit(int32_t index) const
    {
        const FxOwnParamRow* r = Row(index);
        return r ? r->unit : "";
    }

private:
    const FxOwnParamRow* m_rows;
    int32_t m_count;
};

// A common parameter that a type names, labels or defaults differently:
// null texts and a negative default keep the base's.
struct FxCommonOverride
{
    int32_t index;
    const char* name;
    const char* label;
    float def;
};

// Kinetra slot k has its source at 16 + 4k, its amount at 17 + 4k and its
// value at 18 + 4k.
constexpr int32_t FxSlotSource(int32_t slot)
{
    return 16 + 4 * slot;
}
constexpr int32_t FxSlotAmount(int32_t slot)
{
    return 17 + 4 * slot;
}
constexpr int32_t FxSlotValue(int32_t slot)
{
    return 18 + 4 * slot;
}
// Whether `index` is the source, amount or value of the slot.
constexpr bool IsFxSlotParameter(int32_t index, int32_t slot)
{
    return index >= FxSlotSource(slot) && index <= FxSlotValue(slot);
}

class CFxTableDsp : public CZ7163FxDsp
{
public:
    // Below 32 the base's; the stored values of the table's parameters; 0 after.
    float GetParameter(int32_t index) override;
    float GetDefaultParameter(int32_t index) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterName(int32_t index, char* text) override;
    // Below 32 the base's; an empty text for the rest, which the type
    // formats itself before calling this.
    void GetParameterDisplay(int32_t index, char* text, float value) override;

protected:
    template <size_t N>
    CFxTableDsp(FxDspState* state, int32_t capacity, const FxOwnParamTable& table,
                const FxCommonOverride (&overrides)[N])
        : CZ7163FxDsp(state, capacity), m_table(table), m_overrides(overrides), m_numOverrides(N)
    {
        LoadStoredDefaults();
    }
    CFxTableDsp(FxDspState* state, int32_t capacity, const FxOwnParamTable& table)
        : CZ7163FxDsp(state, capacity), m_table(table)
    {
        LoadStoredDefaults();
    }

    const FxOwnParamTable& Table() const { return m_table; }
    // Whether `index` is one of the table's parameters.
    bool IsOwn(int32_t index) const { return m_table.Row(index) != nullptr; }
    // Sanitises the value of one of the table's parameters and stores it;
    // returns what was stored.
    float Store(int32_t index, float value);
    // Every stored value back to the table's default.
    void LoadStoredDefaults();

private:
    const FxCommonOverride* Override(int32_t index) const;

    const FxOwnParamTable& m_table;
    const FxCommonOverride* m_overrides = nullptr;
    size_t m_numOverrides = 0;
    float m_stored[kFxNumParameters - kFxNumCommonParameters] = {};
};

}  // namespace trov::z7163
