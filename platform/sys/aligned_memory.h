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
// Frees a block from ResidentAlloc or ReserveResident; null does nothing.
void ResidentFree(void* p);

// A zeroed block of head + body bytes whose head (at most a page less a few
// words) is present at once and whose body, which starts on a page boundary
// (on a huge-page boundary from 1 MiB on), is only reserved: it costs no
// memory until CommitResidentBody brings its pages in. Null when the sizes
// are unusable or the address space runs out. Free it with ResidentFree.
void* ReserveResident(size_t head, size_t body);
// Brings in every page of the body of a block from ReserveResident, zeroed,
// so that nothing that runs on it later takes a page fault; done once, later
// calls return at once. False when the pages could not be brought in.
bool CommitResidentBody(void* block);
// Gives the body's pages of a block from ReserveResident back to the system:
// the body reads as zero again and costs nothing until the next commit. Not
// while anything may still use it.
void DecommitResidentBody(void* block);
// Whether the body of a block from ReserveResident is committed (a block
// from ResidentAlloc always is).
bool IsResidentBodyCommitted(const void* block);

// Memory the system can give without swapping (MemAvailable), in bytes; -1
// when it cannot be read.
int64_t AvailableMemoryBytes();

}  // namespace brevilon::sys
