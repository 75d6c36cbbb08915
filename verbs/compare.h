// The comparison verbs < <: > >: = ~: and the boolean verbs +: (not-or) and *: (not-and), with
// their kernels.
//
// The order comparisons and the boolean verbs go through the atomic dyad. = and ~: have a driver
// of their own, defined between any two arrays: numbers, characters and boxes alike, with types
// that do not unify comparing unequal instead of failing. Floating comparisons are tolerant.
#pragma once

#include <cstdint>

#include "core/convert.h"
#include "core/forward.h"
#include "verbs/complex.h"

[[nodiscard]] inline uint8_t less_than_booleans(uint8_t x, uint8_t y) {
    return uint8_t((x ^ 1) & y);
}
[[nodiscard]] inline uint8_t less_than_integers(int32_t x, int32_t y) { return x < y; }
[[nodiscard]] inline uint8_t less_than_floats(double x, double y) { return tolerant_less(x, y); }
[[nodiscard]] inline uint8_t less_or_equal_booleans(uint8_t x, uint8_t y) {
    return uint8_t((x ^ 1) | y);
}
[[nodiscard]] inline uint8_t less_or_equal_integers(int32_t x, int32_t y) { return x <= y; }
[[nodiscard]] inline uint8_t less_or_equal_floats(double x, double y) {
    return tolerant_less_equal(x, y);
}
[[nodiscard]] inline uint8_t greater_than_booleans(uint8_t x, uint8_t y) {
    return uint8_t(x & (y ^ 1));
}
[[nodiscard]] inline uint8_t greater_than_integers(int32_t x, int32_t y) { return x > y; }
[[nodiscard]] inline uint8_t greater_than_floats(double x, double y) {
    return !tolerant_less_equal(x, y);
}
[[nodiscard]] inline uint8_t greater_or_equal_booleans(uint8_t x, uint8_t y) {
    return uint8_t(x | (y ^ 1));
}
[[nodiscard]] inline uint8_t greater_or_equal_integers(int32_t x, int32_t y) { return x >= y; }
[[nodiscard]] inline uint8_t greater_or_equal_floats(double x, double y) {
    return !tolerant_less(x, y);
}
[[nodiscard]] inline uint8_t nand_booleans(uint8_t x, uint8_t y) { return uint8_t((x & y) ^ 1); }
[[nodiscard]] inline uint8_t nor_booleans(uint8_t x, uint8_t y) { return uint8_t((x | y) ^ 1); }

[[nodiscard]] inline uint8_t equal_booleans(uint8_t x, uint8_t y) { return x == y; }
[[nodiscard]] inline uint8_t equal_integers(int32_t x, int32_t y) { return x == y; }
[[nodiscard]] inline uint8_t equal_floats(double x, double y) { return tolerant_equal(x, y); }
[[nodiscard]] inline uint8_t equal_complex(Complex x, Complex y) {
    return complex_tolerant_equal(x, y);
}
[[nodiscard]] inline uint8_t not_equal_booleans(uint8_t x, uint8_t y) { return x != y; }
[[nodiscard]] inline uint8_t not_equal_integers(int32_t x, int32_t y) { return x != y; }
[[nodiscard]] inline uint8_t not_equal_floats(double x, double y) { return !tolerant_equal(x, y); }
[[nodiscard]] inline uint8_t not_equal_complex(Complex x, Complex y) {
    return !complex_tolerant_equal(x, y);
}

[[nodiscard]] Array* less_than(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* less_or_equal(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* greater_than(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* greater_or_equal(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* nand(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* nor(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* equal(Array* x, Array* y, Array* self = nullptr);
[[nodiscard]] Array* not_equal(Array* x, Array* y, Array* self = nullptr);

// x = y (id "=") or x ~: y (id "~:") at the cell ranks kx and ky: a boolean result whose frames
// agree even where the types do not unify.
[[nodiscard]] Array* equality_dyad(Array* x, Array* y, int32_t kx, int32_t ky, uint8_t id);
