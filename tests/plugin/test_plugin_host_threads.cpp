// Brevilon.so driven as a busy host drives it, through its dispatcher only
// and from several threads at once: per instance one thread renders with
// notes and controllers, one automates and reads parameters and their texts,
// one selects programs and one saves and restores program and bank chunks;
// the GUI thread meanwhile opens, idles and closes the editors of two
// instances in windows of its own. Run under ThreadSanitizer (scripts/test
// --tsan) nothing may be reported; in every build the audio stays finite and
// every call answers as it does alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/plugin_test_kit.h"
#include "tests/x11/x11_editor_fixture.h"

namespace VQ6::test {
namespace {

using namespace std::chrono_literals;

// Sleeps a little between calls: the threads meet often enough without
// keeping every core busy.
void Pause(std::chrono::microseconds d)
{
    std::this_thread::sleep_for(d);
}

// One loaded instance and its threads besides the GUI thread.
class DrivenInstance
{
public:
    bool Load()
    {
        if (!host.Load(BREVILON_PLUGIN_LIBRARY))
            return false;
        host.SetBlockSize(kBlock);
        host.Open();
        effect = host.Effect();
        // Two banks to swap between, the second with other values.
        bankA = host.GetChunk(false);
        effect->setParameter(effect, 24, 0.25f);
        effect->setParameter(effect, kFirstFxParam[0] + 3, 0.75f);
        bankB = host.GetChunk(false);
        programA = host.GetChunk(true);
        return !bankA.empty() && bankA != bankB && programA.size() == sizeof(ProgramRecord);
    }

    void Start(const std::atomic<bool>& stop)
    {
        threads.emplace_back([this, &stop] { Audio(stop); });
        threads.emplace_back([this, &stop] { Parameters(stop); });
        threads.emplace_back([this, &stop] { Programs(stop); });
        threads.emplace_back([this, &stop] { Chunks(stop); });
    }
    void Join()
    {
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }

    static constexpr int kBlock = 256;
    Vst2Host host;
    AEffect* effect = nullptr;
    std::vector<uint8_t> bankA, bankB, programA;
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::atomic<int> chunkRounds{0};
    std::atomic<int> badChunks{0};
    std::atomic<int> badTexts{0};

private:
    void Audio(const std::atomic<bool>& stop)
    {
        std::vector<float> l(kBlock), r(kBlock);
        float* outs[2] = {l.data(), r.data()};
        for (int i = 0; !stop.load(); ++i)
        {
            const int note = 48 + (i / 4) % 24;
            if (i % 4 == 0)
                SendMidiMessage(effect, 0x90, note, 100);
            if (i % 4 == 3)
                SendMidiMessage(effect, 0x80, note, 0);
            if (i % 16 == 5)
                SendMidiMessage(effect, 0xB0, 1, (i * 7) % 128);
            effect->processReplacing(effect, nullptr, outs, kBlock);
            for (int s = 0; s < kBlock; ++s)
                if (!std::isfinite(l[s]) || !std::isfinite(r[s]))
                    finite.store(false);
            blocks.fetch_add(1);
            Pause(500us);
        }
    }

    void Parameters(const std::atomic<bool>& stop)
    {
        char text[256];
        for (int i = 0; !stop.load(); ++i)
        {
            // A stride that visits program, effect and extra parameters.
            const int flat = (i * 37) % kNumPluginParams;
            effect->setParameter(effect, flat, static_cast<float>(i % 11) / 10.0f);
            const float v = effect->getParameter(effect, flat);
            text[0] = 0;
            effect->dispatcher(effect, effGetParamDisplay, (flat * 3) % kNumPluginParams, 0, text, 0.0f);
            if (!std::isfinite(v) || v < 0.0f || v > 1.0f || std::strlen(text) >= kParamTextSize)
                badTexts.fetch_add(1);
            Pause(200us);
        }
    }

    void Programs(const std::atomic<bool>& stop)
    {
        char name[256];
        for (int i = 0; !stop.load(); ++i)
        {
            const int count = effect->numPrograms;
            effect->dispatcher(effect, effSetProgram, 0, (i * 5) % std::max(count, 1), nullptr, 0.0f);
            name[0] = 0;
            effect->dispatcher(effect, effGetProgramName, 0, 0, name, 0.0f);
            const VstIntPtr current = effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f);
            if (current < 0 || current >= count)
                badTexts.fetch_add(1);
            Pause(2ms);
        }
    }

