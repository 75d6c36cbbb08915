// Arrays: block sizes, allocation through the arena, deep use counts and copies.
//
// Invariant: every walk over contents goes through for_each_child, and the deep walks use a
// WorkStack, so nesting depth is bounded only by memory.
#include "core/arrays.h"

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
    bytes_in_use += bytes;
    bytes_allocated += bytes;
    if (bytes_in_use > bytes_peak) bytes_peak = bytes_in_use;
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

Array* alloc_array(uint32_t type, int64_t n, int32_t rank, const int32_t* shape) {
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
    if (type & T_POINTER_ATOMS) std::memset(a, 0, size_t(bytes));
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

Array* release_shallow(Array* a) {
    if (!a) return nullptr;
    if (--a->use_count != 0) return boolean_zero;
    free_block(a);
    return boolean_one;
}

namespace {

// The walks over every level, for arrays whose children hold references of their own.
void retain_nested(Array* a) {
    WorkStack work;
    work.push(a);
    while (!work.empty()) {
        Array* x = work.pop();
        ++x->use_count;
        for_each_child(x, [&](Array* c) {
            if (c) work.push(c);
        });
    }
}

void release_nested(Array* a) {
    // Children are read before their holder is released, since that may free it.
    WorkStack work;
    work.push(a);
    while (!work.empty()) {
        Array* x = work.pop();
        for_each_child(x, [&](Array* c) {
            if (c) work.push(c);
        });
        release_shallow(x);
    }
}

inline void release_one(Array* a) {
    if (--a->use_count == 0) free_block(a);
}

}  // namespace

// A boxed array's children that hold no references are counted here directly; only those that do
// take the walk.
void retain_deep(Array* a) {
    if (!a) return;
    ++a->use_count;
    if (!(a->type & T_POINTER_ATOMS)) return;
    if (a->type != T_BOXED) {
        --a->use_count;
        retain_nested(a);
        return;
    }
    const Ref* r = atoms<Ref>(a);
    for (int32_t i = 0; i < a->atom_count; ++i) {
        Array* c = deref(r[i]);
        if (!c) continue;
        if (c->type & T_POINTER_ATOMS)
            retain_nested(c);
        else
            ++c->use_count;
    }
}

void release_deep(Array* a) {
    if (!a) return;
    if (!(a->type & T_POINTER_ATOMS)) {
        release_one(a);
        return;
    }
    if (a->type != T_BOXED) {
        release_nested(a);
        return;
    }
    const Ref* r = atoms<Ref>(a);
    for (int32_t i = 0; i < a->atom_count; ++i) {
        Array* c = deref(r[i]);
        if (!c) continue;
        if (c->type & T_POINTER_ATOMS)
            release_nested(c);
        else
            release_one(c);
    }
    release_one(a);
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
    std::memcpy(atoms<char>(z), atoms<char>(a), size_t(a->atom_count) * atom_size(a->type));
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
