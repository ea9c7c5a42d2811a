// An audio device type for tests that needs no sound card: its devices run
// no thread of their own. A test renders blocks by calling Render, which
// drives the device's callback on the test's thread exactly as a sound
// card's thread would, and reads back what was written to the outputs.
#pragma once

#include <vector>

#include <juce_audio_devices/juce_audio_devices.h>

namespace brevilon::test {

class FakeAudioIODevice : public juce::AudioIODevice
{
public:
    explicit FakeAudioIODevice(const juce::String& name) : juce::AudioIODevice(name, "Fake") { current() = this; }
    ~FakeAudioIODevice() override
    {
        close();
        if (current() == this)
            current() = nullptr;
    }

    // The device the device manager opened last (null when none is alive).
    static FakeAudioIODevice*& current()
    {
        static FakeAudioIODevice* device = nullptr;
        return device;
    }

    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2"}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0, 96000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {128, 256, 512}; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open(const juce::BigInteger&, const juce::BigInteger& outputChannels, double sampleRate,
                      int bufferSize) override
    {
        outputs_ = outputChannels;
        outputs_.setRange(2, outputs_.getHighestBit() + 1, false);
        rate_ = sampleRate > 0 ? sampleRate : 44100.0;
        block_ = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
        open_ = true;
        ++opens_;
        return {};
    }
    void close() override
    {
        stop();
        open_ = false;
    }
    bool isOpen() override { return open_; }
    void start(juce::AudioIODeviceCallback* callback) override
    {
        if (!open_ || !callback || callback_)
            return;
        callback->audioDeviceAboutToStart(this);
        callback_ = callback;
    }
    void stop() override
    {
        if (auto* callback = callback_)
        {
            callback_ = nullptr;
            callback->audioDeviceStopped();
        }
    }
    bool isPlaying() override { return callback_ != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block_; }
    double getCurrentSampleRate() override { return rate_; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs_; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    int opens() const { return opens_; }

    // Runs `blocks` callbacks and returns the two output channels, one
    // after the other.
    std::vector<std::vector<float>> Render(int blocks)
    {
        std::vector<std::vector<float>> out(2);
        std::vector<float> left(static_cast<size_t>(block_)), right(static_cast<size_t>(block_));
        for (int b = 0; b < blocks && callback_; ++b)
        {
            std::fill(left.begin(), left.end(), 1.0e9f);  // the callback must overwrite everything
            std::fill(right.begin(), right.end(), 1.0e9f);
            float* channels[2] = {left.data(), right.data()};
            callback_->audioDeviceIOCallbackWithContext(nullptr, 0, channels, 2, block_, {});
            out[0].insert(out[0].end(), left.begin(), left.end());
            out[1].insert(out[1].end(), right.begin(), right.end());
        }
        return out;
    }

private:
    juce::AudioIODeviceCallback* callback_ = nullptr;
    juce::BigInteger outputs_;
    double rate_ = 44100.0;
    int block_ = 256;
    bool open_ = false;
    int opens_ = 0;
};

class FakeAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    // With no names the type has no devices at all, like a machine without
    // a sound card.
    explicit FakeAudioIODeviceType(juce::StringArray names = {"Fake Output", "Other Output"},
                                   const juce::String& typeName = "Fake")
        : juce::AudioIODeviceType(typeName), names_(std::move(names))
    {
    }

    // The devices present; a test may plug one in.
    juce::StringArray& names() { return names_; }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : names_;
    }
    int getDefaultDeviceIndex(bool forInput) const override { return forInput || names_.isEmpty() ? -1 : 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override
    {
        return device && !asInput ? names_.indexOf(device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName, const juce::String&) override
    {
        return names_.contains(outputDeviceName) ? new FakeAudioIODevice(outputDeviceName) : nullptr;
    }

private:
    juce::StringArray names_;
};

}  // namespace brevilon::test
