// Data files named by boxed names, and the keyboard and screen as the numbers 1 and 2.
//
// Invariant: every verb opens its file, does its work and closes it within one call, on every
// path; no stream outlives the call. Files are opened close-on-exec and must be regular files: a
// directory, device or pipe is refused before a byte is read or written, so a size is never
// taken from something that has none and erasing never reaches a directory.
//
// Offsets and extents are checked in 64 bits, so no start and length can wrap around the size.
#include "system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/results.h"
#include "platform/console.h"

namespace {

struct StreamMode {
    const char* mode;
    int flags;
};

// Order: none; looked up by the mode text.
constexpr StreamMode STREAM_MODES[] = {
    {"rb", O_RDONLY},
    {"wb", O_WRONLY | O_CREAT | O_TRUNC},
    {"ab", O_WRONLY | O_CREAT | O_APPEND},
    {"r+b", O_RDWR},
};

int open_flags(const char* mode) {
    for (const StreamMode& m : STREAM_MODES)
        if (std::strcmp(m.mode, mode) == 0) return m.flags;
    return O_RDONLY;
}

// Only a regular file is kept (opening does not wait on a pipe or a device).
std::FILE* open_regular(const char* path, const char* mode) {
    const int fd = open_regular_descriptor(path, open_flags(mode));
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

// Closes a stream; false when buffered bytes could not be written.
bool close_stream(std::FILE* f) { return std::fclose(f) == 0; }

// The size in bytes; -1 (with "interface error") when it cannot be measured, -1 with "limit
// error" when no literal list could hold it.
int64_t stream_size(std::FILE* f) {
    if (!f) return 0;
    if (fseeko(f, 0, SEEK_END) != 0) return signal_error(ERR_INTERFACE), -1;
    const off_t size = ftello(f);
    std::rewind(f);
    if (size < 0) return signal_error(ERR_INTERFACE), -1;
    if (size > INT32_MAX) return signal_error(ERR_LIMIT), -1;
    return int64_t(size);
}

// A literal list of n bytes read from the position (negative: the current one). Bytes missing
// because the file shrank meanwhile read as NUL.
Array* read_at(std::FILE* f, int64_t position, int64_t n) {
    Array* z = alloc_array(T_LITERAL, n, 1, nullptr);
    if (!z) return nullptr;
    char* p = atoms<char>(z);
    if (position >= 0 && fseeko(f, off_t(position), SEEK_SET) != 0) return fail_with(ERR_INTERFACE);
    size_t got = 0;
    while (got < size_t(n)) {
        const size_t k = std::fread(p + got, 1, size_t(n) - got, f);
        if (k == 0) break;
        got += k;
    }
    if (std::ferror(f)) return fail_with(ERR_INTERFACE);
    std::memset(p + got, 0, size_t(n) - got);
    return z;
}

Array* write_at(std::FILE* f, int64_t position, const Array* x) {
    if (position >= 0 && fseeko(f, off_t(position), SEEK_SET) != 0) return fail_with(ERR_INTERFACE);
    const char* p = atoms<char>(x);
    const size_t n = size_t(x->atom_count);
    size_t put = 0;
    while (put < n) {
        const size_t k = std::fwrite(p + put, 1, n - put, f);
        if (k == 0) break;
        put += k;
    }
    if (put < n || std::ferror(f)) return fail_with(ERR_INTERFACE);
    return empty_boolean_list;
}

// Whether y is a number of the given value; other numbers are "domain error" (and false).
bool is_device_number(Array* y, int32_t device) {
    if (!(y->type & T_NUMERIC)) return false;
    const int32_t v = integer_scalar_value(y);
    if (error_number) return false;
    if (v != device) signal_error(ERR_DOMAIN);
    return v == device;
}

Array* write_to_screen(Array* x, bool forced) {
    const uint8_t saved = output_enabled;
    if (forced) output_enabled = 1;
    Array* z = display_value(x);
    output_enabled = saved;
    return z ? x : nullptr;
}

// The body of 1!:2 and 1!:3 on one file name.
Array* put_file(Array* x, Array* y, const char* mode) {
    if (!require_literal_list(x)) return nullptr;
    std::FILE* f = open_named_file(y, mode);
    if (!f) return nullptr;
    Array* z = write_at(f, -1, x);
    if (!close_stream(f) && z) return fail_with(ERR_INTERFACE);
    return z;
}

Array* write_or_show(Array* x, Array* y, Array* self, bool truncate) {
    if (!x || !y) return nullptr;
    if (y->rank > 0) {
        return apply_dyad_cells(x, y, self, x->rank, 0, truncate ? &write_file : &append_file);
    }
    if (y->type & T_NUMERIC) {
        if (!is_device_number(y, 2)) return error_number ? nullptr : fail_with(ERR_DOMAIN);
        return write_to_screen(x, truncate && !is_level_51a());
    }
    return put_file(x, y, truncate ? "wb" : "ab");
}

// The checked access of an indexed read or write: the open stream, the start and the length.
struct IndexedAccess {
    std::FILE* f;
    int64_t start;
    int64_t length;
};

// x_length is the length of the bytes to write, or -1 for a read.
bool parse_indexed_file_args(Array* y, int64_t x_length, IndexedAccess* access) {
    if (y->type != T_BOXED) return signal_error(ERR_DOMAIN), false;
    if (y->atom_count != 2) return signal_error(ERR_LENGTH), false;
    Array* index = to_integer(box_item(y, 1));
    if (!index) return false;
    if (index->rank > 1) return signal_error(ERR_RANK), false;
    if (index->atom_count < 1 || index->atom_count > 2) return signal_error(ERR_LENGTH), false;
    const int32_t* ix = atoms<int32_t>(index);
    int64_t start = ix[0];
    const bool has_length = index->atom_count == 2;
    int64_t length = has_length ? ix[1] : 0;
    if (has_length && length < 0) return signal_error(ERR_LENGTH), false;
    std::FILE* f = open_named_file(y, x_length < 0 ? "rb" : "r+b");
    if (!f) return false;
    const int64_t size = stream_size(f);
    bool fits = size >= 0;
    if (fits) {
        if (start < -size || start >= size) fits = false;
        if (start < 0) start += size;
        if (x_length >= 0 && start + x_length > size) fits = false;
        if (!has_length) length = size - start;
        if (start + length > size) fits = false;
        if (!fits) signal_error(ERR_INDEX);
    }
    if (!fits) {
        std::fclose(f);
        return false;
    }
    *access = {f, start, length};
    return true;
}

}  // namespace

Array* file_name_of(Array* y) {
    if (!y) return nullptr;
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    Array* name = y->atom_count ? box_item(y, 0) : nullptr;
    if (name && name->atom_count && !(name->type & T_TEXT)) return fail_with(ERR_DOMAIN);
    if (!require_literal_list(name ? name : empty_literal_list)) return nullptr;
    if (!name || name->atom_count == 0) return fail_with(ERR_LENGTH);
    return name;
}

std::FILE* open_regular_file(const char* path, const char* mode) { return open_regular(path, mode); }

std::FILE* open_named_file(Array* y, const char* mode) {
    Array* name = file_name_of(y);
    if (!name) return nullptr;
    // The name ends at its first NUL, as every literal's data is followed by one.
    std::FILE* f = open_regular(atoms<char>(name), mode);
    if (!f) signal_error(ERR_INTERFACE);
    return f;
}

Array* read_file(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &read_file);
    if (y->type & T_NUMERIC) {
        if (!is_device_number(y, 1)) return error_number ? nullptr : fail_with(ERR_DOMAIN);
        return read_input_line("");
    }
    const TempMark mark;
    std::FILE* f = open_named_file(y, "rb");
    if (!f) return nullptr;
    const int64_t size = stream_size(f);
    Array* z = size >= 0 ? read_at(f, 0, size) : nullptr;
    std::fclose(f);
    return mark.keep(z);
}

