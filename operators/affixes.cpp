// The affix adverbs: oblique and key (/.), prefix and infix (\), suffix and outfix (\.).
//
// Invariant: the general forms hand u one fresh piece per call through the cell engine, so the
// engine pairs the pieces with their positions and assembles the results with fill; with no
// pieces at all it makes its one call on a cell of boolean zeros, which fixes the empty result.
// Pieces that take or drop would make are boolean when y has no atoms; a scalar y counts as a
// one-item list everywhere.
//
// Special cases:
// - f/\ and f/\. for f with a row in the atomic-dyad table run in place over one converted copy
//   of y through the row's reduce column: the prefix scan only when the column is associative
//   (item k+1 := item k f item k+1), the suffix scan always (item k := item k f item k+1 from the
//   end), except that a suffix scan of a comparison on numbers goes through f's own dyad;
// - -/\ and %/\ become +/\ and */\ of the items taken with 1 _1 1 ... (times, or power), but
//   %/\ of a y holding 0 takes the general prefix;
// - +/\ on integers runs in integers while every running sum fits in 32 bits;
// - boolean lists: the ten truth tables scan in closed form by searches for the first 0 or 1
//   and fills with the two-byte patterns; + and - give integer running sums; a boolean table
//   scans in place, or column by column in closed form when f is not associative;
// - outfix walks the (start, length) rows of the infixes rather than a table of masks, and gives
//   u the items outside each;
// - key groups by a counting sort of the classes, which are indices below the number of items.
#include "operators/affixes.h"

#include <algorithm>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "operators/cut.h"
#include "operators/insert.h"
#include "operators/verblists.h"
#include "verbs/atomic.h"
#include "verbs/box.h"
#include "verbs/match.h"

namespace {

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

// The boolean scans in closed form: entry i is the fold of atoms 0 .. i from the right. c is the
// index of the first 0 or 1 (n when there is none); alternating runs always begin at entry 0.
constexpr uint8_t ONE_ZERO[2] = {1, 0};
constexpr uint8_t ZERO_ONE[2] = {0, 1};

void boolean_scan_kernel(uint32_t truth, const uint8_t* b, uint8_t* z, int64_t n) {
    auto first = [&](uint8_t v) {
        const void* p = std::memchr(b, v, size_t(n));
        return p ? static_cast<const uint8_t*>(p) - b : n;
    };
    auto fill = [&](int64_t from, int64_t to, uint8_t v) {
        if (to > from) std::memset(z + from, v, size_t(to - from));
    };
    auto alternate = [&](int64_t to, const uint8_t* pattern) {
        fill_by_doubling(size_t(to), z, 2, pattern);
    };
    switch (truth) {
    case 1: {
        const int64_t c = first(0);
        fill(0, c, 1);
        fill(c, n, 0);
        break;
    }
    case 2: {
        const int64_t c = first(0);
        alternate(c, ONE_ZERO);
        fill(c, n, c % 2 == 1);
        break;
    }
    case 4: {
        const int64_t c = first(1);
        fill(0, n, 0);
        if (c < n) z[c] = 1;
        break;
    }
    case 6: {
        uint8_t p = 0;
        for (int64_t i = 0; i < n; ++i) z[i] = p ^= b[i];
        break;
    }
    case 7: {
        const int64_t c = first(1);
        fill(0, c, 0);
        fill(c, n, 1);
        break;
    }
    case 8: {
        const int64_t c = first(1);
        alternate(c, ZERO_ONE);
        if (c < n) z[c] = c % 2 == 0;
        fill(c + 1, n, c % 2 == 1);
        break;
    }
    case 9: {
        uint8_t p = 1;
        for (int64_t i = 0; i < n; ++i) z[i] = p = p == b[i];
        break;
    }
    case 11: {
        const int64_t c = first(1);
        alternate(c, ZERO_ONE);
        fill(c, n, c % 2 == 0);
        break;
    }
    case 13: {
        const int64_t c = first(0);
        fill(0, n, 1);
        if (c < n) z[c] = 0;
        break;
    }
    case 14: {
        const int64_t c = first(0);
        alternate(c, ONE_ZERO);
        if (c < n) z[c] = c % 2 == 1;
        fill(c + 1, n, c % 2 == 0);
        break;
    }
    default:
        // The rows of the atomic-dyad table hold no other table; each prefix is folded in turn.
        for (int64_t i = 0; i < n; ++i) {
            uint8_t r = b[i];
            for (int64_t k = i; k-- > 0;) r = (truth >> (3 - 2 * b[k] - r)) & 1;
            z[i] = r;
        }
        break;
    }
}

bool has_zero(const Array* y) {
    const int64_t n = y->atom_count;
    switch (y->type) {
    case T_INTEGER:
        for (int64_t i = 0; i < n; ++i)
            if (atoms<int32_t>(y)[i] == 0) return true;
        return false;
    case T_FLOATING:
        for (int64_t i = 0; i < n; ++i)
            if (atoms<double>(y)[i] == 0) return true;
        return false;
    default:
        for (int64_t i = 0; i < 2 * n; i += 2)
            if (atoms<double>(y)[i] == 0 && atoms<double>(y)[i + 1] == 0) return true;
        return false;
    }
}

// y with its items taken alternately as they are and through op with -1: times for -, power for %.
Array* alternated(Array* y, uint8_t op) {
    const int64_t n = item_count(y);
    Array* signs = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!signs) return nullptr;
    for (int64_t i = 0; i < n; ++i) atoms<int32_t>(signs)[i] = i % 2 ? -1 : 1;
    return op == '*' ? atomic_dyad(signs, y, op) : atomic_dyad(y, signs, op);
}

