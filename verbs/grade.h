// Grade and sort: the verbs /: and \: .
#pragma once

#include "core/forward.h"

// /: y and \: y: the permutation that sorts the items of y up or down, as an integer list.
// Items compare exactly, lexicographically; equal items keep their order in both directions, and
// a NaN lies above every number (equal to every other NaN).
[[nodiscard]] Array* grade_up(Array* y);
[[nodiscard]] Array* grade_down(Array* y);
// x /: y and x \: y: the items of x in the order that grades y.
[[nodiscard]] Array* sort_up(Array* x, Array* y);
[[nodiscard]] Array* sort_down(Array* x, Array* y);

[[nodiscard]] Array* grade_up_monad(Array* y, Array* self);
[[nodiscard]] Array* grade_down_monad(Array* y, Array* self);
[[nodiscard]] Array* sort_up_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* sort_down_dyad(Array* x, Array* y, Array* self);
