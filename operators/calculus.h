// The calculus operators: u D. n (the n-th derivative), u t. (Taylor coefficients) and u T. n
// (the Taylor polynomial of n terms, or the summed series).
//
// Derivatives are formed by rules over the primitive ids of the verb tree, as new verbs; where no
// rule applies, u D. n differentiates numerically by forward differences. Some rules are phrases
// of the language, cut into words and parsed when the rule fires. A verb that holds named
// references is differentiated anew at every call, after its names are fixed.
#pragma once

#include "core/forward.h"

// The builders (self is not read and may be null).
[[nodiscard]] Array* make_derivative(Array* u, Array* n, Array* self = nullptr);
[[nodiscard]] Array* make_taylor_coefficients(Array* u, Array* self = nullptr);
[[nodiscard]] Array* make_taylor_approx(Array* u, Array* n, Array* self = nullptr);

// The symbolic derivative of a verb (applicable to arrays), or null: with an error pending when
// something failed, without one when no rule applies.
[[nodiscard]] Array* derivative_of(Array* u);
// The derivative of an atomic verb, or null as above.
[[nodiscard]] Array* scalar_derivative(Array* u);
// derivative_of applied n times (u itself for n = 0).
[[nodiscard]] Array* repeat_derivative(Array* u, int32_t n);

// The value of a phrase of the language (a verb or a noun).
[[nodiscard]] Array* run_phrase(const char* text);

// The entries of the derived verbs.
[[nodiscard]] Array* derivative_monad(Array* y, Array* self);
[[nodiscard]] Array* derivative_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* numeric_derivative(Array* y, Array* self);
[[nodiscard]] Array* taylor_deferred_monad(Array* y, Array* self);
[[nodiscard]] Array* taylor_approx_deferred_monad(Array* y, Array* self);
