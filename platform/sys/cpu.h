// Processor feature bits.
#pragma once

#include <cstdint>

namespace brevilon::sys {

// ECX and EDX of CPUID leaf 1; false when the processor cannot be asked.
bool CpuidLeaf1(uint32_t* ecx, uint32_t* edx);

}  // namespace brevilon::sys
