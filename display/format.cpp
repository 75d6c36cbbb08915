// Default format of nouns and the texts of numbers.
//
// Invariant: a numeric format has the noun's shape with its last axis replaced by the width of a
// row (a scalar becomes a list); column widths are shared by every row of every plane, and each
// text ends at the last position of its column. Literal nouns are their own format.
//
// Special cases: booleans are laid out directly (every column is one wide); empty nouns give an
// empty literal array at once; fill-box nouns show their contents only.
#include "display/format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/tempstack.h"
#include "display/boxes.h"
#include "verbs/box.h"

FloatFormat float_format = {DEFAULT_PRECISION};

namespace {

struct ComplexAtom {
    double re, im;
};

// The language's spelling of a library text of a finite non-zero double.
int32_t respell_number_text(const char* s, char* out) {
    char* d = out;
    if (*s == '-') {
        *d++ = '_';
        ++s;
    } else if (*s == '+') {
        ++s;
    }
    if (*s == '.') *d++ = '0';
    while (*s && *s != 'e') *d++ = *s++;
    if (*s == 'e') {
        *d++ = *s++;
        if (*s == '-') {
            *d++ = '_';
            ++s;
        }
        while (*s == '+' || *s == '0') ++s;
        while (*s) *d++ = *s++;
    }
    *d = 0;
    return int32_t(d - out);
}

inline int32_t put_text(const char* text, char* out) {
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n + 1);
    return int32_t(n);
}

// The formatters by reference, as the layout template takes them.
inline int32_t format_integer_ref(const int32_t& v, char* slot) {
    return format_integer_atom(v, slot);
}
inline int32_t format_float_ref(const double& v, char* slot) { return format_float_atom(v, slot); }
inline int32_t format_complex_ref(const ComplexAtom& z, char* slot) {
    return format_complex_atom(&z.re, slot);
}

// The empty format: for boxes rank at least 2 with the last two axes 0; for every other noun its
// own rank and shape.
Array* format_empty(Array* y) {
    if (y->type != T_BOXED) return alloc_array(T_LITERAL, 0, y->rank, axes(y));
    const int32_t rank = y->rank < 2 ? 2 : y->rank;
    Array* z = alloc_array(T_LITERAL, 0, rank, nullptr);
    if (!z) return nullptr;
    int32_t* s = axes(z);
    for (int32_t i = 0; i < rank - 2; ++i) s[i] = axes(y)[i];
    s[rank - 2] = 0;
    s[rank - 1] = 0;
    return z;
}

// A literal array of the noun's shape with its last axis replaced by the row width, all blanks.
Array* alloc_layout(Array* y, int64_t row_width) {
    const int64_t c = y->rank ? axes(y)[y->rank - 1] : 1;
    const int64_t rows = y->atom_count / c;
    if (row_width > 2147483647 || rows * row_width > 2147483647) return fail_with(ERR_WS_FULL);
    const int32_t rank = y->rank ? y->rank : 1;
    Array* z = alloc_array(T_LITERAL, rows * row_width, rank, axes(y));
    if (!z) return nullptr;
    axes(z)[rank - 1] = int32_t(row_width);
    std::memset(atoms<char>(z), ' ', size_t(z->atom_count));
    return z;
}

Array* format_booleans(Array* y) {
    const int64_t c = y->rank ? axes(y)[y->rank - 1] : 1;
    Array* z = alloc_layout(y, 2 * c - 1);
    if (!z) return nullptr;
    const uint8_t* s = atoms<uint8_t>(y);
    char* d = atoms<char>(z);
    for (int64_t i = 0; i < y->atom_count; i += c, d += 2 * c - 1)
        for (int64_t j = 0; j < c; ++j) d[2 * j] = s[i + j] ? '1' : '0';
    return z;
}

// Every atom is printed into its slot in ravel order; then the column widths are taken over all
// rows and the texts are placed right-aligned with one blank between columns.
template <class T, int SLOT, int32_t (*FORMAT)(const T&, char*)>
Array* format_numeric_table(Array* y) {
    const TempMark mark;
    const int64_t n = y->atom_count;
    const int32_t c = y->rank ? axes(y)[y->rank - 1] : 1;
    Array* slots = alloc_array(T_LITERAL, n * SLOT, 1, nullptr);
    Array* ends = alloc_array(T_INTEGER, c, 1, nullptr);
    if (!slots || !ends) return nullptr;
    char* text = atoms<char>(slots);
    int32_t* width = atoms<int32_t>(ends);
    for (int32_t j = 0; j < c; ++j) width[j] = 1;
    const T* a = atoms<T>(y);
    for (int64_t i = 0; i < n; i += c) {
        for (int32_t j = 0; j < c; ++j) {
            if (((i + j) & (POLL_STEPS - 1)) == POLL_STEPS - 1 && !poll_break()) return nullptr;
            const int32_t k = FORMAT(a[i + j], text + (i + j) * SLOT);
            if (k > width[j]) width[j] = k;
        }
    }
    // The widths become the offset within a row of the last character of each column.
    int64_t at = -1;
    for (int32_t j = 0; j < c; ++j) {
        at += width[j] + (j ? 1 : 0);
        width[j] = int32_t(at);
    }
    Array* z = alloc_layout(y, at + 1);
    if (!z) return nullptr;
    char* row = atoms<char>(z);
    for (int64_t i = 0; i < n; i += c, row += at + 1) {
        for (int32_t j = 0; j < c; ++j) {
            if (((i + j) & (POLL_STEPS - 1)) == POLL_STEPS - 1 && !poll_break()) return nullptr;
            const char* t = text + (i + j) * SLOT;
            const size_t k = std::strlen(t);
            std::memcpy(row + width[j] + 1 - k, t, k);
        }
    }
    return mark.keep(z);
}

}  // namespace

