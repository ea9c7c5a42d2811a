// The main window: a document window titled after the product, with a
// "System" menu whose one item opens the audio settings, and the plugin's
// editor as its content. The window follows the editor's size.
#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace brevilon::standalone {

// The one-menu menu bar: "System" with the preferences command.
class PluginHostMenuBarModel : public juce::MenuBarModel
{
public:
    explicit PluginHostMenuBarModel(juce::ApplicationCommandManager& commandManager);

    juce::StringArray getMenuBarNames() override { return {"System"}; }
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected(int, int) override {}

private:
    juce::ApplicationCommandManager& commandManager_;
};

class PlugInMainWindow : public juce::DocumentWindow
{
public:
    static constexpr juce::uint32 kBackground = 0xFF323232;
    // Size of the window when the plugin shows no editor.
    static constexpr int kEmptyWidth = 480;
    static constexpr int kEmptyHeight = 270;

    // Shows the window centred on the screen. `plugin` may be null.
    PlugInMainWindow(const juce::String& title, juce::AudioPluginInstance* plugin,
                     juce::ApplicationCommandManager& commandManager);
    ~PlugInMainWindow() override;

    void closeButtonPressed() override;

    PluginHostMenuBarModel& menuModel() { return *menuModel_; }
    // The plugin's editor, or null when it has none.
    juce::AudioProcessorEditor* editor() const;

private:
    std::unique_ptr<PluginHostMenuBarModel> menuModel_;
};

}  // namespace brevilon::standalone
