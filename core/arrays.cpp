// Arrays: block sizes, allocation through the arena, deep use counts and copies.
//
// Invariant: every walk over contents goes through for_each_child, and the deep walks go through
// a DeepWalk, so nesting depth is bounded only by the workspace.
#include "core/arrays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/workstack.h"

int64_t bytes_in_use = 0;
int64_t bytes_peak = 0;
int64_t bytes_allocated = 0;
uint32_t owner_changes = 0;

uint32_t bytes_per_atom(uint32_t type) {
    uint32_t n = atom_size(type);
    if (n == 0) {
        signal_error(ERR_SYSTEM);
        char line[40];
        std::snprintf(line, sizeof line, "bp: 0x%x", type);
        write_string_logged(line);
        write_char('\n');
    }
    return n;
}

int64_t checked_product(int64_t n, const int32_t* lengths) {
    int64_t p = 1;
    bool over = false;
    for (int64_t i = 0; i < n; ++i) {
        if (lengths[i] == 0) return 0;
        if (!over) {
            p *= lengths[i];
            if (p > 2147483647) over = true;
        }
    }
    return over ? -1 : p;
}

namespace {

inline void* take_block(int64_t bytes, int32_t rank) {
    if (!poll_break()) return nullptr;
    if (edition->block_limit && bytes >= edition->block_limit) {
        signal_error(ERR_LIMIT);
        return nullptr;
    }
    void* p = bytes < 0 ? nullptr : arena_allocate(uint64_t(bytes), atoms_lead(rank));
    if (!p) {
        signal_error(ERR_WS_FULL);
        return nullptr;
    }
    count_made_block(bytes);
    return p;
}

}  // namespace

void* allocate_block(int64_t bytes, int32_t rank) { return take_block(bytes, rank); }


void count_unmade_blocks(int64_t bytes) {
    bytes_allocated += bytes;
    if (bytes_in_use + bytes > bytes_peak) bytes_peak = bytes_in_use + bytes;
}

SpaceCheckpoint space_checkpoint() { return {bytes_allocated, bytes_peak}; }

void forget_space_since(const SpaceCheckpoint& c) {
    bytes_allocated = c.allocated;
    bytes_peak = c.peak;
}

namespace {

Array* alloc_array_general(uint32_t type, int64_t n, int32_t rank, const int32_t* shape) {
    if (rank > MAX_RANK) {
        signal_error(ERR_LIMIT);
        return nullptr;
    }
    if (atom_size(type) == 0) {
        bytes_per_atom(type);
        return nullptr;
    }
    int64_t bytes = block_bytes(type, n, rank);
    if (bytes < 0) {
        if (!poll_break()) return nullptr;
        signal_error(ERR_WS_FULL);
        return nullptr;
    }
    auto* a = static_cast<Array*>(take_block(bytes, rank));
    if (!a) return nullptr;
    if (type & T_POINTER_ATOMS) {
        // The references (and the shape words) start out null; a scalar's one word without a call.
        if (bytes == 20)
            reinterpret_cast<uint32_t*>(a)[4] = 0;
        else
            std::memset(reinterpret_cast<char*>(a) + 16, 0, size_t(bytes) - 16);
    }
    a->use_count = 1;
    a->atom_count = int32_t(n);
    a->rank = rank;
    a->type = 0;
    if (!push_temp(a)) {
        a->type = type;
        free_block(a);
        return nullptr;
    }
    a->type = type;
    if (type & T_BYTE_ATOMS) atoms<char>(a)[n] = 0;
    if (rank == 1) {
        axes(a)[0] = int32_t(n);
    } else if (rank > 1 && shape) {
        std::memcpy(axes(a), shape, 4 * size_t(rank));
    }
    return a;
}

constexpr uint32_t QUICK_TYPES = T_NOUN | T_NAME | T_SYMTAB;

}  // namespace

