// Factorial, gamma and binomial: the verb ! and its kernels.
//
// The factorial works on doubles: an integral argument is an exact product, any other is carried
// by the recurrence into [1, 2], where one rational approximation is accurate. The binomial picks,
// by the integrality and signs of its arguments, an exact product of ratios, a ratio of
// factorials, 0, or "domain error". Complex arguments are "nonce error".
#pragma once

#include <cstdint>

#include "core/forward.h"
#include "verbs/complex.h"

// The largest argument whose factorial is a finite double.
constexpr double FACTORIAL_BOUND = 170.0;

// y! for y in [1, 2], with t = y - 1 in [0, 1].
[[nodiscard]] double gamma_rational_approx(double t);
[[nodiscard]] double factorial_real(double y);
// y! / x! / (y-x)!, through logarithms of the gamma function when a factorial would overflow.
[[nodiscard]] double binomial_by_gamma(double x, double y);
// Choosing x from y for integral 0 <= x <= y, as a product of ratios rounded to an integer.
[[nodiscard]] double binomial_by_product(double x, double y);
[[nodiscard]] double binomial_real(double x, double y);

[[nodiscard]] inline double factorial_element(double y) { return factorial_real(y); }
[[nodiscard]] inline double binomial_element(double x, double y) { return binomial_real(x, y); }
[[nodiscard]] inline Complex binomial_complex_element(Complex x, Complex y) {
    return binomial_complex_nonce(x, y);
}

[[nodiscard]] Array* factorial(Array* y, Array* self = nullptr);
[[nodiscard]] Array* binomial(Array* x, Array* y, Array* self = nullptr);
