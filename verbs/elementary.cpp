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

constexpr uint32_t REAL_TYPES = T_BOOLEAN | T_INTEGER | T_FLOATING;

bool holds_nan(const Array* y) {
    if (y->type != T_FLOATING) return false;
    const double* v = atoms<double>(y);
    bool found = false;
    for (int32_t i = 0; i < y->atom_count; ++i) found |= std::isnan(v[i]);
    return found;
}

// The loop of k o. y for a real y when k names a function real on the real axis; else null.
// The complex quotients of tan and tanh give a NaN an imaginary part, which keeps the general
// result complex, so a y holding one takes the general path there.
MonadLoop real_circle_loop(const Array* x, const Array* y) {
    double k;
    switch (x->type) {
    case T_BOOLEAN: k = atoms<uint8_t>(x)[0]; break;
    case T_INTEGER: k = atoms<int32_t>(x)[0]; break;
    case T_FLOATING: k = atoms<double>(x)[0]; break;
    default: return nullptr;
    }
    if (k == 1) return &monad_loop<sin_element>;
    if (k == 2) return &monad_loop<cos_element>;
    if (k == 3) return holds_nan(y) ? nullptr : &monad_loop<tan_element>;
    if (k == 5) return &monad_loop<sinh_element>;
    if (k == 6) return &monad_loop<cosh_element>;
    if (k == 7) return holds_nan(y) ? nullptr : &monad_loop<tanh_element>;
    if (k == 9) return &monad_loop<real_part_element>;
    if (k == 10) return &monad_loop<magnitude_element>;
    if (k == 11) return &monad_loop<imaginary_part_element>;
    return nullptr;
}

bool all_not_negative(const Array* x) {
    switch (x->type) {
    case T_BOOLEAN: return true;
    case T_INTEGER: {
        const int32_t* v = atoms<int32_t>(x);
        bool ok = true;
        for (int32_t i = 0; i < x->atom_count; ++i) ok &= v[i] >= 0;
        return ok;
    }
    default: {
        const double* v = atoms<double>(x);
        bool ok = true;
        for (int32_t i = 0; i < x->atom_count; ++i) ok &= v[i] >= 0;
        return ok;
    }
    }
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

// Fast path: a left argument without negative atoms and real arguments give a real result, by the
// real form of the power; on integers it comes back to integer when exact, as the table's column.
Array* power(Array* x, Array* y, Array*) {
    if (!x || !y) return nullptr;
    const uint32_t t = x->type > y->type ? x->type : y->type;
    if ((x->type & REAL_TYPES) && (y->type & REAL_TYPES) && t != T_BOOLEAN && !is_empty(x) &&
        !is_empty(y) && all_not_negative(x)) {
        const TempMark mark;
        Array* a = x->type == T_FLOATING ? x : convert_or_fail(T_FLOATING, x);
        Array* b = y->type == T_FLOATING ? y : convert_or_fail(T_FLOATING, y);
        if (!a || !b) return nullptr;
        Array* z = atomic_dyad_prefix(a, b, T_FLOATING, &dyad_loop<power_real_element>);
        if (z && t == T_INTEGER) z = convert_if_possible(T_INTEGER, z);
        return mark.keep(z);
    }
    return atomic_dyad(x, y, '^');
}

Array* natural_log(Array* y, Array*) {
    return through_complex(y, &monad_loop<log_complex_element>);
}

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

// Fast path: one function number against a real argument, for the functions that are real on
// the real axis, maps their real forms; the atoms are those of the complex forms.
Array* circle(Array* x, Array* y, Array*) {
    if (!x || !y) return nullptr;
    if (x->rank == 0 && (y->type & REAL_TYPES) && !is_empty(y)) {
        if (MonadLoop loop = real_circle_loop(x, y)) {
            const TempMark mark;
            Array* a = y->type == T_FLOATING ? y : convert_or_fail(T_FLOATING, y);
            return mark.keep(atomic_monad_map(a, T_FLOATING, loop));
        }
    }
    return atomic_dyad_of_row(x, y, ROW_CIRCLE);
}

Array* real_imaginary(Array* y, Array*) { return circle_pairs(y, 9, 11); }

Array* length_angle(Array* y, Array*) { return circle_pairs(y, 10, 12); }

Array* nonce_c_monad(Array*, Array*) { return fail_with(ERR_NONCE); }
Array* nonce_c_dyad(Array*, Array*, Array*) { return fail_with(ERR_NONCE); }
Array* nonce_p_monad(Array*, Array*) { return fail_with(ERR_NONCE); }
