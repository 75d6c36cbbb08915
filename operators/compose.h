// The composition conjunctions: & (bond and compose), &. (under), &: , @ , @: , the operand
// selectors [. and ]. , :. (a verb with a stated inverse) and :: (error fallback).
//
// The builders stand in the dyad slots of their rows and are also the library routines with
// which other operators compose verbs at run time: they take the left and the right operand
// (self is not read and may be null) and give the derived verb, or null.
#pragma once

#include "core/forward.h"

[[nodiscard]] Array* make_bond_or_compose(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* make_under(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* make_compose_infinite(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* make_atop(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* make_atop_infinite(Array* u, Array* v, Array* self = nullptr);
// The left or the right operand itself, whatever its class.
[[nodiscard]] Array* left_operand_conj(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* right_operand_conj(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* make_with_inverse(Array* u, Array* v, Array* self = nullptr);
[[nodiscard]] Array* make_error_fallback(Array* u, Array* v, Array* self = nullptr);

// The entries of the derived verbs.
[[nodiscard]] Array* bond_left_monad(Array* y, Array* self);
[[nodiscard]] Array* bond_right_monad(Array* y, Array* self);
[[nodiscard]] Array* compose_monad(Array* y, Array* self);
[[nodiscard]] Array* compose_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* atop_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* under_monad(Array* y, Array* self);
[[nodiscard]] Array* under_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* with_inverse_monad(Array* y, Array* self);
[[nodiscard]] Array* with_inverse_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* error_fallback_monad(Array* y, Array* self);
[[nodiscard]] Array* error_fallback_dyad(Array* x, Array* y, Array* self);
