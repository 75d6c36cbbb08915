// Inverses and identity elements of verbs: the inverse that under and u^:_1 apply, and the
// identity-element function that an insert applies to an argument without items.
#pragma once

#include <cstdint>

#include "core/forward.h"

// The inverse of a verb, or null with the error pending. The names in v are fixed first.
[[nodiscard]] Array* inverse_of(Array* v);
// The verb whose result on y is the identity element of v for an insert over y, or null.
[[nodiscard]] Array* identity_function_of(Array* v);

// The inverse of m&v or u&n (a verb bonded with one noun).
[[nodiscard]] Array* bonded_inverse(Array* v);
// (((%.@:u)@((=@i.)@#)) (+/ .*) ]) :. u : the inverse of u when u is linear.
[[nodiscard]] Array* linear_inverse(Array* u);
// True when v is f . g with f an insert of the primitive a and g the primitive b.
[[nodiscard]] bool is_dot_of(const Array* v, uint8_t a, uint8_t b);
