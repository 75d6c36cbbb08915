// The system verbs of the session settings: the option, the colours and the screen reset. Each
// gives "domain error" while no session is active.
#pragma once

#include "core/forward.h"

// The option 8!:1 stored, handed to the session manager.
extern int32_t session_option;

[[nodiscard]] Array* get_session_option(Array* y, Array* self);
[[nodiscard]] Array* set_session_option(Array* y, Array* self);
[[nodiscard]] Array* get_screen_colours(Array* y, Array* self);
[[nodiscard]] Array* set_screen_colours(Array* y, Array* self);
[[nodiscard]] Array* reset_session_screen(Array* y, Array* self);
