// The system conjunction m!:n: every system function, found by its key 64*m + n in one table.
#pragma once

#include <cstdint>

#include "core/forward.h"

// One entry of the key table. A valence without a routine gives "domain error" when used; a
// routine not built yet is the primitive table's nonce_monad or nonce_dyad, replaced in place
// by the real one when its part is built.
struct SystemKeyRow {
    uint32_t key;          // 64*m + n, as an unsigned 32-bit number
    uint32_t kind;         // T_VERB, or T_ADVERB (5!:0: its builder stands in the monad slot)
    MonadRoutine monad;    // null: none
    DyadRoutine dyad;      // null: none
    uint8_t mr, lr, rr;    // 127 for an infinite rank
    bool level_7_only;     // absent from the older level's table
};

// The row of a key, or null when the table has none for the running level.
[[nodiscard]] const SystemKeyRow* find_system_key(uint32_t key);

// The entry point of family 10: it has no functions and signals "nonce error".
void lookup_family_10(int32_t n);

// The builder of !:, given the nouns m and n: the verb (or adverb) of that key.
[[nodiscard]] Array* system_conjunction(Array* m, Array* n, Array* self);
