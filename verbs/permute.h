// Permutations: the index helpers that from, amend and transpose share.
//
// A direct permutation of size n is an integer list p: item i of the permuted array is item p[i].
// A short one is completed by putting the missing indices first, in increasing order.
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
