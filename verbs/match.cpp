// Match, membership, self-classify, the nub sieve and string search.
//
// Match compares two arrays as wholes and is what every boxed comparison in the system rests on.
// Arrays of different shapes never match, empty arrays of one shape always do, and numbers of
// different types are compared in the larger type without converting either array, so match
// allocates nothing. Floating and complex atoms compare tolerantly under a non-zero tolerance;
// under a zero tolerance they must be equal, a zero of either sign being zero.
//
// The membership verbs are index-of read in other ways; string search tests sixteen positions at
// a time on the pattern's first and last bytes and stays linear in the text whatever the pattern
// holds.
#include "verbs/match.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>
#include <type_traits>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "verbs/box.h"
#include "verbs/complex.h"
#include "verbs/indexof.h"
#include "verbs/misc.h"

namespace {

// ---- Numbers compared in a common type ----

inline bool same_double(double a, double b) { return a == b || std::memcmp(&a, &b, 8) == 0; }

inline int32_t as_integer(uint8_t v) { return v; }
inline int32_t as_integer(int32_t v) { return v; }
inline double as_double(uint8_t v) { return v; }
inline double as_double(int32_t v) { return v; }
inline double as_double(double v) { return v; }
inline Complex as_complex(uint8_t v) { return {double(v), 0}; }
inline Complex as_complex(int32_t v) { return {double(v), 0}; }
inline Complex as_complex(double v) { return {v, 0}; }
inline Complex as_complex(Complex v) { return v; }

template <class T, class X, class Y>
bool all_equal(const X* x, const Y* y, int64_t n, bool tolerant) {
    if constexpr (std::is_same_v<T, int32_t>) {
        for (int64_t i = 0; i < n; ++i)
            if (as_integer(x[i]) != as_integer(y[i])) return false;
    } else if constexpr (std::is_same_v<T, double>) {
        for (int64_t i = 0; i < n; ++i) {
            const double a = as_double(x[i]), b = as_double(y[i]);
            if (tolerant ? !tolerant_equal(a, b) : !same_double(a, b)) return false;
        }
    } else {
        for (int64_t i = 0; i < n; ++i) {
            const Complex a = as_complex(x[i]), b = as_complex(y[i]);
            if (tolerant ? !complex_tolerant_equal(a, b)
                         : !(same_double(a.re, b.re) && same_double(a.im, b.im)))
                return false;
        }
    }
    return true;
}

// The numeric types up to T, in the order of their codes.
template <class T>
constexpr uint32_t rank_of_type() {
    if constexpr (std::is_same_v<T, int32_t>) return T_INTEGER;
    if constexpr (std::is_same_v<T, double>) return T_FLOATING;
    return T_COMPLEX;
}

template <class T, class X>
bool equal_to_y(const X* x, const Array* y, int64_t n, bool tolerant) {
    constexpr uint32_t top = rank_of_type<T>();
    switch (y->type) {
    case T_BOOLEAN:
        return all_equal<T>(x, atoms<uint8_t>(y), n, tolerant);
    case T_INTEGER:
        return all_equal<T>(x, atoms<int32_t>(y), n, tolerant);
    case T_FLOATING:
        if constexpr (top >= T_FLOATING) return all_equal<T>(x, atoms<double>(y), n, tolerant);
        return false;
    default:
        if constexpr (top >= T_COMPLEX) return all_equal<T>(x, atoms<Complex>(y), n, tolerant);
        return false;
    }
}

template <class T>
bool numbers_equal(const Array* x, const Array* y, bool tolerant) {
    constexpr uint32_t top = rank_of_type<T>();
    const int64_t n = x->atom_count;
    switch (x->type) {
    case T_BOOLEAN:
        return equal_to_y<T>(atoms<uint8_t>(x), y, n, tolerant);
    case T_INTEGER:
        return equal_to_y<T>(atoms<int32_t>(x), y, n, tolerant);
    case T_FLOATING:
        if constexpr (top >= T_FLOATING) return equal_to_y<T>(atoms<double>(x), y, n, tolerant);
        return false;
    default:
        if constexpr (top >= T_COMPLEX) return equal_to_y<T>(atoms<Complex>(x), y, n, tolerant);
        return false;
    }
}

bool atoms_equal(const Array* x, const Array* y, uint32_t t) {
    const bool tolerant = comparison_tolerance != 0;
    switch (t) {
    case T_INTEGER:
        return numbers_equal<int32_t>(x, y, false);
    case T_FLOATING:
        return numbers_equal<double>(x, y, tolerant);
    case T_COMPLEX:
        return numbers_equal<Complex>(x, y, tolerant);
    default:   // booleans, characters, names: both of one type
        return std::memcmp(atoms<char>(x), atoms<char>(y),
                           size_t(x->atom_count) * atom_size(t)) == 0;
    }
}

// ---- Boxes and fill pairs ----

bool boxes_match(const Array* x, const Array* y) {
    for (int32_t i = 0; i < x->atom_count; ++i)
        if (!arrays_match(box_item(x, i), box_item(y, i))) return false;
    return true;
}

// The fill and contents of atom i of a box-like array; a plain box has the fill boolean 0.
const Array* fill_of(const Array* a, int32_t i) {
    return a->type == T_FILLBOX ? deref(atoms<FillBoxAtom>(a)[i].fill) : boolean_zero;
}
const Array* contents_of(const Array* a, int32_t i) {
    return a->type == T_FILLBOX ? deref(atoms<FillBoxAtom>(a)[i].contents) : box_item(a, i);
}

// The fills first, then the contents.
bool fill_pairs_match(const Array* x, const Array* y) {
    for (int32_t i = 0; i < x->atom_count; ++i)
        if (!arrays_match(fill_of(x, i), fill_of(y, i))) return false;
    for (int32_t i = 0; i < x->atom_count; ++i)
        if (!arrays_match(contents_of(x, i), contents_of(y, i))) return false;
    return true;
}

// ---- Classification ----

int32_t tally_of(const Array* y) { return y->rank ? axes(y)[0] : 1; }

// The row of = y for each first occurrence, against the class of every item.
Array* classify_table(const Array* k) {
    const int32_t n = k->atom_count;
    const int32_t* first = atoms<int32_t>(k);
    int32_t distinct = 0;
    for (int32_t i = 0; i < n; ++i) distinct += first[i] == i;
    const int32_t shape[2] = {distinct, n};
    Array* z = alloc_array(T_BOOLEAN, int64_t(distinct) * n, 2, shape);
    if (!z) return nullptr;
    uint8_t* row = atoms<uint8_t>(z);
    for (int32_t i = 0; i < n; ++i) {
        if (first[i] != i) continue;
        uint8_t* RESTRICT out = row;
        for (int32_t j = 0; j < n; ++j) out[j] = first[j] == i;
        row += n;
    }
    return z;
}

// One cell of e. : which items of the run-together are members of the contents of one box.
Array* membership_cell(Array* a, Array* b, Array*) { return member(box_item(b, 0), open_box(a)); }

// ---- String search ----

// The length of the longest proper border of each prefix of the pattern.
void fill_borders(const uint8_t* x, int32_t m, int32_t* border) {
    border[0] = 0;
    for (int32_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && x[i] != x[k]) k = border[k - 1];
        if (x[i] == x[k]) ++k;
        border[i] = k;
    }
}

