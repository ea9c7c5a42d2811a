// The twenty factory programs the library carries, heard through the whole
// plugin (tone generator and both effect units) as a host hears them: each
// loads by its number, plays a held note that is finite, clearly audible and
// unclipped, and no two sound alike. Every render is written as a WAV file
// into build/factory_program_renders for a person to listen to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

namespace fs = std::filesystem;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 512;
constexpr int kHeldBlocks = 141;     // 1.5 s
constexpr int kReleaseBlocks = 94;   // 1 s

struct Render
{
    std::vector<float> left, right;
};

Render Play(PluginInHost& fx)
{
    Render r;
    auto take = [&](int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            fx.Render(kBlock);
            r.left.insert(r.left.end(), fx.Left().begin(), fx.Left().end());
            r.right.insert(r.right.end(), fx.Right().begin(), fx.Right().end());
        }
    };
    fx.NoteOn(60, 100);
    take(kHeldBlocks);
    fx.NoteOff(60);
    take(kReleaseBlocks);
    return r;
}

TEST(FactoryPrograms, EachLoadsAndPlaysADistinctCleanNote)
{
    TempHome home;
    const fs::path renders = BREVILON_FACTORY_PROGRAM_RENDERS;
    fs::create_directories(renders);
    std::vector<std::vector<double>> features;
    std::vector<std::string> names;
    for (int n = 0; n < CVQ6Vst::kNumFactoryPrograms; ++n)
    {
        PluginInHost fx(kRate, kBlock);
        ASSERT_TRUE(fx.Plugin().LoadFactoryProgram(n));
        const std::string name = fx.Plugin().Data().edit.name;
        SCOPED_TRACE(name);
        const Render r = Play(fx);
        char file[64];
        std::snprintf(file, sizeof file, "%03d %s.wav", 300 + n, name.c_str());
        WriteStereoWav(renders / file, r.left, r.right, static_cast<uint32_t>(kRate));
        float peak = 0.0f;
        bool finite = true;
        for (const auto* channel : {&r.left, &r.right})
            for (float s : *channel)
            {
                finite = finite && std::isfinite(s);
                peak = std::max(peak, std::fabs(s));
            }
        EXPECT_TRUE(finite);
        EXPECT_LT(peak, 0.9f);
        double loudest = 0.0;
        const std::size_t window = static_cast<std::size_t>(kRate / 10);
        for (std::size_t at = 0; at + window <= r.left.size(); at += window / 2)
            loudest = std::max(loudest, std::max(Rms(r.left, at, at + window), Rms(r.right, at, at + window)));
        EXPECT_GT(loudest, 0.008) << "peak " << peak;
        std::printf("%-14s peak %.3f loudest rms %.3f\n", name.c_str(), peak, loudest);
        features.push_back(LevelAndBrightness(r.left, r.right, kRate));
        names.push_back(name);
    }
    for (std::size_t a = 0; a < features.size(); ++a)
        for (std::size_t b = a + 1; b < features.size(); ++b)
        {
            double distance = 0.0;
            for (std::size_t i = 0; i < features[a].size(); ++i)
                distance += std::fabs(features[a][i] - features[b][i]);
            distance /= static_cast<double>(features[a].size());
            EXPECT_GT(distance, 0.5) << names[a] << " and " << names[b];
        }
}

}  // namespace
}  // namespace VQ6::test
