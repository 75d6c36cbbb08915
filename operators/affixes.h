// The adverbs /. (oblique, key), \ (prefix, infix) and \. (suffix, outfix), with the scans of
// atomic verbs, f/\ and f/\. .
#pragma once

#include "core/forward.h"

// The builders: a verb gives u/. , u\ or u\. ; a noun operand gives the verb-list forms.
[[nodiscard]] Array* make_oblique(Array* u, Array* self);
[[nodiscard]] Array* make_prefix(Array* u, Array* self);
[[nodiscard]] Array* make_suffix(Array* u, Array* self);

// True when v is f/ for an f with a row in the atomic-dyad table.
[[nodiscard]] bool is_atomic_insert(const Array* v);

[[nodiscard]] Array* oblique_monad(Array* y, Array* self);
[[nodiscard]] Array* key_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* prefix_monad(Array* y, Array* self);
[[nodiscard]] Array* infix_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* suffix_monad(Array* y, Array* self);
[[nodiscard]] Array* outfix_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* prefix_scan_atomic(Array* y, Array* self);
[[nodiscard]] Array* suffix_scan_atomic(Array* y, Array* self);
