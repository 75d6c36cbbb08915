// Cut: u;.0 (a subarray, or the array reversed) and u;.n for n = 1, -1, 2, -2, 3, -3 (u on the
// pieces that frets cut the items into), with the results boxed and opened into one array.
#pragma once

#include <cstdint>

#include "core/forward.h"

// The number of items of an array; a scalar has one.
[[nodiscard]] inline int64_t item_count(const Array* a) {
    return a->rank == 0 ? 1 : reinterpret_cast<const int32_t*>(a + 1)[0];
}

// Items start .. start+count-1 of y as a new array of y's type, of rank at least 1 (a scalar
// counts as a one-item list). The range must lie inside y.
[[nodiscard]] Array* item_slice(Array* y, int64_t start, int64_t count);

// Item i of y as a new array of the item's shape; a scalar is its own only item.
[[nodiscard]] Array* item_at(Array* y, int64_t i);

// The builder of ;. (u a verb, n a noun scalar in -3 .. 3); also called by key and by the explicit
// definitions.
[[nodiscard]] Array* make_cut(Array* u, Array* n, Array* self);
// u;.n on the frets x (a boolean list, or a scalar standing for one per item) and y.
[[nodiscard]] Array* cut_dyad(Array* x, Array* y, Array* self);
// u;.n with the frets the items that match the first item (n = 1, -1) or the last.
[[nodiscard]] Array* cut_monad(Array* y, Array* self);
// The same for u among < , $ {. [ # ] {: without calling u, on literal and boolean lists.
[[nodiscard]] Array* cut_monad_fast(Array* y, Array* self);
// u;.0: x holds starts and lengths.
[[nodiscard]] Array* subarray_dyad(Array* x, Array* y, Array* self);
// u;.0 y: u on y reversed along every axis.
[[nodiscard]] Array* reverse_axes_monad(Array* y, Array* self);
