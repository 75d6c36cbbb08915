// Complex arithmetic: the divisors, the circular and hyperbolic functions and their inverses, and
// the circle dispatcher. Every formula is evaluated in the order written, each +, -, *, %, sqrt
// and log being the complex operation.
#include "verbs/complex.h"

#include "core/errors.h"
#include "core/lineio.h"

namespace {

constexpr double HALF_PI_VALUE = 1.5707963267948966;
constexpr Complex ONE_HALF{0.5, 0};
constexpr Complex HALF_PI_COMPLEX{HALF_PI_VALUE, 0};
constexpr int32_t GCD_POLL_INTERVAL = 1024;
// Below this magnitude the logarithmic forms of arcsinh and arctanh cancel away digits (the
// logarithm of 1 plus a small number), and four terms of their series are exact to the last bit.
constexpr double SERIES_BOUND = 0.01;

bool has_infinite_part(Complex z) { return std::isinf(z.re) || std::isinf(z.im); }

Complex times_i(Complex z) { return complex_multiply(complex_i, z); }
Complex times_minus_i(Complex z) { return complex_multiply(complex_minus_i, z); }

// A unit multiple of g with neither part negative: -3 becomes 0j3, 0j_3 becomes 3.
Complex normalise_divisor(Complex g) {
    const bool re_negative = g.re < 0, im_negative = g.im < 0;
    if (re_negative && im_negative) return {-g.re, -g.im};
    if (im_negative) return {-g.im, g.re};
    if (re_negative) return {g.im, -g.re};
    return g;
}

// 0 o. y: the square root of 1 - y*y.
Complex sqrt_one_minus_square(Complex y) {
    return complex_sqrt(
        complex_multiply(complex_add(complex_one, y), complex_subtract(complex_one, y)));
}

}  // namespace

Complex complex_gcd(Complex x, Complex y) {
    int32_t steps = 0;
    while (!is_zero(x)) {
        // A part that is not finite never reaches zero: its residues stay infinite or NaN.
        if (!is_finite(x)) return x;
        if (++steps == GCD_POLL_INTERVAL) {
            steps = 0;
            if (!poll_break()) return complex_zero;
        }
        const Complex r = complex_residue(x, y);
        y = x;
        x = r;
    }
    return normalise_divisor(y);
}

Complex complex_lcm(Complex x, Complex y) {
    if (is_zero(x) || is_zero(y)) return complex_zero;
    return complex_multiply(x, complex_divide(y, complex_gcd(x, y)));
}

Complex complex_sin(Complex z) {
    return {real_product(guarded_sin(z.re), guarded_cosh(z.im)),
            real_product(guarded_cos(z.re), guarded_sinh(z.im))};
}

Complex complex_cos(Complex z) {
    return {real_product(guarded_cos(z.re), guarded_cosh(z.im)),
            real_product(-guarded_sin(z.re), guarded_sinh(z.im))};
}

// Far from the real axis the sine and cosine both overflow, and their quotient is i times the
// sign of the imaginary part.
Complex complex_tan(Complex z) {
    const Complex c = complex_cos(z);
    if (has_infinite_part(c) && !std::isnan(z.im)) return {0, z.im < 0 ? -1.0 : 1.0};
    return complex_divide(complex_sin(z), c);
}

Complex complex_sinh(Complex z) { return times_minus_i(complex_sin(times_i(z))); }

Complex complex_cosh(Complex z) { return complex_cos(times_i(z)); }

// Far from the imaginary axis sinh and cosh both overflow; the quotient is the sign of the real
// part.
Complex complex_tanh(Complex z) {
    const Complex c = complex_cosh(z);
    if (has_infinite_part(c) && !std::isnan(z.re)) return {z.re < 0 ? -1.0 : 1.0, 0};
    return complex_divide(complex_sinh(z), c);
}

Complex complex_sqrt_one_plus_square(Complex z) {
    return complex_sqrt(
        complex_multiply(complex_add(z, complex_i), complex_subtract(z, complex_i)));
}

Complex complex_sqrt_square_minus_one(Complex z) {
    const Complex plus_one = complex_add(z, complex_one);
    return complex_multiply(
        plus_one, complex_sqrt(complex_divide(complex_subtract(z, complex_one), plus_one)));
}

Complex complex_sqrt_minus_one_minus_square(Complex z) {
    return complex_sqrt(
        complex_multiply(complex_add(complex_i, z), complex_subtract(complex_i, z)));
}