    void Chunks(const std::atomic<bool>& stop)
    {
        for (int i = 0; !stop.load(); ++i)
        {
            const bool bank = i % 3 != 2;
            std::vector<uint8_t> saved = host.GetChunk(!bank);
            if (saved.empty() || (!bank && saved.size() != sizeof(ProgramRecord)))
                badChunks.fetch_add(1);
            // Hosts hand over a buffer of their own.
            std::vector<uint8_t> chunk = bank ? (i % 2 ? bankA : bankB) : programA;
            effect->dispatcher(effect, effSetChunk, bank ? 0 : 1, static_cast<VstIntPtr>(chunk.size()), chunk.data(),
                               0.0f);
            chunkRounds.fetch_add(1);
            // A program chosen within 200 ms of a chunk is not taken: the
            // programs get their time too.
            Pause(i % 4 == 3 ? 300ms : 1ms);
        }
    }

    std::vector<std::thread> threads;
};

class PluginHostThreads : public brevilon::test::X11HostScreen
{
protected:
    void SetUp() override
    {
        X11HostScreen::SetUp();
        if (HasFatalFailure())
            return;
        // The factory library, so that programs select sounds.
        std::filesystem::create_directories(home.CommonData() / "Trov" / "Brevilon");
        std::filesystem::create_directory_symlink(BREVILON_FACTORY_PRESETS_FOLDER,
                                                  home.CommonData() / "Trov" / "Brevilon" / "Presets");
    }
    TempHome home;
};

TEST_F(PluginHostThreads, AudioParametersProgramsChunksAndEditorsAtOnce)
{
    DrivenInstance instances[2];
    for (DrivenInstance& instance : instances)
        ASSERT_TRUE(instance.Load()) << instance.host.LoadError();
    ASSERT_GT(instances[0].effect->numPrograms, 2);
    ERect* rect = nullptr;
    ASSERT_EQ(instances[0].host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    const ::Window windows[2] = {MakeHostWindow(20, 20, rect->right - rect->left, rect->bottom - rect->top),
                                 MakeHostWindow(60, 60, rect->right - rect->left, rect->bottom - rect->top)};

    std::atomic<bool> stop{false};
    for (DrivenInstance& instance : instances)
        instance.Start(stop);

    // The GUI thread: editors opened, idled and closed again and again, the
    // first instance's more often, both open at once in between.
    int opened = 0;
    constexpr int kCycles = 8;
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        const bool both = cycle % 4 == 3;
        for (int n = 0; n < (both ? 2 : 1); ++n)
            opened += instances[n].host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(windows[n])) == 1;
        for (int tick = 0; tick < 25 + 10 * (cycle % 3); ++tick)
        {
            for (int n = 0; n < (both ? 2 : 1); ++n)
                instances[n].host.Dispatch(effEditIdle);
            Pause(4ms);
        }
        for (int n = 0; n < (both ? 2 : 1); ++n)
            instances[n].host.Dispatch(effEditClose);
    }
    // Every thread has had its turn a few times.
    for (DrivenInstance& instance : instances)
        while (instance.blocks.load() < 20 || instance.chunkRounds.load() < 6)
            Pause(1ms);
    stop.store(true);
    for (DrivenInstance& instance : instances)
        instance.Join();

    EXPECT_EQ(opened, kCycles + kCycles / 4);
    for (DrivenInstance& instance : instances)
    {
        EXPECT_TRUE(instance.finite.load());
        EXPECT_EQ(instance.badChunks.load(), 0);
        EXPECT_EQ(instance.badTexts.load(), 0);
        // The last bank set stands, read back as any host reads it.
        ASSERT_EQ(instance.host.SetChunk(instance.bankB, false), 0);
        EXPECT_FLOAT_EQ(instance.effect->getParameter(instance.effect, 24), 0.25f);
        instance.host.Close();
    }
}

}  // namespace
}  // namespace VQ6::test
