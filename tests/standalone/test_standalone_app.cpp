// The standalone application run in-process: start-up with the probe and
// with the instrument, its failure paths with the message boxes recorded,
// one copy per user, MIDI from the inputs reaching the plugin, audio
// rendered through a fake audio device (no sound card), the reaction to a
// device change, the audio settings dialog and the settings file it writes.
#include <gtest/gtest.h>

#include "platform/sys/instance_lock.h"
#include "standalone/PlugInHostApplication.h"
#include "standalone/PlugInMainWindow.h"
#include "standalone/PluginGraph.h"
#include "tests/common/temp_home.h"
#include "tests/standalone/fake_audio_device.h"
#include "tests/standalone/standalone_test_kit.h"

namespace brevilon::test {
namespace {

namespace fs = std::filesystem;
using standalone::PlugInHostApplication;
using standalone::PlugInHostServices;
using Graph = juce::AudioProcessorGraph;

// The first component of type T in the tree under root, root included.
template <typename T>
T* FindChild(juce::Component& root)
{
    if (auto* found = dynamic_cast<T*>(&root))
        return found;
    for (juce::Component* child : root.getChildren())
        if (T* found = FindChild<T>(*child))
            return found;
    return nullptr;
}

struct Box
{
    juce::String title, message;
};

// One run of the application with recorded boxes and quit requests and the
// fake device type; the plugin folder and settings are private to the test.
class StandaloneApp : public ::testing::Test
{
protected:
    StandaloneApp() : plugins_(home_.Root()) {}
    ~StandaloneApp() override { Stop(); }

    PlugInHostServices Services()
    {
        PlugInHostServices s;
        s.showModalWarning = [this](const juce::String& t, const juce::String& m) { modal_.push_back({t, m}); };
        s.showAsyncWarning = [this](const juce::String& t, const juce::String& m) { async_.push_back({t, m}); };
        s.requestQuit = [this] { ++quits_; };
        s.addAudioDeviceTypes = [this](juce::AudioDeviceManager& dm) {
            auto type = std::make_unique<FakeAudioIODeviceType>(deviceNames_);
            deviceType_ = type.get();
            dm.addAudioDeviceType(std::move(type));
            if (secondDeviceType_)
                dm.addAudioDeviceType(std::make_unique<FakeAudioIODeviceType>(juce::StringArray{}, "Spare"));
        };
        return s;
    }

    void Start()
    {
        app_ = std::make_unique<PlugInHostApplication>(Services());
        app_->initialise({});
        Pump();
    }

    void Stop()
    {
        if (!app_)
            return;
        app_->shutdown();
        app_.reset();
        Pump();
    }

    fs::path SettingsFile() const { return home_.ConfigHome() / "Trov" / "Brevilon" / "Brevilon.settings"; }

    juce::AudioProcessor* Plugin() const
    {
        return app_->graph() && app_->graph()->pluginNode() ? app_->graph()->pluginNode()->getProcessor() : nullptr;
    }

    FakeAudioIODevice* Device() const { return FakeAudioIODevice::current(); }

    void PlayNote(int note, int velocity)
    {
        app_->player().getMidiMessageCollector().handleIncomingMidiMessage(
            nullptr, LiveMessage(juce::MidiMessage::noteOn(1, note, (juce::uint8)velocity)));
    }

