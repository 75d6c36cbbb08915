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

namespace arena_detail {
// Small chunks come from slabs: whole pages of one 16-byte class, a free bit per chunk (see
// core/arena.cpp). The common cases, a free chunk in the word of bits the class's current slab
// looks at and a chunk given back, are inline; everything else goes through the slow paths.
constexpr uint32_t SMALL_MAX = 2048;
constexpr uint32_t SMALL_CLASSES = SMALL_MAX / 16 + 1;
constexpr uint32_t PAGE = 4096;
constexpr uint32_t SLAB_PAGES = 16;
constexpr uint32_t SLAB_WORDS = SLAB_PAGES * PAGE / 16 / 64;

struct Slab {
    uint32_t base;          // offset of the first chunk, on a page boundary
    uint32_t size;          // chunk bytes
    uint32_t magic;         // 2^32 / size rounded up: an offset in the slab times it gives the chunk
    uint32_t words;         // words of free bits in use
    uint32_t cursor;        // no free bit below this word
    int32_t next, prev;     // the class's list of slabs with free chunks (not the current one)
    bool listed;
    uint64_t free_bits[SLAB_WORDS];
};

extern Slab* slabs;
extern uint32_t* page_slab;                  // page of the arena -> slab index + 1, 0 for none
extern int32_t current_slab[SMALL_CLASSES];  // -1 for none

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
            const int32_t index = current_slab[small >> 4];
            if (index >= 0) {
                Slab& s = slabs[index];
                if (s.cursor < s.words && s.free_bits[s.cursor]) {
                    uint64_t& w = s.free_bits[s.cursor];
                    const uint32_t bit = uint32_t(__builtin_ctzll(w));
                    w &= w - 1;
                    return arena_base + s.base + (s.cursor * 64 + bit) * s.size + pad;
                }
            }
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
            const uint32_t at = uint32_t(static_cast<char*>(block) - arena_base) - pad;
            const int32_t index = int32_t(page_slab[at / PAGE]) - 1;
            Slab& s = slabs[index];
            if (index == current_slab[small >> 4] || s.listed) {
                const uint32_t i = uint32_t((uint64_t(at - s.base) * s.magic) >> 32);
                s.free_bits[i / 64] |= uint64_t(1) << (i % 64);
                if (i / 64 < s.cursor) s.cursor = i / 64;
                return;
            }
        }
    }
    free_slow(block, bytes, lead);
}

// Whether blocks of `a` and `b` bytes after a lead of `lead` bytes take small chunks of one
// size, so that a block may shrink from the one to the other where it stands and be given back
// as the smaller.
[[nodiscard]] inline bool same_small_chunk(uint64_t a, uint64_t b, uint32_t lead) {
    using namespace arena_detail;
    const uint64_t red = FAST_PATHS ? 0 : 16;   // the sanitizer's red zone behind each block
    const uint64_t pad = pad_for(lead);
    const uint64_t ca = (pad + a + red + 15) & ~uint64_t(15);
    const uint64_t cb = (pad + b + red + 15) & ~uint64_t(15);
    return ca == cb && ca <= SMALL_MAX;
}

// True when a block of `bytes` could be had now; nothing is kept.
bool arena_has_spare(uint64_t bytes);

// How far the arena may grow, and the bytes the allocator has carved so far (its high-water
// line).
namespace arena_detail {
extern uint64_t limit;
extern uint32_t top;
}  // namespace arena_detail
[[nodiscard]] inline uint64_t arena_limit() { return arena_detail::limit; }
[[nodiscard]] inline uint64_t arena_extent() { return arena_detail::top; }
