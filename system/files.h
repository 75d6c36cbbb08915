// Data files: read, written, appended, measured, erased and accessed by index, each named by a
// boxed name; the numbers 1 and 2 stand for the keyboard and the screen.
#pragma once

#include <cstdio>

#include "core/forward.h"

// Opens the regular file named by the first box of y in a standard stream mode ("rb", "wb", "ab",
// "r+b"); null with "domain error", "rank error", "length error" or "interface error". A
// directory, a device or a pipe is refused with "interface error".
[[nodiscard]] std::FILE* open_named_file(Array* y, const char* mode);
// The file name in the first box of y, checked as open_named_file checks it (it ends at its first
// NUL); null with "domain error", "rank error" or "length error". It may be y's own contents.
[[nodiscard]] Array* file_name_of(Array* y);
// Opens a path as open_named_file does, without signalling: null when it cannot be opened or is
// not a regular file.
[[nodiscard]] std::FILE* open_regular_file(const char* path, const char* mode);

// 1!:1: the bytes of a file, or one line from the keyboard (or the running script).
[[nodiscard]] Array* read_file(Array* y, Array* self);
// 1!:2 and 1!:3: x written to a file (created or truncated; appended), or shown on the screen.
[[nodiscard]] Array* write_file(Array* x, Array* y, Array* self);
[[nodiscard]] Array* append_file(Array* x, Array* y, Array* self);
// 1!:4: the size in bytes.
[[nodiscard]] Array* file_size(Array* y, Array* self);
// 1!:11 and 1!:12: bytes read or overwritten at (file ; start) or (file ; start, length).
[[nodiscard]] Array* indexed_read(Array* y, Array* self);
[[nodiscard]] Array* indexed_write(Array* x, Array* y, Array* self);
// 1!:55: 1 when the file was removed, 0 when it opened but could not be removed.
[[nodiscard]] Array* erase_file(Array* y, Array* self);
// 1!:0: not provided.
[[nodiscard]] Array* list_directory(Array* y, Array* self);
