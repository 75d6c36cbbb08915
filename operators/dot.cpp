// The dot conjunction: inner products, determinants, and the even and odd parts.
//
// The fast matrix product. Rows of the result run over the leading axes of x, columns over the
// trailing axes of y; every element sums its products in ascending order of the inner index, and
// the blocking below only chooses which elements advance together, so the sums are those of the
// plain loop to the last bit. A product with a zero factor is zero whatever the other factor
// holds, as in the times verb, so an infinity beside a zero weight adds nothing; a finite weight
// takes the plain vectorised loop, which gives the same sums (a sum never holds -0, so adding a
// product of either zero sign changes nothing).
//
// Determinants go by expansion along the first column, through the operands themselves. The
// determinant -/ . * of a square numeric table takes a direct route: exact elimination without
// fractions for booleans and integers (the expansion's value, and no rounding at all), the
// expansion itself for small floating and complex tables, and elimination with row exchanges for
// larger ones, where the expansion's n! products are out of reach.
#include "operators/dot.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "operators/compose.h"
#include "operators/insert.h"
#include "verbs/complex.h"
#include "verbs/shape.h"

namespace {

constexpr int32_t I = INFINITE_RANK;

// Tables of this order or less keep the expansion by minors, whatever their atoms; above it the
// expansion's n! products are out of reach and elimination takes over.
constexpr int32_t EXPANSION_LIMIT = 6;

// The blocks of the product: a run of columns of y and z, and a run of rows of y, that stay in
// the caches while every row of x passes over them.
constexpr int64_t COLUMN_BLOCK = 256;
constexpr int64_t INNER_BLOCK = 128;

Array* operand_f(Array* self) { return deref(body_of(self)->f); }
Array* operand_g(Array* self) { return deref(body_of(self)->g); }

// ---- The fast matrix product ----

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

// Walks the blocks: for every run of columns and every run of inner rows, each row i of x adds
// its products with those rows of y to row i of z, in ascending order of the inner index. The
// row step is called as step(weight, row of y, row of z, columns).
template <class X, class Y, class Z, class Step>
void blocked_product(const X* x, const Y* y, Z* z, const ProductShape& s, Step step) {
    for (int64_t c0 = 0; c0 < s.p; c0 += COLUMN_BLOCK) {
        const int64_t cn = std::min(COLUMN_BLOCK, s.p - c0);
        for (int64_t t0 = 0; t0 < s.k; t0 += INNER_BLOCK) {
            const int64_t t1 = std::min(t0 + INNER_BLOCK, s.k);
            for (int64_t i = 0; i < s.m; ++i) {
                const X* xi = x + i * s.k;
                Z* zi = z + i * s.p + c0;
                for (int64_t t = t0; t < t1; ++t) step(xi[t], y + t * s.p + c0, zi, cn);
            }
        }
    }
}

void product_booleans(const uint8_t* x, const uint8_t* y, int32_t* z, const ProductShape& s) {
    std::memset(z, 0, size_t(s.m * s.p) * 4);
    blocked_product(x, y, z, s,
                    [](uint8_t a, const uint8_t* RESTRICT row, int32_t* RESTRICT out, int64_t n) {
                        if (!a) return;
                        for (int64_t c = 0; c < n; ++c) out[c] += row[c];
                    });
}

// A weight that is finite and not zero multiplies plainly; an infinite or NaN weight keeps the
// zero rule for every factor.
template <class T>
void product_reals(const T* x, const T* y, double* z, const ProductShape& s) {
    std::memset(z, 0, size_t(s.m * s.p) * 8);
    blocked_product(x, y, z, s, [](T t, const T* RESTRICT row, double* RESTRICT out, int64_t n) {
        const double a = double(t);
        if (a == 0) return;
        if (std::isfinite(a)) {
            for (int64_t c = 0; c < n; ++c) out[c] += a * double(row[c]);
        } else {
            for (int64_t c = 0; c < n; ++c) out[c] += real_product(a, double(row[c]));
        }
    });
}

void product_complex(const Complex* x, const Complex* y, Complex* z, const ProductShape& s) {
    for (int64_t j = 0; j < s.m * s.p; ++j) z[j] = complex_zero;
    blocked_product(x, y, z, s, [](Complex a, const Complex* row, Complex* out, int64_t n) {
        if (is_zero(a)) return;
        for (int64_t c = 0; c < n; ++c) {
            const Complex q = complex_multiply(a, row[c]);
            out[c].re += q.re;
            out[c].im += q.im;
        }
    });
}

// ---- Determinants ----

bool is_primitive_verb(const Array* v, uint8_t id) {
    if (!v || v->type != T_VERB) return false;
    const FunctionBody* b = body_of(v);
    return b->id == id && !b->f && !b->g && !b->h;
}

// f/ for the primitive f with the given id.
bool is_insert_of(const Array* v, uint8_t id) {
    if (!v || v->type != T_VERB || body_of(v)->id != ID_INSERT) return false;
    return is_primitive_verb(deref(body_of(v)->f), id);
}

bool is_times_at_rank_zero(const Array* v) {
    return is_primitive_verb(v, '*') && body_of(v)->lr == 0 && body_of(v)->rr == 0;
}

// The head of every row of a table.
Array* first_column(Array* y) {
    const int32_t m = axes(y)[0], c = axes(y)[1];
    const uint32_t bytes = atom_size(y->type);
    Array* z = alloc_array(y->type, m, 1, nullptr);
    if (!z) return nullptr;
    const char* s = atoms<char>(y);
    char* d = atoms<char>(z);
    for (int32_t i = 0; i < m; ++i) std::memcpy(d + i * bytes, s + int64_t(i) * c * bytes, bytes);
    return z;
}

// The determinant of a square integer table by elimination without fractions (each step divides
// exactly by the previous pivot), in 128 bits; false when a value would not fit.
bool exact_determinant(const std::vector<__int128>& table, int32_t n, __int128* det) {
    std::vector<__int128> a = table;
    __int128 previous = 1;
    bool negative = false;
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (a[size_t(k) * n + k] == 0) {
            int32_t r = k + 1;
            while (r < n && a[size_t(r) * n + k] == 0) ++r;
            if (r == n) {
                *det = 0;
                return true;
            }
            for (int32_t j = k; j < n; ++j) std::swap(a[size_t(k) * n + j], a[size_t(r) * n + j]);
            negative = !negative;
        }
        const __int128 pivot = a[size_t(k) * n + k];
        for (int32_t i = k + 1; i < n; ++i) {
            const __int128 lead = a[size_t(i) * n + k];
            for (int32_t j = k + 1; j < n; ++j) {
                __int128 p, q, d;
                if (__builtin_mul_overflow(a[size_t(i) * n + j], pivot, &p) ||
                    __builtin_mul_overflow(lead, a[size_t(k) * n + j], &q) ||
                    __builtin_sub_overflow(p, q, &d))
                    return false;
                a[size_t(i) * n + j] = d / previous;
            }
        }
        previous = pivot;
    }
    *det = negative ? -a[size_t(n) * n - 1] : a[size_t(n) * n - 1];
    return true;
}

