// The session screen's shared state: the geometry and adapter found at set-up, the four
// attribute bytes, the help file, and the flags that tell the parts of the session what is
// being edited.
//
// Invariant: rows is 25 or 50; last_row_offset = (rows - 1) * bytes_per_row; every cell the
// session writes lies below rows * bytes_per_row, within the 8000 bytes of text memory.
#pragma once

#include <cstdint>

constexpr uint8_t MONOCHROME_MODE = 7;

struct SessionScreen {
    uint8_t video_mode;
    int32_t columns;
    int32_t rows;
    int32_t bytes_per_row;
    int32_t last_row_offset;
    bool ega, vga;
    bool small_font;          // the 43/50-line flag
    uint16_t cursor_shape;
    int help_file;            // descriptor of "vell.hlp", -1 when there is none
    int64_t help_size;
    bool windows;             // never set here: there is no such host
};

// Order: input line; log, editor and help text; highlight; status lines.
enum ScreenAttribute : int { ATTR_INPUT, ATTR_TEXT, ATTR_HIGHLIGHT, ATTR_STATUS };

extern SessionScreen session_screen;
extern uint8_t screen_attributes[4];

// Set while a line is being edited (READY); clear while the interpreter runs (RUNNING).
extern bool line_editing;
// Set while the text editor runs, and while its own screen (not the session's) is shown.
extern bool editor_active;
extern bool editor_screen_shown;
extern bool editor_abandoned;

// One cell of text memory, at a byte offset (character, then attribute).
void put_cell(int32_t offset, uint8_t ch, uint8_t attr);
// Fills n cells from a byte offset with one character and attribute.
void fill_cells(int32_t offset, int32_t n, uint8_t ch, uint8_t attr);
// Re-reads the rows of the current font and what follows from them.
void take_screen_rows();
