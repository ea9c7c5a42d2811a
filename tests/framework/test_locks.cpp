#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "framework/TgxLocks.h"

namespace {

TEST(TgxMutex, IsRecursiveAndOwnedUntilFullyUnlocked)
{
    CTgxMutex mutex;
    EXPECT_FALSE(mutex.Lock());    // not created yet
    EXPECT_FALSE(mutex.Unlock());
    EXPECT_FALSE(mutex.Close());
    ASSERT_TRUE(mutex.Create());
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Create());  // creating again keeps the mutex and its owner

    // Still owned after one unlock: another thread cannot take it, nor unlock it.
    auto other = std::async(std::launch::async, [&] {
        const bool unlocked = mutex.Unlock();
        const bool locked = mutex.TryLockFor(50);
        return std::make_pair(unlocked, locked);
    });
    auto [unlocked, locked] = other.get();
    EXPECT_FALSE(unlocked);
    EXPECT_FALSE(locked);

    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());  // nothing left to release
    auto after = std::async(std::launch::async, [&] {
        const bool ok = mutex.TryLockFor(1000);
        if (ok)
            mutex.Unlock();
        return ok;
    });
    EXPECT_TRUE(after.get());
    EXPECT_TRUE(mutex.Close());
    EXPECT_FALSE(mutex.Close());
    EXPECT_FALSE(mutex.Lock());
}

TEST(TgxMutex, AnAbandonedMutexIsAcquiredButReportedAsFalse)
{
    CTgxMutex mutex;
    ASSERT_TRUE(mutex.Create());
    std::thread([&] {
        mutex.Lock();
        mutex.Lock();  // ends holding two levels
    }).join();
    EXPECT_FALSE(mutex.Lock());  // taken over all the same, as one level

    auto other = std::async(std::launch::async, [&] { return mutex.TryLockFor(20); });
    EXPECT_FALSE(other.get());
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());
    auto after = std::async(std::launch::async, [&] {
        const bool ok = mutex.Lock();
        if (ok)
            mutex.Unlock();
        return ok;
    });
    EXPECT_TRUE(after.get());  // and it serves as before
    EXPECT_TRUE(mutex.Close());
}

TEST(TgxMutex, CloseRefusesWaitersInsteadOfPullingTheMutexAway)
{
    CTgxMutex mutex;
    ASSERT_TRUE(mutex.Create());
    ASSERT_TRUE(mutex.Lock());
    std::atomic<int> started{0};
    std::vector<std::future<bool>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::async(std::launch::async, [&] {
            ++started;
            return mutex.Lock();
        }));
    while (started.load() < 3)
        std::this_thread::yield();
    // Most likely waiting by now; a waiter that comes late is refused as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto closer = std::async(std::launch::async, [&] { return mutex.Close(); });
    EXPECT_TRUE(closer.get());
    EXPECT_TRUE(mutex.Unlock());  // the owner still lets go
    for (auto& waiter : waiters)
        EXPECT_FALSE(waiter.get());
    EXPECT_FALSE(mutex.Lock());
    EXPECT_FALSE(mutex.Unlock());

    // Created again, it serves as a new one; destroyed while its owner holds
    // it, it goes.
    EXPECT_TRUE(mutex.Create());
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock());
    auto held = std::async(std::launch::async, [&] { return mutex.TryLockFor(20); });
    EXPECT_FALSE(held.get());
    auto owned = std::make_unique<CTgxMutex>();
    ASSERT_TRUE(owned->Create());
    ASSERT_TRUE(owned->Lock());
    owned.reset();
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
}

TEST(TgxSemaphore, CountsBlocksAndHasACeiling)
{
    CTgxSemaphore sem(1);
    ASSERT_TRUE(sem.IsValid());
    EXPECT_TRUE(sem.Wait());  // the first wait returns at once

    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        if (sem.WaitFor(5000))
            passed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(passed.load());  // blocked until the release
    EXPECT_TRUE(sem.Release());
    waiter.join();
    EXPECT_TRUE(passed.load());
    EXPECT_FALSE(sem.WaitFor(20));  // timed wait runs out

    CTgxSemaphore full(CTgxSemaphore::kMaxCount - 1);
    EXPECT_TRUE(full.Release());
    EXPECT_FALSE(full.Release());  // 32767 is the ceiling

    CTgxSemaphore bad(-1);
    EXPECT_FALSE(bad.IsValid());
    EXPECT_FALSE(bad.Wait());
    EXPECT_FALSE(bad.Release());
}

TEST(TgxUiLock, SerialisesGuiThreads)
{
    EXPECT_FALSE(CTgxUiLock::IsHeldByCurrentThread());
    std::atomic<bool> otherInside{false};
    std::thread other;
    {
        CTgxUiLock outer;
        CTgxUiLock nested;  // recursive on one thread
        EXPECT_TRUE(CTgxUiLock::IsHeldByCurrentThread());
        other = std::thread([&] {
            CTgxUiLock lock;
            otherInside = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherInside.load());
    }
    other.join();
    EXPECT_TRUE(otherInside.load());
    EXPECT_FALSE(CTgxUiLock::IsHeldByCurrentThread());
}

}  // namespace
