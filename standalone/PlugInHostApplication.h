// The standalone program: a JUCE application that loads the plugin library,
// plays one instance of it on an audio output device with the MIDI of every
// enabled MIDI input, and shows its editor in the main window. The only
// thing it keeps between runs is the audio device setup, written to
// $XDG_CONFIG_HOME/Trov/Brevilon/Brevilon.settings when the audio settings
// dialog closes.
//
// One copy runs per user: a second start finds the lock in the user's
// runtime folder held and ends at once.
//
// What reaches the user (message boxes), ending the message loop and the
// audio device types are services the application is given, so tests run
// it in-process with their own boxes and a device that needs no sound card.
#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/sys/instance_lock.h"

namespace brevilon::standalone {

class PluginGraph;
class PluginHostAudioPlayHead;
class PlugInMainWindow;
class PluginHostMenuBarModel;

struct PlugInHostServices
{
    using MessageFunction = std::function<void(const juce::String& title, const juce::String& message)>;

    // A warning box that returns when the user has closed it.
    MessageFunction showModalWarning;
    // A warning box that does not block.
    MessageFunction showAsyncWarning;
    // Asks the message loop to end.
    std::function<void()> requestQuit;
    // Adds the audio device types before the device manager opens a device;
    // when absent, JUCE's own (ALSA, JACK) are used.
    std::function<void(juce::AudioDeviceManager&)> addAudioDeviceTypes;

    // JUCE's message boxes and quit message.
    static PlugInHostServices Default();
};

class PlugInHostApplication : public juce::JUCEApplication, public juce::ChangeListener
{
public:
    static constexpr juce::CommandID kPreferencesCommand = 0x30100;
    static constexpr const char* kDeviceStateKey = "audioDeviceState";
    static constexpr const char* kLockName = "Zabrine.lock";

    PlugInHostApplication();
    explicit PlugInHostApplication(PlugInHostServices services);
    ~PlugInHostApplication() override;

    const juce::String getApplicationName() override { return "Zabrine"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    // JUCE's own lock is machine-wide; ours (in initialise) is per user.
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    // The device manager changed: the plugin is reset (suspended and resumed)
    // so that it takes the new device settings.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    void resetMidiCollector();
    void openAudioSettingsDialog();
    void storeAudioDeviceState();

    // The plugin library the program loads.
    static juce::File pluginLibraryFile();
    // Where the settings are kept.
    static juce::PropertiesFile::Options settingsOptions();

    // True when initialise found another copy running and ended this one.
    bool anotherCopyRunning() const { return anotherCopyRunning_; }
    juce::AudioDeviceManager& deviceManager() { return deviceManager_; }
    juce::ApplicationCommandManager& commandManager() { return commandManager_; }
    juce::AudioProcessorPlayer& player() { return player_; }
    PluginGraph* graph() const { return graph_.get(); }
    juce::AudioPluginInstance* pluginInstance() const { return plugin_; }
    PlugInMainWindow* mainWindow() const { return mainWindow_.get(); }
    PluginHostAudioPlayHead* playHead() const { return playHead_.get(); }
    // The audio settings dialog while it is open.
    juce::DialogWindow* audioSettingsDialog() const { return settingsDialog_.getComponent(); }

private:
    void showNoDeviceNotice();

    PlugInHostServices services_;
    std::unique_ptr<brevilon::sys::InstanceLock> lock_;
    bool anotherCopyRunning_ = false;
    juce::String deviceError_;

    juce::AudioPluginFormatManager formatManager_;
    juce::KnownPluginList knownPlugins_;
    juce::AudioDeviceManager deviceManager_;
    juce::ApplicationCommandManager commandManager_;
    juce::OwnedArray<juce::PluginDescription> foundPlugins_;
    juce::AudioPluginInstance* plugin_ = nullptr;  // owned by the graph
    std::unique_ptr<juce::ApplicationProperties> properties_;
    juce::AudioProcessorPlayer player_;
    std::unique_ptr<PlugInMainWindow> mainWindow_;
    std::unique_ptr<PluginHostAudioPlayHead> playHead_;
    std::unique_ptr<PluginGraph> graph_;
    std::unique_ptr<PluginHostMenuBarModel> menuModel_;
    juce::Component::SafePointer<juce::DialogWindow> settingsDialog_;
    bool playerAttached_ = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PlugInHostApplication)
};

}  // namespace brevilon::standalone
