// Type codes and representations by name: 3!:0 and 5!:0 to 5!:5.
#pragma once

#include "core/forward.h"

// The type code of any value, as an integer scalar.
[[nodiscard]] Array* type_code_of(Array* y, Array* self);

// 3!:1: the internal binary form of any value, its block byte by byte (header words, shape,
// atoms, the NUL of byte types, zero padding); references in it mean nothing outside this run.
[[nodiscard]] Array* storage_image(Array* y, Array* self);
// 3!:2: the noun a binary form of a boolean, literal, integer, floating or complex array stands
// for; every header word, the length and the booleans are checked.
[[nodiscard]] Array* from_storage_image(Array* y, Array* self);

// The adverb 5!:0: the value a representation stands for (an atomic one boxed, or transfer
// records as text).
[[nodiscard]] Array* entity_from_rep(Array* u, Array* self);
// The atomic and boxed representations of the value of the name in a box.
[[nodiscard]] Array* named_atomic_rep(Array* y, Array* self);
[[nodiscard]] Array* named_boxed_rep(Array* y, Array* self);
// The linear representation of the value of the name in a box.
[[nodiscard]] Array* named_linear_rep(Array* y, Array* self);
// The transfer record of the name in a box and its value.
[[nodiscard]] Array* named_transfer_form(Array* y, Array* self);
// The tree representation of the value of the name in a box.
[[nodiscard]] Array* named_tree_rep(Array* y, Array* self);
