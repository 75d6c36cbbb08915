// Permutations: normalising indices, completing a short direct form and inverting one; the
// cycle and direct forms, Lehmer codes and permutation indices of C. and A.
//
// Indices are checked in 64 bits, so that adding n to the most negative integer cannot wrap.
#include "verbs/permute.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "verbs/base.h"
#include "verbs/factorial.h"
#include "verbs/from.h"
#include "verbs/shape.h"

namespace {

// Adapts inverse_permutation to the signature apply_monad_cells expects, so a table is inverted
// row by row; the cells are lists, so the rank test there does not split again.
Array* inverse_of_list(Array* y, Array*) { return inverse_permutation(y); }

}  // namespace

Array* normalize_indices(int32_t n, Array* indices) {
    Array* i = to_integer(indices);
    if (!i) return nullptr;
    Array* z = alloc_array(T_INTEGER, i->atom_count, i->rank, axes(i));
    if (!z) return nullptr;
    const int32_t* s = atoms<int32_t>(i);
    int32_t* d = atoms<int32_t>(z);
    for (int32_t k = 0; k < i->atom_count; ++k) {
        // With n = 5, an entry of -2 becomes 3, while -6 becomes -1 and 5 stays 5, and both of
        // those fail the range check.
        const int64_t v = s[k] + (s[k] < 0 ? int64_t(n) : 0);
        if (v < 0 || v >= n) return fail_with(ERR_INDEX);
        d[k] = int32_t(v);
    }
    return z;
}

// Flags the indices p names, writes the unflagged ones in ascending order, then appends p. With n
// = 5 and p = 3 1 the missing indices are 0 2 4, so the result is 0 2 4 3 1.
Array* standard_permutation(int32_t n, Array* p) {
    Array* q = normalize_indices(n, p);
    if (!q) return nullptr;
    if (q->atom_count > n) return fail_with(ERR_INDEX);
    Array* named = alloc_array(T_BOOLEAN, n, 1, nullptr);
    if (!named) return nullptr;
    uint8_t* seen = atoms<uint8_t>(named);
    std::memset(seen, 0, size_t(n));
    const int32_t* s = atoms<int32_t>(q);
    int32_t distinct = 0;
    for (int32_t k = 0; k < q->atom_count; ++k) {
        // The flag is tested before it is set, so a repeated entry adds nothing and leaves
        // distinct short of the entry count.
        distinct += !seen[s[k]];
        seen[s[k]] = 1;
    }
    // This test also protects the copy below: n = 3 with p = 0 0 would leave two gaps plus two
    // entries, four values for the three slots of z.
    if (distinct != q->atom_count) return fail_with(ERR_INDEX);
    Array* z = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    int32_t at = 0;
    for (int32_t k = 0; k < n; ++k)
        if (!seen[k]) d[at++] = k;
    std::memcpy(d + at, s, 4 * size_t(q->atom_count));
    return z;
}

// Writes k at slot q[k] of the completed list, so 2 0 1 gives 1 2 0. The completion names each
// index exactly once, which is why the loop fills every slot of z.
Array* inverse_permutation(Array* p) {
    Array* i = to_integer(p);
    if (!i) return nullptr;
    if (i->rank > 1) return apply_monad_cells(i, nullptr, 1, &inverse_of_list);
    int64_t size = 0;
    const int32_t* s = atoms<int32_t>(i);
    for (int32_t k = 0; k < i->atom_count; ++k) {
        // A negative entry asks for the smallest size that admits it: -3 counts as 2 and needs
        // size 3. Widening before the negation keeps the most negative integer from overflowing.
        const int64_t v = s[k] < 0 ? -int64_t(s[k]) - 1 : s[k];
        if (v + 1 > size) size = v + 1;
    }
    if (size > 2147483647) return fail_with(ERR_WS_FULL);
    Array* q = standard_permutation(int32_t(size), i);
    if (!q) return nullptr;
    Array* z = alloc_array(T_INTEGER, size, 1, nullptr);
    if (!z) return nullptr;
    const int32_t* qs = atoms<int32_t>(q);
    int32_t* d = atoms<int32_t>(z);
    for (int32_t k = 0; k < int32_t(size); ++k) d[qs[k]] = k;
    return z;
}

