/*
 * Runs the standalone host. initialise takes the per-user lock, sets up the preferences command,
 * plugin formats, graph, play head and settings store, and opens the saved or default audio
 * device. It then scans the plugin library, inserts the first description found as the graph's
 * plugin node, attaches the processor player to the device manager and opens the main window. The
 * player's audio and MIDI callbacks stay attached, marked by playerAttached_, until shutdown or
 * the destructor removes them before the parts they use are destroyed. Device changes reconnect
 * and reset the plugin node, and the settings dialog stores the device setup when it closes.
 */
#include "standalone/PlugInHostApplication.h"

#include "platform/sys/folders.h"
#include "standalone/InternalPluginFormat.h"
#include "standalone/PlugInMainWindow.h"
#include "standalone/PluginGraph.h"
#include "standalone/PluginHostAudioPlayHead.h"

namespace brevilon::standalone {

namespace {

// The device manager is opened with no input channels and two output channels, the same counts
// PluginGraph gives its graph.
constexpr int kInputChannels = 0;
constexpr int kOutputChannels = 2;
constexpr const char* kProductName = "Brevilon";
// Typeface of the settings dialog and, from then on, of the whole program.
constexpr const char* kDialogTypeface = "DejaVu Sans";

// The settings dialog's content: the device selector on the dialog's dark
// ground. The selector fits its height to its rows whenever the device type
// or device changes; the dialog is not resizable, and under a window manager
// its window keeps the size it opened with, so a shrinking content would
// leave a bare strip of the window (and whatever was drawn there before, such
// as the type menu) below it. The panel therefore only ever grows, fills
// what the selector leaves free with the ground and is drawn anew as a whole
// after every change of layout.
class AudioSettingsPanel : public juce::Component
{
public:
    // The panel takes ownership of the selector and starts at the selector's current size, so it
    // is never smaller than the selector's first layout.
    explicit AudioSettingsPanel(std::unique_ptr<juce::AudioDeviceSelectorComponent> selector)
        : selector_(std::move(selector))
    {
        // Opaque because paint fills the whole area, including the strip below a selector that has
        // shrunk.
        setOpaque(true);
        addAndMakeVisible(*selector_);
        setSize(selector_->getWidth(), selector_->getHeight());
    }

    void paint(juce::Graphics& g) override { g.fillAll(findColour(juce::ResizableWindow::backgroundColourId)); }

    // Only the position is set here; the selector's size comes from its own layout, not from the
    // panel.
    void resized() override { selector_->setTopLeftPosition(0, 0); }

    // Example: a 500x450 panel whose selector shrinks to 500x300 keeps 500x450 and is only
    // repainted, and a selector that grows to 500x520 makes the panel 500x520.
    void childBoundsChanged(juce::Component* child) override
    {
        if (child != selector_.get())
            return;
        const int width = std::max(getWidth(), selector_->getWidth());
        const int height = std::max(getHeight(), selector_->getHeight());
        if (width != getWidth() || height != getHeight())
            setSize(width, height);
        // The repaint runs even when the size is unchanged, so the area a shrinking selector
        // leaves is painted over with the ground.
        repaint();
    }

private:
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector_;
};

}  // namespace

// Each default calls JUCE directly: a blocking warning box, a non-blocking one, and the
// application's quit.
PlugInHostServices PlugInHostServices::Default()
{
    PlugInHostServices s;
    s.showModalWarning = [](const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message);
    };
    s.showAsyncWarning = [](const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
    };
    s.requestQuit = [] { juce::JUCEApplicationBase::quit(); };
    return s;
}

PlugInHostApplication::PlugInHostApplication() : PlugInHostApplication(PlugInHostServices::Default()) {}

