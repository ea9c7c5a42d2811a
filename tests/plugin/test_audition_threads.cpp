// The audition player while the host renders on its own thread: the editor
// and the browser select, start and stop phrases and change the riff, the
// transpose and the audition switch, and the block never meets a half-made
// change.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plugin/VQ6AuditionPlayer.h"
#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

TEST(AuditionThreads, ReselectingWhileRenderingIsSafe)
{
    TempHome home;
    PluginInHost fx(48000.0f, 128);
    CVQ6Vst& plugin = fx.Plugin();
    trov::z7163::AuditionPlayer* player = plugin.GetAuditionPlayer();
    ASSERT_NE(player, nullptr);
    plugin.SetUiState(kUiAudition, 1, false);
    AEffect* effect = fx.host.Effect();
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> l(128), r(128);
        float* outs[2] = {l.data(), r.data()};
        while (!stop.load())
        {
            effect->processReplacing(effect, nullptr, outs, 128);
            for (int i = 0; i < 128; ++i)
                if (!std::isfinite(l[i]) || !std::isfinite(r[i]))
                    finite.store(false);
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        const int32_t phrase = (i * 37) % trov::z7163::kAuditionPhraseCount;
        switch (i % 5)
        {
        case 0: player->SelectPhrase(phrase, true); break;
        case 1: player->Play(true); break;
        case 2: plugin.SetParamStep(kParamExtra, kExtraAuditionRiff, phrase); break;
        case 3: plugin.SetParamStep(kParamExtra, kExtraAuditionTranspose, (i % 49) - 24); break;
        default: player->Stop(true); break;
        }
        // Reads from the editor's side need no lock.
        int32_t category = 0, index = 0;
        player->GetPhrasePosition(&category, &index);
        EXPECT_EQ(trov::z7163::GetAuditionPhraseNumber(category, index), player->GetPhraseIndex());
        (void)player->IsPlaying();
        // Let the audio thread run a block now and then.
        const long seen = blocks.load();
        for (int spin = 0; spin < 1000 && blocks.load() == seen; ++spin)
            std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    EXPECT_TRUE(finite.load());
    player->Stop(true);
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
}  // namespace VQ6::test
