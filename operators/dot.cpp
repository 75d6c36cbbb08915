// The fast matrix product.
//
// Rows of the result run over the leading axes of x, columns over the trailing axes of y; each
// element is accumulated row by row of y in ascending order of the inner index, so every type
// sums its terms in the same order. A product with a zero factor is zero whatever the other
// factor holds, as in the times verb, so an infinity beside a zero weight adds nothing.
#include "operators/dot.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "verbs/complex.h"

namespace {

// The shape of the product and its three extents: m rows, k inner, p columns.
struct ProductShape {
    int64_t m, k, p;
    int32_t rank;
    int32_t shape[2 * MAX_RANK];
};

// A scalar repeated into a list of k atoms.
Array* repeat_scalar(Array* a, int64_t k) {
    Array* z = alloc_array(a->type, k, 1, nullptr);
    if (!z) return nullptr;
    fill_by_doubling(size_t(k) * atom_size(a->type), atoms<char>(z), atom_size(a->type),
                     atoms<char>(a));
    return z;
}

bool plan_product(const Array* x, const Array* y, ProductShape* s) {
    const int32_t rx = x->rank, ry = y->rank;
    if (rx == 0 && ry == 0) {
        *s = {1, 1, 1, 0, {}};
        return true;
    }
    if (axes(x)[rx - 1] != axes(y)[0]) {
        signal_error(ERR_LENGTH);
        return false;
    }
    if (rx + ry - 2 > MAX_RANK) {
        signal_error(ERR_LIMIT);
        return false;
    }
    s->k = axes(x)[rx - 1];
    s->m = checked_product(rx - 1, axes(x));
    s->p = checked_product(ry - 1, axes(y) + 1);
    s->rank = rx + ry - 2;
    std::memcpy(s->shape, axes(x), 4 * size_t(rx - 1));
    std::memcpy(s->shape + rx - 1, axes(y) + 1, 4 * size_t(ry - 1));
    if (s->m < 0 || s->p < 0 || s->m * s->p > 2147483647) {
        signal_error(ERR_WS_FULL);
        return false;
    }
    return true;
}

void product_booleans(const uint8_t* x, const uint8_t* y, int32_t* z, const ProductShape& s) {
    std::memset(z, 0, size_t(s.m * s.p) * 4);
    for (int64_t i = 0; i < s.m; ++i, x += s.k, z += s.p)
        for (int64_t t = 0; t < s.k; ++t) {
            if (!x[t]) continue;
            const uint8_t* RESTRICT row = y + t * s.p;
            int32_t* RESTRICT out = z;
            for (int64_t c = 0; c < s.p; ++c) out[c] += row[c];
        }
}

template <class T>
void product_reals(const T* x, const T* y, double* z, const ProductShape& s) {
    std::memset(z, 0, size_t(s.m * s.p) * 8);
    for (int64_t i = 0; i < s.m; ++i, x += s.k, z += s.p)
        for (int64_t t = 0; t < s.k; ++t) {
            const double a = double(x[t]);
            if (a == 0) continue;
            const T* RESTRICT row = y + t * s.p;
            double* RESTRICT out = z;
            for (int64_t c = 0; c < s.p; ++c) out[c] += real_product(a, double(row[c]));
        }
}

void product_complex(const Complex* x, const Complex* y, Complex* z, const ProductShape& s) {
    for (int64_t j = 0; j < s.m * s.p; ++j) z[j] = {0, 0};
    for (int64_t i = 0; i < s.m; ++i, x += s.k, z += s.p)
        for (int64_t t = 0; t < s.k; ++t) {
            const Complex a = x[t];
            if (is_zero(a)) continue;
            const Complex* row = y + t * s.p;
            for (int64_t c = 0; c < s.p; ++c) {
                const Complex q = complex_multiply(a, row[c]);
                z[c].re += q.re;
                z[c].im += q.im;
            }
        }
}

}  // namespace

Array* matrix_product(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    uint32_t t = unify_types(&x, &y, T_BOOLEAN);
    if (!t) return nullptr;
    if (!(t & T_NUMERIC)) {
        if (x->atom_count || y->atom_count) return fail_with(ERR_DOMAIN);
        t = T_BOOLEAN;
    }
    if (x->rank == 0 && y->rank > 0) x = repeat_scalar(x, axes(y)[0]);
    if (y->rank == 0 && x->rank > 0) y = repeat_scalar(y, axes(x)[x->rank - 1]);
    if (!x || !y) return nullptr;
    ProductShape s;
    if (!plan_product(x, y, &s)) return nullptr;
    const uint32_t zt = t == T_BOOLEAN ? T_INTEGER : t == T_COMPLEX ? T_COMPLEX : T_FLOATING;
    Array* z = alloc_array(zt, s.m * s.p, s.rank, s.shape);
    if (!z) return nullptr;
    switch (t) {
    case T_BOOLEAN:
        product_booleans(atoms<uint8_t>(x), atoms<uint8_t>(y), atoms<int32_t>(z), s);
        break;
    case T_INTEGER:
        product_reals(atoms<int32_t>(x), atoms<int32_t>(y), atoms<double>(z), s);
        z = integral_floats_to_integer(z);
        break;
    case T_FLOATING:
        product_reals(atoms<double>(x), atoms<double>(y), atoms<double>(z), s);
        break;
    default:
        product_complex(atoms<Complex>(x), atoms<Complex>(y), atoms<Complex>(z), s);
        break;
    }
    return mark.keep(z);
}