// Any service left empty is filled from Default, so the class calls the two warnings and
// requestQuit without checks; addAudioDeviceTypes may stay empty and is checked where it is used.
PlugInHostApplication::PlugInHostApplication(PlugInHostServices services) : services_(std::move(services))
{
    const PlugInHostServices defaults = PlugInHostServices::Default();
    if (!services_.showModalWarning)
        services_.showModalWarning = defaults.showModalWarning;
    if (!services_.showAsyncWarning)
        services_.showAsyncWarning = defaults.showAsyncWarning;
    if (!services_.requestQuit)
        services_.requestQuit = defaults.requestQuit;
}

PlugInHostApplication::~PlugInHostApplication()
{
    // shutdown has normally done this; the editor goes before the plugin.
    if (playerAttached_)
    {
        // The audio callback is removed before the player's processor is cleared, so the device
        // stops calling the player before its graph goes.
        deviceManager_.removeAudioCallback(&player_);
        deviceManager_.removeMidiInputDeviceCallback({}, &player_.getMidiMessageCollector());
        player_.setProcessor(nullptr);
        playerAttached_ = false;
    }
    deviceManager_.removeChangeListener(this);
    // The SafePointer is null once the dialog has gone, so only a dialog that is still open is
    // deleted; unlike shutdown, nothing is stored here.
    if (auto* dialog = settingsDialog_.getComponent())
        delete dialog;
    menuModel_.reset();
    mainWindow_.reset();
    // plugin_ only points into the graph, so it is cleared before the graph is destroyed.
    plugin_ = nullptr;
    graph_.reset();
    playHead_.reset();
    properties_.reset();
    foundPlugins_.clear();
}

juce::File PlugInHostApplication::pluginLibraryFile()
{
    // The library is looked up by a fixed file name inside the platform's plugin folder.
    return juce::File(juce::String(brevilon::sys::PluginDir())).getChildFile("Brevilon.so");
}

juce::PropertiesFile::Options PlugInHostApplication::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = kProductName;
    options.filenameSuffix = ".settings";
    // When no config folder is known, folderName stays empty and the default location applies.
    const std::string config = brevilon::sys::ConfigDir();
    // An absolute folder name replaces JUCE's ~/.Brevilon.
    options.folderName = config.empty() ? juce::String() : juce::String(config + "/Trov/Brevilon");
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // Changes are written three seconds after they are made, unless saveIfNeeded writes them
    // sooner, as storeAudioDeviceState does.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

