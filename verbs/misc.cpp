// The miscellaneous verbs.
//
// The identities hand back copies, never their argument: the cell engine reuses its argument
// buffer. The random number generator is the multiplicative congruential one with multiplier
// 16807 and modulus 2^31 - 1, stepped in doubles; roll and deal store the state back only when
// they succeed, so a failing call leaves the sequence where it was.
//
// Special cases: less on one-byte atoms (a table of the bytes of y); run-together of contents of
// one type and shape, and of lists (joined without append); link onto a boxed list; deal of few
// numbers from many (the exchanges are kept in a small table instead of the whole list).
#include "verbs/misc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/parser.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "system/params.h"
#include "verbs/box.h"
#include "verbs/match.h"
#include "verbs/shape.h"

namespace {

constexpr double RANDOM_MODULUS = 2147483647.0;

inline double next_random(double s) { return std::fmod(s * 16807.0, RANDOM_MODULUS); }

// The same atoms under another shape.
Array* with_shape(const Array* y, int32_t rank, const int32_t* shape) {
    Array* z = alloc_array(y->type, y->atom_count, rank, shape);
    if (z) std::memcpy(atoms<char>(z), atoms<char>(y), size_t(y->atom_count) * atom_size(y->type));
    return z;
}

Array* ravel_of(const Array* y) {
    const int32_t n = y->atom_count;
    return with_shape(y, 1, &n);
}

// The items of x whose flag is keep; a scalar x is one item and gives a list.
Array* select_items(const Array* x, const uint8_t* flags, uint8_t keep) {
    const int32_t n = x->rank ? axes(x)[0] : 1;
    const int64_t item = atoms_per_item(x) * atom_size(x->type);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) count += flags[i] == keep;
    int32_t shape[MAX_RANK];
    const int32_t r = x->rank ? x->rank : 1;
    std::memcpy(shape + 1, axes(x) + 1, 4 * size_t(r - 1));
    shape[0] = count;
    Array* z = alloc_array(x->type, int64_t(count) * atoms_per_item(x), r, shape);
    if (!z) return nullptr;
    const char* from = atoms<char>(x);
    char* to = atoms<char>(z);
    for (int32_t i = 0; i < n; ++i, from += item) {
        if ((i & (POLL_STEPS - 1)) == POLL_STEPS - 1 && !poll_break()) return nullptr;
        if (flags[i] != keep) continue;
        std::memcpy(to, from, size_t(item));
        to += item;
    }
    return z;
}

// x -. y for one-byte atoms and a list x: the bytes of y struck out of a table.
Array* without_bytes(const Array* x, const Array* y) {
    uint8_t present[256] = {};
    const uint8_t* yb = atoms<uint8_t>(y);
    for (int32_t i = 0; i < y->atom_count; ++i) present[yb[i]] = 1;
    Array* flags = alloc_array(T_BOOLEAN, x->atom_count, 1, nullptr);
    if (!flags) return nullptr;
    const uint8_t* xb = atoms<uint8_t>(x);
    uint8_t* f = atoms<uint8_t>(flags);
    for (int32_t i = 0; i < x->atom_count; ++i) f[i] = present[xb[i]];
    return select_items(x, f, 0);
}

// y brought to the rank of x's items and one axis more: a lower rank gains a leading axis of 1,
// a higher rank has its leading axes merged into one.
Array* as_items_of(Array* y, int32_t r) {
    int32_t shape[MAX_RANK];
    if (y->rank < r) {
        shape[0] = 1;
        std::memcpy(shape + 1, axes(y), 4 * size_t(y->rank));
        return with_shape(y, y->rank + 1, shape);
    }
    const int32_t merged = y->rank - r + 1;
    shape[0] = int32_t(checked_product(merged, axes(y)));
    std::memcpy(shape + 1, axes(y) + merged, 4 * size_t(r - 1));
    return with_shape(y, r, shape);
}

// Reverses axis k of a list already shaped: each run of the axis's blocks is turned around.
void reverse_axis(int32_t* v, int64_t total, int64_t length, int64_t stride) {
    const int64_t span = length * stride;
    for (int64_t base = 0; base < total; base += span)
        for (int64_t i = 0; i < length / 2; ++i)
            std::swap_ranges(v + base + i * stride, v + base + (i + 1) * stride,
                             v + base + (length - 1 - i) * stride);
}

