// Elementary functions: the scientific monads, and the dyads that are compositions of the
// arithmetic verbs; the numeric rules of the two language levels.
//
// Invariant: ^. and %: work in complex and come back to floating when every imaginary part is
// negligible; ^ on a real argument stays real. The dyads of ^ and o. are the atomic dyad.
#include "verbs/elementary.h"

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "verbs/arith.h"
#include "verbs/atomic.h"

extern const NumericRules NUMERICS_7 = {true, 3.0, 3.0, 4.0};
// Twice the smallest normal double, and half the largest.
extern const NumericRules NUMERICS_51A = {false, 8.988465674311578e307, 8.988465674311578e307,
                                          4.450147717014403e-308};

namespace {

// y in complex, the loop on every atom, then floating when every imaginary part is negligible.
Array* through_complex(Array* y, MonadLoop loop) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* c = y->type == T_COMPLEX ? y : convert_or_fail(T_COMPLEX, y);
    if (!c) return nullptr;
    Array* z = atomic_monad_map(c, T_COMPLEX, loop);
    if (!z) return nullptr;
    return mark.keep(convert_if_possible(T_FLOATING, z));
}

// The circle functions of the two-item left argument at ranks 1 0: each atom of y gives a pair.
Array* circle_pairs(Array* y, int32_t first, int32_t second) {
    if (!y) return nullptr;
    const TempMark mark;
    return mark.keep(atomic_dyad_of_row_at_ranks(make_integer_pair(first, second), y, ROW_CIRCLE,
                                                 1, 0));
}

}  // namespace

Array* apply_float_or_complex(Array* y, ElementLoop real, ElementLoop complex) {
    if (!y) return nullptr;
    const TempMark mark;
    const uint32_t t = raise_type(&y, T_FLOATING);
    if (!t) return nullptr;
    if (is_empty(y)) return mark.keep(alloc_array(T_FLOATING, 0, y->rank, axes(y)));
    if (t == T_FLOATING) return mark.keep(atomic_monad_map(y, T_FLOATING, real));
    return mark.keep(atomic_monad_map(y, T_COMPLEX, complex));
}

Array* exponential(Array* y, Array*) {
    return apply_float_or_complex(y, &monad_loop<exp_float_element>,
                                  &monad_loop<exp_complex_element>);
}

Array* power(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '^'); }

Array* natural_log(Array* y, Array*) { return through_complex(y, &monad_loop<log_complex_element>); }

Array* logarithm(Array* x, Array* y, Array*) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* ly = natural_log(y);
    if (!ly) return nullptr;
    return mark.keep(divide(ly, natural_log(x)));
}

Array* square_root(Array* y, Array*) {
    return through_complex(y, &monad_loop<sqrt_complex_element>);
}

Array* root(Array* x, Array* y, Array*) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    return mark.keep(power(y, reciprocal(x)));
}

Array* times_imaginary(Array* y, Array*) { return times(imaginary_unit, y); }

Array* make_complex(Array* x, Array* y, Array*) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    return mark.keep(plus(x, times(imaginary_unit, y)));
}

Array* unit_polar(Array* y, Array*) {
    if (!y) return nullptr;
    const TempMark mark;
    return mark.keep(exponential(times(imaginary_unit, y)));
}

Array* polar(Array* x, Array* y, Array*) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    return mark.keep(times(x, unit_polar(y)));
}

Array* pi_times(Array* y, Array*) { return times(float_pi, y); }

Array* circle(Array* x, Array* y, Array*) { return atomic_dyad_of_row(x, y, ROW_CIRCLE); }

Array* real_imaginary(Array* y, Array*) { return circle_pairs(y, 9, 11); }

Array* length_angle(Array* y, Array*) { return circle_pairs(y, 10, 12); }

Array* nonce_c_monad(Array*, Array*) { return fail_with(ERR_NONCE); }
Array* nonce_c_dyad(Array*, Array*, Array*) { return fail_with(ERR_NONCE); }
Array* nonce_p_monad(Array*, Array*) { return fail_with(ERR_NONCE); }
