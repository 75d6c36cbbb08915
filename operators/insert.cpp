// Insert (u/, and x u/ y as a table) and the boolean functions and verb queries of b.
//
// Invariant: u/ folds from the right, x0 u (x1 u (... u xn-1)), with an item of y as the left
// argument of every step; a single item is the result without any call of u, and no items give
// u's identity element in the shape of an item. The folds of atomic verbs accumulate in place in
// one array, after at most one conversion of y, and allocate nothing per item.
//
// Special cases of the monad u/:
// - , merges the first two axes without calling append;
// - u with a row in the atomic-dyad table folds through the row's reduce column for y's type: the
//   column's fold loop runs over the whole argument in its argument type, and the column's flags
//   bring the result back (integer + folds in floating and demotes); a column whose result is
//   boolean from other arguments (a comparison) takes the general fold;
// - integers that a column folds in floating are widened block by block into one buffer;
// - boolean y: the ten truth tables of one-atom items answer in closed form by a search for the
//   first 0 or 1 or a count of 1s; + counts and - sums alternately, in integers; any other verb
//   folds in place on booleans, or in floating when its boolean column leaves the booleans.
#include "operators/insert.h"

#include <emmintrin.h>

#include <cstring>
#include <memory>
#include <new>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/linear.h"
#include "operators/cut.h"
#include "operators/inverse.h"
#include "operators/verblists.h"
#include "verbs/atomic.h"

