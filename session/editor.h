// The full-screen text editor: a character list edited on the whole screen, one text line per
// row under a horizontal offset that all rows share, with a status line on the bottom row, a
// marked block that can be copied or moved, and a visit to the session screen from which log
// lines can be collected into the text.
//
// The text is a gap buffer of `capacity` bytes. Invariants: 0 <= gap_start <= undo_end <=
// gap_end <= capacity. While the gap is open the text is the bytes [0, gap_start) followed by
// [gap_end, capacity) and text_end is capacity; while it is closed the text is [0, text_end)
// and gap_start = undo_end = gap_end = text_end. The gap opens at the cursor for typing and
// deleting and closes for every other command.
//
// One-step undo: the bytes [undo_end, gap_end) are what Backspace, Del and Ctrl+Backspace took
// since the gap opened (Backspace stores each character just below undo_end; Del leaves them
// where they were and moves gap_end up). F3 sets gap_end back to undo_end. Typing writes only
// below undo_end: when it needs that room the undo bytes are given up first, so an undo can
// never make the text longer than the buffer.
#pragma once

#include <cstdint>

struct EditorText {
    char* buffer;
    int32_t capacity;
    int32_t text_end;
    int32_t gap_start;
    int32_t gap_end;
    int32_t undo_end;
    bool gap_open;
};

struct EditorState {
    int32_t top_line;          // text position of the line on the top row
    int32_t top_line_number;   // its number, the first line being 0
    int32_t hoffset;           // the horizontal offset of every row
    int32_t cursor_row, cursor_column;
    bool end_visible;          // the last drawing reached the end of the text
    bool insert_mode;
    bool full;                 // the last key could not be carried out for lack of room
    bool block_started;        // a block exists (BLOCK is shown)
    bool block_complete;       // both of its ends are set
    bool collected;            // lines were collected on this visit of the session screen
    int32_t block_start, block_end;   // text positions, the end exclusive
    bool line_flag;            // the editor's own 25/50-line setting
    bool session_line_flag;    // the session screen's, kept while the editor's screen is shown
};

extern EditorText editor_text;
extern EditorState editor;

// Edits the first n bytes of buffer (capacity bytes in all) until F10 or Ctrl+C; the final
// length. editor_abandoned tells whether Ctrl+C was pressed during the edit.
int32_t run_editor(char* buffer, int32_t capacity, int32_t n);

// The steps of run_editor, for callers that feed keys themselves: open shows the editor's screen
// on the text; each key goes to dispatch_editor_key while that screen is shown, else to
// dispatch_session_screen_key; the edit ends when editor_active is cleared.
void editor_open(char* buffer, int32_t capacity, int32_t n);
void dispatch_editor_key(uint16_t key);
void dispatch_session_screen_key(uint16_t key);
// Shows the editor's screen again (F2 on the session screen shown from the editor).
void draw_editor_screen();
// The text's current length.
[[nodiscard]] int32_t editor_text_length();
