// The instrument's editor through the bridge inside JUCE's VST3 hosting:
// JUCE embeds the bridge's view in its own window on the X server and drives
// its idle calls from its run loop; the panel paints, an XTest click on the
// panel's logo opens the about page, a second click closes it, and closing
// JUCE's window closes the editor, after which it opens again.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <string>

#include "tests/common/juce_editor_check.h"

namespace {

using namespace brevilon::test;
using JuceVst3Editor = JuceHostingTest<juce::VST3PluginFormat>;

TEST_F(JuceVst3Editor, OpensInJucesWindowTakesClicksAndClosesWithIt)
{
    setenv("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER, 1);
    Display* dpy = OpenDisplayForJuce();
    ASSERT_NE(dpy, nullptr) << "needs a display (scripts/test runs the tests under Xvfb)";

    std::unique_ptr<juce::AudioPluginInstance> plugin = Load(BREVILON_VST3_BUNDLE);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->hasEditor());

    {
        SCOPED_TRACE("first opening");
        CheckEditorInJucesWindow(dpy, *plugin, std::string(BREVILON_SCREENSHOT_DIR) + "/juce_vst3_editor_about.png");
    }
    if (!HasFatalFailure())
    {
        SCOPED_TRACE("opened again");
        CheckEditorInJucesWindow(dpy, *plugin, {});
    }
    plugin.reset();
    XCloseDisplay(dpy);
    unsetenv("BREVILON_PLUGIN_DIR");
}

}  // namespace
