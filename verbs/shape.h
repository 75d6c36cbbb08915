// Shape, reshape, tally, copy, ravel, append, ravel of items, append of items, itemize and
// laminate: the verbs $ # , ,. ,: and the library routines the rest of the system calls.
//
// None of the library routines takes a mark: partial results are left to the caller's.
#pragma once

#include <cstdint>

#include "core/forward.h"

[[nodiscard]] Array* shape_of(Array* y);
// The length of the first axis, 1 for a scalar, as an integer scalar.
[[nodiscard]] Array* tally(Array* y);
[[nodiscard]] Array* rank_of(Array* y);

// An array of shape x (a scalar x gives a list) filled from y's atoms, cyclically, or with the
// fill in force after them when y is shorter.
[[nodiscard]] Array* reshape_to_shape(Array* x, Array* y);
// x $ y: the shape is x followed by the item shape of y.
[[nodiscard]] Array* reshape_items(Array* x, Array* y);
// x # y; a complex x goes to copy_with_fill.
[[nodiscard]] Array* copy_items(Array* x, Array* y);
// x # y for complex counts a+bj: a copies of each item, then b fill items.
[[nodiscard]] Array* copy_with_fill(Array* x, Array* y);

[[nodiscard]] Array* ravel(Array* y);
[[nodiscard]] Array* append(Array* x, Array* y);
[[nodiscard]] Array* ravel_items(Array* y);
[[nodiscard]] Array* append_itemwise(Array* x, Array* y);
[[nodiscard]] Array* make_item(Array* y);
[[nodiscard]] Array* join_as_items(Array* x, Array* y);

// The entries of $ # , ,. ,: in the primitive table.
[[nodiscard]] Array* shape_monad(Array* y, Array* self);
[[nodiscard]] Array* reshape_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* tally_monad(Array* y, Array* self);
[[nodiscard]] Array* copy_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* ravel_monad(Array* y, Array* self);
[[nodiscard]] Array* append_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* ravel_items_monad(Array* y, Array* self);
[[nodiscard]] Array* append_items_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* itemize_monad(Array* y, Array* self);
[[nodiscard]] Array* laminate_dyad(Array* x, Array* y, Array* self);
