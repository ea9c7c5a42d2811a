#include "tonegen/TgTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <vector>

#include "tonegen/TgWavetables.h"

namespace brevilon::tonegen {
namespace {

// Cutoff of index 8192 (C5, 523.25 Hz) and the index steps per octave.
constexpr double kFilterCenterHz = 523.2511306011972;
constexpr int kFilterCenterIndex = 8192;
constexpr double kFilterStepsPerOctave = 1536.0;
// The pole of a stage at the highest cutoff the formula reaches (d = 0.5).
constexpr double kMinFilterPole = 0.17157399654388428;
// The all-pass coefficient stays inside the unit circle: at -1 its pole sits
// on it, its state no longer decays and a Nyquist-rate input can build up.
constexpr double kAllpassLimit = 0.999;

constexpr size_t kStorageFloats =
    kTgNoteCount + kTgFineSteps + 2 * kTgFilterTableSize + 3 * static_cast<size_t>(kTgWaveFamilySize);

// Rates nobody holds any more stay cached up to this many entries in all.
constexpr size_t kMaxCachedRates = 8;

}  // namespace

float ClampTgSampleRate(float rate)
{
    if (std::isnan(rate))
        return kTgDefaultSampleRate;
    return std::clamp(rate, kTgMinSampleRate, kTgMaxSampleRate);
}

CVQ6TGTables::CVQ6TGTables(float sampleRate)
    : m_fSampleRate(ClampTgSampleRate(sampleRate)), m_pStorage(new float[kStorageFloats])
{
    float* p = m_pStorage.get();
    m_pNoteIncrement = p;
    p += kTgNoteCount;
    m_pFine = p;
    p += kTgFineSteps;
    m_pFilterPole = p;
    p += kTgFilterTableSize;
    m_pFilterAllpass = p;
    p += kTgFilterTableSize;
    for (float*& family : m_pWave)
    {
        family = p;
        p += kTgWaveFamilySize;
    }
}

CVQ6TGTables::~CVQ6TGTables() = default;

std::unique_ptr<CVQ6TGTables> CVQ6TGTables::Build(float sampleRate)
{
    std::unique_ptr<CVQ6TGTables> t(new CVQ6TGTables(sampleRate));
    t->BuildRateConstants();
    t->BuildPitchTables();
    t->BuildFilterTables();
    BuildWavetables(t->m_fSampleRate, t->m_pWave[0], t->m_pWave[1], t->m_pWave[2]);
    return t;
}

void CVQ6TGTables::BuildRateConstants()
{
    const float rate = m_fSampleRate;
    m_iSampleRate = static_cast<int>(rate);
    m_fControlRatio = 1.0f / (rate * 32.0f / 48000.0f);
    m_iSamples50ms = static_cast<int>(static_cast<double>(rate) * 0.05);
    // 50 ms in control ticks is 75 at every rate; rounding keeps a product
    // such as 74.99999 from truncating to 74.
    m_iTicks50ms = static_cast<int>(std::lround(static_cast<double>(rate) * 0.05 * m_fControlRatio));
}

void CVQ6TGTables::BuildPitchTables()
{
    // The power in double, the frequency ratio rounded to float before the
    // scaling to table samples.
    for (int n = 0; n < kTgNoteCount; ++n)
    {
        const float ratio = static_cast<float>(std::pow(2.0, (n - 69) / 12.0) * 440.0 / m_fSampleRate);
        m_pNoteIncrement[n] = std::min(kTgMaxIncrement, ratio * static_cast<float>(kTgWaveLength));
    }
    for (int i = 0; i < kTgFineSteps; ++i)
        m_pFine[i] = static_cast<float>(std::pow(2.0, i / (12.0 * kTgFineSteps)));
}

// Per cutoff index j (b = j - 8192 in 1536ths of an octave from 523.25 Hz):
//   d = min(0.5, cutoff / fs), w = 2 pi d;
//   pole p = (h - sqrt(h^2 - 4)) / 2 with h = 4 - 2 cos w, at least 0.1716;
//   K = the phase at w of the resonance loop (one sample of delay and four
//       one-pole stages (1 - p) / (1 - p z^-1));
//   a = the coefficient of the first-order all-pass that, added to the loop,
//       puts the resonance peak on the cutoff (a root of
//       M a^2 + 2 a - cos w - L sin w = 0, L = tan(K + pi/2), M = L sin w - cos w).
// Everything runs in double: in float the loop phase falls apart at low
// cutoffs and the coefficient comes out with the wrong sign or as +1. Even in
// double the expanded loop phase loses digits at the lowest cutoffs of high
// rates (from 88.2 kHz up, a strays to small positive values below 15 to
// 70 Hz, up to 0.2 at 384 kHz); at such cutoffs the all-pass turns the loop
// phase by less than 1e-4 rad, so the resonance does not move audibly.
void CVQ6TGTables::BuildFilterTables()
{
    const double fs = m_fSampleRate;
    for (int j = 0; j < kTgFilterTableSize; ++j)
    {
        const double octaves = (j - kFilterCenterIndex) / kFilterStepsPerOctave;
        const double d = std::min(0.5, std::pow(2.0, octaves) * kFilterCenterHz / fs);
        const double w = 2.0 * std::numbers::pi * d;
        const double cw = std::cos(w);
        const double sw = std::sin(w);

        const double h = 4.0 - 2.0 * cw;
        const double p = std::max(kMinFilterPole, (h - std::sqrt(h * h - 4.0)) / 2.0);

        const double p2 = p * p;
        const double p3 = p2 * p;
        const double p4 = p3 * p;
        const double dRe = 1.0 - 4.0 * p * cw + 6.0 * p2 * std::cos(2.0 * w) - 4.0 * p3 * std::cos(3.0 * w) +
                           p4 * std::cos(4.0 * w);
        const double dIm = 4.0 * p * sw - 6.0 * p2 * std::sin(2.0 * w) + 4.0 * p3 * std::sin(3.0 * w) -
                           p4 * std::sin(4.0 * w);
        const double gain = std::pow(1.0 - p, 4.0);
        const double k = std::atan2(-gain * sw * dRe - gain * cw * dIm, gain * cw * dRe - gain * sw * dIm);

        const double l = std::tan(k + std::numbers::pi / 2.0);
        const double m = l * sw - cw;
        const double n = std::sqrt(4.0 - (-cw - l * sw) * 4.0 * m);
        double a = (2.0 - n) / (-2.0 * m);
        if (!std::isfinite(a))
            a = 0.0;
        a = std::clamp(a, -kAllpassLimit, kAllpassLimit);

        m_pFilterPole[j] = static_cast<float>(p);
        m_pFilterAllpass[j] = static_cast<float>(a);
    }
}

// The process-wide cache: a short list of rates, searched and filled under
// one mutex. Building under the mutex means each rate is built exactly once;
// only sample-rate changes ever wait on it.
namespace {

struct CacheEntry
{
    float fRate;
    uint64_t uLastUse;
    std::shared_ptr<const CVQ6TGTables> pTables;
};

struct RateCache
{
    std::mutex mutex;
    std::vector<CacheEntry> entries;
    uint64_t uClock = 0;
};

RateCache& TheRateCache()
{
    static RateCache cache;
    return cache;
}

// Drops the least recently used entries that no engine holds until the
// cache is back within its size. Entries in use are never dropped.
void TrimCache(RateCache& cache)
{
    while (cache.entries.size() > kMaxCachedRates)
    {
        auto oldest = cache.entries.end();
        for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
        {
            // Only the cache holds it; nobody can take a new copy without the mutex.
            if (it->pTables.use_count() == 1 && (oldest == cache.entries.end() || it->uLastUse < oldest->uLastUse))
                oldest = it;
        }
        if (oldest == cache.entries.end())
            return;
        cache.entries.erase(oldest);
    }
}

}  // namespace

std::shared_ptr<const CVQ6TGTables> CVQ6TGTables::Acquire(float sampleRate)
{
    const float rate = ClampTgSampleRate(sampleRate);
    RateCache& cache = TheRateCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const uint64_t now = ++cache.uClock;
    for (CacheEntry& e : cache.entries)
    {
        if (e.fRate == rate)
        {
            e.uLastUse = now;
            return e.pTables;
        }
    }
    std::shared_ptr<const CVQ6TGTables> tables = Build(rate);
    cache.entries.push_back({rate, now, tables});
    TrimCache(cache);
    return tables;
}

}  // namespace brevilon::tonegen
