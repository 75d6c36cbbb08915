// Errors: numbers, the message table, signalling and the first-error rule.
//
// A failing routine signals one error and returns null; only the first error signalled is kept
// until one of the clearing points (the read loop, the script runner, the debug suspension, the
// two silent callers) sets error_number back to 0. While an error is pending no allocation
// succeeds, so every loop that allocates or tests error_number stops.
#pragma once

#include "core/forward.h"

// The numbers of the current language level; vell16 shows some under other numbers (its edition
// record maps them).
enum ErrorNumber : uint8_t {
    ERR_NONE = 0,
    ERR_BREAK = 1,
    ERR_DEFN = 2,
    ERR_DOMAIN = 3,
    ERR_ILL_FORMED_NAME = 4,
    ERR_ILL_FORMED_NUMBER = 5,
    ERR_INDEX = 6,
    ERR_INTERFACE = 7,
    ERR_INPUT_INTERRUPT = 8,
    ERR_LENGTH = 9,
    ERR_LIMIT = 10,
    ERR_NONCE = 11,
    ERR_NOT_REASSIGNABLE = 12,
    ERR_OPEN_QUOTE = 13,
    ERR_RANK = 14,
    ERR_RESULT = 15,
    ERR_SPELLING = 16,
    ERR_STOP = 17,
    ERR_SYNTAX = 18,
    ERR_SYSTEM = 19,
    ERR_VALUE = 20,
    ERR_WS_FULL = 21,
};
constexpr int ERROR_COUNT = 22;   // numbers 0 to 21

extern uint8_t error_number;
extern uint8_t error_display_enabled;
extern uint8_t error_shown;

// Boxed list of literal lists: item k is the message of the edition's error k; item 0 unused.
extern Array* error_messages;

void signal_error(ErrorNumber e);
void signal_error_at(ErrorNumber e, const Array* text, int32_t position);
void show_error_message();
void show_error_stack();

[[nodiscard]] inline Array* fail_with(ErrorNumber e) {
    signal_error(e);
    return nullptr;
}

// The message table of the edition, made at start-up; false when it cannot be allocated.
bool init_error_messages();

// The edition's number (and message-table index) of an error; 0 when the edition has none.
[[nodiscard]] int edition_error_code(uint8_t e);

// The text of an error's message up to its NUL, or an empty text.
[[nodiscard]] const char* error_message_text(uint8_t e);

// Runs a call with errors recorded silently, then clears the error it left; the display flag is
// put back as it was. The result is null when the call failed.
template <class F>
[[nodiscard]] inline Array* run_silently(F&& call) {
    const uint8_t saved = error_display_enabled;
    error_display_enabled = 0;
    Array* z = call();
    error_display_enabled = saved;
    if (error_number) {
        error_number = 0;
        return nullptr;
    }
    return z;
}
