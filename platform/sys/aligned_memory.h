// Memory blocks with a chosen alignment, for the audio state that SIMD code
// reads (the effect DSPs' state blocks) and the framework's aligned blocks.
#pragma once

#include <cstddef>

namespace brevilon::sys {

// A block aligned to `alignment` (a power of two); null when the size or the
// alignment is unusable or memory runs out. Free it with AlignedFree.
void* AlignedAlloc(size_t size, size_t alignment);
// Frees a block from AlignedAlloc; null does nothing.
void AlignedFree(void* p);

}  // namespace brevilon::sys
