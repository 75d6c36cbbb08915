// The core's console and log input/output.
#include "core/lineio.h"

#include <cstdlib>
#include <cstring>

#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "platform/breaks.h"
#include "platform/console.h"
#include "session/interface.h"

// Nonzero sends output through session_write and takes typed lines from session_read_line; zero
// uses the console for both.
uint8_t session_manager_active = 0;
// Governs the screen alone: the log receives its copy even when this is zero.
uint8_t output_enabled = 1;
char prompt[PROMPT_MAX + 1] = "   ";
// One buffer shared by the line readers. The next read overwrites it, so a line has to be copied
// into an array before another is asked for.
char input_line[INPUT_LINE_MAX + 1];
OutStream* log_file = nullptr;
InStream* input_stream = console_in();
// While this is not null, read_input_line takes its lines from the script text. It stays set when
// the text runs out, so further reads keep answering end of input.
const char* script_cursor = nullptr;
const char* script_line_start = nullptr;
// One past the last character; the script text is bounded by this and not by a NUL.
const char* script_end = nullptr;
std::atomic<int32_t> break_count{0};
char* editor_text_buffer = nullptr;

namespace {

constexpr size_t SESSION_CHUNK = 3000;

void screen_write(int mode, const char* text, size_t n) {
    if (session_manager_active) {
        // The session takes at most a chunk at a time.
        for (size_t at = 0; at < n; at += SESSION_CHUNK) {
            // 7000 characters go out as 3000, 3000 and 1000.
            size_t k = n - at < SESSION_CHUNK ? n - at : SESSION_CHUNK;
            session_write(mode, k, text + at);
        }
    } else {
        console_write(text, n);
    }
}

}  // namespace

void log_write(const char* text, size_t n) {
    if (log_file) out_stream_write(log_file, text, n);
}

void write_char(char c) {
    if (output_enabled) screen_write(SESSION_OUTPUT, &c, 1);
    log_write(&c, 1);
}

void write_string(const char* text) {
    size_t n = std::strlen(text);
    if (output_enabled) screen_write(SESSION_OUTPUT, text, n);
    log_write(text, n);
}

void write_string_logged(const char* text) {
    // One byte of an empty string is its NUL. It marks the row in the log as output, and both
    // script readers pass over a row that begins with NUL, so a log can be run again as a script.
    log_write("", 1);
    write_string(text);
}

void write_prompt(const char* text) {
    size_t n = std::strlen(text);
    if (output_enabled) screen_write(SESSION_PROMPT, text, n);
    // With a session active the prompt goes to the screen and is left out of the log.
    if (!session_manager_active) log_write(text, n);
}

const char* write_block(size_t n, const char* text) {
    if (output_enabled) {
        if (session_manager_active) {
            // The error is tested again before each chunk, so an error raised during a long block
            // stops the rest of it.
            for (size_t at = 0; at < n && !error_number; at += SESSION_CHUNK) {
                size_t k = n - at < SESSION_CHUNK ? n - at : SESSION_CHUNK;
                session_write(SESSION_OUTPUT, k, text + at);
            }
        } else if (!error_number) {
            console_write(text, n);
        }
    }
    if (log_file) {
        // The NUL marks an output row here too. It is written even with an error pending, and the
        // newline below then closes an otherwise empty row.
        log_write("", 1);
        if (!error_number) log_write(text, n);
    }
    write_char('\n');
    // The position after the block lets a caller go straight on to its next row.
    return text + n;
}

bool poll_break_counted() {
    end_if_ending_key();
    // The session is asked before the count is read, so a break it counts is answered in this same
    // poll.
    if (session_manager_active) session_poll_break();
    if (break_count.load(std::memory_order_relaxed) != 0) {
        // Clearing the count first turns several counted breaks into a single error.
        break_count.store(0, std::memory_order_relaxed);
        signal_error(ERR_BREAK);
        // The answer to the key is seen at once, before what was made is given back.
        flush_output();
    }
    return error_number == 0;
}

void flush_output() {
    if (log_file) out_stream_flush(log_file);
    console_flush();
}

void exit_program() {
    // The log may be the standard output itself, which is left open here and flushed below.
    if (log_file && log_file != console_out()) out_stream_close(log_file);
    // Cleared before flush_output, which would otherwise flush a stream that has just been closed.
    log_file = nullptr;
    if (session_manager_active) session_cursor_to_bottom();
    flush_output();
    // Logs of enclosing script runs, set aside while an inner one runs, lose nothing either.
    out_streams_flush_all();
    std::exit(0);
}

