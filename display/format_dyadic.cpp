// Dyadic format.
//
// Invariant: each item is printed as the C library's "%W.Df" or " %- (W-1).De" would print it
// (through the locale-free number texts of format.h), then respelled; a field of width W > 0 takes
// exactly W characters, stars when the text does not fit. The output grows as needed.
//
// Special cases: W = 0 gives each item its own width, one blank between items and none before
// the first; an empty y gives an empty list; a NaN spec is "domain error", an infinite
// one "limit error"; exponent form with W = 0 prints without a field.
#include "display/format_dyadic.h"

#include <cmath>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "display/format.h"
#include "display/text_buffer.h"

namespace {

// t is held below this, so widths are at most 499.
constexpr double SPEC_LIMIT = 5000;
// Room for one printed item: the widest field, or the longest fixed text of a double.
constexpr int32_t ITEM_ROOM = 512 + NUMBER_TEXT_MAX;

struct Spec {
    int32_t width;      // W
    int32_t decimals;   // D
    bool exponent;      // s < 0
};

bool read_spec(double s, Spec* spec) {
    if (std::isnan(s)) return signal_error(ERR_DOMAIN), false;
    const double t = tolerant_floor(10 * std::fabs(s));
    if (!(t < SPEC_LIMIT)) return signal_error(ERR_LIMIT), false;
    const int32_t k = int32_t(t);
    *spec = {k / 10, k % 10, s < 0};
    return true;
}

// The item as the library prints it: "%W.Df", " %0.Df" for W = 0, or " %- (W-1).De".
int32_t library_item(const Spec& spec, double v, char* out) {
    char text[NUMBER_TEXT_MAX];
    if (!spec.exponent) {
        const int32_t n = library_number_text(v, NumberStyle::FIXED, spec.decimals, text);
        const int32_t pad = spec.width > n ? spec.width - n : spec.width == 0 ? 1 : 0;
        std::memset(out, ' ', size_t(pad));
        std::memcpy(out + pad, text, size_t(n) + 1);
        return pad + n;
    }
    const int32_t n = library_number_text(v, NumberStyle::EXPONENT, spec.decimals, text);
    int32_t k = 0;
    out[k++] = ' ';
    if (text[0] != '-') out[k++] = ' ';
    std::memcpy(out + k, text, size_t(n));
    k += n;
    while (k < spec.width) out[k++] = ' ';
    out[k] = 0;
    return k;
}

}  // namespace

int32_t fix_number_text(int32_t w, char* out, const char* s) {
    int32_t k = 0;
    while (*s == ' ') out[k++] = *s++;
    const bool negative = *s == '-';
    const char* body = negative ? s + 1 : s;
    if (std::strncmp(body, "inf", 3) == 0 || std::strncmp(body, "nan", 3) == 0) {
        const char* text = body[0] == 'n' ? "_." : negative ? "__" : "_";
        const int32_t n = int32_t(std::strlen(text));
        if (w > 1) {
            // Right-aligned in the field; a text wider than the field overflows it.
            std::memset(out, ' ', size_t(w));
            const int32_t at = w > n ? w - n : 0;
            std::memcpy(out + at, text, size_t(n));
            return at + n;
        }
        // No field: one of the leading blanks stays in front; a field of 1: at its start.
        k = w == 0 && k > 0 ? 1 : 0;
        std::memcpy(out + k, text, size_t(n));
        return k + n;
    }
    if (negative) {
        out[k++] = '_';
        ++s;
    }
    if (*s == '.') out[k++] = '0';
    while (*s && *s != 'e') out[k++] = *s++;
    if (*s == 'e') {
        out[k++] = *s++;
        if (*s == '-') {
            out[k++] = '_';
            ++s;
        } else if (*s == '+') {
            ++s;
        }
        while (*s == '0' && s[1] >= '0' && s[1] <= '9') ++s;
        while (*s && *s != ' ') out[k++] = *s++;
        while (k < w) out[k++] = ' ';
        return k;
    }
    while (*s) out[k++] = *s++;
    return k;
}

Array* format_with_spec(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 1 || y->rank > 1) return apply_dyad_cells(x, y, self, 1, 1, format_with_spec);
    const int64_t nx = x->atom_count, ny = y->atom_count;
    if (nx != 1 && ny != 1 && nx != ny) return fail_with(ERR_LENGTH);
    if (ny == 0) return alloc_array(T_LITERAL, 0, 1, nullptr);
    if (nx == 0) return fail_with(ERR_LENGTH);
    if (!(y->type & T_NUMERIC) && y->type != T_BOOLEAN) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Array* specs = convert_or_fail(T_FLOATING, x);
    Array* values = y->type == T_COMPLEX ? y : convert_or_fail(T_FLOATING, y);
    if (!specs || !values) return nullptr;
    const int64_t n = nx > ny ? nx : ny;
    TextBuffer b;
    Spec spec{};
    for (int64_t i = 0; i < n; ++i) {
        if ((i == 0 || nx > 1) && !read_spec(atoms<double>(specs)[nx > 1 ? i : 0], &spec)) return nullptr;
        const int64_t j = ny > 1 ? i : 0;
        const double v = y->type == T_COMPLEX ? atoms<double>(values)[2 * j] : atoms<double>(values)[j];
        char printed[ITEM_ROOM];
        library_item(spec, v, printed);
        const char* source = printed;
        if (i == 0 && spec.width == 0 && !spec.exponent && source[0] == ' ') ++source;
        char* d = b.room(ITEM_ROOM);
        if (!d) return nullptr;
        int32_t k = fix_number_text(spec.width, d, source);
        if (spec.width > 0) {
            if (k > spec.width) std::memset(d, '*', size_t(spec.width));
            k = spec.width;
        }
        b.commit(size_t(k));
    }
    return mark.keep(b.to_literal());
}
