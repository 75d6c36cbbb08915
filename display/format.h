// Default format of nouns: any noun as the literal array that shows it, and the texts of numbers.
//
// Every printing of a number in the system goes through the routines here, so that display,
// dyadic format, transfer records, the linear representation and workspaces spell numbers alike:
// "_" for the minus sign, "_" and "__" for the infinities, "_." for NaN, exponents without "+" or
// leading zeros. None of them reads the process's locale.
#pragma once

#include <cstdint>

#include "core/forward.h"

// Text slots by atom type: each holds the longest text of its type and its NUL.
constexpr int BOOLEAN_SLOT = 2;
constexpr int INTEGER_SLOT = 12;
constexpr int FLOAT_SLOT = 29;
constexpr int COMPLEX_SLOT = 58;

// The floating print format "%0.<precision>g"; only the precision is kept. 6 at start.
struct FloatFormat {
    int32_t precision;
};
extern FloatFormat float_format;

constexpr int32_t DEFAULT_PRECISION = 6;
constexpr int32_t MAX_PRECISION = 20;

// Sets the precision (1 to 20) for the calls that print at another precision.
void set_float_precision(int32_t p);
// Back to six digits: not to the precision in force before the last change.
void restore_float_format();

enum class NumberStyle : uint8_t {
    GENERAL,    // as "%.<digits>g"
    FIXED,      // as "%.<digits>f"
    EXPONENT,   // as "%.<digits>e"
};
// Room for the longest library text of a double: "%.9f" of the largest double.
constexpr int NUMBER_TEXT_MAX = 352;

// The C library's text of v in a style, as printf gives it in the C locale ("-" for the minus
// sign, "e+06" exponents, "inf", "-inf", "nan", "-nan"), NUL-terminated in out (NUMBER_TEXT_MAX
// bytes). digits is at most 40. The length.
int32_t library_number_text(double v, NumberStyle style, int32_t digits, char* out);

// The language's text of v at a precision: either zero is "0", a NaN of either sign "_.", the
// infinities "_" and "__"; otherwise the "%0.<precision>g" text with "_" for "-", a "0" before a
// leading ".", and the exponent's "-" as "_" with its "+" and leading zeros removed ("1e6",
// "1.5e_7"). At most FLOAT_SLOT - 1 characters for a precision up to 20. The length.
int32_t float_text(double v, int32_t precision, char* out);

// The atom formatters: each writes a NUL-terminated text into its slot and gives its length.
int32_t format_boolean_atom(uint8_t v, char* slot);
int32_t format_integer_atom(int32_t v, char* slot);
int32_t format_float_atom(double v, char* slot);   // at float_format's precision
int32_t format_complex_atom(const double* re_im, char* slot);

// Of the 2-cells of an array of rank above 2, counted in ravel order: how many empty rows stand
// before 2-cell k > 0 when they are stacked, one per axis boundary crossed (1, plus one for each
// higher cell that begins there).
[[nodiscard]] int32_t boundaries_before_plane(const Array* t, int64_t k);

// The monad of ":, for every noun type; only an allocation failure gives null.
[[nodiscard]] Array* format_noun(Array* y);
// The entry of the ": monad in the primitive table.
[[nodiscard]] Array* format_monad(Array* y, Array* self);
// The format brought to a table: the form of a box's contents in the boxed grid.
[[nodiscard]] Array* format_as_table(Array* y);
// A literal array of any rank as a table; 2-cells of higher ranks are stacked with empty rows.
[[nodiscard]] Array* flatten_to_table(Array* t);