Array* integer_table(const Array* y) {
    const int32_t r = y->atom_count;
    if (r > MAX_RANK) return fail_with(ERR_LIMIT);
    const int32_t* v = atoms<int32_t>(y);
    int32_t shape[MAX_RANK] = {};
    for (int32_t j = 0; j < r; ++j) {
        const int64_t m = v[j] < 0 ? -int64_t(v[j]) : v[j];
        if (m > 2147483647) return fail_with(ERR_WS_FULL);
        shape[j] = int32_t(m);
    }
    const int64_t total = checked_product(r, shape);
    if (total < 0) return fail_with(ERR_WS_FULL);
    Array* z = alloc_array(T_INTEGER, total, r, shape);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    for (int64_t i = 0; i < total; ++i) d[i] = int32_t(i);
    if (total == 0) return z;
    int64_t stride = total;
    for (int32_t j = 0; j < r; ++j) {
        stride /= shape[j];
        if (v[j] < 0) reverse_axis(d, total, shape[j], stride);
    }
    return z;
}

Array* integer_list(int32_t n) {
    if (n >= 0) return make_progression(n, 0, 1);
    const int64_t m = -int64_t(n);
    if (m > 2147483647) return fail_with(ERR_WS_FULL);
    return make_progression(m, int32_t(m - 1), -1);
}

// The text of a sentence: a literal list (a scalar, a name or an empty array read as one).
Array* sentence_text(Array* y) {
    if (y->type == T_LITERAL && y->rank == 1) return y;
    if (is_empty(y)) return empty_literal_list;
    return make_literal_list(y->atom_count, atoms<char>(y));
}

// ---- Run-together and link ----

struct Contents {
    uint32_t type = 0;       // the one type of all, 0 when they differ
    int32_t rank = 1;        // the largest rank, at least 1
    bool same_trailing = true;
};

Contents survey_contents(const Array* y) {
    Contents c;
    const Array* first = box_item(y, 0);
    c.type = first->type;
    for (int32_t i = 0; i < y->atom_count; ++i) {
        const Array* b = box_item(y, i);
        if (b->type != c.type) c.type = 0;
        if (b->rank > c.rank) c.rank = b->rank;
    }
    if (c.rank > 1)
        for (int32_t i = 0; i < y->atom_count && c.same_trailing; ++i) {
            const Array* b = box_item(y, i);
            const size_t trailing = 4 * size_t(c.rank - 1);
            c.same_trailing = b->rank == c.rank &&
                              std::memcmp(axes(b) + 1, axes(first) + 1, trailing) == 0;
        }
    return c;
}

// The contents joined item after item, all of type t (a scalar is one item); each content of
// another type is converted first.
Array* join_contents(const Array* y, uint32_t t, int32_t rank, const int32_t* trailing) {
    int64_t items = 0, atoms_total = 0;
    for (int32_t i = 0; i < y->atom_count; ++i) {
        const Array* b = box_item(y, i);
        items += b->rank ? axes(b)[0] : 1;
        atoms_total += b->atom_count;
    }
    if (items > 2147483647 || atoms_total > 2147483647) return fail_with(ERR_WS_FULL);
    int32_t shape[MAX_RANK];
    shape[0] = int32_t(items);
    std::memcpy(shape + 1, trailing, 4 * size_t(rank - 1));
    Array* z = alloc_array(t, atoms_total, rank, shape);
    if (!z) return nullptr;
    const uint32_t size = atom_size(t);
    char* to = atoms<char>(z);
    for (int32_t i = 0; i < y->atom_count; ++i) {
        Array* b = box_item(y, i);
        if (is_empty(b)) continue;
        if (b->type != t && !(b = convert_or_fail(t, b))) return nullptr;
        std::memcpy(to, atoms<char>(b), size_t(b->atom_count) * size);
        to += int64_t(b->atom_count) * size;
    }
    return z;
}

// The type that appending lists gives: the largest of the non-empty contents, which must be
// compatible with one another; the largest of all when every content is empty.
uint32_t joined_list_type(const Array* y) {
    uint32_t t = 0, all = 0;
    for (int32_t i = 0; i < y->atom_count; ++i) {
        const Array* b = box_item(y, i);
        if (b->type > all) all = b->type;
        if (is_empty(b)) continue;
        if (t && !types_compatible(t, b->type)) {
            signal_error(ERR_DOMAIN);
            return 0;
        }
        if (b->type > t) t = b->type;
    }
    return t ? t : all;
}

// c(n-2) , c(n-1), then c(n-3) , that, and so on.
Array* append_from_right(const Array* y) {
    const int32_t n = y->atom_count;
    Array* z = box_item(y, n - 1);
    for (int32_t i = n - 2; i >= 0 && z; --i) z = append(box_item(y, i), z);
    return list_from_scalar(z);
}

// Box x before a boxed or fill-box list or scalar y.
Array* link_onto_list(Array* bx, Array* y) {
    if (y->type == T_FILLBOX && !(bx = convert_or_fail(T_FILLBOX, bx))) return nullptr;
    const uint32_t size = atom_size(y->type);
    Array* z = alloc_array(y->type, int64_t(y->atom_count) + 1, 1, nullptr);
    if (!z) return nullptr;
    std::memcpy(atoms<char>(z), atoms<char>(bx), size);
    std::memcpy(atoms<char>(z) + size, atoms<char>(y), size_t(y->atom_count) * size);
    return z;
}

