/*
 * Builds the main window around the plugin's editor. It reuses an editor already open or has the
 * plugin create one under its callback lock, and shows a blank fixed-size area when there is none.
 * The window owns its menu model and content, and its close button hands quitting to the running
 * application.
 */
#include "standalone/PlugInMainWindow.h"

#include "standalone/PlugInHostApplication.h"

namespace brevilon::standalone {

PluginHostMenuBarModel::PluginHostMenuBarModel(juce::ApplicationCommandManager& commandManager)
    : commandManager_(commandManager)
{
}

juce::PopupMenu PluginHostMenuBarModel::getMenuForIndex(int, const juce::String&)
{
    juce::PopupMenu menu;
    menu.addCommandItem(&commandManager_, PlugInHostApplication::kPreferencesCommand);
    return menu;
}

PlugInMainWindow::PlugInMainWindow(const juce::String& title, juce::AudioPluginInstance* plugin,
                                   juce::ApplicationCommandManager& commandManager)
    : juce::DocumentWindow(title, juce::Colour(kBackground),
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(true);

    juce::AudioProcessorEditor* editor = nullptr;
    if (plugin)
    {
        const juce::ScopedLock lock(plugin->getCallbackLock());
        editor = plugin->getActiveEditor();
        if (!editor)
            editor = plugin->createEditorIfNeeded();
    }

    menuModel_ = std::make_unique<PluginHostMenuBarModel>(commandManager);
    setMenuBarComponent(new juce::MenuBarComponent(menuModel_.get()));

    if (editor)
    {
        setContentOwned(editor, true);
    }
    else
    {
        // Without an editor the window keeps a plain area of its own colour.
        auto* empty = new juce::Component("No editor");
        empty->setSize(kEmptyWidth, kEmptyHeight);
        setContentOwned(empty, true);
    }

    // Centred at its current size, which setContentOwned, with resizing on, took from the content.
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
}

PlugInMainWindow::~PlugInMainWindow()
{
    // The menu bar is unhooked from the model before the model is destroyed, so it never refers to
    // a freed model.
    if (auto* bar = dynamic_cast<juce::MenuBarComponent*>(getMenuBarComponent()))
        bar->setModel(nullptr);
    menuModel_.reset();
    clearContentComponent();
}

void PlugInMainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

juce::AudioProcessorEditor* PlugInMainWindow::editor() const
{
    return dynamic_cast<juce::AudioProcessorEditor*>(getContentComponent());
}

}  // namespace brevilon::standalone
