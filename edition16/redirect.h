// The older level's scripts and its request record.
//
// A script runs by pointing the read loop at the script's stream (and the log at the run's log
// file) and running a nested read loop until that stream ends. The request record is polled by
// the read loop before every prompt; start-up posts the running of the start-up script in it.
#pragma once

#include <cstdint>

#include "core/forward.h"
#include "system/conjunction.h"

// The one request record: 265 bytes, reached through session_record.
struct [[gnu::packed]] SessionRecord {
    uint32_t reserved;        // never read or written
    uint32_t request_kind;    // KIND_WORKSPACE or KIND_TEXT; anything else counts as a script
    uint8_t request_letter;   // 0 none, or REQUEST_STARTUP, REQUEST_OPEN, REQUEST_SAVE
    char request_name[256];   // the file of an "o" or "s" request; it need not hold a NUL
};
static_assert(sizeof(SessionRecord) == 265);

constexpr uint32_t KIND_WORKSPACE = 'W';
constexpr uint32_t KIND_TEXT = 'T';
constexpr uint8_t REQUEST_STARTUP = 'f';
constexpr uint8_t REQUEST_OPEN = 'o';
constexpr uint8_t REQUEST_SAVE = 's';

extern SessionRecord* session_record;

// Start-up's request: the start-up script runs with display at the first prompt.
void post_startup_script_request();
// Takes and serves the pending request; its letter, 0 when none was pending.
int poll_session_request();
// Serves one request on a boxed file name: the served operation's result, null when the name is
// null or the letter is not served.
[[nodiscard]] Array* serve_session_request(uint8_t letter, Array* name);

// 0!:2 (shown) and 0!:3 (hidden), monads and dyads; the dyads take the boxed log name as x.
[[nodiscard]] Array* run_script_shown(Array* y, Array* self);
[[nodiscard]] Array* run_script_shown_logged(Array* x, Array* y, Array* self);
[[nodiscard]] Array* run_script_hidden(Array* y, Array* self);
[[nodiscard]] Array* run_script_hidden_logged(Array* x, Array* y, Array* self);

// The older level's rows of the key table: 0!:2 and 0!:3 from the functions above.
constexpr uint32_t SCRIPT_KEY_COUNT_51A = 2;
extern const SystemKeyRow SCRIPT_KEYS_51A[SCRIPT_KEY_COUNT_51A];
