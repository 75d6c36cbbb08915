// Scripts: files and character lists run line by line as if typed at the prompt, with or without
// display, optionally recording the run in a log file.
#pragma once

#include <cstdint>

#include "core/forward.h"

// Nesting of script runs: a script that runs itself stops with "limit error" at this depth.
constexpr int32_t MAX_SCRIPT_DEPTH = 64;

// The boxed name the log was opened from by a script run, or null; it holds a use of its own.
extern Array* script_log_name;

// The body of 0!:2 and 0!:3: x the boxed log name or null. A first box holding an empty list runs
// nothing and only sets the display flag and the log for the session.
[[nodiscard]] Array* run_script_file(Array* log_name, Array* y, bool display);
// The body of 0!:4, 0!:5 and of every file run: y the script text.
[[nodiscard]] Array* run_script_text(Array* log_name, Array* y, bool display);

// 0!:2, 0!:3, 0!:4 and 0!:5, monads and dyads (the dyads take the boxed log name as x).
[[nodiscard]] Array* run_script(Array* y, Array* self);
[[nodiscard]] Array* run_script_logged(Array* x, Array* y, Array* self);
[[nodiscard]] Array* run_script_silent(Array* y, Array* self);
[[nodiscard]] Array* run_script_silent_logged(Array* x, Array* y, Array* self);
[[nodiscard]] Array* run_text(Array* y, Array* self);
[[nodiscard]] Array* run_text_logged(Array* x, Array* y, Array* self);
[[nodiscard]] Array* run_text_silent(Array* y, Array* self);
[[nodiscard]] Array* run_text_silent_logged(Array* x, Array* y, Array* self);
