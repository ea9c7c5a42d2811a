// What the tests of JUCE's VST 2.4 and VST3 hosting share: the instrument
// as JUCE loads it, in a fixture with its own temporary home and JUCE's
// message thread set up. Header only: each test builds JUCE's modules with
// its own hosting formats.
#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

#include "tests/common/temp_home.h"

namespace brevilon::test {

// The one plugin JUCE finds in file, made for 48 kHz and blocks of 256;
// null (with the test failed) when it finds none, more, or cannot make it.
inline std::unique_ptr<juce::AudioPluginInstance> LoadJucePlugin(juce::AudioPluginFormat& format,
                                                                 const juce::String& file)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, file);
    EXPECT_EQ(found.size(), 1);
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin =
        format.createInstanceFromDescription(*found[0], 48000.0, 256, error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

inline void PumpJuce(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// A test of JUCE's hosting in one of its plugin formats.
template <class Format>
class JuceHostingTest : public ::testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> Load(const juce::String& file) { return LoadJucePlugin(format_, file); }

    TempHome home_;
    juce::ScopedJuceInitialiser_GUI juce_;
    Format format_;
};

}  // namespace brevilon::test
