// The older level's scripts by stream redirection, and its request record.
//
// Invariant: a run saves the input stream and the log it found, installs its own, runs a nested
// read loop to the end of its stream, closes what it opened and puts the saved pair back; so the
// enclosing loop (a script or the keyboard) goes on with its own stream and log. The scripts being
// read form a stack (running_scripts), which bounds the nesting and lets a run refuse a log that
// is a file it or an enclosing run is reading, which would read its own echo back for ever.
//
// The names of files are boxed literals; an empty name stands for a standard stream (the
// standard input as the script, the standard output as the log).
#include "edition16/redirect.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/mainloop.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "platform/console.h"
#include "system/scripts.h"
#include "system/workspace.h"

namespace {

constexpr const char* STARTUP_SCRIPT = "profile.vls";

SessionRecord the_record{};

// The log in force when the latest script call began.
OutStream* enclosing_log = nullptr;

InStream* running_scripts[MAX_SCRIPT_DEPTH];
int32_t script_depth = 0;

// The name in the boxed scalar y: 1 with *name set, 0 for the empty name, -1 after an error.
int script_name_of(Array* y, const char** name) {
    if (y->type != T_BOXED) return signal_error(ERR_DOMAIN), -1;
    if (y->rank != 0) return signal_error(ERR_RANK), -1;
    Array* text = box_item(y, 0);
    if (!text || text->atom_count == 0) return 0;
    if (text->type != T_LITERAL) return signal_error(ERR_DOMAIN), -1;
    *name = atoms<char>(text);
    return 1;
}

void close_log(OutStream* log) {
    if (log && log != console_out()) out_stream_close(log);
}

// The script to read; the empty name is the standard input, and then the log in force is closed
// for good.
InStream* open_script_input(Array* y) {
    const char* name = nullptr;
    const int k = script_name_of(y, &name);
    if (k < 0) return nullptr;
    if (k == 0) {
        if (enclosing_log && enclosing_log != console_out()) {
            out_stream_close(enclosing_log);
            log_file = nullptr;
        }
        enclosing_log = nullptr;
        return console_in();
    }
    InStream* s = in_stream_open_text(name);
    if (!s) signal_error(ERR_INTERFACE);
    return s;
}

// The log to write, appended to; the empty name is the standard output.
OutStream* open_script_log(Array* x) {
    const char* name = nullptr;
    const int k = script_name_of(x, &name);
    if (k < 0) return nullptr;
    if (k == 0) return console_out();
    OutStream* s = out_stream_open(name, true);
    if (!s) signal_error(ERR_INTERFACE);
    return s;
}

// Whether the run would write to a file it reads: its script is the standard output, or its log
// is its script, a script of an enclosing run or the standard input.
bool reads_what_it_writes(OutStream* log, InStream* input) {
    const FileIdentity in = input != console_in() ? in_stream_identity(input) : FileIdentity{};
    if (is_same_file(in, out_stream_identity(console_out()))) return true;
    if (!log) return false;
    const FileIdentity out = out_stream_identity(log);
    if (is_same_file(out, in) || is_same_file(out, in_stream_identity(console_in()))) return true;
    for (int32_t i = 0; i < script_depth; ++i)
        if (is_same_file(out, in_stream_identity(running_scripts[i]))) return true;
    return false;
}

// The nested read loop on input with log as the log (null for none).
Array* run_redirected(OutStream* log, InStream* input) {
    if (!input) {
        close_log(log);
        return nullptr;
    }
    if (reads_what_it_writes(log, input)) {
        close_log(log);
        in_stream_close(input);
        return fail_with(ERR_INTERFACE);
    }
    InStream* const saved_input = input_stream;
    OutStream* const saved_log = log_file;
    input_stream = input;
    log_file = log;
    running_scripts[script_depth++] = input;
    read_execute_loop();
    write_char('\n');
    --script_depth;
    in_stream_close(input_stream);
    input_stream = saved_input;
    close_log(log_file);
    log_file = saved_log;
    return empty_boolean_list;
}

Array* run_script_stream(Array* y, Array* self, MonadRoutine again) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, again);
    if (script_depth >= MAX_SCRIPT_DEPTH) return fail_with(ERR_LIMIT);
    enclosing_log = log_file;
    return run_redirected(nullptr, open_script_input(y));
}

