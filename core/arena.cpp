// The workspace arena: size classes for small blocks, two-level segregated fit for large ones.
//
// Small chunks (up to SMALL_MAX bytes) have no header: their size follows from the block's own
// figures. They are carved from slabs, whole pages of one 16-byte class with a free bit per chunk
// (kept outside the arena, as is the map from pages to slabs). A class takes chunks from its
// current slab, lowest address first, and moves on to another slab of the class with free chunks
// only when that one is used up; so chunks are reused in address order within a few pages,
// whatever order they were freed in, and a run of small values never scatters over the arena.
// Large chunks carry a 32-byte header (size, size of the chunk below, state, free-list links)
// and coalesce with free neighbours; the arena never holds a free chunk that touches the top,
// which simply moves down. Large free spans give their pages back to the system.
//
// In sanitizer builds every byte outside a live block is poisoned: free chunks, headers, padding
// and a red zone behind each block. The allocator unpoisons what it reads for the moment it reads.
#include "core/arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELL_ASAN 1
#else
#define VELL_ASAN 0
#endif

char* arena_base = nullptr;

namespace arena_detail {
Slab* slabs = nullptr;
uint32_t* page_slab = nullptr;
int32_t current_slab[SMALL_CLASSES];
constexpr uint32_t HEAP_START = 64;   // offsets below this are never blocks
uint64_t limit = 0;
uint32_t top = HEAP_START;
}  // namespace arena_detail