    TempHome home_;
    PluginFolder plugins_;
    RunningAsApplication asApplication_;
    juce::ScopedJuceInitialiser_GUI juce_;
    juce::StringArray deviceNames_{"Fake Output", "Other Output"};
    FakeAudioIODeviceType* deviceType_ = nullptr;
    bool secondDeviceType_ = false;
    std::vector<Box> modal_, async_;
    int quits_ = 0;
    std::unique_ptr<PlugInHostApplication> app_;
};

TEST_F(StandaloneApp, StartsWithTheProbeConnectedAndPlaying)
{
    plugins_.LinkLibrary(BREVILON_PROBE_PLUGIN);
    Start();
    EXPECT_EQ(quits_, 0);
    EXPECT_TRUE(modal_.empty());
    EXPECT_TRUE(async_.empty());

    // The default device with two output channels.
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(Device()->getName(), "Fake Output");
    EXPECT_EQ(Device()->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_TRUE(Device()->isPlaying());

    // MIDI input, audio output and the plugin, connected.
    ASSERT_NE(app_->graph(), nullptr);
    Graph& graph = app_->graph()->graph();
    ASSERT_EQ(graph.getNumNodes(), 3);
    EXPECT_EQ(graph.getNode(2)->getProcessor(), app_->pluginInstance());
    for (const auto& c : app_->graph()->pluginConnections())
        EXPECT_TRUE(graph.isConnected(c));

    // The plugin sees the application's name as the host's product.
    char product[65] = {};
    EXPECT_EQ(AskProbe(Plugin(), kProbeAskHostProduct, product), 1);
    EXPECT_STREQ(product, "Zabrine");

    // A note from a MIDI input comes back as the probe's impulse of its
    // velocity, on channel 0 only, in the block after it arrived.
    Device()->Render(2);
    PlayNote(60, 127);
    const auto out = Device()->Render(1);
    EXPECT_FLOAT_EQ(Measure(out[0]).peak, 1.0f);
    EXPECT_FLOAT_EQ(Measure(out[1]).peak, 0.0f);
    EXPECT_EQ(AskProbe(Plugin(), kProbeAskTempo), 120000);
    const auto after = Device()->Render(2);
    EXPECT_FLOAT_EQ(Measure(after[0]).peak, 0.0f);

    // Nothing is stored by a start.
    Stop();
    EXPECT_FALSE(fs::exists(SettingsFile()));
    EXPECT_FALSE(fs::exists(SettingsFile().parent_path()));
}

TEST_F(StandaloneApp, MainWindowHasTheTitleMenuAndPluginEditor)
{
    plugins_.LinkLibrary(BREVILON_PLUGIN_LIBRARY);
    Start();
    ASSERT_NE(app_->mainWindow(), nullptr);
    standalone::PlugInMainWindow& window = *app_->mainWindow();
    EXPECT_EQ(window.getName(), "Brevilon");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isOnDesktop());
    EXPECT_TRUE(window.isUsingNativeTitleBar());
    EXPECT_EQ(window.findColour(juce::ResizableWindow::backgroundColourId).getARGB(), 0xFF323232u);
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->getStyleFlags() & juce::ComponentPeer::windowHasMinimiseButton);
    EXPECT_TRUE(peer->getStyleFlags() & juce::ComponentPeer::windowHasCloseButton);
    EXPECT_FALSE(peer->getStyleFlags() & juce::ComponentPeer::windowHasMaximiseButton);

    // The content is the plugin's editor, and the window fits it.
    juce::AudioProcessorEditor* editor = window.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor, app_->pluginInstance()->getActiveEditor());
    EXPECT_EQ(window.getContentComponent()->getWidth(), editor->getWidth());
    EXPECT_EQ(window.getContentComponent()->getHeight(), editor->getHeight());

    // One menu, "System", with the preferences command and its key.
    auto* bar = dynamic_cast<juce::MenuBarComponent*>(window.getMenuBarComponent());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getModel(), &window.menuModel());
    EXPECT_EQ(window.menuModel().getMenuBarNames(), juce::StringArray{"System"});
    juce::PopupMenu menu = window.menuModel().getMenuForIndex(0, "System");
    juce::PopupMenu::MenuItemIterator items(menu);
    ASSERT_TRUE(items.next());
    const juce::PopupMenu::Item& item = items.getItem();
    EXPECT_EQ(item.itemID, PlugInHostApplication::kPreferencesCommand);
    EXPECT_EQ(item.text, "Preferences...");
    EXPECT_EQ(item.commandManager, &app_->commandManager());
    EXPECT_TRUE(item.isEnabled);
    EXPECT_EQ(app_->commandManager().getKeyMappings()->getKeyPressesAssignedToCommand(item.itemID),
              juce::Array<juce::KeyPress>{juce::KeyPress(',', juce::ModifierKeys::commandModifier, 0)});
    EXPECT_FALSE(items.next());

    juce::ApplicationCommandInfo info(0);
    info.commandID = PlugInHostApplication::kPreferencesCommand;
    app_->getCommandInfo(PlugInHostApplication::kPreferencesCommand, info);
    EXPECT_EQ(info.description, "Preferences");
    EXPECT_EQ(info.categoryName, "General");
    EXPECT_EQ(info.flags, 0);

    // The close button asks the application to quit.
    window.closeButtonPressed();
    EXPECT_EQ(quits_, 1);
}