namespace {

constexpr int32_t I = INFINITE_RANK;

bool is_boxed(const Array* a) { return a->type == T_BOXED || a->type == T_FILLBOX; }

// The two boxed types store their atoms differently, so the type picks the accessor. Call it only
// on an array that is_boxed accepts.
Array* contents_of(const Array* a, int64_t i) {
    if (a->type == T_FILLBOX) return deref(atoms<FillBoxAtom>(a)[i].contents);
    return box_item(a, i);
}

// A binary indexed tree over the values 0 .. n-1, counting the values present.
struct ValueCounts {
    // Slot i (from 1) counts as many values as the lowest set bit of i, ending at value i - 1:
    // slot 4 covers values 0 to 3, slot 6 covers 4 and 5. Slot 0 is unused.
    std::vector<int32_t> tree;
    explicit ValueCounts(int32_t n) : tree(size_t(n) + 1, 0) {}
    void add(int32_t v, int32_t d) {
        // i & (~i + 1) isolates the lowest set bit, and adding it moves to the next slot covering
        // v. For v = 2 and n = 8 the slots updated are 3, 4 and 8.
        for (size_t i = size_t(v) + 1; i < tree.size(); i += i & (~i + 1)) tree[i] += d;
    }
    // How many present values are below v.
    int32_t below(int32_t v) const {
        int32_t s = 0;
        // Removing the lowest set bit steps back over disjoint blocks: below(6) adds slot 6
        // (values 4 and 5) and slot 4 (values 0 to 3).
        for (size_t i = size_t(v); i > 0; i -= i & (~i + 1)) s += tree[i];
        return s;
    }
    // The present value with c present values below it.
    int32_t select(int32_t c) const {
        // Descends by halving blocks and skips one whenever it holds no more than c present
        // values. With 0, 2 and 3 present of n = 4 and c = 1, slot 4 (count 3) is refused, slot 2
        // (count 1) is skipped leaving c = 0, slot 3 is refused, and the answer is 2. c must be
        // non-negative and below the number present.
        size_t at = 0, step = 1;
        while (step * 2 < tree.size()) step *= 2;
        for (; step; step /= 2)
            if (at + step < tree.size() && tree[at + step] <= c) {
                at += step;
                c -= tree[at];
            }
        return int32_t(at);
    }
};

Array* integer_list(const std::vector<int32_t>& v, size_t from, size_t n) {
    Array* z = alloc_array(T_INTEGER, int64_t(n), 1, nullptr);
    if (!z) return nullptr;
    if (n) std::memcpy(atoms<int32_t>(z), v.data() + from, 4 * n);
    return z;
}

// The radix n, n-1, ..., 1.
Array* falling_radix(int32_t n) { return make_progression(n, n, -1); }

// The size of the cycles run together: 1 + their largest entry.
bool cycles_size(Array* cycles, int64_t* size) {
    *size = 0;
    for (int32_t c = 0; c < cycles->atom_count; ++c) {
        Array* e = to_integer(contents_of(cycles, c));
        if (!e) return false;
        *size = std::max(*size, permutation_size(e));
    }
    if (*size > 2147483647) {
        signal_error(ERR_WS_FULL);
        return false;
    }
    return true;
}

// The direct form of a list y for A. : the cycles' direct form for a boxed y, else the standard
// completion to 1 + its largest entry.
Array* direct_form(Array* y) {
    if (is_boxed(y)) {
        int64_t n;
        if (!cycles_size(y, &n)) return nullptr;
        return cycles_to_direct(int32_t(n), y);
    }
    Array* p = to_integer(y);
    if (!p) return nullptr;
    const int64_t n = permutation_size(p);
    if (n > 2147483647) return fail_with(ERR_WS_FULL);
    // The list is ravelled first, so a scalar y is treated as a list of one entry.
    return standard_permutation(int32_t(n), ravel(p));
}

}  // namespace

