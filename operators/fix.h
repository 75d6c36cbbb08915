// The adverb f. : a verb (or adverb or conjunction) with every named reference inside it replaced
// by the name's value now, so that later assignments no longer change it.
#pragma once

#include "core/forward.h"

// How many names may be fixed inside each other; one more is "limit error".
constexpr int32_t FIX_NAME_DEPTH = 255;

// The builder of f. and the routine the derivations call: the operand is a verb, or the text of a
// name whose value is fixed. The fixed entity itself, or null.
[[nodiscard]] Array* make_fixed(Array* u, Array* self = nullptr);
