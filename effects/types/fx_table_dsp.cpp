/*
 * Answers the parameter operations of a table-driven effect. Common parameters go to the DSP base
 * unless an override entry supplies a name, a label or a non-negative default. The type's own
 * parameters read their texts and defaults from the table and their values from the stored array.
 * That array starts at the table's defaults and changes only through Store.
 */
#include "effects/types/fx_table_dsp.h"

namespace trov::z7163 {

const FxCommonOverride* CFxTableDsp::Override(int32_t index) const
{
    // A linear scan; with duplicate indices the first entry wins.
    for (size_t i = 0; i < m_numOverrides; ++i)
        if (m_overrides[i].index == index)
            return &m_overrides[i];
    return nullptr;
}

float CFxTableDsp::Store(int32_t index, float value)
{
    // The sanitised value is returned even for an index outside the table, where nothing is
    // stored.
    const float x = SanitizeParameter(value);
    if (IsOwn(index))
        m_stored[index - kFxNumCommonParameters] = x;
    return x;
}

void CFxTableDsp::LoadStoredDefaults()
{
    // Entries past the table keep their zero initial value.
    for (int32_t i = kFxNumCommonParameters; i < m_table.End(); ++i)
        m_stored[i - kFxNumCommonParameters] = m_table.Default(i);
}

float CFxTableDsp::GetParameter(int32_t index)
{
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetParameter(index);
    return IsOwn(index) ? m_stored[index - kFxNumCommonParameters] : 0.0f;
}

float CFxTableDsp::GetDefaultParameter(int32_t index)
{
    // An override default applies to any index it names, own parameters included.
    if (const FxCommonOverride* o = Override(index); o && o->def >= 0.0f)
        return o->def;
    if (index < kFxNumCommonParameters)
        return CZ7163FxDsp::GetDefaultParameter(index);
    return m_table.Default(index);
}

void CFxTableDsp::GetParameterLabel(int32_t index, char* text)
{
    if (const FxCommonOverride* o = Override(index); o && o->label)
        CopyText(text, o->label);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterLabel(index, text);
    else
        CopyText(text, m_table.Unit(index));
}

void CFxTableDsp::GetParameterName(int32_t index, char* text)
{
    if (const FxCommonOverride* o = Override(index); o && o->name)
        CopyText(text, o->name);
    else if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterName(index, text);
    else
        CopyText(text, m_table.Name(index));
}

void CFxTableDsp::GetParameterDisplay(int32_t index, char* text, float value)
{
    // Own parameters get an empty text here.
    if (index < kFxNumCommonParameters)
        CZ7163FxDsp::GetParameterDisplay(index, text, value);
    else
        CopyText(text, "");
}

}  // namespace trov::z7163
