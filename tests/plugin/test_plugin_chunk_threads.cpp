// State chunks while audio runs: a host thread saving and restoring the
// bank and the program while another thread renders with notes held. The
// apply waits for the block; nothing races (ThreadSanitizer), the audio
// stays finite, and the last chunk set is the state that stands.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

// Stands in for the host: it answers audioMasterVersion with 2400 and every other request with 0.
VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Fetches the bank (preset false, index 0) or program (preset true, index 1) chunk and copies its
// bytes into a vector the caller owns; it returns an empty vector if the plugin hands back no
// pointer.
std::vector<uint8_t> Chunk(AEffect* effect, bool preset)
{
    void* data = nullptr;
    const auto size = static_cast<std::size_t>(effect->dispatcher(effect, effGetChunk, preset ? 1 : 0, 0, &data, 0.0f));
    if (!data)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void SetChunk(AEffect* effect, std::vector<uint8_t>& chunk, bool preset)
{
    effect->dispatcher(effect, effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(), 0.0f);
}

TEST(PluginChunkThreads, ChunksWhileAudioRenders)
{
    TempHome home;
    AEffect* effect = PluginEntry(&QuietHost);
    ASSERT_NE(effect, nullptr);
    auto* plugin = static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
    // Mains on, after rate and block size are set, so that processReplacing can run on the audio
    // thread.
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    // Two states to swap between.
    std::vector<uint8_t> bankA = Chunk(effect, false);
    std::vector<uint8_t> programA = Chunk(effect, true);
    // Parameter 24 and the fourth parameter of the first effect unit change after bank A and
    // program A are taken, so bank B differs from A and carries 0.25 in parameter 24.
    effect->setParameter(effect, 24, 0.25f);
    effect->setParameter(effect, kFirstFxParam[0] + 3, 0.75f);
    std::vector<uint8_t> bankB = Chunk(effect, false);
    ASSERT_NE(bankA, bankB);

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        float* outs[2] = {l.data(), r.data()};
        while (!stop.load())
        {
            // A note-on for key 57 every 16 blocks keeps notes sounding while the chunks are
            // applied.
            if (blocks.load() % 16 == 0)
                SendMidiMessage(effect, 0x90, 57, 100);
            effect->processReplacing(effect, nullptr, outs, 256);
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(l[i]) || !std::isfinite(r[i]))
                    finite.store(false);
            blocks.fetch_add(1);
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        // Even rounds set bank B and odd rounds set bank A, so both states are applied six times
        // each.
        SetChunk(effect, round % 2 ? bankA : bankB, false);
        const std::vector<uint8_t> bank = Chunk(effect, false);
        EXPECT_GT(bank.size(), 32u);
        SetChunk(effect, programA, true);
        EXPECT_EQ(Chunk(effect, true).size(), sizeof(ProgramRecord));
    }
    SetChunk(effect, bankB, false);
    // Waits until at least 8 blocks have rendered, so the audio thread ran alongside the final
    // set.
    while (blocks.load() < 8)
        std::this_thread::yield();
    stop.store(true);
    audio.join();

    EXPECT_TRUE(finite.load());
    // Bank B was the last bank set, so its 0.25 must stand.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 24), 0.25f);
    // 25 is 12 rounds of two sets each, plus the final bank set.
    EXPECT_EQ(plugin->GetSetChunkCount(), 25);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
}  // namespace VQ6::test
