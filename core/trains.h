// Trains: hooks, forks, modifier trains and conjunctions with one operand bound.
//
// A hook (f g) and a fork (f g h) are verbs; trains of two or three items that hold an adverb or
// a conjunction are adverbs or conjunctions that apply their items to the operands they are
// given; a conjunction with one operand bound is an adverb. Every builder gives null for a null
// argument and "domain error" for items of the wrong class.
#pragma once

#include "core/forward.h"

[[nodiscard]] Array* make_fork(Array* f, Array* g, Array* h);
[[nodiscard]] Array* make_hook(Array* f, Array* g);
[[nodiscard]] Array* make_modifier_train2(Array* a, Array* b);
[[nodiscard]] Array* make_modifier_train3(Array* a, Array* b, Array* c);
[[nodiscard]] Array* make_bonded_modifier(Array* a, Array* b);

// The train a boxed list of atomic representations forms: all verbs give forks from the right
// (and a hook in front when their number is even), all adverbs and conjunctions give modifier
// trains from the left.
[[nodiscard]] Array* train_from_verb_list(Array* y);

// The entries of the trains.
[[nodiscard]] Array* fork_monad(Array* y, Array* self);
[[nodiscard]] Array* fork_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* hook_monad(Array* y, Array* self);
[[nodiscard]] Array* hook_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* bonded_modifier_monad(Array* w, Array* self);
