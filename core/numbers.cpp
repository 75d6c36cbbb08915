// Numeric constants.
//
// Every number's text is checked against the decimal grammar (optional minus, digits with an
// optional point, an optional exponent with an optional minus) before it is converted, so texts
// that a library reader would also take ("inf", "nan", hexadecimal, a plus sign) are ill-formed,
// and the conversion itself is the locale-free one. The forms, by the letters of the word:
//   b based digits in a (possibly complex) base; p and x times a power of pi or of e;
//   j rectangular complex; ad and ar polar complex; r rational; "_", "__" and "_." the infinities
//   and the indeterminate value. The older level has only the last two rows, and j.
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/tempstack.h"

namespace {

constexpr double DEGREE = 0.017453292519943295;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double THREE_HALVES_PI = 4.71238898038469;
constexpr double PI = 3.141592653589793;
constexpr char DIGIT_ALPHABET[] = "0123456789abcdefghijklmnopqrstuvwxyz";

bool ill_formed() {
    signal_error(ERR_ILL_FORMED_NUMBER);
    return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int64_t find_char(int64_t n, const char* s, char c) {
    const void* p = n > 0 ? std::memchr(s, c, size_t(n)) : nullptr;
    return p ? static_cast<const char*>(p) - s : -1;
}

// A value whose decimal form lies outside the doubles: an infinity when its exponent is large,
// a zero when it is small.
double out_of_range_value(const char* s, int64_t n) {
    int64_t i = 0;
    const bool negative = s[0] == '-';
    if (negative) ++i;
    int64_t scale = 0;   // position of the first significant digit, as a power of ten
    bool seen = false;
    for (; i < n && is_digit(s[i]); ++i) {
        if (s[i] != '0') seen = true;
        if (seen) ++scale;
    }
    if (i < n && s[i] == '.') {
        for (++i; i < n && is_digit(s[i]); ++i) {
            if (s[i] != '0') seen = true;
            if (!seen) --scale;
        }
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool down = i < n && s[i] == '-';
        if (down) ++i;
        int64_t e = 0;
        for (; i < n && is_digit(s[i]); ++i)
            if (e < 1000000000) e = e * 10 + (s[i] - '0');
        scale += down ? -e : e;
    }
    const double v = scale > 0 ? HUGE_VAL : 0.0;
    return negative ? -v : v;
}

// The length of the longest decimal number at the start of the text, 0 when there is none, and
// its value.
int64_t read_decimal(int64_t n, const char* s, double* value) {
    int64_t i = 0;
    if (i < n && s[i] == '-') ++i;
    int64_t digits = 0;
    for (; i < n && is_digit(s[i]); ++i) ++digits;
    if (i < n && s[i] == '.') {
        for (++i; i < n && is_digit(s[i]); ++i) ++digits;
    }
    if (digits == 0) return 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        int64_t j = i + 1;
        if (j < n && s[j] == '-') ++j;
        int64_t k = j;
        while (k < n && is_digit(s[k])) ++k;
        if (k > j) i = k;
    }
    double v = 0;
    const auto r = std::from_chars(s, s + i, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        v = out_of_range_value(s, i);
    } else if (r.ec != std::errc() || r.ptr != s + i) {
        return 0;
    }
    *value = v;
    return i;
}

// Polar form: magnitude, the unit letter after "a", and the angle.
bool polar(double magnitude, char unit, double angle, Complex* value) {
    if (magnitude < 0) return ill_formed();
    if (unit == 'd') {
        angle *= DEGREE;
    } else if (unit != 'r') {
        return ill_formed();
    }
    if (!(angle > -TWO_PI && angle < TWO_PI)) angle -= std::floor(angle / TWO_PI) * TWO_PI;
    if (angle < 0) angle += TWO_PI;
    // A part whose circular factor is 0 is 0, also for an infinite magnitude.
    const double c = std::cos(angle), s = std::sin(angle);
    value->re = angle == HALF_PI || angle == THREE_HALVES_PI || c == 0 ? 0.0 : magnitude * c;
    value->im = angle == PI || s == 0 ? 0.0 : magnitude * s;
    return true;
}

// The digits of a number in a complex base: the sum of digit × base^(position from the right).
bool decode_digits(int64_t n, const char* d, Complex base, Complex* value) {
    Complex sum{0, 0}, weight{1, 0};
    for (int64_t i = n - 1; i >= 0; --i) {
        const char* p = d[i] ? std::strchr(DIGIT_ALPHABET, d[i]) : nullptr;
        if (!p) return ill_formed();
        const Complex digit{double(p - DIGIT_ALPHABET), 0};
        sum = complex_add(sum, complex_multiply(digit, weight));
        weight = complex_multiply(base, weight);
    }
    *value = sum;
    return true;
}

bool parse_based(int64_t n, const char* s, int64_t at, Complex* value) {
    Complex base;
    if (!parse_extended_number(at, s, &base)) return false;
    const char* d = s + at + 1;
    int64_t k = n - at - 1;
    const bool negative = k > 0 && d[0] == '-';
    if (negative) {
        ++d;
        --k;
    }
    if (!negative && (k == 0 || (k == 1 && d[0] == '.'))) return ill_formed();
    const int64_t dot = find_char(k, d, '.');
    const int64_t whole = dot < 0 ? k : dot;
    Complex z;
    if (!parse_based_digits(whole, d, base, &z)) return false;
    if (dot >= 0) {
        const char* f = d + dot + 1;
        const int64_t m = k - dot - 1;
        Complex fraction;
        if (is_zero(base)) {
            if (!parse_based_digits(m, f, {1, 0}, &fraction)) return false;
            if (fraction.re != 0) z.re = HUGE_VAL;
        } else {
            if (!parse_based_digits(m, f, base, &fraction)) return false;
            for (int64_t i = 0; i < m; ++i) fraction = complex_divide(fraction, base);
            z = complex_add(z, fraction);
        }
    }
    if (negative) z = {-z.re, -z.im};
    *value = z;
    return true;
}

enum class Converter { REAL, COMPLEX, EXTENDED };

// Complex values whose imaginary parts are all exactly 0 become real (also beside an infinite real
// part, where a relative test would fail).
Array* real_when_possible(Array* z) {
    const Complex* c = atoms<Complex>(z);
    for (int32_t i = 0; i < z->atom_count; ++i)
        if (c[i].im != 0) return z;
    Array* r = alloc_array(T_FLOATING, z->atom_count, z->rank, axes(z));
    if (!r) return nullptr;
    for (int32_t i = 0; i < z->atom_count; ++i) atoms<double>(r)[i] = c[i].re;
    return r;
}

Converter converter_for(int64_t n, const char* s) {
    const bool older = is_level_51a();
    if (!older && (find_char(n, s, 'b') >= 0 || find_char(n, s, 'p') >= 0 ||
                   find_char(n, s, 'x') >= 0))
        return Converter::EXTENDED;
    if (find_char(n, s, 'j') >= 0 || (!older && find_char(n, s, 'a') >= 0))
        return Converter::COMPLEX;
    return Converter::REAL;
}

}  // namespace

