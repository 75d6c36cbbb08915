// The space verbs.
//
// The counters are 64-bit; a count that does not fit a 32-bit integer atom is given as a
// floating number, exactly (every count is far below 2^53).
#include "system/space.h"

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/parser.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"

namespace {

Array* count_scalar(int64_t n) {
    if (n >= -2147483647 - 1 && n <= 2147483647) return make_integer_scalar(int32_t(n));
    return make_floating_scalar(double(n));
}

// Runs a sentence given as text, as the execute verb does: an assignment inside it leaves the
// display of the enclosing sentence alone, an empty sentence gives the empty list, and a result
// that is not a noun is "syntax error".
Array* run_sentence_text(Array* y) {
    if (!require_literal_list(y)) return nullptr;
    Array* text = y->type == T_LITERAL ? y : empty_literal_list;
    Array* z = parse_sentence(tokenize(text));
    assignment_flag = false;
    if (z == the_mark) return empty_boolean_list;
    return require_noun(z);
}

}  // namespace

Array* space_in_use(Array* y, Array*) { return y ? count_scalar(bytes_in_use) : nullptr; }

Array* space_allocated_total(Array* y, Array*) {
    return y ? count_scalar(bytes_allocated) : nullptr;
}

Array* space_of_sentence(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, space_of_sentence);
    const TempMark mark;
    const int64_t before = bytes_in_use;
    bytes_peak = before;
    if (!run_sentence_text(y)) return nullptr;
    const int64_t needed = bytes_peak - before;
    free_temps_to(mark.at);
    return count_scalar(needed);
}
