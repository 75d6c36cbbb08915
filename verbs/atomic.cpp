// The atomic dyad. Until its table is in place no primitive has a row, so the rank conjunction
// takes the general path for every verb.
#include "verbs/atomic.h"

#include "core/errors.h"

bool has_atomic_dyad_row(uint8_t) { return false; }

Array* atomic_dyad_at_ranks(Array*, Array*, uint8_t, int32_t, int32_t) {
    return fail_with(ERR_NONCE);
}
