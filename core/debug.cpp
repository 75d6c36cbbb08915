// Debug mode: suspension on error inside definitions and scripts.
#include "core/debug.h"

uint8_t debug_mode = 0;
uint8_t debug_mode_requested = 0;
uint8_t debug_suspended = 0;

// Until the stop list and the suspension are in place, nothing stops and nothing suspends.
bool stop_check() { return false; }

void suspend_on_error() {}

Array* take_resume_value() { return nullptr; }
