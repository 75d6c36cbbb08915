// The operators only the older language level has.
#pragma once

#include "core/forward.h"

// The builder of the adverbs [: and ]: : the operand itself, whatever it is.
[[nodiscard]] Array* identity_adverb(Array* u, Array* self);

// u@n for a verb u and a noun n: a verb of infinite ranks that ignores its arguments and gives u
// applied to n, anew at every call.
[[nodiscard]] Array* make_verb_at_noun(Array* u, Array* n);
[[nodiscard]] Array* verb_at_noun_monad(Array* y, Array* self);
[[nodiscard]] Array* verb_at_noun_dyad(Array* x, Array* y, Array* self);