// The log file x is opened, and so created, before the script is opened.
Array* run_script_stream_logged(Array* x, Array* y, Array* self, DyadRoutine again) {
    if (!x || !y) return nullptr;
    if (x->rank > 0 || y->rank > 0) return apply_dyad_cells(x, y, self, 0, 0, again);
    if (script_depth >= MAX_SCRIPT_DEPTH) return fail_with(ERR_LIMIT);
    enclosing_log = log_file;
    // What the log in force holds is written out first: the new log may be the same file, and
    // its lines come after those.
    if (log_file) out_stream_flush(log_file);
    OutStream* log = open_script_log(x);
    if (!log) return nullptr;
    return run_redirected(log, open_script_input(y));
}

template <class F>
Array* with_display(uint8_t on, F&& run) {
    const uint8_t saved = output_enabled;
    output_enabled = on;
    Array* z = run();
    output_enabled = saved;
    return z;
}

Array* boxed_name(const char* text, size_t n) {
    Array* name = make_literal_list(int64_t(n), text);
    return name ? make_scalar(T_BOXED, ref_of(name)) : nullptr;
}

}  // namespace

SessionRecord* session_record = &the_record;

const SystemKeyRow SCRIPT_KEYS_51A[SCRIPT_KEY_COUNT_51A] = {
    //  key     kind     monad               dyad                      mr lr rr level 7 only
    {64 * 0 + 2, T_VERB, run_script_shown,  run_script_shown_logged,  0, 0, 0, false},
    {64 * 0 + 3, T_VERB, run_script_hidden, run_script_hidden_logged, 0, 0, 0, false},
};

Array* run_script_shown(Array* y, Array* self) {
    return with_display(1, [&] { return run_script_stream(y, self, &run_script_shown); });
}

Array* run_script_shown_logged(Array* x, Array* y, Array* self) {
    return with_display(
        1, [&] { return run_script_stream_logged(x, y, self, &run_script_shown_logged); });
}

Array* run_script_hidden(Array* y, Array* self) {
    return with_display(0, [&] { return run_script_stream(y, self, &run_script_hidden); });
}

Array* run_script_hidden_logged(Array* x, Array* y, Array* self) {
    return with_display(
        0, [&] { return run_script_stream_logged(x, y, self, &run_script_hidden_logged); });
}

void post_startup_script_request() { session_record->request_letter = REQUEST_STARTUP; }

Array* serve_session_request(uint8_t letter, Array* name) {
    if (!name) return nullptr;
    switch (letter) {
    case REQUEST_SAVE:
        return ws_save_all(name, nullptr);
    case REQUEST_OPEN:
        if (session_record->request_kind == KIND_WORKSPACE) return ws_copy(name, nullptr);
        return run_script_shown(name, nullptr);
    default:
        return nullptr;
    }
}

int poll_session_request() {
    const uint8_t letter = session_record->request_letter;
    if (letter == 0) return 0;
    session_record->request_letter = 0;
    const TempMark mark;
    if (letter == REQUEST_STARTUP) {
        if (text_file_can_be_read(STARTUP_SCRIPT)) {
            session_record->request_kind = KIND_TEXT;
            (void)serve_session_request(REQUEST_OPEN,
                                        boxed_name(STARTUP_SCRIPT, std::strlen(STARTUP_SCRIPT)));
        }
    } else {
        // The name is read within its field, whether or not a NUL ends it there.
        const char* text = session_record->request_name;
        (void)serve_session_request(letter,
                                    boxed_name(text, strnlen(text, sizeof the_record.request_name)));
    }
    free_temps_to(mark.at);
    return letter;
}