namespace {

constexpr uint64_t MAX_RESERVE = uint64_t(1) << 31;
using arena_detail::HEAP_START;
using arena_detail::PAGE;
using arena_detail::pad_for;
using arena_detail::page_slab;
using arena_detail::Slab;
using arena_detail::slabs;
using arena_detail::SLAB_PAGES;
using arena_detail::SMALL_CLASSES;
using arena_detail::SMALL_MAX;
using arena_detail::current_slab;
constexpr uint32_t HEADER = 32;
constexpr uint32_t RED_ZONE = VELL_ASAN ? 16 : 0;
constexpr uint64_t COMMIT_STEP = uint64_t(2) << 20;
constexpr uint32_t RELEASE_AT = uint32_t(256) << 20;  // smaller free spans stay for reuse
constexpr int SL_BITS = 3;
constexpr int SL_COUNT = 1 << SL_BITS;
constexpr int FL_COUNT = 32;
constexpr uint32_t MIN_LARGE = 128;            // smallest remainder worth splitting off

enum ChunkState : uint32_t { USED = 0, FREE = 1 };

struct Header {
    uint32_t size;
    uint32_t prev_size;   // 0 for the first chunk
    uint32_t state;
    uint32_t next_free;
    uint32_t prev_free;
    uint32_t unused[3];
};
static_assert(sizeof(Header) == HEADER);

uint64_t reserved = 0;
using arena_detail::limit;       // how far the arena may grow
uint64_t committed = 0;
using arena_detail::top;         // first offset not carved
uint32_t top_prev_size = 0;      // size of the chunk just below the top
uint32_t fl_bitmap = 0;
uint32_t sl_bitmap[FL_COUNT];
uint32_t heads[FL_COUNT][SL_COUNT];
uint32_t slab_count = 0;
uint32_t slab_capacity = 0;
int32_t listed_slabs[SMALL_CLASSES];     // head of the class's list, -1 for none
uint32_t slabs_made[SMALL_CLASSES];

inline void poison(uint32_t off, uint64_t n) {
#if VELL_ASAN
    ASAN_POISON_MEMORY_REGION(arena_base + off, n);
#else
    (void)off, (void)n;
#endif
}
inline void unpoison(uint32_t off, uint64_t n) {
#if VELL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(arena_base + off, n);
#else
    (void)off, (void)n;
#endif
}

Header read_header(uint32_t at) {
    Header h;
    unpoison(at, HEADER);
    std::memcpy(&h, arena_base + at, HEADER);
    poison(at, HEADER);
    return h;
}
void write_header(uint32_t at, const Header& h) {
    unpoison(at, HEADER);
    std::memcpy(arena_base + at, &h, HEADER);
    poison(at, HEADER);
}

inline uint64_t round16(uint64_t n) { return (n + 15) & ~uint64_t(15); }

bool commit_to(uint64_t end) {
    if (end > limit) return false;
    if (end <= committed) return true;
    uint64_t want = (end + COMMIT_STEP - 1) / COMMIT_STEP * COMMIT_STEP;
    if (want > reserved) want = reserved;
    if (mprotect(arena_base + committed, want - committed, PROT_READ | PROT_WRITE) != 0) return false;
    committed = want;
    return true;
}

void mapping(uint32_t size, int& fl, int& sl) {
    fl = 31 - std::countl_zero(size);
    sl = int(size >> (fl - SL_BITS)) - SL_COUNT;
}

void insert_free(uint32_t at, Header& h) {
    int fl, sl;
    mapping(h.size, fl, sl);
    h.state = FREE;
    h.prev_free = 0;
    h.next_free = heads[fl][sl];
    if (h.next_free) {
        Header n = read_header(h.next_free);
        n.prev_free = at;
        write_header(h.next_free, n);
    }
    heads[fl][sl] = at;
    fl_bitmap |= 1u << fl;
    sl_bitmap[fl] |= 1u << sl;
    write_header(at, h);
}

void remove_free(const Header& h) {
    int fl, sl;
    mapping(h.size, fl, sl);
    if (h.prev_free) {
        Header p = read_header(h.prev_free);
        p.next_free = h.next_free;
        write_header(h.prev_free, p);
    } else {
        heads[fl][sl] = h.next_free;
        if (!h.next_free) {
            sl_bitmap[fl] &= ~(1u << sl);
            if (!sl_bitmap[fl]) fl_bitmap &= ~(1u << fl);
        }
    }
    if (h.next_free) {
        Header n = read_header(h.next_free);
        n.prev_free = h.prev_free;
        write_header(h.next_free, n);
    }
}

// Sets the prev_size of whatever lies just above the chunk at `at` of `size` bytes.
void link_above(uint32_t at, uint32_t size) {
    uint32_t above = at + size;
    if (above >= top) {
        top_prev_size = size;
        return;
    }
    Header n = read_header(above);
    n.prev_size = size;
    write_header(above, n);
}

uint32_t find_free(uint32_t size) {
    uint32_t rounded = size + (uint32_t(1) << (31 - std::countl_zero(size) - SL_BITS)) - 1;
    if (rounded < size) return 0;
    int fl, sl;
    mapping(rounded, fl, sl);
    if (fl >= FL_COUNT) return 0;
    uint32_t sl_map = sl_bitmap[fl] & (~0u << sl);
    if (!sl_map) {
        uint32_t fl_map = fl + 1 < FL_COUNT ? fl_bitmap & (~0u << (fl + 1)) : 0;
        if (!fl_map) return 0;
        fl = std::countr_zero(fl_map);
        sl_map = sl_bitmap[fl];
    }
    sl = std::countr_zero(sl_map);
    return heads[fl][sl];
}

void release_pages(uint32_t at, uint32_t size) {
    const int64_t page = sysconf(_SC_PAGESIZE);
    uint64_t from = (uint64_t(at) + HEADER + uint64_t(page) - 1) / uint64_t(page) * uint64_t(page);
    uint64_t to = (uint64_t(at) + size) / uint64_t(page) * uint64_t(page);
    if (to > from) madvise(arena_base + from, to - from, MADV_DONTNEED);
}

// A used large chunk of at least `size` bytes; 0 when the arena is exhausted.
uint32_t large_allocate(uint32_t size) {
    uint32_t at = find_free(size);
    if (at) {
        Header h = read_header(at);
        remove_free(h);
        if (h.size - size >= MIN_LARGE) {
            Header rest{};
            rest.size = h.size - size;
            rest.prev_size = size;
            h.size = size;
            insert_free(at + size, rest);
            link_above(at + size, rest.size);
        }
        h.state = USED;
        write_header(at, h);
        return at;
    }
    if (uint64_t(top) + size > limit || !commit_to(uint64_t(top) + size)) return 0;
    at = top;
    Header h{};
    h.size = size;
    h.prev_size = top_prev_size;
    h.state = USED;
    top += size;
    top_prev_size = size;
    write_header(at, h);
    return at;
}

void large_free(uint32_t at) {
    Header h = read_header(at);
    poison(at + HEADER, h.size - HEADER);
    uint32_t above = at + h.size;
    if (above < top) {
        Header n = read_header(above);
        if (n.state == FREE) {
            remove_free(n);
            h.size += n.size;
        }
    }
    if (h.prev_size) {
        uint32_t below = at - h.prev_size;
        Header p = read_header(below);
        if (p.state == FREE) {
            remove_free(p);
            p.size += h.size;
            at = below;
            h = p;
        }
    }
    if (at + h.size >= top) {
        top = at;
        top_prev_size = h.prev_size;
        if (h.size >= RELEASE_AT) release_pages(at, h.size);
        return;
    }
    insert_free(at, h);
    link_above(at, h.size);
    if (h.size >= RELEASE_AT) release_pages(at, h.size);
}

void unlist(Slab& s, int32_t index, uint32_t c) {
    if (s.prev >= 0) slabs[s.prev].next = s.next; else listed_slabs[c] = s.next;
    if (s.next >= 0) slabs[s.next].prev = s.prev;
    s.listed = false;
    (void)index;
}

void list(Slab& s, int32_t index, uint32_t c) {
    s.prev = -1;
    s.next = listed_slabs[c];
    if (s.next >= 0) slabs[s.next].prev = index;
    listed_slabs[c] = index;
    s.listed = true;
}

// A new slab for class c: its first is a page or the pages of 32 chunks, the later ones 16
// pages; every chunk free. -1 when the arena is exhausted.
int32_t new_slab(uint32_t c) {
    const uint32_t size = c * 16;
    uint32_t pages = slabs_made[c] ? SLAB_PAGES : (size * 32 + PAGE - 1) / PAGE;
    if (pages > SLAB_PAGES) pages = SLAB_PAGES;
    if (slab_count == slab_capacity) {
        const uint32_t capacity = slab_capacity ? 2 * slab_capacity : 64;
        auto* grown = static_cast<Slab*>(std::realloc(slabs, sizeof(Slab) * size_t(capacity)));
        if (!grown) return -1;
        slabs = grown;
        slab_capacity = capacity;
    }
    // One page more than the slab, so that whole pages of it are the slab's alone.
    const uint32_t chunk = large_allocate(uint32_t(round16(HEADER + (pages + 1) * PAGE)));
    if (!chunk) return -1;
    const uint32_t base = (chunk + HEADER + PAGE - 1) / PAGE * PAGE;
    const int32_t index = int32_t(slab_count++);
    Slab& s = slabs[index];
    s.base = base;
    s.size = size;
    s.magic = uint32_t((uint64_t(1) << 32) / size + 1);
    const uint32_t chunks = pages * PAGE / size;
    s.words = (chunks + 63) / 64;
    s.cursor = 0;
    s.next = s.prev = -1;
    s.listed = false;
    std::memset(s.free_bits, 0, sizeof s.free_bits);
    for (uint32_t w = 0; w < s.words; ++w) s.free_bits[w] = ~uint64_t(0);
    if (chunks % 64) s.free_bits[s.words - 1] = (uint64_t(1) << (chunks % 64)) - 1;
    for (uint32_t p = 0; p < pages; ++p) page_slab[base / PAGE + p] = uint32_t(index) + 1;
    ++slabs_made[c];
    return index;
}

// The lowest free chunk of the slab, 0 when it has none.
inline uint32_t take_chunk(Slab& s) {
    while (s.cursor < s.words && s.free_bits[s.cursor] == 0) ++s.cursor;
    if (s.cursor == s.words) return 0;
    uint64_t& w = s.free_bits[s.cursor];
    const uint32_t bit = uint32_t(std::countr_zero(w));
    w &= w - 1;
    return s.base + (s.cursor * 64 + bit) * s.size;
}

// A small chunk of class c (c × 16 bytes): from the current slab, else from a slab of the class
// with free chunks, else from a new slab.
uint32_t small_allocate(uint32_t c) {
    if (current_slab[c] >= 0)
        if (const uint32_t at = take_chunk(slabs[current_slab[c]])) return at;
    int32_t index = listed_slabs[c];
    if (index >= 0) {
        unlist(slabs[index], index, c);
    } else {
        index = new_slab(c);
        if (index < 0) return 0;
    }
    current_slab[c] = index;
    return take_chunk(slabs[index]);
}

void small_free_chunk(uint32_t at, uint32_t c) {
    poison(at, c * 16);
    const int32_t index = int32_t(page_slab[at / PAGE]) - 1;
    Slab& s = slabs[index];
    const uint32_t i = uint32_t((uint64_t(at - s.base) * s.magic) >> 32);
    s.free_bits[i / 64] |= uint64_t(1) << (i % 64);
    if (i / 64 < s.cursor) s.cursor = i / 64;
    if (index != current_slab[c] && !s.listed) list(s, index, c);
}

}  // namespace

