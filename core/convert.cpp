// Type conversion: the conversion table, the narrowing tests and demotion.
#include "core/convert.h"

#include <cstring>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/startup.h"

// Converts an array to another type atom by atom, keeping its shape, with try_convert as the hub
// that the converting and demoting helpers go through. A widening gets its result array first and
// fills it in pieces; a narrowing tests the atoms, makes its own array and writes the out pointer
// only once all have passed. The float and complex narrowings read the global default_tolerance
// when they run, so changing it changes which values may narrow.
double comparison_tolerance = 0;
double default_tolerance = 0;
double infinity_double = 0;
double indeterminate_double = 0;

namespace {

struct Complex2 {
    double re, im;
};

Array* like(uint32_t type, Array* y) { return alloc_array(type, y->atom_count, y->rank, axes(y)); }

// Widening goes in pieces, with the break polled between them; false once broken off.
constexpr int32_t WIDEN_PIECE = 1 << 20;

// Every 32-bit integer fits a double exactly, so no value is tested. With 2,500,000 atoms the
// pieces end at 1,048,576, 2,097,152 and 2,500,000, and the break is polled before the second and
// third only.
template <class From, class To>
bool widen(const Array* y, Array* z) {
    const From* s = atoms<From>(y);
    To* d = atoms<To>(z);
    const int32_t n = y->atom_count;
    for (int32_t a = 0; a < n; a += WIDEN_PIECE) {
        if (a && !poll_break()) return false;
        const int32_t b = n - a < WIDEN_PIECE ? n : a + WIDEN_PIECE;
        for (int32_t i = a; i < b; ++i) d[i] = To(s[i]);
    }
    return true;
}

template <class From>
bool widen_to_complex(const Array* y, Array* z) {
    const From* s = atoms<From>(y);
    auto* d = atoms<Complex2>(z);
    const int32_t n = y->atom_count;
    for (int32_t a = 0; a < n; a += WIDEN_PIECE) {
        if (a && !poll_break()) return false;
        const int32_t b = n - a < WIDEN_PIECE ? n : a + WIDEN_PIECE;
        for (int32_t i = a; i < b; ++i) d[i] = {double(s[i]), 0.0};
    }
    return true;
}

// Fills a new complex or fill-box array with the fill atoms of its type.
void fill_new(Array* z) {
    if (z->type == T_COMPLEX) {
        auto* d = atoms<Complex2>(z);
        for (int32_t i = 0; i < z->atom_count; ++i) {
            if ((i & (WIDEN_PIECE - 1)) == WIDEN_PIECE - 1 && !poll_break()) return;
            d[i] = {0.0, 0.0};
        }
    } else if (z->type == T_FILLBOX) {
        auto* d = atoms<FillBoxAtom>(z);
        for (int32_t i = 0; i < z->atom_count; ++i)
            d[i] = {ref_of(boolean_zero), ref_of(empty_boolean_list)};
    }
}

bool boxed_to_fillbox(Array* y, Array* z) {
    const Ref* s = atoms<Ref>(y);
    auto* d = atoms<FillBoxAtom>(z);
    for (int32_t i = 0; i < y->atom_count; ++i) {
        Array* c = copy_array(deref(s[i]));
        // A null copy counts as a failure only when the ref was nonzero; an empty ref passes
        // through as null contents. After a failure, the atoms not yet reached still hold the pair
        // set by fill_new.
        if (!c && s[i]) return false;
        d[i] = {ref_of(boolean_zero), ref_of(c)};
    }
    return true;
}

}  // namespace

// The test is exact and runs before the allocation, so a refused array costs no memory.
bool integer_to_boolean(Array* y, Array** out) {
    const int32_t* s = atoms<int32_t>(y);
    for (int32_t i = 0; i < y->atom_count; ++i)
        if (s[i] != 0 && s[i] != 1) return false;
    Array* z = like(T_BOOLEAN, y);
    if (!z) return false;
    uint8_t* d = atoms<uint8_t>(z);
    for (int32_t i = 0; i < y->atom_count; ++i) d[i] = uint8_t(s[i]);
    *out = z;
    return true;
}

