// Debug mode: suspension on error inside definitions and scripts, the stop list, and the debug
// verbs 13!:0 to 13!:7.
#pragma once

#include <cstdint>

#include "core/forward.h"

// How the last suspension was ended.
enum ResumeCode : uint8_t {
    RESUME_NONE = 0,
    RESUME_LINE = 1,       // 13!:4: run the line again
    RESUME_VALUE = 2,      // 13!:6: the definition's result is the given value
    RESUME_LEAVE = 3,      // 13!:7, or the end of input
    RESUME_MODE = 4,       // 13!:0
    RESUME_SKIP = 5,       // 13!:5: go on after the line
};

extern uint8_t debug_mode;            // suspension on error is on
extern uint8_t debug_mode_requested;  // takes effect when the execution stack becomes empty
extern uint8_t debug_suspended;       // the suspension loop runs while it is set
extern uint8_t resume_code;
extern uint8_t skip_stop_once;        // the next stop check in a definition passes
// Set when the input ended at a suspension's prompt: every suspension then leaves at once and
// the read loop ends.
extern uint8_t debug_input_ended;
extern Array* stop_list;              // a character list (retained), or null
extern Array* resume_value;           // the value given to 13!:6 (retained), or null

// Called by the parser after it has pushed a sentence's frame: whether a stop is set on this line
// of a named definition.
[[nodiscard]] bool stop_check();
// Whether the line spec at p (up to the entry's ";" or the end) names the line whose
// index is written in number for the valence (2 the dyad, else the monad).
[[nodiscard]] bool stop_matches_line(const char* p, const char* end, const char* number,
                                     int32_t valence);
// Called where a sentence or its words fail: in debug mode, with an error pending and shown,
// suspends at the failing line of the innermost definition or script.
void suspend_on_error();
// The value the resume verb gave as the result of the suspended definition, taken and cleared
// (a temporary of the caller); null when none was given.
[[nodiscard]] Array* take_resume_value();

[[nodiscard]] Array* debug_mode_set(Array* y, Array* self);
[[nodiscard]] Array* debug_show_stack(Array* y, Array* self);
[[nodiscard]] Array* debug_stops_query(Array* y, Array* self);
[[nodiscard]] Array* debug_stops_set(Array* y, Array* self);
[[nodiscard]] Array* debug_resume_line(Array* y, Array* self);
[[nodiscard]] Array* debug_skip_line(Array* y, Array* self);
[[nodiscard]] Array* debug_resume_value(Array* y, Array* self);
[[nodiscard]] Array* debug_leave(Array* y, Array* self);
