// The plugin object inside the test host, for tests that measure what a host
// hears and look at what a host cannot see. Each instance gets its own
// temporary HOME and data folders.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "plugin/VQ6Vst.h"
#include "tests/common/temp_home.h"
#include "tests/vst2host/vst2host.h"

namespace VQ6::test {

using brevilon::test::MidiMessage;
using brevilon::test::TempHome;
using brevilon::test::Vst2Host;

// A plugin made through its entry point inside a test host.
class PluginInHost
{
public:
    // Creates the plugin; with open, runs effOpen, the rate, the block size
    // and resume.
    explicit PluginInHost(float rate = 48000.0f, int blockSize = 512, bool open = true);
    ~PluginInHost();

    CVQ6Vst& Plugin() { return *plugin_; }
    Vst2Host host;

    // Renders frames through processReplacing; left and right.
    void Render(int frames);
    const std::vector<float>& Left() const { return host.Output(0); }
    const std::vector<float>& Right() const { return host.Output(1); }
    void NoteOn(int note, int velocity = 100, int offset = 0);
    void NoteOff(int note, int offset = 0);

private:
    CVQ6Vst* plugin_ = nullptr;
};

// For tests that drive a plugin from threads of their own, without the test
// host: one MIDI message delivered through effProcessEvents.
void SendMidiMessage(AEffect* effect, int status, int data1, int data2 = 0);

// Measurements.
double Rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX);
bool AllFinite(const std::vector<float>& x);
bool AnyDenormal(const std::vector<float>& x);
// First sample whose magnitude is above threshold; -1 when none is.
long FirstAbove(const std::vector<float>& x, float threshold);

// A stereo render written as a 16-bit WAV file, for listening.
void WriteStereoWav(const std::filesystem::path& path, const std::vector<float>& left,
                    const std::vector<float>& right, uint32_t sampleRate);
// What tells two sounds apart: the level over time (20 ms frames, in dB) and
// the brightness (zero crossings per frame, over 4), of the mid channel.
std::vector<double> LevelAndBrightness(const std::vector<float>& left, const std::vector<float>& right,
                                       float sampleRate);

}  // namespace VQ6::test
