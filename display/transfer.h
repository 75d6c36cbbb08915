// The transfer form: a text record that carries one noun or entity with a name, and is read back
// by assigning the value to its name.
//
// A record is: size (the decimal count of what follows), type code ("c", "n", "xb", "xk", "xv",
// "xa", "xc"; "p" read as "c"), the name ("-" for none), " rank ", the shape and one blank (for a
// rank above 0), and the data: a literal's characters, a numeric's default format, a boxed
// array's records of its contents, an entity's atomic representation.
#pragma once

#include <cstdint>

#include "core/forward.h"

class TextBuffer;

// The record of a value under a name (a literal list or scalar, or a name array; minus_char for
// none). Numbers are printed at the print precision in force.
[[nodiscard]] Array* transfer_encode(Array* name, Array* value);
// The record with the name "-".
[[nodiscard]] Array* transfer_encode_item(Array* value);
// The same, appended to a text; false with the error pending.
bool put_transfer_record(TextBuffer& b, const char* name, int64_t name_length, Array* value);

// Reads the record that begins at text, with length characters left in its text: builds its
// value, assigns it to its name in the current global table (unless the name is "-") and
// returns it; *end is the position after the record. A nested record (top false) must hold a
// noun. Null with the error pending.
[[nodiscard]] Array* transfer_decode_record(int64_t length, const char* text, const char** end,
                                            bool top);
// Reads every record of a literal list in turn; the last value, empty_boolean_list for none.
[[nodiscard]] Array* transfer_decode_list(Array* y);
// Reads one record that fills the text but for trailing blanks and names nothing (nor do the
// records inside it): the value, assigned to no name. Else the reader's error, or "domain error".
[[nodiscard]] Array* transfer_decode_unnamed(Array* y);
