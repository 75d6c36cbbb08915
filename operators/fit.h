// The fit conjunction !. : a variant of a primitive verb made from a noun, a fill for the verbs
// that pad, a tolerance for the tolerant verbs, a fill for boxing, a step for the rising
// product, a print precision for format.
//
// The fill, tolerance and precision variants set a global around one call of the verb's own
// routine and afterwards put it back to its default (no fill, the default tolerance, six
// digits), not to the value it had before, also when the call fails.
#pragma once

#include "core/forward.h"

// Tolerances above this are "domain error": just below 2 to the power -34.
constexpr double MAX_TOLERANCE = 5.820766091e-11;

// u!.n; self is not read and may be null.
[[nodiscard]] Array* make_fit(Array* u, Array* n, Array* self = nullptr);
// True for a floating scalar t that is infinity (when allowed), or not negative and at most the
// bound; otherwise "rank error" (not a scalar) or "domain error".
[[nodiscard]] bool check_tolerance(bool infinity_allowed, const Array* t);

// The entries of the derived verbs.
[[nodiscard]] Array* fill_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* tolerant_monad(Array* y, Array* self);
[[nodiscard]] Array* tolerant_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* tolerant_checked_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* box_with_fill(Array* y, Array* self);
[[nodiscard]] Array* fills_of_boxes(Array* y, Array* self);
[[nodiscard]] Array* rising_product_monad(Array* y, Array* self);
[[nodiscard]] Array* rising_product_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* shift_monad(Array* y, Array* self);
[[nodiscard]] Array* shift_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* format_with_precision(Array* y, Array* self);