// Elimination with row exchanges (the largest magnitude of the column as the pivot); the
// determinant is the signed product of the pivots, and a column of zeros makes it 0.
template <class T, class Magnitude, class Divide, class Multiply, class Subtract>
T eliminate(std::vector<T> a, int32_t n, T zero, T one, Magnitude magnitude, Divide divide,
            Multiply multiply, Subtract subtract) {
    T det = one;
    bool negative = false;
    for (int32_t k = 0; k < n; ++k) {
        int32_t r = k;
        double best = magnitude(a[size_t(k) * n + k]);
        for (int32_t i = k + 1; i < n; ++i) {
            const double m = magnitude(a[size_t(i) * n + k]);
            if (m > best) best = m, r = i;
        }
        if (best == 0) return zero;
        if (r != k) {
            for (int32_t j = k; j < n; ++j) std::swap(a[size_t(k) * n + j], a[size_t(r) * n + j]);
            negative = !negative;
        }
        const T pivot = a[size_t(k) * n + k];
        det = multiply(det, pivot);
        for (int32_t i = k + 1; i < n; ++i) {
            const T factor = divide(a[size_t(i) * n + k], pivot);
            for (int32_t j = k + 1; j < n; ++j)
                a[size_t(i) * n + j] =
                    subtract(a[size_t(i) * n + j], multiply(factor, a[size_t(k) * n + j]));
        }
    }
    return negative ? subtract(zero, det) : det;
}

double floating_determinant(std::vector<double> a, int32_t n) {
    return eliminate<double>(
        std::move(a), n, 0.0, 1.0, [](double v) { return std::fabs(v); },
        [](double p, double q) { return p / q; }, [](double p, double q) { return p * q; },
        [](double p, double q) { return p - q; });
}