// The common case straight through: a block of a noun, name or table type, of rank 0 or 1, that
// a small chunk holds, made while no error is pending, no break is counted, no block limit is near
// and the current TempStack block has room. Everything else takes the general path, which makes
// the same block.
Array* alloc_array(uint32_t type, int64_t n, int32_t rank, const int32_t* shape) {
    using namespace arena_detail;
    if (!FAST_PATHS || uint32_t(rank) > 1 || uint64_t(n) > SMALL_MAX || (type & (type - 1)) ||
        !(type & QUICK_TYPES) || temp_index >= TEMP_BLOCK_SLOTS)
        return alloc_array_general(type, n, rank, shape);
    const uint32_t size = ATOM_SIZES[__builtin_ctz(type)];
    const uint64_t data = uint64_t(n) * size + ((type & T_BYTE_ATOMS) ? 1 : 0);
    const uint64_t bytes = 16 + 4 * uint64_t(rank) + ((data + 3) & ~uint64_t(3));
    const uint32_t pad = rank ? 12 : 0;
    const uint64_t chunk = (pad + bytes + 15) & ~uint64_t(15);
    if (chunk > SMALL_MAX || session_manager_active ||
        break_count.load(std::memory_order_relaxed) != 0 || error_number ||
        (edition->block_limit && int64_t(bytes) >= edition->block_limit))
        return alloc_array_general(type, n, rank, shape);
    const int32_t index = current_slab[chunk >> 4];
    if (index < 0) return alloc_array_general(type, n, rank, shape);
    Slab& slab = slabs[index];
    if (slab.cursor >= slab.words || !slab.free_bits[slab.cursor])
        return alloc_array_general(type, n, rank, shape);
    uint64_t& word = slab.free_bits[slab.cursor];
    const uint32_t bit = uint32_t(__builtin_ctzll(word));
    word &= word - 1;
    auto* a = reinterpret_cast<Array*>(arena_base + slab.base +
                                       (slab.cursor * 64 + bit) * slab.size + pad);
    count_made_block(int64_t(bytes));
    *a = {type, 1, int32_t(n), rank};
    if (rank == 1) axes(a)[0] = int32_t(n);
    if (type & T_POINTER_ATOMS) {
        uint32_t* words = atoms<uint32_t>(a);
        const uint64_t count = uint64_t(n) * (size / 4);
        if (count <= 8) {
            for (uint64_t i = 0; i < count; ++i) words[i] = 0;
        } else {
            std::memset(words, 0, size_t(count) * 4);
        }
    } else if (type & T_BYTE_ATOMS) {
        atoms<char>(a)[n] = 0;
    }
    temp_slots[temp_index++] = Ref(reinterpret_cast<char*>(a) - arena_base);
    return a;
}

Array* release_shallow(Array* a) {
    if (!a) return nullptr;
    if (a->use_count >= PERMANENT_USE_COUNT || --a->use_count != 0) return boolean_zero;
    free_block(a);
    return boolean_one;
}

void retain_by(Array* a, uint64_t n) {
    if (a->use_count >= PERMANENT_USE_COUNT) return;
    const uint64_t c = uint64_t(a->use_count) + n;
    a->use_count = c >= uint64_t(PERMANENT_USE_COUNT) ? PERMANENT_USE_COUNT : int32_t(c);
}

void release_by(Array* a, uint64_t n) {
    if (a->use_count >= PERMANENT_USE_COUNT) return;
    if (n < uint64_t(a->use_count)) {
        a->use_count -= int32_t(n);
        return;
    }
    free_block(a);
}