// Negative entries never raise the result, unlike in inverse_permutation: -1 2 gives 3, but -1
// alone gives 0, and normalize_indices then rejects it. The sum is 64-bit so that callers can
// detect an entry of 2147483647.
int64_t permutation_size(const Array* p) {
    int64_t size = 0;
    const int32_t* s = atoms<int32_t>(p);
    for (int32_t k = 0; k < p->atom_count; ++k) size = std::max(size, int64_t(s[k]) + 1);
    return size;
}

// Follows j to qs[j] from each unvisited index until the walk closes. For 1 2 0 4 3 the walks are
// 0 1 2 and 3 4, which become the boxes 2 0 1 and 4 3.
Array* direct_to_cycles(int32_t n, Array* p) {
    const TempMark mark;
    Array* q = standard_permutation(n, p);
    if (!q) return nullptr;
    const int32_t* qs = atoms<int32_t>(q);
    std::vector<uint8_t> visited(size_t(n), 0);
    std::vector<int32_t> entries;
    entries.reserve(size_t(n));
    struct Cycle {
        size_t start, length;
        int32_t largest;
    };
    std::vector<Cycle> cycles;
    for (int32_t i = 0; i < n; ++i) {
        if (visited[size_t(i)]) continue;
        const size_t start = entries.size();
        int32_t j = i;
        // The walk is sure to come back to i because standard_permutation returned a true
        // permutation; with a repeated entry it could loop without meeting i.
        do {
            entries.push_back(j);
            visited[size_t(j)] = 1;
            j = qs[j];
        } while (j != i);
        auto top = std::max_element(entries.begin() + ptrdiff_t(start), entries.end());
        const int32_t largest = *top;
        // Rotating, rather than sorting, keeps the cyclic order and so the same cycle.
        std::rotate(entries.begin() + ptrdiff_t(start), top, entries.end());
        cycles.push_back({start, entries.size() - start, largest});
    }
    std::sort(cycles.begin(), cycles.end(),
              [](const Cycle& a, const Cycle& b) { return a.largest < b.largest; });
    Array* z = alloc_array(T_BOXED, int64_t(cycles.size()), 1, nullptr);
    if (!z) return nullptr;
    for (size_t c = 0; c < cycles.size(); ++c) {
        Array* list = integer_list(entries, cycles[c].start, cycles[c].length);
        if (!list) return nullptr;
        set_box_item(z, int64_t(c), list);
    }
    return mark.keep(z);
}

// Starts from the identity and shifts values along each cycle: for n = 3 the cycle 2 0 1 turns 0 1
// 2 into 1 2 0, undoing direct_to_cycles.
Array* cycles_to_direct(int32_t n, Array* cycles) {
    if (n < 0) return fail_with(ERR_INDEX);
    const TempMark mark;
    Array* z = make_progression(n, 0, 1);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    // Holds the number of the cycle that last used an index, so the repeat check needs no clearing
    // between cycles, and an index may still occur in several cycles.
    std::vector<int32_t> stamp(size_t(n), -1);
    // The order matters when cycles overlap: 0 1 and 1 2 with n = 3 give 2 0 1 this way, but 1 2 0
    // if the first were applied first.
    for (int32_t c = cycles->atom_count - 1; c >= 0; --c) {
        Array* e = normalize_indices(n, contents_of(cycles, c));
        if (!e) return nullptr;
        const int32_t* s = atoms<int32_t>(e);
        const int32_t len = e->atom_count;
        for (int32_t t = 0; t < len; ++t) {
            if (stamp[size_t(s[t])] == c) return fail_with(ERR_INDEX);
            stamp[size_t(s[t])] = c;
        }
        // Entries have been validated by now, so a one-entry cycle out of range still fails. An
        // empty cycle must stop here, before s[0] is read.
        if (len < 2) continue;
        const int32_t first = d[s[0]];
        for (int32_t t = 0; t + 1 < len; ++t) d[s[t]] = d[s[t + 1]];
        d[s[len - 1]] = first;
    }
    return mark.keep(z);
}

