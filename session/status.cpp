// The status line, the help pager and the screen-size switch.
//
// Help pages are 2000 bytes, 80 by 25 screen characters, row after row; page n is at offset
// 2000 n. A partial last page is shown with blanks after its bytes; PgUp from the first page goes
// to the last page, partial or whole.
#include "session/status.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/edition.h"
#include "platform/console.h"
#include "platform/pcscreen.h"
#include "session/keys.h"
#include "session/lineedit.h"
#include "session/screen.h"
#include "session/window.h"

namespace {

// Draws the top row, pages through the help file and switches the number of screen rows. show_help
// draws pages straight over the session's cells and, unless the editor's own screen is shown, has
// the window code redraw everything at the end. Pages are read through the descriptor and size
// that open_help_file keeps in session_screen; without a file the size is 0 and paging stays at
// offset 0.
constexpr const char* HELP_MISSING_TITLE = "HELP 0 - HELP FILE NOT AVAILABLE";
constexpr const char* HELP_MISSING_TEXT = "File VELL.HLP must be in current directory when Vell is started.";
constexpr int32_t HELP_COLUMNS = 80;

void put_text(int32_t offset, const char* text, uint8_t attr) {
    for (int32_t i = 0; text[i]; ++i) put_cell(offset + 2 * i, uint8_t(text[i]), attr);
}

void show_missing_page() {
    const uint8_t attr = screen_attributes[ATTR_TEXT];
    fill_cells(0, HELP_PAGE_BYTES, ' ', attr);
    put_text(0, HELP_MISSING_TITLE, attr);
    // Byte offset 320 is the start of the third row: two rows of 80 cells, two bytes each.
    put_text(2 * HELP_COLUMNS * 2, HELP_MISSING_TEXT, attr);
}

void show_help_page(int64_t offset) {
    char page[HELP_PAGE_BYTES];
    ssize_t got = -1;
    // pread takes its own offset, so the file position that open_help_file leaves at the end does
    // not matter.
    if (session_screen.help_file >= 0) got = pread(session_screen.help_file, page, sizeof page, off_t(offset));
    if (got <= 0) {
        show_missing_page();
        return;
    }
    const uint8_t attr = screen_attributes[ATTR_TEXT];
    // The comparison with got comes first, so bytes that a short read did not fill are never used.
    for (int32_t i = 0; i < HELP_PAGE_BYTES; ++i) put_cell(2 * i, i < got ? uint8_t(page[i]) : ' ', attr);
}

int64_t last_page_offset() {
    const int64_t size = session_screen.help_size;
    // Taking 1 off the size keeps a whole last page: 4000 bytes give 2000, and 4500 give 4000.
    return size <= 0 ? 0 : (size - 1) / HELP_PAGE_BYTES * HELP_PAGE_BYTES;
}

}  // namespace

void draw_session_status() {
    const uint8_t attr = screen_attributes[ATTR_STATUS];
    const LogWindow& w = log_window;
    fill_cells(0, session_screen.columns, ' ', attr);
    put_text(0, input.replace_mode ? "REP" : "INS", attr);
    put_text(8, line_editing ? "READY  " : "RUNNING", attr);
    if (!line_editing) hide_cursor();
    const int32_t number = w.cursor_line >= 0 ? w.cursor_number : w.top_number;
    char field[16];
    // Adding 10000 before the second remainder keeps the field from going negative: 30005 shows
    // 0005, and 19999 would show 9999.
    std::snprintf(field, sizeof field, "%04d", int(((number - 20000) % 10000 + 10000) % 10000));
    // Offsets on this row count bytes, two to a column, so 24 is column 12.
    put_text(24, field, attr);
    if (!w.wrap_lines) {
        // The field has three digits; a column of 1000 or more shows its last three.
        std::snprintf(field, sizeof field, "%03d%c", int(w.hscroll_column % 1000), w.cut_flag ? '*' : ' ');
        put_text(34, field, attr);
    }
    put_text(44, "F1-HELP", attr);
    if (editor_active) put_text(60, is_level_51a() ? "^F2-RETURN TO EDIT SCREEN" : "F2-RETURN TO EDIT SCREEN", attr);
}

void show_help() {
    hide_cursor();
    int64_t offset = 0;
    for (;;) {
        show_help_page(offset);
        const uint16_t key = read_key();
        const uint8_t code = key_command(key);
        if (is_typed_character(key)) break;
        if (code == KEY_F1 || code == KEY_PGDN) {
            offset += HELP_PAGE_BYTES;
            // With 4500 bytes the pages start at 0, 2000 and 4000; the next offset, 6000, is past
            // the end and wraps to the first page.
            if (offset >= session_screen.help_size) {
                offset = 0;
                hide_cursor();
            }
        } else if (code == KEY_PGUP) {
            offset = offset == 0 ? last_page_offset() : offset - HELP_PAGE_BYTES;
        } else {
            break;
        }
    }
    // The editor's own screen is redrawn by the editor when it comes back to it.
    if (editor_screen_shown) return;
    request_redraw(REDRAW_ALL);
    refresh_screen();
}

void set_screen_lines() {
    video_set_mode(session_screen.video_mode);
    if (session_screen.small_font) video_load_small_font();
    // The rows are taken from the current font, so this must follow the loading of the small font.
    take_screen_rows();
    video_set_cursor_shape(0x0607);
    // On a change from 50 rows to 25, a line cursor on row 40 goes to row 0, the status line.
    if (log_window.cursor_row >= session_screen.rows) log_window.cursor_row = 0;
}

void toggle_screen_lines() {
    session_screen.vga = video_is_vga();
    if (!session_screen.ega && !session_screen.vga) return;
    session_screen.small_font = !session_screen.small_font;
    set_screen_lines();
    request_redraw(REDRAW_ALL);
    refresh_screen();
}

void open_help_file() {
    if (session_screen.help_file >= 0) ::close(session_screen.help_file);
    session_screen.help_file = open_regular_descriptor(HELP_FILE_NAME, O_RDONLY);
    // Cleared before the early return, so a failed open does not keep an earlier file's size.
    session_screen.help_size = 0;
    if (session_screen.help_file < 0) return;
    const off_t size = lseek(session_screen.help_file, 0, SEEK_END);
    session_screen.help_size = size > 0 ? int64_t(size) : 0;
}
