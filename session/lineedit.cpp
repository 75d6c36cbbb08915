// Input-line editing, Enter, Ctrl+C, the copy of a log line, and the session commands.
//
// The prompt moved in from the log is part of the line as shown and as kept in the log; when the
// line is entered with its first characters still exactly the text that was moved in, those are
// delivered as as many blanks, so that a prompt set by the program never becomes part of the
// sentence and the session runs what a pipe would.
#include "session/lineedit.h"

#include <array>
#include <cstring>

#include "session/editor.h"
#include "session/keys.h"
#include "session/logring.h"
#include "session/screen.h"
#include "session/status.h"
#include "session/window.h"

InputLine input{};
SessionRequest* current_request = nullptr;
const char INPUT_INTERRUPT_LINE[5] = {'o', '\b', 'u', '\b', 't'};

namespace {

void insert_text(const char* text, int32_t n) {
    InputLine& l = input;
    std::memmove(l.text + l.input_cursor + n, l.text + l.input_cursor, size_t(l.input_end - l.input_cursor));
    std::memcpy(l.text + l.input_cursor, text, size_t(n));
    l.input_end += n;
    l.input_cursor += n;
}

void delete_at(int32_t at) {
    InputLine& l = input;
    std::memmove(l.text + at, l.text + at + 1, size_t(l.input_end - at - 1));
    --l.input_end;
}

void type_character(char c) {
    InputLine& l = input;
    if (!l.replace_mode) {
        if (l.input_end < l.input_limit) insert_text(&c, 1);
        return;
    }
    if (l.input_cursor >= l.input_limit) return;
    l.text[l.input_cursor] = c;
    if (l.input_cursor == l.input_end) ++l.input_end;
    ++l.input_cursor;
}

void end_editing() {
    input.input_end = input.input_cursor = 0;
    input.input_limit = INPUT_BUFFER_BYTES;
    input.moved_length = 0;
    line_editing = false;
}

// Delivers the line up to its last non-blank at or after the cursor; the line feed that ends it
// needs a place below the limit, or Enter does nothing.
void enter_line(bool interrupt) {
    InputLine& l = input;
    SessionRequest* r = current_request;
    int32_t end = l.input_end;
    while (end > l.input_cursor && l.text[end - 1] == ' ') --end;
    if (end >= l.input_limit || !r) return;
    l.text[end] = '\n';
    std::memcpy(r->buffer, l.text, size_t(end + 1));
    r->buffer[end] = 0;
    if (!interrupt && l.moved_length > 0 && end >= l.moved_length &&
        std::memcmp(l.text, l.moved, size_t(l.moved_length)) == 0)
        std::memset(r->buffer, ' ', size_t(l.moved_length));
    r->status = REQUEST_DELIVERED;
    r->length = uint32_t(end + 1);
    log_append(l.text, end + 1);
    follow_output();
    session_log.back_count = 0;
    request_redraw(REDRAW_MOVED);
    end_editing();
}

void copy_log_line() {
    track_line_cursor();
    const int32_t line = log_window.cursor_line;
    if (line < 0) return;
    char text[INPUT_BUFFER_BYTES];
    const int32_t n = line_length(line);
    int32_t lead = 0;
    while (lead < n && log_byte(line + lead) == ' ') ++lead;
    const int32_t k = n - lead;
    if (k == 0 || k >= input.input_limit - input.input_end) return;
    for (int32_t i = 0; i < k; ++i) text[i] = log_byte(line + lead + i);
    insert_text(text, k);
}

void key_enter() { enter_line(false); }

void key_ctrl_c() {
    if (7 >= input.input_limit) return;
    std::memcpy(input.text, INPUT_INTERRUPT_LINE, sizeof INPUT_INTERRUPT_LINE);
    input.input_end = input.input_cursor = int32_t(sizeof INPUT_INTERRUPT_LINE);
    enter_line(true);
}

void key_backspace() {
    if (input.input_cursor == 0) return;
    --input.input_cursor;
    delete_at(input.input_cursor);
}

void key_del() {
    if (input.input_cursor < input.input_end) delete_at(input.input_cursor);
}

void key_left() {
    if (input.input_cursor > 0) --input.input_cursor;
}

void key_right() {
    InputLine& l = input;
    if (l.input_cursor < l.input_end) {
        ++l.input_cursor;
    } else if (l.input_end < l.input_limit) {
        l.text[l.input_end++] = ' ';
        ++l.input_cursor;
    }
}

void key_home() { input.input_cursor = 0; }
void key_end() { input.input_cursor = input.input_end; }
void key_ctrl_backspace() { input.input_end = input.input_cursor; }

void key_ins() {
    input.replace_mode = !input.replace_mode;
    request_redraw(REDRAW_NOW);
}

using KeyAction = void (*)();

struct KeyRow {
    uint8_t code;
    KeyAction action;
};

// The editing keys, by command code.
constexpr KeyRow INPUT_KEY_ROWS[] = {
    {KEY_ENTER, key_enter},
    {KEY_CTRL_C, key_ctrl_c},
    {KEY_BACKSPACE, key_backspace},
    {KEY_DEL, key_del},
    {KEY_LEFT, key_left},
    {KEY_RIGHT, key_right},
    {KEY_HOME, key_home},
    {KEY_END, key_end},
    {KEY_CTRL_BACKSPACE, key_ctrl_backspace},
    {KEY_INS, key_ins},
    {KEY_CTRL_ENTER, copy_log_line},
};

void command_escape() {
    log_window.wrap_lines = true;
    log_window.hscroll_column = 0;
    request_redraw(REDRAW_ALL);
    input.input_end = input.input_cursor = 0;
    input.moved_length = 0;
}

// Back to the text editor when the session screen is shown from it; nothing otherwise.
void command_f2() {
    if (editor_active && !editor_screen_shown) draw_editor_screen();
}

// The session commands, by command code.
constexpr KeyRow SESSION_COMMAND_ROWS[] = {
    {KEY_PGDN, [] { scroll_window(SCROLL_ROW_DOWN); }},
    {KEY_PGUP, [] { scroll_window(SCROLL_ROW_UP); }},
    {KEY_F1, show_help},
    {KEY_CTRL_RIGHT, [] { scroll_window(SCROLL_RIGHT); }},
    {KEY_CTRL_LEFT, [] { scroll_window(SCROLL_LEFT); }},
    {KEY_CTRL_PGDN, [] { scroll_window(SCROLL_PAGE_DOWN); }},
    {KEY_CTRL_PGUP, [] { scroll_window(SCROLL_PAGE_UP); }},
    {KEY_CTRL_HOME, [] { scroll_window(SCROLL_TO_START); }},
    {KEY_CTRL_END, [] { scroll_window(SCROLL_TO_END); }},
    {KEY_ESCAPE, command_escape},
    {KEY_UP, [] { move_line_cursor(false); }},
    {KEY_DOWN, [] { move_line_cursor(true); }},
    {KEY_CTRL_C_OTHER, [] {}},
    {KEY_CTRL_F1, toggle_screen_lines},
    {KEY_F2, command_f2},
};

constexpr uint8_t LAST_SESSION_COMMAND = KEY_F2;
constexpr uint8_t FIRST_INPUT_KEY = KEY_ENTER;
constexpr uint8_t LAST_INPUT_KEY = KEY_CTRL_ENTER;

template <size_t N, size_t R>
constexpr std::array<KeyAction, N> table_of(const KeyRow (&rows)[R], uint8_t first) {
    std::array<KeyAction, N> t{};
    for (const KeyRow& r : rows) t[r.code - first] = r.action;
    return t;
}

constexpr auto SESSION_COMMANDS = table_of<LAST_SESSION_COMMAND + 1>(SESSION_COMMAND_ROWS, 0);
constexpr auto INPUT_KEYS = table_of<LAST_INPUT_KEY - FIRST_INPUT_KEY + 1>(INPUT_KEY_ROWS, FIRST_INPUT_KEY);
static_assert(SESSION_COMMANDS.size() == 0x2D && INPUT_KEYS.size() == 0x15);

void handle_key(uint16_t key) {
    if (is_typed_character(key)) {
        type_character(char(key & 0xFF));
        request_redraw(REDRAW_INPUT);
        return;
    }
    const uint8_t code = key_command(key);
    if (code >= FIRST_INPUT_KEY) {
        if (code <= LAST_INPUT_KEY && INPUT_KEYS[code - FIRST_INPUT_KEY]) INPUT_KEYS[code - FIRST_INPUT_KEY]();
        request_redraw(REDRAW_INPUT);
        return;
    }
    dispatch_session_command(code);
}

// Takes the unfinished last line of the log (the prompt and what was written before it on its
// line) out of the log; its length. The line is left empty.
int32_t cut_unfinished_line(char* out) {
    SessionLog& g = session_log;
    if (last_line_complete()) return 0;
    const int32_t n = g.last_length;
    const int32_t kept = n < INPUT_BUFFER_BYTES ? n : INPUT_BUFFER_BYTES;
    for (int32_t i = 0; i < kept; ++i) out[i] = log_byte(g.last_line + i);
    g.last_length = 0;
    return n;
}

// Removes the emptied last line, so the line before it is the last one again. When it is the only
// line there is none before it: it stays, empty, and keeps its number.
void remove_empty_last_line() {
    SessionLog& g = session_log;
    if (g.last_length != 0 || g.last_line == g.first_line) return;
    const int32_t removed = g.last_line;
    const int32_t previous = find_previous_line(removed);
    g.last_line = previous;
    g.last_length = log_wrap(removed - previous + g.size);
    --g.last_number;
    if (log_window.window_top == removed) {
        log_window.window_top = previous;
        log_window.window_top_row = 0;
    }
}

void refuse(SessionRequest* r) {
    end_editing();
    r->status = REQUEST_REFUSED;
}

}  // namespace

