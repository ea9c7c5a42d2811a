#include "platform/sys/robust_mutex.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace brevilon::sys {

// The holder and its depth are kept beside the mutex, so that only the
// holder ever unlocks it: unlocking a mutex one does not hold is an error
// the thread checkers report, even where the system refuses it harmlessly.
struct RobustRecursiveMutex::Impl
{
    pthread_mutex_t mutex;
    bool valid = false;
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // levels the owner holds; written by the owner only

    LockResult Taken(int rc)
    {
        if (rc != 0 && rc != EOWNERDEAD)
            return rc == ETIMEDOUT ? LockResult::kTimedOut : LockResult::kFailed;
        if (rc == EOWNERDEAD)
        {
            // Taken over from a thread that ended holding it: made usable
            // again, held once by the caller.
            pthread_mutex_consistent(&mutex);
            depth = 0;
        }
        owner.store(std::this_thread::get_id());
        ++depth;
        return rc == 0 ? LockResult::kAcquired : LockResult::kAbandoned;
    }

    bool HeldByCaller() const { return owner.load() == std::this_thread::get_id(); }

    void Release()
    {
        if (--depth == 0)
            owner.store(std::thread::id());
        pthread_mutex_unlock(&mutex);
    }
};

RobustRecursiveMutex::RobustRecursiveMutex() : m_pImpl(std::make_unique<Impl>())
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return;
    m_pImpl->valid = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                     pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
                     pthread_mutex_init(&m_pImpl->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
}

RobustRecursiveMutex::~RobustRecursiveMutex()
{
    if (m_pImpl->valid)
        pthread_mutex_destroy(&m_pImpl->mutex);
}

bool RobustRecursiveMutex::IsValid() const
{
    return m_pImpl->valid;
}

LockResult RobustRecursiveMutex::Lock()
{
    if (!m_pImpl->valid)
        return LockResult::kFailed;
    return m_pImpl->Taken(pthread_mutex_lock(&m_pImpl->mutex));
}

LockResult RobustRecursiveMutex::LockFor(uint32_t timeoutMs)
{
    if (!m_pImpl->valid)
        return LockResult::kFailed;
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    return m_pImpl->Taken(pthread_mutex_timedlock(&m_pImpl->mutex, &deadline));
}

bool RobustRecursiveMutex::Unlock()
{
    if (!m_pImpl->valid || !m_pImpl->HeldByCaller())
        return false;
    m_pImpl->Release();
    return true;
}

bool RobustRecursiveMutex::ReleaseForDestruction()
{
    if (!m_pImpl->valid)
        return true;
    while (m_pImpl->HeldByCaller())
        m_pImpl->Release();
    const LockResult taken = m_pImpl->Taken(pthread_mutex_trylock(&m_pImpl->mutex));
    if (taken != LockResult::kAcquired && taken != LockResult::kAbandoned)
        return false;  // another thread holds it
    m_pImpl->Release();
    return true;
}

}  // namespace brevilon::sys
