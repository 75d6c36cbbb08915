// The text editor: the gap buffer, the cursor under the shared horizontal offset, the editing and
// block commands, drawing, and the visit to the session screen.
//
// Screen: rows 0 to rows - 2 show one text line each from top_line on; row rows - 1 is the
// editor's status line. With offset h, cell k of a row shows character h + k of its line; while h
// is above 0, cell 0 shows a left half block in place of its character, and a line that goes on
// past the row (its end cell included) shows a right half block in its last cell. Cells after a
// line's end, and rows after the last line, hold character 0. The cursor never stands on a cut
// mark and never below the last line; its text position is its line's start + h + column.
//
// Every key redraws the text rows and the status line; the terminal is sent only the cells that
// changed.
#include "session/editor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/edition.h"
#include "platform/pcscreen.h"
#include "session/keys.h"
#include "session/lineedit.h"
#include "session/logring.h"
#include "session/screen.h"
#include "session/status.h"
#include "session/window.h"

EditorText editor_text{};
EditorState editor{};

namespace {

constexpr uint8_t LEFT_CUT_MARK = 0xDD;
constexpr uint8_t RIGHT_CUT_MARK = 0xDE;

// The status line as it stands before the pieces are written over it; the older edition has no
// line number and its words begin four columns further left.
struct StatusLayout {
    const char* text;
    int32_t number_column;   // -1: no line number
    int32_t full_column;
    int32_t block_column;
};

constexpr char STATUS_TEXT[] =
    "INS 000      CTRL+C F1-help 2-sw 3-undo 5-line 6-block 7-copy 8-move 10-exit    ";
constexpr char STATUS_TEXT_OLDER[] =
    "INS      CTRL+C F1-help 2-sw 3-undo 5-line 6-block 7-copy 8-move 10-exit        ";
static_assert(sizeof STATUS_TEXT == 81 && sizeof STATUS_TEXT_OLDER == 81);
constexpr StatusLayout STATUS_LAYOUT{STATUS_TEXT, 4, 8, 13};
constexpr StatusLayout STATUS_LAYOUT_OLDER{STATUS_TEXT_OLDER, -1, 4, 9};

EditorText& text = editor_text;
EditorState& ed = editor;

int32_t columns() { return session_screen.columns; }
int32_t text_rows() { return session_screen.rows - 1; }

// --- the text ---

int32_t length() { return text.gap_start + (text.text_end - text.gap_end); }

char char_at(int32_t p) {
    return text.buffer[p < text.gap_start ? p : p + (text.gap_end - text.gap_start)];
}

// The position of the line feed that ends the line at s, or the text's length.
int32_t end_of_line(int32_t s) {
    const int32_t n = length();
    if (s < text.gap_start) {
        const void* f = std::memchr(text.buffer + s, '\n', size_t(text.gap_start - s));
        if (f) return int32_t(static_cast<const char*>(f) - text.buffer);
        s = text.gap_start;
    }
    const int32_t shift = text.gap_end - text.gap_start;
    const void* f = std::memchr(text.buffer + s + shift, '\n', size_t(n - s));
    return f ? int32_t(static_cast<const char*>(f) - text.buffer) - shift : n;
}

// The start of the line that holds position p.
int32_t start_of_line(int32_t p) {
    while (p > 0 && char_at(p - 1) != '\n') --p;
    return p;
}

int32_t length_of_line(int32_t s) { return end_of_line(s) - s; }

// The next line's start, or -1 after the last line.
int32_t line_after(int32_t s) {
    const int32_t e = end_of_line(s);
    return e < length() ? e + 1 : -1;
}

int32_t count_line_feeds(int32_t from, int32_t to) {
    int32_t k = 0;
    for (int32_t p = from; p < to; ++p) k += char_at(p) == '\n';
    return k;
}

void close_gap() {
    if (!text.gap_open) return;
    const int32_t after = text.capacity - text.gap_end;
    std::memmove(text.buffer + text.gap_start, text.buffer + text.gap_end, size_t(after));
    text.text_end = text.gap_start + after;
    text.gap_start = text.gap_end = text.undo_end = text.text_end;
    text.gap_open = false;
}

void open_gap(int32_t p) {
    if (text.gap_open && text.gap_start == p) return;
    close_gap();
    const int32_t after = text.text_end - p;
    std::memmove(text.buffer + text.capacity - after, text.buffer + p, size_t(after));
    text.gap_start = p;
    text.gap_end = text.undo_end = text.capacity - after;
    text.text_end = text.capacity;
    text.gap_open = true;
}

// Room for one more character at the gap; the undo bytes give way when only they hold it.
bool make_room() {
    if (text.gap_start < text.undo_end) return true;
    text.undo_end = text.gap_end;
    return text.gap_start < text.gap_end;
}

// --- rows and the cursor ---

// The start of the line on text row r, or -1 when the row is below the last line.
int32_t row_line(int32_t r) {
    int32_t s = ed.top_line;
    for (int32_t i = 0; i < r && s >= 0; ++i) s = line_after(s);
    return s;
}

int32_t cursor_line() { return row_line(ed.cursor_row); }
int32_t cursor_position() { return cursor_line() + ed.hoffset + ed.cursor_column; }

// The text rows that hold a line; *end tells whether the last line is among them.
int32_t rows_shown(bool* end) {
    int32_t s = ed.top_line;
    for (int32_t r = 0; r < text_rows(); ++r) {
        s = line_after(s);
        if (s < 0) {
            *end = true;
            return r + 1;
        }
    }
    *end = false;
    return text_rows();
}

bool scroll_up_one() {
    if (ed.top_line == 0) return false;
    ed.top_line = start_of_line(ed.top_line - 1);
    --ed.top_line_number;
    return true;
}

bool scroll_down_one() {
    const int32_t s = line_after(ed.top_line);
    if (s < 0) return false;
    ed.top_line = s;
    ++ed.top_line_number;
    return true;
}

bool on_right_mark(int32_t column, int32_t len) {
    return column == columns() - 1 && len >= ed.hoffset + columns();
}

// Puts the cursor on character i of its line (i at most the line's length): the offset stays
// when that character is in view there, else it is 0 when the character fits on the row, else
// as small as shows it beside the right edge.
void show_index(int32_t i, int32_t len) {
    const int32_t k = columns();
    const int32_t c = i - ed.hoffset;
    if (c >= (ed.hoffset > 0 ? 1 : 0) && c < k && !on_right_mark(c, len)) {
        ed.cursor_column = c;
        return;
    }
    if (i < k - 1 || (i == k - 1 && len < k)) {
        ed.hoffset = 0;
        ed.cursor_column = i;
    } else if (i >= len) {
        ed.hoffset = len + 1 - k;
        ed.cursor_column = k - 1;
    } else {
        ed.hoffset = i + 2 - k;
        ed.cursor_column = k - 2;
    }
}

// Puts the cursor on text position p, bringing its line into the window when it lies outside.
void place_cursor(int32_t p) {
    const int32_t s = start_of_line(p);
    if (s < ed.top_line) {
        ed.top_line = s;
        ed.top_line_number = count_line_feeds(0, s);
    }
    int32_t r = 0;
    for (int32_t at = ed.top_line; at != s; at = line_after(at)) ++r;
    for (; r >= text_rows(); --r) scroll_down_one();
    ed.cursor_row = r;
    show_index(p - s, length_of_line(s));
}

// One cell right on a line of len characters; at the right mark or the row's edge the offset
// grows instead.
void step_right(int32_t len) {
    const int32_t c = ed.cursor_column + 1;
    if (c >= columns() || on_right_mark(c, len)) {
        ++ed.hoffset;
    } else {
        ed.cursor_column = c;
    }
}

void cursor_right() {
    const int32_t s = cursor_line();
    const int32_t len = length_of_line(s);
    if (ed.hoffset + ed.cursor_column < len) {
        step_right(len);
        return;
    }
    if (s + len >= length()) return;
    if (ed.cursor_row == text_rows() - 1) {
        scroll_down_one();
    } else {
        ++ed.cursor_row;
    }
    ed.cursor_column = 0;
    ed.hoffset = 0;
}

void cursor_left() {
    if (ed.cursor_column > 1 || (ed.cursor_column == 1 && ed.hoffset == 0)) {
        --ed.cursor_column;
        return;
    }
    if (ed.cursor_column == 1) {
        --ed.hoffset;
        return;
    }
    if (ed.hoffset > 0) {
        const int32_t s = cursor_line();
        show_index(ed.hoffset - 1, length_of_line(s));
        return;
    }
    if (cursor_line() == 0) return;
    if (ed.cursor_row == 0) {
        scroll_up_one();
    } else {
        --ed.cursor_row;
    }
    const int32_t len = length_of_line(cursor_line());
    if (len + 1 <= columns()) {
        ed.hoffset = 0;
        ed.cursor_column = len;
    } else {
        ed.hoffset = len + 1 - columns();
        ed.cursor_column = columns() - 1;
    }
}

// Up or Down: the column stays, but never past the line's end; onto the left mark the offset
// goes back to 0 (or as far as shows the cursor), onto the right mark the cursor takes the cell
// before it.
void cursor_vertical(bool down) {
    if (down) {
        if (line_after(cursor_line()) < 0) return;
        if (ed.cursor_row == text_rows() - 1) {
            scroll_down_one();
        } else {
            ++ed.cursor_row;
        }
    } else if (ed.cursor_row == 0) {
        if (!scroll_up_one()) return;
    } else {
        --ed.cursor_row;
    }
    const int32_t len = length_of_line(cursor_line());
    const int32_t i = std::min(ed.hoffset + ed.cursor_column, len);
    int32_t c = i - ed.hoffset;
    if (ed.hoffset > 0 && c <= 0) {
        ed.hoffset = 0;
        show_index(i, len);
        return;
    }
    if (on_right_mark(c, len)) c = columns() - 2;
    ed.cursor_column = c;
}

void cursor_up() { cursor_vertical(false); }
void cursor_down() { cursor_vertical(true); }

void cursor_home() {
    ed.cursor_column = 0;
    ed.hoffset = 0;
}

void cursor_end() {
    const int32_t len = length_of_line(cursor_line());
    show_index(len, len);
}

void page_up() {
    if (ed.cursor_row != 0) {
        ed.cursor_row = 0;
    } else {
        for (int32_t i = 0; i < text_rows() && scroll_up_one(); ++i) {
        }
    }
    cursor_home();
}

void page_down() {
    bool end;
    const int32_t shown = rows_shown(&end);
    if (ed.cursor_row != shown - 1) {
        ed.cursor_row = shown - 1;
    } else {
        if (end) return;
        for (int32_t i = 0; i < text_rows() && scroll_down_one(); ++i) {
        }
        ed.cursor_row = rows_shown(&end) - 1;
    }
    cursor_home();
}

// --- editing ---

void clear_block() {
    ed.block_started = ed.block_complete = false;
    ed.block_start = ed.block_end = 0;
}

void type_character(char c) {
    if (ed.block_started) return;
    open_gap(cursor_position());
    if (!make_room()) {
        ed.full = true;
        return;
    }
    text.buffer[text.gap_start++] = c;
    if (!ed.insert_mode && text.gap_end < text.capacity && text.buffer[text.gap_end] != '\n') ++text.gap_end;
    step_right(length_of_line(cursor_line()));
}

void key_enter() {
    if (ed.block_started) return;
    open_gap(cursor_position());
    if (!make_room()) {
        ed.full = true;
        return;
    }
    text.buffer[text.gap_start++] = '\n';
    if (ed.cursor_row == text_rows() - 1) {
        scroll_down_one();
    } else {
        ++ed.cursor_row;
    }
    cursor_home();
}

void key_backspace() {
    if (ed.block_started) return;
    const int32_t p = cursor_position();
    if (p == 0) return;
    open_gap(p);
    cursor_left();
    --text.gap_start;
    --text.undo_end;
    text.buffer[text.undo_end] = text.buffer[text.gap_start];
}

void key_del() {
    const int32_t p = cursor_position();
    if (ed.block_complete && ed.block_start <= p && p < ed.block_end) {
        const int32_t start = ed.block_start;
        const int32_t n = ed.block_end - ed.block_start;
        clear_block();
        place_cursor(start);
        open_gap(start);
        text.gap_end += n;
        return;
    }
    if (ed.block_started || p >= length()) return;
    open_gap(p);
    ++text.gap_end;
}

void key_ctrl_backspace() {
    if (ed.block_started) return;
    const int32_t p = cursor_position();
    const int32_t e = end_of_line(p);
    open_gap(p);
    text.gap_end += e - p;
}

void key_undo() {
    if (text.gap_open) text.gap_end = text.undo_end;
}

void key_ins() { ed.insert_mode = !ed.insert_mode; }

// --- the block ---

void mark_block() {
    const int32_t p = cursor_position();
    if (ed.block_complete) {
        clear_block();
        return;
    }
    if (!ed.block_started) {
        ed.block_started = true;
        ed.block_start = p;
        ed.block_end = p + 1;
        return;
    }
    ed.block_complete = true;
    if (p > ed.block_start) {
        ed.block_end = p + 1;
    } else {
        ed.block_start = p;
    }
    const int32_t n = length();
    ed.block_start = std::min(ed.block_start, n);
    ed.block_end = std::min(ed.block_end, n);
    if (ed.block_end <= ed.block_start) clear_block();
}

void mark_line() {
    const int32_t s = cursor_line();
    const int32_t e = end_of_line(s);
    ed.block_start = s;
    ed.block_end = e < length() ? e + 1 : e;
    ed.block_started = ed.block_complete = true;
    if (ed.block_end == ed.block_start) clear_block();
}

void copy_move_block(bool move) {
    if (!ed.block_complete) return;
    const int32_t p = cursor_position();
    if (ed.block_start < p && p < ed.block_end) return;
    const int32_t k = ed.block_end - ed.block_start;
    int32_t n = length();
    if (text.capacity - n < k + 1) {
        ed.full = true;
        return;
    }
    char* b = text.buffer;
    std::memmove(b + p + k, b + p, size_t(n - p));
    const bool after = ed.block_start >= p;
    if (after) {
        ed.block_start += k;
        ed.block_end += k;
    }
    std::memcpy(b + p, b + ed.block_start, size_t(k));
    n += k;
    if (move) {
        const int32_t start = ed.block_start;
        std::memmove(b + start, b + start + k, size_t(n - start - k));
        n -= k;
        clear_block();
        if (ed.top_line >= start + k) {
            ed.top_line -= k;
        } else if (ed.top_line > start) {
            ed.top_line = start;
        }
    }
    text.text_end = text.gap_start = text.gap_end = text.undo_end = n;
    if (move) {
        ed.top_line = start_of_line(ed.top_line);
        ed.top_line_number = count_line_feeds(0, ed.top_line);
        place_cursor(after ? p : p - k);
    }
}

void copy_block() { copy_move_block(false); }
void move_block() { copy_move_block(true); }

// --- drawing ---

void draw_editor_status() {
    const StatusLayout& layout = is_level_51a() ? STATUS_LAYOUT_OLDER : STATUS_LAYOUT;
    const uint8_t attr = screen_attributes[ATTR_STATUS];
    const int32_t row = session_screen.last_row_offset;
    auto put_text = [&](int32_t column, const char* s) {
        for (int32_t i = 0; s[i]; ++i) put_cell(row + 2 * (column + i), uint8_t(s[i]), attr);
    };
    for (int32_t c = 0; c < columns(); ++c) put_cell(row + 2 * c, c < 80 ? uint8_t(layout.text[c]) : ' ', attr);
    if (!ed.insert_mode) put_text(0, "REP ");
    if (layout.number_column >= 0) {
        // Three digits: a line number of 1000 or more shows its last three.
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", int((ed.top_line_number + ed.cursor_row) % 1000));
        put_text(layout.number_column, digits);
    }
    if (ed.full) put_text(layout.full_column, "FULL");
    if (ed.block_started) put_text(layout.block_column, "BLOCK  ");
}

void draw_editor_text() {
    const int32_t k = columns();
    const int32_t h = ed.hoffset;
    const int32_t n = length();
    const uint8_t plain = screen_attributes[ATTR_TEXT];
    const uint8_t marked = screen_attributes[ATTR_HIGHLIGHT];
    const int32_t block_from = ed.block_started ? ed.block_start : 0;
    const int32_t block_to = ed.block_started ? ed.block_end : 0;
    int32_t s = ed.top_line;
    ed.end_visible = false;
    for (int32_t r = 0; r < text_rows(); ++r) {
        const int32_t offset = r * session_screen.bytes_per_row;
        if (s < 0) {
            fill_cells(offset, k, 0, plain);
            continue;
        }
        const int32_t e = end_of_line(s);
        const int32_t len = e - s;
        for (int32_t c = 0; c < k; ++c) {
            const int32_t i = h + c;
            uint8_t ch = 0;
            uint8_t attr = plain;
            if (i < len) {
                ch = uint8_t(char_at(s + i));
                if (s + i >= block_from && s + i < block_to) attr = marked;
                if (c == 0 && h > 0) ch = LEFT_CUT_MARK;
                if (c == k - 1 && len >= h + k) ch = RIGHT_CUT_MARK;
            }
            put_cell(offset + 2 * c, ch, attr);
        }
        if (e >= n) {
            ed.end_visible = true;
            s = -1;
        } else {
            s = e + 1;
        }
    }
    video_set_cursor(ed.cursor_row, ed.cursor_column);
}

// The older level hides the cursor by its shape while the session screen is shown from the
// editor, and gives it its visible shape whenever the editor's screen is drawn.
void set_older_cursor_shape(bool visible) {
    if (!is_level_51a()) return;
    const uint16_t shown = session_screen.video_mode == MONOCHROME_MODE ? 0x0B0C : 0x0607;
    video_set_cursor_shape(visible ? shown : 0x2000);
}

void draw_editor() {
    draw_editor_text();
    draw_editor_status();
    set_older_cursor_shape(true);
    video_push();
}

// --- the session screen ---

void switch_to_session_screen() {
    close_gap();
    editor_screen_shown = false;
    ed.collected = false;
    ed.line_flag = session_screen.small_font;
    if (ed.session_line_flag != session_screen.small_font) {
        session_screen.small_font = ed.session_line_flag;
        set_screen_lines();
    }
    hide_cursor();
    set_older_cursor_shape(false);
    request_redraw(REDRAW_ALL);
    refresh_screen();
}

// Ctrl+Enter on the session screen: the log line under the line cursor, its line feed included,
// goes to the end of the text and into the block of the lines collected on this visit.
void collect_log_line() {
    track_line_cursor();
    const int32_t line = log_window.cursor_line;
    if (line < 0) return;
    const int32_t n = length();
    const int32_t k = line_length(line) + 1;
    if (k > text.capacity - n) {
        ed.full = true;
        return;
    }
    copy_line(line, text.buffer + n, k - 1);
    text.buffer[n + k - 1] = '\n';
    if (!ed.collected) {
        ed.collected = true;
        ed.block_started = ed.block_complete = true;
        ed.block_start = n;
    }
    text.text_end = text.gap_start = text.gap_end = text.undo_end = n + k;
    ed.block_end = n + k;
}

void editor_exit() {
    close_gap();
    editor_active = false;
    switch_to_session_screen();
}

void switch_editor_lines() {
    session_screen.vga = video_is_vga();
    if (!session_screen.vga) return;
    ed.line_flag = !ed.line_flag;
    session_screen.small_font = ed.line_flag;
    set_screen_lines();
    if (ed.cursor_row >= text_rows()) {
        ed.cursor_row = 0;
        cursor_home();
    }
}

// --- the command table ---

using EditorAction = void (*)();

struct EditorCommandRow {
    uint8_t code;
    EditorAction action;
    bool edits;   // typing or deleting: the gap stays open
};

constexpr EditorCommandRow EDITOR_COMMAND_ROWS[] = {
    {KEY_PGDN, page_down, false},
    {KEY_PGUP, page_up, false},
    {KEY_F1, show_help, false},
    {KEY_UP, cursor_up, false},
    {KEY_DOWN, cursor_down, false},
    {KEY_CTRL_F1, switch_editor_lines, false},
    {KEY_F2, switch_to_session_screen, false},
    {KEY_F3, key_undo, true},
    {KEY_F5, mark_line, false},
    {KEY_F6, mark_block, false},
    {KEY_F7, copy_block, false},
    {KEY_F8, move_block, false},
    {KEY_F10, editor_exit, false},
    {KEY_ENTER, key_enter, true},
    {KEY_BACKSPACE, key_backspace, true},
    {KEY_DEL, key_del, true},
    {KEY_LEFT, cursor_left, false},
    {KEY_RIGHT, cursor_right, false},
    {KEY_HOME, cursor_home, false},
    {KEY_END, cursor_end, false},
    {KEY_CTRL_BACKSPACE, key_ctrl_backspace, true},
    {KEY_INS, key_ins, false},
    {KEY_CTRL_C_EDITOR, editor_exit, false},
};

constexpr auto EDITOR_COMMANDS = [] {
    std::array<EditorCommandRow, 256> t{};
    for (const EditorCommandRow& r : EDITOR_COMMAND_ROWS) t[r.code] = r;
    return t;
}();

}  // namespace