void input_attach(char* buffer) {
    input.text = buffer;
    input_clear();
}

void input_clear() {
    end_editing();
}

void dispatch_session_command(uint8_t code) {
    if (code <= LAST_SESSION_COMMAND && SESSION_COMMANDS[code]) SESSION_COMMANDS[code]();
}

void edit_input_line(SessionRequest* r) {
    r->status = REQUEST_EDITING;
    const int64_t greatest = r->length;
    char moved[INPUT_BUFFER_BYTES];
    const int32_t n = cut_unfinished_line(moved);
    const int32_t back = session_log.back_count < n ? session_log.back_count : n;
    session_log.back_count = 0;
    if (n + 1 >= greatest) return refuse(r);
    line_editing = true;
    input.input_limit = int32_t(greatest < INPUT_BUFFER_BYTES ? greatest : INPUT_BUFFER_BYTES);
    if (n >= input.input_limit - input.input_end) return refuse(r);
    input.input_cursor = 0;
    insert_text(moved, n);
    input.input_cursor = n - back;
    std::memcpy(input.moved, moved, size_t(n));
    input.moved_length = n;
    remove_empty_last_line();
    request_redraw(REDRAW_INPUT);
    refresh_screen();
    while (r->status == REQUEST_EDITING) {
        handle_key(read_key());
        refresh_screen();
    }
    hide_cursor();
}
