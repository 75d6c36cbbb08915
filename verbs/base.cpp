// Base value and representation.
//
// Base value is a matrix product of the digits with the weights of their places; short boolean
// rows are assembled directly. Representation peels digits from the last radix to the first:
// integer radices on integers in 64-bit arithmetic (so that no quotient of the most negative
// integer overflows), everything else through the residue, minus and divide verbs, so that
// floating and complex values are represented by the same rules as those verbs.
//
// Special cases: #. of a boolean array with rows shorter than 32 bits; x #: y for a list x and
// boolean or integer arguments; #: y for boolean and integer y.
#include "verbs/base.h"

#include <cmath>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "operators/dot.h"
#include "verbs/arith.h"
#include "verbs/box.h"
#include "verbs/complex.h"

namespace {

constexpr int32_t INT32_LOW = -2147483647 - 1;

// Atom i of a as a scalar of its type.
Array* atom_scalar(const Array* a, int64_t i) {
    const uint32_t size = atom_size(a->type);
    Array* z = alloc_array(a->type, 1, 0, nullptr);
    if (z) std::memcpy(atoms<char>(z), atoms<char>(a) + i * size, size);
    return z;
}

// The radix of place i of w places: the scalar x itself, or atom i of the list x.
template <class T>
T radix_at(const T* x, bool scalar, int64_t i) {
    return scalar ? x[0] : x[i];
}

Array* boolean_weights(int64_t w, const Array* x) {
    Array* z = alloc_array(T_BOOLEAN, w, 1, nullptr);
    if (!z || w == 0) return z;
    const uint8_t* r = atoms<uint8_t>(x);
    uint8_t* d = atoms<uint8_t>(z);
    d[w - 1] = 1;
    for (int64_t i = w - 2; i >= 0; --i) d[i] = d[i + 1] & radix_at(r, x->rank == 0, i + 1);
    return z;
}

template <class T>
Array* real_weights(int64_t w, const Array* x) {
    Array* z = alloc_array(T_FLOATING, w, 1, nullptr);
    if (!z || w == 0) return z;
    const T* r = atoms<T>(x);
    double* d = atoms<double>(z);
    d[w - 1] = 1;
    for (int64_t i = w - 2; i >= 0; --i) d[i] = double(radix_at(r, x->rank == 0, i + 1)) * d[i + 1];
    return z;
}

// The suffix products of the radices, the last place weighing 1: the place before it weighs the
// last radix itself, not that radix times 1.
Array* complex_weights(int64_t w, const Array* x) {
    Array* z = alloc_array(T_COMPLEX, w, 1, nullptr);
    if (!z || w == 0) return z;
    const Complex* r = atoms<Complex>(x);
    Complex* d = atoms<Complex>(z);
    d[w - 1] = {1, 0};
    if (w >= 2) d[w - 2] = radix_at(r, x->rank == 0, w - 1);
    for (int64_t i = w - 3; i >= 0; --i)
        d[i] = complex_multiply(radix_at(r, x->rank == 0, i + 1), d[i + 1]);
    return z;
}

// The weights of n digits in the radix x (a scalar or a list of rank 1).
Array* decode_weights(int64_t n, Array* x) {
    const int64_t w = x->rank == 0 ? n : x->atom_count;
    if (x->atom_count == 0) return boolean_weights(0, x);
    switch (x->type) {
    case T_BOOLEAN:
        return boolean_weights(w, x);
    case T_INTEGER:
        return integral_floats_to_integer(real_weights<int32_t>(w, x));
    case T_FLOATING:
        return real_weights<double>(w, x);
    case T_COMPLEX:
        return complex_weights(w, x);
    default:
        return fail_with(ERR_DOMAIN);
    }
}

int64_t last_axis(const Array* y) { return y->rank ? axes(y)[y->rank - 1] : 1; }

// Rows of fewer than 32 bits, the last bit weighing 1.
Array* decode_short_bits(Array* y) {
    const int64_t n = last_axis(y);
    const int32_t r = y->rank ? y->rank - 1 : 0;
    const int64_t rows = n ? y->atom_count / n : checked_product(r, axes(y));
    Array* z = alloc_array(T_INTEGER, rows, r, axes(y));
    if (!z) return nullptr;
    const uint8_t* b = atoms<uint8_t>(y);
    int32_t* d = atoms<int32_t>(z);
    for (int64_t i = 0; i < rows; ++i, b += n) {
        uint32_t v = 0;
        for (int64_t j = 0; j < n; ++j) v = v << 1 | b[j];
        d[i] = int32_t(v);
    }
    return z;
}

// The residue of e modulo f for the 64-bit values of the integer path: 0 or of f's sign.
int64_t residue_wide(int64_t f, int64_t e) {
    if (f == 0) return e;
    const int64_t r = e % f;
    return r != 0 && (r < 0) != (f < 0) ? r + f : r;
}

// x #: y for a list x and integer y of any shape: the digits of each atom from the last radix to
// the first. A quotient can reach 2^31 only past a radix of -1, and a zero radix after that
// makes a digit that needs a floating result.
Array* encode_integers(Array* x, Array* y) {
    const int64_t w = x->atom_count, n = y->atom_count;
    if (y->rank >= MAX_RANK) return fail_with(ERR_LIMIT);
    int32_t shape[MAX_RANK];
    std::memcpy(shape, axes(y), 4 * size_t(y->rank));
    shape[y->rank] = int32_t(w);
    if (n * w > 2147483647) return fail_with(ERR_WS_FULL);
    Array* z = alloc_array(T_INTEGER, n * w, y->rank + 1, shape);
    if (!z) return nullptr;
    const int32_t* f = atoms<int32_t>(x);
    const int32_t* e = atoms<int32_t>(y);
    int32_t* d = atoms<int32_t>(z);
    for (int64_t i = 0; i < n; ++i, d += w) {
        int64_t q = e[i];
        for (int64_t j = w - 1; j >= 0; --j) {
            const int64_t digit = residue_wide(f[j], q);
            if (digit < INT32_LOW || digit > 2147483647) return nullptr;
            d[j] = int32_t(digit);
            q = f[j] == 0 ? 0 : (q - digit) / f[j];
        }
    }
    return z;
}

// The same digits as doubles, for the one case whose digit does not fit in 32 bits.
Array* encode_integers_as_floats(Array* x, Array* y) {
    const int64_t w = x->atom_count, n = y->atom_count;
    int32_t shape[MAX_RANK];
    std::memcpy(shape, axes(y), 4 * size_t(y->rank));
    shape[y->rank] = int32_t(w);
    Array* z = alloc_array(T_FLOATING, n * w, y->rank + 1, shape);
    if (!z) return nullptr;
    const int32_t* f = atoms<int32_t>(x);
    const int32_t* e = atoms<int32_t>(y);
    double* d = atoms<double>(z);
    for (int64_t i = 0; i < n; ++i, d += w) {
        int64_t q = e[i];
        for (int64_t j = w - 1; j >= 0; --j) {
            const int64_t digit = residue_wide(f[j], q);
            d[j] = double(digit);
            q = f[j] == 0 ? 0 : (q - digit) / f[j];
        }
    }
    return z;
}

// x #: y for a list x and a scalar y, through the verbs: d = f | q, then q = (q - d) % f.
Array* encode_by_verbs(Array* x, Array* y) {
    const TempMark mark;
    const int64_t w = x->atom_count;
    Array* digits = alloc_array(T_BOXED, w, 1, nullptr);
    if (!digits) return nullptr;
    Array* q = y;
    for (int64_t j = w - 1; j >= 0; --j) {
        Array* f = atom_scalar(x, j);
        Array* d = residue(f, q);
        if (!d) return nullptr;
        set_box_item(digits, j, d);
        q = divide(minus(q, d), f);
        if (!q) return nullptr;
    }
    return mark.keep(open_box(digits));
}

bool is_boolean_or_integer(const Array* a) { return a->type == T_BOOLEAN || a->type == T_INTEGER; }

// The number of binary digits of the largest magnitude among integers, at least 1; 32 when the
// most negative integer is among them.
int32_t binary_width(const Array* y) {
    const int32_t* v = atoms<int32_t>(y);
    uint32_t largest = 0;
    for (int32_t i = 0; i < y->atom_count; ++i) {
        if (v[i] == INT32_LOW) return 32;
        const uint32_t m = uint32_t(v[i] < 0 ? -v[i] : v[i]);
        if (m > largest) largest = m;
    }
    int32_t w = 1;
    while (w < 32 && (largest >> w) != 0) ++w;
    return w;
}

Array* encode_binary_integers(Array* y) {
    const int32_t w = binary_width(y);
    if (y->rank >= MAX_RANK) return fail_with(ERR_LIMIT);
    int32_t shape[MAX_RANK];
    std::memcpy(shape, axes(y), 4 * size_t(y->rank));
    shape[y->rank] = w;
    if (int64_t(y->atom_count) * w > 2147483647) return fail_with(ERR_WS_FULL);
    Array* z = alloc_array(T_BOOLEAN, int64_t(y->atom_count) * w, y->rank + 1, shape);
    if (!z) return nullptr;
    const int32_t* v = atoms<int32_t>(y);
    uint8_t* d = atoms<uint8_t>(z);
    // Two's complement digits of width w are the low w bits of the 32-bit pattern.
    for (int32_t i = 0; i < y->atom_count; ++i, d += w) {
        const uint32_t c = uint32_t(v[i]);
        for (int32_t j = 0; j < w; ++j) d[w - 1 - j] = uint8_t((c >> j) & 1);
    }
    return z;
}

// y reshaped to its shape followed by one more axis of length k (1 or 0).
Array* with_trailing_axis(Array* y, int32_t k) {
    if (y->rank >= MAX_RANK) return fail_with(ERR_LIMIT);
    int32_t shape[MAX_RANK];
    std::memcpy(shape, axes(y), 4 * size_t(y->rank));
    shape[y->rank] = k;
    Array* z = alloc_array(y->type, k ? y->atom_count : 0, y->rank + 1, shape);
    if (z && k)
        std::memcpy(atoms<char>(z), atoms<char>(y), size_t(y->atom_count) * atom_size(y->type));
    return z;
}

// The largest magnitude of a floating or complex array, at least 1.
double largest_magnitude(const Array* y) {
    double m = 1;
    if (y->type == T_COMPLEX) {
        const Complex* c = atoms<Complex>(y);
        for (int32_t i = 0; i < y->atom_count; ++i) m = std::fmax(m, complex_abs(c[i].re, c[i].im));
    } else {
        const double* v = atoms<double>(y);
        for (int32_t i = 0; i < y->atom_count; ++i) m = std::fmax(m, std::fabs(v[i]));
    }
    return m;
}

// (1 + <. 2 ^. 1 >. >./ | y) $ 2, then x #: y.
Array* encode_binary_general(Array* y) {
    if (!(y->type & (T_FLOATING | T_COMPLEX))) return fail_with(ERR_DOMAIN);
    const double width = 1 + tolerant_floor(std::log(largest_magnitude(y)) / std::log(2.0));
    if (!(width >= 0 && width <= 2147483647.0)) return fail_with(ERR_DOMAIN);
    return encode(make_progression(int64_t(width), 2, 0), y);
}

}  // namespace

