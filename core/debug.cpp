// Debug mode: suspension on error inside definitions and scripts.
#include "core/debug.h"

uint8_t debug_mode = 0;
uint8_t debug_mode_requested = 0;
uint8_t debug_suspended = 0;
