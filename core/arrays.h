// Arrays: the block layout, atom sizes, allocation, deep use counts and copies.
//
// The counting rule: an array's use_count is the number of its TempStack entries plus the deep
// retains of it and of every array that holds it, once per path. Holders (boxes, operands, copies)
// store references without counting them; a contained array lives by its own entry until the holder
// is kept or retained by a long-lived owner. The block size of an array follows from its type,
// atom count and rank alone, at allocation and at release alike, so bytes_in_use returns exactly.
#pragma once

#include <memory>

#include "core/arena.h"
#include "core/edition.h"
#include "core/forward.h"

// Counters of the arena's use, in bytes. bytes_allocated never decreases.
extern int64_t bytes_in_use;
extern int64_t bytes_peak;
extern int64_t bytes_allocated;

// Counts a block of `bytes` as made and in use, as allocating it does (blocks made in place of
// others and stand-ins count through here too).
inline void count_made_block(int64_t bytes) {
    bytes_in_use += bytes;
    bytes_allocated += bytes;
    if (bytes_in_use > bytes_peak) bytes_peak = bytes_in_use;
}

// Bumped by every long-lived owner (names, settings, tables) when it retains or lets go of values,
// so that the read loop's space check can tell a leak from a kept value.
extern uint32_t owner_changes;

[[nodiscard]] inline int32_t* axes(Array* a) { return reinterpret_cast<int32_t*>(a + 1); }
[[nodiscard]] inline const int32_t* axes(const Array* a) {
    return reinterpret_cast<const int32_t*>(a + 1);
}

// Offset of the atoms from the start of a block of the given rank.
[[nodiscard]] inline uint32_t atoms_lead(int32_t rank) { return 16 + 4 * uint32_t(rank); }

template <class T>
[[nodiscard]] inline T* atoms(Array* a) {
    return std::assume_aligned<16>(
        reinterpret_cast<T*>(reinterpret_cast<char*>(a) + atoms_lead(a->rank)));
}
template <class T>
[[nodiscard]] inline const T* atoms(const Array* a) {
    return std::assume_aligned<16>(
        reinterpret_cast<const T*>(reinterpret_cast<const char*>(a) + atoms_lead(a->rank)));
}

[[nodiscard]] inline FunctionBody* body_of(Array* f) { return atoms<FunctionBody>(f); }
[[nodiscard]] inline const FunctionBody* body_of(const Array* f) {
    return atoms<FunctionBody>(f);
}

// The value in slot i of a symbol table (null for none).
[[nodiscard]] inline Array* slot_value(Array* table, int32_t i) {
    return deref(atoms<SymbolSlot>(table)[i].value);
}
// Item i of a boxed array.
[[nodiscard]] inline Array* box_item(const Array* a, int64_t i) { return deref(atoms<Ref>(a)[i]); }
inline void set_box_item(Array* a, int64_t i, const Array* item) { atoms<Ref>(a)[i] = ref_of(item); }

[[nodiscard]] inline bool is_empty(const Array* a) { return a->atom_count == 0; }
[[nodiscard]] inline bool is_noun(const Array* a) { return (a->type & T_NOUN) != 0; }

// Atom size of a type; 0 (and "system error") for an unknown code.
uint32_t bytes_per_atom(uint32_t type);

// Atom sizes by the bit of the type code; 0 for the function types, whose size is the edition's.
inline constexpr uint8_t ATOM_SIZES[16] = {1, 1, 4, 8, 16, 4, 8, 0, 0, 0, 1, 4, 4, 4, 4, 8};

// The atom size of a type code that is one of the sixteen.
[[nodiscard]] inline uint32_t valid_atom_size(uint32_t type) {
    return (type & T_FUNCTION) ? edition->function_atom_bytes : ATOM_SIZES[__builtin_ctz(type)];
}

// Atom size without the error, for callers that know the code is valid (0 for an unknown code).
[[nodiscard]] inline uint32_t atom_size(uint32_t type) {
    if (type == 0 || (type & (type - 1)) || type > T_SYMTAB) return 0;
    return valid_atom_size(type);
}

// The product of n axis lengths in 64 bits: 0 when any is 0, -1 when it passes 2147483647.
[[nodiscard]] int64_t checked_product(int64_t n, const int32_t* lengths);

