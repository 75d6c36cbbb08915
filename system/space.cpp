// The space verbs.
//
// The counters are 64-bit; a count that does not fit a 32-bit integer atom is given as a
// floating number, exactly (every count is far below 2^53).
#include "system/space.h"

#include "core/arrays.h"
#include "core/make.h"

namespace {

Array* count_scalar(int64_t n) {
    if (n >= -2147483647 - 1 && n <= 2147483647) return make_integer_scalar(int32_t(n));
    return make_floating_scalar(double(n));
}

}  // namespace

Array* space_in_use(Array* y, Array*) { return y ? count_scalar(bytes_in_use) : nullptr; }

Array* space_allocated_total(Array* y, Array*) {
    return y ? count_scalar(bytes_allocated) : nullptr;
}