TEST_F(StandaloneApp, PlaysTheInstrumentFromMidiInput)
{
    plugins_.LinkLibrary(BREVILON_PLUGIN_LIBRARY);
    Start();
    ASSERT_EQ(quits_, 0);
    ASSERT_NE(Device(), nullptr);
    ASSERT_NE(app_->pluginInstance(), nullptr);
    EXPECT_EQ(app_->pluginInstance()->getName(), "Brevilon");

    const auto silent = Device()->Render(10);
    EXPECT_LT(Measure(silent[0]).peak, 1e-4f);
    PlayNote(57, 100);
    const auto playing = Device()->Render(60);
    for (int ch = 0; ch < 2; ++ch)
    {
        const Level l = Measure(playing[ch]);
        EXPECT_TRUE(l.finite) << ch;
        EXPECT_GT(l.rms, 0.01) << ch;
    }
    app_->player().getMidiMessageCollector().handleIncomingMidiMessage(
        nullptr, LiveMessage(juce::MidiMessage::noteOff(1, 57)));
    Device()->Render(4);
    EXPECT_TRUE(Measure(Device()->Render(400)[0]).finite);
}

TEST_F(StandaloneApp, StartupFailuresShowOneBoxAndQuit)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path& library)> prepare;
        juce::String message;  // empty: the "missing" text
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, {}},
        {"directory", [](const fs::path& lib) { fs::create_directory(lib); }, {}},
        {"not a library",
         [](const fs::path& lib) { juce::File(lib.string()).replaceWithText("this is not a plugin"); },
         "Failed to open."},
        {"no entry point", [](const fs::path& lib) { fs::create_symlink(BREVILON_PLAIN_LIBRARY, lib); },
         "Failed to open."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(plugins_.Library());
        c.prepare(plugins_.Library());
        modal_.clear();
        async_.clear();
        quits_ = 0;
        Start();
        ASSERT_EQ(modal_.size(), 1u);
        EXPECT_EQ(modal_[0].title, "Error");
        const juce::String missing = "Please reinstall Brevilon\n(Couldn' find " +
                                     juce::String(plugins_.Library().string()) + ")";
        EXPECT_EQ(modal_[0].message, c.message.isEmpty() ? missing : c.message);
        EXPECT_TRUE(async_.empty());
        EXPECT_EQ(quits_, 1);
        EXPECT_EQ(app_->mainWindow(), nullptr);
        EXPECT_EQ(app_->pluginInstance(), nullptr);
        EXPECT_EQ(app_->graph()->graph().getNumNodes(), 2);
        Stop();
        EXPECT_FALSE(fs::exists(SettingsFile()));
    }
}

TEST_F(StandaloneApp, SecondCopyEndsAndLeavesTheFirstAlone)
{
    plugins_.LinkLibrary(BREVILON_PROBE_PLUGIN);
    brevilon::sys::InstanceLock first(PlugInHostApplication::kLockName);
    ASSERT_EQ(first.GetState(), brevilon::sys::InstanceLock::State::Acquired);
    Start();
    EXPECT_TRUE(app_->anotherCopyRunning());
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(modal_.empty());
    EXPECT_TRUE(async_.empty());
    EXPECT_EQ(app_->mainWindow(), nullptr);
    EXPECT_EQ(app_->graph(), nullptr);
    EXPECT_EQ(Device(), nullptr);  // no device was opened
    Stop();
    // The first copy still holds its lock.
    brevilon::sys::InstanceLock third(PlugInHostApplication::kLockName);
    EXPECT_EQ(third.GetState(), brevilon::sys::InstanceLock::State::HeldElsewhere);
}

