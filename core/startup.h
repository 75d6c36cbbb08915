// Start-up: the order in which the interpreter is brought up, and the constants made then.
//
// The constants are permanent (their use count never reaches 0) except empty_table and the
// message table, which live by their start-up entries below every mark the read loop takes.
#pragma once

#include "core/forward.h"

extern char startup_script[256];
extern double session_start_time;

extern Array* alphabet;
extern Array* empty_boolean_list;
extern Array* empty_literal_list;
extern Array* boolean_zero;
extern Array* boolean_one;
extern Array* minus_char;
extern Array* newline_char;
extern Array* imaginary_unit;
extern Array* boxed_empty;
extern Array* integer_minus_one;
extern Array* integer_two;
extern Array* the_mark;
extern Array* float_pi;
extern Array* empty_table;
extern Array* float_infinity;

// The program: initialise, then the read loop. The status to exit with.
int interpreter_main(int argc, char** argv);
bool initialise(int argc, char** argv);

// What every program's main calls: the edition first, then the interpreter on its own thread.
int run_edition(const Edition& chosen, int argc, char** argv);