int32_t editor_text_length() { return length(); }

void draw_editor_screen() {
    editor_screen_shown = true;
    ed.session_line_flag = session_screen.small_font;
    if (ed.line_flag != session_screen.small_font) {
        session_screen.small_font = ed.line_flag;
        set_screen_lines();
    }
    if (ed.cursor_row >= text_rows()) {
        ed.cursor_row = 0;
        cursor_home();
    }
    log_window.redraw = 0;
    draw_editor();
}

void editor_open(char* buffer, int32_t capacity, int32_t n) {
    n = std::clamp(n, 0, capacity);
    text = EditorText{buffer, capacity, n, n, n, n, false};
    ed = EditorState{};
    ed.insert_mode = true;
    editor_active = true;
    editor_abandoned = false;
    draw_editor_screen();
}

void dispatch_editor_key(uint16_t key) {
    ed.full = false;
    if (is_typed_character(key)) {
        type_character(char(key & 0xFF));
    } else {
        const EditorCommandRow& command = EDITOR_COMMANDS[key_command(key)];
        if (command.action) {
            if (!command.edits) close_gap();
            command.action();
        }
    }
    if (editor_screen_shown) draw_editor();
}

void dispatch_session_screen_key(uint16_t key) {
    if (is_typed_character(key)) return;
    const uint8_t code = key_command(key);
    if (code == KEY_CTRL_ENTER) {
        collect_log_line();
    } else if (code < KEY_ENTER) {
        dispatch_session_command(code);
    }
    if (!editor_screen_shown) refresh_screen();
}

int32_t run_editor(char* buffer, int32_t capacity, int32_t n) {
    editor_open(buffer, capacity, n);
    while (editor_active) {
        const uint16_t key = read_key();
        if (editor_screen_shown) {
            dispatch_editor_key(key);
        } else {
            dispatch_session_screen_key(key);
        }
    }
    hide_cursor();
    video_push();
    return text.text_end;
}
