// The time verbs.
//
// The delay sleeps in short slices and polls for a break after each, so Ctrl-Break ends it at
// once; a timed sentence polls between its runs (the runs themselves poll as they allocate and
// call).
#include "system/time.h"

#include <time.h>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "platform/clock.h"
#include "verbs/misc.h"

namespace {

constexpr double BREAK_POLL_SECONDS = 0.02;

// Sleeps until the monotonic clock reaches the deadline; false (with "break") when a break came.
bool sleep_until(double deadline) {
    for (;;) {
        if (!poll_break()) return false;
        const double left = deadline - clock_seconds();
        if (left <= 0) return true;
        const double slice = left < BREAK_POLL_SECONDS ? left : BREAK_POLL_SECONDS;
        timespec t;
        t.tv_sec = 0;
        t.tv_nsec = long(slice * 1e9);
        nanosleep(&t, nullptr);
    }
}

}  // namespace

Array* time_stamp(Array* y, Array*) {
    if (!y) return nullptr;
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    Array* z = alloc_array(T_INTEGER, 6, 1, nullptr);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    d[0] = local.tm_year + 1900;
    d[1] = local.tm_mon + 1;
    d[2] = local.tm_mday;
    d[3] = local.tm_hour;
    d[4] = local.tm_min;
    d[5] = local.tm_sec;
    return z;
}

Array* seconds_since_start(Array* y, Array*) {
    if (!y) return nullptr;
    return make_floating_scalar(clock_seconds() - session_start_time);
}

Array* time_sentence(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 0 || y->rank > 1) return apply_dyad_cells(x, y, self, 0, 1, &time_sentence);
    const int32_t count = integer_scalar_value(x);
    if (error_number) return nullptr;
    if (count < 0) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    const double t0 = clock_seconds();
    for (int32_t i = 0; i < count; ++i) {
        if (!poll_break()) return nullptr;
        if (!execute(y)) return nullptr;
        free_temps_to(mark.at);
    }
    const double t1 = clock_seconds();
    return mark.keep(make_floating_scalar(count ? (t1 - t0) / count : 0.0));
}

Array* time_sentence_once(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &time_sentence_once);
    const TempMark mark;
    Array* one = make_integer_scalar(1);
    if (!one) return nullptr;
    return mark.keep(time_sentence(one, y, self));
}

Array* delay_seconds(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &delay_seconds);
    const int32_t seconds = integer_scalar_value(y);
    if (error_number) return nullptr;
    flush_output();
    if (seconds > 0 && !sleep_until(clock_seconds() + seconds)) return nullptr;
    return copy_array(y);
}