bool arena_open(uint64_t reserve_bytes) {
    if (arena_base) return true;
    if (reserve_bytes > MAX_RESERVE || reserve_bytes == 0) reserve_bytes = MAX_RESERVE;
    void* p = mmap(nullptr, reserve_bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED) return false;
    void* pages = mmap(nullptr, reserve_bytes / PAGE * 4, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) {
        munmap(p, reserve_bytes);
        return false;
    }
    page_slab = static_cast<uint32_t*>(pages);
    for (uint32_t c = 0; c < SMALL_CLASSES; ++c) current_slab[c] = listed_slabs[c] = -1;
    arena_base = static_cast<char*>(p);
    reserved = limit = reserve_bytes;
    committed = 0;
    if (!commit_to(COMMIT_STEP)) return false;
    poison(0, committed);
    return true;
}

void arena_set_limit(uint64_t bytes) {
    limit = bytes == 0 || bytes > reserved ? reserved : bytes;
}

void* arena_detail::allocate_slow(uint64_t bytes, uint32_t lead) {
    uint32_t pad = pad_for(lead);
    uint64_t small = round16(pad + bytes + RED_ZONE);
    uint32_t at;
    uint32_t block;
    if (small <= SMALL_MAX) {
        at = small_allocate(uint32_t(small / 16));
        if (!at) return nullptr;
        block = at + pad;
    } else {
        uint64_t size = round16(HEADER + pad + bytes + RED_ZONE);
        if (size >= MAX_RESERVE) return nullptr;
        at = large_allocate(uint32_t(size));
        if (!at) return nullptr;
        block = at + HEADER + pad;
    }
    unpoison(block, bytes);
    return arena_base + block;
}

void arena_detail::free_slow(void* p, uint64_t bytes, uint32_t lead) {
    uint32_t pad = pad_for(lead);
    uint32_t block = uint32_t(static_cast<char*>(p) - arena_base);
    uint64_t small = round16(pad + bytes + RED_ZONE);
    if (small <= SMALL_MAX) {
        small_free_chunk(block - pad, uint32_t(small / 16));
    } else {
        large_free(block - pad - HEADER);
    }
}

bool arena_has_spare(uint64_t bytes) {
    void* p = arena_allocate(bytes, 16);
    if (!p) return false;
    arena_free(p, bytes, 16);
    return true;
}
