// The table of an effect type's own parameters (index 32 on): name, unit,
// real range, default and display formatter of each, so that a type's
// name, label, default and display operations read one table; and where a
// common parameter index falls among the Kinetra slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/fx_dsp.h"
#include "effects/param_value.h"

namespace trov::z7163 {

struct FxParamRow
{
    const char* name;
    const char* unit;
    float min, max, def;  // real values
    // Display of the real value; null when the type formats it itself.
    void (*format)(float real, char* text);
};

class FxParamTable
{
public:
    template <size_t N>
    constexpr FxParamTable(const FxParamRow (&rows)[N]) : m_rows(rows), m_count(static_cast<int32_t>(N))
    {
    }

    // The row of parameter `index`, or null outside the table.
    const FxParamRow* Row(int32_t index) const
    {
        const int32_t i = index - kFxNumCommonParameters;
        return i >= 0 && i < m_count ? &m_rows[i] : nullptr;
    }
    int32_t End() const { return kFxNumCommonParameters + m_count; }
    // Normalised default; 0 outside the table.
    float Default(int32_t index) const
    {
        const FxParamRow* r = Row(index);
        return r ? Normalize(r->def, r->min, r->max) : 0.0f;
    }
    // The real value of a normalised one; 0 outside the table.
    float Real(int32_t index, float value) const
    {
        const FxParamRow* r = Row(index);
        return r ? Denormalize(value, r->min, r->max) : 0.0f;
    }
    const char* Name(int32_t index) const
    {
        const FxParamRow* r = Row(index);
        return r ? r->name : "";
    }
    const char* Unit(int32_t index) const
    {
        const FxParamRow* r = Row(index);
        return r ? r->unit : "";
    }
    // Writes the display of a row that has a formatter (the value is
    // sanitised first); false when the type has to format it itself.
    bool Format(int32_t index, float value, char* text) const
    {
        const FxParamRow* r = Row(index);
        if (!r || !r->format || !text)
            return false;
        r->format(Denormalize(CZ7163FxDsp::SanitizeParameter(value), r->min, r->max), text);
        return true;
    }

private:
    const FxParamRow* m_rows;
    int32_t m_count;
};

// Kinetra slot k has its source at 16 + 4k, its amount at 17 + 4k and its
// value at 18 + 4k.
constexpr int32_t kFxFirstSlotParameter = 16;

// The slot whose source, amount or value parameter `index` is; -1 otherwise.
constexpr int32_t FxKinetraSlotOf(int32_t index)
{
    const int32_t i = index - kFxFirstSlotParameter;
    return i >= 0 && i < 4 * kFxNumSlots && i % 4 != 3 ? i / 4 : -1;
}
// The slot whose amount parameter `index` is; -1 otherwise.
constexpr int32_t FxKinetraAmountSlot(int32_t index)
{
    const int32_t i = index - kFxFirstSlotParameter;
    return i >= 0 && i < 4 * kFxNumSlots && i % 4 == 1 ? i / 4 : -1;
}
// The slot whose value parameter `index` is; -1 otherwise.
constexpr int32_t FxKinetraValueSlot(int32_t index)
{
    const int32_t i = index - kFxFirstSlotParameter;
    return i >= 0 && i < 4 * kFxNumSlots && i % 4 == 2 ? i / 4 : -1;
}

}  // namespace trov::z7163
