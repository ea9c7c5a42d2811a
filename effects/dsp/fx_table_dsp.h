// A DSP base for effect types whose own parameters (index 32 on), Kinetra
// bindings and changed common parameters are described by tables: it keeps
// the own parameters' values and answers the parameter value, default, name,
// label and display operations from the tables. A type applies its own
// parameters (SetOwnParameter), follows its bound Kinetra slots
// (UpdateSlotTarget), formats the own parameters its rows leave without a
// formatter (GetOwnDisplay), overrides what its tables cannot say (special
// displays) and passes the rest on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_math.h"
#include "values/param_value.h"

namespace trov::z7163 {

// One own parameter: name, unit, real range and default, and the display of
// its real value (null: the type formats it itself, or it shows nothing).
struct FxParamRow
{
    const char* name;
    const char* unit;
    float min, max, def;
    void (*format)(float real, char* text);
};

// The rows of a type's own parameters; row 0 is parameter 32.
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
    // One past the last own parameter.
    int32_t End() const { return kFxNumCommonParameters + m_count; }
    // Normalised default; 0 outside the table.
    float Default(int32_t index) const
    {
        const FxParamRow* r = Row(index);
        return r ? Normalize(r->def, r->min, r->max) : 0.0f;
    }
    // Real default; 0 outside the table.
    float RealDefault(int32_t index) const
    {
        const FxParamRow* r = Row(index);
        return r ? r->def : 0.0f;
    }
    // The real value of a normalised one; 0 outside the table.
    float Real(int32_t index, float value) const
    {
        const FxParamRow* r = Row(index);
        return r ? Denormalize(value, r->min, r->max) : 0.0f;
    }

private:
    const FxParamRow* m_rows;
    int32_t m_count;
};

// What a type binds a Kinetra slot to: the real range of its amount, the
// unit of the amount and the name of its value parameter (null keeps the
// base's name). A slot with min == max is not bound.
struct FxSlotRow
{
    float min, max;
    const char* unit;
    const char* valueName;
};

// Kinetra slot k has its source at 16 + 4k, its amount at 17 + 4k and its
// value at 18 + 4k.
constexpr int32_t kFxFirstSlotParameter = 16;

// The source, amount and value parameters of slot k.
constexpr int32_t FxSlotSource(int32_t slot)
{
    return kFxFirstSlotParameter + 4 * slot;
}
constexpr int32_t FxSlotAmount(int32_t slot)
{
    return FxSlotSource(slot) + 1;
}
constexpr int32_t FxSlotValue(int32_t slot)
{
    return FxSlotSource(slot) + 2;
}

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

// A tempo-locked length is set by a base note parameter ("1/16" to "1/1":
// steps 2 to 9, indices of NotesPerBeatTable) and a times parameter (1 to
// 16 of those notes).
constexpr int32_t kFxNumNoteSteps = 8;
constexpr int32_t kFxMaxTimes = 16;

// Stores the step of a base note parameter at x; returns its normalised value.
inline float StoreNoteStep(int32_t& note, float x)
{
    const int32_t step = QuantizeFloor(x, kFxNumNoteSteps, kFirstNoteLengthIndex);
    FxStore(note, step);
    return Normalize(static_cast<float>(step), 2.0f, 9.0f);
}
// Stores the step of a times parameter at x; returns its normalised value.
inline float StoreTimesStep(int32_t& times, float x)
{
    const int32_t step = QuantizeFloor(x, kFxMaxTimes, 1);
    FxStore(times, step);
    return Normalize(static_cast<float>(step), 1.0f, 16.0f);
}
// The display of a times parameter at x: its step.
inline void FormatTimesStep(float x, char* text)
{
    CZ7163FxDsp::FormatInteger(QuantizeFloor(x, kFxMaxTimes, 0) + 1, text);
}

// A common parameter (index below 32) that a type names, labels or
// defaults in its own way: a null text keeps the slot row's or the base's
// text, a negative default (normalised) the base's default.
struct FxCommonRow
{
    int32_t index;
    const char* name;
    const char* label;
    float def;
};

// A type's changed common parameters; empty by default.
class FxCommonTable
{
public:
    constexpr FxCommonTable() = default;
    template <size_t N>
    constexpr FxCommonTable(const FxCommonRow (&rows)[N]) : m_rows(rows), m_count(static_cast<int32_t>(N))
    {
    }

    // The row of common parameter `index`, or null.
    const FxCommonRow* Row(int32_t index) const
    {
        if (index < 0 || index >= kFxNumCommonParameters)
            return nullptr;
        for (int32_t i = 0; i < m_count; ++i)
            if (m_rows[i].index == index)
                return &m_rows[i];
        return nullptr;
    }

private:
    const FxCommonRow* m_rows = nullptr;
    int32_t m_count = 0;
};

class CZ7163FxTableDsp : public CZ7163FxDsp
{
public:
    // A common parameter goes to the base; a change of a bound slot's
    // source, amount or value then reaches UpdateSlotTarget. An own
    // parameter is sanitised and handed to SetOwnParameter with its real
    // value; what that returns is stored and returned. Beyond the table:
    // nothing, and the value comes back.
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    // Common parameters: the base's, with the texts and defaults of the
    // type's common rows. Own parameters: the stored value, the table's
    // default, name and unit, and its formatter's display (GetOwnDisplay's
    // without one). Beyond the table: 0 and empty texts. The amount and value
    // parameters of bound slots take the slot row's unit and name (a common
    // row's texts come first), and the amounts show their real value with
    // FormatThreeDecimals.
    float GetParameter(int32_t index) override;
    float GetDefaultParameter(int32_t index) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void GetParameterName(int32_t index, char* text) override;

protected:
    // `slots` holds kFxNumSlots rows, or is null when no slot is bound;
    // `common` lists the common parameters the type changes.
    CZ7163FxTableDsp(FxDspState* state, int32_t capacity, FxParamTable table, const FxSlotRow* slots,
                     FxCommonTable common = {});

    // Applies own parameter `index`: x is the sanitised value, v its real
    // value. Returns the value to keep (a stepped parameter's step): x here.
    virtual float SetOwnParameter(int32_t index, float x, float v, int32_t sampleOffset);
    // The source, amount or value of bound slot `slot` changed: nothing here.
    virtual void UpdateSlotTarget(int32_t slot, int32_t sampleOffset);
    // The display of own parameter `index` when its row has no formatter,
    // for the sanitised value x and its real value v: an empty text here.
    virtual void GetOwnDisplay(int32_t index, float x, float v, char* text);

    const FxParamTable& Table() const { return m_table; }
    // The stored value of own parameter `index` (inside the table).
    float OwnValue(int32_t index) const { return m_own[index - kFxNumCommonParameters]; }
    void StoreOwn(int32_t index, float value) { m_own[index - kFxNumCommonParameters] = value; }
    // Every own parameter back to its default.
    void LoadOwnDefaults();
    // The real amount of slot k: its amount parameter over the slot's range.
    float SlotAmount(int32_t slot) const;
    // What slot k moves its target by: its real amount times its modulation.
    float SlotMove(int32_t slot) const { return SlotAmount(slot) * KinetraModulation(slot); }
    // The same for an amount in percent, as a fraction.
    float SlotPercentMove(int32_t slot) const { return SlotAmount(slot) * 0.01f * KinetraModulation(slot); }
    // The row of a bound slot, or null.
    const FxSlotRow* BoundSlot(int32_t slot) const;

private:
    FxParamTable m_table;
    const FxSlotRow* m_slots;
    FxCommonTable m_common;
    float m_own[kFxNumParameters - kFxNumCommonParameters];
};

}  // namespace trov::z7163
