// Debug mode: suspension on error inside definitions and scripts.
#pragma once

#include <cstdint>

extern uint8_t debug_mode;            // suspension on error is on
extern uint8_t debug_mode_requested;  // takes effect when the execution stack becomes empty
extern uint8_t debug_suspended;       // an error has been shown and is waiting for a suspension
