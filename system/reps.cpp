// Type codes and representations by name.
//
// The named forms take one boxed name per atom: a larger argument goes through the cell engine.
#include "system/reps.h"

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/tempstack.h"
#include "display/atomic_rep.h"
#include "display/linear.h"
#include "display/transfer.h"
#include "verbs/box.h"

namespace {

// The value of the name held in a boxed scalar.
Array* value_named_by(Array* y) {
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    return value_of_name(name_from_text(y));
}

template <Array* (*REP)(Array*), MonadRoutine SELF>
Array* named_rep(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, SELF);
    const TempMark mark;
    return mark.keep(REP(y));
}

template <Array* (*REP)(Array*)>
Array* rep_of_value(Array* y) {
    return REP(value_named_by(y));
}

// The transfer record of the name in a boxed scalar and its value; the record carries the
// name as it is spelled in the box (blanks trimmed).
Array* transfer_of_named(Array* y) {
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    Array* value = value_of_name(name_from_text(y));
    if (!value) return nullptr;
    Array* text = open_box(y);
    int64_t from = 0, to = text->atom_count;
    const char* s = atoms<char>(text);
    while (from < to && s[from] == ' ') ++from;
    while (to > from && s[to - 1] == ' ') --to;
    return transfer_encode(make_literal_list(to - from, s + from), value);
}

}  // namespace

Array* type_code_of(Array* y, Array*) {
    return y ? make_integer_scalar(int32_t(y->type)) : nullptr;
}

Array* entity_from_rep(Array* u, Array*) {
    if (!u) return nullptr;
    if (u->rank > 1) return fail_with(ERR_RANK);
    if (u->type == T_LITERAL) return transfer_decode_list(u);
    if (u->type != T_BOXED) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    return mark.keep(from_atomic_rep(open_box(u)));
}

Array* named_atomic_rep(Array* y, Array* self) {
    return named_rep<rep_of_value<atomic_rep>, named_atomic_rep>(y, self);
}

Array* named_boxed_rep(Array* y, Array* self) {
    return named_rep<rep_of_value<boxed_rep>, named_boxed_rep>(y, self);
}

Array* named_linear_rep(Array* y, Array* self) {
    return named_rep<rep_of_value<linear_rep>, named_linear_rep>(y, self);
}

Array* named_transfer_form(Array* y, Array* self) {
    return named_rep<transfer_of_named, named_transfer_form>(y, self);
}
