// The read-execute loop and the line executor.
#pragma once

#include "core/forward.h"

void read_execute_loop();
// Cuts a line into words, parses it, and shows the result unless the last reduction assigned.
void execute_and_display(Array* line);
