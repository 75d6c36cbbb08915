// The terminal that stands in for the PC's screen and keyboard: /dev/tty in its own modes, the
// text screen painted through curses, and the terminal given back as it was found on exit, on a
// fatal signal and while the shell has the program suspended.
//
// Modes while the session runs: no canonical input, no echo, no flow control, no CR-to-NL;
// signals on with the interrupt and suspend characters disabled, so Ctrl-C and Ctrl-Z arrive as
// keys and Ctrl-\ raises the quit signal (Ctrl+Break); no flush on a signal.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens /dev/tty and takes it over; false (and nothing changed) when there is none or curses
// cannot drive it.
bool terminal_open();
bool terminal_is_open();
// Gives the terminal back (modes, colours, cursor on the last row); safe to call again.
void terminal_close();
// Around a program that writes to the terminal itself: the terminal as the shell had it, then
// the session's modes again and a full repaint.
void terminal_leave();
void terminal_return();

// Reads the bytes typed, waiting at most timeout_ms (-1 without end); 0 when nothing came or a
// resize or resumption cut the wait short.
int terminal_read(uint8_t* buffer, size_t max, int timeout_ms);
// Called when the terminal has gone (hang-up, end of its input).
void terminal_on_lost(void (*handler)());

// Whether a resize or a resumption from suspension happened since the last paint.
bool terminal_has_events();

// Paints rows of 80 cells (character and attribute bytes, row after row) at the top left, and
// the cursor there (a position off those rows hides it). Only changed cells are sent unless
// full is set or an event since the last paint asks for everything. A terminal too small for the
// rows shows a notice instead, until it is resized.
void terminal_paint(const uint8_t* cells, int rows, int cursor_row, int cursor_column, bool full);
// Whether bytes typed are waiting to be read.
bool terminal_input_pending();
int terminal_rows();
