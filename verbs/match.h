// Match, membership, self-classify, the nub sieve and string search.
#pragma once

#include <cmath>

#include "core/convert.h"
#include "core/forward.h"
#include "verbs/complex.h"

// Equal within comparison_tolerance of the larger magnitude; the four parts are scaled together by
// powers of two first, which changes the outcome only where a magnitude would overflow.
[[nodiscard]] inline bool complex_tolerant_equal(Complex x, Complex y) {
    if (x.re == y.re && x.im == y.im) return true;
    const double ct = comparison_tolerance;
    if (is_zero(x) || is_zero(y) || ct == 0) return false;
    if ((x.re < 0) != (y.re < 0) && (x.im < 0) != (y.im < 0)) return false;
    double p[4] = {x.re, x.im, y.re, y.im};
    auto any_part = [&p](auto test) {
        return test(std::fabs(p[0])) || test(std::fabs(p[1])) || test(std::fabs(p[2])) ||
               test(std::fabs(p[3]));
    };
    if (any_part([](double v) { return v > 3; }))
        for (double& v : p) v *= 0.5;
    if (any_part([](double v) { return v < 4; }))
        for (double& v : p) v *= 2;
    const double mx = complex_abs(p[0], p[1]), my = complex_abs(p[2], p[3]);
    return complex_abs(p[0] - p[2], p[1] - p[3]) <= ct * (mx > my ? mx : my);
}

// x -: y: boolean_one or boolean_zero (permanent, never new), or null. Numbers compare tolerantly
// under comparison_tolerance, boxes by their contents.
[[nodiscard]] Array* match(Array* x, Array* y);
// The same as a truth value, for callers that compare many pairs: it allocates nothing, and null
// arguments do not match.
[[nodiscard]] bool arrays_match(const Array* x, const Array* y);

// x e. y: for each cell of x of the rank of y's items, whether it is an item of y.
[[nodiscard]] Array* member(Array* x, Array* y);
// e. y: for each atom of y, which items of ; y are members of its contents.
[[nodiscard]] Array* run_together_membership(Array* y);
// = y: a boolean table with a row per distinct item and a column per item.
[[nodiscard]] Array* classify_items(Array* y);
// ~: y: 1 at the first occurrence of each item, a list of # y.
[[nodiscard]] Array* unique_mask(Array* y);
// x E. y: 1 where the characters x begin in y.
[[nodiscard]] Array* find_pattern(Array* x, Array* y);

[[nodiscard]] Array* match_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* member_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* run_together_membership_monad(Array* y, Array* self);
[[nodiscard]] Array* classify_items_monad(Array* y, Array* self);
[[nodiscard]] Array* unique_mask_monad(Array* y, Array* self);
[[nodiscard]] Array* find_pattern_dyad(Array* x, Array* y, Array* self);
