// Verb lists: the tie ` that builds a boxed list of atomic representations, `: that turns a list
// back into verbs, @. that applies the verb a verb's result selects, and the forms of an adverb
// or a conjunction whose operand is a verb list.
//
// The derived verbs keep the list as it was given (in f, or in g for a conjunction's right
// operand) and the verbs decoded from it in h, a boxed array with a verb in each box.
#pragma once

#include <cstdint>

#include "core/forward.h"

// ` : each verb operand becomes its atomic representation, and the two are appended.
[[nodiscard]] Array* join_atomic_reps(Array* x, Array* y, Array* self = nullptr);
// m`:n for n = 0 (apply every verb), 3 (insert them cyclically) and 6 (the train).
[[nodiscard]] Array* make_from_verb_list(Array* m, Array* n, Array* self = nullptr);
// m@.v
[[nodiscard]] Array* make_select_verb(Array* m, Array* v, Array* self = nullptr);
// m A for an adverb A given a list of one to three verbs a b c: ((b y) A) (c y), and
// (x a y) ((x b y) A) (x c y).
[[nodiscard]] Array* make_adverb_with_verb_list(Array* m, uint8_t adverb_id);
// u C m for a conjunction C given a list of two or three verbs (a [ in front of two):
// (u C (b y)) (c y), and (x a y) (u C (x b y)) (x c y).
[[nodiscard]] Array* make_conj_with_verb_list(Array* u, Array* m, uint8_t conjunction_id);

// The entries of the derived verbs.
[[nodiscard]] Array* each_verb_monad(Array* y, Array* self);
[[nodiscard]] Array* each_verb_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* cyclic_insert_monad(Array* y, Array* self);
[[nodiscard]] Array* select_verb_monad(Array* y, Array* self);
[[nodiscard]] Array* select_verb_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* verb_list_adverb_monad(Array* y, Array* self);
[[nodiscard]] Array* verb_list_adverb_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* right_list_conj_monad(Array* y, Array* self);
[[nodiscard]] Array* right_list_conj_dyad(Array* x, Array* y, Array* self);
