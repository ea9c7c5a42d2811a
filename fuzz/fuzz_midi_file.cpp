// Standard MIDI Files into the player (the audition phrases come this way).
// A refused file leaves the player unloaded with a reason; an accepted one
// plays to the end (or loops) handing out only well-formed channel messages,
// and plays the same way when loaded again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/TgxSeqPlayer.h"
#include "fuzz/fuzz_support.h"

namespace {

class Recorder : public CTgxSeqPlayerListener
{
public:
    bool OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t sampleOffset) override
    {
        FUZZ_CHECK(bytes != nullptr, "message without bytes");
        FUZZ_CHECK(sampleOffset == 0, "message with an offset");
        FUZZ_CHECK(length == 2 || length == 3, "message of an odd length");
        const uint8_t status = bytes[0];
        FUZZ_CHECK(status >= 0x80 && status < 0xF0, "not a channel message");
        const int32_t expected = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
        FUZZ_CHECK(length == expected, "length does not match the status");
        for (int32_t i = 1; i < length; ++i)
            FUZZ_CHECK(bytes[i] < 0x80, "data byte with the top bit set");
        if (messages.size() < 4096)
            messages.insert(messages.end(), bytes, bytes + length);
        return true;
    }
    std::vector<uint8_t> messages;
};

std::vector<uint8_t> Play(const uint8_t* data, size_t size, bool loop)
{
    Recorder recorder;
    CTgxSeqPlayer player;
    player.SetListener(&recorder);
    if (!player.LoadFromMemory(data, size))
    {
        FUZZ_CHECK(!player.IsLoaded(), "a refused file stays loaded");
        FUZZ_CHECK(player.GetLastError() != nullptr, "a refused file without a reason");
        player.SetListener(nullptr);
        return {};
    }
    FUZZ_CHECK(player.GetLastError() == nullptr, "an accepted file with a reason");
    player.SetLoop(loop);
    player.SetSampleRate(44100.0f);
    player.Start();
    // Ten seconds of blocks of 512 samples, then a few large tick steps.
    for (int block = 0; block < 862 && player.IsPlaying(); ++block)
        player.Process(512);
    for (int step = 0; step < 8 && player.IsPlaying(); ++step)
        player.Advance(1 << 20);
    player.Stop(true);
    player.SetListener(nullptr);
    return recorder.messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool loop = size > 0 && (data[size - 1] & 1);
    const std::vector<uint8_t> first = Play(data, size, loop);
    const std::vector<uint8_t> again = Play(data, size, loop);
    FUZZ_CHECK(first == again, "the same file plays differently");
    return 0;
}
