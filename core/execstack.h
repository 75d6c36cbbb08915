// The execution stack: a frame for each sentence, definition line, script line, debug suspension
// and call into another namespace, newest first; written below an error's message.
#pragma once

#include "core/forward.h"

extern Array* exec_stack_top;

// The prefix of every error line: a NUL to the log, then the vertical box-drawing character.
void print_error_prefix();
void print_stack(Array* frame);
void print_stack_to_definition(Array* frame);
