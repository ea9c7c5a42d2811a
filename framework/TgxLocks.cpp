#include "framework/TgxLocks.h"

#include <chrono>

struct CTgxMutex::State
{
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    int depth = 0;
};

CTgxMutex::CTgxMutex() = default;

CTgxMutex::~CTgxMutex() = default;

bool CTgxMutex::Create()
{
    // A mutex that exists is kept: replacing it would pull it away from its
    // owner and from threads waiting on it.
    if (!m_pState)
        m_pState = std::make_unique<State>();
    return true;
}

bool CTgxMutex::Lock()
{
    if (!m_pState)
        return false;
    State& s = *m_pState;
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(s.mutex);
    s.released.wait(guard, [&] { return s.depth == 0 || s.owner == me; });
    s.owner = me;
    ++s.depth;
    return true;
}

bool CTgxMutex::TryLockFor(uint32_t timeoutMs)
{
    if (!m_pState)
        return false;
    State& s = *m_pState;
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(s.mutex);
    if (!s.released.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                             [&] { return s.depth == 0 || s.owner == me; }))
        return false;
    s.owner = me;
    ++s.depth;
    return true;
}

bool CTgxMutex::Unlock()
{
    if (!m_pState)
        return false;
    State& s = *m_pState;
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.depth == 0 || s.owner != std::this_thread::get_id())
        return false;
    if (--s.depth == 0)
    {
        s.owner = std::thread::id();
        s.released.notify_one();
    }
    return true;
}

bool CTgxMutex::Close()
{
    if (!m_pState)
        return false;
    m_pState.reset();
    return true;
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