namespace {

constexpr uint8_t ID_BOOLEAN_ADVERB = 194;   // b.

Array* operand_of(Array* self) { return deref(body_of(self)->f); }

constexpr uint32_t FOLD_TYPES = T_BOOLEAN | T_INTEGER | T_FLOATING | T_COMPLEX;

// y in the column's argument type. The fold only reads the items, so y itself serves when it
// has that type already.
Array* in_argument_type(uint32_t flags, Array* y) {
    return y->type == column_argument_type(flags) ? y : convert_to_column_argument(flags, y);
}

// Fast path: integers folded by a floating column are widened a block of items at a time into
// one buffer, so the fold makes no floating copy of y. Widening is exact and the blocks are
// folded from the last to the first, so the accumulator sees the same atoms in the same order.
constexpr int64_t FOLD_BLOCK_ATOMS = 4096;

void widen_integers(const int32_t* RESTRICT from, double* RESTRICT to, int64_t n) {
    for (int64_t i = 0; i < n; ++i) to[i] = from[i];
}

int64_t items_per_block(int64_t n, int64_t g) {
    const int64_t per_block = g < FOLD_BLOCK_ATOMS ? FOLD_BLOCK_ATOMS / g : 1;
    return per_block > n - 1 ? n - 1 : per_block;
}

Array* fold_integers_as_floats(Array* y, const AtomicColumn& column) {
    const int64_t n = item_count(y), g = atoms_per_item(y);
    const int64_t per_block = items_per_block(n, g);
    Array* acc = alloc_array(T_FLOATING, g, y->rank - 1, axes(y) + 1);
    Array* buffer = alloc_array(T_FLOATING, per_block * g, 1, nullptr);
    if (!acc || !buffer) return nullptr;
    const int32_t* items = atoms<int32_t>(y);
    widen_integers(items + (n - 1) * g, atoms<double>(acc), g);
    for (int64_t end = n - 1; end > 0; end -= per_block) {
        const int64_t start = end > per_block ? end - per_block : 0;
        widen_integers(items + start * g, atoms<double>(buffer), (end - start) * g);
        column.fold(atoms<double>(buffer), atoms<double>(acc), end - start, g);
    }
    if (error_number) return nullptr;
    return convert_column_result(column.flags, acc);
}

// Fast path: +/ and -/ over integers in 64-bit integers. While every running sum of the floating
// fold from the right stays within 2^53 it is an integer the fold holds exactly, so the fold gives
// these sums; they are demoted as it would be (integer when every sum fits in 32 bits, else
// floating). The items are summed a chunk at a time from the last: a chunk's own running sums stay
// within 2^52, so a total within 2^52 where a chunk begins keeps the running sums inside the chunk
// within 2^53. Null, with nothing signalled, when a total passes that: the floating fold then runs.
// The counters are told of the blocks the floating fold makes and gives back (its accumulator when
// the result is integer, and its widening buffer).
constexpr int64_t EXACT_CHUNK_ATOMS = int64_t(1) << 21;
constexpr int64_t EXACT_TOTAL_BOUND = int64_t(1) << 52;

// The sum of n atoms, every other one from the second on negated when `alternate`.
VECTOR_CLONES int64_t list_sum(const int32_t* RESTRICT v, int64_t n, bool alternate) {
    int64_t even = 0, odd = 0;
    if (!alternate) {
        for (int64_t i = 0; i < n; ++i) even += v[i];
        return even;
    }
    int64_t i = 0;
    for (; i + 1 < n; i += 2) {
        even += v[i];
        odd += v[i + 1];
    }
    if (i < n) even += v[i];
    return even - odd;
}

// The sums of n items of g atoms, atom by atom, added into sums; `negate_first` negates the first
// item and every other one after it.
VECTOR_CLONES void add_item_sums(const int32_t* RESTRICT v, int64_t n, int64_t g, bool alternate,
                                 bool negate_first, int64_t* RESTRICT sums) {
    for (int64_t i = 0; i < n; ++i) {
        const int32_t* RESTRICT item = v + i * g;
        if (alternate && (i % 2 == 0) == negate_first) {
            for (int64_t j = 0; j < g; ++j) sums[j] -= item[j];
        } else {
            for (int64_t j = 0; j < g; ++j) sums[j] += item[j];
        }
    }
}

bool within_total_bound(const int64_t* sums, int64_t g) {
    for (int64_t j = 0; j < g; ++j)
        if (sums[j] > EXACT_TOTAL_BOUND || sums[j] < -EXACT_TOTAL_BOUND) return false;
    return true;
}

Array* fold_integers_exactly(Array* y, bool alternate, int64_t per_block) {
    const int64_t n = item_count(y), g = atoms_per_item(y);
    const int32_t* v = atoms<int32_t>(y);
    int64_t one_sum = 0;
    std::unique_ptr<int64_t[]> many;
    int64_t* sums = &one_sum;
    if (g > 1) {
        many.reset(new (std::nothrow) int64_t[size_t(g)]());
        if (!many) return nullptr;
        sums = many.get();
    }
    const int64_t chunk = g < EXACT_CHUNK_ATOMS ? EXACT_CHUNK_ATOMS / g : 1;
    for (int64_t end = n; end > 0; end -= chunk) {
        if (!within_total_bound(sums, g)) return nullptr;
        const int64_t start = end > chunk ? end - chunk : 0;
        // Item i of y counts negated in -/ when i is odd.
        if (g == 1) {
            const int64_t part = list_sum(v + start, end - start, alternate);
            one_sum += alternate && start % 2 ? -part : part;
        } else {
            add_item_sums(v + start * g, end - start, g, alternate, start % 2 == 1, sums);
        }
    }
    bool fits = true;
    for (int64_t j = 0; j < g; ++j) fits = fits && sums[j] >= INT32_MIN && sums[j] <= INT32_MAX;
    Array* z = alloc_array(fits ? T_INTEGER : T_FLOATING, g, y->rank - 1, axes(y) + 1);
    if (!z) return nullptr;
    for (int64_t j = 0; j < g; ++j) {
        if (fits)
            atoms<int32_t>(z)[j] = int32_t(sums[j]);
        else
            atoms<double>(z)[j] = double(sums[j]);
    }
    const int64_t accumulator = block_bytes(T_FLOATING, g, y->rank - 1);
    count_unmade_blocks((fits ? accumulator : 0) + block_bytes(T_FLOATING, per_block * g, 1));
    return z;
}

// Folds the items of v (in the column's argument type) into a copy of its last item.
Array* fold_column(Array* v, const AtomicColumn& column) {
    if (!v) return nullptr;
    const int64_t n = item_count(v);
    Array* acc = item_at(v, n - 1);
    if (!acc) return nullptr;
    column.fold(atoms<char>(v), atoms<char>(acc), n - 1, acc->atom_count);
    if (error_number) return nullptr;
    return convert_column_result(column.flags, acc);
}

// The sum of n bytes (booleans), sixteen at a time.
int64_t count_ones(const uint8_t* b, int64_t n) {
    __m128i sums = _mm_setzero_si128();
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(v, _mm_setzero_si128()));
    }
    int64_t s = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    for (; i < n; ++i) s += b[i];
    return s;
}

