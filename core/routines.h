// The routine table: every routine a function body or table refers to, by a 32-bit index.
//
// A routine gets its index the first time a body is made with it (routine_ref), so no list of all
// routines has to be kept by hand. Each entry has both a monad and a dyad slot; the slot a routine
// does not fill holds the domain-error routine, so a reference used in the wrong valence fails
// with "domain error" instead of calling through a null. Index 0 is the domain-error pair itself:
// a body slot that holds no routine holds 0.
#pragma once

#include "core/forward.h"

struct RoutineEntry {
    MonadRoutine monad;
    DyadRoutine dyad;
};

constexpr uint32_t ROUTINE_CAPACITY = 8192;
extern RoutineEntry routine_table[ROUTINE_CAPACITY];

constexpr RoutineRef NO_ROUTINE = 0;

// The index of a routine, entered in the table on first use; NO_ROUTINE for null.
[[nodiscard]] RoutineRef routine_ref(MonadRoutine r);
[[nodiscard]] RoutineRef routine_ref(DyadRoutine r);

[[nodiscard]] inline MonadRoutine monad_routine(RoutineRef r) { return routine_table[r].monad; }
[[nodiscard]] inline DyadRoutine dyad_routine(RoutineRef r) { return routine_table[r].dyad; }

// "domain error", null: applying a function in a valence it lacks.
Array* domain_error_monad(Array* y, Array* self);
Array* domain_error_dyad(Array* x, Array* y, Array* self);
