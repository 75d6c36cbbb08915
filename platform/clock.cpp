// Time from the monotonic clock.
#include "platform/clock.h"

#include <time.h>

double clock_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
