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

// Ids of the built-ins that code refers to by name (the letter-dot ids are left out: each level
// numbers them by its own spelling characters).
constexpr uint8_t ID_RANK = '"';               // "
constexpr uint8_t ID_BOND = '&';               // &
constexpr uint8_t ID_DOT = '.';                // .
constexpr uint8_t ID_INSERT = '/';             // /
constexpr uint8_t ID_AT = '@';                 // @
constexpr uint8_t ID_PREFIX = '\\';            // backslash
constexpr uint8_t ID_AMEND = '}';              // }
constexpr uint8_t ID_COMMUTE = '~';            // ~
constexpr uint8_t ID_FLOOR = 130;              // <.
constexpr uint8_t ID_DECREMENT = 131;          // <:
constexpr uint8_t ID_CEILING = 132;            // >.
constexpr uint8_t ID_INCREMENT = 133;          // >:
constexpr uint8_t ID_INFINITY_CONSTANT = 135;  // _:
constexpr uint8_t ID_GCD = 136;                // +.
constexpr uint8_t ID_DOUBLE = 137;             // +:
constexpr uint8_t ID_LCM = 138;                // *.
constexpr uint8_t ID_SQUARE = 139;             // *:
constexpr uint8_t ID_NOT = 140;                // -.
constexpr uint8_t ID_HALVE = 141;              // -:
constexpr uint8_t ID_MATRIX_INVERSE = 142;     // %.
constexpr uint8_t ID_ROOT = 143;               // %:
constexpr uint8_t ID_LOG = 144;                // ^.
constexpr uint8_t ID_POWER = 145;              // ^:
constexpr uint8_t ID_NOT_EQUAL = 149;          // ~:
constexpr uint8_t ID_REVERSE = 150;            // |.
constexpr uint8_t ID_TRANSPOSE = 151;          // |:
constexpr uint8_t ID_WITH_INVERSE = 154;       // :.
constexpr uint8_t ID_FALLBACK = 155;           // ::
constexpr uint8_t ID_LAMINATE = 157;           // ,:
constexpr uint8_t ID_WORDS = 159;              // ;:
constexpr uint8_t ID_DECODE = 160;             // #.
constexpr uint8_t ID_ENCODE = 161;             // #:
constexpr uint8_t ID_SELECT = 162;             // @.
constexpr uint8_t ID_AT_INFINITE = 163;        // @:
constexpr uint8_t ID_OBLIQUE = 164;            // /.
constexpr uint8_t ID_GRADE_UP = 165;           // /:
constexpr uint8_t ID_SUFFIX = 166;             // \.
constexpr uint8_t ID_GRADE_DOWN = 167;         // \:
constexpr uint8_t ID_TAKE = 172;               // {.
constexpr uint8_t ID_TAIL = 173;               // {:
constexpr uint8_t ID_DROP = 174;               // }.
constexpr uint8_t ID_EVOKE = 177;              // `:
constexpr uint8_t ID_FORMAT = 179;             // ":
constexpr uint8_t ID_UNDER = 180;              // &.
constexpr uint8_t ID_BOND_INFINITE = 181;      // &:
constexpr uint8_t ID_FIT = 182;                // !.
constexpr uint8_t ID_SYSTEM = 183;             // !: (and the verbs m!:n makes)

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
