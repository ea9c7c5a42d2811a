// A background thread that calls a function at a steady interval until it is
// stopped: the editors' idle thread. It runs at a lowered priority (nice +5),
// can be paused without ending, and Stop both ends and joins it. Stop from
// the thread itself only asks it to end (it cannot join itself).
//
// At process exit the library's static objects are destroyed while the
// threads of editors the host never closed may still be ticking: StopAll
// ends every running thread first (the framework calls it from its exit
// handler); after it no thread ticks or starts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace brevilon::sys {

class IdleThread
{
public:
    IdleThread() = default;
    ~IdleThread();  // stops and joins

    IdleThread(const IdleThread&) = delete;
    IdleThread& operator=(const IdleThread&) = delete;

    // Starts the thread: it waits `intervalMs()` (read anew before every
    // wait), then calls tick, until Stop. False when it runs already or the
    // thread cannot be made.
    bool Start(std::function<int32_t()> intervalMs, std::function<void()> tick);
    // Ends the thread and waits for it (without a time limit). Nothing when it
    // does not run. Called on the thread itself it only asks it to end.
    void Stop();
    bool IsRunning() const;
    // While paused the thread keeps waiting and calls nothing.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused.load(std::memory_order_relaxed); }
    // Wakes the thread at once for one tick (unless paused).
    void Wake();
    // Ticks run so far, for tests.
    uint64_t TickCount() const { return m_ticks.load(std::memory_order_relaxed); }
    // Whether the calling thread is one of these threads.
    static bool IsCurrentThreadOne();

    // Ends every running thread of the process, for good: no thread ticks
    // again and none starts from now on. wait: joins them too (a tick under
    // way finishes first); without it they are only asked to end, for a
    // caller that holds what their ticks wait for.
    static void StopAll(bool wait);
    static bool IsStoppedForGood();

private:
    void Run();
    // The process's running threads (a list that is never destroyed).
    void Enlist();
    void Delist();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
    bool m_stop = false;
    bool m_wake = false;
    std::atomic<bool> m_paused{false};
    std::atomic<uint64_t> m_ticks{0};
    std::function<int32_t()> m_interval;
    std::function<void()> m_tick;
    IdleThread* m_pNext = nullptr;  // in the list of running threads
    IdleThread* m_pPrevious = nullptr;
    bool m_bEnlisted = false;
};

}  // namespace brevilon::sys
