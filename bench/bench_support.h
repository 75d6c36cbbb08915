// What every benchmark family needs first: the interpreter brought up once, as a program is
// (edition vell, no session, no start-up script), whichever family runs first.
#pragma once

#include "core/arena.h"
#include "core/edition.h"
#include "core/startup.h"

inline void start_interpreter() {
    static bool started = false;
    if (started) return;
    started = true;
    edition = &EDITION_VELL;
    arena_open(0);
    char program[] = "vell";
    char quiet[] = "/s";
    char* args[] = {program, quiet, nullptr};
    initialise(2, args);
}
