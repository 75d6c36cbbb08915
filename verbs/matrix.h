// Matrix inverse and matrix divide, %. , on a QR decomposition by recursive block Gram-Schmidt
// and the inverse of an upper triangle by recursive 2 by 2 blocks.
//
// A list counts as one column and a scalar as a 1 by 1 matrix. All arithmetic goes through the
// array verbs (the matrix product, conjugate, divide, take, drop, append), so real and complex
// matrices take one path.
#pragma once

#include "core/forward.h"

// The boxed pair Q ; R of a table of at least as many rows as columns (a list or scalar as one
// column): Q has orthonormal columns, R is upper triangular, Q +/ . * R is y. "rank error" above
// rank 2, "length error" for more columns than rows.
[[nodiscard]] Array* qr_decompose(Array* y, Array* self = nullptr);
// The inverse of the upper triangle of a square table (its lower part is never read); a scalar
// or one-atom list gives its reciprocal.
[[nodiscard]] Array* triangular_inverse(Array* y, Array* self = nullptr);

// %. y and x %. y. A table that has no inverse (a column that depends on the others) is
// "domain error".
[[nodiscard]] Array* matrix_inverse(Array* y, Array* self = nullptr);
[[nodiscard]] Array* matrix_divide(Array* x, Array* y, Array* self = nullptr);
