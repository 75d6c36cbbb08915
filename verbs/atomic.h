// The atomic dyad: the atomic-dyad table, the column chosen by argument type, and the loops of
// every kernel.
#pragma once

#include <cstdint>

#include "core/forward.h"

// Whether a primitive id has a row in the atomic-dyad table.
[[nodiscard]] bool has_atomic_dyad_row(uint8_t id);
// x u y for the atomic primitive of that id at the cell ranks kx and ky, run straight through the
// ranked atom driver.
[[nodiscard]] Array* atomic_dyad_at_ranks(Array* x, Array* y, uint8_t id, int32_t kx, int32_t ky);
