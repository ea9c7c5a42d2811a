#include "framework/TgxLocks.h"

#include <atomic>
#include <chrono>

#include "platform/sys/robust_mutex.h"

// The mutex lives until the object goes, so a thread waiting for it while
// it is closed never wakes up in freed memory; Close only marks it closed.
// It is a robust mutex: a thread that ends while owning it leaves it to the
// next one to lock it (as an abandoned mutex, reported as false).
struct CTgxMutex::State
{
    brevilon::sys::RobustRecursiveMutex mutex;
    std::atomic<bool> open{true};
    std::atomic<int> waiting{0};
};

CTgxMutex::CTgxMutex() = default;

CTgxMutex::~CTgxMutex()
{
    // A mutex another thread still holds or waits for keeps its memory:
    // that thread's robust list or its wait still refers to it.
    if (m_pState && (m_pState->waiting.load() > 0 || !m_pState->mutex.ReleaseForDestruction()))
        (void)m_pState.release();
}

bool CTgxMutex::Create()
{
    // A mutex that exists is kept: replacing it would pull it away from its
    // owner and from threads waiting on it.
    if (m_pState)
    {
        m_pState->open.store(true);
        return true;
    }
    auto state = std::make_unique<State>();
    if (!state->mutex.IsValid())
        return false;
    m_pState = std::move(state);
    return true;
}

bool CTgxMutex::Acquire(bool timed, uint32_t timeoutMs)
{
    State* const s = m_pState.get();
    if (!s || !s->open.load())
        return false;
    s->waiting.fetch_add(1);
    const brevilon::sys::LockResult taken = timed ? s->mutex.LockFor(timeoutMs) : s->mutex.Lock();
    s->waiting.fetch_sub(1);
    if (taken != brevilon::sys::LockResult::kAcquired && taken != brevilon::sys::LockResult::kAbandoned)
        return false;
    if (!s->open.load())
    {
        s->mutex.Unlock();  // closed while this thread waited
        return false;
    }
    return taken == brevilon::sys::LockResult::kAcquired;
}

bool CTgxMutex::Lock()
{
    return Acquire(false, 0);
}

bool CTgxMutex::TryLockFor(uint32_t timeoutMs)
{
    return Acquire(true, timeoutMs);
}

bool CTgxMutex::Unlock()
{
    return m_pState && m_pState->mutex.Unlock();
}

bool CTgxMutex::Close()
{
    return m_pState && m_pState->open.exchange(false);
}

CTgxSemaphore::CTgxSemaphore(int initialCount)
{
    if (initialCount >= 0 && initialCount <= kMaxCount)
    {
        m_iCount = initialCount;
        m_bValid = true;
    }
}

CTgxSemaphore::~CTgxSemaphore() = default;

bool CTgxSemaphore::Wait()
{
    if (!m_bValid)
        return false;
    std::unique_lock<std::mutex> guard(m_mutex);
    m_cv.wait(guard, [&] { return m_iCount > 0; });
    --m_iCount;
    return true;
}

bool CTgxSemaphore::WaitFor(uint32_t timeoutMs)
{
    if (!m_bValid)
        return false;
    std::unique_lock<std::mutex> guard(m_mutex);
    if (!m_cv.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_iCount > 0; }))
        return false;
    --m_iCount;
    return true;
}

bool CTgxSemaphore::Release()
{
    if (!m_bValid)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_iCount >= kMaxCount)
            return false;
        ++m_iCount;
    }
    m_cv.notify_one();
    return true;
}

namespace {

std::recursive_mutex& UiMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

thread_local int t_uiDepth = 0;

}  // namespace

CTgxUiLock::CTgxUiLock()
{
    UiMutex().lock();
    ++t_uiDepth;
}

CTgxUiLock::~CTgxUiLock()
{
    --t_uiDepth;
    UiMutex().unlock();
}

bool CTgxUiLock::IsHeldByCurrentThread()
{
    return t_uiDepth > 0;
}

CTgxCriticalSection& TgxSharedCriticalSection()
{
    static CTgxCriticalSection section;
    return section;
}
