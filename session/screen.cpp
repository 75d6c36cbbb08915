// The session screen's shared state and its cell writers.
#include "session/screen.h"

#include "platform/pcscreen.h"

// Holds the state that the parts of the session share and writes character and attribute pairs
// into text memory, with fill_cells going through put_cell.
SessionScreen session_screen{3, 80, 25, 160, 24 * 160, false, false, false, 0x0607, -1, 0, false};
uint8_t screen_attributes[4] = {0x17, 0x17, 0x71, 0x70};
bool line_editing = false;
bool editor_active = false;
bool editor_screen_shown = false;
bool editor_abandoned = false;

void put_cell(int32_t offset, uint8_t ch, uint8_t attr) {
    // Both bytes must fit; a cell outside text memory is dropped.
    if (offset < 0 || offset + 1 >= TEXT_MEMORY_BYTES) return;
    text_memory[offset] = ch;
    text_memory[offset + 1] = attr;
}

void fill_cells(int32_t offset, int32_t n, uint8_t ch, uint8_t attr) {
    for (int32_t i = 0; i < n; ++i) put_cell(offset + 2 * i, ch, attr);
}

void take_screen_rows() {
    session_screen.rows = session_screen.ega || session_screen.vga ? video_font_rows() : 25;
    // With 50 rows of 160 bytes this is 7840.
    session_screen.last_row_offset = (session_screen.rows - 1) * session_screen.bytes_per_row;
}
