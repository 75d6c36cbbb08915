// Function objects: the body of every verb, adverb and conjunction, the two ways of applying one,
// the adverb ~ (reflexive, passive, and the reference to a name), and helpers the operators share.
#pragma once

#include <cstdint>

#include "core/arrays.h"
#include "core/forward.h"
#include "core/routines.h"

// A rank-0 function of the type with one body; a null routine is the domain-error routine and the
// name is empty. The operands are stored without adding uses.
[[nodiscard]] Array* make_function(uint8_t id, uint32_t type, MonadRoutine monad, DyadRoutine dyad,
                                   Array* f, Array* g, Array* h, uint32_t flag, int32_t mr,
                                   int32_t lr, int32_t rr);
// The same with routine references taken from another body.
[[nodiscard]] Array* make_function_refs(uint8_t id, uint32_t type, RoutineRef monad, RoutineRef dyad,
                                        Array* f, Array* g, Array* h, uint32_t flag, int32_t mr,
                                        int32_t lr, int32_t rr);
// An anonymous verb with only a dyad: id 0, ranks 0 _ _.
[[nodiscard]] Array* make_dyad_verb(DyadRoutine dyad);

// A verb's monad on y, an adverb applied to its operand y.
[[nodiscard]] inline Array* call_monad(Array* y, Array* v) {
    if (!y || !v) return nullptr;
    return monad_routine(body_of(v)->monad)(y, v);
}
// A verb's dyad on x and y, a conjunction applied to its operands x and y.
[[nodiscard]] inline Array* call_dyad(Array* x, Array* y, Array* v) {
    if (!x || !y || !v) return nullptr;
    return dyad_routine(body_of(v)->dyad)(x, y, v);
}

// The builder of ~: u~ for a verb u; for the text of a name, the name's noun value or a
// reference to it that is looked up again at each call.
[[nodiscard]] Array* make_commute(Array* u, Array* self);
[[nodiscard]] Array* duplicate_monad(Array* y, Array* self);
[[nodiscard]] Array* swap_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* named_call_monad(Array* y, Array* self);
[[nodiscard]] Array* named_call_dyad(Array* x, Array* y, Array* self);

// A name word the parser stacks: its noun value, held for the sentence, or a reference of the
// value's class and ranks (a verb with the ranks of 0: when the name is undefined).
[[nodiscard]] Array* reference_to_name(Array* name);

// Keeps a value alive above the current mark with an entry and a use of its own, so that
// reassigning the name it came from cannot free it; null when the TempStack cannot grow.
[[nodiscard]] Array* hold_value(Array* v);

using BoxFunction = Array* (*)(Array* contents);
// A boxed array of y's shape whose items are fn of y's items; null at the first null.
[[nodiscard]] Array* map_boxes(Array* y, BoxFunction fn);
// True when the function tree holds no named reference.
[[nodiscard]] bool is_name_free(const Array* v);
