#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <numeric>
#include <set>

#include "tonegen/TgTuning.h"

namespace brevilon::tonegen {
namespace {

TEST(TgTuning, MicroTuneAcceptsOnlyValidSteps)
{
    CVQ6TGMicroTune tune;
    ASSERT_TRUE(tune.SetMicroTune(0, 0, 50));
    struct Case
    {
        int scale;
        int note;
        int cents;
        bool ok;
        float stored;  // what Get(scale, note) gives afterwards
    } cases[] = {
        {0, 0, -99, true, -0.99f},
        {11, 11, 99, true, 0.99f},
        {5, 7, 0, true, 0.0f},
        {3, 4, 1, true, 0.01f},
        {12, 0, 0, false, 0.0f},         // scale out of range
        {-1, 0, 0, false, 0.0f},
        {0, 12, 0, false, -0.99f},        // note out of range: (0, 0) keeps its value
        {0, -1, 0, false, -0.99f},
        {0, 0, 100, false, -0.99f},       // cents out of range change nothing
        {0, 0, -100, false, -0.99f},
        {INT_MAX, INT_MIN, INT_MAX, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale << ", " << c.note << ", " << c.cents);
        EXPECT_EQ(tune.SetMicroTune(c.scale, c.note, c.cents), c.ok);
        const int readNote = (c.note >= 0 && c.note < 12) ? c.note : 0;
        const int readScale = (c.scale >= 0 && c.scale < 12) ? c.scale : 12;
        EXPECT_EQ(tune.Get(readScale, readNote), c.stored);
    }
    tune.Clear();
    EXPECT_EQ(tune.Get(11, 11), 0.0f);
}

TEST(TgTuning, OffsetByScaleTypeKeyAndNote)
{
    CVQ6TGMicroTune tune;
    ASSERT_TRUE(tune.SetMicroTune(0, 4, 25));    // user scale 1, E
    ASSERT_TRUE(tune.SetMicroTune(11, 0, -99));  // user scale 12, C
    CVQ6TGRandomTune random;

    struct Case
    {
        int type;
        int key;
        int note;
        float expected;
    } cases[] = {
        {kTgScaleEqual, 5, 60, 0.0f},
        // Pure major in D: the key itself is pure, F# is 14/99 flat.
        {kTgScalePureMajor, 2, 62, 0.0f},
        {kTgScalePureMajor, 2, 66, -14.0f / 99.0f},
        {kTgScalePureMajor, 2, 2, 0.0f},
        {kTgScalePureMajor, 2, 61, -12.0f / 99.0f},  // C#, a degree below the key
        {kTgScalePureMajor, 2, 1, -12.0f / 99.0f},   // below the key in the lowest octave
        {kTgScalePureMajor, 0, 67, 2.0f / 99.0f},
        {kTgScalePureMinor, 0, 63, 16.0f / 99.0f},
        {kTgScalePureMinor, 9, 57, 0.0f},            // A minor: A
        {kTgScalePureMinor, 9, 60, 16.0f / 99.0f},   // A minor: C
        {kTgScalePureMinor, 9, 127, 18.0f / 99.0f},  // G, a seventh above A
        // User scales by note within the octave; the key does not matter.
        {kTgScaleUser1, 0, 64, 0.25f},
        {kTgScaleUser1, 7, 64, 0.25f},
        {kTgScaleUser1, 7, 4, 0.25f},
        {kTgScaleUser1, 0, 65, 0.0f},
        {kTgScaleUser1 + 11, 3, 0, -0.99f},
        {kTgScaleUser1 + 11, 3, 120, -0.99f},
        {kTgScaleUser1 + 1, 0, 64, 0.0f},            // another user scale
        // Bad input: unknown types are equal temperament; keys and notes
        // outside their range fold into the octave.
        {16, 0, 64, 0.0f},
        {-1, 0, 64, 0.0f},
        {INT_MIN, 0, 64, 0.0f},
        {kTgScalePureMajor, 14, 66, -14.0f / 99.0f},
        {kTgScalePureMajor, -10, 66, -14.0f / 99.0f},
        {kTgScalePureMajor, INT_MAX, 66, TgPureMajorOffsets()[(66 - INT_MAX % 12 + 12) % 12]},
        {kTgScalePureMajor, 0, -1, -12.0f / 99.0f},
        {kTgScalePureMinor, 0, INT_MIN, TgPureMinorOffsets()[((INT_MIN % 12) + 12) % 12]},
        {kTgScaleUser1, 0, -8, 0.25f},               // -8 is E of the octave below 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " key " << c.key << " note " << c.note);
        EXPECT_EQ(TgTuningOffset(c.type, c.key, c.note, tune, random), c.expected);
    }
}

TEST(TgTuning, PureScaleTables)
{
    const int major[] = {0, -30, 4, 15, -14, -2, -32, 2, -28, -16, 17, -12};
    const int minor[] = {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(TgPureMajorOffsets()[i], static_cast<float>(major[i]) / 99.0f);
        EXPECT_EQ(TgPureMinorOffsets()[i], static_cast<float>(minor[i]) / 99.0f);
    }
}

TEST(TgTuning, RandomTemperament)
{
    CVQ6TGRandomTune random;
    EXPECT_EQ(random.State(), 28016);
    // The sequence from the default seed.
    const int first[] = {-2, -6, 10, -2, -7, 8, -6, 12, -1, -4, -15, 0};
    for (int expected : first)
        EXPECT_EQ(random.NextRandomTune(), expected);

    // The register runs through all 65535 non-zero states; over one period
    // the offsets cover -16..15, small ones far more often than large ones.
    CVQ6TGRandomTune r2;
    std::map<int, int> count;
    int period = 0;
    do
    {
        ++count[r2.NextRandomTune()];
        ++period;
    } while (r2.State() != CVQ6TGRandomTune::kDefaultSeed && period <= 70000);
    EXPECT_EQ(period, 65535);
    EXPECT_EQ(count.begin()->first, -16);
    EXPECT_EQ(count.rbegin()->first, 15);
    EXPECT_EQ(count.size(), 32u);
    EXPECT_GT(count[0] + count[-1], 4 * (count[15] + count[-16]));

    // Through the tuning: the offset is the step over 99, new at every call.
    CVQ6TGMicroTune tune;
    CVQ6TGRandomTune r3;
    EXPECT_EQ(TgTuningOffset(kTgScaleEqualRandom, 0, 60, tune, r3), -2.0f / 99.0f);
    EXPECT_EQ(TgTuningOffset(kTgScaleEqualRandom, 0, 60, tune, r3), -6.0f / 99.0f);

    // Each engine has its own generator: one engine's voice starts do not
    // move another's sequence.
    CVQ6TGRandomTune a;
    CVQ6TGRandomTune b;
    for (int i = 0; i < 100; ++i)
        a.NextRandomTune();
    EXPECT_EQ(b.NextRandomTune(), -2);

    // A zero seed would stick at 0 forever.
    CVQ6TGRandomTune zero(0);
    EXPECT_EQ(zero.State(), CVQ6TGRandomTune::kDefaultSeed);
}

TEST(TgTuning, AnalogOffsetsSpreadEvenly)
{
    const auto& t = TgAnalogOffsets();
    const float listed[] = {-0.0281f, 0.162f, 0.2299f, 0.1742f, -0.1941f, 0.4802f, 0.4817f, 0.19f};
    for (size_t i = 0; i < std::size(listed); ++i)
        EXPECT_EQ(t[i], listed[i]) << i;
    int tenths[10] = {};
    for (float v : t)
    {
        ASSERT_GE(v, -0.5f);
        ASSERT_LE(v, 0.5f);
        ++tenths[std::min(9, static_cast<int>((v + 0.5f) * 10.0f))];
    }
    for (int n : tenths)
    {
        EXPECT_GE(n, 22);
        EXPECT_LE(n, 30);
    }
    const double mean = std::accumulate(t.begin(), t.end(), 0.0) / static_cast<double>(t.size());
    EXPECT_LT(std::abs(mean), 0.02);
    EXPECT_EQ(std::set<float>(t.begin(), t.end()).size(), t.size());
}

TEST(TgTuning, StartPhasesSpreadEvenly)
{
    const auto& t = TgStartPhases();
    const int listed[] = {0, 509, 1782, 1306, 209, 1807, 1689, 750, 189, 1703, 1958, 1023, 1604, 1813, 1305, 29};
    for (size_t i = 0; i < std::size(listed); ++i)
        EXPECT_EQ(t[i], listed[i]) << i;
    int eighths[8] = {};
    for (int v : t)
    {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 2047);
        ++eighths[v / 256];
    }
    for (int n : eighths)
    {
        EXPECT_GE(n, 12);
        EXPECT_LE(n, 20);
    }
    // Voices next to each other start their oscillators at different points.
    EXPECT_GE(std::set<int>(t.begin(), t.end()).size(), t.size() - 2);
}

}  // namespace
}  // namespace brevilon::tonegen