namespace {

// The walks over every level, for arrays whose children hold references of their own, reached by
// `times` paths at once.
void retain_nested(Array* a, uint64_t times) {
    DeepWalk walk;
    walk.run(
        a,
        [times](Array* x, uint64_t n) {
            return retain_by(x, walk_detail::times_of(n, times)), true;
        },
        [](Array*, uint64_t) {});
}

void release_nested(Array* a, uint64_t times) {
    // A holder is released after everything below it, since that may free it.
    DeepWalk walk;
    walk.run(
        a, [](Array*, uint64_t) { return true; },
        [times](Array* x, uint64_t n) { release_by(x, walk_detail::times_of(n, times)); });
}

// The references an array holds: those to arrays without references are counted one by one,
// each run of one reference to an array with references is walked once for the run.
template <class Leaf, class Nested>
void for_each_child_run(Array* a, Leaf&& leaf, Nested&& nested) {
    const walk_detail::RefSpan span = walk_detail::child_refs(a);
    const Ref* r = span.refs;
    const uint32_t n = span.count;
    for (uint32_t i = 0; i < n;) {
        const Ref ref = r[i++];
        if (!ref) continue;
        Array* c = deref(ref);
        if (!(c->type & T_POINTER_ATOMS)) {
            leaf(c);
            continue;
        }
        uint64_t run = 1;
        while (i < n && r[i] == ref) ++i, ++run;
        nested(c, run);
    }
}

}  // namespace

// The children of an array are counted here directly; only those that hold references of their
// own take the walk.
void retain_holder(Array* a) {
    retain_by(a, 1);
    for_each_child_run(
        a, [](Array* c) { retain_by(c, 1); },
        [](Array* c, uint64_t run) { retain_nested(c, run); });
}

void release_holder(Array* a) {
    for_each_child_run(
        a, [](Array* c) { release_by(c, 1); },
        [](Array* c, uint64_t run) { release_nested(c, run); });
    release_by(a, 1);
}

Array* visit_children(Array* a, ChildRoutine fn) {
    if (!a) return nullptr;
    for_each_child(a, fn);
    return boolean_one;
}

Array* copy_array(Array* a) {
    if (!a) return nullptr;
    Array* z = alloc_array(a->type, a->atom_count, a->rank, axes(a));
    if (!z) return nullptr;
    const size_t bytes = size_t(a->atom_count) * atom_size(a->type);
    // One atom of four or eight bytes (most scalars) without a call.
    if (bytes == 4) {
        atoms<uint32_t>(z)[0] = atoms<uint32_t>(a)[0];
    } else if (bytes == 8) {
        atoms<uint64_t>(z)[0] = atoms<uint64_t>(a)[0];
    } else {
        // A large copy goes in pieces, with the break polled between them.
        constexpr size_t PIECE = size_t(8) << 20;
        for (size_t at = 0; at < bytes; at += PIECE) {
            if (at && !poll_break()) return nullptr;
            std::memcpy(atoms<char>(z) + at, atoms<char>(a) + at, std::min(PIECE, bytes - at));
        }
    }
    return z;
}

Array* copy_array_deep(Array* a) {
    Array* z = copy_array(a);
    if (!z) return nullptr;
    switch (z->type) {
    case T_BOXED: {
        Ref* r = atoms<Ref>(z);
        for (int32_t i = 0; i < z->atom_count; ++i) {
            Array* c = copy_array_deep(deref(r[i]));
            if (!c && r[i]) return nullptr;
            r[i] = ref_of(c);
        }
        break;
    }
    case T_FILLBOX: {
        FillBoxAtom* r = atoms<FillBoxAtom>(z);
        for (int32_t i = 0; i < z->atom_count; ++i) {
            Array* fill = copy_array_deep(deref(r[i].fill));
            if (!fill && r[i].fill) return nullptr;
            Array* contents = copy_array_deep(deref(r[i].contents));
            if (!contents && r[i].contents) return nullptr;
            r[i] = {ref_of(fill), ref_of(contents)};
        }
        break;
    }
    case T_VERB:
    case T_ADVERB:
    case T_CONJUNCTION: {
        FunctionBody* b = body_of(z);
        for (Ref* r : {&b->f, &b->g, &b->h}) {
            if (!*r) continue;
            Array* c = copy_array_deep(deref(*r));
            if (!c) return nullptr;
            *r = ref_of(c);
        }
        break;
    }
    default:
        break;
    }
    return z;
}

bool has_spare_memory() { return arena_has_spare(1000); }
