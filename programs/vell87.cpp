// The vell87 program: the interpreter with its edition record.
#include "core/edition.h"
#include "core/startup.h"

int main(int argc, char** argv) { return run_edition(EDITION_VELL87, argc, argv); }