// ---- Deal ----

// The exchanges of deal on the list n-1, n-2, ..., 0 kept for the positions they touch only:
// an open-addressing table of (position, value) pairs, a position absent holding n-1-position.
struct SparseList {
    int32_t* pairs;
    uint32_t mask;
    int32_t n;
    int32_t* slot(int32_t p) {
        for (uint32_t s = (uint32_t(p) * 2654435761u) & mask;; s = (s + 1) & mask) {
            int32_t* e = pairs + 2 * s;
            if (e[0] == p || e[0] < 0) return e;
        }
    }
    int32_t get(int32_t p) {
        const int32_t* e = slot(p);
        return e[0] < 0 ? n - 1 - p : e[1];
    }
    void put(int32_t p, int32_t v) {
        int32_t* e = slot(p);
        e[0] = p;
        e[1] = v;
    }
};

Array* deal_sparse(int32_t k, int32_t n, double* seed) {
    uint32_t size = 16;
    while (size < 4 * uint32_t(k)) size *= 2;
    Array* table = alloc_array(T_INTEGER, 2 * int64_t(size), 1, nullptr);
    Array* z = alloc_array(T_INTEGER, k, 1, nullptr);
    if (!table || !z) return nullptr;
    std::memset(atoms<int32_t>(table), 0xff, 8 * size_t(size));
    SparseList list{atoms<int32_t>(table), size - 1, n};
    double s = *seed;
    int32_t* d = atoms<int32_t>(z);
    for (int32_t i = 0; i < k; ++i) {
        if ((i & (POLL_STEPS - 1)) == 0 && !poll_break()) return nullptr;
        s = next_random(s);
        const int32_t m = int32_t(std::floor(s * (n - i) / (RANDOM_MODULUS + 1)));
        const int32_t a = list.get(i), b = list.get(i + m);
        list.put(i + m, a);
        d[i] = b;   // position i is never read again
    }
    *seed = s;
    return z;
}

Array* deal_dense(int32_t k, int32_t n, double* seed) {
    Array* list = make_progression(n, n - 1, -1);
    if (!list) return nullptr;
    int32_t* v = atoms<int32_t>(list);
    double s = *seed;
    for (int32_t i = 0; i < k; ++i) {
        if ((i & (POLL_STEPS - 1)) == 0 && !poll_break()) return nullptr;
        s = next_random(s);
        const int32_t m = int32_t(std::floor(s * (n - i) / (RANDOM_MODULUS + 1)));
        std::swap(v[i], v[i + m]);
    }
    *seed = s;
    Array* z = alloc_array(T_INTEGER, k, 1, nullptr);
    if (z) std::memcpy(atoms<int32_t>(z), v, 4 * size_t(k));
    return z;
}

}  // namespace

Array* without(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    if (x->type == y->type && (x->type == T_BOOLEAN || x->type == T_LITERAL) && x->rank <= 1)
        return mark.keep(without_bytes(x, y));
    if (x->rank > y->rank + 1) return mark.keep(copy_array(x));
    if (y->rank != 0 && y->rank != x->rank && !(y = as_items_of(y, x->rank > 1 ? x->rank : 1)))
        return nullptr;
    Array* found = list_from_scalar(member(x, y));
    if (!found) return nullptr;
    return mark.keep(select_items(x, atoms<uint8_t>(found), 0));
}

Array* unique(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* first = unique_mask(y);
    if (!first) return nullptr;
    return mark.keep(select_items(y, atoms<uint8_t>(first), 1));
}

Array* integers(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* v = to_integer(y);
    if (!v) return nullptr;
    if (v->atom_count == 1) return mark.keep(integer_list(atoms<int32_t>(v)[0]));
    return mark.keep(integer_table(v));
}

Array* execute(Array* y) {
    if (!require_literal_list(y)) return nullptr;
    const TempMark mark;
    Array* text = sentence_text(y);
    if (!text) return nullptr;
    Array* z = parse_sentence(tokenize(text));
    assignment_flag = false;
    if (!z) return nullptr;
    if (z == the_mark) return empty_boolean_list;
    return mark.keep(require_noun(z));
}

Array* execute_with_fallback(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    Array* z = run_silently([&] { return execute(y); });
    return z ? z : execute(x);
}

Array* run_together(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    if (y->type != T_BOXED || is_empty(y)) return mark.keep(ravel_of(y));
    const Contents c = survey_contents(y);
    const Array* first = box_item(y, 0);
    if (c.type && (c.rank == 1 || c.same_trailing))
        return mark.keep(join_contents(y, c.type, c.rank, axes(first) + 1));
    if (c.rank == 1) {
        const uint32_t t = joined_list_type(y);
        if (!t) return nullptr;
        return mark.keep(join_contents(y, t, 1, axes(first) + 1));
    }
    return mark.keep(append_from_right(y));
}

