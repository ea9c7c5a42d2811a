// What effect types share beyond the DSP base: answering the parameter
// operations of their own parameters from an FxParamTable, the read flags of
// the meters the effect editor polls, and two conversions their setters use.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "effects/fx_dsp.h"
#include "effects/fx_param_table.h"

namespace trov::z7163 {

// Linear gain of a level in dB.
inline float FxDbToGain(float db)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0));
}

// The share of its distance to a target that a one-pole glide keeps per
// sample when it covers 90 % of that distance in `ms` at `rate`.
inline float FxNinetyPercentPole(float rate, float ms)
{
    const double samples = static_cast<double>(rate) * static_cast<double>(ms) / 1000.0;
    return static_cast<float>(std::pow(0.1, 1.0 / samples));
}

// How a type names and shows the common parameters of the Kinetra slot 0 it
// binds to a target.
struct FxSlotTexts
{
    const char* valueName = nullptr;  // name of parameter 18, or the base's
    float amountRangeDb = 0.0f;       // parameter 17 shows -range..range dB; 0: the base's text
};

// A DSP whose own parameters (32 on) are the rows of an FxParamTable: it
// keeps the values its SetParameter stores and answers GetParameter,
// GetDefaultParameter, the name, the label and the table's display for
// them; indices past the table have empty texts.
class CFxTableDsp : public CZ7163FxDsp
{
public:
    float GetParameter(int32_t index) override;
    float GetDefaultParameter(int32_t index) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterName(int32_t index, char* text) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;

protected:
    CFxTableDsp(FxDspState* state, int32_t capacity, const FxParamTable& table, FxSlotTexts slot = {});

    const FxParamTable& Table() const { return m_table; }
    // The value an own parameter reports from now on.
    void Store(int32_t index, float value);
    // Every own parameter back to its default.
    void StoreDefaults();
    // A level of `db` moved by Kinetra slot 0, whose amount spans
    // -rangeDb..rangeDb, kept within minDb..maxDb: the linear gain, 0 at minDb.
    float SlotGain(float db, float rangeDb, float minDb, float maxDb) const;

private:
    const FxParamTable& m_table;
    FxSlotTexts m_slot;
    float m_fValues[kFxNumParameters - kFxNumCommonParameters];
};

// Read flags of N meters: the editor's read marks a meter, and the audio
// side restarts a marked meter at the start of its next block, so the editor
// sees the extreme between two of its reads.
template <int32_t N>
class FxMeterReads
{
public:
    FxMeterReads() { Clear(); }

    void Clear()
    {
        for (auto& flag : m_flags)
            flag.store(0, std::memory_order_relaxed);
    }
    // The meter word for the editor; marks it read.
    float Read(int32_t i, const float& word)
    {
        const float value = FxLoad(word);
        m_flags[i].store(1, std::memory_order_relaxed);
        return value;
    }
    // At the start of a block: a meter read since sets its word to `restart`.
    void Release(int32_t i, float& word, float restart)
    {
        if (m_flags[i].exchange(0, std::memory_order_relaxed))
            FxStore(word, restart);
    }

private:
    std::atomic<int32_t> m_flags[N];
};

}  // namespace trov::z7163
