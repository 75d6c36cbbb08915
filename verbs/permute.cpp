// Permutations: normalising indices, completing a short direct form and inverting one.
//
// Indices are checked in 64 bits, so that adding n to the most negative integer cannot wrap.
#include "verbs/permute.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/make.h"

namespace {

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
        const int64_t v = s[k] + (s[k] < 0 ? int64_t(n) : 0);
        if (v < 0 || v >= n) return fail_with(ERR_INDEX);
        d[k] = int32_t(v);
    }
    return z;
}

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
        distinct += !seen[s[k]];
        seen[s[k]] = 1;
    }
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

Array* inverse_permutation(Array* p) {
    Array* i = to_integer(p);
    if (!i) return nullptr;
    if (i->rank > 1) return apply_monad_cells(i, nullptr, 1, &inverse_of_list);
    int64_t size = 0;
    const int32_t* s = atoms<int32_t>(i);
    for (int32_t k = 0; k < i->atom_count; ++k) {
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
