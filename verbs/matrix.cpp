// Matrix inverse and matrix divide.
//
// The decomposition splits the columns in two halves (the first ceil(n/2) columns first),
// decomposes the first, projects the second onto it and decomposes what is left; the triangular
// inverse splits the same way. Every step is a matrix product of blocks.
//
// Invariants beyond the plain algorithm:
// - A column's length is summed after scaling the column by a power of two near its largest
//   magnitude, so it neither overflows above about 1e154 nor underflows below 1e-154; scaling by
//   a power of two is exact, so in between the length is the unscaled one to the last bit.
// - A table without an inverse is "domain error": when a column's part outside the span of the
//   columns before it is negligible beside the column, and for boolean and integer square tables
//   also when the determinant (the product of R's diagonal) rounds to 0. Lists and scalars keep
//   the plain quotient (%. 0 0 is 0 0).
// - A result that holds a NaN the arguments did not is "domain error", never a value.
#include "verbs/matrix.h"

#include <cmath>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "operators/dot.h"
#include "verbs/arith.h"
#include "verbs/complex.h"
#include "verbs/reverse.h"
#include "verbs/shape.h"
#include "verbs/take.h"

namespace {

constexpr int32_t I = INFINITE_RANK;

// A column whose part outside the span of the columns before it is at most this fraction of its
// length makes the table singular.
constexpr double DEPENDENCE_TOLERANCE = 0x1p-44;

// Determinants above this are left unrounded.
constexpr double ROUNDING_LIMIT = 1e20;

Complex atom_as_complex(const Array* a, int64_t i) {
    switch (a->type) {
    case T_BOOLEAN: return {double(atoms<uint8_t>(a)[i]), 0};
    case T_INTEGER: return {double(atoms<int32_t>(a)[i]), 0};
    case T_FLOATING: return {atoms<double>(a)[i], 0};
    case T_COMPLEX: return atoms<Complex>(a)[i];
    default: return {0, 0};
    }
}

// The Euclidean length of n atoms of a, from atom `first` on, `step` apart.
double length_of(const Array* a, int64_t first, int64_t n, int64_t step) {
    double largest = 0;
    for (int64_t i = 0; i < n; ++i) {
        const Complex z = atom_as_complex(a, first + i * step);
        if (std::isnan(z.re) || std::isnan(z.im)) return NAN;
        largest = std::fmax(largest, std::fmax(std::fabs(z.re), std::fabs(z.im)));
    }
    if (largest == 0 || std::isinf(largest)) return largest;
    const int e = std::ilogb(largest);
    double sum = 0;
    for (int64_t i = 0; i < n; ++i) {
        const Complex z = atom_as_complex(a, first + i * step);
        const double re = std::scalbn(z.re, -e), im = std::scalbn(z.im, -e);
        sum += real_product(re, re) + real_product(im, im);
    }
    return std::scalbn(std::sqrt(sum), e);
}

bool has_nan(const Array* a) {
    if (a->type == T_FLOATING) {
        for (int32_t i = 0; i < a->atom_count; ++i)
            if (std::isnan(atoms<double>(a)[i])) return true;
    } else if (a->type == T_COMPLEX) {
        for (int32_t i = 0; i < a->atom_count; ++i)
            if (std::isnan(atoms<Complex>(a)[i].re) || std::isnan(atoms<Complex>(a)[i].im))
                return true;
    }
    return false;
}

// y itself when numeric, an empty boolean array of its shape when it is empty, else null with
// "domain error".
Array* numeric_argument(Array* y) {
    if (y->type & T_NUMERIC) return y;
    if (y->atom_count) return fail_with(ERR_DOMAIN);
    return alloc_array(T_BOOLEAN, 0, y->rank, axes(y));
}

Array* counts(int32_t a, int32_t b) { return make_integer_pair(a, b); }

Array* boxed_pair(Array* a, Array* b) {
    if (!a || !b) return nullptr;
    Array* z = alloc_array(T_BOXED, 2, 1, nullptr);
    if (!z) return nullptr;
    set_box_item(z, 0, a);
    set_box_item(z, 1, b);
    return z;
}

// The rows of (a ,. b) followed by the rows of c with zero columns in front, to n columns.
Array* upper_blocks(Array* a, Array* b, Array* c, int32_t n) {
    if (!c) return nullptr;
    return append(append_itemwise(a, b), take(counts(axes(c)[0], -n), c));
}

// The product of R's diagonal, rounded to a whole magnitude.
double determinant_magnitude(Array* r) {
    const int32_t n = r->rank == 2 ? axes(r)[1] : 1;
    double p = 1;
    for (int32_t j = 0; j < n; ++j) p *= atom_as_complex(r, int64_t(j) * n + j).re;
    return std::floor(0.5 + std::fabs(p));
}

// Every atom of the floating z made the nearest multiple of 1 % k.
void round_rational_result(double k, Array* z) {
    if (z->type != T_FLOATING) return;
    double* d = atoms<double>(z);
    for (int32_t i = 0; i < z->atom_count; ++i) d[i] = std::floor(0.5 + k * d[i]) / k;
}

// True when a column of the table y has no part of its own beside the columns before it.
bool has_dependent_column(Array* y, Array* r) {
    const int32_t m = axes(y)[0], n = axes(y)[1];
    for (int32_t j = 0; j < n; ++j) {
        const Complex d = atom_as_complex(r, int64_t(j) * n + j);
        const double own = complex_abs(d.re, d.im);
        if (own <= DEPENDENCE_TOLERANCE * length_of(y, j, m, n)) return true;
    }
    return false;
}

// Steps shared by %. y and x %. y for a y of rank 2 or less: the (left) inverse z, R, and
// whether z was rounded to the determinant.
struct InverseParts {
    Array* z = nullptr;
    Array* r = nullptr;
    double k = 0;
};

bool inverse_parts(Array* y, InverseParts* out) {
    Array* pair = qr_decompose(y);
    if (!pair) return false;
    Array* q = box_item(pair, 0);
    Array* r = box_item(pair, 1);
    Array* qt = transpose(q);
    if (qt && qt->type == T_COMPLEX) qt = conjugate(qt);
    Array* z = matrix_product(triangular_inverse(r), qt);
    if (!z) return false;
    out->r = r;
    if (y->rank == 2) {
        const bool square = axes(y)[0] == axes(y)[1];
        const bool integral = y->type == T_BOOLEAN || y->type == T_INTEGER;
        const double k = square && integral ? determinant_magnitude(r) : 0;
        if (has_dependent_column(y, r) || (square && integral && k == 0)) {
            signal_error(ERR_DOMAIN);
            return false;
        }
        if (k && k <= ROUNDING_LIMIT) {
            round_rational_result(k, z);
            out->k = k;
        }
    } else {
        z = reshape_to_shape(shape_of(y), z);
        if (!z) return false;
    }
    out->z = z;
    return true;
}

}  // namespace

