// The editor's idle loop beside an audio thread and host automation: the
// audio side only stores notices, the idle tick reads them under the
// plugin's lock without waiting, and every page is touched on the GUI side
// only. Run under ThreadSanitizer (scripts/test --tsan).
#include "tests/editor/editor_screen.h"

#include <atomic>

using namespace VQ6;
using namespace VQ6::test;

namespace {

TEST_F(EditorScreen, IdleLoopAudioAndAutomationRunTogether)
{
    OpenEditor(true);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load())
        {
            plugin->host.SendMidi({{0, 0x90, 64, 90}, {10, 0x80, 64, 0}, {20, 0xB0, 1, 40}});
            plugin->Render(128);
        }
    });
    std::thread automation([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            plugin->Plugin().setParameter(18, static_cast<float>(i % 100) / 100.0f);
            std::this_thread::yield();
        }
    });
    // The host's GUI thread: its idle calls pump events; tool tips come and go.
    const auto start = std::chrono::steady_clock::now();
    while (editor->GetIdleTicks() < 40 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
    {
        Idle();
        editor->RequestToolTip(kParamProgram, 18);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop.store(true);
    audio.join();
    automation.join();
    EXPECT_GE(editor->GetIdleTicks(), 40u);
    SpyEditPage* spy = nullptr;
    {
        CTgxUiLock guard;
        spy = editor->Spy();
    }
    ASSERT_NE(spy, nullptr);
    EXPECT_FALSE(spy->Take().empty());
    plugin->host.Dispatch(effEditClose);
}

// Learning a controller while the host's audio thread sends it: the idle
// tick assigns it under the plugin's lock while blocks read the map. (The
// switches learnt are off and the controller's value is 0: the blocks find
// nothing to change, so only the map is shared.)
TEST_F(EditorScreen, LearningWhileAudioSendsTheController)
{
    const int params[] = {36, 59, 63};  // VCO Modulation, Key Assign Hold, Arp Latch
    for (int param : params)
        ASSERT_EQ(plugin->Plugin().GetParam(kParamProgram, param, true), 0.0f) << param;
    OpenEditor(true);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load())
        {
            plugin->host.SendMidi({{0, 0xB0, 20, 0}});
            plugin->Render(128);
        }
    });
    int learnt = 0;
    for (int param : params)
    {
        {
            CTgxUiLock guard;
            editor->ShowControllerMapFor(param);
        }
        const auto start = std::chrono::steady_clock::now();
        bool done = false;
        while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        {
            Idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            CVQ6Vst::InstanceLock lock(plugin->Plugin());
            done = plugin->Plugin().FindControllerForParam(param) == 20;
        }
        learnt += done ? 1 : 0;
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(learnt, 3);
    plugin->host.Dispatch(effEditClose);
}

}  // namespace