void PlugInHostApplication::initialise(const juce::String&)
{
    // One copy per user: a second start leaves the running one alone.
    lock_ = std::make_unique<brevilon::sys::InstanceLock>(kLockName);
    // Returning here leaves the rest unset; shutdown and the destructor cope, since
    // playerAttached_ stays false and each member they touch is reset or checked.
    if (lock_->GetState() == brevilon::sys::InstanceLock::State::HeldElsewhere)
    {
        anotherCopyRunning_ = true;
        services_.requestQuit();
        return;
    }

    commandManager_.registerAllCommandsForTarget(this);
    menuModel_ = std::make_unique<PluginHostMenuBarModel>(commandManager_);

    formatManager_.addFormat(new juce::VSTPluginFormat());
    // Adding the internal format lets formatManager_ also create the input and output processors
    // from their descriptions.
    formatManager_.addFormat(new InternalPluginFormat());
    graph_ = std::make_unique<PluginGraph>(formatManager_, services_.showAsyncWarning);
    playHead_ = std::make_unique<PluginHostAudioPlayHead>();

    properties_ = std::make_unique<juce::ApplicationProperties>();
    properties_->setStorageParameters(settingsOptions());

    // The saved device setup, else (or when it no longer opens) the defaults.
    if (services_.addAudioDeviceTypes)
        services_.addAudioDeviceTypes(deviceManager_);
    // Example: a saved setup naming a device that is gone makes initialise fail and the defaults
    // are tried; deviceError_ then holds only the second attempt's error, empty when the defaults
    // opened.
    std::unique_ptr<juce::XmlElement> saved = properties_->getUserSettings()->getXmlValue(kDeviceStateKey);
    if (saved)
    {
        deviceError_ = deviceManager_.initialise(kInputChannels, kOutputChannels, saved.get(), true);
        if (deviceError_.isNotEmpty())
            deviceError_ = deviceManager_.initialiseWithDefaultDevices(kInputChannels, kOutputChannels);
    }
    else
    {
        deviceError_ = deviceManager_.initialiseWithDefaultDevices(kInputChannels, kOutputChannels);
    }

    const juce::File library = pluginLibraryFile();
    // The modal warning returns only after the user closes it, so the quit request follows it.
    if (!library.existsAsFile())
    {
        services_.showModalWarning("Error", juce::String("Please reinstall Brevilon") + "\n" + "(Couldn' find " +
                                                library.getFullPathName() + ")");
        services_.requestQuit();
        return;
    }

    {
        // Opens one instance to read the description and closes it again.
        juce::VSTPluginFormat scanner;
        // With dontRescanIfAlreadyInList false, the file is scanned every start; every description
        // found goes into foundPlugins_, and only the first is used.
        knownPlugins_.scanAndAddFile(library.getFullPathName(), false, foundPlugins_, scanner);
    }
    if (foundPlugins_.isEmpty())
    {
        services_.showModalWarning("Error", "Failed to open.");
        services_.requestQuit();
        return;
    }

    // The collector needs a sample rate before it takes MIDI, so it is reset before the MIDI
    // callback is attached below.
    resetMidiCollector();
    graph_->graph().setPlayHead(playHead_.get());
    // When the instance cannot be made, insertPluginNode warns and returns null; that is caught
    // through pluginNode below.
    graph_->insertPluginNode(*foundPlugins_[0]);

    // The player is attached even when no plugin node exists, and playerAttached_ makes shutdown
    // detach it again.
    player_.setProcessor(&graph_->graph());
    deviceManager_.addAudioCallback(&player_);
    deviceManager_.addMidiInputDeviceCallback({}, &player_.getMidiMessageCollector());
    deviceManager_.addChangeListener(this);
    playerAttached_ = true;

    if (!graph_->pluginNode())
    {
        // The graph has already shown why.
        services_.requestQuit();
        return;
    }
    // Wires the plugin's two channels to the output node and the MIDI input to the plugin; the
    // result is not checked.
    graph_->connectPlugin();

    // plugin_ stays owned by the graph; the main window shows its editor.
    plugin_ = dynamic_cast<juce::AudioPluginInstance*>(graph_->pluginNode()->getProcessor());
    mainWindow_ = std::make_unique<PlugInMainWindow>(kProductName, plugin_, commandManager_);

    // The program keeps running without a device, only silently.
    if (deviceManager_.getCurrentAudioDevice() == nullptr)
        showNoDeviceNotice();
}

void PlugInHostApplication::showNoDeviceNotice()
{
    juce::String message = "No audio output device could be opened, so nothing will be heard.";
    // The device manager's error text, when there is one, sits between the general message and the
    // hint.
    if (deviceError_.isNotEmpty())
        message << "\n" << deviceError_;
    message << "\nChoose a device under System > Preferences...";
    services_.showAsyncWarning("No Audio Output", message);
}

void PlugInHostApplication::shutdown()
{
    if (playerAttached_)
    {
        // Resetting the collector before its callback goes drops any MIDI still queued.
        resetMidiCollector();
        deviceManager_.removeMidiInputDeviceCallback({}, &player_.getMidiMessageCollector());
        deviceManager_.removeAudioCallback(&player_);
        player_.setProcessor(nullptr);
        playerAttached_ = false;
    }
    deviceManager_.removeChangeListener(this);

    // Quitting closes an open settings dialog as its close button would.
    if (auto* dialog = settingsDialog_.getComponent())
    {
        delete dialog;
        // Stored before properties_ is reset below; storeAudioDeviceState does nothing without it.
        storeAudioDeviceState();
    }
    properties_.reset();
    // Null makes JUCE return to its own default look and feel.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    mainWindow_.reset();
    plugin_ = nullptr;
    // The graph's play head is cleared before the play head object is destroyed.
    if (graph_)
        graph_->graph().setPlayHead(nullptr);
    playHead_.reset();
    lock_.reset();
}

