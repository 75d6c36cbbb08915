// The polynomial x p. y.
//
// Every argument part is brought to one working type, floating or complex (never back to
// integer: 1 2 3 p. 2 is the floating 17). Products follow the times verb: a zero factor gives
// zero whatever the other factor holds.
#include "verbs/polynomial.h"

#include <cstring>
#include <type_traits>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/tempstack.h"

namespace {

bool is_boxed(const Array* a) { return a->type == T_BOXED || a->type == T_FILLBOX; }

Array* contents_of(const Array* a, int64_t i) {
    if (a->type == T_FILLBOX) return deref(atoms<FillBoxAtom>(a)[i].contents);
    return box_item(a, i);
}

// An empty argument of any type counts as boolean; any other must be numeric.
Array* numeric(Array* a) {
    if (a->type & T_NUMERIC) return a;
    if (a->atom_count) return fail_with(ERR_DOMAIN);
    return alloc_array(T_BOOLEAN, 0, a->rank, axes(a));
}

// Complex is sticky: chained over the arguments from T_FLOATING, the type turns complex as soon as
// one of them is.
uint32_t wider(uint32_t t, const Array* a) { return a->type == T_COMPLEX ? T_COMPLEX : t; }

template <class T>
void evaluate(const T* y, T* z, int64_t n, const T* c, int64_t k) {
    if constexpr (std::is_same_v<T, double>)
        for (int64_t i = 0; i < n; ++i) z[i] = horner_real(y[i], k, c);
    else
        for (int64_t i = 0; i < n; ++i) z[i] = horner_complex(y[i], k, c);
}

template <class T>
void evaluate_roots(const T* y, T* z, int64_t n, T multiplier, const T* r, int64_t k) {
    // Multiplies the multiplier by y - r for each root: multiplier 2 with roots 1 3 at y = 4 gives
    // 2 * 3 * 1 = 6. With no roots the multiplier itself is the value.
    for (int64_t i = 0; i < n; ++i) {
        T v = multiplier;
        if constexpr (std::is_same_v<T, double>)
            for (int64_t j = 0; j < k; ++j) v = real_product(v, y[i] - r[j]);
        else
            for (int64_t j = 0; j < k; ++j) v = complex_multiply(v, complex_subtract(y[i], r[j]));
        z[i] = v;
    }
}

}  // namespace

double horner_real(double x, int64_t n, const double* c) {
    double v = 0;
    // For 1 2 3 at x = 2, v runs 3, 8, 17. The first step multiplies x by 0, and real_product
    // keeps that 0 for an infinite x, where a plain product would give NaN.
    for (int64_t j = n - 1; j >= 0; --j) v = c[j] + real_product(x, v);
    return v;
}

Complex horner_complex(Complex x, int64_t n, const Complex* c) {
    Complex v = complex_zero;
    for (int64_t j = n - 1; j >= 0; --j) v = complex_add(c[j], complex_multiply(x, v));
    return v;
}

Array* polynomial(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    y = numeric(y);
    if (!y) return nullptr;
    // A polynomial without terms is 0 everywhere. This comes before the box test, so an empty
    // boxed x gives zeros and not a length error; y has already been checked.
    if (x->atom_count == 0) {
        Array* z = alloc_array(T_BOOLEAN, y->atom_count, y->rank, axes(y));
        if (!z) return nullptr;
        std::memset(atoms<uint8_t>(z), 0, size_t(y->atom_count));
        return mark.keep(z);
    }
    Array* multiplier = nullptr;
    Array* terms = x;
    if (is_boxed(x)) {
        if (x->atom_count != 2) return fail_with(ERR_LENGTH);
        multiplier = numeric(contents_of(x, 0));
        // A failed multiplier leaves terms null as well, so one test covers both parts.
        terms = multiplier ? numeric(contents_of(x, 1)) : nullptr;
        if (!terms) return nullptr;
        if (multiplier->rank != 0 || terms->rank > 1) return fail_with(ERR_RANK);
    } else if (!(x->type & T_NUMERIC)) {
        return fail_with(ERR_DOMAIN);
    }
    // All parts must share one type because the evaluators are templates on a single T; one
    // complex part makes the whole result complex.
    uint32_t t = wider(wider(T_FLOATING, terms), y);
    if (multiplier) t = wider(t, multiplier);
    terms = convert_or_fail(t, terms);
    y = convert_or_fail(t, y);
    if (multiplier) multiplier = convert_or_fail(t, multiplier);
    // A null multiplier is normal for plain coefficients and a failed conversion for a boxed x,
    // hence the second look at x.
    if (!terms || !y || (is_boxed(x) && !multiplier)) return nullptr;
    Array* z = alloc_array(t, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    const int64_t n = y->atom_count, k = terms->atom_count;
    if (t == T_FLOATING) {
        if (multiplier)
            evaluate_roots(atoms<double>(y), atoms<double>(z), n, atoms<double>(multiplier)[0],
                           atoms<double>(terms), k);
        else
            evaluate(atoms<double>(y), atoms<double>(z), n, atoms<double>(terms), k);
    } else {
        if (multiplier)
            evaluate_roots(atoms<Complex>(y), atoms<Complex>(z), n, atoms<Complex>(multiplier)[0],
                           atoms<Complex>(terms), k);
        else
            evaluate(atoms<Complex>(y), atoms<Complex>(z), n, atoms<Complex>(terms), k);
    }
    return mark.keep(z);
}

Array* polynomial_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    // Each row of a coefficient table meets each atom of y. A list or scalar x takes the whole of
    // y in one call, so its conversion is done once.
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, 0, &polynomial_dyad);
    return polynomial(x, y);
}
