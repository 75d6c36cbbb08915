// The workspace arena: one reserved region that holds every value.
//
// Invariant: a block is placed so that its atoms, which start `lead` bytes into it (16 bytes of
// header and 4 per axis), begin on a 16-byte boundary. The chunk behind a block is found again from
// the same (bytes, lead) pair the block was made with, so callers free with the figures they
// allocated with. Offset 0 is never a block, so a zero reference is null. The end of the arena (or
// of the cap a test sets) is where "ws full" comes from.
#pragma once

#include "core/forward.h"

extern char* arena_base;

[[nodiscard]] inline Array* deref(Ref r) {
    return r ? reinterpret_cast<Array*>(arena_base + r) : nullptr;
}
[[nodiscard]] inline Ref ref_of(const Array* a) {
    return a ? static_cast<Ref>(reinterpret_cast<const char*>(a) - arena_base) : 0;
}

// Reserves the region (at most 2 GiB); false when the system refuses. Idempotent.
bool arena_open(uint64_t reserve_bytes);

// Caps how far the arena may grow (tests use it to reach "ws full"); 0 restores the reservation.
void arena_set_limit(uint64_t bytes);
uint64_t arena_limit();

// A block of `bytes` whose atoms start `lead` bytes in, or null when the arena is exhausted.
void* arena_allocate(uint64_t bytes, uint32_t lead);
void arena_free(void* block, uint64_t bytes, uint32_t lead);

// True when a block of `bytes` could be had now; nothing is kept.
bool arena_has_spare(uint64_t bytes);

// Bytes of the arena that the allocator has carved so far (its high-water line).
uint64_t arena_extent();