Array* link(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    if (!(x->type & T_POINTER_ATOMS) && !(y->type & T_POINTER_ATOMS) &&
        temp_index + 5 <= TEMP_BLOCK_SLOTS) {
        // Two arrays without references: the copies of both in a list of two boxes. The two
        // boxes the plain algorithm makes for them and leaves when the list is kept are counted
        // as made; the stack's current block holds every entry it would have made.
        Array* a = copy_array(x);
        Array* b = a ? copy_array(y) : nullptr;
        Array* z = b ? alloc_array(T_BOXED, 2, 1, nullptr) : nullptr;
        if (!z) return nullptr;
        set_box_item(z, 0, a);
        set_box_item(z, 1, b);
        count_unmade_blocks(2 * block_bytes(T_BOXED, 1, 0));
        return z;
    }
    const TempMark mark;
    Array* bx = box(x);
    if (!bx) return nullptr;
    if (is_empty(y) || !(y->type & (T_BOXED | T_FILLBOX))) y = box(y);
    if (!y) return nullptr;
    if (y->rank <= 1) return mark.keep(link_onto_list(bx, y));
    return mark.keep(append(bx, y));
}

Array* roll(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    double s = random_seed;
    Array* v = to_integer(y);
    if (!v) return nullptr;
    const int32_t n = v->atom_count;
    const int32_t* a = atoms<int32_t>(v);
    const bool all_two = std::all_of(a, a + n, [](int32_t e) { return e == 2; });
    Array* z = alloc_array(all_two ? T_BOOLEAN : T_INTEGER, n, v->rank, axes(v));
    if (!z) return nullptr;
    if (all_two) {
        uint8_t* d = atoms<uint8_t>(z);
        for (int32_t i = 0; i < n; ++i) {
            if ((i & (POLL_STEPS - 1)) == 0 && !poll_break()) return nullptr;
            s = next_random(s);
            d[i] = s > RANDOM_MODULUS / 2;
        }
    } else {
        int32_t* d = atoms<int32_t>(z);
        for (int32_t i = 0; i < n; ++i) {
            if ((i & (POLL_STEPS - 1)) == 0 && !poll_break()) return nullptr;
            if (a[i] < 1) return fail_with(ERR_DOMAIN);
            s = next_random(s);
            d[i] = int32_t(std::floor(s * a[i] / RANDOM_MODULUS));
        }
    }
    random_seed = int32_t(s);
    return mark.keep(z);
}

Array* deal(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const int32_t k = integer_scalar_value(x);
    const int32_t n = integer_scalar_value(y);
    if (error_number) return nullptr;
    if (k < 0 || k > n) return fail_with(ERR_DOMAIN);
    double s = random_seed;
    Array* z = int64_t(k) * 8 < n ? deal_sparse(k, n, &s) : deal_dense(k, n, &s);
    if (!z) return nullptr;
    random_seed = int32_t(s);
    return mark.keep(z);
}

Array* identity_left(Array* y, Array*) { return copy_array(y); }
Array* left_argument(Array* x, Array* y, Array*) { return y ? copy_array(x) : nullptr; }
Array* identity_right(Array* y, Array*) { return copy_array(y); }
Array* right_argument(Array* x, Array* y, Array*) { return x ? copy_array(y) : nullptr; }
Array* without_dyad(Array* x, Array* y, Array*) { return without(x, y); }
Array* unique_monad(Array* y, Array*) { return unique(y); }

Array* integers_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &integers_monad);
    return integers(y);
}

Array* execute_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &execute_monad);
    return execute(y);
}

Array* execute_with_fallback_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 1 || y->rank > 1)
        return apply_dyad_cells(x, y, self, 1, 1, &execute_with_fallback_dyad);
    return execute_with_fallback(x, y);
}

Array* run_together_monad(Array* y, Array*) { return run_together(y); }
Array* link_dyad(Array* x, Array* y, Array*) { return link(x, y); }

Array* constant_verb_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const uint8_t id = body_of(self)->id;
    if (id == ID_INFINITY_CONSTANT) return float_infinity;
    const int32_t digit = id - ID_CONSTANT_0;
    if (digit == 0) return boolean_zero;
    if (digit == 1) return boolean_one;
    return make_integer_scalar(digit);
}

Array* constant_verb_dyad(Array* x, Array* y, Array* self) {
    return x ? constant_verb_monad(y, self) : nullptr;
}

Array* roll_monad(Array* y, Array*) { return roll(y); }

Array* deal_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 0 || y->rank > 0) return apply_dyad_cells(x, y, self, 0, 0, &deal_dyad);
    return deal(x, y);
}
