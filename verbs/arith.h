// The arithmetic verbs + - * % | <. >. +. *. and the arithmetic monads, with their kernels.
//
// Kernels are inline so that every loop of the atomic-dyad table folds them in: booleans are the
// bytes 0 and 1, integers 32 bits, floating atoms doubles. Integer sums, differences and products
// are computed in doubles (the *_in_float kernels) and demoted afterwards only when every result
// fits; the wrapping 32-bit kernels serve only the boolean reduce and scan columns, where no
// overflow can happen.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/convert.h"
#include "core/forward.h"
#include "verbs/complex.h"

[[nodiscard]] inline int32_t plus_booleans(uint8_t x, uint8_t y) { return int32_t(x) + int32_t(y); }
[[nodiscard]] inline int32_t plus_integers(int32_t x, int32_t y) {
    return int32_t(uint32_t(x) + uint32_t(y));
}
[[nodiscard]] inline double plus_integers_in_float(int32_t x, int32_t y) {
    return double(x) + double(y);
}
[[nodiscard]] inline double plus_floats(double x, double y) { return x + y; }
[[nodiscard]] inline Complex plus_complex(Complex x, Complex y) { return complex_add(x, y); }

[[nodiscard]] inline int32_t minus_booleans(uint8_t x, uint8_t y) {
    return int32_t(x) - int32_t(y);
}
[[nodiscard]] inline int32_t minus_integers(int32_t x, int32_t y) {
    return int32_t(uint32_t(x) - uint32_t(y));
}
[[nodiscard]] inline double minus_integers_in_float(int32_t x, int32_t y) {
    return double(x) - double(y);
}
[[nodiscard]] inline double minus_floats(double x, double y) { return x - y; }
[[nodiscard]] inline Complex minus_complex(Complex x, Complex y) { return complex_subtract(x, y); }

[[nodiscard]] inline uint8_t and_booleans(uint8_t x, uint8_t y) { return x & y; }
[[nodiscard]] inline uint8_t or_booleans(uint8_t x, uint8_t y) { return x | y; }

[[nodiscard]] inline double times_integers_in_float(int32_t x, int32_t y) {
    return double(x) * double(y);
}
// Zero times infinity is 0.
[[nodiscard]] inline double times_floats(double x, double y) { return real_product(x, y); }
[[nodiscard]] inline Complex times_complex(Complex x, Complex y) { return complex_multiply(x, y); }

// Division by zero gives an infinity of the sign of x, and 0 for 0 % 0; a zero quotient is +0.
[[nodiscard]] inline double divide_booleans(uint8_t x, uint8_t y) {
    return y ? double(x) : x ? HUGE_VAL : 0.0;
}
[[nodiscard]] inline double divide_integers(int32_t x, int32_t y) {
    const double q = y != 0 ? double(x) / double(y) : x == 0 ? 0.0 : x < 0 ? -HUGE_VAL : HUGE_VAL;
    return q == 0 ? 0.0 : q;
}
[[nodiscard]] inline double divide_floats(double x, double y) {
    const double q = y != 0 ? x / y : x != 0 ? x * HUGE_VAL : 0.0;
    return q == 0 ? 0.0 : q;
}
[[nodiscard]] inline Complex divide_complex(Complex x, Complex y) { return complex_divide(x, y); }

// y modulo x: 0 or of the sign of x, smaller in magnitude than x; y itself when x is 0. Every
// integer modulo -1 is 0, which the hardware would trap on for the most negative one.
[[nodiscard]] inline int32_t residue_integer(int32_t x, int32_t y) {
    if (x == 0) return y;
    if (x == -1) return 0;
    const int32_t r = y % x;
    return r != 0 && (r < 0) != (x < 0) ? r + x : r;
}
// 0 when y % x is tolerantly an integer.
[[nodiscard]] inline double residue_float(double x, double y) {
    if (x == 0) return y;
    const double q = y / x;
    const double f = tolerant_floor(q);
    if (tolerant_equal(f, tolerant_ceiling(q))) return 0;
    const double r = y - x * f;
    return (r > 0 && x > 0) || (r < 0 && x < 0) ? r : 0.0;
}
[[nodiscard]] inline int32_t residue_integers(int32_t x, int32_t y) {
    return residue_integer(x, y);
}
[[nodiscard]] inline double residue_floats(double x, double y) { return residue_float(x, y); }
[[nodiscard]] inline Complex residue_complex(Complex x, Complex y) { return complex_residue(x, y); }

