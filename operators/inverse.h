// Inverses and identity elements of verbs: the inverse that under and u^:_1 apply, and the
// identity-element function that an insert applies to an argument without items.
#pragma once

#include "core/forward.h"

// The inverse of a verb, or null with the error pending.
[[nodiscard]] Array* inverse_of(Array* v);
// The verb whose result on y is the identity element of v for an insert over y, or null.
[[nodiscard]] Array* identity_function_of(Array* v);
