// The affix adverbs: oblique and key (/.), prefix and infix (\), suffix and outfix (\.).
//
// Invariant: the general forms hand u one fresh piece per call through the cell engine, so the
// engine pairs the pieces with their positions and assembles the results with fill; with no
// pieces at all it makes its one call on a cell of boolean zeros, which fixes the empty result.
// Pieces that take or drop would make are boolean when y has no atoms; a scalar y counts as a
// one-item list everywhere.
//
// Special cases:
// - outfix walks the (start, length) rows of the infixes rather than a table of masks, and gives
//   u the items outside each;
// - key groups by a counting sort of the classes, which are indices below the number of items.
#include "operators/affixes.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "operators/cut.h"
#include "operators/verblists.h"
#include "verbs/atomic.h"
#include "verbs/box.h"

namespace {

constexpr uint8_t ID_OBLIQUE = 164;
constexpr uint8_t ID_SUFFIX = 166;

Array* operand_of(Array* self) { return deref(body_of(self)->f); }

// An atom of a cell that is integer, or boolean when the engine made a cell of zeros.
int64_t integer_atom(const Array* a, int64_t i) {
    return a->type == T_BOOLEAN ? atoms<uint8_t>(a)[i] : atoms<int32_t>(a)[i];
}

// Items start .. start+count-1 of y as take and drop give them: an argument without atoms
// carries no type, so the piece is then boolean.
Array* taken_items(Array* y, int64_t start, int64_t count) {
    if (!is_empty(y)) return item_slice(y, start, count);
    const int32_t rank = y->rank ? y->rank : 1;
    int32_t shape[MAX_RANK];
    shape[0] = int32_t(count);
    if (y->rank > 1) std::memcpy(shape + 1, axes(y) + 1, 4 * size_t(y->rank - 1));
    return alloc_array(T_BOOLEAN, 0, rank, shape);
}

// The items of y outside start .. start+count-1.
Array* items_outside(Array* y, int64_t start, int64_t count) {
    const int64_t n = item_count(y);
    Array* z = item_slice(y, 0, n - count);
    if (!z || is_empty(z)) return z;
    const size_t bytes = size_t(atoms_per_item(y)) * atom_size(y->type);
    std::memcpy(atoms<char>(z), atoms<char>(y), size_t(start) * bytes);
    std::memcpy(atoms<char>(z) + size_t(start) * bytes,
                atoms<char>(y) + size_t(start + count) * bytes, size_t(n - start - count) * bytes);
    return z;
}

// A table of one column holding first, first + 1, ..., first + n - 1.
Array* counts_table(int64_t n, int32_t first) {
    const int32_t shape[2] = {int32_t(n), 1};
    Array* z = alloc_array(T_INTEGER, n, 2, shape);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    for (int64_t i = 0; i < n; ++i) d[i] = first + int32_t(i);
    return z;
}

Array* prefix_piece_call(Array* x, Array* y, Array* self) {
    const TempMark mark;
    return mark.keep(call_monad(taken_items(y, 0, integer_atom(x, 0)), operand_of(self)));
}

Array* suffix_piece_call(Array* x, Array* y, Array* self) {
    const TempMark mark;
    const int64_t k = integer_atom(x, 0);
    return mark.keep(call_monad(taken_items(y, k, item_count(y) - k), operand_of(self)));
}

// The (start, length) rows of the infixes of x over n items. x is an integer scalar; its
// magnitude is taken in 64 bits, so the most negative integer is a piece length like any other.
Array* infix_ranges(Array* x, int64_t n) {
    const int64_t k = integer_scalar_value(x);
    if (error_number) return nullptr;
    const int64_t a = k < 0 ? -k : k;
    const int64_t count = k >= 0 ? (n - k + 1 > 0 ? n - k + 1 : 0) : (n + a - 1) / a;
    const int32_t shape[2] = {int32_t(count), 2};
    Array* z = alloc_array(T_INTEGER, 2 * count, 2, shape);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t start = k >= 0 ? i : i * a;
        const int64_t length = k >= 0 ? k : (a < n - start ? a : n - start);
        d[2 * i] = int32_t(start);
        d[2 * i + 1] = int32_t(length);
    }
    return z;
}

