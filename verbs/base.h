// Base value and representation: the verbs #. and #:, and their dyads as library routines.
#pragma once

#include "core/forward.h"

// #. y: the last axis of y read as binary digits.
[[nodiscard]] Array* decode_binary(Array* y);
// x #. y: the last axis of y read in the radix x (a scalar, or one radix per digit).
[[nodiscard]] Array* decode(Array* x, Array* y);
// #: y: the binary digits of y along a new last axis (two's complement for negative integers).
[[nodiscard]] Array* encode_binary(Array* y);
// x #: y: the digits of y in the mixed radix x along a new last axis.
[[nodiscard]] Array* encode(Array* x, Array* y);

[[nodiscard]] Array* decode_binary_monad(Array* y, Array* self);
[[nodiscard]] Array* decode_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* encode_binary_monad(Array* y, Array* self);
[[nodiscard]] Array* encode_dyad(Array* x, Array* y, Array* self);