// The magnitude of an integer in 32 unsigned bits, where the most negative one has its form.
[[nodiscard]] inline uint32_t magnitude_bits(int32_t v) {
    return v < 0 ? 0u - uint32_t(v) : uint32_t(v);
}
[[nodiscard]] inline uint32_t gcd_magnitudes(uint32_t a, uint32_t b) {
    while (a != 0) {
        const uint32_t r = b % a;
        b = a;
        a = r;
    }
    return b;
}
// The greatest common divisor of the magnitudes. A divisor of 2147483648 (both arguments the
// most negative integer, or one of them and 0) has no 32-bit form and comes out as that integer.
[[nodiscard]] inline int32_t gcd_integers(int32_t x, int32_t y) {
    return int32_t(gcd_magnitudes(magnitude_bits(x), magnitude_bits(y)));
}
// Called with magnitudes; the loop ends when the candidate divides the larger argument, when a
// remainder becomes 0 (the current divisor is the result) or on a break.
[[nodiscard]] double gcd_float(double a, double b);
[[nodiscard]] inline double gcd_floats(double x, double y) {
    return gcd_float(std::fabs(x), std::fabs(y));
}
[[nodiscard]] inline Complex gcd_complex(Complex x, Complex y) { return complex_gcd(x, y); }

// The sign of x * y; the division by the divisor is exact and done in 64 bits.
[[nodiscard]] inline double lcm_integers(int32_t x, int32_t y) {
    if (x == 0 || y == 0) return 0;
    const uint32_t g = gcd_magnitudes(magnitude_bits(x), magnitude_bits(y));
    return double(int64_t(y) / int64_t(g)) * double(x);
}
[[nodiscard]] inline double lcm_floats(double x, double y) {
    if (x == 0 || y == 0) return 0;
    return x * y / gcd_float(std::fabs(x), std::fabs(y));
}
[[nodiscard]] inline Complex lcm_complex(Complex x, Complex y) { return complex_lcm(x, y); }

// Exact, not tolerant.
[[nodiscard]] inline int32_t minimum_integers(int32_t x, int32_t y) { return x >= y ? y : x; }
[[nodiscard]] inline double minimum_floats(double x, double y) { return x >= y ? y : x; }
[[nodiscard]] inline int32_t maximum_integers(int32_t x, int32_t y) { return y >= x ? y : x; }
[[nodiscard]] inline double maximum_floats(double x, double y) { return x > y ? x : y; }

[[nodiscard]] inline Complex conjugate_complex(Complex y) { return complex_conjugate(y); }
[[nodiscard]] inline int32_t signum_integer(int32_t y) { return int32_t(y > 0) - int32_t(y < 0); }
[[nodiscard]] inline int32_t signum_float(double y) {
    if (std::fabs(y) < comparison_tolerance) return 0;
    return int32_t(y > 0) - int32_t(y < 0);
}
[[nodiscard]] inline Complex signum_complex(Complex y) {
    return complex_magnitude(y) < comparison_tolerance ? complex_zero : complex_signum(y);
}
[[nodiscard]] inline int32_t magnitude_integer(int32_t y) { return int32_t(magnitude_bits(y)); }
[[nodiscard]] inline double magnitude_float(double y) { return std::fabs(y); }
[[nodiscard]] inline double magnitude_complex(Complex y) { return complex_magnitude(y); }
[[nodiscard]] inline double floor_float(double y) { return tolerant_floor(y); }
[[nodiscard]] inline double ceiling_float(double y) { return tolerant_ceiling(y); }
[[nodiscard]] inline Complex floor_complex(Complex y) { return complex_floor(y); }
[[nodiscard]] inline Complex ceiling_complex(Complex y) { return complex_ceiling(y); }

// The dyads, each the atomic dyad with its primitive's id.
[[nodiscard]] Array* plus(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* minus(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* times(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* divide(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* residue(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* minimum(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* maximum(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* gcd_or(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* lcm_and(Array* x, Array* y, Array* self = nullptr);

// The monads mapped over the atoms; an argument without atoms comes back as a copy.
[[nodiscard]] Array* conjugate(Array* y, Array* self = nullptr);
[[nodiscard]] Array* signum(Array* y, Array* self = nullptr);
[[nodiscard]] Array* magnitude(Array* y, Array* self = nullptr);
[[nodiscard]] Array* floor(Array* y, Array* self = nullptr);
[[nodiscard]] Array* ceiling(Array* y, Array* self = nullptr);
// The monads that are a dyad with a constant.
[[nodiscard]] Array* negate(Array* y, Array* self = nullptr);
[[nodiscard]] Array* reciprocal(Array* y, Array* self = nullptr);
[[nodiscard]] Array* decrement(Array* y, Array* self = nullptr);
[[nodiscard]] Array* increment(Array* y, Array* self = nullptr);
[[nodiscard]] Array* double_(Array* y, Array* self = nullptr);
[[nodiscard]] Array* halve(Array* y, Array* self = nullptr);
[[nodiscard]] Array* square(Array* y, Array* self = nullptr);
[[nodiscard]] Array* not_(Array* y, Array* self = nullptr);
