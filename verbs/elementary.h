// Elementary functions: the guarded real functions every exponential and circular value goes
// through, so that large and infinite arguments give the system's clamped results.
#pragma once

#include <cmath>

constexpr double TWO_PI = 6.283185307179586;
constexpr double EXP_CLAMP = 709.0;

// An infinite argument is taken as 0; any other is first reduced into one period.
[[nodiscard]] inline double guarded_sin(double x) {
    if (std::isinf(x)) return 0.0;
    return std::sin(x - TWO_PI * std::floor(x / TWO_PI));
}
[[nodiscard]] inline double guarded_cos(double x) {
    if (std::isinf(x)) return 1.0;
    return std::cos(x - TWO_PI * std::floor(x / TWO_PI));
}
[[nodiscard]] inline double guarded_exp(double x) {
    return x > EXP_CLAMP ? HUGE_VAL : std::exp(x);
}
