// Take, drop, head and tail: the verbs {. }. {: }: and the library forms of take and drop.
#pragma once

#include <cstdint>

#include "core/forward.h"

// x {. y for counts x of rank 0 or 1 (a larger x is taken list by list). Positions beyond y get
// the fill in force, else the default fill of the result type. Kept across its own mark.
[[nodiscard]] Array* take(Array* x, Array* y);
// x }. y.
[[nodiscard]] Array* drop(Array* x, Array* y);
// Take with k 64-bit counts, the fill given (null for the default fill).
[[nodiscard]] Array* take_counts(const int64_t* counts, int32_t k, Array* y, Array* fill);
// The first or last item of y, by from: "index error" when y is empty.
[[nodiscard]] Array* head_item(Array* y);
[[nodiscard]] Array* tail_item(Array* y);
// 1 }. y and _1 }. y.
[[nodiscard]] Array* drop_first(Array* y);
[[nodiscard]] Array* drop_last(Array* y);

// The entries of {. {: }. }: in the primitive table.
[[nodiscard]] Array* head_monad(Array* y, Array* self);
[[nodiscard]] Array* take_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* tail_monad(Array* y, Array* self);
[[nodiscard]] Array* behead_monad(Array* y, Array* self);
[[nodiscard]] Array* drop_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* curtail_monad(Array* y, Array* self);
