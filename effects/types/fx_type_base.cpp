/*
 * Implements a table-driven effect DSP. Its own parameters keep the values SetParameter stores and
 * take their texts and display from the FxParamTable. Kinetra slot 0 can have its value renamed
 * and its amount shown in dB. SlotGain turns a level plus that slot's movement into a clamped
 * linear gain.
 */
#include "effects/types/fx_type_base.h"

#include "effects/param_value.h"

namespace trov::z7163 {

namespace {

// Common indices of the amount and the value of Kinetra slot 0.
constexpr int32_t kKinetraAmount = 17;
constexpr int32_t kKinetraValue = 18;

}  // namespace

CFxTableDsp::CFxTableDsp(FxDspState* state, int32_t capacity, const FxParamTable& table, FxSlotTexts slot)
    : CZ7163FxDsp(state, capacity), m_table(table), m_slot(slot)
{
    StoreDefaults();
}

void CFxTableDsp::Store(int32_t index, float value)
{
    // Indices outside the table are ignored, and the value is stored as given, without sanitising.
    if (m_table.Row(index))
        m_fValues[index - kFxNumCommonParameters] = value;
}

void CFxTableDsp::StoreDefaults()
{
    // Runs over every own index; indices past the table get the table's out-of-range default of 0.
    for (int32_t i = kFxNumCommonParameters; i < kFxNumParameters; ++i)
        m_fValues[i - kFxNumCommonParameters] = m_table.Default(i);
}

float CFxTableDsp::SlotGain(float db, float rangeDb, float minDb, float maxDb) const
{
    // The amount spans -rangeDb..rangeDb and is scaled by the slot's modulation. Example: db 0
    // with maxDb 6 and a movement of +12 clamps to 6 dB, a gain of about 1.995. Any level at or
    // below minDb gives 0, a full mute.
    db += Denormalize(KinetraAmount(0), -rangeDb, rangeDb) * KinetraModulation(0);
    db = db > minDb ? db : minDb;
    db = db < maxDb ? db : maxDb;
    return db == minDb ? 0.0f : FxDbToGain(db);
}

float CFxTableDsp::GetParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetParameter(index);
    return m_table.Row(index) ? m_fValues[index - kFxNumCommonParameters] : 0.0f;
}

float CFxTableDsp::GetDefaultParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetDefaultParameter(index);
    return m_table.Default(index);
}

void CFxTableDsp::GetParameterLabel(int32_t index, char* text)
{
    if (index == kKinetraAmount && m_slot.amountRangeDb != 0.0f)
        CopyText(text, "dB");
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterLabel(index, text);
    else
        CopyText(text, m_table.Unit(index));
}

void CFxTableDsp::GetParameterName(int32_t index, char* text)
{
    if (index == kKinetraValue && m_slot.valueName)
        CopyText(text, m_slot.valueName);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterName(index, text);
    else
        CopyText(text, m_table.Name(index));
}

void CFxTableDsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    // A null text leaves nothing to write.
    if (!text)
        return;
    // The amount is sanitised and shown in dB over -range..range with three decimals. Own
    // parameters use the table's format and fall back to an empty text.
    if (index == kKinetraAmount && m_slot.amountRangeDb != 0.0f)
        FormatThreeDecimals(Denormalize(SanitizeParameter(value), -m_slot.amountRangeDb, m_slot.amountRangeDb), text);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterDisplay(index, text, value);
    else if (!m_table.Format(index, value, text))
        CopyText(text, "");
}

}  // namespace trov::z7163
