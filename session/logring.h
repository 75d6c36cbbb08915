// The session log: every line written or entered in the session, in one ring buffer of text
// lines, oldest first.
//
// Invariants: every offset is below size; the bytes in use, (last_line + last_length -
// first_line) mod size, are fewer than size; every line but the last ends with a line feed;
// back_count <= last_length. Line numbers start at 20000; a new last line gets last_number + 1,
// and dropping k old lines adds k to first_number.
#pragma once

#include <cstdint>

constexpr int32_t LOG_APPEND_MAX = 3000;
constexpr int32_t FIRST_LINE_NUMBER = 20000;

struct SessionLog {
    char* text;
    int32_t size;
    int32_t first_line;
    int32_t last_line;
    int32_t last_length;   // the line feed of a complete last line included
    int32_t back_count;    // while non-zero, characters overwrite the last line from this far back
    int32_t first_number;
    int32_t last_number;
};

extern SessionLog session_log;

void log_attach(char* buffer, int32_t size);
void log_reset();
// Appends n bytes as they are; more than LOG_APPEND_MAX is ignored whole.
void log_append(const char* text, int32_t n);
// The writer: NUL dropped, line feed, carriage return and backspace acted on; mode 2 (a prompt)
// then closes a complete last line so that input starts on a line of its own.
void session_log_write(const char* text, int32_t n, int mode);

[[nodiscard]] char log_byte(int32_t offset);
[[nodiscard]] int32_t log_wrap(int32_t offset);
// The offset of a line's line feed; for the last line without one, just past its last byte.
[[nodiscard]] int32_t find_line_end(int32_t start);
[[nodiscard]] int32_t next_line(int32_t line_feed);
[[nodiscard]] int32_t find_previous_line(int32_t start);
[[nodiscard]] int32_t line_number_of(int32_t start);
// A line's characters, its line feed not counted.
[[nodiscard]] int32_t line_length(int32_t start);
[[nodiscard]] bool last_line_complete();
// Copies the characters of a line (at most max) to out; their count.
int32_t copy_line(int32_t start, char* out, int32_t max);
