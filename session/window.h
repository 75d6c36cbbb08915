// The log window between the status line and the input rows: where it stands in the log, how
// long lines are shown (wrapped, or cut and scrolled sideways), the line cursor, and when the
// screen is redrawn.
//
// Rows: 0 the status line; 1 to input_top - 1 the window; input_top to rows - 1 the input rows.
// Redraw requests: REDRAW_INPUT (the input rows and their layout), REDRAW_NOW (draw at once),
// REDRAW_LOG (the window); while only the window is asked for, the throttle holds drawing back to
// about once a second, so that streaming output does not repaint for every piece.
#pragma once

#include <cstdint>

constexpr uint8_t REDRAW_INPUT = 0x80;
constexpr uint8_t REDRAW_NOW = 0x20;
constexpr uint8_t REDRAW_LOG = 0x10;
constexpr uint8_t THROTTLE_ARMED = 0x04;
constexpr uint8_t REDRAW_MOVED = REDRAW_INPUT | REDRAW_LOG;
constexpr uint8_t REDRAW_ALL = REDRAW_INPUT | REDRAW_NOW | REDRAW_LOG;
constexpr uint16_t THROTTLE_TICKS = 19;

// A row that holds no log line: the status row, the input rows (or any row outside the window),
// a window row below the last line.
constexpr int32_t NO_LINE_STATUS = -1;
constexpr int32_t NO_LINE_OUTSIDE = -2;
constexpr int32_t NO_LINE_BELOW = -3;

// The operations of scroll_window.
enum ScrollOperation : uint8_t {
    SCROLL_ROW_UP = 0x00, SCROLL_ROW_DOWN = 0x04, SCROLL_PAGE_UP = 0x10, SCROLL_PAGE_DOWN = 0x14,
    SCROLL_TO_START = 0x18, SCROLL_TO_END = 0x1C, SCROLL_RIGHT = 0x40, SCROLL_LEFT = 0x42,
};

struct LogWindow {
    int32_t input_top;
    int32_t window_top;        // the log line shown first
    int32_t window_top_row;    // the row of that line the window begins with
    bool window_detached;
    bool wrap_lines;
    int32_t hscroll_column;
    bool cut_flag;
    int32_t cursor_row;
    int32_t cursor_line;       // a line's start, or a NO_LINE code
    int32_t cursor_number;
    int32_t top_number;
    int32_t top_number_of;     // the window_top whose number top_number is, -1 when none
    int32_t top_number_first;  // first_number when it was computed
    uint8_t redraw;
    uint16_t throttle_start;
    int32_t input_position;    // text-memory offset after the last line's last row, -1 when none
};

extern LogWindow log_window;

void window_reset();
void request_redraw(uint8_t bits);
void refresh_screen();
void position_window_at_end();
void follow_output();
void scroll_window(ScrollOperation operation);
void move_line_cursor(bool down);
void track_line_cursor();
void layout_input_rows();
void draw_log_window();
void draw_input_rows();
void hide_cursor();
[[nodiscard]] int32_t line_rows(int32_t start);
[[nodiscard]] int32_t window_rows();
