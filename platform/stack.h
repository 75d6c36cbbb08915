// The interpreter's own thread: it runs on a large stack, so that recursion over deeply nested
// values and definitions has room.
#pragma once

// Runs body(argc, argv) on a thread with a large stack and returns its status; runs it on the
// calling thread when no such thread can be made.
int run_on_large_stack(int (*body)(int, char**), int argc, char** argv);
