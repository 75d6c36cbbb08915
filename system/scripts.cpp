// Scripts: a text in memory read line by line through the console's script cursor.
//
// Invariant: a run saves the console state it found (script cursor, display flag, error display,
// log) and puts it back on every way out, also when its log or its frame cannot be set up; so an
// enclosing script, or the keyboard, goes on exactly where it was. A line's error is reported as
// at the prompt and never ends the run.
//
// The log: a run closes the log in force and opens its own (none for the monads); at its end the
// enclosing log is opened again for appending. A log opened by the empty-name form stays open
// for the session, but its name is forgotten, so the next script run closes it for good.
#include "system/scripts.h"

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/execstack.h"
#include "core/lineio.h"
#include "core/mainloop.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "platform/console.h"
#include "system/files.h"

Array* script_log_name = nullptr;

namespace {

// The prompt a script line is echoed with, whatever the session's prompt is.
constexpr const char* SCRIPT_PROMPT = "   ";

int32_t script_depth = 0;

struct ConsoleState {
    const char* cursor;
    const char* line_start;
    const char* end;
    uint8_t output;
    uint8_t error_display;
    Array* log_name;   // holds a use of its own while saved
};

void replace_log_name(Array* name) {
    if (name == script_log_name) return;
    retain_deep(name);
    release_deep(script_log_name);
    script_log_name = name;
    ++owner_changes;
}

void close_log() {
    if (log_file && log_file != console_out()) out_stream_close(log_file);
    log_file = nullptr;
}

// x must be a boxed scalar holding literal text.
bool is_log_name(Array* x) {
    if (x->type != T_BOXED) return signal_error(ERR_DOMAIN), false;
    if (x->rank != 0) return signal_error(ERR_RANK), false;
    const Array* text = box_item(x, 0);
    if (!text || text->type != T_LITERAL) return signal_error(ERR_DOMAIN), false;
    return true;
}

// Makes x's file the log (none for null). The new log is opened before the old one is closed, so
// a name that is refused, or a file that cannot be opened, leaves the log in force as it was.
bool set_script_log(Array* x) {
    OutStream* opened = nullptr;
    if (x) {
        if (!is_log_name(x)) return false;
        opened = out_stream_open(atoms<char>(box_item(x, 0)), true);
        if (!opened) return signal_error(ERR_INTERFACE), false;
    }
    close_log();
    log_file = opened;
    replace_log_name(x);
    return true;
}

ConsoleState save_console() {
    retain_deep(script_log_name);
    return {script_cursor, script_line_start, script_end, output_enabled, error_display_enabled,
            script_log_name};
}

// The enclosing log is opened again for appending (when it no longer opens, there is none),
// unless the run's own log was never set up and the enclosing one is still in force.
void restore_console(const ConsoleState& s, bool log_replaced) {
    script_cursor = s.cursor;
    script_line_start = s.line_start;
    script_end = s.end;
    output_enabled = s.output;
    error_display_enabled = s.error_display;
    if (log_replaced && !set_script_log(s.log_name)) {
        close_log();
        replace_log_name(nullptr);
    }
    release_deep(s.log_name);
}

void run_lines(Array* frame) {
    const int32_t line_mark = temp_position();
    // A suspension that runs the failed line again steps the frame's line number back.
    for (int32_t k = 0;; k = frame_items(frame)[2] + 1) {
        // Every line starts afresh: its error is reported even though the script's frame keeps
        // the stack from emptying after an earlier line's error.
        error_number = 0;
        error_shown = 0;
        frame_items(frame)[2] = k;
        Array* line = read_input_line(SCRIPT_PROMPT);
        if (!line && !error_number) break;
        if (line && !error_number) execute_and_display(line);
        free_temps_to(line_mark);
    }
}

// The empty-name form: the display flag and the log for the session.
Array* set_session_display(Array* log_name, bool display) {
    if (!set_script_log(log_name)) return nullptr;
    replace_log_name(nullptr);
    output_enabled = display;
    return empty_boolean_list;
}

bool names_no_script(const Array* y) {
    return y->type == T_BOXED && y->atom_count > 0 && box_item(y, 0) &&
           box_item(y, 0)->atom_count == 0;
}

Array* file_monad(Array* y, Array* self, bool display, MonadRoutine again) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, again);
    return run_script_file(nullptr, y, display);
}

Array* file_dyad(Array* x, Array* y, Array* self, bool display, DyadRoutine again) {
    if (!x || !y) return nullptr;
    if (x->rank > 0 || y->rank > 0) return apply_dyad_cells(x, y, self, 0, 0, again);
    return run_script_file(x, y, display);
}

Array* text_monad(Array* y, Array* self, bool display, MonadRoutine again) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, again);
    return run_script_text(nullptr, y, display);
}

Array* text_dyad(Array* x, Array* y, Array* self, bool display, DyadRoutine again) {
    if (!x || !y) return nullptr;
    if (x->rank > 0 || y->rank > 1) return apply_dyad_cells(x, y, self, 0, 1, again);
    return run_script_text(x, y, display);
}

}  // namespace

Array* run_script_text(Array* log_name, Array* y, bool display) {
    if (!y) return nullptr;
    if (y->type != T_LITERAL) return fail_with(ERR_DOMAIN);
    if (script_depth >= MAX_SCRIPT_DEPTH) return fail_with(ERR_LIMIT);
    const TempMark mark;
    const ConsoleState saved = save_console();
    script_cursor = script_line_start = atoms<char>(y);
    script_end = script_cursor + y->atom_count;
    const bool log_set = set_script_log(log_name);
    Array* frame = log_set ? push_frame(FRAME_SCRIPT) : nullptr;
    if (frame) {
        ++script_depth;
        output_enabled = display;
        run_lines(frame);
        --script_depth;
        pop_frame();
    }
    restore_console(saved, log_set);
    free_temps_to(mark.at);
    return frame && !error_number ? empty_boolean_list : nullptr;
}

Array* run_script_file(Array* log_name, Array* y, bool display) {
    if (!y) return nullptr;
    if (names_no_script(y)) return set_session_display(log_name, display);
    const TempMark mark;
    Array* text = read_file(y, nullptr);
    if (!text) return nullptr;
    Array* z = run_script_text(log_name, text, display);
    free_temps_to(mark.at);
    return z;
}

Array* run_script(Array* y, Array* self) { return file_monad(y, self, true, &run_script); }

Array* run_script_logged(Array* x, Array* y, Array* self) {
    return file_dyad(x, y, self, true, &run_script_logged);
}

Array* run_script_silent(Array* y, Array* self) {
    return file_monad(y, self, false, &run_script_silent);
}

Array* run_script_silent_logged(Array* x, Array* y, Array* self) {
    return file_dyad(x, y, self, false, &run_script_silent_logged);
}

Array* run_text(Array* y, Array* self) { return text_monad(y, self, true, &run_text); }

Array* run_text_logged(Array* x, Array* y, Array* self) {
    return text_dyad(x, y, self, true, &run_text_logged);
}

Array* run_text_silent(Array* y, Array* self) { return text_monad(y, self, false, &run_text_silent); }

Array* run_text_silent_logged(Array* x, Array* y, Array* self) {
    return text_dyad(x, y, self, false, &run_text_silent_logged);
}
