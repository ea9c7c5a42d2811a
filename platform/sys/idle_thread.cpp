/*
 * Runs each IdleThread's worker loop on its own std::thread. The loop waits on a condition
 * variable for the interval or a wake, then calls the tick outside the lock. Every started thread
 * is linked into a process-wide doubly linked list guarded by g_listMutex, so StopAll can reach
 * them all. Start enlists only after the thread exists, and Stop delists before ending it. Locks
 * are always taken list first, then a thread's own mutex.
 */
#include "platform/sys/idle_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <type_traits>
#include <vector>

namespace brevilon::sys {

namespace {

// Set only by Run, so IsCurrentThreadOne is true only on worker threads.
thread_local bool t_isIdleThread = false;

// The running threads. Nothing here has a destructor, so the list outlives
// every static object of the library, whatever the order of their ends.
static_assert(std::is_trivially_destructible_v<std::mutex>);
std::mutex g_listMutex;
IdleThread* g_first = nullptr;
std::atomic<bool> g_stoppedForGood{false};

}  // namespace

bool IdleThread::IsCurrentThreadOne()
{
    return t_isIdleThread;
}

void IdleThread::Enlist()
{
    std::lock_guard lock(g_listMutex);
    if (m_bEnlisted)
        return;
    m_pPrevious = nullptr;
    m_pNext = g_first;
    if (g_first)
        g_first->m_pPrevious = this;
    g_first = this;
    m_bEnlisted = true;
}

void IdleThread::Delist()
{
    std::lock_guard lock(g_listMutex);
    if (!m_bEnlisted)
        return;
    (m_pPrevious ? m_pPrevious->m_pNext : g_first) = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrevious = m_pPrevious;
    m_pNext = m_pPrevious = nullptr;
    m_bEnlisted = false;
}

void IdleThread::StopAll(bool wait)
{
    g_stoppedForGood.store(true);
    std::vector<std::thread> threads;
    {
        std::lock_guard list(g_listMutex);
        for (IdleThread* t = g_first; t; t = t->m_pNext)
        {
            std::unique_lock lock(t->m_mutex);
            t->m_stop = true;
            t->m_cv.notify_all();
            // Threads are joined only after the list lock is released, so a tick that calls Stop
            // (and so Delist) cannot deadlock. The moved-out m_thread is no longer joinable, so a
            // later Stop on it only delists.
            if (wait && t->m_thread.joinable() && t->m_thread.get_id() != std::this_thread::get_id())
                threads.push_back(std::move(t->m_thread));
        }
    }
    for (std::thread& thread : threads)
        thread.join();
}

bool IdleThread::IsStoppedForGood()
{
    return g_stoppedForGood.load();
}

IdleThread::~IdleThread()
{
    Stop();
}

bool IdleThread::Start(std::function<int32_t()> intervalMs, std::function<void()> tick)
{
    std::unique_lock lock(m_mutex);
    if (m_thread.joinable() || g_stoppedForGood.load())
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
    // Releasing m_mutex before Enlist keeps the list-then-thread lock order that StopAll uses.
    lock.unlock();
    Enlist();
    return true;
}

void IdleThread::Stop()
{
    Delist();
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
        // With no interval function the wait is 16 ms; zero or negative intervals become 1 ms.
        const int32_t ms = m_interval ? m_interval() : 16;
        m_cv.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 1), [this] { return m_stop || m_wake; });
        if (m_stop || g_stoppedForGood.load(std::memory_order_relaxed))
            break;
        m_wake = false;
        // A wake while paused is consumed without a tick.
        if (m_paused.load(std::memory_order_relaxed))
            continue;
        // The tick runs unlocked so Stop, Wake and IsRunning from other threads need not wait for
        // it.
        lock.unlock();
        m_tick();
        m_ticks.fetch_add(1, std::memory_order_relaxed);
        lock.lock();
    }
}

}  // namespace brevilon::sys
