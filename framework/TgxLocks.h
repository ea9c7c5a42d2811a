// Synchronisation objects of the framework: a recursive mutex, a counting
// semaphore, a critical section and the scoped UI lock held at every GUI
// entry point.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CTgxMutex
{
public:
    CTgxMutex();
    virtual ~CTgxMutex();  // closes the mutex when the owner did not

    CTgxMutex(const CTgxMutex&) = delete;
    CTgxMutex& operator=(const CTgxMutex&) = delete;

    // Creates the mutex, not owned by anyone; a created mutex stays as it
    // is, and a closed one opens again.
    bool Create();
    // Waits without time limit. The owning thread may lock again and must
    // unlock as often. False when the mutex was never created or is closed
    // (also when it is closed while the caller waits). False as well when
    // the mutex was abandoned, that is its owner thread ended while holding
    // it: the caller then holds it all the same and unlocks it as usual.
    bool Lock();
    // Waits at most timeoutMs milliseconds; false when the time ran out,
    // otherwise as Lock.
    bool TryLockFor(uint32_t timeoutMs);
    // Releases one level; false when the caller does not own the mutex. A
    // mutex closed while held is still released by its owner, so threads
    // waiting for it go on (and are refused).
    bool Unlock();
    // True when an open mutex was closed. Threads waiting for it are
    // refused as soon as the owner releases it; nothing they wait on goes.
    bool Close();

private:
    bool Acquire(bool timed, uint32_t timeoutMs);

    struct State;
    std::unique_ptr<State> m_pState;
};

class CTgxSemaphore
{
public:
    static constexpr int kMaxCount = 0x7FFF;

    explicit CTgxSemaphore(int initialCount);
    virtual ~CTgxSemaphore();

    CTgxSemaphore(const CTgxSemaphore&) = delete;
    CTgxSemaphore& operator=(const CTgxSemaphore&) = delete;

    bool Wait();
    // Waits at most timeoutMs milliseconds; false when the time ran out.
    bool WaitFor(uint32_t timeoutMs);
    // False when the count would pass kMaxCount.
    bool Release();
    bool IsValid() const { return m_bValid; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_iCount = 0;
    bool m_bValid = false;
};

class CTgxCriticalSection
{
public:
    CTgxCriticalSection() = default;
    virtual ~CTgxCriticalSection() = default;

    CTgxCriticalSection(const CTgxCriticalSection&) = delete;
    CTgxCriticalSection& operator=(const CTgxCriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Scoped guard placed at the top of every framework entry point reached from
// the GUI side (the host's GUI thread and the editors' idle threads). It holds
// one process-wide recursive mutex, so those threads never work on windows,
// layers and images at the same time. The audio thread never takes it.
class CTgxUiLock
{
public:
    CTgxUiLock();
    virtual ~CTgxUiLock();

    CTgxUiLock(const CTgxUiLock&) = delete;
    CTgxUiLock& operator=(const CTgxUiLock&) = delete;

    // True when the calling thread holds the UI lock (for checks in tests).
    static bool IsHeldByCurrentThread();
};

// The library's one shared critical section; it lives as long as the library.
CTgxCriticalSection& TgxSharedCriticalSection();
