// The log window: layout, following the output, scrolling, the line cursor and drawing.
//
// Drawing writes straight into text memory: log lines in the text attribute, the line under the
// line cursor highlighted, the input line and everything below it in the input attribute. Every
// byte is shown as it is stored, control characters as their glyphs.
#include "session/window.h"

#include "core/edition.h"
#include "platform/pcscreen.h"
#include "session/lineedit.h"
#include "session/logring.h"
#include "session/screen.h"
#include "session/status.h"

LogWindow log_window{};

namespace {

int32_t columns() { return session_screen.columns; }
int32_t bytes_per_row() { return session_screen.bytes_per_row; }

// Draws one log line from its character `from` on, one row at a time, from *offset until end;
// the greatest cut width of horizontal mode goes to *cut.
void draw_log_line(int32_t line, int32_t from, int32_t* offset, int32_t end, int32_t* cut) {
    const bool highlighted = line == log_window.cursor_line && log_window.cursor_row >= 1 &&
                             log_window.cursor_row < log_window.input_top;
    const uint8_t attr = screen_attributes[highlighted ? ATTR_HIGHLIGHT : ATTR_TEXT];
    const int32_t n = line_length(line);
    const int32_t cols = columns();
    if (!log_window.wrap_lines) {
        const int32_t h = log_window.hscroll_column;
        for (int32_t c = 0; c < cols; ++c) {
            const int64_t i = int64_t(h) + c;
            put_cell(*offset + 2 * c, i < n ? uint8_t(log_byte(line + int32_t(i))) : ' ', attr);
        }
        if (int64_t(n) > int64_t(h) + cols && n - h - cols > *cut) *cut = n - h - cols;
        *offset += bytes_per_row();
        return;
    }
    int32_t p = from;
    do {
        for (int32_t c = 0; c < cols; ++c)
            put_cell(*offset + 2 * c, p + c < n ? uint8_t(log_byte(line + p + c)) : ' ', attr);
        *offset += bytes_per_row();
        p += cols;
    } while (p < n && *offset < end);
}

// The rows of a line shown in the window when it is the top line.
int32_t top_line_rows() {
    return line_rows(log_window.window_top) - (log_window.wrap_lines ? log_window.window_top_row : 0);
}

void refresh_top_number() {
    if (log_window.top_number_of == log_window.window_top &&
        log_window.top_number_first == session_log.first_number)
        return;
    log_window.top_number = line_number_of(log_window.window_top);
    log_window.top_number_of = log_window.window_top;
    log_window.top_number_first = session_log.first_number;
}

bool row_up() {
    LogWindow& w = log_window;
    if (w.wrap_lines && w.window_top_row > 0) {
        --w.window_top_row;
        return true;
    }
    if (w.window_top == session_log.first_line) return false;
    w.window_top = find_previous_line(w.window_top);
    w.window_top_row = w.wrap_lines ? line_rows(w.window_top) - 1 : 0;
    return true;
}

bool row_down() {
    LogWindow& w = log_window;
    if (w.wrap_lines && w.window_top_row + 1 < line_rows(w.window_top)) {
        ++w.window_top_row;
        return true;
    }
    if (w.window_top == session_log.last_line) return false;
    w.window_top = next_line(find_line_end(w.window_top));
    w.window_top_row = 0;
    return true;
}

void draw_now() {
    LogWindow& w = log_window;
    const uint8_t bits = w.redraw;
    w.redraw &= uint8_t(~THROTTLE_ARMED);
    if ((bits & REDRAW_LOG) && !w.window_detached) position_window_at_end();
    track_line_cursor();
    if (bits & REDRAW_LOG) draw_log_window();
    if (bits & REDRAW_INPUT) draw_input_rows();
    draw_session_status();
    w.redraw &= uint8_t(~REDRAW_ALL);
    video_push();
}

}  // namespace

int32_t window_rows() { return log_window.input_top - 1 > 0 ? log_window.input_top - 1 : 0; }

