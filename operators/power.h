// The power conjunction ^: : u applied a number of times given by a noun of counts (negative
// counts apply u's inverse, infinity until the result stops changing), by a verb's result, or
// through a verb list.
#pragma once

#include "core/forward.h"

// u^:n, u^:v and u^:(a`b`c); u^:_1 of a u without named references is u's inverse itself.
// Also the library routine that builds the verb for counts computed at run time.
[[nodiscard]] Array* make_power(Array* u, Array* n, Array* self = nullptr);

// The entries of the derived verbs.
[[nodiscard]] Array* power_counts_monad(Array* y, Array* self);
[[nodiscard]] Array* power_counts_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* power_verb_monad(Array* y, Array* self);
[[nodiscard]] Array* power_verb_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* power_inverse_monad(Array* y, Array* self);
