// The PC's text screen and the BIOS video services, over a terminal or, headless, over memory.
//
// The session writes character and attribute bytes into text_memory exactly as into the PC's
// (80 columns, row after row) and asks the video services for the rest. A push paints what
// changed since the last one; it is skipped while keys wait, since the next key redraws anyway.
//
// The display is a colour adapter in mode 3 with 80 columns. It counts as a VGA (50 rows with the
// 8x8 font) only while the terminal can show 50 rows; otherwise the font changes nothing, as on a
// lesser adapter. Headless, the model says how many rows the display can show.
#pragma once

#include <cstdint>

constexpr int TEXT_MEMORY_BYTES = 8000;
constexpr int SCREEN_COLUMNS = 80;

extern uint8_t text_memory[TEXT_MEMORY_BYTES];

// INT 10h function 0Fh: the current mode, and its columns.
uint8_t video_current_mode(int* columns);
// INT 10h function 00h: sets the mode, which clears the screen and loads the standard font.
void video_set_mode(uint8_t mode);
// INT 10h function 1112h: the 8x8 font (50 rows, when the display is a VGA).
void video_load_small_font();
// INT 10h function 1130h: the rows of the current font.
int video_font_rows();
// INT 10h function 1A00h: whether the display is a VGA.
bool video_is_vga();
// INT 10h functions 01h and 02h.
void video_set_cursor_shape(uint16_t shape);
uint16_t video_cursor_shape();
void video_set_cursor(int row, int column);
void video_get_cursor(int* row, int* column);

// Paints what changed (after a mode set or a resize, everything); nothing while keys wait.
void video_push();
// The push made just before a key is awaited: it is never skipped.
void video_push_before_wait();
// Repaints everything at the next push (a program wrote over the screen).
void video_repaint_all();
// Paints at once after a resize or a resumption, if one happened; cheap otherwise.
void video_service();

// The low word of the BIOS tick count (18.2 ticks a second, wrapping).
uint16_t bios_tick_word();

// The headless model: no terminal; the display shows display_rows rows; ticks stand still
// until set.
void pc_model_headless(int display_rows);
void headless_set_ticks(uint16_t ticks);
// Attaches the model to the terminal; false when there is none.
bool pc_model_terminal();
// Pushes made so far (each a painting of the screen).
extern int32_t video_pushes;
