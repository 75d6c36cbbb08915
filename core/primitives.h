// The primitive table: one row per built-in word, found by its id through a 256-entry map.
#pragma once

#include <cstdint>

#include "core/forward.h"

constexpr uint32_t KIND_NOUN = 127;

// Internal ids of the trains, spelled "2" to "6".
constexpr uint8_t ID_HOOK = 234;
constexpr uint8_t ID_FORK = 235;
constexpr uint8_t ID_BONDED = 236;
constexpr uint8_t ID_MODIFIER_PAIR = 237;
constexpr uint8_t ID_MODIFIER_TRIPLE = 238;
constexpr uint8_t ID_CAP = 169;        // [:
constexpr uint8_t ID_CONSTANT_0 = 224; // 0: ; 1: to 9: follow, sharing its row

// An adverb's builder stands in the monad slot, a conjunction's in the dyad slot; a null slot is
// the domain-error routine. The noun row (a.) gives the alphabet.
struct PrimitiveRow {
    uint8_t id;
    uint32_t kind;   // KIND_NOUN, T_VERB, T_ADVERB, T_CONJUNCTION, T_NAME, T_LPAR, T_RPAR, T_ASSIGN
    MonadRoutine monad;
    DyadRoutine dyad;
    uint8_t mr, lr, rr;
    uint8_t inverse_id;
};

struct PrimitiveTable {
    const PrimitiveRow* rows;   // row 0 unused
    int32_t count;
    const uint8_t* index;       // id -> row, 0 for none
};

extern const PrimitiveTable PRIMITIVES_7;
extern const PrimitiveTable PRIMITIVES_51A;

// The row of an id in the running edition's table; null when the id has none.
[[nodiscard]] const PrimitiveRow* primitive_row(uint8_t id);
// A new value for the id: a function, the alphabet, a one-byte name, a parenthesis or assignment
// token; the mark when the id names no primitive.
[[nodiscard]] Array* primitive_by_id(uint8_t id);

// "nonce error": the entry of every primitive that is not built yet.
[[nodiscard]] Array* nonce_monad(Array* y, Array* self);
[[nodiscard]] Array* nonce_dyad(Array* x, Array* y, Array* self);
