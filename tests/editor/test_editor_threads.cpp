// The editor's idle loop beside an audio thread and host automation: the
// audio side only stores notices, the idle tick reads them under the
// plugin's lock without waiting, and every page is touched on the GUI side
// only. Run under ThreadSanitizer (scripts/test --tsan).
#include "tests/editor/editor_screen.h"

#include <atomic>
#include <filesystem>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_vst_editor.h"
#include "plugin/VQ6Records.h"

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

// With nothing that could change the display (no audio, no values, no
// input) the idle thread sleeps; a rendered block or a value from the host
// makes the host's next idle call wake it. While only the audio moves the
// display it ticks at the calm pace, and a value brings the full pace back.
TEST_F(EditorScreen, IdleLoopSleepsWhileNothingCanChange)
{
    OpenEditor(true);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetIdleTicks() > 0 && editor->IsIdleSleeping(); }));

    // Asleep: half a second of host idle calls brings at most a few ticks
    // (one per 250 ms wait).
    const uint64_t asleep = editor->GetIdleTicks();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500))
    {
        Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_LE(editor->GetIdleTicks() - asleep, 4u);
    EXPECT_TRUE(editor->IsIdleSleeping());

    // Audio: the next host idle call wakes it, and it stays awake while blocks come.
    plugin->Render(128);
    {
        CTgxUiLock guard;
        EXPECT_TRUE(editor->IdleWakeWanted());
        EXPECT_FALSE(editor->IsIdleSleeping());
        EXPECT_FALSE(editor->IdleWakeWanted());  // awake already
    }
    const uint64_t awake = editor->GetIdleTicks();
    EXPECT_TRUE(IdleUntil([&] {
        plugin->Render(128);
        return editor->GetIdleTicks() >= awake + 5;
    }));
    EXPECT_FALSE(editor->IsIdleSleeping());
    ASSERT_TRUE(IdleUntil([&] {
        plugin->Render(128);
        return editor->IsIdleCalm();
    }));
    plugin->Plugin().setParameter(18, 0.75f);
    {
        CTgxUiLock guard;
        EXPECT_TRUE(editor->IdleWakeWanted());
        EXPECT_FALSE(editor->IsIdleCalm());
    }

    // Silent again it falls asleep; a value from the host wakes it.
    ASSERT_TRUE(IdleUntil([&] { return editor->IsIdleSleeping(); }));
    plugin->Plugin().setParameter(18, 0.25f);
    {
        CTgxUiLock guard;
        EXPECT_TRUE(editor->IdleWakeWanted());
    }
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

// The same with both effect slots' editors in the window, an effect
// parameter automated too, and the browser coming and going, which stops and
// resumes the slots' idle.
class EditorWithEffectSlots : public EditorScreen
{
protected:
    void SetUp() override
    {
        trov::z7163::InstallFxVstEditor();
        EditorScreen::SetUp();
    }
};

TEST_F(EditorWithEffectSlots, EffectSlotsAndTheBrowserBesideAudioAndAutomation)
{
    OpenEditor(true);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load())
        {
            plugin->host.SendMidi({{0, 0x90, 60, 90}, {10, 0x80, 60, 0}});
            plugin->Render(128);
        }
    });
    std::thread automation([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            plugin->Plugin().setParameter(18, static_cast<float>(i % 100) / 100.0f);
            plugin->Plugin().setParameter(kFirstFxParam[0] + 16, static_cast<float>(i % 50) / 50.0f);
            std::this_thread::yield();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    bool browserOpened = false;
    bool browserClosed = false;
    while (editor->GetIdleTicks() < 60 && std::chrono::steady_clock::now() - start < std::chrono::seconds(90))
    {
        Idle();
        const uint64_t ticks = editor->GetIdleTicks();
        if (ticks >= 20 && !browserOpened)
        {
            plugin->Plugin().SetUiState(kUiBrowser, 0, true);
            browserOpened = true;
        }
        if (ticks >= 40 && browserOpened && !browserClosed)
        {
            CTgxUiLock guard;
            if (editor->GetBrowserPage())
            {
                editor->OnBrowserClose();
                browserClosed = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop.store(true);
    audio.join();
    automation.join();
    EXPECT_GE(editor->GetIdleTicks(), 60u);
    EXPECT_TRUE(browserClosed);
    {
        CTgxUiLock guard;
        for (int slot = 0; slot < 2; ++slot)
        {
            auto* fx = dynamic_cast<trov::z7163::CZ7163FxVstEditor*>(plugin->Plugin().GetFxUnit(slot)->getEditor());
            ASSERT_NE(fx, nullptr);
            EXPECT_TRUE(fx->IsAttached());
        }
    }
    plugin->host.Dispatch(effEditClose);
}

// A host restoring banks on its own thread while the user closes and opens
// the editor again and again. A bank names the effect editors' controller
// sources after its "Virtual Patch Src MIDI n CC" rows, as the global page
// does, while close takes the effect editors' menus down; between the loads
// the rows are named many times over under the plugin's lock, the same path
// without the inflating.
TEST_F(EditorWithEffectSlots, BankLoadsWhileTheEditorClosesAndOpens)
{
    void* data = nullptr;
    const VstIntPtr size = plugin->host.Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<char> bank(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    std::atomic<bool> stop{false};
    std::atomic<int> loads{0};
    std::thread host([&] {
        std::vector<char> copy = bank;
        for (int i = 0; !stop.load(); ++i)
        {
            plugin->host.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data());
            loads.fetch_add(1);
            for (int batch = 0; batch < 50 && !stop.load(); ++batch)
            {
                CVQ6Vst::InstanceLock lock(plugin->Plugin());
                for (int k = 0; k < 100; ++k)
                    plugin->Plugin().SetVirtualPatchMidiCc(6 + k % 4, (i + batch + k) % 96);
            }
        }
    });
    int opened = 0;
    constexpr int kCycles = 60;
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        opened += OpenEditor(true) != 0 ? 1 : 0;
        Idle(2);
        plugin->host.Dispatch(effEditClose);
    }
    while (loads.load() < 2)
        std::this_thread::yield();
    stop.store(true);
    host.join();
    EXPECT_EQ(opened, kCycles);
}

// Program changes received as MIDI move the current program on the audio
// thread while the browser opens over it (it starts at the current program)
// and the library is rescanned (it keeps the current program's place).
class EditorOverTheFactoryLibrary : public EditorScreen
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(home.CommonData() / "Trov" / "Brevilon");
        std::filesystem::create_directory_symlink(BREVILON_FACTORY_PRESETS_FOLDER,
                                                  home.CommonData() / "Trov" / "Brevilon" / "Presets");
        EditorScreen::SetUp();
    }
};

TEST_F(EditorOverTheFactoryLibrary, BrowserAndRescanBesideProgramChangesFromMidi)
{
    trov::z7163::SoundDatasource* library = plugin->Plugin().GetSoundList();
    ASSERT_NE(library, nullptr);
    ASSERT_GE(library->GetSoundCount(), 3);
    ASSERT_TRUE(library->SetProgramChangeSound(0, 1));
    ASSERT_TRUE(library->SetProgramChangeSound(1, 2));
    OpenEditor(true);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            plugin->host.SendMidi({{0, 0xC0, static_cast<uint8_t>(i % 2), 0}});
            plugin->Render(128);
        }
    });
    int opened = 0;
    for (int round = 0; round < 4; ++round)
    {
        plugin->Plugin().SetUiState(kUiBrowser, 0, true);
        if (IdleUntil([&] {
                CTgxUiLock guard;
                return editor->GetBrowserPage() != nullptr;
            }))
            ++opened;
        {
            CTgxUiLock guard;
            if (editor->GetBrowserPage())
                editor->OnBrowserClose();
        }
        Idle();
        plugin->Plugin().ReloadSoundLibrary();
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(opened, 4);
    {
        CVQ6Vst::InstanceLock lock(plugin->Plugin());
        const int32_t current = plugin->Plugin().GetCurrentSound();
        EXPECT_TRUE(current == 1 || current == 2) << current;
    }
    plugin->host.Dispatch(effEditClose);
}

