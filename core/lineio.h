// The core's console: input lines from the session, the standard input or a script text in
// memory; every character of output, to the session or the standard output, and its copy in the
// log file; the break poll; the ways the program ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/forward.h"

struct OutStream;
struct InStream;

constexpr int INPUT_LINE_MAX = 843;     // characters a line may hold
constexpr int STDIN_LINE_MAX = 842;     // characters read from the standard input at a time
constexpr int PROMPT_MAX = 20;

extern uint8_t session_manager_active;
extern uint8_t output_enabled;
extern char prompt[PROMPT_MAX + 1];
extern char input_line[INPUT_LINE_MAX + 1];
extern OutStream* log_file;             // may be the standard output itself
extern InStream* input_stream;          // the older level's lines: the standard input or a script
extern const char* script_cursor;       // next character of the script text, or null
extern const char* script_line_start;
extern const char* script_end;
extern std::atomic<int32_t> break_count;
extern char* editor_text_buffer;

// The next line as a literal list. Null with no error pending is the end of input; null with an
// error pending is a refused line (break, input interrupt).
[[nodiscard]] Array* read_input_line(const char* prompt_text);
bool next_script_line(const char* prompt_text);
[[nodiscard]] Array* accept_input_line(int32_t n, const char* text);
// The older level's form: a script line (from_script) is echoed without its leading blanks, a
// line of the standard input is copied to the log; either happens before the Ctrl-D and
// input-interrupt tests.
[[nodiscard]] Array* accept_stream_line(int32_t n, char* text, bool from_script);

// True when no error is pending after a counted break has been turned into "break". The common
// case (no session to ask, no break counted) is two loads, so allocation may poll every time.
bool poll_break_counted();
inline bool poll_break() {
    extern uint8_t error_number;
    if (session_manager_active || break_count.load(std::memory_order_relaxed) != 0)
        return poll_break_counted();
    return error_number == 0;
}

// The long loops of the kernels (sorts, hashing, formatting) call poll_break every POLL_STEPS
// steps or so, and stop when it answers false.
constexpr int64_t POLL_STEPS = int64_t(1) << 16;

void write_char(char c);
void write_string(const char* text);
void write_string_logged(const char* text);
void write_prompt(const char* text);
const char* write_block(size_t n, const char* text);
// Raw bytes to the log, when one is open.
void log_write(const char* text, size_t n);

// Flushes and closes everything and ends the program with status 0.
[[noreturn]] void exit_program();
// Flushes the standard output and the log; every way out of the program comes through here.
void flush_output();