Array* infix_piece_call(Array* x, Array* y, Array* self) {
    const TempMark mark;
    Array* piece = taken_items(y, integer_atom(x, 0), integer_atom(x, 1));
    return mark.keep(call_monad(piece, operand_of(self)));
}

Array* outfix_piece_call(Array* x, Array* y, Array* self) {
    const TempMark mark;
    Array* piece = items_outside(y, integer_atom(x, 0), integer_atom(x, 1));
    return mark.keep(call_monad(piece, operand_of(self)));
}

// With no infixes the one call sees a mask of zeros: every item is left out.
Array* outfix_empty_call(Array*, Array* y, Array* self) {
    const TempMark mark;
    return mark.keep(call_monad(item_slice(y, 0, 0), operand_of(self)));
}

Array* apply_operand(Array* y, Array* self) { return call_monad(y, operand_of(self)); }

// y as a table of b rows and c columns of cells of the given atom count.
struct ObliqueTable {
    int64_t b, c, cell_atoms;
    int32_t cell_rank;
    const int32_t* cell_shape;
};

ObliqueTable oblique_table_of(const Array* y) {
    if (y->rank >= 2) {
        const int64_t b = axes(y)[0], c = axes(y)[1];
        return {b, c, shape_product(y->rank - 2, axes(y) + 2), y->rank - 2, axes(y) + 2};
    }
    return {1, y->rank == 1 ? axes(y)[0] : 1, 1, 0, nullptr};
}

// The cells on oblique i (row + column = i), from the top row down, as one array.
Array* oblique_cells(Array* y, const ObliqueTable& t, int64_t i) {
    const int64_t column = i < t.c - 1 ? i : t.c - 1;
    const int64_t row = i - column;
    const int64_t last_row = i < t.b - 1 ? i : t.b - 1;
    const int64_t k = last_row - row + 1;
    int32_t shape[MAX_RANK];
    shape[0] = int32_t(k);
    if (t.cell_rank) std::memcpy(shape + 1, t.cell_shape, 4 * size_t(t.cell_rank));
    // Opening boxes of empty cells gives a boolean array.
    const uint32_t type = t.cell_atoms ? y->type : T_BOOLEAN;
    Array* z = alloc_array(type, k * t.cell_atoms, t.cell_rank + 1, shape);
    if (!z || t.cell_atoms == 0) return z;
    const size_t bytes = size_t(t.cell_atoms) * atom_size(type);
    const char* from = atoms<char>(y);
    char* to = atoms<char>(z);
    for (int64_t j = 0; j < k; ++j)
        std::memcpy(to + j * bytes, from + ((row + j) * t.c + column - j) * bytes, bytes);
    return z;
}

// x i. x for the items of x: each item's class is the index of its first occurrence.
Array* key_classes(Array* x) {
    (void)x;
    return fail_with(ERR_NONCE);
}

// The items of y in the order g (a permutation of the item indices).
Array* items_in_order(Array* y, const int32_t* g, int64_t n) {
    Array* z = item_slice(y, 0, n);
    if (!z || is_empty(z)) return z;
    const size_t bytes = size_t(atoms_per_item(y)) * atom_size(y->type);
    const char* from = atoms<char>(y);
    char* to = atoms<char>(z);
    for (int64_t i = 0; i < n; ++i) std::memcpy(to + i * bytes, from + size_t(g[i]) * bytes, bytes);
    return z;
}

}  // namespace

bool is_atomic_insert(const Array* v) {
    const FunctionBody* b = body_of(v);
    const Array* f = deref(b->f);
    return b->id == '/' && f && f->type == T_VERB && has_atomic_dyad_row(body_of(f)->id);
}

Array* make_oblique(Array* u, Array*) {
    if (!u) return nullptr;
    if (is_noun(u)) {
        const TempMark mark;
        return mark.keep(make_from_verb_list(u, make_integer_scalar(0)));
    }
    if (u->type != T_VERB) return fail_with(ERR_DOMAIN);
    return make_function(ID_OBLIQUE, T_VERB, &oblique_monad, &key_dyad, u, nullptr, nullptr, 0,
                         INFINITE_RANK, INFINITE_RANK, INFINITE_RANK);
}