// The fold of n booleans from the right for the ten truth tables that have a closed form; -1 for
// any other table. e is the index of the first 0 or 1, n when there is none.
int32_t closed_boolean_fold(uint32_t truth, const uint8_t* b, int64_t n) {
    auto first = [&](uint8_t v) {
        const void* p = std::memchr(b, v, size_t(n));
        return p ? static_cast<const uint8_t*>(p) - b : n;
    };
    switch (truth) {
    case 1: return first(0) == n;
    case 2: return first(0) % 2 == 1;
    case 4: return b[n - 1] == 1 && first(1) == n - 1;
    case 6: return int32_t(count_ones(b, n) % 2);
    case 7: return first(1) < n;
    case 8: {
        const int64_t e = first(1);
        return e < n - 1 ? e % 2 == 1 : e % 2 == 0;
    }
    case 9: return (n - count_ones(b, n)) % 2 == 0;
    case 11: return first(1) % 2 == 0;
    case 13: return b[n - 1] == 1 || first(0) < n - 1;
    case 14: {
        const int64_t e = first(0);
        return e < n - 1 ? e % 2 == 0 : e % 2 == 1;
    }
    default: return -1;
    }
}

// An array of the shape of an item of y and the given type.
Array* item_shaped(Array* y, uint32_t type) {
    return alloc_array(type, atoms_per_item(y), y->rank - 1, axes(y) + 1);
}

// +/ and -/ on booleans, in integers: s := b + s, or s := b - s, from the last item to the first.
Array* boolean_sum(Array* y, bool alternate) {
    const int64_t n = item_count(y), g = atoms_per_item(y);
    Array* z = item_shaped(y, T_INTEGER);
    if (!z) return nullptr;
    const uint8_t* b = atoms<uint8_t>(y);
    int32_t* s = atoms<int32_t>(z);
    if (g == 1) {
        const int64_t all = count_ones(b, n);
        int64_t even = 0;
        if (alternate)
            for (int64_t i = 0; i < n; i += 2) even += b[i];
        s[0] = int32_t(alternate ? 2 * even - all : all);
        return z;
    }
    const uint8_t* last = b + (n - 1) * g;
    for (int64_t j = 0; j < g; ++j) s[j] = last[j];
    for (int64_t i = n - 1; i-- > 0;) {
        const uint8_t* RESTRICT item = b + i * g;
        int32_t* RESTRICT acc = s;
        if (alternate)
            for (int64_t j = 0; j < g; ++j) acc[j] = item[j] - acc[j];
        else
            for (int64_t j = 0; j < g; ++j) acc[j] += item[j];
    }
    return z;
}

// The plane that a pair of atoms of x m b. y selects (an index 0 to 3, held in a byte).
uint8_t plane_index(uint8_t x, uint8_t y) { return uint8_t(2 * x + y); }

Array* boolean_or_fail(Array* a) {
    if (!a || a->type == T_BOOLEAN) return a;
    return convert_or_fail(T_BOOLEAN, a);
}

// The planes of m b.: plane 2x + y holds, for every atom of m, its function of x and y.
Array* truth_planes(const Array* m) {
    int32_t shape[MAX_RANK + 1];
    shape[0] = 4;
    std::memcpy(shape + 1, axes(m), 4 * size_t(m->rank));
    const int64_t k = m->atom_count;
    Array* z = alloc_array(T_BOOLEAN, 4 * k, m->rank + 1, shape);
    if (!z) return nullptr;
    const int32_t* f = atoms<int32_t>(m);
    uint8_t* d = atoms<uint8_t>(z);
    for (int32_t p = 0; p < 4; ++p)
        for (int64_t i = 0; i < k; ++i) d[p * k + i] = ((f[i] & 15) >> (3 - p)) & 1;
    return z;
}