Array* write_file(Array* x, Array* y, Array* self) { return write_or_show(x, y, self, true); }

Array* append_file(Array* x, Array* y, Array* self) { return write_or_show(x, y, self, false); }

Array* file_size(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &file_size);
    std::FILE* f = open_named_file(y, "rb");
    if (!f) return nullptr;
    const int64_t size = stream_size(f);
    std::fclose(f);
    return size >= 0 ? make_integer_scalar(int32_t(size)) : nullptr;
}

Array* indexed_read(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &indexed_read);
    const TempMark mark;
    IndexedAccess access;
    if (!parse_indexed_file_args(y, -1, &access)) return nullptr;
    Array* z = read_at(access.f, access.start, access.length);
    std::fclose(access.f);
    return mark.keep(z);
}

Array* indexed_write(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (y->rank > 1) return apply_dyad_cells(x, y, self, x->rank, 1, &indexed_write);
    const TempMark mark;
    if (!require_literal_list(x)) return nullptr;
    IndexedAccess access;
    if (!parse_indexed_file_args(y, x->atom_count, &access)) return nullptr;
    Array* z = write_at(access.f, access.start, x);
    if (!close_stream(access.f) && z) z = fail_with(ERR_INTERFACE);
    free_temps_to(mark.at);
    return z;
}

Array* erase_file(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &erase_file);
    std::FILE* f = open_named_file(y, "rb");
    if (!f) return nullptr;
    std::fclose(f);
    // unlink, not remove: remove would also take an empty directory put in the file's place.
    const bool removed = ::unlink(atoms<char>(box_item(y, 0))) == 0;
    return removed ? boolean_one : boolean_zero;
}

Array* list_directory(Array*, Array*) { return fail_with(ERR_NONCE); }