void set_float_precision(int32_t p) { float_format.precision = p; }

void restore_float_format() { float_format.precision = DEFAULT_PRECISION; }

int32_t library_number_text(double v, NumberStyle style, int32_t digits, char* out) {
    if (std::isnan(v)) return put_text(std::signbit(v) ? "-nan" : "nan", out);
    if (std::isinf(v)) return put_text(v < 0 ? "-inf" : "inf", out);
    const std::chars_format f = style == NumberStyle::GENERAL ? std::chars_format::general
                                : style == NumberStyle::FIXED ? std::chars_format::fixed
                                                              : std::chars_format::scientific;
    const auto r = std::to_chars(out, out + NUMBER_TEXT_MAX - 1, v, f, digits);
    *r.ptr = 0;
    return int32_t(r.ptr - out);
}

int32_t float_text(double v, int32_t precision, char* out) {
    if (v == 0) return put_text("0", out);
    if (std::isnan(v)) return put_text("_.", out);
    if (std::isinf(v)) return put_text(v > 0 ? "_" : "__", out);
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::general,
                                 precision);
    *r.ptr = 0;
    return respell_number_text(text, out);
}

int32_t format_boolean_atom(uint8_t v, char* slot) {
    slot[0] = v ? '1' : '0';
    slot[1] = 0;
    return 1;
}

int32_t format_integer_atom(int32_t v, char* slot) {
    const auto r = std::to_chars(slot, slot + INTEGER_SLOT - 1, v);
    *r.ptr = 0;
    if (slot[0] == '-') slot[0] = '_';
    return int32_t(r.ptr - slot);
}

int32_t format_float_atom(double v, char* slot) {
    return float_text(v, float_format.precision, slot);
}

int32_t format_complex_atom(const double* re_im, char* slot) {
    int32_t n = format_float_atom(re_im[0], slot);
    if (re_im[1] == 0) return n;
    slot[n++] = 'j';
    return n + format_float_atom(re_im[1], slot + n);
}

int32_t boundaries_before_plane(const Array* t, int64_t k) {
    const int32_t* s = axes(t);
    int32_t crossed = 1;
    for (int32_t j = t->rank - 3; j > 0 && k % s[j] == 0; --j) {
        k /= s[j];
        ++crossed;
    }
    return crossed;
}

Array* format_noun(Array* y) {
    if (!y) return nullptr;
    if (!(y->type & T_NOUN)) return fail_with(ERR_DOMAIN);
    if (y->atom_count == 0) return format_empty(y);
    switch (y->type) {
    case T_BOOLEAN:
        return format_booleans(y);
    case T_LITERAL:
        return copy_array(y);
    case T_INTEGER:
        return format_numeric_table<int32_t, INTEGER_SLOT, format_integer_ref>(y);
    case T_FLOATING:
        return format_numeric_table<double, FLOAT_SLOT, format_float_ref>(y);
    case T_COMPLEX:
        return format_numeric_table<ComplexAtom, COMPLEX_SLOT, format_complex_ref>(y);
    case T_BOXED:
        return format_boxed(y);
    default: {
        const TempMark mark;
        return mark.keep(format_boxed(fill_pair_members(1, y)));
    }
    }
}

Array* format_monad(Array* y, Array*) { return format_noun(y); }

Array* format_as_table(Array* y) {
    const TempMark mark;
    return mark.keep(flatten_to_table(format_noun(y)));
}

Array* flatten_to_table(Array* t) {
    if (!t) return nullptr;
    const int32_t r = t->rank;
    if (r == 2) return copy_array(t);
    if (r < 2) {
        const int32_t shape[2] = {1, r ? axes(t)[0] : 1};
        Array* z = alloc_array(T_LITERAL, t->atom_count, 2, shape);
        if (z) std::memcpy(atoms<char>(z), atoms<char>(t), size_t(t->atom_count));
        return z;
    }
    const int64_t rows = axes(t)[r - 2];
    const int64_t columns = axes(t)[r - 1];
    const int64_t planes = checked_product(r - 2, axes(t));
    int64_t total = 0;
    if (rows && planes) {
        total = rows * planes;
        for (int64_t k = 1; k < planes; ++k) total += boundaries_before_plane(t, k);
    }
    if (total > 2147483647 || total * columns > 2147483647) return fail_with(ERR_WS_FULL);
    const int32_t shape[2] = {int32_t(total), int32_t(columns)};
    Array* z = alloc_array(T_LITERAL, total * columns, 2, shape);
    if (!z || total == 0) return z;
    char* d = atoms<char>(z);
    const char* s = atoms<char>(t);
    const int64_t plane_bytes = rows * columns;
    for (int64_t k = 0; k < planes; ++k, s += plane_bytes) {
        if (k) {
            const int64_t blank = boundaries_before_plane(t, k) * columns;
            std::memset(d, ' ', size_t(blank));
            d += blank;
        }
        std::memcpy(d, s, size_t(plane_bytes));
        d += plane_bytes;
    }
    return z;
}
