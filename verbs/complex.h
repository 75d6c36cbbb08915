// Complex arithmetic: operations on single complex values, by value, that never allocate.
//
// A part is zero when it equals 0 (either sign) and negative when below 0, so a zero is never
// negative; a complex number is zero when both parts are, and real when its imaginary part is.
// Every real product inside a complex product, exponential, sine or cosine is 0 when a factor is
// 0, whatever the other holds, so an infinite part beside a zero one leaves a zero, not a NaN.
// Only the circle dispatcher and the two unsupported functions signal errors; they then give
// complex_zero, which the kernel stores like any result.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/convert.h"
#include "verbs/guarded.h"

struct Complex {
    double re, im;
};
static_assert(sizeof(Complex) == 16);

constexpr Complex complex_zero{0, 0};
constexpr Complex complex_one{1, 0};
constexpr Complex complex_i{0, 1};
constexpr Complex complex_minus_i{0, -1};

[[nodiscard]] inline bool is_zero(Complex z) { return z.re == 0 && z.im == 0; }
[[nodiscard]] inline bool is_finite(Complex z) {
    return std::isfinite(z.re) && std::isfinite(z.im);
}

[[nodiscard]] inline double real_product(double a, double b) {
    return a == 0 || b == 0 ? 0.0 : a * b;
}

// The larger part is never squared, so the magnitude overflows only when it must.
[[nodiscard]] inline double complex_abs(double a, double b) {
    double l = std::fabs(a), s = std::fabs(b);
    if (s > l) std::swap(l, s);
    if (l == 0) return 0;
    const double q = s / l;
    return l * std::sqrt(1 + q * q);
}
[[nodiscard]] inline double complex_magnitude(Complex z) { return complex_abs(z.re, z.im); }
[[nodiscard]] inline Complex complex_conjugate(Complex z) { return {z.re, -z.im}; }

[[nodiscard]] inline Complex complex_add(Complex x, Complex y) {
    return {x.re + y.re, x.im + y.im};
}
[[nodiscard]] inline Complex complex_subtract(Complex x, Complex y) {
    return {x.re - y.re, x.im - y.im};
}
// A zero part gives +0, never -0.
[[nodiscard]] inline Complex complex_negate(Complex z) { return complex_subtract(complex_zero, z); }

[[nodiscard]] inline Complex complex_multiply(Complex x, Complex y) {
    if (is_zero(x) || is_zero(y)) return complex_zero;
    return {real_product(x.re, y.re) - real_product(x.im, y.im),
            real_product(x.re, y.im) + real_product(x.im, y.re)};
}

// Division by zero is no error: the larger part of x becomes an infinity of its own sign.
[[nodiscard]] inline Complex complex_divide(Complex x, Complex y) {
    if (is_zero(y)) {
        if (is_zero(x)) return complex_zero;
        if (std::fabs(x.re) > std::fabs(x.im)) return {x.re < 0 ? -HUGE_VAL : HUGE_VAL, 0};
        return {0, x.im < 0 ? -HUGE_VAL : HUGE_VAL};
    }
    double a = x.re, b = x.im, c = y.re, d = y.im;
    if (std::fabs(c) < std::fabs(d)) {   // times i, so that the divisor's real part is the larger
        const double a1 = -b, c1 = -d;
        b = a;
        a = a1;
        d = c;
        c = c1;
    }
    const double r = d / c, den = 1 + r * r, p = a / c, q = b / c;
    return {(p + q * r) / den, (q - p * r) / den};
}

[[nodiscard]] inline Complex complex_signum(Complex z) {
    if (is_zero(z)) return complex_zero;
    double a = z.re, b = z.im;
    const double limit = numeric_rules().signum_halve_above;
    if (std::fabs(a) > limit || std::fabs(b) > limit) {
        a *= 0.5;
        b *= 0.5;
    }
    const double m = complex_abs(a, b);
    return {a / m, b / m};
}

// Equal within comparison_tolerance of the larger magnitude. The four parts are scaled together
// by powers of two first, which changes the outcome only where a magnitude would overflow.
[[nodiscard]] inline bool complex_tolerant_equal(Complex x, Complex y) {
    if (x.re == y.re && x.im == y.im) return true;
    const double ct = comparison_tolerance;
    if (is_zero(x) || is_zero(y) || ct == 0) return false;
    if ((x.re < 0) != (y.re < 0) && (x.im < 0) != (y.im < 0)) return false;
    double p[4] = {x.re, x.im, y.re, y.im};
    const NumericRules& rules = numeric_rules();
    auto any_part = [&p](auto test) {
        return test(std::fabs(p[0])) || test(std::fabs(p[1])) || test(std::fabs(p[2])) ||
               test(std::fabs(p[3]));
    };
    if (any_part([&](double v) { return v > rules.equal_halve_above; }))
        for (double& v : p) v *= 0.5;
    if (any_part([&](double v) { return v < rules.equal_double_below; }))
        for (double& v : p) v *= 2;
    const double mx = complex_abs(p[0], p[1]), my = complex_abs(p[2], p[3]);
    return complex_abs(p[0] - p[2], p[1] - p[3]) <= ct * (mx > my ? mx : my);
}

// The complex floor with tolerance: when the fractional parts sum to 1 or more (within the
// tolerance), the floor moves up along the larger of them, along the real axis on a tie.
[[nodiscard]] inline Complex complex_floor(Complex z) {
    double fa = std::floor(z.re), fb = std::floor(z.im);
    const double r = z.re - fa, s = z.im - fb;
    if ((r + s) + comparison_tolerance >= 1) {
        if (r < s) {
            fb += 1;
        } else {
            fa += 1;
        }
    }
    return {fa, fb};
}
[[nodiscard]] inline Complex complex_ceiling(Complex z) {
    return complex_negate(complex_floor(complex_negate(z)));
}