Array* accept_input_line(int32_t n, const char* text) {
    // Breaks counted before the line arrived are dropped, so that they do not interrupt its
    // execution.
    break_count.store(0, std::memory_order_relaxed);
    // At most one line end is removed.
    if (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    if (n > 0 && text[n - 1] == 4) exit_program();
    // The whole line has to be these five characters: o, backspace, u, backspace, t.
    if (n == 5 && std::memcmp(text, "o\bu\bt", 5) == 0) return fail_with(ERR_INPUT_INTERRUPT);
    Array* line = make_literal_list(n, text);
    if (!line) return nullptr;
    // Logged after the tests above, so a refused line leaves no copy here.
    if (log_file) {
        log_write(text, size_t(n));
        log_write("\n", 1);
    }
    return line;
}

bool next_script_line(const char* prompt_text) {
    const char* c = script_cursor;
    const char* end = script_end;
    auto past_line = [end](const char* p) {
        while (p < end && *p != '\n' && *p != 26) ++p;
        return p < end ? p + 1 : end;
    };
    while (c < end && *c == 0) c = past_line(c);
    // Output rows have been passed. The position is stored even when the script turns out to be
    // finished, so a repeated call gives the same answer.
    script_cursor = c;
    if (c >= end || *c == 26) return false;
    write_string(prompt_text);
    script_line_start = c;
    const char* line_end = c;
    while (line_end < end && *line_end != '\n' && *line_end != 26) ++line_end;
    script_cursor = line_end < end ? line_end + 1 : end;
    size_t n = size_t(line_end - c);
    // A line longer than the buffer is cut to INPUT_LINE_MAX characters. The rest is dropped, as
    // the cursor already stands after the line.
    size_t kept = n < size_t(INPUT_LINE_MAX) ? n : size_t(INPUT_LINE_MAX);
    std::memcpy(input_line, c, kept);
    // Removes one trailing control character, such as the CR of a CR LF pair: "ab" and CR has n =
    // 3 and keeps 2. A cut line is exempt, since its last kept character is not the line's end.
    // The unsigned cast keeps characters from 128 up from looking negative and being removed.
    if (n <= size_t(INPUT_LINE_MAX) && kept > 0 &&
        static_cast<unsigned char>(input_line[kept - 1]) < ' ') {
        --kept;
    }
    input_line[kept] = 0;
    write_string(input_line);
    write_char('\n');
    return true;
}

Array* accept_stream_line(int32_t n, char* text, bool from_script) {
    break_count.store(0, std::memory_order_relaxed);
    if (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    // The caller's buffer must be writable and have room at text[n]; write_string depends on this
    // NUL.
    text[n] = 0;
    if (from_script) {
        int32_t blanks = 0;
        while (blanks < n && text[blanks] == ' ') ++blanks;
        write_string(text + blanks);
        write_char('\n');
    } else if (log_file) {
        log_write(text, size_t(n));
        log_write("\n", 1);
    }
    if (n > 0 && text[n - 1] == 4) exit_program();
    if (n == 5 && std::memcmp(text, "o\bu\bt", 5) == 0) return fail_with(ERR_INPUT_INTERRUPT);
    return make_literal_list(n, text);
}

namespace {

// A read of a script that begins with NUL is an output row of a log: it is passed over, and so
// is the rest of that row when it was longer than one read.
int read_script_line() {
    for (bool skipping = false;;) {
        const int n = in_stream_read_line(input_stream, input_line, STDIN_LINE_MAX);
        if (n < 0) return n;
        const bool whole = n == 0 || input_line[n - 1] == '\n';
        const bool output_row = n == 0 || input_line[0] == 0;
        input_line[n] = 0;
        if (!skipping && !output_row) return n;
        // A row of 1000 characters that begins with NUL arrives as 842 and 158. The first read has
        // no newline, so the second is dropped as well although it does not begin with NUL.
        skipping = !whole;
    }
}

// The older level reads from the current input stream, writing the prompt first.
Array* read_stream_line(const char* prompt_text) {
    write_prompt(prompt_text);
    const bool from_script = input_stream != console_in();
    if (from_script) {
        if (read_script_line() < 0) return nullptr;
    } else if (session_manager_active) {
        session_read_line(INPUT_LINE_MAX, input_line);
    } else {
        const int n = console_read_line(input_line, STDIN_LINE_MAX);
        if (n < 0) return nullptr;
        input_line[n] = 0;
    }
    // The length is taken up to the first NUL, so anything after an embedded NUL is ignored.
    return accept_stream_line(int32_t(std::strlen(input_line)), input_line, from_script);
}

}  // namespace

Array* read_input_line(const char* prompt_text) {
    if (is_level_51a()) return read_stream_line(prompt_text);
    // A script text in memory comes before both the session and the console.
    if (script_cursor) {
        if (!next_script_line(prompt_text)) return nullptr;
    } else {
        write_prompt(prompt_text);
        if (session_manager_active) {
            session_read_line(INPUT_LINE_MAX, input_line);
        } else {
            int n = console_read_line(input_line, STDIN_LINE_MAX);
            // Null with no error set here is how the main loop learns that the input has ended.
            if (n < 0) return nullptr;
            input_line[n] = 0;
        }
    }
    return accept_input_line(int32_t(std::strlen(input_line)), input_line);
}