Array* qr_decompose(Array* y, Array*) {
    if (!y) return nullptr;
    if (y->rank > 2) return fail_with(ERR_RANK);
    const int32_t m = y->rank == 0 ? 1 : axes(y)[0];
    const int32_t n = y->rank == 2 ? axes(y)[1] : 1;
    if (y->rank == 2 && m < n) return fail_with(ERR_LENGTH);
    const TempMark mark;
    y = numeric_argument(y);
    if (!y) return nullptr;
    if (n <= 1) {
        Array* norm = make_floating_scalar(length_of(y, 0, y->atom_count, 1));
        Array* r = reshape_to_shape(counts(n, n), norm);
        return mark.keep(boxed_pair(ravel_items(divide(y, norm)), r));
    }
    const int32_t h = (n + 1) / 2;
    Array* first = qr_decompose(take(counts(m, h), y));
    if (!first) return nullptr;
    Array* q0 = box_item(first, 0);
    Array* r0 = box_item(first, 1);
    Array* y1 = drop(counts(0, h), y);
    Array* b = matrix_product(conjugate(transpose(q0)), y1);
    Array* second = qr_decompose(minus(y1, matrix_product(q0, b)));
    if (!second) return nullptr;
    Array* q = append_itemwise(q0, box_item(second, 0));
    Array* r = upper_blocks(r0, b, box_item(second, 1), n);
    return mark.keep(boxed_pair(q, r));
}

Array* triangular_inverse(Array* y, Array*) {
    if (!y) return nullptr;
    if (y->rank > 2) return fail_with(ERR_RANK);
    if (y->rank == 2 && axes(y)[0] != axes(y)[1]) return fail_with(ERR_LENGTH);
    if (y->rank == 1 && axes(y)[0] != 1) return fail_with(ERR_LENGTH);
    const int32_t n = y->rank == 2 ? axes(y)[1] : 1;
    if (n <= 1) return reciprocal(y);
    const TempMark mark;
    const int32_t h = (n + 1) / 2;
    Array* a = triangular_inverse(take(counts(h, h), y));
    Array* c = triangular_inverse(drop(counts(h, h), y));
    Array* b = take(counts(h, h - n), y);
    Array* d = negate(matrix_product(a, matrix_product(b, c)));
    return mark.keep(upper_blocks(a, d, c, n));
}

Array* matrix_inverse(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 2) return apply_monad_cells(y, self, 2, &matrix_inverse);
    const TempMark mark;
    InverseParts parts;
    if (!inverse_parts(y, &parts)) return nullptr;
    if (has_nan(parts.z) && !has_nan(y)) return fail_with(ERR_DOMAIN);
    return mark.keep(parts.z);
}

Array* matrix_divide(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (y->rank > 2) return apply_dyad_cells(x, y, self, I, 2, &matrix_divide);
    const TempMark mark;
    InverseParts parts;
    if (!inverse_parts(y, &parts)) return nullptr;
    Array* z = matrix_product(parts.z, x);
    if (!z) return nullptr;
    if (parts.k && (x->type == T_BOOLEAN || x->type == T_INTEGER))
        round_rational_result(parts.k, z);
    if (has_nan(z) && !has_nan(x) && !has_nan(y)) return fail_with(ERR_DOMAIN);
    return mark.keep(z);
}
