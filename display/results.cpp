// Writing results and display forms.
//
// Invariant: whatever was written before an error stays written; the error stops the output at
// the next row.
#include "display/results.h"

#include "core/arrays.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/names.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/atomic_rep.h"
#include "display/format.h"
#include "display/linear.h"
#include "display/transfer.h"
#include "display/tree.h"

DisplayForms display_forms = {1, {2}};

namespace {

using FormRoutine = Array* (*)(Array* name, Array* value);

Array* atomic_form(Array*, Array* value) { return atomic_rep(value); }
Array* boxed_form(Array*, Array* value) { return boxed_rep(value); }
Array* transfer_form(Array* name, Array* value) { return transfer_encode(name, value); }
Array* tree_form(Array*, Array* value) { return tree_rep(value); }
Array* linear_form(Array*, Array* value) { return linear_rep(value); }

// Order: by form number, from 1.
constexpr FormRoutine FORMS[MAX_DISPLAY_FORMS] = {
    atomic_form,      // 1 atomic representation
    boxed_form,       // 2 boxed representation
    transfer_form,    // 3 transfer form of the name and the value
    tree_form,        // 4 tree representation
    linear_form,      // 5 linear representation
};

// An entity in every display form in turn; a named reference shows the name's value now, and its
// transfer form carries the name.
Array* display_entity(Array* v) {
    Array* name = minus_char;
    Array* value = v;
    if (is_named_reference(v)) {
        name = deref(body_of(v)->f);
        value = value_of_name(name);
        if (!value) return nullptr;
    }
    for (int32_t i = 0; i < display_forms.count; ++i) {
        const TempMark mark;
        Array* written = write_rows(format_noun(FORMS[display_forms.form[i] - 1](name, value)));
        free_temps_to(mark.at);
        if (!written) return nullptr;
    }
    return v;
}

}  // namespace

Array* write_rows(Array* t) {
    if (!t) return nullptr;
    const int32_t r = t->rank;
    const int64_t rows = r < 2 ? 1 : axes(t)[r - 2];
    const int64_t columns = r < 1 ? 1 : axes(t)[r - 1];
    const int64_t planes = r > 2 ? checked_product(r - 2, axes(t)) : 1;
    if (rows == 0) return empty_boolean_list;
    const char* text = atoms<char>(t);
    for (int64_t k = 0; k < planes; ++k) {
        if (k) {
            for (int32_t b = boundaries_before_plane(t, k); b > 0; --b) write_string_logged("\n");
        }
        for (int64_t i = 0; i < rows; ++i) {
            text = write_block(size_t(columns), text);
            if (!poll_break()) return nullptr;
        }
    }
    return empty_boolean_list;
}

Array* display_value(Array* v) {
    if (!v) return nullptr;
    const TempMark mark;
    Array* shown = v;
    if (is_noun(v)) {
        shown = write_rows(format_noun(v)) ? v : nullptr;
    } else if (v->type & T_FUNCTION) {
        shown = display_entity(v);
    }
    free_temps_to(mark.at);
    return shown;
}
