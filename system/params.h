// The global-parameter verbs 9!:0 to 9!:9: the random seed, the display forms, the prompt, the
// box-drawing characters and the error messages, read and replaced.
//
// The getters ignore their argument; a setter that fails changes nothing.
#pragma once

#include <cstdint>

#include "core/forward.h"

// The state of the random number generator of roll and deal: 16807 at start, always within
// 1 to 2147483646.
extern int32_t random_seed;

[[nodiscard]] Array* get_random_seed(Array* y, Array* self);
[[nodiscard]] Array* set_random_seed(Array* y, Array* self);
[[nodiscard]] Array* get_display_forms(Array* y, Array* self);
[[nodiscard]] Array* set_display_forms(Array* y, Array* self);
[[nodiscard]] Array* get_prompt(Array* y, Array* self);
[[nodiscard]] Array* set_prompt(Array* y, Array* self);
[[nodiscard]] Array* get_box_chars(Array* y, Array* self);
[[nodiscard]] Array* set_box_chars(Array* y, Array* self);
[[nodiscard]] Array* get_error_messages(Array* y, Array* self);
[[nodiscard]] Array* set_error_messages(Array* y, Array* self);
