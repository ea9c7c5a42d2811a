// Copy and paste of every section, and a program loaded through the dialog
// (copied into the User presets, the library rescanned and the sound
// selected), on the GUI thread while the audio thread renders a held note.
// ThreadSanitizer checks that the editor's side shares nothing with the
// audio thread outside the plugin's lock; the sound stays finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "editor/VQ6EditorClipboard.h"
#include "editor/VQ6EditorDialogs.h"
#include "framework/TgxClipboard.h"
#include "framework/TgxFileDialog.h"
#include "tests/framework/scripted_message_box.h"
#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Confirms every dialog with one path.
class Confirming : public ITgxFileDialogResponder
{
public:
    explicit Confirming(std::string path) : m_path(std::move(path)), m_previous(TgxSetFileDialogResponder(this)) {}
    ~Confirming() override { TgxSetFileDialogResponder(m_previous); }
    bool Answer(CTgxFileDialog*, TgxFileDialogAnswer* answer) override
    {
        *answer = {true, m_path, 0};
        return true;
    }

private:
    std::string m_path;
    ITgxFileDialogResponder* m_previous;
};

TEST(EditorClipboardThreads, PastesAndAProgramLoadBesideAudio)
{
    TempHome home;
    brevilon::test::ScriptedMessageBox boxes;
    AEffect* effect = PluginEntry(&QuietHost);
    ASSERT_NE(effect, nullptr);
    auto* plugin = static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    const std::filesystem::path file = home.Root() / "Held.vq6prog";
    ASSERT_TRUE(plugin->SaveProgramFile(file.c_str()));

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        float* outs[2] = {l.data(), r.data()};
        SendMidiMessage(effect, 0x90, 60, 100);
        while (!stop.load())
        {
            effect->processReplacing(effect, nullptr, outs, 256);
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(l[i]) || !std::isfinite(r[i]))
                    finite = false;
        }
    });

    CVQ6EditorClipboard clipboard(plugin, nullptr);
    for (int round = 0; round < 3; ++round)
        for (int section = 0; section < kNumClipboardSections; ++section)
        {
            EXPECT_TRUE(clipboard.CopySection(section)) << section;
            EXPECT_TRUE(clipboard.PasteSection(section)) << section;
        }
    {
        Confirming answer(file.string());
        CVQ6EditorDialogs dialogs(plugin);
        EXPECT_TRUE(dialogs.ExecuteFileCommand(kFileDialogLoadProgram));
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_TRUE(boxes.Shown().empty());
    trov::z7163::SoundItem sound;
    ASSERT_TRUE(plugin->GetSoundList()->GetItem(plugin->GetCurrentSound(), sound));
    EXPECT_EQ(std::filesystem::path(sound.path).filename(), "Held.vq6prog");

    CTgxClipboard c;
    if (c.Open(nullptr))
    {
        c.Empty();
        c.Close();
    }
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
}  // namespace VQ6::test
