// The operators only the older language level has.
#pragma once

#include "core/forward.h"

// The builder of the adverbs [: and ]: : the operand itself, whatever it is.
[[nodiscard]] Array* identity_adverb(Array* u, Array* self);
