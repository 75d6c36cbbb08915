// Complex arithmetic: operations on single complex values, by value, that never allocate.
//
// A part is zero when it equals 0 (either sign) and negative when below 0, so a zero is never
// negative. A product with a zero factor is zero whatever the other factor holds.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "verbs/elementary.h"

struct Complex {
    double re, im;
};
static_assert(sizeof(Complex) == 16);

[[nodiscard]] inline bool is_zero(Complex z) { return z.re == 0 && z.im == 0; }

[[nodiscard]] inline double complex_abs(double a, double b) {
    double l = std::fabs(a), s = std::fabs(b);
    if (s > l) std::swap(l, s);
    if (l == 0) return 0;
    const double q = s / l;
    return l * std::sqrt(1 + q * q);
}

[[nodiscard]] inline Complex complex_add(Complex x, Complex y) { return {x.re + y.re, x.im + y.im}; }
[[nodiscard]] inline Complex complex_subtract(Complex x, Complex y) {
    return {x.re - y.re, x.im - y.im};
}

[[nodiscard]] inline Complex complex_multiply(Complex x, Complex y) {
    if (is_zero(x) || is_zero(y)) return {0, 0};
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

[[nodiscard]] inline Complex complex_divide(Complex x, Complex y) {
    if (is_zero(y)) {
        if (is_zero(x)) return {0, 0};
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

[[nodiscard]] inline Complex complex_exp(Complex z) {
    const double e = guarded_exp(z.re);
    return {e * guarded_cos(z.im), e * guarded_sin(z.im)};
}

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

[[nodiscard]] inline Complex complex_power(Complex x, Complex y) {
    const double f = std::floor(y.re);
    if (x.im == 0 && y.im == 0) {
        const double c = y.re;
        if (x.re == 0) return {c < 0 ? HUGE_VAL : c == 0 ? 1.0 : 0.0, 0};
        if (c == f && c >= -2147483647.0 && c <= 2147483647.0) {
            int64_t n = int64_t(c);
            double base = x.re;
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
            return {r, 0};
        }
    }
    return complex_exp(complex_multiply(y, complex_log(x)));
}
