// Debug mode: suspension on error inside definitions and scripts.
#pragma once

#include <cstdint>

#include "core/forward.h"

extern uint8_t debug_mode;            // suspension on error is on
extern uint8_t debug_mode_requested;  // takes effect when the execution stack becomes empty
extern uint8_t debug_suspended;       // an error has been shown and is waiting for a suspension

// Called by the parser after it has pushed a sentence's frame: whether a stop is set on this line
// of a named definition.
[[nodiscard]] bool stop_check();
// Called where a sentence or its words fail: in debug mode, suspends at the failing line of the
// innermost definition or script.
void suspend_on_error();
// The value the resume verb gave as the result of the suspended definition, taken and cleared;
// null when none was given.
[[nodiscard]] Array* take_resume_value();