void PlugInHostApplication::systemRequestedQuit()
{
    // Every quit request, the main window's close button included, goes through the requestQuit
    // service.
    services_.requestQuit();
}

juce::ApplicationCommandTarget* PlugInHostApplication::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void PlugInHostApplication::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.add(kPreferencesCommand);
}

void PlugInHostApplication::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID != kPreferencesCommand)
        return;
    // Only the preferences command gets info; its key is comma with the command modifier, which is
    // Ctrl outside macOS.
    result.setInfo("Preferences...", "Preferences", "General", 0);
    result.addDefaultKeypress(',', juce::ModifierKeys::commandModifier);
}

bool PlugInHostApplication::perform(const InvocationInfo& info)
{
    if (info.commandID != kPreferencesCommand)
        return false;
    openAudioSettingsDialog();
    return true;
}

void PlugInHostApplication::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Runs for each change the device manager broadcasts; reconnect adds only missing connections,
    // then reset clears the plugin's running state.
    if (!graph_ || !graph_->pluginNode())
        return;
    graph_->connectPlugin();
    graph_->pluginNode()->getProcessor()->reset();
}

void PlugInHostApplication::resetMidiCollector()
{
    const double rate = deviceManager_.getAudioDeviceSetup().sampleRate;
    // Example: with no device open the setup's rate reads 0, so the collector is reset at
    // PluginGraph::kDefaultSampleRate.
    player_.getMidiMessageCollector().reset(rate > 0.0 ? rate : PluginGraph::kDefaultSampleRate);
}

void PlugInHostApplication::openAudioSettingsDialog()
{
    // A second request only brings the open dialog to the front.
    if (auto* open = settingsDialog_.getComponent())
    {
        open->toFront(true);
        return;
    }

    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName(kDialogTypeface);

    // Laid out before the dialog opens, so that the window opens at the
    // size of the device type in use and the type entry names it.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent>(deviceManager_, 0, 0, 0, 256, true, false,
                                                                         true, false);
    // The selector offers no input channels, up to 256 output channels as stereo pairs, and the
    // MIDI inputs but no MIDI output; rows are 24 pixels high.
    selector->setItemHeight(24);
    selector->setSize(500, 450);
    // From setOwned on the launch options own the panel; the raw pointer is only used to read its
    // colour.
    auto* panel = new AudioSettingsPanel(std::move(selector));

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = panel->findColour(juce::ResizableWindow::backgroundColourId);
    options.content.setOwned(panel);
    options.componentToCentreAround = mainWindow_.get();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    // launchAsync returns at once; the attached callback stores the device setup when the dialog
    // closes, and the weak reference skips that once the application is gone.
    juce::DialogWindow* dialog = options.launchAsync();
    settingsDialog_ = dialog;
    if (dialog)
        juce::ModalComponentManager::getInstance()->attachCallback(
            dialog, juce::ModalCallbackFunction::create(
                        [app = juce::WeakReference<PlugInHostApplication>(this)](int) {
                            if (auto* self = app.get())
                                self->storeAudioDeviceState();
                        }));
}

void PlugInHostApplication::storeAudioDeviceState()
{
    std::unique_ptr<juce::XmlElement> state = deviceManager_.createStateXml();
    // Nothing is stored when the manager gives no state or properties_ was reset at shutdown;
    // saveIfNeeded writes at once instead of after the save delay.
    if (!state || !properties_)
        return;
    juce::PropertiesFile* settings = properties_->getUserSettings();
    settings->setValue(kDeviceStateKey, state.get());
    settings->saveIfNeeded();
}

}  // namespace brevilon::standalone