// The host sets a bank chunk on its own thread while its GUI thread opens and
// closes the editor: what opening, closing and a knob's assign menu and tool
// tip read of the plugin (options, the assign mode, the audition row, the
// controller map) is read under the plugin's lock.
TEST_F(EditorScreen, OpenAndCloseWhileTheHostSetsChunks)
{
    void* data = nullptr;
    const VstIntPtr size = plugin->host.Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    std::atomic<bool> stop{false};
    std::thread host([&] {
        std::vector<char> copy = chunk;
        while (!stop.load())
        {
            plugin->host.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data());
            std::this_thread::yield();
        }
    });
    int opened = 0;
    for (int round = 0; round < 3; ++round)
    {
        opened += OpenEditor(true) != 0 ? 1 : 0;
        Idle(2);
        {
            // A knob's assign menu checks the parameter's controller; its
            // tool tip asks whether tool tips are on.
            CTgxUiLock guard;
            if (SpyEditPage* spy = editor->Spy())
                spy->PrepareAssignMenu(20);
        }
        for (int i = 0; i < 20; ++i)
        {
            {
                CTgxUiLock guard;
                if (SpyEditPage* spy = editor->Spy())
                    for (int32_t row = 0; row < 8; ++row)
                        spy->ShowToolTipFor(spy->GetControl(kCtlKnob, row), kParamProgram, 18);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        plugin->host.Dispatch(effEditClose);
    }
    stop.store(true);
    host.join();
    EXPECT_EQ(opened, 3);
}

}  // namespace