// The prefix scan of the atomic verb id on y: (id/)\ y.
Array* scan_of(Array* y, uint8_t id) {
    return call_monad(y, make_prefix(make_insert(primitive_by_id(id), nullptr), nullptr));
}

// Scans in place: the converted copy, the column's loop, then the column's conversion.
// The scan runs in place, item after item from its start (a prefix scan) or its end (a suffix
// scan); a long one runs in pieces that each begin again from the last item already done, so the
// same operations come in the same order, with the break polled between pieces.
Array* scan_column(Array* y, const AtomicColumn& column, ScanLoop loop) {
    Array* z = convert_to_column_argument(column.flags, y);
    if (!z) return nullptr;
    const int64_t n = item_count(z), g = atoms_per_item(z);
    const int64_t item_bytes = g * int64_t(atom_size(z->type));
    const int64_t piece = g ? std::max<int64_t>(2, (int64_t(1) << 20) / g) : n;
    char* d = atoms<char>(z);
    const bool prefix = loop == column.prefix_scan;
    for (int64_t done = 1; done < n || done == 1; done += piece - 1) {
        if (done > 1 && !poll_break()) return nullptr;
        const int64_t count = std::min(piece, n - done + 1);
        const int64_t first = prefix ? done - 1 : n - done - count + 1;
        loop(d + first * item_bytes, count, g);
        if (done + count - 1 >= n) break;
    }
    if (error_number) return nullptr;
    return convert_column_result(column.flags, z);
}

// Long running sums go in pieces of this many atoms, with the break polled between them.
constexpr int64_t SCAN_PIECE = int64_t(1) << 20;