namespace {

// z (1 + c1 w + c2 w^2 + c3 w^3) with w = z^2, by Horner's rule; the next term is below the last
// bit of z inside SERIES_BOUND.
Complex odd_series(Complex z, double c1, double c2, double c3) {
    const Complex w = complex_multiply(z, z);
    Complex s = complex_multiply(w, {c3, 0});
    s = complex_multiply(w, complex_add({c2, 0}, s));
    s = complex_multiply(w, complex_add({c1, 0}, s));
    return complex_multiply(z, complex_add(complex_one, s));
}
Complex arcsinh_series(Complex z) { return odd_series(z, -1.0 / 6, 3.0 / 40, -15.0 / 336); }
Complex arctanh_series(Complex z) { return odd_series(z, 1.0 / 3, 1.0 / 5, 1.0 / 7); }

}  // namespace

Complex complex_arcsinh(Complex z) {
    if (complex_magnitude(z) < SERIES_BOUND) return arcsinh_series(z);
    if (z.re < 0) return complex_negate(complex_arcsinh(complex_negate(z)));
    return complex_log(complex_add(z, complex_sqrt_one_plus_square(z)));
}

Complex complex_arccosh(Complex z) {
    const Complex w = complex_log(complex_add(z, complex_sqrt_square_minus_one(z)));
    if (w.re <= 0) return {0, std::fabs(w.im)};
    return w;
}

Complex complex_arctanh(Complex z) {
    if (complex_magnitude(z) < SERIES_BOUND) return arctanh_series(z);
    const Complex q = complex_divide(complex_add(complex_one, z), complex_subtract(complex_one, z));
    return complex_multiply(ONE_HALF, complex_log(q));
}

Complex complex_arcsin(Complex z) { return times_minus_i(complex_arcsinh(times_i(z))); }

Complex complex_arccos(Complex z) { return complex_subtract(HALF_PI_COMPLEX, complex_arcsin(z)); }

Complex complex_arctan(Complex z) { return times_minus_i(complex_arctanh(times_i(z))); }

Complex complex_angle(Complex z) {
    if (is_zero(z)) return complex_zero;
    return {std::atan2(z.im, z.re), 0};
}

namespace {

// The inverse functions are real on these parts of the real axis; their logarithmic forms leave
// a rounding residue in the imaginary part there, which would keep a real result complex.
bool has_real_inverse(int32_t k, double y) {
    switch (k) {
    case -1:
    case -2: return std::fabs(y) <= 1;
    case -3:
    case -5: return true;
    case -6: return y >= 1;
    case -7: return std::fabs(y) < 1;
    default: return false;
    }
}

Complex circle_function(int32_t k, Complex y) {
    switch (k) {
    case 0: return sqrt_one_minus_square(y);
    case 1: return complex_sin(y);
    case 2: return complex_cos(y);
    case 3: return complex_tan(y);
    case 4: return complex_sqrt_one_plus_square(y);
    case 5: return complex_sinh(y);
    case 6: return complex_cosh(y);
    case 7: return complex_tanh(y);
    case 8: return complex_sqrt_minus_one_minus_square(y);
    case 9: return {y.re, 0};
    case 10: return {complex_magnitude(y), 0};
    case 11: return {y.im, 0};
    case 12: return complex_angle(y);
    case -1: return complex_arcsin(y);
    case -2: return complex_arccos(y);
    case -3: return complex_arctan(y);
    case -4: return complex_sqrt_square_minus_one(y);
    case -5: return complex_arcsinh(y);
    case -6: return complex_arccosh(y);
    case -7: return complex_arctanh(y);
    case -8: return complex_negate(complex_sqrt_minus_one_minus_square(y));
    case -9: return y;
    case -10: return complex_conjugate(y);
    case -11: return times_i(y);
    default: return complex_exp(times_i(y));   // -12
    }
}

}  // namespace

Complex complex_circle(Complex x, Complex y) {
    const double k = x.re;
    if (x.im != 0 || k != std::floor(k) || k < -12 || k > 12) {
        signal_error(ERR_DOMAIN);
        return complex_zero;
    }
    Complex z = circle_function(int32_t(k), y);
    if (y.im == 0 && has_real_inverse(int32_t(k), y.re)) z.im = 0;
    return z;
}

Complex factorial_complex_nonce(Complex) {
    signal_error(ERR_NONCE);
    return complex_zero;
}

Complex binomial_complex_nonce(Complex, Complex) {
    signal_error(ERR_NONCE);
    return complex_zero;
}