// Marks every start of x in y at or after `from`; each byte of y is passed once, with at most as
// many steps back along the borders as steps forward.
void mark_occurrences(const uint8_t* x, int32_t m, const uint8_t* y, int32_t n, int32_t from,
                      const int32_t* border, uint8_t* z) {
    for (int32_t i = from, k = 0; i < n; ++i) {
        while (k > 0 && y[i] != x[k]) k = border[k - 1];
        if (y[i] == x[k]) ++k;
        if (k == m) {
            z[i - m + 1] = 1;
            k = border[k - 1];
        }
    }
}

// The same marks, found faster: sixteen positions at a time are tested on the pattern's first and
// last bytes, and only those that pass are compared in full, from the left. Comparisons that go
// deep at many positions (a pattern of repeats in a text of repeats) would cost #x per position:
// past a budget of compared bytes linear in #y the border scan finishes the text from the first
// position not yet tried (it finds every occurrence that starts there or later).
void mark_by_filter(const uint8_t* x, int32_t m, const uint8_t* y, int32_t n,
                    const int32_t* border, uint8_t* z) {
    const __m128i first = _mm_set1_epi8(char(x[0])), last = _mm_set1_epi8(char(x[m - 1]));
    int64_t budget = 4 * int64_t(n) + 1024;
    int32_t i = 0;
    for (; int64_t(i) + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i + m - 1));
        uint32_t hits = uint32_t(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (hits) {
            const int32_t p = i + std::countr_zero(hits);
            hits &= hits - 1;
            if (m <= 2 || std::memcmp(y + p + 1, x + 1, size_t(m - 2)) == 0) z[p] = 1;
            budget -= m;
        }
        if (budget < 0) {
            mark_occurrences(x, m, y, n, i + 16, border, z);
            return;
        }
    }
    for (; int64_t(i) + m <= n; ++i)
        if (y[i] == x[0] && std::memcmp(y + i, x, size_t(m)) == 0) z[i] = 1;
}