Array* verb_ranks(const FunctionBody* b) {
    const uint8_t r[3] = {b->mr, b->lr, b->rr};
    const bool infinite = r[0] == INFINITE_RANK || r[1] == INFINITE_RANK || r[2] == INFINITE_RANK;
    Array* z = alloc_array(infinite ? T_FLOATING : T_INTEGER, 3, 1, nullptr);
    if (!z) return nullptr;
    for (int i = 0; i < 3; ++i) {
        if (infinite)
            atoms<double>(z)[i] = r[i] == INFINITE_RANK ? infinity_double : r[i];
        else
            atoms<int32_t>(z)[i] = r[i];
    }
    return z;
}

}  // namespace

Array* make_insert(Array* u, Array*) {
    if (!u) return nullptr;
    if (is_noun(u)) {
        const TempMark mark;
        return mark.keep(make_from_verb_list(u, make_integer_scalar(3)));
    }
    if (u->type != T_VERB) return fail_with(ERR_DOMAIN);
    const uint8_t id = body_of(u)->id;
    const MonadRoutine monad = id == ',' && !deref(body_of(u)->f) ? &insert_merge_axes
                               : has_atomic_dyad_row(id)          ? &insert_atomic
                                                                  : &insert_generic;
    return make_function('/', T_VERB, monad, &table_dyad, u, nullptr, nullptr, 0, INFINITE_RANK,
                         INFINITE_RANK, INFINITE_RANK);
}

Array* insert_generic(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* u = operand_of(self);
    const int64_t n = item_count(y);
    if (n == 0) return mark.keep(call_monad(y, identity_function_of(u)));
    Array* acc = item_at(y, n - 1);
    if (!acc || n == 1) return mark.keep(acc);
    Array* buffer = item_at(y, 0);
    if (!buffer) return nullptr;
    const size_t bytes = size_t(buffer->atom_count) * atom_size(y->type);
    int32_t step = temp_position();
    for (int64_t i = n - 2; i >= 0; --i) {
        std::memcpy(atoms<char>(buffer), atoms<char>(y) + size_t(i) * bytes, bytes);
        acc = keep_result(call_dyad(buffer, acc, u), step);
        if (!acc) return nullptr;
        // A buffer that u kept or returned is left to its holder.
        if (acc == buffer || buffer->use_count != 1) {
            if (!(buffer = item_at(y, 0))) return nullptr;
            step = temp_position();
        }
    }
    return mark.keep(acc);
}

Array* insert_atomic(Array* y, Array* self) {
    if (!y) return nullptr;
    if (item_count(y) <= 1 || is_empty(y) || !(y->type & FOLD_TYPES))
        return insert_generic(y, self);
    if (y->type == T_BOOLEAN) return insert_boolean(y, self);
    const AtomicColumn* column = reduce_column_of_verb(self, y->type);
    if (!column || !column->fold || (column->flags & COLUMN_RESULT_BOOLEAN))
        return insert_generic(y, self);
    const TempMark mark;
    if (y->type == T_INTEGER && column_argument_type(column->flags) == T_FLOATING) {
        const uint8_t id = atomic_row_id(*atomic_row_of_verb(self));
        if (id == '+' || id == '-') {
            const int64_t per_block = items_per_block(item_count(y), atoms_per_item(y));
            if (Array* z = fold_integers_exactly(y, id == '-', per_block)) return mark.keep(z);
            if (error_number) return nullptr;
        }
        return mark.keep(fold_integers_as_floats(y, *column));
    }
    return mark.keep(fold_column(in_argument_type(column->flags, y), *column));
}

Array* insert_boolean(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    const AtomicDyadRow& row = *atomic_row_of_verb(self);
    if (atoms_per_item(y) == 1) {
        const int32_t r = closed_boolean_fold(truth_table(row), atoms<uint8_t>(y), item_count(y));
        if (r >= 0) {
            Array* z = item_shaped(y, T_BOOLEAN);
            if (z) atoms<uint8_t>(z)[0] = uint8_t(r);
            return mark.keep(z);
        }
    }
    const uint8_t id = atomic_row_id(row);
    if (id == '+' || id == '-') return mark.keep(boolean_sum(y, id == '-'));
    const AtomicColumn* column = reduce_column_of_verb(self, T_BOOLEAN);
    if ((column->flags & COLUMN_RESULT_BOOLEAN) && column->fold)
        return mark.keep(fold_column(in_argument_type(column->flags, y), *column));
    return mark.keep(insert_atomic(convert_or_fail(T_FLOATING, y), self));
}

