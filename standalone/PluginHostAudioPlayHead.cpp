#include "standalone/PluginHostAudioPlayHead.h"

namespace brevilon::standalone {

juce::Optional<juce::AudioPlayHead::PositionInfo> PluginHostAudioPlayHead::getPosition() const
{
    PositionInfo position;
    position.setBpm(kTempo);
    // VST 2.4 time information always carries a sample position.
    position.setTimeInSamples(0);
    return position;
}

}  // namespace brevilon::standalone