bool parse_real(int64_t n, const char* s, double* value) {
    if (n == 0) return ill_formed();
    if (n == 1 && s[0] == '-') {
        *value = infinity_double;
        return true;
    }
    if (n == 2 && s[0] == '-' && (s[1] == '-' || s[1] == '.')) {
        *value = s[1] == '-' ? -infinity_double : indeterminate_double;
        return true;
    }
    double v;
    int64_t used = read_decimal(n, s, &v);
    if (used == 0) return ill_formed();
    if (!is_level_51a() && used + 1 < n && s[used] == 'r') {
        double d;
        const int64_t k = read_decimal(n - used - 1, s + used + 1, &d);
        if (k == 0) return ill_formed();
        used += 1 + k;
        if (d != 0) {
            v /= d;
        } else {
            v = v > 0 ? infinity_double : v < 0 ? -infinity_double : 0.0;
        }
    }
    if (used != n) return ill_formed();
    *value = v;
    return true;
}

bool parse_complex(int64_t n, const char* s, Complex* value) {
    const int64_t j = find_char(n, s, 'j');
    if (j >= 0) {
        return parse_real(j, s, &value->re) && parse_real(n - j - 1, s + j + 1, &value->im);
    }
    const int64_t a = is_level_51a() ? -1 : find_char(n, s, 'a');
    if (a >= 0) {
        double magnitude, angle;
        if (!parse_real(a, s, &magnitude)) return false;
        if (a + 1 >= n) return ill_formed();
        if (!parse_real(n - a - 2, s + a + 2, &angle)) return false;
        return polar(magnitude, s[a + 1], angle, value);
    }
    value->im = 0;
    return parse_real(n, s, &value->re);
}

bool parse_extended_number(int64_t n, const char* s, Complex* value) {
    if (const int64_t b = find_char(n, s, 'b'); b >= 0) return parse_based(n, s, b, value);
    int64_t at = find_char(n, s, 'p');
    const bool pi_form = at >= 0;
    if (!pi_form) at = find_char(n, s, 'x');
    if (at < 0) return parse_complex(n, s, value);
    Complex x, y;
    if (!parse_complex(at, s, &x) || !parse_complex(n - at - 1, s + at + 1, &y)) return false;
    const Complex factor = pi_form ? complex_power({PI, 0}, y) : complex_exp(y);
    *value = complex_multiply(x, factor);
    return true;
}

bool parse_based_digits(int64_t n, const char* digits, Complex base, Complex* value) {
    if (n == 0) {
        *value = {0, 0};
        return true;
    }
    return decode_digits(n, digits, base, value);
}

Array* number_word(int64_t n, const char* chars) {
    const TempMark mark;
    Array* copy = alloc_array(T_LITERAL, n, 1, nullptr);
    if (!copy) return nullptr;
    char* s = atoms<char>(copy);
    int64_t count = 0;
    for (int64_t i = 0; i < n; ++i) {
        const char c = chars[i];
        s[i] = c == '_' ? '-' : c == '\t' ? ' ' : c;
        if (s[i] != ' ' && (i == 0 || s[i - 1] == ' ')) ++count;
    }
    const Converter how = converter_for(n, s);
    const bool complex = how != Converter::REAL;
    Array* z = alloc_array(complex ? T_COMPLEX : T_FLOATING, count, count == 1 ? 0 : 1, nullptr);
    if (!z) return nullptr;
    int64_t k = 0;
    for (int64_t i = 0; i < n;) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        int64_t end = i;
        while (end < n && s[end] != ' ') ++end;
        bool ok;
        if (complex) {
            Complex* d = atoms<Complex>(z) + k;
            ok = how == Converter::EXTENDED ? parse_extended_number(end - i, s + i, d)
                                           : parse_complex(end - i, s + i, d);
        } else {
            ok = parse_real(end - i, s + i, atoms<double>(z) + k);
        }
        if (!ok) return nullptr;
        ++k;
        i = end;
    }
    if (complex) z = real_when_possible(z);
    return mark.keep(demote_exact(z));
}
