#include "platform/sys/robust_mutex.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>

namespace brevilon::sys {

struct RobustRecursiveMutex::Impl
{
    pthread_mutex_t mutex;
    bool valid = false;
};

namespace {

// After a lock call: an abandoned mutex is taken over and made usable again.
LockResult Taken(pthread_mutex_t* mutex, int rc)
{
    if (rc == 0)
        return LockResult::kAcquired;
    if (rc == EOWNERDEAD)
    {
        pthread_mutex_consistent(mutex);
        return LockResult::kAbandoned;
    }
    return rc == ETIMEDOUT ? LockResult::kTimedOut : LockResult::kFailed;
}

}  // namespace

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
    return Taken(&m_pImpl->mutex, pthread_mutex_lock(&m_pImpl->mutex));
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
    return Taken(&m_pImpl->mutex, pthread_mutex_timedlock(&m_pImpl->mutex, &deadline));
}

bool RobustRecursiveMutex::Unlock()
{
    return m_pImpl->valid && pthread_mutex_unlock(&m_pImpl->mutex) == 0;
}

bool RobustRecursiveMutex::ReleaseForDestruction()
{
    if (!m_pImpl->valid)
        return true;
    const LockResult taken = Taken(&m_pImpl->mutex, pthread_mutex_trylock(&m_pImpl->mutex));
    if (taken != LockResult::kAcquired && taken != LockResult::kAbandoned)
        return false;  // another thread holds it
    // The level just taken and every level the caller held before.
    while (pthread_mutex_unlock(&m_pImpl->mutex) == 0)
    {
    }
    return true;
}

}  // namespace brevilon::sys
