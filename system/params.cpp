// The global-parameter verbs.
//
// Invariant: every check comes before the first change, so a failing setter leaves its global as
// it was. The message table is a long-lived owner: replacing it retains the new table deeply,
// releases the old one deeply and counts the change.
#include "system/params.h"

#include <cstring>

#include "core/arrays.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/startup.h"
#include "display/boxes.h"
#include "display/results.h"

int32_t random_seed = 16807;

namespace {

// A message as the table keeps it: a literal list or scalar, which carries the NUL the message
// writer stops at. An empty message of another type becomes the empty literal list, since an
// empty integer list, for one, has no byte behind its header to stop at.
Array* message_text(Array* m) {
    if (!require_literal_list(m)) return nullptr;
    return m->type == T_LITERAL ? m : empty_literal_list;
}

}  // namespace

Array* get_random_seed(Array*, Array*) { return make_integer_scalar(random_seed); }

Array* set_random_seed(Array* y, Array*) {
    if (!y) return nullptr;
    const int32_t v = integer_scalar_value(y);
    if (error_number) return nullptr;
    if (v <= 0 || v >= 2147483646) return fail_with(ERR_DOMAIN);
    random_seed = v;
    return empty_boolean_list;
}

Array* get_display_forms(Array*, Array*) {
    Array* z = alloc_array(T_INTEGER, display_forms.count, 1, nullptr);
    if (z) std::memcpy(atoms<int32_t>(z), display_forms.form, 4 * size_t(display_forms.count));
    return z;
}

Array* set_display_forms(Array* y, Array*) {
    Array* forms = to_integer(y);
    if (!forms) return nullptr;
    if (forms->rank > 1) return fail_with(ERR_RANK);
    const int32_t n = forms->atom_count;
    const int32_t* v = atoms<int32_t>(forms);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < i; ++j)
            if (v[i] == v[j]) return fail_with(ERR_DOMAIN);
    }
    for (int32_t i = 0; i < n; ++i)
        if (v[i] < 1 || v[i] > MAX_DISPLAY_FORMS) return fail_with(ERR_INDEX);
    if (n == 0 && is_level_51a()) return fail_with(ERR_LENGTH);
    display_forms.count = n;
    std::memcpy(display_forms.form, v, 4 * size_t(n));
    return empty_boolean_list;
}

Array* get_prompt(Array*, Array*) { return make_literal_from_cstring(prompt); }

Array* set_prompt(Array* y, Array*) {
    if (!require_literal_list(y)) return nullptr;
    const int32_t n = y->atom_count;
    const char* text = atoms<char>(y);
    if (n && std::memchr(text, 0, size_t(n))) return fail_with(ERR_DOMAIN);
    if (n > PROMPT_MAX) return fail_with(ERR_LIMIT);
    std::memcpy(prompt, text, size_t(n));
    prompt[n] = 0;
    return empty_boolean_list;
}

Array* get_box_chars(Array*, Array*) {
    return make_literal_list(BOX_CHAR_COUNT, reinterpret_cast<const char*>(box_chars));
}

Array* set_box_chars(Array* y, Array*) {
    if (!require_literal_list(y)) return nullptr;
    if (y->atom_count != BOX_CHAR_COUNT) return fail_with(ERR_LENGTH);
    std::memcpy(box_chars, atoms<char>(y), BOX_CHAR_COUNT);
    return empty_boolean_list;
}

Array* get_error_messages(Array*, Array*) {
    const int32_t n = edition->message_count - 1;
    Array* z = alloc_array(T_BOXED, n, 1, nullptr);
    if (!z) return nullptr;
    for (int32_t k = 0; k < n; ++k) set_box_item(z, k, box_item(error_messages, k + 1));
    return z;
}

Array* set_error_messages(Array* y, Array*) {
    if (!y) return nullptr;
    const int32_t n = edition->message_count - 1;
    if (y->rank != 1) return fail_with(ERR_RANK);
    if (y->atom_count != n) return fail_with(ERR_LENGTH);
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    Array* table = alloc_array(T_BOXED, n + 1, 1, nullptr);
    if (!table) return nullptr;
    for (int32_t k = 0; k < n; ++k) {
        Array* text = message_text(box_item(y, k));
        if (!text) return nullptr;
        set_box_item(table, k + 1, text);
    }
    retain_deep(table);
    release_deep(error_messages);
    error_messages = table;
    ++owner_changes;
    return empty_boolean_list;
}
