// The idle thread: ticks until stopped, joins on Stop, honours the pause
// flag, and a Stop from inside a tick does not deadlock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sys/idle_thread.h"

using brevilon::sys::IdleThread;

namespace {

template <class Pred>
bool Eventually(Pred pred)
{
    for (int i = 0; i < 20000 && !pred(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pred();
}

TEST(IdleThread, TicksOnItsOwnThreadUntilStopped)
{
    std::atomic<int> ticks{0};
    std::atomic<bool> elsewhere{false};
    IdleThread thread;
    const auto self = std::this_thread::get_id();
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_TRUE(thread.Start([] { return 1; },
                             [&] {
                                 elsewhere = std::this_thread::get_id() != self;
                                 ++ticks;
                             }));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start([] { return 1; }, [] {}));  // one at a time
    ASSERT_TRUE(Eventually([&] { return ticks.load() >= 3; }));
    EXPECT_TRUE(elsewhere.load());
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    const int after = ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), after);
    thread.Stop();  // again: nothing

    // It can start again after a stop.
    ASSERT_TRUE(thread.Start([] { return 1; }, [&] { ++ticks; }));
    ASSERT_TRUE(Eventually([&] { return ticks.load() > after; }));
}

TEST(IdleThread, StopEndsALongWaitAtOnce)
{
    IdleThread thread;
    ASSERT_TRUE(thread.Start([] { return 3600 * 1000; }, [] {}));
    thread.Stop();  // would hang for an hour if the wait were not interrupted
    EXPECT_FALSE(thread.IsRunning());
}

TEST(IdleThread, PausedThreadCallsNothingUntilResumed)
{
    std::atomic<int> ticks{0};
    IdleThread thread;
    thread.SetPaused(true);
    ASSERT_TRUE(thread.Start([] { return 1; }, [&] { ++ticks; }));
    for (int i = 0; i < 5; ++i)
        thread.Wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), 0);
    thread.SetPaused(false);
    ASSERT_TRUE(Eventually([&] { return ticks.load() > 0; }));
}

TEST(IdleThread, StopFromATickAsksTheThreadToEnd)
{
    std::atomic<int> ticks{0};
    IdleThread thread;
    ASSERT_TRUE(thread.Start([] { return 1; },
                             [&] {
                                 ++ticks;
                                 thread.Stop();
                             }));
    ASSERT_TRUE(Eventually([&] { return !thread.IsRunning(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks.load(), 1);
    thread.Stop();  // the owner joins it
}

}  // namespace
