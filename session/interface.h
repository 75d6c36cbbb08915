// The session manager as the core and the system verbs see it: set-up, one line at a time,
// output, breaks, colours, the screen reset, and the way out.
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
constexpr size_t SESSION_WRITE_MAX = 3000;

enum SessionWriteMode : int { SESSION_OUTPUT = 1, SESSION_PROMPT = 2 };

// Takes over the screen and keyboard and installs the break handlers; false when there is no
// terminal to take over, and the core then works on the standard streams.
bool session_init(const SessionBuffers& buffers);
// The same session over the headless model of the PC (a cell buffer and a key queue), for tests;
// display_rows says how many rows the display can show (50 or more allow the 50-line switch).
void session_init_headless(const SessionBuffers& buffers, int display_rows);
void session_install_break_handlers();
// Edits one line into line (at most max characters and a NUL), the prompt's place included as
// shown. A line that cannot be started gives an empty line.
void session_read_line(int max, char* line);
// Appends text to the session log and shows it; text longer than SESSION_WRITE_MAX goes in
// pieces.
void session_write(int mode, size_t length, const char* text);
void session_poll_break();
// Paints what is still waiting to be painted, puts the cursor at the start of the last row and
// gives the terminal back.
void session_cursor_to_bottom();

// Runs the full-screen editor on the first n bytes of the editor buffer until it is left; the
// new length, with bit 31 set when the edit was abandoned with Ctrl+C.
int32_t session_edit_text(int32_t n);
// The same on a buffer of the caller's (the older edition sizes one for each edit).
int32_t session_edit_text_in(char* buffer, int32_t capacity, int32_t n);

// The four attribute bytes, the input line's lowest.
uint32_t session_get_colours();
void session_set_colours(uint32_t colours);
// Sets the video mode again and redraws the whole screen.
void session_reset_screen();
void session_set_option(int32_t option);

// Around a host command that writes to the terminal: the terminal goes back to the shell's
// modes and screen, then the session takes it again and repaints everything.
void session_leave_screen();
void session_return_screen();
