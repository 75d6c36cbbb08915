// The miscellaneous verbs: the identities [ and ], less, nub, integers, execute, run-together and
// link, the constant verbs, and roll and deal with the system's random number generator (whose
// state, random_seed, the global-parameter verbs read and set).
#pragma once

#include "core/forward.h"

// x -. y: the items of x that are not items of y.
[[nodiscard]] Array* without(Array* x, Array* y);
// ~. y: the first occurrence of each item, in order.
[[nodiscard]] Array* unique(Array* y);
// i. y for a list or scalar y: 0 up to the product, shaped by the magnitudes, reversed along the
// axes given negatively.
[[nodiscard]] Array* integers(Array* y);
// ". y: the value of the sentence in the character list y; an empty sentence gives an empty list.
[[nodiscard]] Array* execute(Array* y);
// x ". y: the value of y, or, when y fails (silently), that of x.
[[nodiscard]] Array* execute_with_fallback(Array* x, Array* y);
// ; y: the contents of the boxes of y joined as items; an unboxed y is ravelled.
[[nodiscard]] Array* run_together(Array* y);
// x ; y: box x before the items of y, y boxed first unless it is a non-empty boxed array.
[[nodiscard]] Array* link(Array* x, Array* y);
// ? y: a random integer below each atom, or a random boolean where every atom is 2.
[[nodiscard]] Array* roll(Array* y);
// x ? y for integer scalars: x distinct random integers below y.
[[nodiscard]] Array* deal(Array* x, Array* y);

[[nodiscard]] Array* identity_left(Array* y, Array* self);
[[nodiscard]] Array* left_argument(Array* x, Array* y, Array* self);
[[nodiscard]] Array* identity_right(Array* y, Array* self);
[[nodiscard]] Array* right_argument(Array* x, Array* y, Array* self);
[[nodiscard]] Array* without_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* unique_monad(Array* y, Array* self);
[[nodiscard]] Array* integers_monad(Array* y, Array* self);
[[nodiscard]] Array* execute_monad(Array* y, Array* self);
[[nodiscard]] Array* execute_with_fallback_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* run_together_monad(Array* y, Array* self);
[[nodiscard]] Array* link_dyad(Array* x, Array* y, Array* self);
// _: and 0: to 9: (the digit is read from the body's id): the constant, whatever the arguments.
[[nodiscard]] Array* constant_verb_monad(Array* y, Array* self);
[[nodiscard]] Array* constant_verb_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* roll_monad(Array* y, Array* self);
[[nodiscard]] Array* deal_dyad(Array* x, Array* y, Array* self);
