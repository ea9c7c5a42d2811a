// What the dynamics types (compressors and limiters) share: the read flags of
// the meters the effect editor polls, the pole of their attack and release
// glides, a gain in dB that Kinetra moves within limits, and a base for their
// life cycle and meters.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "effects/dsp/fx_dsp.h"
#include "effects/dsp/fx_math.h"
#include "effects/dsp/fx_table_dsp.h"

namespace trov::z7163 {

// The share of its distance to a target that a one-pole glide keeps per
// sample when it covers 90 % of that distance in `ms` at `rate`.
inline float FxNinetyPercentPole(float rate, float ms)
{
    const double samples = static_cast<double>(rate) * static_cast<double>(ms) / 1000.0;
    return static_cast<float>(std::pow(0.1, 1.0 / samples));
}

// A level of `db` moved by `moveDb` (a Kinetra slot's amount times its
// modulation), kept within minDb..maxDb: the linear gain, 0 at minDb.
inline float FxLimitedGain(float db, float moveDb, float minDb, float maxDb)
{
    db += moveDb;
    db = db > minDb ? db : minDb;
    db = db < maxDb ? db : maxDb;
    return db == minDb ? 0.0f : DecibelsToGain(db);
}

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

// The life cycle and meters of a dynamics type T on the table-driven base.
// T keeps its working memory in `Work* m_pWork`, with its meter words in
// `meter` (one word, or an array of kMeters), and provides
// `static Work InitialWork()` (the working memory a reinitialisation writes)
// and `void LoadDefaults()` (its settings outside the tables back to their
// defaults); it befriends this base.
template <class T, int32_t kMeters>
class CFxDynamicsDsp : public CZ7163FxTableDsp
{
public:
    // Meter `index` (0..kMeters - 1) for the editor; a read meter starts
    // again at the next block. 0 outside, or without a working memory.
    float GetMeter(int32_t index) override
    {
        const auto* w = Self().m_pWork;
        return index >= 0 && index < kMeters && w ? m_meterReads.Read(index, MeterWord(w->meter, index)) : 0.0f;
    }
    // The initial working memory, then a reset.
    void Reinitialize() override
    {
        CZ7163FxDsp::Reinitialize();
        *Self().m_pWork = T::InitialWork();
        Reset();
    }
    void BindState(FxDspState* state) override
    {
        CZ7163FxDsp::BindState(state);
        Attach();
    }

protected:
    using CZ7163FxTableDsp::CZ7163FxTableDsp;

    // Finds the working memory in the bound block (none without one), loads
    // every default and clears the read flags.
    void Attach()
    {
        T& self = Self();
        self.m_pWork = GetState() ? WorkArea<typename T::Work>() : nullptr;
        LoadOwnDefaults();
        self.LoadDefaults();
        m_meterReads.Clear();
    }

    FxMeterReads<kMeters> m_meterReads;

private:
    T& Self() { return static_cast<T&>(*this); }
    static const float& MeterWord(const float& word, int32_t) { return word; }
    static const float& MeterWord(const float (&words)[kMeters], int32_t i) { return words[i]; }
};

}  // namespace trov::z7163
