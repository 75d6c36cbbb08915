// The system verbs of the session: the option, the colours, the screen reset and the text
// editor. Each gives "domain error" while no session is active.
#pragma once

#include "core/forward.h"

// The option 8!:1 stored, handed to the session manager.
extern int32_t session_option;

[[nodiscard]] Array* get_session_option(Array* y, Array* self);
[[nodiscard]] Array* set_session_option(Array* y, Array* self);
[[nodiscard]] Array* get_screen_colours(Array* y, Array* self);
[[nodiscard]] Array* set_screen_colours(Array* y, Array* self);
[[nodiscard]] Array* reset_session_screen(Array* y, Array* self);
// The full-screen editor on a character list: the edited text, or y itself when the edit was
// abandoned with Ctrl+C.
[[nodiscard]] Array* edit_text_fullscreen(Array* y, Array* self);

// The older edition's editor buffer: the text's length and 4000 more, at most this.
constexpr int32_t OLDER_EDITOR_SPARE = 4000;
constexpr int32_t OLDER_EDITOR_MAX = 32767 - 15;
