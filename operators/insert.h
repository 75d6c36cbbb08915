// The adverbs / (insert; table for the dyad) and b. (the boolean functions of a noun, and the
// queries on a verb).
#pragma once

#include "core/forward.h"

// The builder of /: u/ for a verb u, the cyclic insert for a verb list. Also called directly by
// the scans and by verbs that fold.
[[nodiscard]] Array* make_insert(Array* u, Array* self);
// The builder of b.: m b. for a noun m, u b. for a verb u.
[[nodiscard]] Array* make_boolean_or_info_adverb(Array* u, Array* self);

// The monads of u/ (self is u/, its f is u).
[[nodiscard]] Array* insert_generic(Array* y, Array* self);
[[nodiscard]] Array* insert_atomic(Array* y, Array* self);
[[nodiscard]] Array* insert_boolean(Array* y, Array* self);
[[nodiscard]] Array* insert_merge_axes(Array* y, Array* self);
// x u/ y: every cell of x of u's left rank with the whole of y.
[[nodiscard]] Array* table_dyad(Array* x, Array* y, Array* self);

[[nodiscard]] Array* boolean_fn_monad(Array* y, Array* self);
[[nodiscard]] Array* boolean_fn_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* verb_info_monad(Array* y, Array* self);
