// Elementary functions: the element kernels of the scientific verbs and the verbs ^ ^. %: j. r.
// o. and the monads of +. and *.
//
// Real arguments take real paths where the result is real; functions whose result can leave the
// reals are computed in complex and come back to floating when every imaginary part vanishes.
#pragma once

#include <cstdint>

#include "core/forward.h"
#include "verbs/complex.h"
#include "verbs/guarded.h"

[[nodiscard]] inline double exp_float_element(double y) { return guarded_exp(y); }
[[nodiscard]] inline Complex exp_complex_element(Complex y) { return complex_exp(y); }
[[nodiscard]] inline Complex log_complex_element(Complex y) { return complex_log(y); }
[[nodiscard]] inline Complex sqrt_complex_element(Complex y) { return complex_sqrt(y); }
[[nodiscard]] inline Complex power_complex_element(Complex x, Complex y) {
    return complex_power(x, y);
}
[[nodiscard]] inline Complex circle_complex_element(Complex x, Complex y) {
    return complex_circle(x, y);
}

// Real forms of the circle functions whose value on a real argument is real, giving the atoms
// that the complex forms give there (their imaginary parts are exactly 0 on the real axis).
[[nodiscard]] inline double sin_element(double y) { return guarded_sin(y); }
[[nodiscard]] inline double cos_element(double y) { return guarded_cos(y); }
[[nodiscard]] inline double tan_element(double y) { return guarded_sin(y) / guarded_cos(y); }
[[nodiscard]] inline double sinh_element(double y) { return guarded_sinh(y); }
[[nodiscard]] inline double cosh_element(double y) { return guarded_cosh(y); }
// Where cosh overflows, tanh is the sign of y.
[[nodiscard]] inline double tanh_element(double y) {
    const double c = guarded_cosh(y);
    if (std::isinf(c) && !std::isnan(y)) return y < 0 ? -1.0 : 1.0;
    return guarded_sinh(y) / c;
}
[[nodiscard]] inline double real_part_element(double y) { return y; }
[[nodiscard]] inline double magnitude_element(double y) { return std::fabs(y); }
[[nodiscard]] inline double imaginary_part_element(double) { return 0; }

// x ^ y on real arguments where the result is real: x not negative, as complex_power gives it.
[[nodiscard]] inline double power_real_element(double x, double y) {
    if (x == 0) return y < 0 ? HUGE_VAL : y == 0 ? 1.0 : 0.0;
    if (y == std::floor(y) && y >= -2147483647.0 && y <= 2147483647.0)
        return real_integral_power(x, int64_t(y));
    return guarded_exp(real_product(y, std::log(x)));
}

// y raised to at least floating, then the real loop on a floating y (floating result) or the
// complex loop on a complex y (complex result). An empty y gives an empty floating result.
using ElementLoop = void (*)(const void* y, void* z, int64_t n);
[[nodiscard]] Array* apply_float_or_complex(Array* y, ElementLoop real, ElementLoop complex);

[[nodiscard]] Array* exponential(Array* y, Array* self = nullptr);
[[nodiscard]] Array* power(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* natural_log(Array* y, Array* self = nullptr);
[[nodiscard]] Array* logarithm(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* square_root(Array* y, Array* self = nullptr);
[[nodiscard]] Array* root(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* times_imaginary(Array* y, Array* self = nullptr);
[[nodiscard]] Array* make_complex(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* unit_polar(Array* y, Array* self = nullptr);
[[nodiscard]] Array* polar(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* pi_times(Array* y, Array* self = nullptr);
[[nodiscard]] Array* circle(Array* x, Array* y, Array* self = nullptr);
// Each atom of y as the pair real part, imaginary part (+. y), or magnitude, angle (*. y).
[[nodiscard]] Array* real_imaginary(Array* y, Array* self = nullptr);
[[nodiscard]] Array* length_angle(Array* y, Array* self = nullptr);
[[nodiscard]] Array* nonce_c_monad(Array* y, Array* self = nullptr);
[[nodiscard]] Array* nonce_c_dyad(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* nonce_p_monad(Array* y, Array* self = nullptr);