// Fast path: +/\ on integers whose running sums all fit in 32 bits is exact in integers, and the
// floating scan and its demotion would give the same atoms. Null, with nothing signalled, when a
// sum leaves the range.
Array* integer_running_sums(Array* y) {
    Array* z = alloc_array(T_INTEGER, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    const int64_t n = item_count(y), g = atoms_per_item(y);
    const int32_t* a = atoms<int32_t>(y);
    int32_t* d = atoms<int32_t>(z);
    uint64_t outside = 0;   // bits above the low 32 of some sum moved 2^31 up
    if (g == 1) {
        int64_t s = 0;
        for (int64_t from = 0; from < n; from += SCAN_PIECE) {
            if (from && !poll_break()) return nullptr;
            const int64_t to = std::min(n, from + SCAN_PIECE);
#pragma GCC unroll 4
            for (int64_t i = from; i < to; ++i) {
                s += a[i];
                d[i] = int32_t(s);
                outside |= uint64_t(s + 2147483648LL) >> 32;
            }
        }
    } else {
        std::memcpy(d, a, size_t(g) * 4);
        for (int64_t k = 1; k < n; ++k) {
            const int32_t* RESTRICT before = d + (k - 1) * g;
            const int32_t* RESTRICT item = a + k * g;
            int32_t* RESTRICT out = d + k * g;
            for (int64_t j = 0; j < g; ++j) {
                const int64_t s = int64_t(before[j]) + item[j];
                out[j] = int32_t(s);
                outside |= uint64_t(s + 2147483648LL) >> 32;
            }
        }
    }
    return outside ? nullptr : z;
}

// The floating scan of +/\ on an integer list, as the plain path makes it (y converted to
// doubles, then each atom the sum of the one before and itself): while the running sums stay
// within 2^53 the doubles hold them exactly, so they are summed in 64-bit integers; from the first
// sum beyond, which the doubles round as the conversion of that integer does, the sums go on in
// doubles as the plain scan's do.
Array* running_sums_in_floats(Array* y) {
    Array* z = alloc_array(T_FLOATING, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    const int64_t n = y->atom_count;
    const int32_t* a = atoms<int32_t>(y);
    double* d = atoms<double>(z);
    constexpr int64_t EXACT = int64_t(1) << 53;
    int64_t s = 0, i = 0;
    for (; i < n; ++i) {
        if ((i & (SCAN_PIECE - 1)) == SCAN_PIECE - 1 && !poll_break()) return nullptr;
        s += a[i];
        d[i] = double(s);
        if (s > EXACT || s < -EXACT) break;
    }
    if (i < n) {
        double f = d[i];
        for (++i; i < n; ++i) {
            if ((i & (SCAN_PIECE - 1)) == SCAN_PIECE - 1 && !poll_break()) return nullptr;
            d[i] = f = f + double(a[i]);
        }
    }
    return z;
}

// +/\ and -/\ on booleans, in integers: running sums and running alternating sums.
Array* boolean_running_sums(Array* y, bool alternate) {
    Array* z = convert_or_fail(T_INTEGER, y);
    if (!z) return nullptr;
    const int64_t n = item_count(z), g = atoms_per_item(z);
    int32_t* d = atoms<int32_t>(z);
    for (int64_t k = 1; k < n; ++k) {
        const int32_t* before = d + (k - 1) * g;
        int32_t* item = d + k * g;
        if (alternate && k % 2)
            for (int64_t j = 0; j < g; ++j) item[j] = before[j] - item[j];
        else
            for (int64_t j = 0; j < g; ++j) item[j] += before[j];
    }
    return z;
}

Array* prefix_scan_boolean(Array* y, Array* self) {
    Array* u = operand_of(self);
    const AtomicDyadRow& row = *atomic_row_of_verb(u);
    const uint32_t truth = truth_table(row);
    const int64_t n = item_count(y), g = atoms_per_item(y);
    if (truth != 0 && g == 1) {
        Array* z = alloc_array(T_BOOLEAN, n, y->rank, axes(y));
        if (z) boolean_scan_kernel(truth, atoms<uint8_t>(y), atoms<uint8_t>(z), n);
        return z;
    }
    const uint8_t id = atomic_row_id(row);
    if (id == '+' || id == '-') return boolean_running_sums(y, id == '-');
    const AtomicColumn& column = *reduce_column_of_verb(u, T_BOOLEAN);
    if (!(column.flags & COLUMN_RESULT_BOOLEAN))
        return prefix_scan_atomic(convert_or_fail(T_FLOATING, y), self);
    if ((column.flags & COLUMN_ASSOCIATIVE) && column.prefix_scan)
        return scan_column(y, column, column.prefix_scan);
    // Each column of atoms is gathered into a list, scanned in closed form and put back.
    Array* z = alloc_array(T_BOOLEAN, y->atom_count, y->rank, axes(y));
    Array* list = alloc_array(T_BOOLEAN, n, 1, nullptr);
    Array* scanned = alloc_array(T_BOOLEAN, n, 1, nullptr);
    if (!z || !list || !scanned) return nullptr;
    const uint8_t* b = atoms<uint8_t>(y);
    uint8_t* l = atoms<uint8_t>(list);
    uint8_t* s = atoms<uint8_t>(scanned);
    uint8_t* d = atoms<uint8_t>(z);
    for (int64_t j = 0; j < g; ++j) {
        for (int64_t i = 0; i < n; ++i) l[i] = b[i * g + j];
        boolean_scan_kernel(truth, l, s, n);
        for (int64_t i = 0; i < n; ++i) d[i * g + j] = s[i];
    }
    return z;
}

// A suffix scan of a comparison on numbers: each suffix's result from the next one through f's
// own dyad, the last item being the last result; the n results are opened into one array.
Array* suffix_scan_by_dyad(Array* y, Array* f) {
    const int64_t n = item_count(y);
    Array* results = alloc_array(T_BOXED, n, 1, nullptr);
    Array* previous = item_at(y, n - 1);
    Array* cell = item_at(y, 0);
    if (!results || !previous || !cell) return nullptr;
    set_box_item(results, n - 1, previous);
    const size_t bytes = size_t(cell->atom_count) * atom_size(y->type);
    for (int64_t k = n - 1; k-- > 0;) {
        std::memcpy(atoms<char>(cell), atoms<char>(y) + size_t(k) * bytes, bytes);
        previous = call_dyad(cell, previous, f);
        if (!previous) return nullptr;
        set_box_item(results, k, previous);
        if (previous == cell && !(cell = item_at(y, 0))) return nullptr;
    }
    return open_box(results);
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
    // Each item's class is the index of the first item of its class.
    Array* classes = item_classes(x);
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

Array* prefix_scan_atomic(Array* y, Array* self) {
    if (!y) return nullptr;
    const int64_t n = item_count(y);
    if (n <= 1 || is_empty(y) || !(y->type & T_NUMERIC)) return prefix_monad(y, self);
    const TempMark mark;
    if (y->type == T_BOOLEAN) return mark.keep(prefix_scan_boolean(y, self));
    Array* u = operand_of(self);
    // -/\ and %/\ become the associative +/\ and */\ of the items taken alternately.
    switch (atomic_row_id(*atomic_row_of_verb(u))) {
    case '-': {
        Array* z = scan_of(alternated(y, '*'), '+');
        // Negating -2147483648 leaves the integers; the sums come back when they fit, as the
        // scan of integers gives them.
        if (z && y->type == T_INTEGER && z->type == T_FLOATING) z = integral_floats_to_integer(z);
        return mark.keep(z);
    }
    case '%': {
        if (has_zero(y)) return prefix_monad(y, self);
        Array* z = scan_of(alternated(y, '^'), '*');
        // Powers of integers by 1 and -1 can all be integers; every quotient is floating.
        if (z && z->type == T_INTEGER) z = convert_or_fail(T_FLOATING, z);
        return mark.keep(z);
    }
    default:
        break;
    }
    const AtomicColumn* column = reduce_column_of_verb(u, y->type);
    if (!column || !column->prefix_scan || !(column->flags & COLUMN_ASSOCIATIVE))
        return prefix_monad(y, self);
    if (y->type == T_INTEGER && atomic_row_id(*atomic_row_of_verb(u)) == '+') {
        if (Array* z = integer_running_sums(y)) return mark.keep(z);
        if (error_number) return nullptr;
        if (atoms_per_item(y) == 1) return mark.keep(running_sums_in_floats(y));
    }
    return mark.keep(scan_column(y, *column, column->prefix_scan));
}

Array* suffix_scan_atomic(Array* y, Array* self) {
    if (!y) return nullptr;
    if (item_count(y) < 2 || !(y->type & T_NUMERIC)) return suffix_monad(y, self);
    const TempMark mark;
    Array* u = operand_of(self);
    const AtomicColumn* column = reduce_column_of_verb(u, y->type);
    if (y->type == T_BOOLEAN || !(column->flags & COLUMN_RESULT_BOOLEAN)) {
        if (!column->suffix_scan) return suffix_monad(y, self);
        return mark.keep(scan_column(y, *column, column->suffix_scan));
    }
    return mark.keep(suffix_scan_by_dyad(y, deref(body_of(u)->f)));
}
