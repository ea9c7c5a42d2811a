// The processor's floating-point mode around an audio block: flush-to-zero
// and denormals-are-zero on for the block, the caller's mode restored after.
#pragma once

#include <xmmintrin.h>

namespace brevilon::sys {

class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | kFtz | kDaz); }
    ~ScopedFlushDenormals() { _mm_setcsr(m_saved); }
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

    static constexpr unsigned kFtz = 0x8000;  // flush-to-zero
    static constexpr unsigned kDaz = 0x0040;  // denormals-are-zero

private:
    unsigned m_saved;
};

}  // namespace brevilon::sys
