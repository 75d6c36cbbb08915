// The polynomial x p. y: coefficients lowest power first, or a boxed multiplier and roots.
#pragma once

#include <cstdint>

#include "core/forward.h"
#include "verbs/complex.h"

// The polynomial's value at x by Horner's rule, from the highest power down; 0 when n is 0.
[[nodiscard]] double horner_real(double x, int64_t n, const double* coefficients);
[[nodiscard]] Complex horner_complex(Complex x, int64_t n, const Complex* coefficients);

// x p. y: a floating or complex result of y's shape.
[[nodiscard]] Array* polynomial(Array* x, Array* y);
[[nodiscard]] Array* polynomial_dyad(Array* x, Array* y, Array* self);