bool is_text_or_empty(const Array* a) { return a->type == T_LITERAL || is_empty(a); }

}  // namespace

bool arrays_match(const Array* x, const Array* y) {
    if (!x || !y) return false;
    if (x->atom_count != y->atom_count || x->rank != y->rank) return false;
    if (std::memcmp(axes(x), axes(y), 4 * size_t(x->rank)) != 0) return false;
    if (x->atom_count == 0) return true;
    if (!types_compatible(x->type, y->type)) return false;
    const uint32_t t = x->type > y->type ? x->type : y->type;
    if (t == T_BOXED) return boxes_match(x, y);
    if (t == T_FILLBOX) return fill_pairs_match(x, y);
    return atoms_equal(x, y, t);
}

Array* match(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const bool m = arrays_match(x, y);
    if (error_number) return nullptr;
    return m ? boolean_one : boolean_zero;
}

Array* member(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* k = index_of(y, x);
    if (!k) return nullptr;
    Array* z = alloc_array(T_BOOLEAN, k->atom_count, k->rank, axes(k));
    if (!z) return nullptr;
    const int32_t n = tally_of(y);
    const int32_t* RESTRICT ks = atoms<int32_t>(k);
    uint8_t* RESTRICT zs = atoms<uint8_t>(z);
    for (int32_t i = 0; i < k->atom_count; ++i) zs[i] = ks[i] < n;
    return mark.keep(z);
}

Array* run_together_membership(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* whole = box(run_together(y));
    if (!whole) return nullptr;
    return mark.keep(apply_dyad_cells(y, whole, nullptr, 0, INFINITE_RANK, &membership_cell));
}

Array* item_classes(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* k = index_of(y, list_from_scalar(y));
    if (!k) return nullptr;
    const int32_t n = k->atom_count;
    const int32_t* first = atoms<int32_t>(k);
    Array* z = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!z) return nullptr;
    int32_t* c = atoms<int32_t>(z);
    // An item found nowhere (a NaN equals nothing, not even itself) opens a class of its own;
    // an item whose first equal is itself in another class (tolerant equality is not
    // transitive) joins that class, so every item belongs to exactly one class.
    for (int32_t i = 0; i < n; ++i) c[i] = first[i] >= i ? i : c[first[i]];
    return mark.keep(z);
}

Array* classify_items(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* k = item_classes(y);
    if (!k) return nullptr;
    return mark.keep(classify_table(k));
}

Array* unique_mask(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* k = item_classes(y);
    if (!k) return nullptr;
    Array* z = alloc_array(T_BOOLEAN, k->atom_count, 1, nullptr);
    if (!z) return nullptr;
    const int32_t* RESTRICT ks = atoms<int32_t>(k);
    uint8_t* RESTRICT zs = atoms<uint8_t>(z);
    for (int32_t i = 0; i < k->atom_count; ++i) zs[i] = ks[i] == i;
    return mark.keep(z);
}

Array* find_pattern(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    if (!is_text_or_empty(x) || !is_text_or_empty(y) || x->rank > 1 || y->rank > 1)
        return fail_with(ERR_NONCE);
    const TempMark mark;
    const int32_t m = x->atom_count, n = y->atom_count;
    Array* z = alloc_array(T_BOOLEAN, n, y->rank, axes(y));
    if (!z) return nullptr;
    uint8_t* zs = atoms<uint8_t>(z);
    std::memset(zs, m == 0 ? 1 : 0, size_t(n));
    if (m == 0 || m > n) return mark.keep(z);
    Array* border = alloc_array(T_INTEGER, m, 1, nullptr);
    if (!border) return nullptr;
    fill_borders(atoms<uint8_t>(x), m, atoms<int32_t>(border));
    mark_by_filter(atoms<uint8_t>(x), m, atoms<uint8_t>(y), n, atoms<int32_t>(border), zs);
    return mark.keep(z);
}

Array* match_dyad(Array* x, Array* y, Array*) { return match(x, y); }
Array* member_dyad(Array* x, Array* y, Array*) { return member(x, y); }
Array* run_together_membership_monad(Array* y, Array*) { return run_together_membership(y); }
Array* classify_items_monad(Array* y, Array*) { return classify_items(y); }
Array* unique_mask_monad(Array* y, Array*) { return unique_mask(y); }
Array* find_pattern_dyad(Array* x, Array* y, Array*) { return find_pattern(x, y); }
