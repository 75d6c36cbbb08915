// The session manager's entry points. Until the full-screen session is in place, no terminal is
// taken over and the core works on the standard streams.
#include "session/interface.h"

#include "core/lineio.h"
#include "platform/breaks.h"

bool session_init(const SessionBuffers& buffers) {
    (void)buffers;
    return false;
}

void session_install_break_handlers() { install_break_signals(&break_count); }

void session_read_line(int max, char* line) {
    (void)max;
    line[0] = 0;
}

void session_write(int mode, size_t length, const char* text) {
    (void)mode, (void)length, (void)text;
}

void session_poll_break() {}

void session_cursor_to_bottom() {}
