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
    return mark.keep(REP(value_named_by(y)));
}

}  // namespace

Array* type_code_of(Array* y, Array*) {
    return y ? make_integer_scalar(int32_t(y->type)) : nullptr;
}

Array* entity_from_rep(Array* u, Array*) {
    if (!u) return nullptr;
    if (u->rank > 1) return fail_with(ERR_RANK);
    // Transfer records are read by the transfer form's reader, which is not built yet.
    if (u->type == T_LITERAL) return fail_with(ERR_NONCE);
    if (u->type != T_BOXED) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    return mark.keep(from_atomic_rep(open_box(u)));
}

Array* named_atomic_rep(Array* y, Array* self) {
    return named_rep<atomic_rep, named_atomic_rep>(y, self);
}

Array* named_boxed_rep(Array* y, Array* self) {
    return named_rep<boxed_rep, named_boxed_rep>(y, self);
}

Array* named_linear_rep(Array* y, Array* self) {
    return named_rep<linear_rep, named_linear_rep>(y, self);
}