// The residue of y modulo x; 0 when the quotient is a Gaussian integer within the tolerance.
[[nodiscard]] inline Complex complex_residue(Complex x, Complex y) {
    if (is_zero(x)) return y;
    const Complex q = complex_divide(y, x);
    const Complex f = complex_floor(q);
    if (complex_tolerant_equal(complex_ceiling(q), f)) return complex_zero;
    return complex_subtract(y, complex_multiply(x, f));
}

[[nodiscard]] inline Complex complex_exp(Complex z) {
    const double e = guarded_exp(z.re);
    return {real_product(e, guarded_cos(z.im)), real_product(e, guarded_sin(z.im))};
}

// The logarithm of 0 is (-inf, 0); that of a negative real number has the imaginary part pi.
[[nodiscard]] inline Complex complex_log(Complex z) {
    double re;
    if (z.im != 0) {
        re = std::log(complex_abs(z.re, z.im));
    } else if (std::isinf(z.re)) {
        re = HUGE_VAL;
    } else if (z.re != 0) {
        re = std::log(complex_abs(z.re, z.im));
    } else {
        re = -HUGE_VAL;
    }
    return {re, is_zero(z) ? 0.0 : std::atan2(z.im, z.re)};
}

// base to the power n by repeated squaring; exact wherever the products are.
[[nodiscard]] inline double real_integral_power(double base, int64_t n) {
    if (n < 0) {
        base = 1 / base;
        n = -n;
    }
    double r = 1;
    while (n != 0) {
        if (n & 1) r *= base;
        base *= base;
        n /= 2;
    }
    return r;
}
[[nodiscard]] inline Complex complex_integral_power(Complex base, int64_t n) {
    if (n < 0) {
        base = complex_divide(complex_one, base);
        n = -n;
    }
    Complex r = complex_one;
    while (n != 0) {
        if (n & 1) r = complex_multiply(r, base);
        base = complex_multiply(base, base);
        n /= 2;
    }
    return r;
}

// x to the power y. An integral y in the 32-bit range gives repeated products, for a real and
// for a complex x alike, so that 0j1 ^ 2 is exactly _1; anything else goes through exp and log.
[[nodiscard]] inline Complex complex_power(Complex x, Complex y) {
    const double c = y.re, f = std::floor(c);
    const bool integral = y.im == 0 && c == f && c >= -2147483647.0 && c <= 2147483647.0;
    const bool real = x.im == 0 && y.im == 0;
    if (real && x.re == 0) return {c < 0 ? HUGE_VAL : c == 0 ? 1.0 : 0.0, 0};
    if (integral && real) return {real_integral_power(x.re, int64_t(c)), 0};
    if (integral) return complex_integral_power(x, int64_t(c));
    Complex z = complex_exp(complex_multiply(y, complex_log(x)));
    // A negative number to a half-integral power lies on the imaginary axis.
    if (real && x.re < 0 && c > f && c == f + 0.5) z.re = 0;
    return z;
}

// The principal square root.
[[nodiscard]] inline Complex complex_sqrt(Complex z) {
    const double a = z.re, b = z.im;
    double l = std::fabs(a), s = std::fabs(b);
    if (s > l) std::swap(l, s);
    if (l == 0) return complex_zero;
    const double r = (0.5 * s) / l;
    const double t = l * std::sqrt(r * r + 0.25) + std::fabs(a) / 2;
    const double root = std::sqrt(t);
    const double v = b / (root + root);
    if (!(a < 0)) return {root, v};
    return {std::fabs(v), b < 0 ? -root : root};
}

// The greatest common divisor, normalised by a unit so that neither part is negative; the loop
// ends also on a part that is not finite, and polls for a break.
[[nodiscard]] Complex complex_gcd(Complex x, Complex y);
[[nodiscard]] Complex complex_lcm(Complex x, Complex y);

[[nodiscard]] Complex complex_sin(Complex z);
[[nodiscard]] Complex complex_cos(Complex z);
[[nodiscard]] Complex complex_tan(Complex z);
[[nodiscard]] Complex complex_sinh(Complex z);
[[nodiscard]] Complex complex_cosh(Complex z);
[[nodiscard]] Complex complex_tanh(Complex z);
[[nodiscard]] Complex complex_arcsin(Complex z);
[[nodiscard]] Complex complex_arccos(Complex z);
[[nodiscard]] Complex complex_arctan(Complex z);
[[nodiscard]] Complex complex_arcsinh(Complex z);
[[nodiscard]] Complex complex_arccosh(Complex z);
[[nodiscard]] Complex complex_arctanh(Complex z);
[[nodiscard]] Complex complex_sqrt_one_plus_square(Complex z);
[[nodiscard]] Complex complex_sqrt_square_minus_one(Complex z);
[[nodiscard]] Complex complex_sqrt_minus_one_minus_square(Complex z);
// The angle of z, a real value: its imaginary part is 0.
[[nodiscard]] Complex complex_angle(Complex z);
// The circle function numbered by x (a real whole number from -12 to 12) applied to y; any other
// x is "domain error".
[[nodiscard]] Complex complex_circle(Complex x, Complex y);
// "nonce error": the factorial and the binomial coefficient have no complex form.
[[nodiscard]] Complex factorial_complex_nonce(Complex z);
[[nodiscard]] Complex binomial_complex_nonce(Complex x, Complex y);
