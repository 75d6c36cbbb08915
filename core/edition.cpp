// The three edition records and their error tables.
#include "core/edition.h"

#include "core/errors.h"
#include "core/primitives.h"
#include "core/words.h"
#include "edition16/redirect.h"
#include "verbs/atomic.h"
#include "verbs/guarded.h"

namespace {

// Order: by error number.
constexpr const char* MESSAGES_7[ERROR_COUNT] = {
    nullptr,
    "break",
    "defn error",
    "domain error",
    "ill-formed name",
    "ill-formed number",
    "index error",
    "interface error",
    "input interrupt",
    "length error",
    "limit error",
    "nonce error",
    "not reassignable",
    "open quote",
    "rank error",
    "result error",
    "spelling error",
    "stop",
    "syntax error",
    "system error",
    "value error",
    "ws full",
};

// The mapping is the identity, so ERR_STOP (17) reads MESSAGES_7[17], "stop". The table is still
// needed because edition_error_code indexes error_codes without a null test.
constexpr uint8_t CODES_7[ERROR_COUNT] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                          11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// Order: by the older level's error number; it has no "result error" and no "stop".
constexpr const char* MESSAGES_51A[20] = {
    nullptr,
    "break",
    "defn error",
    "domain error",
    "ill-formed name",
    "ill-formed number",
    "index error",
    "interface error",
    "input interrupt",
    "length error",
    "limit error",
    "nonce error",
    "not reassignable",
    "open quote",
    "rank error",
    "spelling error",
    "syntax error",
    "system error",
    "value error",
    "ws full",
};

// Indexed by ErrorNumber.
constexpr uint8_t CODES_51A[ERROR_COUNT] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                            11, 12, 13, 14, 0,  15, 0,  16, 17, 18, 19};

}  // namespace

// The initialisers are positional and must follow the field order of Edition. The two
// own_system_key fields are left out here and take their defaults, null and 0.
const Edition EDITION_VELL = {"vell",      "7",     Level::L7,      175,
                              0,           32,      MESSAGES_7,     ERROR_COUNT,
                              CODES_7,     &SPELLING_7, &PRIMITIVES_7,
                              ATOMIC_INDEX_7.data(), &NUMERICS_7};
// Differs from EDITION_VELL in the program name alone and shares its tables, so a change to a
// level 7 table reaches both programs.
const Edition EDITION_VELL87 = {"vell87",    "7",     Level::L7,      175,
                                0,           32,      MESSAGES_7,     ERROR_COUNT,
                                CODES_7,     &SPELLING_7, &PRIMITIVES_7,
                                ATOMIC_INDEX_7.data(), &NUMERICS_7};
// The message count is 20, the length of MESSAGES_51A, while CODES_51A keeps ERROR_COUNT items
// because it is indexed by ErrorNumber. ERR_VALUE (20), for example, maps to 18, "value error";
// ERR_RESULT and ERR_STOP map to 0 and so have no text.
const Edition EDITION_VELL16 = {"vell16",     "5.1a",  Level::L51A,      512,
                                65521,        33,      MESSAGES_51A,     20,
                                CODES_51A,    &SPELLING_51A, &PRIMITIVES_51A,
                                ATOMIC_INDEX_51A.data(), &NUMERICS_51A,
                                SCRIPT_KEYS_51A,         SCRIPT_KEY_COUNT_51A};

// Must be settled before init_error_messages runs: that copies the current edition's messages
// once, and a later switch would pair the new codes with the old texts.
const Edition* edition = &EDITION_VELL;
