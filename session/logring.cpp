// The session log's ring buffer and its writer.
//
// A line becomes the last line only when text follows a line feed: until then the completed
// line, with its line feed, is still the last line. Dropping old lines scans only those lines.
#include "session/logring.h"

#include <cstring>

#include "session/window.h"

// Stores session text in one buffer used as a ring and turns raw output into lines.
// session_log_write passes runs of ordinary characters to log_append and handles control
// characters itself, using back_count to overwrite. log_append first drops old lines to make room,
// which can also move the window's top line in log_window. The lookup functions expect the offset
// of a line's start. log_attach must come first, since log_wrap divides by size.
SessionLog session_log{};

namespace {

int32_t used_bytes() {
    const SessionLog& g = session_log;
    // The added size keeps the sum from going negative once the last line lies below the first:
    // with size 100, first_line 90, last_line 5 and last_length 10 the result is 25.
    return log_wrap(g.last_line + g.last_length - g.first_line + g.size);
}

// Drops the oldest lines until n bytes fit; a last line that alone leaves no room empties the
// log instead, so the new text starts an empty log.
void log_make_room(int32_t n) {
    SessionLog& g = session_log;
    int32_t room = g.size - used_bytes();
    // Equality also drops a line, so that one byte stays free; a full ring would give 0 in
    // used_bytes and look empty.
    while (n >= room) {
        if (g.first_line == g.last_line) {
            log_reset();
            return;
        }
        const int32_t end = find_line_end(g.first_line);
        const int32_t dropped = log_wrap(end - g.first_line + g.size) + 1;
        const int32_t next = next_line(end);
        // A window top left on a dropped line would point at bytes that new text may overwrite.
        if (log_window.window_top == g.first_line) {
            log_window.window_top = next;
            log_window.window_top_row = 0;
        }
        g.first_line = next;
        ++g.first_number;
        room += dropped;
    }
}

void overwrite(char c) {
    SessionLog& g = session_log;
    g.text[log_wrap(g.last_line + g.last_length - g.back_count)] = c;
    --g.back_count;
}

}  // namespace

int32_t log_wrap(int32_t offset) { return offset % session_log.size; }

char log_byte(int32_t offset) { return session_log.text[log_wrap(offset)]; }

void log_attach(char* buffer, int32_t size) {
    session_log.text = buffer;
    session_log.size = size;
    // Set before log_reset, which copies last_number into first_number.
    session_log.first_number = session_log.last_number = FIRST_LINE_NUMBER;
    log_reset();
}

void log_reset() {
    SessionLog& g = session_log;
    g.text[0] = '\n';
    g.first_line = g.last_line = g.last_length = g.back_count = 0;
    g.first_number = g.last_number;
    log_window.window_top = 0;
    log_window.window_top_row = 0;
}

void log_append(const char* text, int32_t n) {
    if (n > LOG_APPEND_MAX || n < 0) return;
    log_make_room(n);
    SessionLog& g = session_log;
    // Taken after log_make_room, because a reset there moves the last line to offset 0.
    const int32_t end = log_wrap(g.last_line + g.last_length);
    const bool after_line_feed = g.last_length > 0 && log_byte(end + g.size - 1) == '\n';
    // With size 100, end 95 and n 8, five bytes go to offset 95 and three to offset 0.
    const int32_t first_piece = n < g.size - end ? n : g.size - end;
    std::memcpy(g.text + end, text, size_t(first_piece));
    std::memcpy(g.text, text + first_piece, size_t(n - first_piece));
    if (after_line_feed) {
        g.last_line = end;
        g.last_length = n;
        ++g.last_number;
    } else {
        g.last_length += n;
    }
}

void session_log_write(const char* text, int32_t n, int mode) {
    SessionLog& g = session_log;
    int32_t run = 0;   // start of the ordinary bytes not yet appended
    for (int32_t i = 0; i < n; ++i) {
        const char c = text[i];
        const bool control = c == 0 || c == '\r' || c == '\b' || c == '\n';
        // Ordinary characters only lengthen the run while nothing is being overwritten. On an
        // empty last line, abc, a carriage return and X append abc, set back_count to 3 and put X
        // over a, leaving Xbc.
        if (!control && g.back_count == 0) continue;
        if (i > run) log_append(text + run, i - run);
        run = i + 1;
        if (c == 0) continue;
        if (c == '\n') {
            // The line feed goes to the end of the line even from the middle of an overwrite, so
            // the characters not yet overwritten stay.
            g.back_count = 0;
            log_append("\n", 1);
        } else if (c == '\r') {
            g.back_count = g.last_length;
        } else if (c == '\b') {
            if (g.back_count < g.last_length) ++g.back_count;
        } else {
            overwrite(c);
        }
    }
    if (n > run) log_append(text + run, n - run);
    // Zero bytes after a line feed still open a new, empty last line with its own number;
    // otherwise this changes nothing.
    if (mode == 2) log_append("", 0);
    follow_output();
    request_redraw(REDRAW_LOG);
}

bool last_line_complete() {
    const SessionLog& g = session_log;
    return g.last_length > 0 && log_byte(g.last_line + g.last_length - 1) == '\n';
}

int32_t find_line_end(int32_t start) {
    const SessionLog& g = session_log;
    if (start == g.last_line) return log_wrap(g.last_line + g.last_length - (last_line_complete() ? 1 : 0));
    int32_t p = start;
    for (int32_t k = 0; k < g.size && g.text[p] != '\n'; ++k) p = log_wrap(p + 1);
    return p;
}

int32_t next_line(int32_t line_feed) { return log_wrap(line_feed + 1); }

int32_t find_previous_line(int32_t start) {
    const SessionLog& g = session_log;
    if (start == g.first_line) return start;
    int32_t p = log_wrap(start + g.size - 1);   // the previous line's line feed
    // An empty previous line is found at the first step, as its line feed is also its start.
    for (int32_t k = 0; k < g.size && p != g.first_line; ++k) {
        const int32_t before = log_wrap(p + g.size - 1);
        if (g.text[before] == '\n') return p;
        p = before;
    }
    return g.first_line;
}

int32_t line_number_of(int32_t start) {
    const SessionLog& g = session_log;
    int32_t line = g.first_line;
    int32_t number = g.first_number;
    // An offset that starts no line ends the walk at last_number.
    while (line != start && number < g.last_number) {
        line = next_line(find_line_end(line));
        ++number;
    }
    return number;
}

int32_t line_length(int32_t start) {
    const SessionLog& g = session_log;
    if (start == g.last_line) return g.last_length - (last_line_complete() ? 1 : 0);
    return log_wrap(find_line_end(start) - start + g.size);
}

int32_t copy_line(int32_t start, char* out, int32_t max) {
    int32_t n = line_length(start);
    if (n > max) n = max;
    for (int32_t i = 0; i < n; ++i) out[i] = log_byte(start + i);
    return n;
}
