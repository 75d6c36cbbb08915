// The arithmetic verbs: the dyads through the atomic dyad, the monads as a dyad with a constant
// or as one kernel mapped over the atoms by type.
//
// Invariant: a mapped monad asks raise_type for the argument's type first, so an argument without
// atoms counts as boolean and comes back as a copy, and a non-numeric one with atoms is "domain
// error". Special case: the magnitude of an integer array holding the most negative integer is
// floating, the one integer whose magnitude has no 32-bit form.
#include "verbs/arith.h"

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "verbs/atomic.h"
#include "verbs/compare.h"

namespace {

constexpr int32_t GCD_POLL_INTERVAL = 1024;

// The mapped monads: a loop per type of y; a null loop leaves y as it is (copied).
struct MonadKernels {
    MonadLoop boolean, integer, floating, complex;
    uint32_t integer_type, floating_type, complex_type;   // the result type of each loop
};

Array* map_by_type(Array* y, const MonadKernels& k) {
    if (!y) return nullptr;
    const TempMark mark;
    const uint32_t t = raise_type(&y, T_BOOLEAN);
    if (!t) return nullptr;
    MonadLoop loop = nullptr;
    uint32_t type = t;
    if (!is_empty(y)) {
        switch (t) {
        case T_BOOLEAN: loop = k.boolean; break;
        case T_INTEGER: loop = k.integer, type = k.integer_type; break;
        case T_FLOATING: loop = k.floating, type = k.floating_type; break;
        default: loop = k.complex, type = k.complex_type; break;
        }
    }
    if (!loop) return mark.keep(copy_array(y));
    return mark.keep(atomic_monad_map(y, type, loop));
}

bool holds_most_negative(const Array* y) {
    const int32_t* v = atoms<int32_t>(y);
    bool found = false;
    for (int32_t i = 0; i < y->atom_count; ++i) found |= v[i] == INT32_MIN;
    return found;
}

// A floating argument's floor or ceiling comes back to integer when every value fits.
Array* floor_or_ceiling(Array* y, MonadLoop real, MonadLoop complex) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* z = map_by_type(y, {nullptr, nullptr, real, complex, T_INTEGER, T_FLOATING, T_COMPLEX});
    if (z && y->type == T_FLOATING && !is_empty(y)) z = integral_floats_to_integer(z);
    return mark.keep(z);
}

}  // namespace

double gcd_float(double a, double b) {
    if (a != 0 && a > b) std::swap(a, b);
    if (a == 0) return b;
    const double s = a, l = b;
    double p = s, q = l;
    for (int32_t steps = 1;; ++steps) {
        const double n = std::floor(s / p + 0.5);
        if (residue_float(s / n, l) == 0) return p;
        const double r = residue_float(p, q);
        // The remainders shrink toward 0; once one is 0 the current divisor is the result.
        if (r == 0) return p;
        q = p;
        p = r;
        if (steps % GCD_POLL_INTERVAL == 0 && !poll_break()) return p;
    }
}

Array* plus(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '+'); }
Array* minus(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '-'); }
Array* times(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '*'); }
Array* divide(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '%'); }
Array* residue(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '|'); }
Array* minimum(Array* x, Array* y, Array*) { return atomic_dyad(x, y, 130); }
Array* maximum(Array* x, Array* y, Array*) { return atomic_dyad(x, y, 132); }
Array* gcd_or(Array* x, Array* y, Array*) { return atomic_dyad(x, y, 136); }
Array* lcm_and(Array* x, Array* y, Array*) { return atomic_dyad(x, y, 138); }

Array* conjugate(Array* y, Array*) {
    return map_by_type(y, {nullptr, nullptr, nullptr, &monad_loop<conjugate_complex>, 0, 0,
                           T_COMPLEX});
}

Array* signum(Array* y, Array*) {
    return map_by_type(y, {nullptr, &monad_loop<signum_integer>, &monad_loop<signum_float>,
                           &monad_loop<signum_complex>, T_INTEGER, T_INTEGER, T_COMPLEX});
}

Array* magnitude(Array* y, Array*) {
    if (y && y->type == T_INTEGER && holds_most_negative(y)) {
        const TempMark mark;
        return mark.keep(magnitude(convert_or_fail(T_FLOATING, y)));
    }
    return map_by_type(y, {nullptr, &monad_loop<magnitude_integer>, &monad_loop<magnitude_float>,
                           &monad_loop<magnitude_complex>, T_INTEGER, T_FLOATING, T_FLOATING});
}

Array* floor(Array* y, Array*) {
    return floor_or_ceiling(y, &monad_loop<floor_float>, &monad_loop<floor_complex>);
}

Array* ceiling(Array* y, Array*) {
    return floor_or_ceiling(y, &monad_loop<ceiling_float>, &monad_loop<ceiling_complex>);
}

Array* negate(Array* y, Array*) { return minus(boolean_zero, y); }
Array* reciprocal(Array* y, Array*) { return divide(boolean_one, y); }
Array* decrement(Array* y, Array*) { return minus(y, boolean_one); }
Array* increment(Array* y, Array*) { return plus(boolean_one, y); }
Array* double_(Array* y, Array*) { return plus(y, y); }
Array* halve(Array* y, Array*) { return divide(y, integer_two); }
Array* square(Array* y, Array*) { return times(y, y); }

Array* not_(Array* y, Array*) {
    if (y && y->type == T_BOOLEAN) return equal(boolean_zero, y);
    return minus(boolean_one, y);
}
