// Reverse, rotate and transpose: the verbs |. and |:.
#pragma once

#include <cstdint>

#include "core/forward.h"

// |. y: the items in reverse order; a scalar is copied.
[[nodiscard]] Array* reverse(Array* y);
// x |. y for an integer scalar x: item i of the result is item (i + x) modulo #y of y.
[[nodiscard]] Array* rotate(Array* x, Array* y);
// |: y: the axes in reverse order.
[[nodiscard]] Array* transpose(Array* y);
// x |: y: the axes x named go last, in x's order; boxed axes run together into a diagonal.
[[nodiscard]] Array* transpose_axes(Array* x, Array* y);
// The array with axis k of y moved to result axis map[k]; axes mapped together take their
// diagonal. "length error" unless the map has one entry per axis, "index error" when it leaves a
// result axis out.
[[nodiscard]] Array* transpose_general(Array* map, Array* y);
// The transpose of a table.
[[nodiscard]] Array* transpose_two_axes(Array* y);

// The entries of |. and |: in the primitive table.
[[nodiscard]] Array* reverse_monad(Array* y, Array* self);
[[nodiscard]] Array* rotate_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* transpose_monad(Array* y, Array* self);
[[nodiscard]] Array* transpose_dyad(Array* x, Array* y, Array* self);
