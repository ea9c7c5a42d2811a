// The factory preset library as the build makes it: enough programs in
// enough banks to cover every tag, each a well-formed program file, and
// each heard through the tone generator: a held note that is finite, clearly
// audible and below full scale, and no two programs that sound alike. Every
// render is also written as a WAV file into build/preset_renders for a
// person to listen to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugin/VQ6BrowserDatasource.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6Records.h"
#include "tests/common/temp_home.h"
#include "tests/plugin/plugin_test_kit.h"
#include "tonegen/TgEngine.h"

namespace {

using VQ6::ProgramRecord;
namespace fs = std::filesystem;
using VQ6::test::LevelAndBrightness;
using VQ6::test::WriteStereoWav;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;
constexpr int kHeldFrames = 375 * kBlock;     // 2 s
constexpr int kReleaseFrames = 281 * kBlock;  // 1.5 s

struct Preset
{
    std::string bank;
    std::string name;
    ProgramRecord record;
};

std::vector<Preset> ReadLibrary()
{
    std::vector<Preset> presets;
    for (const auto& bank : fs::directory_iterator(BREVILON_FACTORY_PRESETS_FOLDER))
    {
        if (!bank.is_directory())
            continue;
        for (const auto& file : fs::directory_iterator(bank.path()))
        {
            Preset p;
            p.bank = bank.path().filename().string();
            p.name = file.path().stem().string();
            std::ifstream in(file.path(), std::ios::binary);
            in.read(reinterpret_cast<char*>(&p.record), sizeof p.record);
            EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof p.record)) << p.name;
            EXPECT_EQ(fs::file_size(file.path()), sizeof p.record) << p.name;
            presets.push_back(p);
        }
    }
    std::sort(presets.begin(), presets.end(), [](const Preset& a, const Preset& b) { return a.name < b.name; });
    return presets;
}

struct Render
{
    std::vector<float> left, right;
};

// One note (middle C, velocity 100) held for two seconds and released, as
// the plugin drives the engine: default global data, the program's values
// and chord, tempo 120.
Render Play(const ProgramRecord& record)
{
    brevilon::tonegen::CVQ6TG tg(kRate);
    for (int i = 0; i < VQ6::kNumGlobalParams; ++i)
        tg.SetGlobalParam(i, VQ6::DefaultGlobalParam(i));
    for (int i = 0; i < VQ6::kNumProgramParams; ++i)
        tg.SetProgramParam(i, record.params[i]);
    tg.SetChordMemory(record.chord);
    tg.tempo = 120.0f;
    tg.Reset();
    Render out;
    out.left.resize(kHeldFrames + kReleaseFrames);
    out.right.resize(out.left.size());
    tg.PushMidi(0x90, 60, 100, 0);
    for (int at = 0; at < static_cast<int>(out.left.size()); at += kBlock)
    {
        if (at == kHeldFrames)
            tg.PushMidi(0x80, 60, 0, 0);
        float* block[2] = {out.left.data() + at, out.right.data() + at};
        tg.Render(block[0], block[1], kBlock);
        tg.ProcessOutput(block, block, kBlock);
    }
    return out;
}

double Rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(FactoryPresets, TheLibraryCoversEveryTagInSeveralBanks)
{
    const std::vector<Preset> presets = ReadLibrary();
    std::set<std::string> banks;
    std::set<int32_t> tags;
    int32_t programs = 0;
    for (const Preset& p : presets)
    {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(VQ6::VerifyHeader(p.record.header, VQ6::RecordKind::ProgramFile, VQ6::SizeQuestion::Reject));
        EXPECT_EQ(std::string(p.record.name), p.name);
        // What the scan lists: the tag as stored for every program but the
        // template, which keeps its own out-of-table tag and shows "No tag".
        if (p.bank == "Template")
        {
            tags.insert(VQ6::kNoProgramTag);
            continue;
        }
        EXPECT_TRUE(VQ6::IsProgramTagId(p.record.tag));
        EXPECT_NE(p.record.tag, VQ6::kNoProgramTag);
        EXPECT_NE(std::string(p.record.info2), "");
        tags.insert(p.record.tag);
        banks.insert(p.bank);
        ++programs;
        for (float v : p.record.params)
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
    }
    EXPECT_GE(programs, 32);
    EXPECT_GE(banks.size(), 2u);
    for (int32_t position = 0; position < VQ6::GetProgramTagCount(); ++position)
        EXPECT_TRUE(tags.count(VQ6::GetProgramTagId(position))) << VQ6::GetProgramTagLongName(position);
}

