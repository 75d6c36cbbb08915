// Catalogue and from: the verb { and the selection routine the whole system shares.
#pragma once

#include <cstdint>

#include "core/forward.h"

// { y: every combination of one atom from each box of y, each combination boxed.
[[nodiscard]] Array* cartesian_product(Array* y);
// x { y: items of y for an unboxed x of any rank; a boxed x selects box by box.
[[nodiscard]] Array* from(Array* x, Array* y);
// x { y for a boxed scalar x: cells chosen axis by axis, with complements.
[[nodiscard]] Array* from_boxed(Array* x, Array* y);
// The cells of y over its first k axes at the linear indices i (trusted: already valid).
[[nodiscard]] Array* gather_cells(Array* i, Array* y, int32_t k);
// The index list one selector gives on an axis of length n: the indices made non-negative, or,
// for a boxed selector, every index of the axis not among its contents, ascending.
[[nodiscard]] Array* axis_selection_list(int32_t n, Array* selector);

// The entries of { in the primitive table.
[[nodiscard]] Array* catalogue_monad(Array* y, Array* self);
[[nodiscard]] Array* from_dyad(Array* x, Array* y, Array* self);
