// CPU time of the calling thread, for benchmarks that time one thread's work
// apart from what else the machine runs.
#pragma once

#include <time.h>

namespace brevilon::bench {

// The calling thread's CPU time in seconds.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace brevilon::bench