int32_t line_rows(int32_t start) {
    if (!log_window.wrap_lines) return 1;
    const int32_t n = line_length(start);
    const int32_t r = (n + columns() - 1) / columns();
    return r < 1 ? 1 : r;
}

void window_reset() {
    LogWindow& w = log_window;
    w.window_detached = false;
    w.input_top = session_screen.rows;
    w.cursor_row = 0;
    w.cursor_line = NO_LINE_STATUS;
    w.top_number_of = -1;
    w.input_position = -1;
    w.redraw = 0;
    request_redraw(REDRAW_MOVED);
}

void request_redraw(uint8_t bits) { log_window.redraw |= bits; }

void refresh_screen() {
    LogWindow& w = log_window;
    if (!(w.redraw & REDRAW_ALL)) return;
    if (w.redraw & REDRAW_INPUT) {
        layout_input_rows();
    } else if (!(w.redraw & REDRAW_NOW)) {
        const uint16_t now = bios_tick_word();
        if (!(w.redraw & THROTTLE_ARMED)) {
            w.redraw |= THROTTLE_ARMED;
            w.throttle_start = now;
            return;
        }
        if (!(now < w.throttle_start || now - w.throttle_start > THROTTLE_TICKS)) return;
    }
    draw_now();
}

void position_window_at_end() {
    LogWindow& w = log_window;
    int32_t line = session_log.last_line;
    int32_t left = window_rows();
    w.window_top_row = 0;
    if (left == 0) {
        w.window_top = line;
        return;
    }
    for (;;) {
        left -= line_rows(line);
        if (left <= 0 || line == session_log.first_line) {
            w.window_top = line;
            w.window_top_row = left < 0 ? -left : 0;
            return;
        }
        line = find_previous_line(line);
    }
}

void follow_output() {
    LogWindow& w = log_window;
    if (!w.window_detached) return;
    const int32_t limit = window_rows();
    int32_t count = top_line_rows();
    for (int32_t line = w.window_top; line != session_log.last_line && count <= limit;) {
        line = next_line(find_line_end(line));
        count += line_rows(line);
    }
    if (count > limit || limit == 0) {
        w.window_detached = false;
        request_redraw(REDRAW_MOVED);
    }
}

void scroll_window(ScrollOperation operation) {
    LogWindow& w = log_window;
    const bool was_detached = w.window_detached;
    if (operation != SCROLL_TO_END) w.window_detached = true;
    switch (operation) {
        case SCROLL_ROW_UP:
            if (row_up()) request_redraw(REDRAW_MOVED);
            return;
        case SCROLL_ROW_DOWN:
            if (row_down()) request_redraw(REDRAW_MOVED);
            return;
        case SCROLL_PAGE_UP:
            for (int32_t i = window_rows(); i > 0 && row_up(); --i) {
            }
            break;
        case SCROLL_PAGE_DOWN:
            for (int32_t i = window_rows(); i > 0 && row_down(); --i) {
            }
            break;
        case SCROLL_TO_START:
            w.window_top = session_log.first_line;
            w.window_top_row = 0;
            break;
        case SCROLL_TO_END:
            w.window_detached = false;
            position_window_at_end();
            break;
        case SCROLL_RIGHT:
        case SCROLL_LEFT:
            if (w.wrap_lines) {
                // Every line now takes one row: a window that followed the end is laid out at
                // the end again, one that was scrolled keeps its top line from its first row.
                // The top line's number follows at the drawing that comes at once.
                w.wrap_lines = false;
                w.hscroll_column = 0;
                w.window_top_row = 0;
                if (!was_detached) position_window_at_end();
            } else if (operation == SCROLL_RIGHT) {
                if (w.hscroll_column < 0x7FFFFFFF) ++w.hscroll_column;
            } else if (w.hscroll_column > 0) {
                --w.hscroll_column;
            }
            break;
    }
    request_redraw(REDRAW_MOVED);
}

