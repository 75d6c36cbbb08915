// The adverb } : from a verb u that computes indices, item selection (u} y) and amend (x u} y,
// a copy of y with the atoms of x at the positions u gives in its ravel). A noun operand is the
// constant verb m"_; a boxed one is a list of verbs.
#pragma once

#include "core/forward.h"

// The builder of }.
[[nodiscard]] Array* make_amend(Array* u, Array* self = nullptr);

[[nodiscard]] Array* select_items_monad(Array* y, Array* self);
[[nodiscard]] Array* amend_dyad(Array* x, Array* y, Array* self);

// The parser hands amend the right argument of the sentence it reduces when that argument is a
// value only the parser's stack holds (a result made earlier in the sentence, not one of its
// words, with a use count of 1). Amend then writes into it instead of a copy, when nothing else
// has come to hold it by the time the indices are known and no conversion is needed. amend_dyad
// takes the offer at its entry and clears it, so no verb called later sees it.
extern Array* amend_owned_argument;
// Offers y to amend when v is an amend verb and y is free to take: the parser's hook.
void offer_to_amend(Array* y, Array* v);