TEST(FactoryPresets, EveryProgramPlaysADistinctCleanNote)
{
    const std::vector<Preset> presets = ReadLibrary();
    ASSERT_FALSE(presets.empty());
    const fs::path renders = BREVILON_PRESET_RENDERS;
    fs::create_directories(renders);
    std::vector<std::vector<double>> features;
    std::vector<double> loudness;
    for (const Preset& p : presets)
    {
        SCOPED_TRACE(p.name);
        const Render r = Play(p.record);
        WriteStereoWav(renders / (p.name + ".wav"), r.left, r.right, static_cast<uint32_t>(kRate));
        float peak = 0.0f;
        bool finite = true;
        for (const auto* channel : {&r.left, &r.right})
            for (float s : *channel)
            {
                finite = finite && std::isfinite(s);
                peak = std::max(peak, std::fabs(s));
            }
        EXPECT_TRUE(finite);
        // Below full scale with room for the effects and for chords, and
        // clearly audible: the loudest 100 ms of the note.
        EXPECT_LT(peak, 0.5f);
        double loudest = 0.0;
        const std::size_t window = static_cast<std::size_t>(kRate / 10);
        for (std::size_t at = 0; at + window <= static_cast<std::size_t>(kHeldFrames); at += window / 2)
            loudest = std::max(loudest, std::max(Rms(r.left, at, at + window), Rms(r.right, at, at + window)));
        EXPECT_GT(loudest, 0.008) << "peak " << peak;
        std::printf("%-18s peak %.3f loudest rms %.3f\n", p.name.c_str(), peak, loudest);
        loudness.push_back(20.0 * std::log10(loudest + 1e-12));
        features.push_back(LevelAndBrightness(r.left, r.right, kRate));
    }
    // The programs are balanced: each within 10 dB of the library's median.
    std::vector<double> sorted = loudness;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < presets.size(); ++i)
        EXPECT_NEAR(loudness[i], median, 10.0) << presets[i].name;
    // No two alike: the mean difference of their level curves (dB) and
    // brightness must be clear.
    for (std::size_t a = 0; a < presets.size(); ++a)
        for (std::size_t b = a + 1; b < presets.size(); ++b)
        {
            double distance = 0.0;
            for (std::size_t i = 0; i < features[a].size(); ++i)
                distance += std::fabs(features[a][i] - features[b][i]);
            distance /= static_cast<double>(features[a].size());
            EXPECT_GT(distance, 0.5) << presets[a].name << " and " << presets[b].name;
            EXPECT_NE(std::memcmp(&presets[a].record.params, &presets[b].record.params, sizeof presets[a].record.params),
                      0);
        }
}

TEST(FactoryPresets, TheScanListsTheLibrarySortedWithItsTags)
{
    // The library scanned where it is built, as the plugin scans it once
    // installed: every program with its tag and info text.
    const std::vector<Preset> presets = ReadLibrary();
    std::map<std::string, int32_t> tagOf;
    for (const Preset& p : presets)
        tagOf[p.name] = p.bank == "Template" ? VQ6::kNoProgramTag : p.record.tag;
    brevilon::test::TempHome home;
    fs::create_directories(home.CommonData() / "Trov" / "Brevilon");
    fs::create_directory_symlink(BREVILON_FACTORY_PRESETS_FOLDER, home.CommonData() / "Trov" / "Brevilon" / "Presets");
    VQ6::CVQ6BrowserDatasource library;
    EXPECT_EQ(library.GetSoundCount(), static_cast<int32_t>(presets.size()));
    for (const auto& item : library.sounds)
        EXPECT_EQ(item.tag, tagOf[item.name]) << item.name;
    EXPECT_EQ(library.bankNames, (std::vector<std::string>{"Essentials", "Template", "Textures"}));
}

}  // namespace
