/*
 * Reads the ECX and EDX feature words of CPUID leaf 1 on x86 builds.
 */
#include "platform/sys/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace brevilon::sys {

bool CpuidLeaf1(uint32_t* ecx, uint32_t* edx)
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    *ecx = c;
    *edx = d;
    return true;
#else
    (void)ecx;
    (void)edx;
    // Other architectures cannot be asked, so the outputs stay untouched.
    return false;
#endif
}

}  // namespace brevilon::sys
