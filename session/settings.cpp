// The session-settings verbs over the session manager's entries.
//
// Colours as the program sees them: a 4 by 2 table, one row per attribute byte (input line; log,
// editor and help text; highlight; status lines), each row the background and foreground colour
// 0 to 15.
#include "session/settings.h"

#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "session/interface.h"

// Connects the session manager to verbs that take an array and return one, or null on failure.
// Each verb returns null for a null argument and signals a domain error without an active session,
// before it looks at the argument's contents. The setters check and convert the whole argument
// before they change anything, then give the empty boolean list. The editor verb works on a byte
// buffer and builds its result from it.
int32_t session_option = 0;

namespace {

constexpr int32_t COLOUR_ROWS = 4;

bool session_missing() {
    if (session_manager_active) return false;
    signal_error(ERR_DOMAIN);
    return true;
}

}  // namespace

Array* get_session_option(Array* y, Array* self) {
    (void)self;
    if (!y || session_missing()) return nullptr;
    return make_integer_scalar(session_option);
}

Array* set_session_option(Array* y, Array* self) {
    (void)self;
    if (!y || session_missing()) return nullptr;
    if (y->rank != 0) return fail_with(ERR_RANK);
    const TempMark mark;
    Array* b = convert_or_fail(T_BOOLEAN, y);
    if (!b) return nullptr;
    // Stored only after the conversion has succeeded, so a failed call leaves the old option in
    // place.
    session_option = atoms<uint8_t>(b)[0];
    session_set_option(session_option);
    return mark.keep(empty_boolean_list);
}

Array* get_screen_colours(Array* y, Array* self) {
    (void)self;
    if (!y || session_missing()) return nullptr;
    const TempMark mark;
    const int32_t shape[2] = {COLOUR_ROWS, 2};
    Array* z = alloc_array(T_INTEGER, 2 * COLOUR_ROWS, 2, shape);
    if (!z) return nullptr;
    const uint32_t colours = session_get_colours();
    for (int32_t i = 0; i < COLOUR_ROWS; ++i) {
        // Row i comes from byte i, the lowest byte first; 0x17 gives background 1 and foreground
        // 7.
        const uint8_t attr = uint8_t(colours >> (8 * i));
        atoms<int32_t>(z)[2 * i] = attr >> 4;
        atoms<int32_t>(z)[2 * i + 1] = attr & 15;
    }
    return mark.keep(z);
}

Array* set_screen_colours(Array* y, Array* self) {
    (void)self;
    if (!y || session_missing()) return nullptr;
    const TempMark mark;
    Array* v = to_integer(y);
    if (!v) return nullptr;
    if (v->rank != 2) return fail_with(ERR_RANK);
    // Eight atoms with a first axis of 4 leave 2 for the other axis; a 2 by 4 table fails here.
    if (v->atom_count != 2 * COLOUR_ROWS || axes(v)[0] != COLOUR_ROWS) return fail_with(ERR_LENGTH);
    const int32_t* c = atoms<int32_t>(v);
    uint32_t colours = 0;
    // The range check keeps each colour within four bits, so no row can spill into the next row's
    // byte: 7 1 in row 2 becomes 0x71 in bits 16 to 23.
    for (int32_t i = 0; i < 2 * COLOUR_ROWS; ++i)
        if (c[i] < 0 || c[i] > 15) return fail_with(ERR_DOMAIN);
    for (int32_t i = 0; i < COLOUR_ROWS; ++i) colours |= uint32_t(16 * c[2 * i] + c[2 * i + 1]) << (8 * i);
    session_set_colours(colours);
    return mark.keep(empty_boolean_list);
}

Array* reset_session_screen(Array* y, Array* self) {
    (void)self;
    if (!y || session_missing()) return nullptr;
    session_reset_screen();
    return empty_boolean_list;
}

Array* edit_text_fullscreen(Array* y, Array* self) {
    (void)self;
    if (!y || session_missing()) return nullptr;
    if (y->rank > 1) return fail_with(ERR_RANK);
    // An empty argument of another type passes and is edited as a text of length 0.
    if (y->type != T_LITERAL && !is_empty(y)) return fail_with(ERR_DOMAIN);
    const int32_t n = y->atom_count;
    const TempMark mark;
    char* buffer = editor_text_buffer;
    int32_t capacity = SESSION_EDITOR_BYTES;
    if (is_level_51a()) {
        // A buffer sized for this edit.
        if (n > OLDER_EDITOR_MAX) return fail_with(ERR_LIMIT);
        // A text of 1000 bytes gets a buffer of 5000; one of 30000 gets the limit of 32752, not
        // 34000.
        capacity = n + OLDER_EDITOR_SPARE < OLDER_EDITOR_MAX ? n + OLDER_EDITOR_SPARE : OLDER_EDITOR_MAX;
        Array* b = alloc_array(T_LITERAL, capacity, 1, nullptr);
        if (!b) return nullptr;
        buffer = atoms<char>(b);
    } else if (n > SESSION_EDITOR_BYTES) {
        return fail_with(ERR_LIMIT);
    }
    // session_edit_text receives only the length, so the text must be in editor_text_buffer before
    // the call.
    if (n > 0) std::memcpy(buffer, atoms<char>(y), size_t(n));
    const int32_t r = is_level_51a() ? session_edit_text_in(buffer, capacity, n) : session_edit_text(n);
    if (r < 0) return mark.keep(y);
    return mark.keep(make_literal_list(r, buffer));
}
