// What every benchmark family needs: the interpreter brought up once, as a program is (edition
// vell, no session, no start-up script), whichever family runs first; sentences run as typed lines.
#pragma once

#include "core/arena.h"
#include "core/edition.h"
#include "core/make.h"
#include "core/parser.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"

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

// A sentence run as a typed line is: word formation, then the parser. Its temporaries stay.
inline Array* run_sentence(const char* sentence) {
    return parse_sentence(tokenize(make_literal_from_cstring(sentence)));
}

// A sentence run for its effect (assigning names), its temporaries given back.
inline void define(const char* sentence) {
    start_interpreter();
    const int32_t mark = temp_position();
    (void)run_sentence(sentence);
    free_temps_to(mark);
}
