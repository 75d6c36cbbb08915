// The full-screen session driven on the headless model of the PC: keys go into the key buffer,
// the screen is read back from text memory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "headless_session.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/lineio.h"
#include "core/tempstack.h"
#include "platform/breaks.h"
#include "platform/keyboard.h"
#include "platform/pcscreen.h"
#include "session/interface.h"
#include "session/keys.h"
#include "session/lineedit.h"
#include "session/logring.h"
#include "session/screen.h"
#include "session/status.h"
#include "session/settings.h"
#include "session/window.h"

namespace {

using namespace headless;

// The length is passed beside the pointer, so text holding zero bytes reaches the writer whole.
// Inside this namespace the name hides the system call, which is why the help fixture spells that
// one ::write.
void write(const std::string& text) { session_write(SESSION_OUTPUT, text.size(), text.data()); }
void prompt(const std::string& text) { session_write(SESSION_PROMPT, text.size(), text.data()); }

// Writes the prompt and edits one line with the keys already queued.
std::string read_line(const std::string& shown = "   ") {
    // The prompt has to be in the log first, since the editor takes the log's last line as the
    // start of the line it edits. The keys must be queued before the call: nothing is added to the
    // key buffer while the line is read.
    prompt(shown);
    char line[INPUT_LINE_MAX + 1];
    session_read_line(INPUT_LINE_MAX, line);
    return line;
}

// Copies a line out byte by byte because the log is a ring: a line may run past the end of the
// buffer and go on at its start. The index is not reduced here; log_byte gets it as it is.
std::string line_text(int32_t start) {
    std::string s(size_t(line_length(start)), ' ');
    for (size_t i = 0; i < s.size(); ++i) s[i] = log_byte(start + int32_t(i));
    return s;
}

std::string last_line() { return line_text(session_log.last_line); }

// Every line of the log, each followed by "|".
std::string log_lines() {
    std::string all;
    // The loop has no end condition of its own; the test for the last line comes after that line
    // is added. A log of one line therefore gives one entry, and an empty last line still shows,
    // as in "done||".
    for (int32_t line = session_log.first_line;; line = next_line(find_line_end(line))) {
        all += line_text(line) + "|";
        if (line == session_log.last_line) return all;
    }
}

// The ring's invariants.
void expect_sound_log() {
    const SessionLog& g = session_log;
    ASSERT_GE(g.first_line, 0);
    ASSERT_LT(g.first_line, g.size);
    ASSERT_LT(g.last_line, g.size);
    // Adding the size keeps the sum from going negative when the last line lies before the first
    // in the buffer. With a size of 100, a first line at 90 and a last line of 10 bytes at 5, this
    // gives (5 + 10 - 90 + 100) % 100 = 25 bytes.
    const int32_t used = (g.last_line + g.last_length - g.first_line + g.size) % g.size;
    EXPECT_LT(used, g.size);
    EXPECT_LE(g.back_count, g.last_length);
    int32_t lines = 0;
    for (int32_t line = g.first_line; line != g.last_line; line = next_line(find_line_end(line))) {
        // Every line but the last must end in a line feed; the last may still be open, so the loop
        // stops before it.
        ASSERT_EQ(log_byte(find_line_end(line)), '\n');
        // A finished line takes at least its line feed, so there are fewer lines than bytes. The
        // bound also ends the walk if the links between lines form a loop that misses the last
        // line.
        ASSERT_LT(++lines, g.size);
    }
    // Line numbers run without gaps, so the finished lines counted in the walk are exactly the
    // distance between the first and last numbers.
    EXPECT_EQ(g.first_number + lines, g.last_number);
}

// The screen as it stood at each key read.
std::vector<std::string> screens;

// Runs as the keyboard wait hook, before the key it waits for has acted. screens[0] thus shows the
// state before the first key and screens[n] the effect of the first n keys; the final ENTER has a
// snapshot before it but none after.
void snap() { screens.emplace_back(reinterpret_cast<const char*>(text_memory), TEXT_MEMORY_BYTES);}

// Each cell of text memory is two bytes, the character and then its attribute, so row 1 starts at
// byte 160. Trailing blanks are cut, which makes a blank row compare equal to "". Row 0 is the
// status line.
std::string row_of(const std::string& screen, int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += screen[size_t((row * 80 + c) * 2)];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The attribute holds the background in its high four bits and the foreground in its low four:
// 0x17 is background 1, foreground 7, and 0x71 is the same pair exchanged.
uint8_t attr_of(const std::string& screen, int row, int column) {
    return uint8_t(screen[size_t((row * 80 + column) * 2 + 1)]);
}

Array* empty_list() { return alloc_array(T_BOOLEAN, 0, 1, nullptr); }

// Gives each test a fresh session and an empty list of snapshots. The hook, the key buffer and the
// error number are globals that outlast a test, so they are cleared afterwards; a key left over
// would otherwise be typed into the next test's line.
class Session : public testing::Test {
protected:
    void SetUp() override {
        start();
        screens.clear();
        keyboard_wait_hook = snap;
    }
    void TearDown() override {
        keyboard_wait_hook = nullptr;
        keyboard_clear();
        error_number = 0;
    }
};

// --- the log writer and the ring ---

TEST_F(Session, WriterControlCharacters) {
    // Backspace and carriage return only move the write position; the text that follows
    // overwrites. In "abcd\b\b\bZ" the position goes from 4 back to 1, so Z replaces b and "cd"
    // stays. Ten backspaces after "ab" stop at the start of the line. Zero bytes are dropped, and
    // the explicit length of 6 keeps them from ending the test string early.
    struct Case {
        std::string text, last;
    } cases[] = {
        {"abc\rXY", "XYc"},
        {"abcd\b\b\bZ", "aZcd"},
        {"ab\b\b\b\b\b\b\b\b\b\bZ", "Zb"},
        {"ab\n\rXYZ", "XYZ"},
        {std::string("a\0b\0\0c", 6), "abc"},
        {"abc\r\n", "abc"},
        {"ab\rX\nY", "Y"},
    };
    for (const Case& c : cases) {
        start();
        write(c.text);
        EXPECT_EQ(last_line(), c.last) << c.text;
        expect_sound_log();
    }
    start();
    write("ab\n\rXYZ");
    // A line feed finishes the line but leaves it the last one until more text comes. Here the
    // carriage return goes back into the finished "ab", so XYZ overwrites it and the log still has
    // one line, open again.
    EXPECT_FALSE(last_line_complete());
    EXPECT_EQ(log_lines(), "XYZ|");
}

TEST_F(Session, PromptStartsOrJoinsALine) {
    // A prompt after a finished line starts a new one, while after unfinished output it is
    // appended to the same line.
    write("done\n");
    prompt("   ");
    EXPECT_EQ(log_lines(), "done|   |");
    start();
    write("partial");
    prompt(">");
    EXPECT_EQ(log_lines(), "partial>|");
    start();
    write("done\n");
    // Even an empty prompt starts a line after a line feed, so the last number goes up by one
    // although no character was written.
    prompt("");
    EXPECT_EQ(log_lines(), "done||");
    EXPECT_EQ(session_log.last_number, FIRST_LINE_NUMBER + 1);
}

TEST_F(Session, OverlongAppendIsIgnoredButWritesAreSplit) {
    // One append takes at most 3000 bytes, the piece size of the next test. A longer one is
    // refused whole, not cut, and session_write gets 7000 bytes into a single line by passing them
    // on in pieces.
    log_append(std::string(3001, 'x').data(), 3001);
    EXPECT_EQ(session_log.last_length, 0);
    const std::string long_text(7000, 'y');
    write(long_text);
    EXPECT_EQ(last_line(), long_text);
    expect_sound_log();
}

TEST_F(Session, LastLineThatFillsTheLogStartsItAgain) {
    const std::string piece(3000, 'p');
    for (int i = 0; i < 5; ++i) log_append(piece.data(), 3000);
    EXPECT_EQ(session_log.last_length, 15000);
    const std::string last(2000, 'q');
    // The line holds 15000 bytes and 2000 more do not fit. There is no older line to drop, because
    // the open line is the whole log, so its text is given up and the log starts again with the
    // new piece.
    log_append(last.data(), 2000);
    EXPECT_EQ(log_lines(), last + "|");
    expect_sound_log();
}

TEST_F(Session, OldLinesAreDroppedFirst) {
    int written = 0;
    // Writes until the first number moves, which is the moment the oldest line is dropped. The
    // 2000 further lines then take the ring round past its end.
    while (session_log.first_number == FIRST_LINE_NUMBER) {
        write("line " + std::to_string(written++) + "\n");
    }
    for (int i = 0; i < 2000; ++i) write("line " + std::to_string(written++) + "\n");
    expect_sound_log();
    const int dropped = session_log.first_number - FIRST_LINE_NUMBER;
    EXPECT_EQ(line_text(session_log.first_line), "line " + std::to_string(dropped));
    EXPECT_EQ(line_text(session_log.last_line), "line " + std::to_string(written - 1));
    EXPECT_EQ(line_number_of(session_log.last_line), session_log.last_number);
}

// --- the input line ---

TEST_F(Session, EditingKeys) {
    // The keys of a case run as typed, then, after, ENTER. The three blanks of the prompt belong
    // to the line, so HOME goes in front of them and BKSP can remove them. On entry the blanks
    // from the cursor to the end are dropped, while blanks before the cursor stay: "ab   " gives "
    // ab" after three LEFT keys and "   ab   " without them. That is also why HOME and "x" give
    // just "x".
    struct Case {
        const char* name;
        std::string typed;
        std::initializer_list<uint16_t> then;
        std::string after;
        std::string delivered;
    } cases[] = {
        {"plain", "1+2", {LEFT}, "", "   1+2"},
        {"blanks after the cursor", "ab   ", {LEFT, LEFT, LEFT}, "", "   ab"},
        {"blanks before the cursor", "ab   ", {}, "", "   ab   "},
        {"backspace into the prompt", "", {BKSP}, "x", "  x"},
        {"home before the prompt", "", {HOME}, "x", "x"},
        {"replace in the middle", "abc", {LEFT, LEFT, INS}, "X", "   aXc"},
        {"replace at the end", "abc", {INS}, "de", "   abcde"},
        {"right appends blanks", "a", {RIGHT, RIGHT}, "b", "   a  b"},
        {"del", "abc", {HOME, DEL}, "", "  abc"},
        {"del at the end", "abc", {DEL}, "", "   abc"},
        {"ctrl+backspace", "abcdef", {LEFT, LEFT, LEFT, CTRL_BKSP}, "", "   abc"},
        {"escape removes the prompt", "abc", {ESC}, "x", "x"},
        {"tab is ignored", "a", {TAB}, "b", "   ab"},
        {"left at the start", "", {HOME, LEFT, LEFT}, "z", "z"},
    };
    for (const Case& c : cases) {
        // A new session for each case puts insert mode back; a case with INS would otherwise leave
        // replace mode on for the cases after it.
        start();
        type(c.typed);
        keys(c.then);
        type(c.after);
        keyboard_push_key(ENTER);
        EXPECT_EQ(read_line(), c.delivered) << c.name;
        // The queued keys alone must finish the line, with no read made on an empty key buffer.
        EXPECT_EQ(keyboard_starved_reads, 0) << c.name;
    }
}

TEST_F(Session, ReplaceModeOutlivesTheLine) {
    keys({INS});
    type("a");
    keys({ENTER});
    read_line();
    EXPECT_TRUE(input.replace_mode);
    type("bc");
    keys({HOME});
    type("X");
    keys({ENTER});
    // In replace mode X takes the place of the first prompt blank and leaves two; in insert mode
    // the line would be "X   bc".
    EXPECT_EQ(read_line(), "X  bc");
}

TEST_F(Session, FullLineMustBeShortenedFirst) {
    type(std::string(221, 'a'));
    keys({ENTER});   // 224 characters: no room for the line feed
    keys({BKSP, ENTER});
    EXPECT_EQ(read_line(), "   " + std::string(220, 'a'));
    EXPECT_EQ(keyboard_starved_reads, 0);
    // The prompt leaves room for 221 characters, so the last 9 of the 230 are ignored. BKSP then
    // frees the one place that the line feed needs, and 220 are delivered.
    type(std::string(230, 'b'));
    keys({BKSP, ENTER});
    EXPECT_EQ(read_line(), "   " + std::string(220, 'b'));
}

TEST_F(Session, EnteredLineGoesToTheLogAsShown) {
    write("3\n");
    type("1+2");
    keys({ENTER});
    read_line();
    // Entering puts the edited line where the prompt stood and does not add a second line after
    // it.
    EXPECT_EQ(log_lines(), "3|   1+2|");
    EXPECT_FALSE(line_editing);
    expect_sound_log();
}

// A prompt set by the program is delivered as blanks while it is untouched, but kept in the log.
TEST_F(Session, ProgramPromptIsNotPartOfTheSentence) {
    type("1+2");
    keys({ENTER});
    // The six characters of the untouched prompt arrive as six blanks, so positions in the
    // delivered line match those on the screen.
    EXPECT_EQ(read_line("vell> "), "      1+2");
    EXPECT_EQ(last_line(), "vell> 1+2");
    // Removing the prompt's last blank changes the prompt, and from then on it counts as typed
    // text and is delivered as it stands.
    keys({BKSP});
    type("x");
    keys({ENTER});
    EXPECT_EQ(read_line("vell> "), "vell>x");
    write("no line feed ");
    type("y");
    keys({ENTER});
    // The prompt joins the unfinished output, so everything before the typed text is blanked: 13
    // characters of output and 2 of prompt make 15.
    EXPECT_EQ(read_line("> "), std::string(15, ' ') + "y");
}

TEST_F(Session, CtrlCEntersTheInputInterruptLine) {
    type("half a li");
    keys({CTRL_C});
    // What was typed is thrown away, and a fixed line of o, u and t with backspaces between them
    // is delivered and logged instead, whatever the prompt was.
    EXPECT_EQ(read_line(), std::string("o\bu\bt"));
    EXPECT_EQ(last_line(), std::string("o\bu\bt"));
    keys({CTRL_C});
    EXPECT_EQ(read_line("o"), std::string("o\bu\bt"));
    // Ctrl+C while no line is edited is no key at all.
    keyboard_push_key(CTRL_C);
    keyboard_push_key('k');
    EXPECT_EQ(read_key(), 'k');
}

TEST_F(Session, LogLineBroughtBackWithTheLineCursor) {
    type("x=. 5");
    keys({ENTER});
    read_line();
    write("done\n");
    // Up from the status row passes the input rows and lands on the last log line, then one more.
    keys({UP, UP, CTRL_ENTER});
    type(" 1");
    keys({ENTER});
    EXPECT_EQ(read_line(), "   x=. 5 1");
    // The cursor stayed on its row: up through the status row, then the last three lines.
    keys({UP, UP, UP, UP, CTRL_ENTER, ENTER});
    // The cursor was left on row 1. The four UP keys pass the status row, "   x=. 5 1" and "done"
    // before they reach "   x=. 5" again.
    EXPECT_EQ(read_line(), "   x=. 5");
}

TEST_F(Session, CtrlEnterOffTheLogChangesNothing) {
    // The line cursor starts on the status row, where there is no log line to bring back, so the
    // key has to leave the prompt as it is.
    keys({CTRL_ENTER});
    type("a");
    keys({ENTER});
    EXPECT_EQ(read_line(), "   a");
}

// When the prompt is the only log line (after a result that filled the log), taking it out keeps
// the numbering, and the line cursor's moves end.
TEST_F(Session, PromptAsTheOnlyLogLine) {
    const std::string result(16345, 'a');
    for (size_t at = 0; at < result.size(); at += 3000) write(result.substr(at, 3000));
    write("\n");
    prompt("   ");
    EXPECT_EQ(session_log.first_line, session_log.last_line);
    const int32_t number = session_log.last_number;
    // While the line is edited its prompt is out of the log, which here leaves no log line at all.
    // A cursor move that searched for the next log line without a limit would never return.
    keys({UP, UP, DOWN, DOWN, DOWN});
    type("1");
    keys({ENTER});
    char line[INPUT_LINE_MAX + 1];
    // Called directly because the prompt is already in the log; read_line would write a second
    // one.
    session_read_line(INPUT_LINE_MAX, line);
    EXPECT_STREQ(line, "   1");
    // Taking the prompt out and putting the entered line in must cancel out, so both numbers stay
    // where they were.
    EXPECT_EQ(session_log.last_number, number);
    EXPECT_EQ(session_log.first_number, number);
    EXPECT_EQ(log_lines(), "   1|");
    expect_sound_log();
    keys({UP, DOWN, UP, ENTER});
    EXPECT_EQ(read_line(), "   ");
    expect_sound_log();
}

TEST_F(Session, LineThatCannotStartGivesAnEmptyLine) {
    // With the prompt joined to it the line has 233 characters, more than the editor can hold. The
    // read returns an empty line without waiting for a key, and the next read works as usual.
    write(std::string(230, 'z'));
    EXPECT_EQ(read_line(), "");
    EXPECT_EQ(last_line(), "");
    EXPECT_EQ(keyboard_starved_reads, 0);
    type("ok");
    keys({ENTER});
    EXPECT_EQ(read_line(), "   ok");
}

// --- the window and the status line ---

TEST_F(Session, StatusLineCellByCell) {
    keys({INS, ENTER});
    read_line();
    // One snapshot for each key: the first before INS acts, the second after it and before ENTER.
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(row_of(screens[0], 0), "INS READY   0000      F1-HELP");
    EXPECT_EQ(row_of(screens[1], 0), "REP READY   0000      F1-HELP");
    for (int c = 0; c < 80; ++c) EXPECT_EQ(attr_of(screens[0], 0, c), 0x70) << c;
    request_redraw(REDRAW_NOW);
    refresh_screen();
    EXPECT_EQ(row_text(0), "REP RUNNING 0000      F1-HELP");
    // While a line runs the cursor is off the screen; while one is edited it is at the input.
    int row, column;
    video_get_cursor(&row, &column);
    EXPECT_GE(row, 25);
}

TEST_F(Session, HorizontalModeInTheStatusLine) {
    write(std::string(100, 'w') + "\n");
    // The first CTRL_RIGHT only turns horizontal mode on at column 0 and the second moves one
    // column, hence 001. The star shows that a line goes on past the right edge: 99 characters are
    // left for 80 columns.
    keys({CTRL_RIGHT, CTRL_RIGHT, ENTER});
    read_line();
    EXPECT_EQ(row_text(0), "INS RUNNING 0000 001* F1-HELP");
    start();
    write("short\n");
    // One key for the mode, three columns right and one left make 002, so "short" loses its first
    // two characters.
    keys({CTRL_RIGHT, CTRL_RIGHT, CTRL_RIGHT, CTRL_RIGHT, CTRL_LEFT, ENTER});
    read_line();
    EXPECT_EQ(row_text(0), "INS RUNNING 0000 002  F1-HELP");
    EXPECT_EQ(row_text(1), "ort");
    // Four steps left from column 2 stop at 0 and do not leave horizontal mode; ESC below does
    // that.
    keys({CTRL_LEFT, CTRL_LEFT, CTRL_LEFT, CTRL_LEFT, ENTER});
    read_line();
    EXPECT_EQ(row_text(0), "INS RUNNING 0000 000  F1-HELP");
    keys({ESC, ENTER});
    read_line();
    EXPECT_EQ(row_text(0), "INS RUNNING 0000      F1-HELP");
}

// Switching to horizontal mode lays a window that followed the end out again, and the status
// line shows its new top line at once; a window scrolled back keeps its top line.
TEST_F(Session, HorizontalModeLaysTheWindowOutAgain) {
    write("Vell\n\n   7000$'a'\n" + std::string(7000, 'a') + "\n");
    keys({CTRL_RIGHT, ENTER});
    read_line();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(row_of(screens[0], 0), "INS READY   0003      F1-HELP");
    EXPECT_EQ(row_of(screens[1], 0), "INS READY   0000 000* F1-HELP");
    EXPECT_EQ(row_of(screens[1], 1), "Vell");
    EXPECT_EQ(row_of(screens[1], 4), std::string(80, 'a'));
    start();
    screens.clear();
    write("Vell\n\n   7000$'a'\n" + std::string(7000, 'a') + "\n");
    keys({PGUP, CTRL_RIGHT, ENTER});
    read_line();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(row_of(screens[2], 0), "INS READY   0003 000* F1-HELP");
    EXPECT_EQ(row_of(screens[2], 1), std::string(80, 'a'));
}

TEST_F(Session, InputFollowsAShortLog) {
    write("one\ntwo\n");
    type("abc");
    keys({ENTER});
    read_line();
    const std::string& shown = screens.back();
    EXPECT_EQ(row_of(shown, 1), "one");
    EXPECT_EQ(row_of(shown, 2), "two");
    EXPECT_EQ(row_of(shown, 3), "   abc");
    EXPECT_EQ(attr_of(shown, 1, 0), 0x17);
    EXPECT_EQ(attr_of(shown, 3, 0), 0x17);
    // The rows below the input have the window's colours too, down to the last cell.
    EXPECT_EQ(attr_of(shown, 24, 79), 0x17);
}

TEST_F(Session, InputRowsGrowWithTheCursorAtTheEnd) {
    for (int i = 0; i < 30; ++i) write("r\n");
    type(std::string(77, 'x'));
    // The last two snapshots are compared: before HOME, when the cursor stands after the 80th
    // character and needs a second row, and before ENTER, when the line fits in one.
    keys({HOME, ENTER});
    read_line();
    // 80 characters with the cursor at the end take two rows, elsewhere one.
    const std::string& at_end = screens[screens.size() - 2];
    EXPECT_EQ(row_of(at_end, 23), "   " + std::string(77, 'x'));
    EXPECT_EQ(row_of(screens.back(), 24), "   " + std::string(77, 'x'));
    EXPECT_EQ(row_of(screens.back(), 23), "r");
}

TEST_F(Session, LongLinesWrap) {
    // A line of exactly 80 characters takes one row with no blank row after it; the 81st character
    // starts a second.
    write(std::string(80, 'a') + "\n" + std::string(81, 'b') + "\nend\n");
    keys({ENTER});
    read_line();
    EXPECT_EQ(row_text(1), std::string(80, 'a'));
    EXPECT_EQ(row_text(2), std::string(80, 'b'));
    EXPECT_EQ(row_text(3), "b");
    EXPECT_EQ(row_text(4), "end");
    EXPECT_EQ(line_rows(session_log.first_line), 1);
}

TEST_F(Session, LineCursorHighlightAndNumber) {
    write("first\nsecond\n");
    // The log is on rows 1 and 2 and the input on row 3. Columns 12 to 15 of the status line hold
    // the number of the cursor's line, or the window's top line while the cursor is on the status
    // row.
    keys({UP, UP, DOWN, DOWN, ENTER});
    read_line();
    // Up from the status row skips the input row and the rows below the log.
    EXPECT_EQ(row_of(screens[1], 0).substr(12, 4), "0001");
    EXPECT_EQ(attr_of(screens[1], 2, 0), 0x71);
    EXPECT_EQ(attr_of(screens[1], 1, 0), 0x17);
    EXPECT_EQ(row_of(screens[2], 0).substr(12, 4), "0000");
    EXPECT_EQ(attr_of(screens[2], 1, 0), 0x71);
    EXPECT_EQ(attr_of(screens[2], 2, 0), 0x17);
    EXPECT_EQ(attr_of(screens[3], 2, 0), 0x71);
    // Down from the last line passes the input row to the status row: the top line's number.
    EXPECT_EQ(row_of(screens[4], 0).substr(12, 4), "0000");
    EXPECT_EQ(log_window.cursor_row, 0);
}

TEST_F(Session, ScrollingDetachesAndOutputBringsItBack) {
    for (int i = 0; i < 60; ++i) write("row " + std::to_string(i) + "\n");
    keys({ENTER});
    read_line();
    screens.clear();
    // PGUP moves one line, from 38 to 37, and Ctrl+PgUp the 23 rows of the window, from 37 to 14.
    // At the top PGUP changes nothing.
    keys({PGUP, 0x8400, 0x7700, PGUP, 0x7500, PGUP, ENTER});   // Ctrl+PgUp, Ctrl+Home, Ctrl+End
    read_line();
    // 23 window rows above the input row: lines 38 to 60 at the end.
    const char* tops[] = {"row 38", "row 37", "row 14", "row 0", "row 0", "row 38", "row 37"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(row_of(screens[size_t(i)], 1), tops[i]) << i;
    EXPECT_EQ(row_of(screens[0], 0).substr(12, 4), "0038");
    // The line entered is out of the detached window's view: the window follows the end again.
    EXPECT_FALSE(log_window.window_detached);
    EXPECT_EQ(row_text(22), "row 59");
}

TEST_F(Session, DetachedWindowStaysWhileTheEndIsVisible) {
    for (int i = 0; i < 10; ++i) write("r" + std::to_string(i) + "\n");
    // PGDN detaches the window although there is nothing to scroll. Output attaches it again only
    // once the end of the log is out of view.
    keys({PGDN, ENTER});
    read_line();
    EXPECT_TRUE(log_window.window_detached);
    write("x\n");
    EXPECT_TRUE(log_window.window_detached);
}

TEST_F(Session, RedrawThrottle) {
    headless_set_ticks(100);
    write("one\n");
    // Taken after the first write, so later counts are relative to the push at tick 100. At 119
    // only 19 ticks have passed and nothing is pushed; at 120 the 20 are complete.
    const int32_t pushes = video_pushes;
    write("two\n");
    headless_set_ticks(119);
    write("three\n");
    EXPECT_EQ(video_pushes, pushes);
    headless_set_ticks(120);
    write("four\n");
    EXPECT_EQ(video_pushes, pushes + 1);
    EXPECT_EQ(row_text(4), "four");
    // The tick word wraps.
    headless_set_ticks(65530);
    write("five\n");
    headless_set_ticks(3);
    write("six\n");
    // "five" is pushed, but "six" is not: from 65530 to 3 is 9 ticks once the 16-bit word wraps. A
    // plain signed or a wider unsigned difference would give another distance.
    EXPECT_EQ(video_pushes, pushes + 2);
    // Pushes wait while keys are pending; the drawing is made all the same.
    keyboard_push_key('q');
    request_redraw(REDRAW_NOW);
    write("seven\n");
    EXPECT_EQ(video_pushes, pushes + 2);
    EXPECT_EQ(row_text(7), "seven");
}

TEST_F(Session, OutputWaitingIsPaintedAtTheEnd) {
    headless_set_ticks(7);
    write("one\n");
    write("two\n");
    // The second write falls in the same tick as the first, so it is in the log but not yet on the
    // screen. Moving the cursor to the bottom has to paint it first, or the last output would be
    // lost from view.
    EXPECT_NE(row_text(2), "two");
    session_cursor_to_bottom();
    EXPECT_EQ(row_text(2), "two");
    int row, column;
    video_get_cursor(&row, &column);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 0);
}

TEST_F(Session, ScreenLinesSwitch) {
    // A session started with the default of 25 rows ignores the switch; one started with 50
    // changes between 25 and 50.
    keys({CTRL_F1, ENTER});
    read_line();
    EXPECT_EQ(session_screen.rows, 25);
    start(50);
    keys({CTRL_F1, ENTER});
    read_line();
    EXPECT_EQ(session_screen.rows, 50);
    EXPECT_EQ(log_window.input_top, 50);
    keys({CTRL_F1, ENTER});
    read_line();
    EXPECT_EQ(session_screen.rows, 25);
}

// --- help ---

class Help : public testing::Test {
protected:
    // Makes an empty directory the current one, because the help file is looked for there. The
    // session is not started here: the file is found only at set-up, so a test must call make_help
    // before start.
    void SetUp() override {
        char pattern[] = "/tmp/vell-help-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ASSERT_EQ(getcwd(home, sizeof home), home);
        ASSERT_EQ(chdir(directory.c_str()), 0);
        screens.clear();
        keyboard_wait_hook = snap;
    }
    // The order matters: the file name is relative, so it is removed before leaving the directory,
    // and the directory can be removed only once it is empty. The last start sets the session up
    // without the test's help file.
    void TearDown() override {
        unlink("vell.hlp");
        EXPECT_EQ(chdir(home), 0);
        rmdir(directory.c_str());
        keyboard_wait_hook = nullptr;
        keyboard_clear();
        start();
    }
    static void make_help(int pages) {
        std::string text;
        for (int p = 1; p <= pages; ++p) {
            // Pages have a fixed size and no line feeds, so page p starts at byte (p - 1) *
            // HELP_PAGE_BYTES, and byte 80 of a page is the first column of its second row.
            std::string page(size_t(HELP_PAGE_BYTES), ' ');
            const std::string title = "page " + std::to_string(p);
            page.replace(0, title.size(), title);
            page.replace(80, 4, "next");
            text += page;
        }
        const int fd = open("vell.hlp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
        close(fd);
    }
    std::string directory;
    char home[4096];
};

TEST_F(Help, PagesForwardAndBack) {
    make_help(10);
    start();
    screens.clear();
    // Inside the help F1 goes forward like PGDN, and both directions wrap: PGUP on page 1 shows
    // page 10, and PGDN on page 10 shows page 1. Eleven keys give eleven snapshots, the first of
    // them still the session screen.
    keys({F1, PGDN, F1, PGUP, PGUP, PGUP, PGUP, PGDN, PGDN, ESC, ENTER});
    read_line();
    const char* titles[] = {"", "page 1", "page 2", "page 3", "page 2", "page 1", "page 10",
                            "page 9", "page 10", "page 1"};
    ASSERT_EQ(screens.size(), 11u);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(row_of(screens[i], 0), titles[i]) << i;
        EXPECT_EQ(row_of(screens[i], 1), "next") << i;
        EXPECT_EQ(attr_of(screens[i], 1, 0), 0x17);
    }
    // Escape left the pager and the session screen came back.
    EXPECT_EQ(row_of(screens[10], 0), "INS READY   0000      F1-HELP");
}

TEST_F(Help, AnyOtherKeyLeaves) {
    make_help(2);
    start();
    // The key that leaves the help is used up by it: neither the z nor a Ctrl+C reaches the input
    // line, which is delivered as the bare prompt.
    keys({F1, 'z', ENTER});
    EXPECT_EQ(read_line(), "   ");
    keys({F1, CTRL_C, ENTER});
    EXPECT_EQ(read_line(), "   ");
    EXPECT_EQ(keyboard_starved_reads, 0);
}

TEST_F(Help, NotAvailable) {
    start();
    // With no file every paging key shows the same notice again, and ESC still returns to the
    // session.
    keys({F1, F1, PGDN, PGUP, ESC, ENTER});
    read_line();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(row_of(screens[i], 0), "HELP 0 - HELP FILE NOT AVAILABLE") << i;
        EXPECT_EQ(row_of(screens[i], 1), "");
        EXPECT_EQ(row_of(screens[i], 2), "File VELL.HLP must be in current directory when Vell is started.");
    }
    // A file made after set-up is not seen.
    make_help(1);
    keys({F1, ESC, ENTER});
    screens.clear();
    read_line();
    EXPECT_EQ(row_of(screens[1], 0), "HELP 0 - HELP FILE NOT AVAILABLE");
}

// --- the session verbs ---

TEST_F(Session, ColourVerbs) {
    // The arrays made below are temporaries; the mark remembers the stack's height so that they
    // can all be released at the end.
    const TempMark mark;
    // The colour verbs give a domain error until the session manager is active.
    EXPECT_EQ(get_screen_colours(empty_list(), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    session_manager_active = 1;
    Array* table = get_screen_colours(empty_list(), nullptr);
    ASSERT_NE(table, nullptr);
    // Four pairs of background and foreground, each giving one attribute: 1 and 7 make 0x17, 7 and
    // 0 the 0x70 of the status line.
    const int32_t defaults[8] = {1, 7, 1, 7, 7, 1, 7, 0};
    EXPECT_EQ(std::memcmp(atoms<int32_t>(table), defaults, sizeof defaults), 0);
    // Colours run from 0 to 15, so 16 and -1 are domain errors. Eight atoms are not enough: a
    // table that is not 4 by 2 is a length error, and the plain list further down a rank error.
    struct Case {
        int32_t rows, cols;
        int32_t values[8];
        ErrorNumber error;
    } cases[] = {
        {4, 2, {0, 15, 1, 14, 2, 13, 3, 12}, ERR_NONE},
        {4, 2, {0, 16, 1, 14, 2, 13, 3, 12}, ERR_DOMAIN},
        {4, 2, {0, -1, 1, 14, 2, 13, 3, 12}, ERR_DOMAIN},
        {2, 4, {0, 1, 1, 1, 2, 1, 3, 1}, ERR_LENGTH},
        {8, 1, {0, 1, 1, 1, 2, 1, 3, 1}, ERR_LENGTH},
    };
    for (const Case& c : cases) {
        const int32_t shape[2] = {c.rows, c.cols};
        Array* y = alloc_array(T_INTEGER, 8, 2, shape);
        std::memcpy(atoms<int32_t>(y), c.values, sizeof c.values);
        Array* z = set_screen_colours(y, nullptr);
        EXPECT_EQ(error_number, c.error);
        EXPECT_EQ(z == nullptr, c.error != ERR_NONE);
        error_number = 0;
    }
    Array* list = alloc_array(T_INTEGER, 8, 1, nullptr);
    std::memset(atoms<int32_t>(list), 0, 32);
    EXPECT_EQ(set_screen_colours(list, nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_RANK);
    error_number = 0;
    // The pairs are packed with the first row in the lowest byte: 0 and 15 give 0x0F, 3 and 12
    // give 0x3C at the top. These are the values of the first case, so the refused calls after it
    // changed nothing.
    EXPECT_EQ(session_get_colours(), 0x3C2D1E0Fu);
    table = get_screen_colours(empty_list(), nullptr);
    const int32_t stored[8] = {0, 15, 1, 14, 2, 13, 3, 12};
    EXPECT_EQ(std::memcmp(atoms<int32_t>(table), stored, sizeof stored), 0);
    // The next drawing uses them.
    keys({ENTER});
    read_line();
    EXPECT_EQ(attr_of(screens.back(), 0, 0), 0x3C);
    EXPECT_EQ(attr_of(screens.back(), 1, 0), 0x1E);
    session_manager_active = 0;
    free_temps_to(mark.at);
}

TEST_F(Session, OptionAndResetVerbs) {
    const TempMark mark;
    session_manager_active = 1;
    EXPECT_NE(set_session_option(make_integer_scalar(1), nullptr), nullptr);
    Array* got = get_session_option(empty_list(), nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(atoms<int32_t>(got)[0], 1);
    EXPECT_EQ(set_session_option(make_integer_scalar(2), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    EXPECT_EQ(set_session_option(make_integer_pair(0, 1), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_RANK);
    error_number = 0;
    EXPECT_NE(set_session_option(make_integer_scalar(0), nullptr), nullptr);
    request_redraw(REDRAW_NOW);
    refresh_screen();
    const std::string before(reinterpret_cast<const char*>(text_memory), 4000);
    // Byte 320 is the character at row 2, column 0. It is changed without the session's knowledge,
    // so the reset must redraw every cell and not just those the session believes to be out of
    // date.
    text_memory[2 * 80 * 2] = 'X';
    EXPECT_NE(reset_session_screen(empty_list(), nullptr), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text_memory), 4000), before);
    session_manager_active = 0;
    EXPECT_EQ(reset_session_screen(empty_list(), nullptr), nullptr);
    EXPECT_EQ(get_session_option(empty_list(), nullptr), nullptr);
    EXPECT_EQ(set_session_option(make_integer_scalar(0), nullptr), nullptr);
    error_number = 0;
    free_temps_to(mark.at);
}

// The older level: the status line's editor words start with "^", and the cursor is never moved
// off the screen; drawing the input rows gives back the visible shape that the editor took away.
TEST_F(Session, TheOlderLevelsStatusWordsAndCursor) {
    // The edition is a global that other tests read, so it is put back before the second half,
    // which checks the same status line and cursor at the usual level.
    const Edition* saved = edition;
    edition = &EDITION_VELL16;
    start();
    editor_active = true;
    // A start line with bit 5 set hides the cursor on PC text hardware; drawing the input rows
    // must bring back the underline shape 0x0607.
    video_set_cursor_shape(0x2000);
    type("1");
    keys({ENTER});
    read_line();
    EXPECT_EQ(video_cursor_shape(), 0x0607);
    request_redraw(REDRAW_NOW);
    refresh_screen();
    EXPECT_EQ(row_text(0), "INS RUNNING 0000      F1-HELP ^F2-RETURN TO EDIT SCREEN");
    int row, column;
    video_get_cursor(&row, &column);
    EXPECT_LT(row, 25);
    editor_active = false;
    edition = saved;
    start();
    editor_active = true;
    request_redraw(REDRAW_NOW);
    refresh_screen();
    EXPECT_EQ(row_text(0), "INS RUNNING 0000      F1-HELP F2-RETURN TO EDIT SCREEN");
    video_get_cursor(&row, &column);
    EXPECT_GE(row, 25);
    editor_active = false;
}

// Without the session the older level hooks no break key: the quit and interrupt keys end the
// program, as on a PC where nothing hooked them. Here they end it cleanly: their handler only
// marks the end (taken at the next break poll or read, which it must interrupt, so not
// restarted) and counts a break so that the poll looks.
TEST(BreakKeys, TheOlderLevelsKeysEndTheProgramWithoutTheSession) {
    struct sigaction quit_before, interrupt_before, now;
    // Signal actions belong to the whole process, so both are saved here and restored at the end;
    // the other tests would otherwise run with these handlers.
    sigaction(SIGQUIT, nullptr, &quit_before);
    sigaction(SIGINT, nullptr, &interrupt_before);
    const Edition* saved = edition;
    edition = &EDITION_VELL16;
    session_install_break_handlers();
    for (int signal : {SIGQUIT, SIGINT}) {
        sigaction(signal, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_DFL);
        EXPECT_NE(now.sa_handler, SIG_IGN);
        // Without SA_RESTART a blocked read returns when the signal comes, which lets the program
        // notice that it should end.
        EXPECT_EQ(now.sa_flags & SA_RESTART, 0);
    }
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    EXPECT_FALSE(ending_key_pressed());
    edition = saved;
    // Installing again at the usual level must replace the earlier actions: the interrupt key is
    // now ignored, and the quit key has a handler after which an interrupted read is restarted.
    session_install_break_handlers();
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGQUIT, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_DFL);
    EXPECT_NE(now.sa_flags & SA_RESTART, 0);
    sigaction(SIGQUIT, &quit_before, nullptr);
    sigaction(SIGINT, &interrupt_before, nullptr);
}

}  // namespace
