// The instrument's editor inside JUCE's VST 2.4 hosting: JUCE opens it into
// its own window on the X server and drives its idle calls from its message
// loop; an XTest click on the panel's logo opens the about page over the
// panel, a second click closes it, and closing JUCE's window closes the
// editor.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

#include "tests/common/juce_editor_check.h"

namespace {

using namespace brevilon::test;
using JuceVst2Editor = JuceHostingTest<juce::VSTPluginFormat>;

TEST_F(JuceVst2Editor, OpensInJucesWindowAndTakesClicks)
{
    Display* dpy = OpenDisplayForJuce();
    ASSERT_NE(dpy, nullptr) << "needs a display (scripts/test runs the tests under Xvfb)";

    std::unique_ptr<juce::AudioPluginInstance> plugin = Load(BREVILON_PLUGIN_LIBRARY);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->hasEditor());

    CheckEditorInJucesWindow(dpy, *plugin, std::string(BREVILON_SCREENSHOT_DIR) + "/juce_editor_about.png");
    plugin.reset();
    XCloseDisplay(dpy);
}

}  // namespace
