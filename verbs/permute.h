// Permutations: the verbs C. and A., and the index helpers that from, amend and transpose share.
//
// A direct permutation of size n is an integer list p: item i of the permuted array is item p[i].
// A short one is completed by putting the missing indices first, in increasing order. A cycle
// form is a boxed list of integer lists. The index of a permutation is its place among all
// permutations of its size in lexicographic order, the value of its Lehmer code in the radix
// n, n-1, ..., 1.
#pragma once

#include <cstdint>

#include "core/forward.h"

// The indices as a new integer array of the same shape, each within -n up to n-1 ("index error"
// otherwise) and made non-negative by adding n; "domain error" when they are not integers.
[[nodiscard]] Array* normalize_indices(int32_t n, Array* indices);
// The complete direct form of size n: the indices not in p, ascending, then p (normalised).
// "index error" unless that makes exactly n entries (a repeated entry makes it longer).
[[nodiscard]] Array* standard_permutation(int32_t n, Array* p);
// The inverse direct form of a list p, whose size is 1 + its largest entry (-k counting as k-1).
[[nodiscard]] Array* inverse_permutation(Array* p);

// 1 + the largest entry of an integer list, 0 for an empty one.
[[nodiscard]] int64_t permutation_size(const Array* p);
// The cycle form of the standard permutation of size n of p: boxed integer lists, each starting
// at its largest entry, in ascending order of those entries (fixed points are cycles of one).
[[nodiscard]] Array* direct_to_cycles(int32_t n, Array* p);
// The direct form of size n that the cycles make, the last cycle applied first; "index error"
// for an entry outside -n up to n-1 or an entry repeated within one cycle.
[[nodiscard]] Array* cycles_to_direct(int32_t n, Array* cycles);
// The Lehmer code of a direct form (entry k counts the later entries smaller than entry k), and
// the direct form of a code.
[[nodiscard]] Array* permutation_to_lehmer(Array* p);
[[nodiscard]] Array* lehmer_to_permutation(Array* code);

// C. y, x C. y, A. y and x A. y, and their entries in the primitive table.
[[nodiscard]] Array* convert_permutation_form(Array* y);
[[nodiscard]] Array* permute(Array* x, Array* y);
[[nodiscard]] Array* permutation_index(Array* y);
[[nodiscard]] Array* permutation_by_index(Array* x, Array* y);
[[nodiscard]] Array* cycles_monad(Array* y, Array* self);
[[nodiscard]] Array* permute_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* permutation_index_monad(Array* y, Array* self);
[[nodiscard]] Array* permutation_by_index_dyad(Array* x, Array* y, Array* self);
