// A recursive mutex that outlives the thread holding it: when that thread
// ends without unlocking, the next thread to lock the mutex acquires it and
// is told that it was abandoned (what it guarded may be half changed).
#pragma once

#include <cstdint>
#include <memory>

namespace brevilon::sys {

enum class LockResult
{
    kAcquired,
    kAbandoned,  // acquired from a thread that ended while holding it
    kTimedOut,
    kFailed,
};

class RobustRecursiveMutex
{
public:
    RobustRecursiveMutex();
    // Must not be held by another thread: see ReleaseForDestruction.
    ~RobustRecursiveMutex();

    RobustRecursiveMutex(const RobustRecursiveMutex&) = delete;
    RobustRecursiveMutex& operator=(const RobustRecursiveMutex&) = delete;

    // False when the system could not make the mutex.
    bool IsValid() const;
    // Waits without time limit. The owning thread may lock again and must
    // unlock as often.
    LockResult Lock();
    LockResult LockFor(uint32_t timeoutMs);
    // Releases one level; false when the caller does not hold the mutex.
    bool Unlock();
    // Lets go of every level the calling thread holds and tells whether the
    // mutex is now held by no thread, so that it may be destroyed. False
    // while another thread holds it: the system keeps track of that holder's
    // mutexes in their own memory, which must then stay.
    bool ReleaseForDestruction();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace brevilon::sys
