/*
 * Tests the per-rate table object that CVQ6TGTables::Acquire hands out: the rate is clamped into
 * 8000..384000 Hz (NaN becomes 44100), and the clamped rate sets the constants, note increments,
 * fine-tune steps and filter coefficient rows. Acquire returns a shared const object cached by
 * clamped rate. Callers that already hold tables are unaffected when other rates are acquired from
 * several threads at once. Idle rates are dropped once enough newer ones arrive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#include "tonegen/TgTables.h"

namespace brevilon::tonegen {
namespace {

// Rates the tables must serve, from the lowest to the highest accepted.
const float kRates[] = {8000.0f, 11025.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f,
                        88200.0f, 96000.0f, 176400.0f, 192000.0f, 384000.0f};

TEST(TgRateTables, RateConstants)
{
    struct Case
    {
        // Input handed to Acquire; the cases use it as given, including NaN, infinities and
        // negatives.
        float rate;
        float expectedRate;
        int intRate;
        // Expected samples in 50 ms of the clamped rate, e.g. 44100 x 0.05 = 2205 and 8000 x 0.05
        // = 400.
        int samples50ms;
    } cases[] = {
        {44100.0f, 44100.0f, 44100, 2205},
        {48000.0f, 48000.0f, 48000, 2400},
        {96000.0f, 96000.0f, 96000, 4800},
        {44100.7f, 44100.7f, 44100, 2205},
        {1000.0f, 8000.0f, 8000, 400},  // clamped into the accepted range
        {0.0f, 8000.0f, 8000, 400},
        {-48000.0f, 8000.0f, 8000, 400},
        {1.0e9f, 384000.0f, 384000, 19200},
        {std::numeric_limits<float>::infinity(), 384000.0f, 384000, 19200},
        {std::numeric_limits<float>::quiet_NaN(), 44100.0f, 44100, 2205},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        auto t = CVQ6TGTables::Acquire(c.rate);
        EXPECT_EQ(t->SampleRate(), c.expectedRate);
        // The integer rate truncates, so 44100.7 gives 44100.
        EXPECT_EQ(t->IntSampleRate(), c.intRate);
        // The control rate is 1500 ticks per second, so 50 ms is always 1500 x 0.05 = 75 ticks
        // whatever the audio rate.
        EXPECT_FLOAT_EQ(t->ControlRatio(), 1500.0f / c.expectedRate);
        EXPECT_EQ(t->Samples50ms(), c.samples50ms);
        EXPECT_EQ(t->Ticks50ms(), 75);
    }
}

TEST(TgRateTables, NoteIncrementsAndFineSteps)
{
    auto t44 = CVQ6TGTables::Acquire(44100.0f);
    auto t48 = CVQ6TGTables::Acquire(48000.0f);
    // 440 Hz: 440 / fs x 2048 table samples per sample.
    EXPECT_NEAR(t44->NoteIncrement()[69], 20.43356f, 1e-4f);
    // 440 / 48000 x 2048 = 18.77333.
    EXPECT_NEAR(t48->NoteIncrement()[69], 18.77333f, 1e-4f);
    // Note 81 is twelve semitones above 69, so its increment must be exactly twice as large.
    EXPECT_NEAR(t44->NoteIncrement()[81] / t44->NoteIncrement()[69], 2.0f, 1e-6f);
    // Notes above the Nyquist frequency stop at half a period per sample.
    EXPECT_EQ(t44->NoteIncrement()[139], 1024.0f);
    // Note 136 lies just below the 22.05 kHz Nyquist limit of 44.1 kHz and keeps its own
    // increment; note 137 lies above it and is clamped to 1024.
    EXPECT_LT(t44->NoteIncrement()[136], 1024.0f);  // 21.1 kHz
    EXPECT_EQ(t44->NoteIncrement()[137], 1024.0f);  // 22.4 kHz
    // Note 0 is 8.1757989 Hz, the bottom of the table.
    EXPECT_NEAR(t44->NoteIncrement()[0], 8.1757989f / 44100.0f * 2048.0f, 1e-6f);

    EXPECT_EQ(t44->Fine()[0], 1.0f);
    // Fine steps divide one semitone into 128, so index 64 is half a semitone and 127 is just
    // short of a full one.
    EXPECT_NEAR(t44->Fine()[127], 1.0589851f, 1e-7f);
    EXPECT_NEAR(t44->Fine()[64], std::pow(2.0f, 1.0f / 24.0f), 1e-7f);
    for (int i = 1; i < kTgFineSteps; ++i)
        EXPECT_GT(t44->Fine()[i], t44->Fine()[i - 1]);
}

TEST(TgRateTables, StepForPitch)
{
    auto t = CVQ6TGTables::Acquire(44100.0f);
    const float* inc = t->NoteIncrement();
    const float* fine = t->Fine();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float pitch;
        int note;
        int fineStep;
    } cases[] = {
        {69.0f, 69, 0},     {69.5f, 69, 64},   {60.25f, 60, 32}, {0.0f, 0, 0},
        {-3.0f, 0, 0},      {139.0f, 139, 0},  {139.75f, 139, 96}, {140.0f, 139, 0},
        {1.0e6f, 139, 0},   {kInf, 139, 0},    {-kInf, 0, 0},     {kNaN, 0, 0},
        {0.9999999f, 0, 127},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        // The pitch splits into a note and 128 fine steps: 60.25 gives note 60, step 0.25 x 128 =
        // 32. It is clamped to 0..139, so 140 and above become note 139 step 0, and NaN becomes
        // note 0 step 0. The tests compare exact equality, so the increment must be the plain
        // product of the two table entries.
        const TgPitchStep step = t->StepForPitch(c.pitch);
        EXPECT_EQ(step.fIncrement, inc[c.note] * fine[c.fineStep]);
        EXPECT_EQ(step.iBandOffset, c.note * kTgBandStride);
    }
}

TEST(TgFilterTables, ReferenceRowsAt48k)
{
    auto t = CVQ6TGTables::Acquire(48000.0f);
    struct Case
    {
        int index;
        double pole;
        double allpass;
        // The reference values carry different numbers of digits, so each row states its own
        // tolerance.
        double allpassTolerance;  // half a unit of the last digit given
    } cases[] = {
        {0, 0.99830, -0.000465, 5e-7},     // 13 Hz
        {8192, 0.93382, -0.01743, 5e-6},   // 523 Hz
        {12288, 0.65168, -0.12292, 5e-6},  // 3322 Hz
        {16384, 0.17602, -0.97041, 5e-6},  // 21096 Hz
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(t->FilterPole()[c.index], c.pole, 5e-6);
        EXPECT_NEAR(t->FilterAllpass()[c.index], c.allpass, c.allpassTolerance);
    }
}

TEST(TgFilterTables, CutoffAboveNyquistStopsAtTheLimits)
{
    // At 32 kHz the top indices lie above 16 kHz: the pole stops at its
    // floor, and the all-pass coefficient stays off the unit circle.
    auto t = CVQ6TGTables::Acquire(32000.0f);
    // Compared exactly: the clamped pole and all-pass values must be these exact floats, not just
    // near them.
    EXPECT_EQ(t->FilterPole()[kTgFilterIndexMax], 0.17157399654388428f);
    EXPECT_EQ(t->FilterAllpass()[kTgFilterIndexMax], -0.999f);
    auto t8 = CVQ6TGTables::Acquire(8000.0f);
    EXPECT_EQ(t8->FilterAllpass()[kTgFilterIndexMax], -0.999f);
}

TEST(TgFilterTables, FiniteAndInRangeAtEveryRate)
{
    for (float rate : kRates)
    {
        SCOPED_TRACE(rate);
        auto t = CVQ6TGTables::Acquire(rate);
        const float* pole = t->FilterPole();
        const float* allpass = t->FilterAllpass();
        int outOfRange = 0;
        int rising = 0;
        for (int j = 0; j < kTgFilterTableSize; ++j)
        {
            // The same floor and the plus or minus 0.999 limit as the clamped entries above must
            // hold for every index at every rate.
            const bool poleOk = std::isfinite(pole[j]) && pole[j] >= 0.17157399654388428f && pole[j] < 1.0f;
            const bool allpassOk = std::isfinite(allpass[j]) && allpass[j] >= -0.999f && allpass[j] <= 0.999f;
            outOfRange += !(poleOk && allpassOk);
            // A higher cutoff never gives a slower pole.
            rising += j > 0 && pole[j] > pole[j - 1];
        }
        EXPECT_EQ(outOfRange, 0);
        EXPECT_EQ(rising, 0);
        // Cutoffs in the audible range bend the loop phase the same way at every rate.
        EXPECT_LT(allpass[12288], 0.0f);
        EXPECT_LT(allpass[kTgFilterIndexMax], allpass[12288]);
    }
}

TEST(TgRateTablesCache, OneObjectPerRate)
{
    auto a = CVQ6TGTables::Acquire(48000.0f);
    auto b = CVQ6TGTables::Acquire(48000.0f);
    auto c = CVQ6TGTables::Acquire(44100.0f);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    // Rates that clamp to the same value share their tables.
    EXPECT_EQ(CVQ6TGTables::Acquire(1.0f).get(), CVQ6TGTables::Acquire(8000.0f).get());
}

// Engines at different rates side by side: each keeps reading its own
// tables, unchanged, while others acquire and build theirs.
TEST(TgRateTablesCache, TwoRatesAtOnce)
{
    struct Engine
    {
        float rate;
        std::shared_ptr<const CVQ6TGTables> tables;
    };
    // Sums every seventh wave sample plus all filter and note entries; equal sums before and after
    // the rounds show the engine's tables were not rewritten while other rates were built.
    auto checksum = [](const CVQ6TGTables& t) {
        double sum = 0.0;
        for (int i = 0; i < kTgWaveFamilySize; i += 7)
            sum += t.Wave(TgWave::Saw)[i] + t.Wave(TgWave::Triangle)[i] + t.Wave(TgWave::SyncWindow)[i];
        for (int j = 0; j < kTgFilterTableSize; ++j)
            sum += t.FilterPole()[j] + t.FilterAllpass()[j];
        for (int n = 0; n < kTgNoteCount; ++n)
            sum += t.NoteIncrement()[n];
        return sum;
    };

    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
    std::atomic<bool> start{false};
    using Seen = std::vector<std::shared_ptr<const CVQ6TGTables>>;
    std::vector<std::future<Seen>> workers;
    for (int w = 0; w < 8; ++w)
    {
        workers.push_back(std::async(std::launch::async, [&, w] {
            // Every worker spins on the flag so that all eight reach Acquire at roughly the same
            // time.
            while (!start.load())
                std::this_thread::yield();
            Seen seen;
            Engine engine{rates[w % 4], CVQ6TGTables::Acquire(rates[w % 4])};
            const double before = checksum(*engine.tables);
            for (int round = 0; round < 4; ++round)
            {
                // Another engine changes rate meanwhile.
                auto other = CVQ6TGTables::Acquire(rates[(w + round + 1) % 4]);
                // Keeping each pointer alive in seen stops any table from being freed and its
                // address reused, so the pointer comparisons at the end stay meaningful.
                seen.push_back(engine.tables);
                seen.push_back(other);
                EXPECT_EQ(engine.tables->SampleRate(), engine.rate);
                EXPECT_NEAR(engine.tables->NoteIncrement()[69], 440.0f / engine.rate * 2048.0f, 1e-4f);
                EXPECT_NEAR(other->NoteIncrement()[69], 440.0f / other->SampleRate() * 2048.0f, 1e-4f);
            }
            EXPECT_EQ(checksum(*engine.tables), before);
            return seen;
        }));
    }
    start = true;
    Seen all;
    for (auto& f : workers)
    {
        auto seen = f.get();
        all.insert(all.end(), seen.begin(), seen.end());
    }
    // Each rate was built once: every engine saw the same object for it.
    for (float rate : rates)
    {
        // Every acquired object is still held in all, so this call returns the cached object the
        // workers got.
        const auto expected = CVQ6TGTables::Acquire(rate);
        for (const auto& t : all)
        {
            if (t->SampleRate() == rate)
            {
                EXPECT_EQ(t.get(), expected.get());
            }
        }
    }
}

TEST(TgRateTablesCache, KeepsRatesInUseAndDropsOldIdleOnes)
{
    auto held = CVQ6TGTables::Acquire(44100.0f);
    // Only a weak reference is kept; the 48 kHz tables stay alive only while the cache itself
    // holds them.
    std::weak_ptr<const CVQ6TGTables> idle = CVQ6TGTables::Acquire(48000.0f);
    EXPECT_FALSE(idle.expired());  // the cache keeps it for a later request
    for (int i = 0; i < 12; ++i)
        CVQ6TGTables::Acquire(16000.0f + 1000.0f * static_cast<float>(i));
    EXPECT_TRUE(idle.expired());
    // The rate still held by a caller keeps its object: asking again yields the same pointer.
    EXPECT_EQ(CVQ6TGTables::Acquire(44100.0f).get(), held.get());
}

}  // namespace
}  // namespace brevilon::tonegen
