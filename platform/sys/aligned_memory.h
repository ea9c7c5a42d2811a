// Memory blocks with a chosen alignment, for the audio state that SIMD code
// reads (the effect DSPs' state blocks) and the framework's aligned blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brevilon::sys {

// A block aligned to `alignment` (a power of two); null when the size or the
// alignment is unusable or memory runs out. Free it with AlignedFree.
void* AlignedAlloc(size_t size, size_t alignment);
// Frees a block from AlignedAlloc; null does nothing.
void AlignedFree(void* p);

// A zeroed block, aligned to at least `alignment` (a power of two up to the
// page size), whose pages are all present when it is returned: the audio
// thread never takes a page fault on it. Blocks from 1 MiB on ask for huge
// pages, so a block of a megabyte or more comes in with a few faults instead
// of one per 4 KiB. Null when memory runs out. Free it with ResidentFree.
void* ResidentAlloc(size_t size, size_t alignment);
// Frees a block from ResidentAlloc; null does nothing.
void ResidentFree(void* p);

// Memory the system can give without swapping (MemAvailable), in bytes; -1
// when it cannot be read.
int64_t AvailableMemoryBytes();

}  // namespace brevilon::sys
