// The session manager as the core sees it: set-up, one line at a time, output, breaks, and the
// way out.
#pragma once

#include <cstddef>
#include <cstdint>

struct SessionBuffer {
    char* address;
    int32_t size;
};

// The log ring buffer, the input line, a 5-byte area and the editor text.
struct SessionBuffers {
    SessionBuffer log, input, small, editor;
};

constexpr int32_t SESSION_LOG_BYTES = 16348;
constexpr int32_t SESSION_INPUT_BYTES = 224;
constexpr int32_t SESSION_SMALL_BYTES = 5;
constexpr int32_t SESSION_EDITOR_BYTES = 12000;

enum SessionWriteMode : int { SESSION_OUTPUT = 1, SESSION_PROMPT = 2 };

// Takes over the screen and keyboard and installs the break handlers; false when there is no
// terminal to take over, and the core then works on the standard streams.
bool session_init(const SessionBuffers& buffers);
void session_install_break_handlers();
// Edits one line into line (at most max characters and a NUL), the prompt included as shown.
void session_read_line(int max, char* line);
void session_write(int mode, size_t length, const char* text);
void session_poll_break();
void session_cursor_to_bottom();
