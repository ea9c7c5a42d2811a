/*
 * Turns a scale setting into a pitch offset for a note: pure major and minor tables indexed by the
 * note's degree above the key, user micro-tuning held in atomics, and a random offset from a
 * 16-bit shift register. The analog-offset and start-phase tables begin with listed values and
 * fill the rest from a fixed-seed generator, so they come out the same on every run. Each table is
 * built once, on its first call, as a function-local static. TgTuningOffset picks the source by
 * scale type; the random scale advances the caller's generator on every call.
 */
#include "tonegen/TgTuning.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace brevilon::tonegen {
namespace {

constexpr int kNotesPerOctave = 12;
// Pure scales and the random tune divide by 99, so a step of 99 gives 1.0; SetMicroTune divides by
// 100 instead.
constexpr float kScaleDivisor = 99.0f;
constexpr int kMaxCents = 99;

// C++ % keeps the sign of the dividend, so -1 % 12 is -1; the correction gives 11.
int PositiveMod12(int x)
{
    const int r = x % kNotesPerOctave;
    return r < 0 ? r + kNotesPerOctave : r;
}

// The note's distance from the key within the octave, 0..11 for any ints.
size_t DegreeOf(int note, int key)
{
    // Both operands are reduced first, so the difference stays in -11..11 and cannot overflow;
    // note 61, key 2: 1 - 2 = -1, giving degree 11.
    return static_cast<size_t>(PositiveMod12(PositiveMod12(note) - PositiveMod12(key)));
}

std::array<float, 12> ScaleFrom(const int (&steps)[12])
{
    std::array<float, 12> out{};
    for (int i = 0; i < 12; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(steps[i]) / kScaleDivisor;
    return out;
}

// Fixed-seed generator for the parts of the voice tables that are not
// listed: a 64-bit mix sequence, the same on every build and platform.
class CTableGenerator
{
public:
    explicit CTableGenerator(uint64_t seed) : m_uState(seed) {}

    uint64_t Next()
    {
        uint64_t z = (m_uState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Uniform in 0..n-1.
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

private:
    uint64_t m_uState;
};

// Fills out[first..] with values spread evenly over [lo, hi): the range is
// cut into one slice per value, each value lies at a random point of its
// own slice, and the slices come in a shuffled order.
template <size_t N>
void FillSpread(std::array<double, N>& out, size_t first, double lo, double hi, uint64_t seed)
{
    const size_t count = N - first;
    CTableGenerator gen(seed);
    std::array<size_t, N> slice{};
    for (size_t i = 0; i < count; ++i)
        slice[i] = i;
    // Fisher-Yates shuffle of the first count slice numbers; entries past count stay unused.
    for (size_t i = count; i > 1; --i)
    {
        const size_t j = gen.Below(i);
        const size_t t = slice[i - 1];
        slice[i - 1] = slice[j];
        slice[j] = t;
    }
    // Example: 4 values over [0, 2048) gives width 512, and slice 2 yields a value in [1024,
    // 1536). With first equal to N, count is 0 and nothing is written.
    const double width = (hi - lo) / static_cast<double>(count);
    for (size_t i = 0; i < count; ++i)
        out[first + i] = lo + (static_cast<double>(slice[i]) + gen.Unit()) * width;
}

}  // namespace

const std::array<float, 12>& TgPureMajorOffsets()
{
    static const std::array<float, 12> table = ScaleFrom({0, -30, 4, 15, -14, -2, -32, 2, -28, -16, 17, -12});
    return table;
}

const std::array<float, 12>& TgPureMinorOffsets()
{
    static const std::array<float, 12> table = ScaleFrom({0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12});
    return table;
}

const std::array<float, kTgAnalogOffsetCount>& TgAnalogOffsets()
{
    static const std::array<float, kTgAnalogOffsetCount> table = [] {
        static constexpr float kListed[] = {-0.0281f, 0.162f, 0.2299f, 0.1742f, -0.1941f, 0.4802f, 0.4817f, 0.19f};
        constexpr size_t kListedCount = std::size(kListed);
        std::array<double, kTgAnalogOffsetCount> spread{};
        // Entries past the eight listed ones are spread over [-0.5, 0.5).
        FillSpread(spread, kListedCount, -0.5, 0.5, 0xA7A106u);
        std::array<float, kTgAnalogOffsetCount> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = i < kListedCount ? kListed[i] : static_cast<float>(spread[i]);
        return out;
    }();
    return table;
}

const std::array<int, kTgStartPhaseCount>& TgStartPhases()
{
    static const std::array<int, kTgStartPhaseCount> table = [] {
        static constexpr int kListed[] = {0, 509, 1782, 1306, 209, 1807, 1689, 750,
                                          189, 1703, 1958, 1023, 1604, 1813, 1305, 29};
        constexpr size_t kListedCount = std::size(kListed);
        std::array<double, kTgStartPhaseCount> spread{};
        FillSpread(spread, kListedCount, 0.0, 2048.0, 0x5A11E5u);
        std::array<int, kTgStartPhaseCount> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = i < kListedCount ? kListed[i] : static_cast<int>(spread[i]);
        return out;
    }();
    return table;
}

int CVQ6TGRandomTune::NextRandomTune()
{
    const unsigned x = m_uState;
    // Feedback is the XOR of bits 0, 2, 11 and 15; a zero state stays zero forever.
    const unsigned feedback = (x ^ (x >> 2) ^ (x >> 11) ^ (x >> 15)) & 1u;
    m_uState = static_cast<uint16_t>(((x << 1) & 0xFFFFu) | feedback);
    // The signed top seven bits of the new state.
    const int s = static_cast<int16_t>(m_uState) >> 9;  // -64..63
    // Multiplying by the magnitude keeps the sign and makes small values more likely; -64 gives
    // -4096.
    const int square = s * (s < 0 ? -s : s);          // -4096..3969
    // floor division by 256, also for negative values.
    return square >= 0 ? square / 256 : -((-square + 255) / 256);
}

bool CVQ6TGMicroTune::SetMicroTune(int scale, int note, int cents)
{
    // Out-of-range input leaves the table unchanged and returns false.
    if (scale < 0 || scale >= kTgUserScaleCount || note < 0 || note >= kNotesPerOctave || cents < -kMaxCents ||
        cents > kMaxCents)
        return false;
    // Relaxed atomics: each value is read whole, with no ordering against other stores.
    m_fTune[scale][note].store(static_cast<float>(cents) / 100.0f, std::memory_order_relaxed);
    return true;
}

float CVQ6TGMicroTune::Get(int scale, int note) const
{
    // An invalid index reads as no offset.
    if (scale < 0 || scale >= kTgUserScaleCount || note < 0 || note >= kNotesPerOctave)
        return 0.0f;
    return m_fTune[scale][note].load(std::memory_order_relaxed);
}

void CVQ6TGMicroTune::Clear()
{
    for (auto& scale : m_fTune)
        for (auto& step : scale)
            step.store(0.0f, std::memory_order_relaxed);
}

float TgTuningOffset(int scaleType, int scaleKey, int note, const CVQ6TGMicroTune& microTune,
                     CVQ6TGRandomTune& random)
{
    switch (scaleType)
    {
    case kTgScaleEqualRandom:
        return static_cast<float>(random.NextRandomTune()) / kScaleDivisor;
    case kTgScalePureMajor:
        return TgPureMajorOffsets()[DegreeOf(note, scaleKey)];
    case kTgScalePureMinor:
        return TgPureMinorOffsets()[DegreeOf(note, scaleKey)];
    default:
        if (scaleType >= kTgScaleUser1 && scaleType < kTgScaleTypeCount)
            return microTune.Get(scaleType - kTgScaleUser1, PositiveMod12(note));
        return 0.0f;
    }
}

}  // namespace brevilon::tonegen
