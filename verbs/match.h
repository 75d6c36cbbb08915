// Match, membership, self-classify, the nub sieve and string search.
#pragma once

#include "core/forward.h"

// x -: y: boolean_one or boolean_zero (permanent, never new), or null. Numbers compare tolerantly
// under comparison_tolerance, boxes by their contents.
[[nodiscard]] Array* match(Array* x, Array* y);
// The same as a truth value, for callers that compare many pairs: it allocates nothing, and null
// arguments do not match.
[[nodiscard]] bool arrays_match(const Array* x, const Array* y);

// x e. y: for each cell of x of the rank of y's items, whether it is an item of y.
[[nodiscard]] Array* member(Array* x, Array* y);
// e. y: for each atom of y, which items of ; y are members of its contents.
[[nodiscard]] Array* run_together_membership(Array* y);
// = y: a boolean table with a row per distinct item and a column per item.
[[nodiscard]] Array* classify_items(Array* y);
// The class of each item of y (a scalar is one item): the index of the first item of its class.
// An item that equals nothing, not even itself, is a class of its own; a list of # y.
[[nodiscard]] Array* item_classes(Array* y);
// ~: y: 1 at the first occurrence of each item, a list of # y.
[[nodiscard]] Array* unique_mask(Array* y);
// x E. y: 1 where the characters x begin in y.
[[nodiscard]] Array* find_pattern(Array* x, Array* y);

[[nodiscard]] Array* match_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* member_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* run_together_membership_monad(Array* y, Array* self);
[[nodiscard]] Array* classify_items_monad(Array* y, Array* self);
[[nodiscard]] Array* unique_mask_monad(Array* y, Array* self);
[[nodiscard]] Array* find_pattern_dyad(Array* x, Array* y, Array* self);