bool floating_to_boolean(Array* y, Array** out) {
    const double* s = atoms<double>(y);
    for (int32_t i = 0; i < y->atom_count; ++i)
        if (!(s[i] >= -2 && s[i] <= 2)) return false;
    Array* z = like(T_BOOLEAN, y);
    if (!z) return false;
    uint8_t* d = atoms<uint8_t>(z);
    for (int32_t i = 0; i < y->atom_count; ++i) {
        // Zero must match exactly because the tolerance is relative and shrinks to nothing there.
        // At a tolerance of 1e-10, 1 - 1e-11 becomes 1 but 1e-11 is refused.
        if (s[i] == 0) {
            d[i] = 0;
        } else if (default_tolerant_equal(1, s[i])) {
            d[i] = 1;
        } else {
            return false;
        }
    }
    *out = z;
    return true;
}

bool floating_to_integer(Array* y, Array** out) {
    const double* s = atoms<double>(y);
    // The range is stretched by the tolerance, so this first pass is only a coarse filter; it also
    // stops NaN and infinities before the floor and the cast.
    const double low = -2147483648.0 * (1 + default_tolerance);
    const double high = 2147483647.0 * (1 + default_tolerance);
    for (int32_t i = 0; i < y->atom_count; ++i)
        if (!(low <= s[i] && s[i] <= high)) return false;
    Array* z = like(T_INTEGER, y);
    if (!z) return false;
    int32_t* d = atoms<int32_t>(z);
    for (int32_t i = 0; i < y->atom_count; ++i) {
        // The floor is tried first, then the integer above it: 2.99999999999999 floors to 2, fails
        // against 2 at a small tolerance, and matches 3. When both match, the floor wins.
        double f = std::floor(s[i]);
        if (default_tolerant_equal(s[i], f)) {
        } else if (default_tolerant_equal(s[i], f + 1)) {
            f += 1;
        } else {
            return false;
        }
        // The bounds allow a value a hair past the 32-bit range that still rounds out of it.
        if (f < -2147483648.0 || f > 2147483647.0) return false;
        d[i] = int32_t(f);
    }
    *out = z;
    return true;
}

// The imaginary part is measured against the real part of the same atom and then dropped, so with
// a real part of 0 it must be exactly 0.
bool complex_to_floating(Array* y, Array** out) {
    const auto* s = atoms<Complex2>(y);
    for (int32_t i = 0; i < y->atom_count; ++i)
        if (!is_negligible_default(s[i].re, s[i].im)) return false;
    Array* z = like(T_FLOATING, y);
    if (!z) return false;
    double* d = atoms<double>(z);
    for (int32_t i = 0; i < y->atom_count; ++i) d[i] = s[i].re;
    *out = z;
    return true;
}

// The floating array in between is read only if the first step succeeded, and both steps must pass
// their own tolerance test.
bool complex_to_boolean(Array* y, Array** out) {
    Array* f;
    return complex_to_floating(y, &f) && floating_to_boolean(f, out);
}

bool complex_to_integer(Array* y, Array** out) {
    Array* f;
    return complex_to_floating(y, &f) && floating_to_integer(f, out);
}

