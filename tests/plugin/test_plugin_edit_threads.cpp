// The edit path under threads: a host automating on its own thread, the
// pages and an effect editor editing on another and the audio thread
// rendering, all at once. Nothing races, every last value stands, host
// edits are never reported back and every editor edit is reported once.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "effects/unit/fx_vst.h"
#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

// A host that only counts the automation it hears, from any thread.
std::array<std::atomic<int>, kNumPluginParams> g_automated;

VstIntPtr VSTCALLBACK CountingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterAutomate && index >= 0 && index < kNumPluginParams)
        g_automated[index].fetch_add(1);
    return 0;
}

TEST(PluginEditThreads, HostEditorAndAudioAtOnce)
{
    TempHome home;
    // Starts from the initialised program, as an installed plugin does.
    home.InstallTemplateProgram();
    for (auto& n : g_automated)
        n.store(0);
    AEffect* effect = PluginEntry(&CountingHost);
    ASSERT_NE(effect, nullptr);
    auto* plugin = static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    constexpr int kEdits = 400;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        float* outs[2] = {l.data(), r.data()};
        SendMidiMessage(effect, 0x90, 60, 100);
        while (!stop.load())
            effect->processReplacing(effect, nullptr, outs, 256);
    });
    std::thread host([&] {
        for (int i = 0; i < kEdits; ++i)
        {
            effect->setParameter(effect, 24, static_cast<float>(i % 97) / 96.0f);
            effect->setParameter(effect, 110, static_cast<float>(i % 13) / 12.0f);
            effect->setParameter(effect, 58, static_cast<float>(i % 4) / 3.0f);
        }
        effect->setParameter(effect, 24, 0.25f);
        effect->setParameter(effect, 110, 0.4f);
    });
    std::thread editor([&] {
        trov::z7163::CZ7163FxVst* unit2 = plugin->GetFxUnit(1);
        for (int i = 0; i < kEdits; ++i)
        {
            plugin->SetParamStep(0, 25, 100 + i % 2);
            plugin->SetEffectParam(2, 1, (i % 2) ? 0.2f : 0.6f);
            unit2->setParameterAutomated(33, (i % 2) ? 0.3f : 0.7f);
            plugin->SetGlobalParamStep(4, 14, i % 4);
            plugin->SetUiState(5, i % 2, true);
        }
        plugin->SetParamStep(0, 25, 500);
    });
    host.join();
    editor.join();
    stop.store(true);
    audio.join();

    const AllDataRecord& data = plugin->Data();
    EXPECT_EQ(data.edit.params[24], plugin->GetParamValueFromStep(0, 24, plugin->GetParamStep(0, 24, 0.25f)));
    EXPECT_EQ(data.edit.fx[0].params[1], plugin->GetFxUnit(0)->getParameter(1));
    EXPECT_NEAR(data.edit.fx[0].params[1], 0.4f, 0.01f);
    EXPECT_EQ(data.edit.params[25], plugin->GetParamValueFromStep(0, 25, 500));
    EXPECT_EQ(data.edit.fx[1].params[33], plugin->GetFxUnit(1)->getParameter(33));
    EXPECT_EQ(effect->getParameter(effect, 110), plugin->GetFxUnit(0)->getParameter(1));

    // Host edits never came back; the hold switched off by a host edit of
    // Key Assign Mode was not reported either.
    EXPECT_EQ(g_automated[24].load(), 0);
    EXPECT_EQ(g_automated[110].load(), 0);
    EXPECT_EQ(g_automated[58].load(), 0);
    // Every editor edit changed its value, and each was reported once.
    EXPECT_EQ(g_automated[25].load(), kEdits + 1);
    EXPECT_EQ(g_automated[174].load(), kEdits);
    EXPECT_EQ(g_automated[206].load(), kEdits);

    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// What the editor reads of the plugin outside its idle tick (a dropped
// file's kind by the browser row, a virtual patch source's text, the assign
// mode) while the host sets a bank chunk on its own thread, which rewrites
// the data image.
TEST(PluginEditThreads, EditorReadsWhileTheHostSetsAChunk)
{
    TempHome home;
    home.InstallTemplateProgram();
    AEffect* effect = PluginEntry(&CountingHost);
    ASSERT_NE(effect, nullptr);
    auto* plugin = static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
    void* data = nullptr;
    const auto size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
    ASSERT_GT(size, 0);
    const std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);

    std::atomic<bool> stop{false};
    std::thread host([&] {
        std::vector<char> copy = chunk;
        for (int i = 0; i < 40; ++i)
            effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data(), 0.0f);
        stop.store(true);
    });
    // Banks are taken whether the browser is open or not; the editor's
    // small displays format a virtual patch source meanwhile.
    int misses = 0;
    char text[kParamTextSize] = {};
    while (!stop.load())
    {
        misses += plugin->GetFileKind("Sound.fxb") < 0 ? 1 : 0;
        plugin->FormatVirtualPatchSource(kParamProgram, 64, 5, text, sizeof text);
        misses += plugin->IsControllerAssignMode() ? 1 : 0;
    }
    host.join();
    EXPECT_EQ(misses, 0);

    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
}  // namespace VQ6::test