TEST_F(StandaloneApp, WithoutAnAudioDeviceTheWindowOpensAndSaysSo)
{
    plugins_.LinkLibrary(BREVILON_PROBE_PLUGIN);
    deviceNames_.clear();
    Start();
    EXPECT_EQ(quits_, 0);
    EXPECT_TRUE(modal_.empty());
    EXPECT_EQ(Device(), nullptr);
    ASSERT_NE(app_->mainWindow(), nullptr);
    EXPECT_TRUE(app_->mainWindow()->isVisible());
    ASSERT_EQ(async_.size(), 1u);
    EXPECT_EQ(async_[0].title, "No Audio Output");
    EXPECT_TRUE(async_[0].message.contains("System > Preferences..."));

    // The plugin is connected already, so a device chosen later plays it.
    for (const auto& c : app_->graph()->pluginConnections())
        EXPECT_TRUE(app_->graph()->graph().isConnected(c));
    deviceType_->names().add("Fake Output");
    juce::AudioDeviceManager::AudioDeviceSetup setup = app_->deviceManager().getAudioDeviceSetup();
    setup.outputDeviceName = "Fake Output";
    setup.useDefaultOutputChannels = true;
    EXPECT_TRUE(app_->deviceManager().setAudioDeviceSetup(setup, true).isEmpty());
    ASSERT_NE(Device(), nullptr);
    Pump();
    Device()->Render(1);
    PlayNote(64, 127);
    EXPECT_FLOAT_EQ(Measure(Device()->Render(1)[0]).peak, 1.0f);
}

TEST_F(StandaloneApp, DeviceChangeSuspendsAndResumesThePlugin)
{
    plugins_.LinkLibrary(BREVILON_PROBE_PLUGIN);
    Start();
    ASSERT_NE(Device(), nullptr);
    auto suspends = [&] { return AskProbe(Plugin(), kProbeAskSuspends); };
    auto resumes = [&] { return AskProbe(Plugin(), kProbeAskResumes); };
    auto switchedOn = [&] { return AskProbe(Plugin(), kProbeAskSwitchedOn) == 1; };
    ASSERT_TRUE(switchedOn());

    // One change message: exactly one suspend and one resume.
    const auto s0 = suspends(), r0 = resumes();
    app_->changeListenerCallback(&app_->deviceManager());
    EXPECT_EQ(suspends(), s0 + 1);
    EXPECT_EQ(resumes(), r0 + 1);
    EXPECT_TRUE(switchedOn());

    // A new sample rate from the device: the plugin is switched off and on
    // again when the device restarts, and once more when the change message
    // arrives; it ends switched on, at the new rate, still playing.
    const auto s1 = suspends(), r1 = resumes();
    juce::AudioDeviceManager::AudioDeviceSetup setup = app_->deviceManager().getAudioDeviceSetup();
    setup.sampleRate = 96000.0;
    ASSERT_TRUE(app_->deviceManager().setAudioDeviceSetup(setup, true).isEmpty());
    const auto s2 = suspends(), r2 = resumes();
    EXPECT_GT(s2, s1);
    EXPECT_GT(r2, r1);
    EXPECT_TRUE(switchedOn());
    Pump();
    EXPECT_EQ(suspends(), s2 + 1);
    EXPECT_EQ(resumes(), r2 + 1);
    EXPECT_TRUE(switchedOn());
    EXPECT_EQ(Plugin()->getSampleRate(), 96000.0);
    Device()->Render(1);
    PlayNote(60, 127);
    EXPECT_FLOAT_EQ(Measure(Device()->Render(1)[0]).peak, 1.0f);
}

