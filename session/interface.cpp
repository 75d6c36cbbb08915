// The session manager's entry points and its set-up.
//
// Set-up detects the display, resets the log, the input line and the window, opens the help file
// and hooks the break keys. The screen is not cleared: the first drawing paints the session
// screen over what was there.
#include "session/interface.h"

#include "core/edition.h"
#include "core/lineio.h"
#include "platform/breaks.h"
#include "platform/keyboard.h"
#include "platform/pcscreen.h"
#include "platform/terminal.h"
#include "session/editor.h"
#include "session/lineedit.h"
#include "session/logring.h"
#include "session/screen.h"
#include "session/status.h"
#include "session/window.h"

namespace {

// The 5-byte area among them is recorded and never used.
SessionBuffers recorded_buffers{};

void detect_video() {
    SessionScreen& s = session_screen;
    int columns = 80;
    s.video_mode = video_current_mode(&columns);
    s.columns = columns;
    s.bytes_per_row = columns * 2;
    s.rows = 25;
    s.ega = s.vga = s.small_font = false;
    if (s.video_mode == MONOCHROME_MODE) {
        const uint8_t mono[4] = {0x07, 0x07, 0x70, 0x70};
        for (int i = 0; i < 4; ++i) screen_attributes[i] = mono[i];
    } else {
        s.vga = video_is_vga();
        const uint8_t colour[4] = {0x17, 0x17, 0x71, 0x70};
        for (int i = 0; i < 4; ++i) screen_attributes[i] = colour[i];
        s.cursor_shape = 0x0607;
    }
    log_window.wrap_lines = true;
    log_window.hscroll_column = 0;
    take_screen_rows();
}

void clear_break_count() { break_count.store(0, std::memory_order_relaxed); }

void start_session(const SessionBuffers& given) {
    recorded_buffers = given;
    detect_video();
    line_editing = false;
    editor_active = editor_screen_shown = editor_abandoned = false;
    input_attach(given.input.address);
    input.replace_mode = false;
    session_log.last_number = FIRST_LINE_NUMBER;
    log_attach(given.log.address, given.log.size);
    window_reset();
    open_help_file();
    install_break_signals(&break_count);
}

void terminal_lost() { exit_program(); }

}  // namespace

bool session_init(const SessionBuffers& given) {
    if (!pc_model_terminal()) return false;
    terminal_on_lost(terminal_lost);
    start_session(given);
    return true;
}

void session_init_headless(const SessionBuffers& given, int display_rows) {
    pc_model_headless(display_rows);
    keyboard_clear();
    start_session(given);
}

// The older level hooks the break keys only for the session; without it both keys end the
// program, cleanly (the output and the logs are written out first).
void session_install_break_handlers() {
    if (is_level_51a()) {
        install_ending_signals(&break_count, exit_program);
    } else {
        install_break_signals(&break_count);
    }
}

void session_read_line(int max, char* line) {
    SessionRequest request{REQUEST_READ_LINE, REQUEST_EDITING, line, uint32_t(max)};
    current_request = &request;
    edit_input_line(&request);
    // A line that could not be started gives an empty one, not the previous line again.
    if (request.status != REQUEST_DELIVERED) line[0] = 0;
    current_request = nullptr;
    clear_break_count();
}

void session_write(int mode, size_t length, const char* text) {
    do {
        const size_t piece = length < SESSION_WRITE_MAX ? length : SESSION_WRITE_MAX;
        length -= piece;
        session_log_write(text, int32_t(piece), length == 0 ? mode : SESSION_OUTPUT);
        text += piece;
    } while (length > 0);
    refresh_screen();
}

void session_poll_break() {
    bios_key_waiting();
    video_service();
    if (log_window.redraw & REDRAW_ALL) refresh_screen();
}

void session_cursor_to_bottom() {
    if (log_window.redraw & REDRAW_ALL) {
        request_redraw(REDRAW_NOW);
        refresh_screen();
    }
    video_set_cursor(session_screen.rows - 1, 0);
    video_push_before_wait();
    terminal_close();
}

int32_t session_edit_text(int32_t n) {
    return session_edit_text_in(recorded_buffers.editor.address, recorded_buffers.editor.size, n);
}

int32_t session_edit_text_in(char* buffer, int32_t capacity, int32_t n) {
    uint32_t length = uint32_t(run_editor(buffer, capacity, n));
    if (editor_abandoned) length |= 0x80000000u;
    clear_break_count();
    return int32_t(length);
}

uint32_t session_get_colours() {
    uint32_t c = 0;
    for (int i = 3; i >= 0; --i) c = c << 8 | screen_attributes[i];
    return c;
}

void session_set_colours(uint32_t colours) {
    for (int i = 0; i < 4; ++i) screen_attributes[i] = uint8_t(colours >> (8 * i));
}

void session_reset_screen() {
    if (session_screen.ega || session_screen.vga) {
        set_screen_lines();
    } else {
        video_set_mode(session_screen.video_mode);
    }
    request_redraw(REDRAW_ALL);
    refresh_screen();
}

void session_set_option(int32_t option) { (void)option; }

void session_leave_screen() { terminal_leave(); }

void session_return_screen() {
    terminal_return();
    video_repaint_all();
    request_redraw(REDRAW_ALL);
    refresh_screen();
}
