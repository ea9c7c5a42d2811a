/*
 * Implements the table-driven DSP base. The constructor stores the table's normalised defaults,
 * and SetParameter sends common indices to the base and own indices through SetOwnParameter into
 * m_own. The text and default queries check a type's common row first, then a bound slot row, then
 * the base or the own table. A slot counts as bound only when a slot table exists and its row has
 * min != max.
 */
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

CZ7163FxTableDsp::CZ7163FxTableDsp(FxDspState* state, int32_t capacity, FxParamTable table, const FxSlotRow* slots,
                                   FxCommonTable common)
    : CZ7163FxDsp(state, capacity), m_table(table), m_slots(slots), m_common(common), m_own{}
{
    // This only stores the defaults and never calls SetOwnParameter, so nothing is applied to the
    // DSP here.
    LoadOwnDefaults();
}

void CZ7163FxTableDsp::LoadOwnDefaults()
{
    // StoreOwn subtracts kFxNumCommonParameters, so a three-row table fills m_own[0..2].
    for (int32_t index = kFxNumCommonParameters; index < m_table.End(); ++index)
        StoreOwn(index, m_table.Default(index));
}

const FxSlotRow* CZ7163FxTableDsp::BoundSlot(int32_t slot) const
{
    if (!m_slots || slot < 0 || slot >= kFxNumSlots)
        return nullptr;
    const FxSlotRow& row = m_slots[slot];
    // A row with min == max marks an unbound slot, so a zero-width range never produces an amount
    // or texts.
    return row.min != row.max ? &row : nullptr;
}

float CZ7163FxTableDsp::SlotAmount(int32_t slot) const
{
    const FxSlotRow* row = BoundSlot(slot);
    // An unbound slot gives 0, so SlotMove and SlotPercentMove are 0 as well.
    return row ? Denormalize(KinetraAmount(slot), row->min, row->max) : 0.0f;
}

float CZ7163FxTableDsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    if (index < kFxNumCommonParameters)
    {
        // The base stores the value first, so UpdateSlotTarget sees the new setting.
        const float stored = CZ7163FxDsp::SetParameter(index, value, sampleOffset);
        // Indices that are not a slot's source, amount or value give -1, which BoundSlot rejects.
        const int32_t slot = FxKinetraSlotOf(index);
        if (BoundSlot(slot))
            UpdateSlotTarget(slot, sampleOffset);
        return stored;
    }
    if (!m_table.Row(index))
        return value;
    const float x = SanitizeParameter(value);
    // SetOwnParameter may return a step rather than x, and storing that keeps GetParameter
    // matching what the type applies.
    const float kept = SetOwnParameter(index, x, m_table.Real(index, x), sampleOffset);
    StoreOwn(index, kept);
    return kept;
}

float CZ7163FxTableDsp::SetOwnParameter(int32_t, float x, float, int32_t)
{
    return x;
}

void CZ7163FxTableDsp::UpdateSlotTarget(int32_t, int32_t) {}

float CZ7163FxTableDsp::GetParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetParameter(index);
    return m_table.Row(index) ? OwnValue(index) : 0.0f;
}

float CZ7163FxTableDsp::GetDefaultParameter(int32_t index)
{
    // Only a non-negative default in a common row replaces the base's default.
    if (const FxCommonRow* common = m_common.Row(index); common && common->def >= 0.0f)
        return common->def;
    return index < kFxNumCommonParameters ? CZ7163FxDsp::GetDefaultParameter(index) : m_table.Default(index);
}

void CZ7163FxTableDsp::GetParameterLabel(int32_t index, char* text)
{
    const FxSlotRow* slot = BoundSlot(FxKinetraAmountSlot(index));
    if (const FxCommonRow* common = m_common.Row(index); common && common->label)
        CopyText(text, common->label);
    else if (slot)
        CopyText(text, slot->unit);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterLabel(index, text);
    else
        CopyText(text, m_table.Row(index) ? m_table.Row(index)->unit : "");
}

void CZ7163FxTableDsp::GetParameterName(int32_t index, char* text)
{
    const FxSlotRow* slot = BoundSlot(FxKinetraValueSlot(index));
    if (const FxCommonRow* common = m_common.Row(index); common && common->name)
        CopyText(text, common->name);
    else if (slot && slot->valueName)
        CopyText(text, slot->valueName);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterName(index, text);
    else
        CopyText(text, m_table.Row(index) ? m_table.Row(index)->name : "");
}

void CZ7163FxTableDsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    if (!text)
        return;
    // The slot check comes before the common-index branch because slot amount parameters are
    // themselves common indices.
    const FxSlotRow* slot = BoundSlot(FxKinetraAmountSlot(index));
    const FxParamRow* row = m_table.Row(index);
    if (slot)
        FormatThreeDecimals(Denormalize(SanitizeParameter(value), slot->min, slot->max), text);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterDisplay(index, text, value);
    else if (!row)
        CopyText(text, "");
    else if (row->format)
        row->format(Denormalize(SanitizeParameter(value), row->min, row->max), text);
    else
    {
        const float x = SanitizeParameter(value);
        // Only own rows without a formatter reach the type's hook, which gets both the sanitised
        // and the real value.
        GetOwnDisplay(index, x, Denormalize(x, row->min, row->max), text);
    }
}

void CZ7163FxTableDsp::GetOwnDisplay(int32_t, float, float, char* text)
{
    CopyText(text, "");
}

}  // namespace trov::z7163
