#include "platform/sys/idle_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace brevilon::sys {

namespace {

thread_local bool t_isIdleThread = false;

}  // namespace

bool IdleThread::IsCurrentThreadOne()
{
    return t_isIdleThread;
}

IdleThread::~IdleThread()
{
    Stop();
}

bool IdleThread::Start(std::function<int32_t()> intervalMs, std::function<void()> tick)
{
    std::unique_lock lock(m_mutex);
    if (m_thread.joinable())
        return false;
    m_stop = false;
    m_wake = false;
    m_interval = std::move(intervalMs);
    m_tick = std::move(tick);
    try
    {
        m_thread = std::thread(&IdleThread::Run, this);
    }
    catch (...)
    {
        return false;
    }
    return true;
}

void IdleThread::Stop()
{
    std::thread thread;
    {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_cv.notify_all();
        if (m_thread.get_id() == std::this_thread::get_id())
            return;  // the thread ends after this tick; the owner joins it later
        thread = std::move(m_thread);
    }
    thread.join();
}

bool IdleThread::IsRunning() const
{
    std::unique_lock lock(m_mutex);
    return m_thread.joinable() && !m_stop;
}

void IdleThread::SetPaused(bool paused)
{
    m_paused.store(paused, std::memory_order_relaxed);
}

void IdleThread::Wake()
{
    std::unique_lock lock(m_mutex);
    m_wake = true;
    m_cv.notify_all();
}

void IdleThread::Run()
{
    t_isIdleThread = true;
    // Lower this thread only: on Linux the nice value belongs to the thread.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    const int current = getpriority(PRIO_PROCESS, tid);
    setpriority(PRIO_PROCESS, tid, current + 5);

    std::unique_lock lock(m_mutex);
    for (;;)
    {
        const int32_t ms = m_interval ? m_interval() : 16;
        m_cv.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 1), [this] { return m_stop || m_wake; });
        if (m_stop)
            break;
        m_wake = false;
        if (m_paused.load(std::memory_order_relaxed))
            continue;
        lock.unlock();
        m_tick();
        m_ticks.fetch_add(1, std::memory_order_relaxed);
        lock.lock();
    }
}

}  // namespace brevilon::sys