bool try_convert(uint32_t t, Array* y, Array** out) {
    if (!y) return false;
    if (t == y->type) {
        *out = copy_array(y);
        return *out != nullptr;
    }
    const uint32_t from = y->type;
    Array* z = nullptr;
    // A greater type code means widening, which needs z beforehand; a narrowing leaves z null. An
    // empty y also comes here and succeeds for a noun type with a nonzero atom size, even for a
    // pair the table lacks, such as boxed to boolean.
    if (t > from || y->atom_count == 0) {
        if (atom_size(t) == 0 || !(t & T_NOUN)) {
            signal_error(ERR_DOMAIN);
            return false;
        }
        z = like(t, y);
        if (!z) return false;
        fill_new(z);
        if (y->atom_count == 0) {
            *out = z;
            return true;
        }
    }
    // The key holds the source type above the target type. Cases that break hand over z at the
    // end; the narrowing cases return directly because they set the out pointer themselves.
    switch (from * 256 + t) {
    case T_BOOLEAN * 256 + T_INTEGER: if (!widen<uint8_t, int32_t>(y, z)) return false; break;
    case T_BOOLEAN * 256 + T_FLOATING: if (!widen<uint8_t, double>(y, z)) return false; break;
    case T_BOOLEAN * 256 + T_COMPLEX: if (!widen_to_complex<uint8_t>(y, z)) return false; break;
    case T_INTEGER * 256 + T_FLOATING: if (!widen<int32_t, double>(y, z)) return false; break;
    case T_INTEGER * 256 + T_COMPLEX: if (!widen_to_complex<int32_t>(y, z)) return false; break;
    case T_FLOATING * 256 + T_COMPLEX: if (!widen_to_complex<double>(y, z)) return false; break;
    case T_BOXED * 256 + T_FILLBOX:
        if (!boxed_to_fillbox(y, z)) return false;
        break;
    case T_INTEGER * 256 + T_BOOLEAN: return integer_to_boolean(y, out);
    case T_FLOATING * 256 + T_BOOLEAN: return floating_to_boolean(y, out);
    case T_FLOATING * 256 + T_INTEGER: return floating_to_integer(y, out);
    case T_COMPLEX * 256 + T_FLOATING: return complex_to_floating(y, out);
    case T_COMPLEX * 256 + T_BOOLEAN: return complex_to_boolean(y, out);
    case T_COMPLEX * 256 + T_INTEGER: return complex_to_integer(y, out);
    default:
        signal_error(ERR_DOMAIN);
        return false;
    }
    *out = z;
    return true;
}

// Turns a silent narrowing failure into a domain error; a null y passes through without signalling
// one.
Array* convert_or_fail(uint32_t target, Array* y) {
    if (!y) return nullptr;
    Array* z;
    if (try_convert(target, y, &z)) return z;
    signal_error(ERR_DOMAIN);
    return nullptr;
}

// Since failure returns y itself, a caller that needs the target type must check the type of the
// result. An unsupported pair still leaves its error signalled.
Array* convert_if_possible(uint32_t target, Array* y) {
    Array* z;
    return try_convert(target, y, &z) ? z : y;
}

// Tries the narrowest type first, so the first success is the smallest fit: floating 2.0 fails as
// boolean and becomes integer 2, while 2.5 reaches its own type and comes back through copy_array.
// A complex y that fits none is returned as it is.
Array* demote_numeric(Array* y) {
    if (!y) return nullptr;
    Array* z;
    for (uint32_t t : {T_BOOLEAN, T_INTEGER, T_FLOATING}) {
        if (try_convert(t, y, &z)) return z;
        // Standing after the first attempt, this lets an empty non-numeric y become boolean, while
        // a non-empty one is returned without trying the other types.
        if (!(y->type & T_NUMERIC)) return y;
    }
    return y;
}

// The narrowing tests take no tolerance argument, so the global is set to zero around the call and
// must be restored before returning. Under it 3.0000000000000004 stays floating instead of
// becoming 3.
Array* demote_exact(Array* y) {
    const double saved = default_tolerance;
    default_tolerance = 0;
    Array* z = demote_numeric(y);
    default_tolerance = saved;
    return z;
}

Array* integral_floats_to_integer(Array* y) {
    if (!y) return nullptr;
    const double* s = atoms<double>(y);
    for (int32_t i = 0; i < y->atom_count; ++i)
        if (!(s[i] >= -2147483648.0 && s[i] <= 2147483647.0)) return y;
    Array* z = like(T_INTEGER, y);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    for (int32_t i = 0; i < y->atom_count; ++i) d[i] = int32_t(s[i]);
    return z;
}