Array* make_prefix(Array* u, Array*) {
    if (!u) return nullptr;
    if (is_noun(u)) return train_from_verb_list(u);
    if (u->type != T_VERB) return fail_with(ERR_DOMAIN);
    const MonadRoutine monad = is_atomic_insert(u) ? &prefix_scan_atomic : &prefix_monad;
    return make_function('\\', T_VERB, monad, &infix_dyad, u, nullptr, nullptr, 0, INFINITE_RANK,
                         0, INFINITE_RANK);
}

Array* make_suffix(Array* u, Array*) {
    if (!u) return nullptr;
    if (u->type != T_VERB) return fail_with(ERR_DOMAIN);
    const MonadRoutine monad = is_atomic_insert(u) ? &suffix_scan_atomic : &suffix_monad;
    return make_function(ID_SUFFIX, T_VERB, monad, &outfix_dyad, u, nullptr, nullptr, 0,
                         INFINITE_RANK, 0, INFINITE_RANK);
}

Array* oblique_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    const ObliqueTable t = oblique_table_of(y);
    if (t.b == 0 || t.c == 0) {
        // No obliques: the engine's one call on a cell of zeros fixes the empty result.
        return mark.keep(apply_monad_cells(empty_boolean_list, self, 0, &apply_operand));
    }
    const int64_t count = t.b + t.c - 1;
    Array* z = alloc_array(T_BOXED, count, 1, nullptr);
    if (!z) return nullptr;
    Array* u = operand_of(self);
    for (int64_t i = 0; i < count; ++i) {
        Array* r = call_monad(oblique_cells(y, t, i), u);
        if (!r) return nullptr;
        set_box_item(z, i, r);
    }
    return mark.keep(open_box(z));
}

Array* key_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const int64_t n = item_count(y);
    if (item_count(x) != n) return fail_with(ERR_LENGTH);
    Array* classes = key_classes(x);
    if (!classes) return nullptr;
    const int32_t* c = atoms<int32_t>(classes);
    // A stable counting sort: the classes are indices below n.
    Array* counts = alloc_array(T_INTEGER, n + 1, 1, nullptr);
    Array* order = alloc_array(T_INTEGER, n, 1, nullptr);
    Array* frets = alloc_array(T_BOOLEAN, n, 1, nullptr);
    if (!counts || !order || !frets) return nullptr;
    int32_t* start = atoms<int32_t>(counts);
    std::memset(start, 0, 4 * size_t(n + 1));
    for (int64_t i = 0; i < n; ++i) ++start[c[i] + 1];
    for (int64_t k = 0; k < n; ++k) start[k + 1] += start[k];
    int32_t* g = atoms<int32_t>(order);
    uint8_t* f = atoms<uint8_t>(frets);
    std::memset(f, 0, size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        if (c[i] == i) f[start[i]] = 1;   // the first item of its class opens its group
        g[start[c[i]]++] = int32_t(i);
    }
    Array* cut = make_cut(operand_of(self), make_integer_scalar(1), nullptr);
    return mark.keep(call_dyad(frets, items_in_order(y, g, n), cut));
}

Array* prefix_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* lengths = counts_table(item_count(y), 1);
    return mark.keep(apply_dyad_cells(lengths, y, self, 1, INFINITE_RANK, &prefix_piece_call));
}

Array* suffix_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* drops = counts_table(item_count(y), 0);
    return mark.keep(apply_dyad_cells(drops, y, self, 1, INFINITE_RANK, &suffix_piece_call));
}

Array* infix_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 0) return apply_dyad_cells(x, y, self, 0, INFINITE_RANK, &infix_dyad);
    const TempMark mark;
    Array* ranges = infix_ranges(x, item_count(y));
    return mark.keep(apply_dyad_cells(ranges, y, self, 1, INFINITE_RANK, &infix_piece_call));
}

Array* outfix_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 0) return apply_dyad_cells(x, y, self, 0, INFINITE_RANK, &outfix_dyad);
    const TempMark mark;
    Array* ranges = infix_ranges(x, item_count(y));
    if (!ranges) return nullptr;
    const DyadRoutine call = is_empty(ranges) ? &outfix_empty_call : &outfix_piece_call;
    return mark.keep(apply_dyad_cells(ranges, y, self, 1, INFINITE_RANK, call));
}

Array* prefix_scan_atomic(Array* y, Array* self) { return prefix_monad(y, self); }

Array* suffix_scan_atomic(Array* y, Array* self) { return suffix_monad(y, self); }
