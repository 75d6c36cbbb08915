// The full-screen text editor driven on the headless model of the PC: keys go into the key
// buffer, the screen is read back from text memory, the text from the editor's buffer (a buffer
// of exactly the editor's size, so that the sanitizers see any write past it).
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "headless_session.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "platform/keyboard.h"
#include "platform/pcscreen.h"
#include "session/editor.h"
#include "session/interface.h"
#include "session/keys.h"
#include "session/lineedit.h"
#include "session/screen.h"
#include "session/settings.h"
#include "session/status.h"
#include "session/window.h"

namespace {

using namespace headless;

constexpr uint8_t PLAIN = 0x17, MARKED = 0x71, STATUS = 0x70;
constexpr char LEFT_MARK = char(0xDD), RIGHT_MARK = char(0xDE);
constexpr const char* TEMPLATE =
    "INS 000      CTRL+C F1-help 2-sw 3-undo 5-line 6-block 7-copy 8-move 10-exit";

// Feeds keys to an open editor as its key loop does, until they are used up.
void press(std::initializer_list<uint16_t> list) {
    for (uint16_t k : list) keyboard_push_key(k);
    while (editor_active && bios_key_waiting()) {
        const uint16_t key = read_key();
        if (editor_screen_shown) {
            dispatch_editor_key(key);
        } else {
            dispatch_session_screen_key(key);
        }
    }
}

void open(const std::string& text) {
    std::memcpy(editor_buffer, text.data(), text.size());
    editor_open(editor_buffer, SESSION_EDITOR_BYTES, int32_t(text.size()));
}

// The text as it stands, through the gap.
std::string current_text() {
    const EditorText& t = editor_text;
    if (!t.gap_open) return std::string(t.buffer, size_t(t.text_end));
    return std::string(t.buffer, size_t(t.gap_start)) +
           std::string(t.buffer + t.gap_end, size_t(t.capacity - t.gap_end));
}

// A screen row, character 0 shown as a blank, trailing blanks dropped.
uint8_t attr_at(int row, int column) { return text_memory[(row * 80 + column) * 2 + 1]; }
uint8_t char_at(int row, int column) { return text_memory[(row * 80 + column) * 2]; }

std::string status_row() { return row_text(session_screen.rows - 1); }

std::string lines(int count, const char* stem = "line") {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::string(stem) + std::to_string(i) + "\n";
    return s;
}

int starved_reads = 0;

// Keys ran out: F10 and F2 by turns leave the editor from whichever screen is shown.
void keys_ran_out() { keyboard_push_key(++starved_reads % 2 ? F10 : F2); }

class Editor : public testing::Test {
protected:
    void SetUp() override {
        start();
        starved_reads = 0;
        keyboard_starved_hook = keys_ran_out;
    }
    void TearDown() override {
        EXPECT_EQ(starved_reads, 0) << "the keys ran out before the editor was left";
        keyboard_starved_hook = nullptr;
        keyboard_wait_hook = nullptr;
        keyboard_clear();
        editor_active = editor_screen_shown = false;
        error_number = 0;
        edition = &EDITION_VELL;
    }
    void leave() {
        press({F10});
        EXPECT_FALSE(editor_active);
    }
};

// --- the screen ---

TEST_F(Editor, ScreenOfATextAndTheStatusLine) {
    open("ab\ncd");
    EXPECT_TRUE(editor_active && editor_screen_shown);
    EXPECT_EQ(row_text(0), "ab");
    EXPECT_EQ(row_text(1), "cd");
    EXPECT_EQ(status_row(), TEMPLATE);
    EXPECT_EQ(session_screen.rows, 25);
    // Cells after a line's end and rows after the last line hold character 0.
    EXPECT_EQ(char_at(0, 2), 0);
    EXPECT_EQ(char_at(5, 0), 0);
    EXPECT_EQ(attr_at(0, 0), PLAIN);
    EXPECT_EQ(attr_at(5, 79), PLAIN);
    for (int c = 0; c < 80; ++c) EXPECT_EQ(attr_at(24, c), STATUS) << c;
    int row, column;
    video_get_cursor(&row, &column);
    EXPECT_EQ(row * 100 + column, 0);
    press({DOWN, RIGHT, INS});
    EXPECT_EQ(status_row().substr(0, 8), "REP 001 ");
    video_get_cursor(&row, &column);
    EXPECT_EQ(row * 100 + column, 101);
    leave();
    EXPECT_EQ(current_text(), "ab\ncd");
    // Line numbers of 1000 or more show their last three digits.
    open(std::string(1100, '\n'));
    for (int i = 0; i < 44; ++i) press({PGDN});
    EXPECT_EQ(editor.top_line_number + editor.cursor_row, 1055);
    EXPECT_EQ(status_row().substr(4, 3), "055");
    leave();
}

TEST_F(Editor, CutMarks) {
    // A line of exactly 80 characters shows 79 of them and the right mark.
    open(std::string(80, 'a') + "\nb");
    EXPECT_EQ(row_text(0), std::string(79, 'a') + RIGHT_MARK);
    press({END});
    EXPECT_EQ(editor.hoffset, 1);
    EXPECT_EQ(editor.cursor_column, 79);
    EXPECT_EQ(row_text(0), LEFT_MARK + std::string(78, 'a'));
    // A line no longer than the offset shows nothing, not even the left mark.
    EXPECT_EQ(row_text(1), "");
    leave();

    // Typing at the right edge of a long line shifts every row; the left mark stands in column 0.
    open(std::string(100, 'b') + "\nshort\n" + std::string(100, 'c'));
    press({END, HOME});
    for (int i = 0; i < 78; ++i) press({RIGHT});
    EXPECT_EQ(editor.cursor_column, 78);
    EXPECT_EQ(editor.hoffset, 0);
    press({'x'});
    EXPECT_EQ(editor.cursor_column, 78);
    EXPECT_EQ(editor.hoffset, 1);
    EXPECT_EQ(row_text(0), LEFT_MARK + std::string(76, 'b') + "xb" + RIGHT_MARK);
    EXPECT_EQ(row_text(1), LEFT_MARK + std::string("ort"));
    EXPECT_EQ(row_text(2), LEFT_MARK + std::string(78, 'c') + RIGHT_MARK);
    leave();
}

// keys, then a key repeated
std::vector<uint16_t> with(std::vector<uint16_t> keys, int times, uint16_t key) {
    keys.insert(keys.end(), size_t(times), key);
    return keys;
}

struct MoveCase {
    const char* what;
    std::string text;
    std::vector<uint16_t> keys;
    int32_t row, column, hoffset, top_line_number;
};

TEST_F(Editor, CursorMovement) {
    const std::string long_line(100, 'a');
    const MoveCase cases[] = {
        {"Right past a line's end", "ab\ncd", {RIGHT, RIGHT, RIGHT}, 1, 0, 0, 0},
        {"Right at the end of the text", "ab", {RIGHT, RIGHT, RIGHT, RIGHT}, 0, 2, 0, 0},
        {"Right onto the right mark", long_line, std::vector<uint16_t>(79, RIGHT), 0, 78, 1, 0},
        {"Left at column 0", "abc\nd", {DOWN, LEFT}, 0, 3, 0, 0},
        {"Left at the start", "abc", {LEFT}, 0, 0, 0, 0},
        {"Left to a long line's end", long_line + "\nb", {DOWN, LEFT}, 0, 79, 21, 0},
        {"Left at column 1 shifts back", long_line, with({END}, 79, LEFT), 0, 1, 20, 0},
        {"Down onto a shorter line", "abcdef\nab", {END, DOWN}, 1, 2, 0, 0},
        {"Down not below the last line", "a\nb", {DOWN, DOWN, DOWN}, 1, 0, 0, 0},
        {"Down scrolls at the last row", lines(30), std::vector<uint16_t>(25, DOWN), 23, 0, 0, 2},
        {"Up at the first line", "ab\ncd", {UP}, 0, 0, 0, 0},
        {"Up onto a line shorter than the offset", "ab\n" + std::string(200, 'z'), {DOWN, END, UP}, 0, 2, 0, 0},
        {"Home", long_line, {END, HOME}, 0, 0, 0, 0},
        {"End of a long line", std::string(200, 'q'), {END}, 0, 79, 121, 0},
        {"PgDn to the last row shown", lines(60), {PGDN}, 23, 0, 0, 0},
        {"PgDn a page", lines(60), {PGDN, PGDN}, 23, 0, 0, 24},
        {"PgDn stops at the end", lines(30), {PGDN, PGDN}, 6, 0, 0, 24},
        {"PgDn with the end visible", "a\nb\nc", {PGDN, PGDN}, 2, 0, 0, 0},
        {"PgUp to the top row", lines(60), {PGDN, PGDN, PGUP}, 0, 0, 0, 24},
        {"PgUp a page", lines(60), {PGDN, PGDN, PGDN, PGUP, PGUP}, 0, 0, 0, 24},
        {"PgUp at the start", lines(60), {PGDN, PGDN, PGUP, PGUP, PGUP}, 0, 0, 0, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.text);
        for (uint16_t k : c.keys) press({k});
        EXPECT_EQ(editor.cursor_row, c.row);
        EXPECT_EQ(editor.cursor_column, c.column);
        EXPECT_EQ(editor.hoffset, c.hoffset);
        EXPECT_EQ(editor.top_line_number, c.top_line_number);
        leave();
        EXPECT_EQ(current_text(), c.text);
    }
    // The down case onto the right mark: the cursor takes the cell before it.
    open(std::string(79, 'x') + "\n" + long_line);
    press({END, DOWN});
    EXPECT_EQ(editor.cursor_column, 78);
    leave();
}

struct EditCase {
    const char* what;
    std::string text;
    std::vector<uint16_t> keys;
    std::string result;
};

TEST_F(Editor, EditingKeys) {
    const EditCase cases[] = {
        {"typing inserts", "abc", {RIGHT, 'X', 'Y'}, "aXYbc"},
        {"replace mode overwrites", "abc", {INS, 'X', 'Y'}, "XYc"},
        {"replace mode at a line's end inserts", "ab\ncd", {END, INS, 'X', 'Y'}, "abXY\ncd"},
        {"Enter splits the line", "abcd", {RIGHT, RIGHT, ENTER, 'x'}, "ab\nxcd"},
        {"Enter inserts in replace mode", "abcd", {INS, RIGHT, ENTER}, "a\nbcd"},
        {"Backspace", "abcd", {END, BKSP, BKSP}, "ab"},
        {"Backspace at a line's start joins", "ab\ncd", {DOWN, BKSP, 'x'}, "abxcd"},
        {"Backspace at the start", "ab", {BKSP}, "ab"},
        {"Del", "abcd", {RIGHT, DEL}, "acd"},
        {"Del at a line's end joins", "ab\ncd", {END, DEL}, "abcd"},
        {"Del at the end of the text", "ab", {END, DEL}, "ab"},
        {"Ctrl+Backspace to the line feed", "abcdef\ngh", {RIGHT, RIGHT, CTRL_BKSP}, "ab\ngh"},
        {"keys without a command", "ab", {ESC, TAB, F4, CTRL_RIGHT, 'x'}, "xab"},
        {"an empty text", "", {'h', 'i', ENTER}, "hi\n"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.text);
        for (uint16_t k : c.keys) press({k});
        leave();
        EXPECT_EQ(current_text(), c.result);
    }
    // Backspace at a line's start leaves the cursor at the join.
    open("ab\ncd");
    press({DOWN, BKSP});
    EXPECT_EQ(editor.cursor_row * 100 + editor.cursor_column, 2);
    EXPECT_EQ(row_text(0), "abcd");
    EXPECT_EQ(row_text(1), "");
    leave();
}

TEST_F(Editor, UndoBringsBackWhatWasDeleted) {
    const EditCase cases[] = {
        {"three Backspaces and two Dels", "abcdefgh", {END, LEFT, LEFT, LEFT, BKSP, BKSP, BKSP, DEL, DEL, F3}, "abcdefgh"},
        {"typed characters stay", "abcd", {END, BKSP, BKSP, 'x', 'y', F3}, "abxycd"},
        {"Ctrl+Backspace", "abcdef\ng", {RIGHT, CTRL_BKSP, F3}, "abcdef\ng"},
        {"replaced characters", "abcd", {INS, 'x', 'y', F3}, "xyabcd"},
        {"after a cursor movement nothing", "abcd", {END, BKSP, LEFT, F3}, "abc"},
        {"after Ins nothing", "abcd", {END, BKSP, INS, F3}, "abc"},
        {"without a deletion nothing", "abcd", {F3, 'x', F3}, "xabcd"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.text);
        for (uint16_t k : c.keys) press({k});
        leave();
        EXPECT_EQ(current_text(), c.result);
    }
}

// The undo store is never overwritten and never makes the text longer than the buffer: typing
// that needs its room gives it up.
TEST_F(Editor, UndoStoreAndFullBuffer) {
    struct Case {
        int32_t length, backspaces, typed;
        std::string tail;   // the end of the text after F3
    } cases[] = {
        {11990, 20, 30, std::string(30, 'x')},            // the undo bytes give way
        {11990, 5, 3, "xxx" + std::string(5, 'a')},       // they fit: F3 brings them back
        {11995, 10, 20, std::string(15, 'x')},            // 15 fit, 5 are FULL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(size_t(c.length), 'a');
        std::memcpy(editor_buffer, text.data(), text.size());
        keyboard_push_key(END);
        for (int i = 0; i < c.backspaces; ++i) keyboard_push_key(BKSP);
        for (int i = 0; i < c.typed; ++i) keyboard_push_key('x');
        keyboard_push_key(F3);
        keyboard_push_key(F10);
        const int32_t n = run_editor(editor_buffer, SESSION_EDITOR_BYTES, c.length);
        ASSERT_LE(n, SESSION_EDITOR_BYTES);
        const std::string result(editor_buffer, size_t(n));
        EXPECT_EQ(result.substr(result.size() - c.tail.size()), c.tail);
        EXPECT_EQ(result.find_first_not_of('a'), size_t(c.length - c.backspaces));
        if (c.length - c.backspaces + c.typed >= SESSION_EDITOR_BYTES) {
            EXPECT_EQ(n, SESSION_EDITOR_BYTES);
        }
    }
}

TEST_F(Editor, FullTextTakesNoMoreCharacters) {
    open(std::string(SESSION_EDITOR_BYTES, 'a'));
    press({'x'});
    EXPECT_EQ(status_row().substr(8, 4), "FULL");
    press({LEFT});
    EXPECT_EQ(status_row(), TEMPLATE);
    press({ENTER});
    EXPECT_EQ(status_row().substr(8, 4), "FULL");
    EXPECT_EQ(editor_text_length(), SESSION_EDITOR_BYTES);
    press({DEL, 'y', END, BKSP, BKSP});
    EXPECT_EQ(status_row(), TEMPLATE);
    leave();
    EXPECT_EQ(current_text(), "y" + std::string(SESSION_EDITOR_BYTES - 3, 'a'));
}

// --- the block ---

TEST_F(Editor, BlockMarking) {
    open("abcdef");
    press({RIGHT, F6});
    EXPECT_EQ(status_row().substr(13, 7), "BLOCK  ");
    EXPECT_EQ(attr_at(0, 1), MARKED);
    EXPECT_EQ(attr_at(0, 2), PLAIN);
    // Typing and Enter do nothing while a block is started; Del does nothing before it is complete.
    press({'x', ENTER, BKSP, DEL, CTRL_BKSP});
    EXPECT_EQ(current_text(), "abcdef");
    press({RIGHT, RIGHT, F6});
    EXPECT_EQ(editor.block_start * 10 + editor.block_end, 14);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(attr_at(0, c), c >= 1 && c <= 3 ? MARKED : PLAIN) << c;
    press({F6});
    EXPECT_FALSE(editor.block_started);
    EXPECT_EQ(attr_at(0, 1), PLAIN);
    EXPECT_EQ(status_row(), TEMPLATE);
    // With the cursor before the block's start, the start moves to it.
    press({RIGHT, RIGHT, F6, LEFT, LEFT, F6});
    EXPECT_EQ(editor.block_start * 10 + editor.block_end, 36);
    press({F6});
    // A block begun at the end of the text is empty once it is complete, and cleared.
    press({END, F6, F6});
    EXPECT_FALSE(editor.block_started);
    leave();
    // F5 takes the line with its line feed; on the empty last line there is nothing to take.
    open("ab\n");
    press({RIGHT, F5});
    EXPECT_EQ(editor.block_start * 10 + editor.block_end, 3);
    EXPECT_TRUE(editor.block_complete);
    press({DOWN, F5});
    EXPECT_FALSE(editor.block_started);
    leave();
}

TEST_F(Editor, CopyAndMoveTheBlock) {
    const EditCase cases[] = {
        {"F7 copies the line before it", "one\ntwo\n", {DOWN, F5, UP, F7}, "two\none\ntwo\n"},
        {"F8 moves the line before it", "one\ntwo\n", {DOWN, F5, UP, F8}, "two\none\n"},
        {"F8 moves the line after it", "one\ntwo\n", {F5, DOWN, DOWN, F8}, "two\none\n"},
        {"F8 at the block's end", "abcdef", {RIGHT, F6, RIGHT, F6, RIGHT, F8}, "abcdef"},
        {"F8 with the cursor inside does nothing", "abcdef", {RIGHT, F6, RIGHT, RIGHT, RIGHT, F6, LEFT, F8}, "abcdef"},
        {"F7 and F8 need a complete block", "abcdef", {F6, RIGHT, RIGHT, F7, F8}, "abcdef"},
        {"Del deletes the block", "abcdef", {RIGHT, F6, RIGHT, RIGHT, RIGHT, F6, LEFT, DEL}, "af"},
        {"and F3 brings it back", "abcdef", {RIGHT, F6, RIGHT, RIGHT, RIGHT, F6, LEFT, DEL, F3}, "abcdef"},
        {"Del outside the block does nothing", "abcdef", {RIGHT, F6, RIGHT, F6, END, LEFT, DEL}, "abcdef"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.text);
        for (uint16_t k : c.keys) press({k});
        leave();
        EXPECT_EQ(current_text(), c.result);
    }
    // F7 keeps the block marked at its new place; F8 clears it and keeps the cursor on the copy.
    open("one\ntwo\n");
    press({DOWN, F5, UP, F7});
    EXPECT_EQ(editor.block_start * 100 + editor.block_end, 812);
    EXPECT_EQ(attr_at(1, 0), PLAIN);
    EXPECT_EQ(attr_at(2, 0), MARKED);
    leave();
    open("one\ntwo\nthree\n");
    press({F5, DOWN, DOWN, F8});
    EXPECT_EQ(current_text(), "two\none\nthree\n");
    EXPECT_EQ(editor.cursor_row * 100 + editor.cursor_column, 100);
    EXPECT_FALSE(editor.block_started);
    leave();
    // A block moved from above the window: the top line and its number follow.
    open(lines(40));
    press({F5, PGDN, PGDN, F8});
    EXPECT_EQ(current_text().substr(0, 6), "line1\n");
    EXPECT_EQ(editor.top_line_number, 23);
    EXPECT_EQ(row_text(0), "line24");
    EXPECT_EQ(row_text(editor.cursor_row), "line0");
    EXPECT_EQ(editor.cursor_row, 16);
    EXPECT_EQ(status_row().substr(4, 3), "039");
    leave();
    // No room for the block and one more: FULL.
    open(std::string(SESSION_EDITOR_BYTES - 2, 'a'));
    press({F6, RIGHT, F6, HOME, F7});
    EXPECT_EQ(status_row().substr(8, 4), "FULL");
    EXPECT_EQ(editor_text_length(), SESSION_EDITOR_BYTES - 2);
    leave();
}

// --- the session screen, help, and the way out ---

TEST_F(Editor, CollectingLogLinesFromTheSessionScreen) {
    session_write(SESSION_OUTPUT, 19, "first\nsecond\nthird\n");
    open("x\n");
    press({F2});
    EXPECT_FALSE(editor_screen_shown);
    EXPECT_EQ(row_text(0), "INS RUNNING 0000      F1-HELP F2-RETURN TO EDIT SCREEN");
    EXPECT_EQ(row_text(1), "first");
    // Characters are ignored; Up and Down move the line cursor; Ctrl+Enter collects.
    press({'q', UP, UP, CTRL_ENTER, UP, CTRL_ENTER, UP, CTRL_ENTER, ENTER});
    EXPECT_EQ(current_text(), "x\nthird\nsecond\nfirst\n");
    press({F2});
    EXPECT_TRUE(editor_screen_shown);
    EXPECT_EQ(row_text(0), "x");
    EXPECT_EQ(attr_at(1, 0), MARKED);
    EXPECT_EQ(status_row().substr(13, 7), "BLOCK  ");
    press({F8});
    leave();
    EXPECT_EQ(current_text(), "third\nsecond\nfirst\nx\n");
    EXPECT_EQ(row_text(0), "INS RUNNING 0000      F1-HELP");
}

TEST_F(Editor, CollectingNeedsRoom) {
    session_write(SESSION_OUTPUT, 6, "first\n");
    open(std::string(SESSION_EDITOR_BYTES - 5, 'a'));
    press({F2, UP, UP, CTRL_ENTER, F2});
    EXPECT_EQ(status_row().substr(8, 4), "FULL");
    EXPECT_FALSE(editor.block_started);
    EXPECT_EQ(editor_text_length(), SESSION_EDITOR_BYTES - 5);
    leave();
}

TEST_F(Editor, CtrlCAbandonsFromEveryScreen) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
    } cases[] = {
        {"on the editor's screen", {'z', CTRL_C}},
        {"on the session screen, then F10", {'z', F2, CTRL_C, F2, F10}},
        {"on a help page, then F10", {'z', F1, CTRL_C, F10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(editor_buffer, "abc", 3);
        for (uint16_t k : c.keys) keyboard_push_key(k);
        const int32_t r = session_edit_text(3);
        EXPECT_LT(r, 0);
        EXPECT_EQ(r & 0x7FFFFFFF, 4);
        EXPECT_FALSE(editor_active);
    }
    std::memcpy(editor_buffer, "abc", 3);
    keyboard_push_key(F10);
    EXPECT_EQ(session_edit_text(3), 3);
}

std::string top_row_at_key, bottom_row_at_key;

TEST_F(Editor, HelpFromTheEditor) {
    open("text");
    keyboard_wait_hook = [] {
        top_row_at_key = row_text(0);
        bottom_row_at_key = status_row();
    };
    press({F1, ESC});
    // A help page (or the page that says there is none) covers the whole screen.
    EXPECT_NE(top_row_at_key, "text");
    EXPECT_NE(bottom_row_at_key, TEMPLATE);
    EXPECT_TRUE(editor_active && editor_screen_shown);
    EXPECT_EQ(row_text(0), "text");
    EXPECT_EQ(status_row(), TEMPLATE);
    leave();
}

TEST_F(Editor, FiftyRows) {
    start(50);
    session_screen.small_font = true;
    set_screen_lines();
    ASSERT_EQ(session_screen.rows, 50);
    // The editor starts in 25 lines; its own Ctrl+F1 gives it 50.
    open(lines(40));
    EXPECT_EQ(session_screen.rows, 25);
    EXPECT_EQ(status_row(), TEMPLATE);
    press({CTRL_F1});
    EXPECT_EQ(session_screen.rows, 50);
    EXPECT_EQ(row_text(39), "line39");
    EXPECT_EQ(status_row(), TEMPLATE);
    for (int i = 0; i < 30; ++i) press({DOWN});
    EXPECT_EQ(status_row().substr(4, 3), "030");
    // Back to 25 with the cursor below them: it goes to the top-left cell.
    press({CTRL_F1});
    EXPECT_EQ(session_screen.rows, 25);
    EXPECT_EQ(editor.cursor_row * 100 + editor.cursor_column, 0);
    // Each screen keeps its own line count.
    press({CTRL_F1, F2});
    EXPECT_EQ(session_screen.rows, 50);
    press({CTRL_F1});
    EXPECT_EQ(session_screen.rows, 25);
    press({F2});
    EXPECT_EQ(session_screen.rows, 50);
    leave();
    EXPECT_EQ(session_screen.rows, 25);
}

TEST_F(Editor, NoFiftyRowsWithoutTheDisplayForThem) {
    open("abc");
    press({CTRL_F1});
    EXPECT_EQ(session_screen.rows, 25);
    EXPECT_EQ(row_text(0), "abc");
    leave();
}

// --- the verb ---

Array* literal(const std::string& s) { return make_literal_list(int64_t(s.size()), s.data()); }

TEST_F(Editor, EditVerb) {
    const TempMark mark;
    session_manager_active = 0;
    EXPECT_EQ(edit_text_fullscreen(literal("abc"), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    session_manager_active = 1;
    char* kept = editor_text_buffer;
    editor_text_buffer = editor_buffer;
    const int32_t table_shape[2] = {2, 2};
    Array* table = alloc_array(T_LITERAL, 4, 2, table_shape);
    std::memcpy(atoms<char>(table), "abcd", 4);
    Array* numbers = make_integer_pair(1, 2);
    struct Case {
        Array* y;
        ErrorNumber error;
    } errors[] = {
        {table, ERR_RANK},
        {numbers, ERR_DOMAIN},
        {literal(std::string(SESSION_EDITOR_BYTES + 1, 'a')), ERR_LIMIT},
    };
    for (const Case& c : errors) {
        EXPECT_EQ(edit_text_fullscreen(c.y, nullptr), nullptr);
        EXPECT_EQ(error_number, c.error);
        error_number = 0;
    }
    // An empty list of any type opens an empty editor.
    type("hi");
    keyboard_push_key(F10);
    Array* z = edit_text_fullscreen(alloc_array(T_INTEGER, 0, 1, nullptr), nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, uint32_t(T_LITERAL));
    EXPECT_EQ(std::string(atoms<char>(z), size_t(z->atom_count)), "hi");
    // A scalar is a text of one character; Ctrl+C gives the argument back unchanged.
    Array* y = make_literal_scalar('s');
    type("more");
    keyboard_push_key(CTRL_C);
    EXPECT_EQ(edit_text_fullscreen(y, nullptr), y);
    keyboard_push_key(F10);
    z = edit_text_fullscreen(literal(std::string(SESSION_EDITOR_BYTES, 'a')), nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->atom_count, SESSION_EDITOR_BYTES);
    editor_text_buffer = kept;
    session_manager_active = 0;
    free_temps_to(mark.at);
}

TEST_F(Editor, OlderEditionSizesTheBufferForEachEdit) {
    const TempMark mark;
    edition = &EDITION_VELL16;
    session_manager_active = 1;
    // Room for the text and 4000 more: no 12000 limit.
    keyboard_push_key(END);
    type("xyz");
    keyboard_push_key(F10);
    Array* z = edit_text_fullscreen(literal(std::string(13000, 'a')), nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->atom_count, 13003);
    EXPECT_EQ(edit_text_fullscreen(literal(std::string(OLDER_EDITOR_MAX + 1, 'a')), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_LIMIT);
    error_number = 0;
    // The status line has no line number; FULL and BLOCK stand four columns further left.
    keyboard_wait_hook = [] {
        if (!editor_screen_shown) return;
        static const std::string older =
            "INS      CTRL+C F1-help 2-sw 3-undo 5-line 6-block 7-copy 8-move 10-exit";
        const std::string s = status_row();
        if (editor.full) {
            EXPECT_EQ(s, "INS FULL CTRL+C F1-help 2-sw 3-undo 5-line 6-block 7-copy 8-move 10-exit");
        } else if (editor.block_started) {
            EXPECT_EQ(s.substr(9, 7), "BLOCK  ");
        } else {
            EXPECT_EQ(s, older);
        }
    };
    keyboard_push_key(DOWN);
    keyboard_push_key('x');   // the buffer is full: FULL
    keyboard_push_key(F6);
    keyboard_push_key(F2);
    keyboard_push_key(F2);
    keyboard_push_key(F10);
    z = edit_text_fullscreen(literal(std::string(OLDER_EDITOR_MAX, 'b')), nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->atom_count, OLDER_EDITOR_MAX);
    keyboard_wait_hook = nullptr;
    session_manager_active = 0;
    free_temps_to(mark.at);
}

// The older level hides the cursor by its shape on the session screen shown from the editor.
TEST_F(Editor, OlderEditionSessionScreen) {
    edition = &EDITION_VELL16;
    open("abc");
    press({RIGHT});
    int row, column;
    video_get_cursor(&row, &column);
    EXPECT_EQ(row * 100 + column, 1);
    EXPECT_EQ(video_cursor_shape(), 0x0607);
    press({F2});
    EXPECT_EQ(row_text(0), "INS RUNNING 0000      F1-HELP ^F2-RETURN TO EDIT SCREEN");
    EXPECT_EQ(video_cursor_shape(), 0x2000);
    press({F2});
    EXPECT_EQ(video_cursor_shape(), 0x0607);
    leave();
    EXPECT_EQ(video_cursor_shape(), 0x2000);
}

}  // namespace
