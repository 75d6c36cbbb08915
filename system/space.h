// The space verbs 7!:0 to 7!:2: the arena's counters as the language sees them.
#pragma once

#include "core/forward.h"

// Bytes now allocated to arrays.
[[nodiscard]] Array* space_in_use(Array* y, Array* self);
// Bytes allocated since start; it never decreases, and past 2147483647 it is a floating number.
[[nodiscard]] Array* space_allocated_total(Array* y, Array* self);
// Bytes that executing the sentence y needed beyond what was in use before it.
[[nodiscard]] Array* space_of_sentence(Array* y, Array* self);
