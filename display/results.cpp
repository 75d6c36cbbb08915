// Writing results and display forms.
//
// Invariant: whatever was written before an error stays written; the error stops the output at
// the next row.
#include "display/results.h"

#include "core/arrays.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/format.h"

DisplayForms display_forms = {1, {2}};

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
    if (!is_noun(v)) return v;
    const TempMark mark;
    Array* written = write_rows(format_noun(v));
    free_temps_to(mark.at);
    return written ? v : nullptr;
}