// Scans from the right, counting the values already passed that are smaller: 2 0 1 gives 2 0 0. p
// must be a complete direct form, since its entries index the tree unchecked.
Array* permutation_to_lehmer(Array* p) {
    const int32_t n = p->atom_count;
    Array* z = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!z) return nullptr;
    const int32_t* s = atoms<int32_t>(p);
    int32_t* d = atoms<int32_t>(z);
    ValueCounts later(n);
    for (int32_t k = n - 1; k >= 0; --k) {
        d[k] = later.below(s[k]);
        later.add(s[k], 1);
    }
    return z;
}

Array* lehmer_to_permutation(Array* code) {
    const int32_t n = code->atom_count;
    Array* z = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!z) return nullptr;
    const int32_t* c = atoms<int32_t>(code);
    int32_t* d = atoms<int32_t>(z);
    ValueCounts left(n);
    for (int32_t v = 0; v < n; ++v) left.add(v, 1);
    for (int32_t i = 0; i < n; ++i) {
        // At step i there are n - i values left, and select needs its count below that number.
        if (c[i] < 0 || c[i] >= n - i) return fail_with(ERR_INDEX);
        d[i] = left.select(c[i]);
        left.add(d[i], -1);
    }
    return z;
}

Array* convert_permutation_form(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    if (is_boxed(y)) return mark.keep(direct_form(y));
    Array* p = to_integer(y);
    if (!p) return nullptr;
    const int64_t n = permutation_size(p);
    if (n > 2147483647) return fail_with(ERR_WS_FULL);
    return mark.keep(direct_to_cycles(int32_t(n), ravel(p)));
}

Array* permute(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const int32_t n = y->rank ? axes(y)[0] : 1;
    // A short x moves the named items to the end: x = 0 with three items completes to 1 2 0, so
    // the first item becomes the last.
    Array* p = is_boxed(x) ? cycles_to_direct(n, x) : standard_permutation(n, ravel(x));
    return mark.keep(from(p, y));
}

Array* permutation_index(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* p = direct_form(y);
    if (!p) return nullptr;
    // For 2 0 1 the code is 2 0 0, and in the radix 3 2 1 its value is 2 * 2 = 4.
    return mark.keep(decode(falling_radix(p->atom_count), permutation_to_lehmer(p)));
}

Array* permutation_by_index(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const int32_t n = y->rank ? axes(y)[0] : 1;
    Array* v = convert_or_fail(T_FLOATING, x);
    if (!v) return nullptr;
    const double count = factorial_real(n);
    for (int32_t i = 0; i < v->atom_count; ++i) {
        const double a = atoms<double>(v)[i];
        // Written as a negated range so that a NaN fails too. With three items the accepted range
        // is -6 up to, but not including, 6.
        if (!(a >= -count && a < count)) return fail_with(ERR_INDEX);
    }
    Array* code = to_integer(ravel(encode(falling_radix(n), x)));
    if (!code) return nullptr;
    return mark.keep(from(lehmer_to_permutation(code), y));
}

Array* cycles_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &cycles_monad);
    return convert_permutation_form(y);
}

Array* permute_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    // An unboxed table is split into rows, each applied to the whole of y; a boxed x is one
    // permutation whatever its rank.
    if (!is_boxed(x) && x->rank > 1) return apply_dyad_cells(x, y, self, 1, I, &permute_dyad);
    return permute(x, y);
}

Array* permutation_index_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &permutation_index_monad);
    return permutation_index(y);
}

Array* permutation_by_index_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 0) return apply_dyad_cells(x, y, self, 0, I, &permutation_by_index_dyad);
    return permutation_by_index(x, y);
}
