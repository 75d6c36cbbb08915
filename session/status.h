// The session status line on the top row, the help pager over "vell.hlp", and the switch
// between 25 and 50 screen lines.
//
// Status line, from column 0: INS or REP; RUNNING or READY; the number of the line under the
// line cursor (else of the window's top line) as (number - 20000) mod 10000 in four digits; in
// horizontal mode the scroll column in three digits and "*" when a line was cut; F1-HELP; and,
// while the text editor runs, F2-RETURN TO EDIT SCREEN. Each word is followed by a blank.
#pragma once

#include <cstdint>

constexpr int32_t HELP_PAGE_BYTES = 2000;
constexpr const char* HELP_FILE_NAME = "vell.hlp";

void draw_session_status();
// Shows help pages until a key other than F1, PgDn or PgUp; then the screen it came from.
void show_help();
void toggle_screen_lines();
void set_screen_lines();
// Opens the help file once, at set-up.
void open_help_file();
