// Type conversion between the numeric types, and tolerant comparison of doubles.
//
// Widening always works. Narrowing works only when every value survives it within
// default_tolerance; a narrowing that fails is silent (false, or the input returned) and leaves
// what it made as temporaries. Only a pair of types without a conversion signals "domain error".
#pragma once

#include <cmath>

#include "core/forward.h"

extern double comparison_tolerance;
extern double default_tolerance;
extern double infinity_double;
extern double indeterminate_double;

[[nodiscard]] bool try_convert(uint32_t target, Array* y, Array** out);
[[nodiscard]] Array* convert_or_fail(uint32_t target, Array* y);
[[nodiscard]] Array* convert_if_possible(uint32_t target, Array* y);
[[nodiscard]] Array* demote_numeric(Array* y);
[[nodiscard]] Array* demote_exact(Array* y);
[[nodiscard]] Array* integral_floats_to_integer(Array* y);

[[nodiscard]] bool integer_to_boolean(Array* y, Array** out);
[[nodiscard]] bool floating_to_boolean(Array* y, Array** out);
[[nodiscard]] bool floating_to_integer(Array* y, Array** out);
[[nodiscard]] bool complex_to_floating(Array* y, Array** out);
[[nodiscard]] bool complex_to_boolean(Array* y, Array** out);
[[nodiscard]] bool complex_to_integer(Array* y, Array** out);

// Tolerant under comparison_tolerance: +0 and -0 side with the negatives, nothing is equal across
// zero, and an infinity equals only itself.
[[nodiscard]] inline bool tolerant_equal(double x, double y) {
    if (x == y) return true;
    if ((x <= 0) != (y <= 0)) return false;
    double m = x > 0 ? (x > y ? x : y) : -(x < y ? x : y);
    if (m == infinity_double) return false;
    return std::fabs(x - y) <= comparison_tolerance * m;
}
[[nodiscard]] inline bool tolerant_less(double x, double y) {
    return x < y && !tolerant_equal(x, y);
}
[[nodiscard]] inline bool tolerant_less_equal(double x, double y) {
    return x <= y || tolerant_equal(x, y);
}
[[nodiscard]] inline double tolerant_floor(double x) {
    double r = std::floor(x + 0.5);
    return tolerant_less_equal(r, x) ? r : r - 1;
}
[[nodiscard]] inline double tolerant_ceiling(double x) {
    double r = std::floor(x + 0.5);
    return tolerant_less(r, x) ? r + 1 : r;
}

// Under default_tolerance, with no shortcut for equal values, signs or infinities.
[[nodiscard]] inline bool default_tolerant_equal(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    return std::fabs(x - y) <= default_tolerance * (ax > ay ? ax : ay);
}
// An exactly zero b is negligible against any a, an infinite one included (where the product
// of the tolerance and |a| would be NaN at tolerance 0).
[[nodiscard]] inline bool is_negligible_default(double a, double b) {
    return b == 0 || std::fabs(b) <= default_tolerance * std::fabs(a);
}