void track_line_cursor() {
    LogWindow& w = log_window;
    const int32_t row = w.cursor_row;
    if (row == 0) {
        w.cursor_line = NO_LINE_STATUS;
        return;
    }
    if (row < 1 || row >= w.input_top) {
        w.cursor_line = NO_LINE_OUTSIDE;
        return;
    }
    int32_t line = w.window_top;
    int32_t at = 1 + top_line_rows();
    while (row >= at) {
        if (line == session_log.last_line) {
            w.cursor_line = NO_LINE_BELOW;
            return;
        }
        line = next_line(find_line_end(line));
        at += line_rows(line);
    }
    w.cursor_number = line_number_of(line);
    w.cursor_line = line;
}

// A full turn of the rows brings the cursor back where it started, so the move always ends.
void move_line_cursor(bool down) {
    LogWindow& w = log_window;
    track_line_cursor();
    const int32_t remembered = w.cursor_line;
    const int32_t rows = session_screen.rows;
    for (int32_t step = 0; step < rows; ++step) {
        if (down)
            w.cursor_row = w.cursor_row + 1 >= rows ? 0 : w.cursor_row + 1;
        else
            w.cursor_row = w.cursor_row <= 0 ? rows - 1 : w.cursor_row - 1;
        track_line_cursor();
        const int32_t line = w.cursor_line;
        const bool skipped = line_editing && (line == NO_LINE_OUTSIDE || line == NO_LINE_BELOW);
        if (line != remembered && !skipped) break;
    }
    request_redraw(REDRAW_MOVED);
}

void layout_input_rows() {
    LogWindow& w = log_window;
    int32_t needed = 0;
    if (line_editing || input.input_end > 0) {
        const int32_t e = input.input_cursor == input.input_end ? 1 : 0;
        needed = (input.input_end + e + columns() - 1) / columns();
    }
    const int32_t top = session_screen.rows - needed;
    if (top != w.input_top) {
        w.input_top = top;
        request_redraw(REDRAW_LOG);
    }
}

void draw_log_window() {
    LogWindow& w = log_window;
    int32_t cut = 0;
    if (window_rows() == 0) {
        w.input_position = -1;
        w.cut_flag = false;
        return;
    }
    int32_t offset = bytes_per_row();
    const int32_t end = w.input_top * bytes_per_row();
    refresh_top_number();
    int32_t line = w.window_top;
    int32_t from = w.wrap_lines ? w.window_top_row * columns() : 0;
    for (;;) {
        draw_log_line(line, from, &offset, end, &cut);
        from = 0;
        if (line == session_log.last_line) {
            w.input_position = offset;
            fill_cells(offset, (end - offset) / 2, ' ', screen_attributes[ATTR_TEXT]);
            break;
        }
        if (offset >= end) {
            w.input_position = -1;
            break;
        }
        line = next_line(find_line_end(line));
    }
    w.cut_flag = cut != 0;
}

void draw_input_rows() {
    LogWindow& w = log_window;
    const int32_t rows = session_screen.rows;
    if (w.input_top >= rows) return;
    int32_t start = w.input_top * bytes_per_row();
    if (line_editing && w.input_position >= 0 && w.input_position < start) start = w.input_position;
    const uint8_t attr = screen_attributes[ATTR_INPUT];
    for (int32_t i = 0; i < input.input_end; ++i) put_cell(start + 2 * i, uint8_t(input.text[i]), attr);
    const int32_t after = start + 2 * input.input_end;
    fill_cells(after, (rows * bytes_per_row() - after) / 2, ' ', attr);
    const int32_t cell = start / 2 + input.input_cursor;
    if (cell / columns() < rows) video_set_cursor(cell / columns(), cell % columns());
    // The older level hides the cursor by its shape only while the editor has the session
    // screen shown; drawing the input rows makes it visible again.
    if (is_level_51a())
        video_set_cursor_shape(session_screen.video_mode == MONOCHROME_MODE ? 0x0B0C : 0x0607);
}

// The older level never moves the cursor off the screen: it stays where the last input left it.
void hide_cursor() {
    if (!is_level_51a()) video_set_cursor(session_screen.rows + 1, 0);
}