TEST_F(StandaloneApp, SettingsDialogStoresTheDeviceSetupWhenItCloses)
{
    plugins_.LinkLibrary(BREVILON_PROBE_PLUGIN);
    enum class Close
    {
        EscapeKey,
        CloseButton,
        Quitting
    };
    for (Close how : {Close::EscapeKey, Close::CloseButton, Close::Quitting})
    {
        SCOPED_TRACE(static_cast<int>(how));
        fs::remove_all(SettingsFile().parent_path());
        Start();
        ASSERT_NE(Device(), nullptr);
        EXPECT_EQ(Device()->getCurrentSampleRate(), 44100.0);

        ASSERT_TRUE(app_->commandManager().invokeDirectly(PlugInHostApplication::kPreferencesCommand, false));
        juce::DialogWindow* dialog = app_->audioSettingsDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getName(), "Audio Settings");
        EXPECT_TRUE(dialog->isCurrentlyModal());
        EXPECT_FALSE(dialog->isResizable());
        EXPECT_TRUE(dialog->isUsingNativeTitleBar());
        auto* selector = FindChild<juce::AudioDeviceSelectorComponent>(*dialog->getContentComponent());
        ASSERT_NE(selector, nullptr);
        EXPECT_GE(selector->getWidth(), 500);  // the selector fits its height to its rows
        EXPECT_EQ(selector->getItemHeight(), 24);
        // From now on the program's default typeface.
        EXPECT_EQ(juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont(juce::Font(14.0f))->getName(),
                  "DejaVu Sans");

        if (how == Close::EscapeKey)
        {
            // For review: the dialog as drawn.
            juce::Image picture = dialog->createComponentSnapshot(dialog->getLocalBounds());
            const juce::File file = juce::File(BREVILON_SCREENSHOT_DIR).getChildFile("standalone_audio_settings.png");
            file.getParentDirectory().createDirectory();
            file.deleteFile();
            juce::FileOutputStream stream(file);
            EXPECT_TRUE(stream.openedOk() && juce::PNGImageFormat().writeImageToStream(picture, stream));
        }

        // A change made in the dialog is not stored while it is open.
        juce::AudioDeviceManager::AudioDeviceSetup setup = app_->deviceManager().getAudioDeviceSetup();
        setup.sampleRate = 48000.0;
        setup.bufferSize = 512;
        ASSERT_TRUE(app_->deviceManager().setAudioDeviceSetup(setup, true).isEmpty());
        Pump();
        EXPECT_FALSE(fs::exists(SettingsFile()));

        switch (how)
        {
        case Close::EscapeKey:
            ASSERT_NE(dialog->getPeer(), nullptr);
            dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
            break;
        case Close::CloseButton: dialog->closeButtonPressed(); break;
        case Close::Quitting: Stop(); break;
        }
        if (app_)
            EXPECT_TRUE(PumpUntil([&] { return app_->audioSettingsDialog() == nullptr; }));
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(SettingsFile()); }));
        Stop();

        // The device manager's own state under "audioDeviceState".
        std::unique_ptr<juce::XmlElement> xml = juce::parseXML(juce::File(SettingsFile().string()));
        ASSERT_NE(xml, nullptr);
        juce::XmlElement* value = xml->getChildByAttribute("name", "audioDeviceState");
        ASSERT_NE(value, nullptr);
        juce::XmlElement* state = value->getChildByName("DEVICESETUP");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getStringAttribute("deviceType"), "Fake");
        EXPECT_EQ(state->getStringAttribute("audioOutputDeviceName"), "Fake Output");
        EXPECT_EQ(state->getDoubleAttribute("audioDeviceRate"), 48000.0);
        EXPECT_EQ(xml->getNumChildElements(), 1);

        // The next start opens the stored setup.
        Start();
        ASSERT_NE(Device(), nullptr);
        EXPECT_EQ(Device()->getCurrentSampleRate(), 48000.0);
        EXPECT_EQ(Device()->getCurrentBufferSizeSamples(), 512);
        Stop();
    }
}

