// Debug mode: suspension on error inside definitions and scripts, the stop list, and the debug
// verbs.
//
// A suspension lives inside the parse of the failing sentence: its error frame sits on the frame
// of the definition or script line that failed, the sentences typed at the six-blank prompt run
// above it (in the suspended definition's local table, so its names can be looked at), and the
// parse goes on only when a resume verb or 13!:0 has ended the suspension. The line sequence $.
// of a suspended definition is set before the loop so that by default the failed line runs again;
// the resume code then chooses what the definition or script does next.
//
// Invariant: one error suspends once. A suspension takes the pending error, so the failures that
// pass the null result on through the enclosing sentence find none and do not suspend again.
#include "core/debug.h"

#include <cstdio>
#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/execstack.h"
#include "core/lineio.h"
#include "core/mainloop.h"
#include "core/make.h"
#include "core/names.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"

uint8_t debug_mode = 0;
uint8_t debug_mode_requested = 0;
uint8_t debug_suspended = 0;
uint8_t resume_code = RESUME_NONE;
uint8_t skip_stop_once = 0;
uint8_t debug_input_ended = 0;
Array* stop_list = nullptr;
Array* resume_value = nullptr;

namespace {

constexpr const char* SUSPENSION_PROMPT = "      ";
constexpr uint8_t LINE_SEQUENCE_NAME = ID_SELF_NAME;   // $.

int32_t frame_kind(Array* frame) { return frame_items(frame)[1]; }

Array* older_frame(Array* frame) { return deref(Ref(frame_items(frame)[0])); }

// The frame a failure of the running sentence belongs to: the one below the sentence's own
// frame, or the top itself when no sentence is being parsed (a script line's words failed).
Array* frame_of_failing_line() {
    Array* top = exec_stack_top;
    if (!top) return nullptr;
    return frame_kind(top) == FRAME_SENTENCE ? older_frame(top) : top;
}

bool is_blank(char c) { return c == ' '; }

// Replaces a retained global by a copy of the value (null clears it).
bool replace_retained(Array** global, Array* value) {
    Array* kept = value ? copy_array_deep(value) : nullptr;
    if (value && !kept) return false;
    if (kept) retain_deep(kept);
    if (*global) release_deep(*global);
    *global = kept;
    ++owner_changes;
    return true;
}

void clear_resume_value() {
    if (!resume_value) return;
    release_deep(resume_value);
    resume_value = nullptr;
    ++owner_changes;
}

NameText line_sequence_name() {
    static const uint8_t id = LINE_SEQUENCE_NAME;
    return {&id, 1};
}

bool set_line_sequence(Array* value) {
    return assign_one_byte_name(LINE_SEQUENCE_NAME, value, local_table) != nullptr;
}

// The failed line's index followed by the lines $. still holds.
Array* sequence_from(int32_t line, Array* rest) {
    Array* r = nullptr;
    if (rest && rest != the_mark && (rest->type & T_NOUN) && rest->atom_count > 0) {
        r = rest->type == T_INTEGER ? rest : convert_or_fail(T_INTEGER, rest);
        if (!r) return nullptr;
    }
    const int64_t n = r ? int64_t(r->atom_count) + 1 : 1;
    Array* z = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!z) return nullptr;
    atoms<int32_t>(z)[0] = line;
    if (r) std::memcpy(atoms<int32_t>(z) + 1, atoms<int32_t>(r), 4 * size_t(n - 1));
    return z;
}

// Reads and runs lines at the six-blank prompt until a resume verb (or 13!:0) ends the
// suspension. The end of input leaves, as 13!:7 would. The flag is one for every nesting: a
// suspension started from this prompt clears it when it ends and sets it again on its way out.
void suspension_loop() {
    script_cursor = nullptr;
    debug_suspended = debug_mode;
    const int32_t mark = temp_position();
    while (debug_suspended) {
        if (debug_input_ended) {
            debug_suspended = 0;
            skip_stop_once = 1;
            resume_code = RESUME_LEAVE;
            break;
        }
        Array* line = read_input_line(SUSPENSION_PROMPT);
        if (!line && !error_number) {
            debug_input_ended = 1;
            continue;
        }
        if (line) execute_and_display(line);
        error_number = 0;
        free_temps_to(mark);
    }
    // An enclosing suspension's loop goes on, unless debug mode has been turned off.
    debug_suspended = debug_mode;
}

// The resume verbs: the suspension ends, and the line that runs next is not stopped again.
Array* resume_with(uint8_t code) {
    debug_suspended = 0;
    skip_stop_once = 1;
    resume_code = code;
    return empty_table;
}

}  // namespace

bool stop_matches_line(const char* p, const char* end, const char* number, int32_t valence) {
    const char* entry_end = p;
    while (entry_end < end && *entry_end != ';') ++entry_end;
    const char* colon = p;
    while (colon < entry_end && *colon != ':') ++colon;
    const char* from = valence == 2 ? colon : p;
    const char* to = valence == 2 ? entry_end : colon;
    if (std::memchr(from, '*', size_t(to - from))) return true;
    const size_t k = std::strlen(number);
    for (const char* q = from; q + k <= to; ++q) {
        if (std::memcmp(q, number, k) != 0) continue;
        // q is past p, which follows the name or the star, so q[-1] is within the text.
        const char* after = q + k;
        const bool starts = is_blank(q[-1]) || q[-1] == ':';
        const bool ends = after >= end || is_blank(*after) || *after == ':' || *after == ';';
        if (starts && ends) return true;
    }
    return false;
}

