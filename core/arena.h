// The workspace arena: one reserved region that holds every value.
//
// Invariant: a block is placed so that its atoms, which start `lead` bytes into it (16 bytes of
// header and 4 per axis), begin on a 16-byte boundary. The chunk behind a block is found again from
// the same (bytes, lead) pair the block was made with, so callers free with the figures they
// allocated with. Offset 0 is never a block, so a zero reference is null. The end of the arena (or
// of the cap a test sets) is where "ws full" comes from.
#pragma once

#include <cstdint>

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

namespace arena_detail {
// Small chunks (up to SMALL_MAX bytes, in 16-byte classes) that are free wait on one stack of
// offsets per class, so that taking one reads the stack, not the chunk; a stack that is full
// passes chunks on to the class's list, which links them through the chunks themselves.
constexpr uint32_t SMALL_MAX = 2048;
constexpr uint32_t SMALL_CLASSES = SMALL_MAX / 16 + 1;
struct FreeStack {
    uint32_t* offsets;
    uint32_t count;
    uint32_t capacity;
};
extern FreeStack free_stacks[SMALL_CLASSES];
#if defined(__SANITIZE_ADDRESS__)
constexpr bool FAST_PATHS = false;   // every chunk is poisoned and unpoisoned on the slow paths
#else
constexpr bool FAST_PATHS = true;
#endif
[[nodiscard]] inline uint32_t pad_for(uint32_t lead) { return (16 - lead % 16) % 16; }
[[nodiscard]] void* allocate_slow(uint64_t bytes, uint32_t lead);
void free_slow(void* block, uint64_t bytes, uint32_t lead);
}  // namespace arena_detail

// A block of `bytes` whose atoms start `lead` bytes in, or null when the arena is exhausted.
[[nodiscard]] inline void* arena_allocate(uint64_t bytes, uint32_t lead) {
    using namespace arena_detail;
    if (FAST_PATHS) {
        const uint32_t pad = pad_for(lead);
        const uint64_t small = (pad + bytes + 15) & ~uint64_t(15);
        if (small <= SMALL_MAX) {
            FreeStack& s = free_stacks[small >> 4];
            if (s.count) return arena_base + s.offsets[--s.count] + pad;
        }
    }
    return allocate_slow(bytes, lead);
}

inline void arena_free(void* block, uint64_t bytes, uint32_t lead) {
    using namespace arena_detail;
    if (FAST_PATHS) {
        const uint32_t pad = pad_for(lead);
        const uint64_t small = (pad + bytes + 15) & ~uint64_t(15);
        if (small <= SMALL_MAX) {
            FreeStack& s = free_stacks[small >> 4];
            if (s.count < s.capacity) {
                s.offsets[s.count++] = uint32_t(static_cast<char*>(block) - arena_base) - pad;
                return;
            }
        }
    }
    free_slow(block, bytes, lead);
}

// True when a block of `bytes` could be had now; nothing is kept.
bool arena_has_spare(uint64_t bytes);

// Bytes of the arena that the allocator has carved so far (its high-water line).
uint64_t arena_extent();
