// Playing a loaded track must not allocate: the player runs on the audio thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "framework/TgxSeqPlayer.h"
#include "tests/framework/smf_builder.h"

// The address sanitizer brings its own allocator, which a replaced operator
// new would bypass; the count is taken in the other builds. GCC tells of the
// sanitizer by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVILON_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BREVILON_ADDRESS_SANITIZER 1
#endif

#if !defined(BREVILON_ADDRESS_SANITIZER)

namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
}  // namespace

void* operator new(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using brevilon::test::Bytes;
using brevilon::test::SmfBuilder;

class Sink : public CTgxSeqPlayerListener
{
public:
    int count = 0;
    bool OnSeqPlayerMidi(const uint8_t*, int32_t, int32_t) override
    {
        ++count;
        return true;
    }
};

TEST(SeqPlayerRealtime, PlayingDoesNotAllocate)
{
    SmfBuilder smf;
    smf.Name("Loop").Tempo(0, 400000).Event(0, {0xC0, 0x01});
    for (int i = 0; i < 64; ++i)
        smf.Event(30, {0x90, static_cast<uint8_t>(40 + i % 24), 0x64}).Event(30, {0x80, static_cast<uint8_t>(40 + i % 24), 0});
    smf.SysEx(0, {0x41, 0xF7}).End(10);
    const Bytes file = smf.File();

    Sink sink;
    CTgxSeqPlayer player;
    player.SetListener(&sink);
    player.SetLoop(true);
    ASSERT_TRUE(player.LoadFromMemory(file.data(), file.size()));

    t_allocations = 0;
    t_counting = true;
    player.SetSampleRate(48000.0f);
    player.SetTempoMode(1);
    player.Start();
    for (int block = 0; block < 2000; ++block)
    {
        player.SetHostTempo(100.0f + static_cast<float>(block % 50));
        player.Process(256);
    }
    player.SetTempoMode(0);
    player.Advance(5000);
    player.Stop(true);
    player.Start();
    player.SetLoop(false);
    player.Process(1 << 22);
    t_counting = false;

    EXPECT_EQ(t_allocations, 0);
    EXPECT_GT(sink.count, 500);
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace

#endif
