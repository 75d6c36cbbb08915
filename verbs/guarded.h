// The guarded real functions that every exponential, circular and hyperbolic value goes through,
// and the numeric rules of the language levels.
//
// The guarded functions give the system's clamped results for large and infinite arguments. The
// older level has none of this: its functions are the library's on the argument as it is, which
// its edition's numeric rules say.
#pragma once

#include <cmath>

#include "core/edition.h"
#include "core/forward.h"

constexpr double TWO_PI = 6.283185307179586;
constexpr double EXP_CLAMP = 709.0;

// What differs between the language levels in numeric work.
struct NumericRules {
    bool guarded;                  // sine and cosine reduced by 2 pi; exp, sinh, cosh clamped
    double signum_halve_above;     // complex signum halves both parts past this magnitude
    double equal_halve_above;      // complex tolerant equality halves all four parts past this
    double equal_double_below;     // and then doubles them when one lies below this
};

extern const NumericRules NUMERICS_7;
extern const NumericRules NUMERICS_51A;

[[nodiscard]] inline const NumericRules& numeric_rules() { return *edition->numerics; }

// Sine of a non-negative finite argument, reduced into one period first.
[[nodiscard]] inline double reduced_sin(double x) {
    return std::sin(x - TWO_PI * std::floor(x / TWO_PI));
}
[[nodiscard]] inline double reduced_cos(double x) {
    return std::cos(x - TWO_PI * std::floor(x / TWO_PI));
}

// An infinite argument is taken as 0. A negative argument is reduced through the symmetry of the
// function, so that a tiny negative argument is not carried across a whole period and back.
[[nodiscard]] inline double guarded_sin(double x) {
    if (!numeric_rules().guarded) return std::sin(x);
    if (std::isinf(x)) return 0.0;
    return x < 0 ? -reduced_sin(-x) : reduced_sin(x);
}
[[nodiscard]] inline double guarded_cos(double x) {
    if (!numeric_rules().guarded) return std::cos(x);
    if (std::isinf(x)) return 1.0;
    return reduced_cos(x < 0 ? -x : x);
}
[[nodiscard]] inline double guarded_exp(double x) {
    if (!numeric_rules().guarded) return std::exp(x);
    return x > EXP_CLAMP ? HUGE_VAL : std::exp(x);
}
[[nodiscard]] inline double guarded_sinh(double x) {
    if (!numeric_rules().guarded) return std::sinh(x);
    if (x < -EXP_CLAMP) return -HUGE_VAL;
    return x > EXP_CLAMP ? HUGE_VAL : std::sinh(x);
}
[[nodiscard]] inline double guarded_cosh(double x) {
    if (!numeric_rules().guarded) return std::cosh(x);
    return x < -EXP_CLAMP || x > EXP_CLAMP ? HUGE_VAL : std::cosh(x);
}