Array* insert_merge_axes(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    if (y->rank < 2) return mark.keep(copy_array(y));
    if (axes(y)[0] == 0) return insert_generic(y, self);
    const int64_t merged = int64_t(axes(y)[0]) * axes(y)[1];
    if (merged > 2147483647) return fail_with(ERR_LIMIT);
    int32_t shape[MAX_RANK];
    shape[0] = int32_t(merged);
    std::memcpy(shape + 1, axes(y) + 2, 4 * size_t(y->rank - 2));
    Array* z = alloc_array(y->type, y->atom_count, y->rank - 1, shape);
    if (!z) return nullptr;
    std::memcpy(atoms<char>(z), atoms<char>(y), size_t(y->atom_count) * atom_size(y->type));
    return mark.keep(z);
}

Array* table_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* u = operand_of(self);
    Array* ranks = make_integer_pair(left_rank_of(u), INFINITE_RANK);
    return mark.keep(call_dyad(x, y, rank_conjunction(u, ranks, nullptr)));
}

Array* make_boolean_or_info_adverb(Array* u, Array*) {
    if (!u) return nullptr;
    if (u->type == T_VERB)
        return make_function(ID_BOOLEAN_ADVERB, T_VERB, &verb_info_monad, nullptr, u, nullptr,
                             nullptr, 0, 0, 0, 0);
    if (!is_noun(u)) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Array* m = to_integer(u);
    if (!m) return nullptr;
    for (int32_t i = 0; i < m->atom_count; ++i) {
        const int32_t k = atoms<int32_t>(m)[i];
        if (k < -16 || k > 15) return fail_with(ERR_INDEX);
    }
    Array* planes = truth_planes(m);
    if (!planes) return nullptr;
    return mark.keep(make_function(ID_BOOLEAN_ADVERB, T_VERB, &boolean_fn_monad, &boolean_fn_dyad,
                                   m, nullptr, planes, 0, INFINITE_RANK, 0, 0));
}

Array* boolean_fn_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    x = boolean_or_fail(x);
    y = boolean_or_fail(y);
    Array* index = atomic_dyad_prefix(x, y, T_BOOLEAN, &dyad_loop<plane_index>);
    if (!index) return nullptr;
    Array* planes = deref(body_of(self)->h);
    const int32_t m_rank = planes->rank - 1;
    const int64_t k = planes->atom_count / 4;
    if (index->rank + m_rank > MAX_RANK) return fail_with(ERR_LIMIT);
    const int64_t total = int64_t(index->atom_count) * k;
    if (total > 2147483647) return fail_with(ERR_WS_FULL);
    int32_t shape[2 * MAX_RANK];
    std::memcpy(shape, axes(index), 4 * size_t(index->rank));
    std::memcpy(shape + index->rank, axes(planes) + 1, 4 * size_t(m_rank));
    Array* z = alloc_array(T_BOOLEAN, total, index->rank + m_rank, shape);
    if (!z || k == 0) return mark.keep(z);
    const uint8_t* p = atoms<uint8_t>(index);
    const uint8_t* plane = atoms<uint8_t>(planes);
    uint8_t* d = atoms<uint8_t>(z);
    for (int32_t i = 0; i < index->atom_count; ++i, d += k)
        std::memcpy(d, plane + p[i] * k, size_t(k));
    return mark.keep(z);
}

Array* boolean_fn_monad(Array* y, Array* self) { return boolean_fn_dyad(boolean_zero, y, self); }

Array* verb_info_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &verb_info_monad);
    const TempMark mark;
    Array* k = to_integer(y);
    if (!k) return nullptr;
    switch (atoms<int32_t>(k)[0]) {
    case 0: return mark.keep(verb_ranks(body_of(operand_of(self))));
    case 1: return mark.keep(linear_rep(identity_function_of(operand_of(self))));
    case -1: return mark.keep(linear_rep(inverse_of(operand_of(self))));
    default: return fail_with(ERR_DOMAIN);
    }
}