// The dialog as it appears on the screen: a non-resizable window keeps its
// first size under a window manager, so the dialog keeps it too while the
// device type changes (the selector's rows change with it), its ground is the
// program's dark one to the last row, and the type entry names the type in
// use. A second type without devices lays out shorter than the first.
TEST_F(StandaloneApp, SettingsDialogIsDarkToItsBottomAndShowsTheCurrentType)
{
    plugins_.LinkLibrary(BREVILON_PROBE_PLUGIN);
    secondDeviceType_ = true;
    Start();
    ASSERT_EQ(app_->deviceManager().getAvailableDeviceTypes().size(), 2);
    ASSERT_EQ(app_->deviceManager().getCurrentAudioDeviceType(), "Fake");

    ASSERT_TRUE(app_->commandManager().invokeDirectly(PlugInHostApplication::kPreferencesCommand, false));
    juce::DialogWindow* dialog = app_->audioSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getPeer(), nullptr);
    juce::Component* content = dialog->getContentComponent();
    ASSERT_NE(content, nullptr);
    auto* type = FindChild<juce::ComboBox>(*content);
    ASSERT_NE(type, nullptr);
    const juce::Rectangle<int> opened = dialog->getBounds();
    const juce::Colour ground = dialog->findColour(juce::ResizableWindow::backgroundColourId);
    EXPECT_LT(ground.getPerceivedBrightness(), 0.3f);

    const juce::File shots(BREVILON_SCREENSHOT_DIR);
    shots.createDirectory();
    for (const char* name : {"Fake", "Spare", "Fake"})
    {
        SCOPED_TRACE(name);
        if (type->getText() != name)
        {
            type->setText(name, juce::sendNotificationSync);
            Pump(10);
        }
        ASSERT_EQ(app_->deviceManager().getCurrentAudioDeviceType(), name);
        EXPECT_EQ(type->getText(), name);
        EXPECT_EQ(dialog->getBounds(), opened);
        EXPECT_EQ(content->getBounds(), dialog->getLocalBounds());

        // No near-white pixel in the dialog's last rows.
        juce::Image picture = dialog->createComponentSnapshot(dialog->getLocalBounds());
        const juce::File file = shots.getChildFile(juce::String("standalone_audio_settings_") + name + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream stream(file);
            EXPECT_TRUE(stream.openedOk() && juce::PNGImageFormat().writeImageToStream(picture, stream));
        }
        int bright = 0;
        for (int y = std::max(0, picture.getHeight() - 16); y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                bright += picture.getPixelAt(x, y).getPerceivedBrightness() > 0.8f;
        EXPECT_EQ(bright, 0);
    }
    Stop();
}

TEST_F(StandaloneApp, UnusableStoredSetupFallsBackToTheDefaultDevice)
{
    plugins_.LinkLibrary(BREVILON_PROBE_PLUGIN);
    const char* stored[] = {
        // A device that is gone.
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioDeviceState\"><DEVICESETUP deviceType=\"Fake\" "
        "audioOutputDeviceName=\"Unplugged\" audioDeviceRate=\"48000\"/></VALUE></PROPERTIES>",
        // Not XML at all.
        "\x01\x02 garbage <<<",
    };
    for (const char* text : stored)
    {
        fs::create_directories(SettingsFile().parent_path());
        ASSERT_TRUE(juce::File(SettingsFile().string()).replaceWithText(text));
        Start();
        EXPECT_EQ(quits_, 0);
        ASSERT_NE(Device(), nullptr);
        EXPECT_EQ(Device()->getName(), "Fake Output");
        EXPECT_TRUE(async_.empty());
        Stop();
        // Left as it was until the dialog is used.
        EXPECT_EQ(juce::File(SettingsFile().string()).loadFileAsString(), juce::String(text));
    }
}

}  // namespace
}  // namespace brevilon::test
