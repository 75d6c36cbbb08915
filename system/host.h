// Host commands run through the command interpreter.
#pragma once

#include "core/forward.h"

// 0!:0: the command's standard output as a literal list; "interface error" when it fails.
[[nodiscard]] Array* host_command_output(Array* y, Array* self);
// 0!:1: the command writes to the screen directly, outside the session log.
[[nodiscard]] Array* host_command(Array* y, Array* self);
