// Index-of: x i. y, the search engine of membership, nub, nub sieve, self-classify and less.
#pragma once

#include "core/forward.h"

// For each cell of y of the shape of an item of x, the index of the first item of x that
// matches it, else # x. Incompatible types, disagreeing shapes and empty items are no error.
[[nodiscard]] Array* index_of(Array* x, Array* y);

// The dyad of i. .
[[nodiscard]] Array* index_of_dyad(Array* x, Array* y, Array* self);
