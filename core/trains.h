// Trains: hooks, forks, modifier trains and conjunctions with one operand bound.
#pragma once

#include "core/forward.h"

[[nodiscard]] Array* make_fork(Array* f, Array* g, Array* h);
[[nodiscard]] Array* make_hook(Array* f, Array* g);
[[nodiscard]] Array* make_modifier_train2(Array* a, Array* b);
[[nodiscard]] Array* make_modifier_train3(Array* a, Array* b, Array* c);
[[nodiscard]] Array* make_bonded_modifier(Array* a, Array* b);
