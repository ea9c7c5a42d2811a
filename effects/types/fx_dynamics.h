// What the dynamics types (compressors and limiters) share: the read flags of
// the meters the effect editor polls, the pole of their attack and release
// glides, and a gain in dB that Kinetra moves within limits.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "effects/fx_dsp.h"
#include "effects/fx_math.h"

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

}  // namespace trov::z7163