// -/ . * of a square numeric table above the expansion limit without the expansion; null
// (nothing signalled) when the expansion is to be used.
Array* direct_determinant(Array* y) {
    const int32_t n = axes(y)[0];
    const size_t count = size_t(n) * n;
    if (n <= EXPANSION_LIMIT) return nullptr;
    if (y->type == T_BOOLEAN || y->type == T_INTEGER) {
        std::vector<__int128> a(count);
        for (size_t i = 0; i < count; ++i)
            a[i] = y->type == T_BOOLEAN ? atoms<uint8_t>(y)[i] : atoms<int32_t>(y)[i];
        __int128 det;
        if (exact_determinant(a, n, &det)) {
            if (det >= INT32_MIN && det <= INT32_MAX) return make_integer_scalar(int32_t(det));
            return make_floating_scalar(double(det));
        }
        std::vector<double> f(count);
        for (size_t i = 0; i < count; ++i) f[i] = double(a[i]);
        return make_floating_scalar(floating_determinant(std::move(f), n));
    }
    if (y->type == T_FLOATING) {
        std::vector<double> a(atoms<double>(y), atoms<double>(y) + count);
        return make_floating_scalar(floating_determinant(std::move(a), n));
    }
    std::vector<Complex> a(atoms<Complex>(y), atoms<Complex>(y) + count);
    const Complex det = eliminate<Complex>(
        std::move(a), n, complex_zero, Complex{1, 0},
        [](Complex v) { return complex_abs(v.re, v.im); }, &complex_divide, &complex_multiply,
        &complex_subtract);
    Array* z = alloc_array(T_COMPLEX, 1, 0, nullptr);
    if (!z) return nullptr;
    atoms<Complex>(z)[0] = det;
    return z;
}

bool takes_direct_determinant(const Array* y, Array* self) {
    return y->rank == 2 && axes(y)[0] == axes(y)[1] && (y->type & T_NUMERIC) &&
           is_insert_of(operand_f(self), '-') && is_times_at_rank_zero(operand_g(self));
}

// The fork u (-:@:op) (u&v).
Array* make_symmetric_part(Array* u, Array* v, uint8_t op) {
    if (!u || !v) return nullptr;
    if (u->type != T_VERB || v->type != T_VERB) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Array* half = make_atop_infinite(primitive_by_id(ID_HALVE), primitive_by_id(op));
    return mark.keep(make_fork(u, half, make_bond_or_compose(u, v)));
}

Array* inner_product_cell(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    return mark.keep(call_monad(call_dyad(x, y, operand_g(self)), operand_f(self)));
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

Array* make_dot(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    if (u->type != T_VERB || v->type != T_VERB) return fail_with(ERR_DOMAIN);
    const bool fast = is_times_at_rank_zero(v) && is_insert_of(u, '+') &&
                      body_of(deref(body_of(u)->f))->lr == 0 &&
                      body_of(deref(body_of(u)->f))->rr == 0;
    return make_function(ID_DOT, T_VERB, &determinant_monad,
                         fast ? &matrix_product_dyad : &inner_product_dyad, u, v, nullptr, 0, 2,
                         I, I);
}

Array* make_even_part(Array* u, Array* v, Array*) { return make_symmetric_part(u, v, '+'); }

Array* make_odd_part(Array* u, Array* v, Array*) { return make_symmetric_part(u, v, '-'); }

Array* matrix_product_dyad(Array* x, Array* y, Array*) { return matrix_product(x, y); }

// x u@(v"(l+1, _)) y, l being v's left rank: u of v between each cell of x of rank l+1 and y.
Array* inner_product_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const int32_t l = left_rank_of(operand_g(self));
    const int32_t k = l >= I - 1 ? I : l + 1;
    if (x->rank <= k) return inner_product_cell(x, y, self);
    return apply_dyad_cells(x, y, self, k, I, &inner_product_cell);
}

Array* determinant_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 2) return apply_monad_cells(y, self, 2, &determinant_monad);
    const TempMark mark;
    const int32_t c = y->rank == 2 ? axes(y)[1] : 1;
    if (c == 0) {
        Array* insert = make_insert(operand_g(self), nullptr);
        return mark.keep(call_monad(empty_boolean_list, insert));
    }
    if (c == 1) return mark.keep(call_monad(ravel(y), operand_f(self)));
    if (takes_direct_determinant(y, self)) {
        if (Array* d = direct_determinant(y)) return mark.keep(d);
        if (error_number) return nullptr;
    }
    Array* dets = determinant_monad(minors(y), self);
    return mark.keep(inner_product_dyad(first_column(y), dets, self));
}

Array* minors(Array* y) {
    if (!y) return nullptr;
    const int32_t m = axes(y)[0], c = axes(y)[1];
    const int32_t rows = m > 0 ? m - 1 : 0, columns = c - 1;
    const int32_t shape[3] = {m, rows, columns};
    Array* z = alloc_array(y->type, int64_t(m) * rows * columns, 3, shape);
    if (!z) return nullptr;
    const uint32_t bytes = atom_size(y->type);
    const char* s = atoms<char>(y);
    char* d = atoms<char>(z);
    for (int32_t leave = 0; leave < m; ++leave)
        for (int32_t r = 0; r < m; ++r) {
            if (r == leave) continue;
            const size_t run = size_t(columns) * bytes;
            std::memcpy(d, s + (int64_t(r) * c + 1) * bytes, run);
            d += run;
        }
    return z;
}
