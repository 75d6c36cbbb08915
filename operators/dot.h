// The dot conjunction (inner products and determinants) and the even and odd parts .. and .: ,
// with the fast matrix product that the base verbs and matrix division call as a library routine.
#pragma once

#include "core/forward.h"

// x +/ . * y: the sum of products over the last axis of x and the first axis of y. Booleans give
// integer counts, integers are summed in doubles and made integer when every sum fits, floating
// and complex arguments give floating and complex results. A scalar stands for a list of copies.
// Every element sums its products in ascending order of the inner index.
[[nodiscard]] Array* matrix_product(Array* x, Array* y);

// The builders: u . v, u .. v and u .: v for verbs u and v (self is not read and may be null).
[[nodiscard]] Array* make_dot(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* make_even_part(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* make_odd_part(Array* u, Array* v, Array* self = nullptr);

// The entries of u . v .
[[nodiscard]] Array* matrix_product_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* inner_product_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* determinant_monad(Array* y, Array* self);
// The minors of a table along its first column: one table per row, with that row and the first
// column left out (m rows and c columns give m tables of m-1 rows and c-1 columns).
[[nodiscard]] Array* minors(Array* y);
