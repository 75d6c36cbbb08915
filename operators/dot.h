// The dot conjunction's fast matrix product, a library routine of the base verbs and matrix
// division.
#pragma once

#include "core/forward.h"

// x +/ . * y: the sum of products over the last axis of x and the first axis of y. Booleans give
// integer counts, integers are summed in doubles and made integer when every sum fits, floating
// and complex arguments give floating and complex results. A scalar stands for a list of copies.
[[nodiscard]] Array* matrix_product(Array* x, Array* y);