Array* decode_binary(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    if (y->type == T_BOOLEAN && last_axis(y) < 32) return mark.keep(decode_short_bits(y));
    return mark.keep(decode(integer_two, y));
}

Array* decode(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* w = decode_weights(last_axis(y), x);
    if (!w) return nullptr;
    return mark.keep(matrix_product(y, w));
}

Array* encode_binary(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    if (y->type == T_BOOLEAN || is_empty(y))
        return mark.keep(with_trailing_axis(y, is_empty(y) ? 0 : 1));
    if (y->type == T_INTEGER) return mark.keep(encode_binary_integers(y));
    return mark.keep(encode_binary_general(y));
}

Array* encode(Array* x, Array* y) { return encode_dyad(x, y, nullptr); }

Array* decode_binary_monad(Array* y, Array*) { return decode_binary(y); }

Array* decode_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, 1, &decode_dyad);
    return decode(x, y);
}

Array* encode_binary_monad(Array* y, Array*) { return encode_binary(y); }

Array* encode_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, 0, &encode_dyad);
    if (x->rank == 0) return residue(x, y);
    const TempMark mark;
    if (is_boolean_or_integer(x) && is_boolean_or_integer(y)) {
        if (!unify_types(&x, &y, T_INTEGER)) return nullptr;
        Array* z = encode_integers(x, y);
        if (!z && !error_number) z = encode_integers_as_floats(x, y);
        return mark.keep(z);
    }
    if (y->rank > 0) return apply_dyad_cells(x, y, self, 1, 0, &encode_dyad);
    return mark.keep(encode_by_verbs(x, y));
}
