// Dyadic format: x ": y, the numbers of y by width-and-decimals specs, in fixed or
// exponent notation, spelled as the language spells numbers.
#pragma once

#include <cstdint>

#include "core/forward.h"

// One literal list per list of y (ranks 1 1). Each spec's integer part is the field
// width (0: as wide as the text), its first decimal the number of decimals; a negative one asks
// for exponent notation. A number too wide for its field fills it with "*".
[[nodiscard]] Array* format_with_spec(Array* x, Array* y, Array* self);

// Rewrites one library number text (as the C library prints it) into the language's spelling at
// out, for a field of width w (0: no field): "_" for "-", "_" "__" "_." for the infinities and
// NaN, exponents without "+" and leading zeros, padded to the field. The length written.
int32_t fix_number_text(int32_t w, char* out, const char* source);