// The block size of an array that exists (a valid type, a count that fitted).
[[nodiscard, gnu::always_inline]] inline int64_t array_block_bytes(const Array* a) {
    const uint64_t data = uint64_t(uint32_t(a->atom_count)) * valid_atom_size(a->type) +
                          ((a->type & T_BYTE_ATOMS) ? 1 : 0);
    return int64_t(16 + 4 * uint64_t(uint32_t(a->rank)) + ((data + 3) & ~uint64_t(3)));
}

// The block size of an array; -1 when it does not fit in a signed 32-bit byte count.
[[nodiscard]] inline int64_t block_bytes(uint32_t type, int64_t atom_count, int32_t rank) {
    const uint32_t size = atom_size(type);
    if (atom_count < 0 || atom_count > 2147483647) return -1;
    const int64_t data = atom_count * size + ((type & T_BYTE_ATOMS) ? 1 : 0);
    const int64_t bytes = 4 * (4 + int64_t(rank) + (data + 3) / 4);
    return bytes > 2147483647 ? -1 : bytes;
}

// A raw block of `bytes` for an array of `rank`, counted; null with an error on failure.
void* allocate_block(int64_t bytes, int32_t rank);

// A new array with use count 1, entered on the TempStack. Rank 1 sets its axis to n; a higher rank
// copies the shape when one is given and leaves it to the caller otherwise.
[[nodiscard]] Array* alloc_array(uint32_t type, int64_t n, int32_t rank, const int32_t* shape);

// Gives back the block of an array whose count has reached 0 (or was never entered).
inline void free_block(Array* a) {
    const int64_t bytes = array_block_bytes(a);
    bytes_in_use -= bytes;
    arena_free(a, uint64_t(bytes), atoms_lead(a->rank));
}

// The space counters for a faster path that makes fewer temporaries than the plain algorithm:
// count_unmade_blocks counts blocks of `bytes` in all that the plain algorithm would have made at
// this point (with everything now in use) and given back, so that the space verbs report the same
// figures; a SpaceCheckpoint taken before a trial lets the trial's blocks, once freed, be
// forgotten by the counters as if they had never been made.
void count_unmade_blocks(int64_t bytes);
struct SpaceCheckpoint {
    int64_t allocated, peak;
};
[[nodiscard]] SpaceCheckpoint space_checkpoint();
void forget_space_since(const SpaceCheckpoint& c);

// Counts saturate: a count that reaches PERMANENT_USE_COUNT stays there and its array is never
// freed (no count can wrap, however many paths lead to an array).
Array* release_shallow(Array* a);
void retain_by(Array* a, uint64_t n);
void release_by(Array* a, uint64_t n);
// The deep counts of arrays that hold references; a leaf is counted here.
void retain_holder(Array* a);
void release_holder(Array* a);
inline void retain_deep(Array* a) {
    if (!a) return;
    if (a->type & T_POINTER_ATOMS) return retain_holder(a);
    if (a->use_count < PERMANENT_USE_COUNT) ++a->use_count;
}
inline void release_deep(Array* a) {
    if (!a) return;
    if (a->type & T_POINTER_ATOMS) return release_holder(a);
    if (a->use_count < PERMANENT_USE_COUNT && --a->use_count == 0) free_block(a);
}

// Calls fn on every reference a holds (nulls included).
template <class F>
inline void for_each_child(Array* a, F&& fn) {
    switch (a->type) {
    case T_BOXED: {
        const Ref* r = atoms<Ref>(a);
        for (int32_t i = 0; i < a->atom_count; ++i) fn(deref(r[i]));
        break;
    }
    case T_FILLBOX: {
        const FillBoxAtom* r = atoms<FillBoxAtom>(a);
        for (int32_t i = 0; i < a->atom_count; ++i) {
            fn(deref(r[i].fill));
            fn(deref(r[i].contents));
        }
        break;
    }
    case T_VERB:
    case T_ADVERB:
    case T_CONJUNCTION: {
        const FunctionBody* b = body_of(a);
        fn(deref(b->f));
        fn(deref(b->g));
        fn(deref(b->h));
        fn(deref(b->name));
        break;
    }
    case T_SYMTAB: {
        const SymbolSlot* s = atoms<SymbolSlot>(a);
        for (int32_t i = 0; i < a->atom_count; ++i) {
            fn(deref(s[i].name));
            fn(deref(s[i].value));
        }
        break;
    }
    default:
        break;
    }
}

using ChildRoutine = void (*)(Array*);
Array* visit_children(Array* a, ChildRoutine fn);

[[nodiscard]] Array* copy_array(Array* a);
[[nodiscard]] Array* copy_array_deep(Array* a);

bool has_spare_memory();
