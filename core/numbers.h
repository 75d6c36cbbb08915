// Numeric constants: a number word (numbers separated by blanks) read as one numeric noun.
#pragma once

#include <cstdint>

#include "core/forward.h"
#include "verbs/complex.h"

// A scalar for one number, a list for several, demoted exactly to the smallest type; null with
// "ill-formed number".
[[nodiscard]] Array* number_word(int64_t n, const char* chars);

// The converters of one number, whose "_" has been read as "-" already. Each gives false with
// "ill-formed number" signalled when the text is not wholly one number of its form.
bool parse_real(int64_t n, const char* text, double* value);
bool parse_complex(int64_t n, const char* text, Complex* value);
bool parse_extended_number(int64_t n, const char* text, Complex* value);
bool parse_based_digits(int64_t n, const char* digits, Complex base, Complex* value);
