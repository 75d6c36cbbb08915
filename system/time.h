// The time verbs 6!:0 to 6!:3: the date and time, seconds since start-up, the time a sentence
// takes, and a delay. Elapsed time is wall-clock time from the monotonic clock, in seconds.
#pragma once

#include "core/forward.h"

// Year, month, day, hour, minute and second of the local time, as 6 integers.
[[nodiscard]] Array* time_stamp(Array* y, Array* self);
// Seconds since start-up, a floating scalar.
[[nodiscard]] Array* seconds_since_start(Array* y, Array* self);
// Mean seconds per execution of the sentence y, run once or x times.
[[nodiscard]] Array* time_sentence_once(Array* y, Array* self);
[[nodiscard]] Array* time_sentence(Array* x, Array* y, Array* self);
// Waits y seconds (a break ends the wait with "break"); the result is y.
[[nodiscard]] Array* delay_seconds(Array* y, Array* self);
