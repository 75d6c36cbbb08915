// Explicit definitions: verbs, adverbs and conjunctions made by the conjunction ":" from text,
// and the run of their lines in a local symbol table.
//
// An explicit entity has the id of ":". Its f and g hold the monadic and dyadic texts as
// character tables (or the verbs of u : v), its g the number 1 or 2 for an adverb or conjunction,
// and its h the definition parts: a boxed list of four items, the monadic token lists, the
// monadic label table (k rows of label name and line index), the dyadic token lists and the
// dyadic label table.
#pragma once

#include <cstdint>

#include "core/forward.h"

// The builder of ":" (m : n); for n = 4, the text itself.
[[nodiscard]] Array* explicit_conjunction_builder(Array* m, Array* n, Array* self);

// One part of a definition: the boxed list of its token lists, linked with its label table.
[[nodiscard]] Array* prepare_definition_lines(Array* text);

// Runs the definition with x. = x and y. = y (x null for a monad, y null for an adverb); the last
// line's result, or null.
[[nodiscard]] Array* run_explicit(Array* x, Array* y, Array* self);

// The next line index plus 1 from the value of $., or 0 to stop (also on an error).
[[nodiscard]] int64_t next_line_number(Array* v);

[[nodiscard]] Array* explicit_monad(Array* y, Array* self);
[[nodiscard]] Array* explicit_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* explicit_adverb(Array* u, Array* self);
[[nodiscard]] Array* explicit_conjunction(Array* u, Array* v, Array* self);
// The monad of the verb in f and the dyad of the verb in g, for u : v.
[[nodiscard]] Array* verb_operand_monad(Array* y, Array* self);
[[nodiscard]] Array* verb_operand_dyad(Array* x, Array* y, Array* self);