bool stop_check() {
    if (!stop_list) return false;
    Array* frame = exec_stack_top ? older_frame(exec_stack_top) : nullptr;
    if (!frame || frame_kind(frame) != FRAME_DEFINITION) return false;
    if (skip_stop_once) {
        skip_stop_once = 0;
        return false;
    }
    Array* name = deref(Ref(frame_items(frame)[4]));
    if (!name) return false;
    char number[16];
    std::snprintf(number, sizeof number, "%i", frame_items(frame)[2]);
    const int32_t valence = frame_items(frame)[3];
    const char* s = atoms<char>(stop_list);
    const char* end = s + stop_list->atom_count;
    const char* name_chars = atoms<char>(name);
    const size_t name_length = size_t(name->atom_count);
    for (const char* p = s; p < end;) {
        while (p < end && is_blank(*p)) ++p;
        if (p < end && *p == '*') {
            if (stop_matches_line(p + 1, end, number, valence)) return true;
        } else if (size_t(end - p) > name_length && std::memcmp(p, name_chars, name_length) == 0 &&
                   is_blank(p[name_length])) {
            if (stop_matches_line(p + name_length, end, number, valence)) return true;
        }
        while (p < end && *p != ';') ++p;
        if (p < end) ++p;
    }
    return false;
}

void suspend_on_error() {
    if (!debug_mode || !error_number || !error_display_enabled) return;
    Array* target = frame_of_failing_line();
    if (!target) return;
    const int32_t kind = frame_kind(target);
    if (kind != FRAME_DEFINITION && kind != FRAME_SCRIPT) return;
    const char* saved_cursor = script_cursor;
    const char* saved_line_start = script_line_start;
    const char* saved_end = script_end;
    const uint8_t e = error_number;
    error_number = 0;
    Array* frame = push_frame(FRAME_ERROR);
    if (!frame) {
        debug_mode = 0;
        error_number = 0;
        signal_error(ERR_SYSTEM);
        return;
    }
    frame_items(frame)[2] = e;
    clear_resume_value();
    resume_code = RESUME_NONE;
    if (kind == FRAME_DEFINITION) {
        // $. keeps its value held while the suspension may replace it.
        Array* before = lookup_in(line_sequence_name(), local_table);
        if (before == the_mark) before = nullptr;
        if (before) retain_deep(before);
        Array* again = sequence_from(frame_items(target)[2], before);
        if (again && set_line_sequence(again)) {
            suspension_loop();
            if (resume_code == RESUME_VALUE || resume_code == RESUME_LEAVE) {
                (void)set_line_sequence(empty_boolean_list);
            } else if (resume_code == RESUME_SKIP) {
                (void)set_line_sequence(before ? before : empty_boolean_list);
            }
        }
        if (before) release_deep(before);
    } else {
        suspension_loop();
    }
    script_cursor = saved_cursor;
    script_line_start = saved_line_start;
    script_end = saved_end;
    if (kind == FRAME_SCRIPT) {
        if (resume_code == RESUME_LINE) {
            script_cursor = saved_line_start;
            --frame_items(target)[2];
        } else if (resume_code == RESUME_VALUE || resume_code == RESUME_LEAVE) {
            clear_resume_value();
            script_cursor = script_end;
        }
    }
    // Only a line that runs again passes its stop check once.
    if (resume_code != RESUME_LINE && resume_code != RESUME_NONE && resume_code != RESUME_MODE)
        skip_stop_once = 0;
    resume_code = RESUME_NONE;
    pop_frame();
}

Array* take_resume_value() {
    if (!resume_value) return nullptr;
    Array* z = copy_array_deep(resume_value);
    clear_resume_value();
    return z;
}

Array* debug_mode_set(Array* y, Array*) {
    if (!y) return nullptr;
    if (y->atom_count > 0) {
        if (y->rank != 0) return fail_with(ERR_RANK);
        const int32_t v = integer_scalar_value(y);
        if (error_number) return nullptr;
        if (v != 0 && v != 1) return fail_with(ERR_DOMAIN);
        debug_mode_requested = uint8_t(v);
    }
    error_shown = 1;
    resume_code = RESUME_MODE;
    debug_suspended = 0;
    debug_mode = 0;
    return empty_table;
}

Array* debug_show_stack(Array* y, Array*) {
    if (!y) return nullptr;
    Array* frame = exec_stack_top;
    if (frame && frame_kind(frame) == FRAME_NAMESPACE) frame = older_frame(frame);
    if (frame && frame_kind(frame) == FRAME_SENTENCE) frame = older_frame(frame);
    print_stack(frame);
    return empty_table;
}

Array* debug_stops_query(Array* y, Array*) {
    if (!y) return nullptr;
    return stop_list ? copy_array(stop_list) : empty_boolean_list;
}

Array* debug_stops_set(Array* y, Array*) {
    if (!y) return nullptr;
    if (y->rank != 1) return fail_with(ERR_RANK);
    if (y->type != T_LITERAL) return fail_with(ERR_DOMAIN);
    if (!replace_retained(&stop_list, y->atom_count ? y : nullptr)) return nullptr;
    return empty_boolean_list;
}

Array* debug_resume_line(Array* y, Array*) { return y ? resume_with(RESUME_LINE) : nullptr; }

Array* debug_skip_line(Array* y, Array*) { return y ? resume_with(RESUME_SKIP) : nullptr; }

Array* debug_resume_value(Array* y, Array*) {
    if (!y) return nullptr;
    if (!replace_retained(&resume_value, y)) return nullptr;
    return resume_with(RESUME_VALUE);
}

Array* debug_leave(Array* y, Array*) { return y ? resume_with(RESUME_LEAVE) : nullptr; }
