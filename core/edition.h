// Edition records: what differs between the three programs, chosen once by each main.
//
// Everything that depends on the language level or the program is read from here at run time;
// edition16/ holds the code that only the older level has.
#pragma once

#include "core/forward.h"

enum class Level : uint8_t { L7, L51A };

struct SpellingTable;    // core/words.h
struct PrimitiveTable;   // core/primitives.h
struct NumericRules;     // verbs/guarded.h
struct SystemKeyRow;     // system/conjunction.h

struct Edition {
    const char* program;            // "vell", "vell87", "vell16"
    const char* level_text;         // "7" or "5.1a"
    Level level;
    int32_t max_call_depth;
    int64_t block_limit;            // blocks of this many bytes or more are "limit error"; 0 none
    uint32_t function_atom_bytes;   // accounted size of a verb, adverb or conjunction atom
    const char* const* messages;    // message of each edition error number; [0] unused
    int32_t message_count;          // items of the message table, item 0 included
    const uint8_t* error_codes;     // ErrorNumber -> the edition's number, 0 when it has none
    const SpellingTable* spelling;  // the characters with "." and ":" forms, the one-byte name ids
    const PrimitiveTable* primitives;
    const uint8_t* atomic_index;    // primitive id -> row of the atomic-dyad table, 0 for none
    const NumericRules* numerics;
    // Rows of the m!:n key table that only this edition has; they are found before the shared
    // table's rows of the same key.
    const SystemKeyRow* own_system_keys = nullptr;
    uint32_t own_system_key_count = 0;
};

extern const Edition EDITION_VELL;
extern const Edition EDITION_VELL87;
extern const Edition EDITION_VELL16;

// The edition of the running program; set by main before anything else.
extern const Edition* edition;

[[nodiscard]] inline bool is_level_51a() { return edition->level == Level::L51A; }
