// Workspace files.
//
// Layout, all text: bytes 0-19 the head "9pwsis 0 09n- 0 1   "; bytes 20-69 the index record (the
// offsets and lengths of the names record and the directory record) padded with blanks to 50;
// from 70 one transfer record per name, back to back; then the names record (every name and a
// blank), the directory record (an n x 3 integer table: offset, length, type code of each name's
// record) and the end record "8pend 0 0". An update writes its new records after the last record
// it keeps and never truncates, so bytes may follow the end record.
//
// Invariant: a file is never changed in place. Every verb that writes builds the new file beside
// the old one (a copy of it, for updates) and renames it over the old one only when every byte has
// been written and the index fits its 50 characters; a failure (ws full, disk full, a record that
// cannot be made) leaves the old file as it was. What is read from a file is trusted only after it
// is checked: every offset and length lies inside the file, the index, names and directory are
// unnamed records of the right shapes.
//
// Special cases: the verbs print floating numbers at 20 digits while they work (not in vell16,
// which writes at the precision in force), and load records in runs of adjacent records of at
// most 32000 bytes (8000 in vell16). A y of more than one atom is taken file by file, x whole.
#include "system/workspace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/format.h"
#include "display/text_buffer.h"
#include "display/transfer.h"
#include "system/files.h"
#include "verbs/box.h"

namespace {

constexpr char WS_MAGIC[] = "9pwsis 0 09n- 0 1   ";
constexpr char WS_END_RECORD[] = "8pend 0 0";
constexpr int64_t WS_MAGIC_BYTES = 20;
constexpr int64_t WS_INDEX_BYTES = 50;
constexpr int64_t WS_FIRST_RECORD = 70;
constexpr int32_t WS_PRECISION = 20;
static_assert(sizeof WS_MAGIC - 1 == WS_MAGIC_BYTES);

enum class WsMode : uint8_t { READ, UPDATE, CREATE };

// A directory row: where a name's record is, how long it is, and the type code of its value.
struct DirectoryRow {
    int32_t offset;
    int32_t length;
    int32_t type;
};

// A growing list of plain records outside the arena, as the walk stacks are.
template <class T>
class PlainList {
public:
    PlainList() = default;
    PlainList(const PlainList&) = delete;
    PlainList& operator=(const PlainList&) = delete;
    ~PlainList() { std::free(items_); }
    bool push(const T& item) {
        if (count_ == capacity_) {
            const size_t capacity = capacity_ ? 2 * capacity_ : 64;
            auto* items = static_cast<T*>(std::realloc(items_, capacity * sizeof(T)));
            if (!items) return signal_error(ERR_WS_FULL), false;
            items_ = items;
            capacity_ = capacity;
        }
        items_[count_++] = item;
        return true;
    }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    [[nodiscard]] size_t size() const { return count_; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    void truncate(size_t n) { count_ = n; }

private:
    T* items_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
};

// A name of the file: a slice of the names text.
struct FileName {
    int64_t start;
    int32_t length;
};

// The workspace file a verb works on. The names and directory stand for the globals ws_names and
// ws_directory, valid during one call; row k of the directory describes name k.
struct Workspace {
    std::FILE* in = nullptr;   // the file read (READ, UPDATE)
    int64_t size = 0;
    Array* names_text = nullptr;
    PlainList<FileName> names;
    PlainList<DirectoryRow> rows;
    // Writing (UPDATE, CREATE): a new file beside the target, renamed over it at the end.
    std::FILE* out = nullptr;
    Array* target = nullptr;
    Array* temp_path = nullptr;
    int64_t position = 0;
};

inline bool same_text(const char* a, int64_t na, const char* b, int64_t nb) {
    return na == nb && std::memcmp(a, b, size_t(na)) == 0;
}

const char* file_name_chars(const Workspace& ws, size_t k) {
    return atoms<char>(ws.names_text) + ws.names[k].start;
}

// The characters of a box's contents when they can be a name's: a literal list or scalar.
bool contents_text(Array* c, const char** s, int64_t* n) {
    if (!(c->type & T_TEXT) || c->rank > 1) return false;
    *s = atoms<char>(c);
    *n = c->atom_count;
    return true;
}

// The index of a name among the file's names, -1 when it is not one of them.
int64_t find_file_name(const Workspace& ws, const char* s, int64_t n) {
    for (size_t k = 0; k < ws.names.size(); ++k)
        if (same_text(file_name_chars(ws, k), ws.names[k].length, s, n)) return int64_t(k);
    return -1;
}

// The value of a name in the global table when it is a noun, verb, adverb or conjunction.
Array* defined_global(const char* s, int64_t n) {
    if (n <= 0 || n > INT32_MAX) return nullptr;
    Array* v = lookup_in({reinterpret_cast<const uint8_t*>(s), int32_t(n)}, global_table);
    return v && (v->type & (T_NOUN | T_FUNCTION)) ? v : nullptr;
}

// Files.

bool read_exactly(std::FILE* f, int64_t position, int64_t n, char* d) {
    if (fseeko(f, off_t(position), SEEK_SET) != 0) return signal_error(ERR_INTERFACE), false;
    if (n && std::fread(d, 1, size_t(n), f) != size_t(n)) return signal_error(ERR_INTERFACE), false;
    return true;
}

Array* read_text(std::FILE* f, int64_t position, int64_t n) {
    Array* z = alloc_array(T_LITERAL, n, 1, nullptr);
    if (!z || !read_exactly(f, position, n, atoms<char>(z))) return nullptr;
    return z;
}

bool write_text(Workspace& ws, int64_t position, const char* s, size_t n) {
    if (fseeko(ws.out, off_t(position), SEEK_SET) != 0) return signal_error(ERR_INTERFACE), false;
    if (n && std::fwrite(s, 1, n, ws.out) != n) return signal_error(ERR_INTERFACE), false;
    return true;
}

// Writes at the current position and moves it on; offsets must stay 32-bit.
bool append_text(Workspace& ws, const char* s, size_t n) {
    if (ws.position + int64_t(n) > INT32_MAX) return signal_error(ERR_LIMIT), false;
    if (!write_text(ws, ws.position, s, n)) return false;
    ws.position += int64_t(n);
    return true;
}

int64_t measure(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return signal_error(ERR_INTERFACE), -1;
    const off_t size = ftello(f);
    if (size < 0) return signal_error(ERR_INTERFACE), -1;
    if (size > INT32_MAX) return signal_error(ERR_LIMIT), -1;
    return int64_t(size);
}

// The path a save replaces: the file a link leads to, else the name as given.
Array* target_path(const char* path) {
    char* real = realpath(path, nullptr);
    Array* z = make_literal_from_cstring(real ? real : path);
    std::free(real);
    return z;
}

// A new file beside the target, with the target's permissions (or those a new file would get);
// for an update it starts as a copy of the file read.
bool begin_output(Workspace& ws, const char* path) {
    ws.target = target_path(path);
    if (!ws.target) return false;
    const char* target = atoms<char>(ws.target);
    struct stat st;
    const bool exists = ::stat(target, &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target, W_OK) != 0))
        return signal_error(ERR_INTERFACE), false;
    const int64_t n = ws.target->atom_count;
    ws.temp_path = alloc_array(T_LITERAL, n + 7, 1, nullptr);
    if (!ws.temp_path) return false;
    char* temp = atoms<char>(ws.temp_path);
    std::memcpy(temp, target, size_t(n));
    std::memcpy(temp + n, ".XXXXXX", 8);
    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        ws.temp_path = nullptr;
        return signal_error(ERR_INTERFACE), false;
    }
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    (void)fchmod(fd, mode);
    ws.out = fdopen(fd, "w+b");
    if (!ws.out) {
        ::close(fd);
        return signal_error(ERR_INTERFACE), false;
    }
    if (!ws.in) return true;
    char chunk[65536];
    for (int64_t at = 0; at < ws.size;) {
        const int64_t k = std::min<int64_t>(ws.size - at, int64_t(sizeof chunk));
        if (!read_exactly(ws.in, at, k, chunk) || !write_text(ws, at, chunk, size_t(k))) return false;
        at += k;
    }
    return true;
}

// Puts the new file in the old one's place when keep is set and it was written whole; else
// removes it. False when the new file could not be completed; true when nothing was written.
bool finish_output(Workspace& ws, bool keep) {
    if (!ws.out) return true;
    bool done = keep && std::fflush(ws.out) == 0 && !std::ferror(ws.out);
    done = std::fclose(ws.out) == 0 && done;
    ws.out = nullptr;
    const char* temp = atoms<char>(ws.temp_path);
    if (done) done = std::rename(temp, atoms<char>(ws.target)) == 0;
    if (!done) ::unlink(temp);
    return done;
}

// Opening.

bool is_within(const Workspace& ws, int64_t offset, int64_t length) {
    return offset >= WS_FIRST_RECORD && length >= 0 && offset + length <= ws.size;
}

// One unnamed record read from the file.
Array* read_record(Workspace& ws, int64_t offset, int64_t length) {
    return transfer_decode_unnamed(read_text(ws.in, offset, length));
}

// The names text cut at its blanks.
bool read_names(Workspace& ws, int64_t offset, int64_t length) {
    Array* text = read_record(ws, offset, length);
    if (!text) return false;
    if (text->atom_count && (text->type != T_LITERAL || text->rank != 1))
        return signal_error(ERR_DOMAIN), false;
    if (text->type != T_LITERAL) text = empty_literal_list;
    ws.names_text = text;
    const char* s = atoms<char>(text);
    const int64_t n = text->atom_count;
    for (int64_t i = 0; i < n;) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        int64_t j = i;
        while (j < n && s[j] != ' ') ++j;
        if (!ws.names.push({i, int32_t(j - i)})) return false;
        i = j;
    }
    return true;
}

bool read_directory(Workspace& ws, int64_t offset, int64_t length) {
    Array* d = read_record(ws, offset, length);
    if (!d) return false;
    if (d->rank != 2) return signal_error(ERR_RANK), false;
    if (axes(d)[0] != int64_t(ws.names.size()) || axes(d)[1] != 3)
        return signal_error(ERR_LENGTH), false;
    if (d->atom_count == 0) return true;
    if (d->type != T_INTEGER) return signal_error(ERR_DOMAIN), false;
    const int32_t* a = atoms<int32_t>(d);
    for (int32_t i = 0; i < axes(d)[0]; ++i) {
        const DirectoryRow row = {a[3 * i], a[3 * i + 1], a[3 * i + 2]};
        if (!is_within(ws, row.offset, row.length)) return signal_error(ERR_DOMAIN), false;
        if (!ws.rows.push(row)) return false;
    }
    return true;
}

bool read_head(Workspace& ws) {
    ws.size = measure(ws.in);
    if (ws.size < 0) return false;
    if (ws.size < WS_FIRST_RECORD) return signal_error(ERR_DOMAIN), false;
    char head[WS_MAGIC_BYTES];
    if (!read_exactly(ws.in, 0, WS_MAGIC_BYTES, head)) return false;
    if (std::memcmp(head, WS_MAGIC, WS_MAGIC_BYTES) != 0) return signal_error(ERR_DOMAIN), false;
    Array* index = read_record(ws, WS_MAGIC_BYTES, WS_INDEX_BYTES);
    if (!index) return false;
    if (index->type != T_INTEGER || index->rank != 1 || index->atom_count != 4)
        return signal_error(ERR_DOMAIN), false;
    const int32_t* x = atoms<int32_t>(index);
    if (!is_within(ws, x[0], x[1]) || !is_within(ws, x[2], x[3]))
        return signal_error(ERR_DOMAIN), false;
    return read_names(ws, x[0], x[1]) && read_directory(ws, x[2], x[3]);
}

bool ws_open(Workspace& ws, Array* y, WsMode mode) {
    Array* name = file_name_of(y);
    if (!name) return false;
    const char* path = atoms<char>(name);
    if (mode != WsMode::CREATE) {
        ws.in = open_regular_file(path, mode == WsMode::READ ? "rb" : "r+b");
        if (!ws.in) return signal_error(ERR_INTERFACE), false;
        if (!read_head(ws)) return false;
    }
    return mode == WsMode::READ || begin_output(ws, path);
}

// Writing.

// A named value's record at the position, with its directory row.
bool append_named_record(Workspace& ws, const char* name, int32_t n, Array* value) {
    const TempMark mark;
    TextBuffer b;
    const int64_t at = ws.position;
    bool done = put_transfer_record(b, name, n, value) && append_text(ws, b.data(), b.size());
    done = done && ws.rows.push({int32_t(at), int32_t(b.size()), int32_t(value->type)});
    free_temps_to(mark.at);
    return done;
}

Array* names_record_value(const Workspace& ws) {
    if (ws.names.size() == 0) return empty_boolean_list;
    int64_t n = 0;
    for (size_t k = 0; k < ws.names.size(); ++k) n += ws.names[k].length + 1;
    Array* z = alloc_array(T_LITERAL, n, 1, nullptr);
    if (!z) return nullptr;
    char* d = atoms<char>(z);
    for (size_t k = 0; k < ws.names.size(); ++k) {
        std::memcpy(d, file_name_chars(ws, k), size_t(ws.names[k].length));
        d += ws.names[k].length;
        *d++ = ' ';
    }
    return z;
}

Array* directory_value(const Workspace& ws) {
    const int32_t shape[2] = {int32_t(ws.rows.size()), 3};
    Array* z = alloc_array(T_INTEGER, 3 * int64_t(ws.rows.size()), 2, shape);
    if (!z) return nullptr;
    int32_t* a = atoms<int32_t>(z);
    for (size_t k = 0; k < ws.rows.size(); ++k) {
        a[3 * k] = ws.rows[k].offset;
        a[3 * k + 1] = ws.rows[k].length;
        a[3 * k + 2] = ws.rows[k].type;
    }
    return z;
}

// The names record, the directory record and the end record at the position, then the index at
// byte 20. The index is made first: one that would not fit its 50 characters is "limit error"
// before anything is written.
bool write_trailer(Workspace& ws) {
    const TempMark mark;
    Array* names = transfer_encode_item(names_record_value(ws));
    Array* directory = transfer_encode_item(directory_value(ws));
    if (!names || !directory) return false;
    const int64_t names_at = ws.position;
    const int64_t directory_at = names_at + names->atom_count;
    if (directory_at + directory->atom_count + int64_t(sizeof WS_END_RECORD) > INT32_MAX)
        return signal_error(ERR_LIMIT), false;
    Array* numbers = alloc_array(T_INTEGER, 4, 1, nullptr);
    if (!numbers) return false;
    int32_t* x = atoms<int32_t>(numbers);
    x[0] = int32_t(names_at);
    x[1] = names->atom_count;
    x[2] = int32_t(directory_at);
    x[3] = directory->atom_count;
    Array* index = transfer_encode_item(numbers);
    if (!index) return false;
    if (index->atom_count > WS_INDEX_BYTES) return signal_error(ERR_LIMIT), false;
    char padded[WS_INDEX_BYTES];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, atoms<char>(index), size_t(index->atom_count));
    const bool done = append_text(ws, atoms<char>(names), size_t(names->atom_count)) &&
                      append_text(ws, atoms<char>(directory), size_t(directory->atom_count)) &&
                      append_text(ws, WS_END_RECORD, sizeof WS_END_RECORD - 1) &&
                      write_text(ws, WS_MAGIC_BYTES, padded, sizeof padded);
    free_temps_to(mark.at);
    return done;
}

int64_t directory_end(const Workspace& ws) {
    if (ws.rows.size() == 0) return WS_FIRST_RECORD;
    const DirectoryRow& last = ws.rows[ws.rows.size() - 1];
    return int64_t(last.offset) + last.length;
}

// Keeps the rows and names whose flag is 0.
void drop_rows(Workspace& ws, const uint8_t* drop) {
    size_t k = 0;
    for (size_t i = 0; i < ws.rows.size(); ++i) {
        if (drop[i]) continue;
        ws.rows[k] = ws.rows[i];
        ws.names[k] = ws.names[i];
        ++k;
    }
    ws.rows.truncate(k);
    ws.names.truncate(k);
}

// A flag per row of the file, all clear; null with "ws full".
Array* row_flags(const Workspace& ws) {
    Array* z = alloc_array(T_BOOLEAN, int64_t(ws.rows.size()), 1, nullptr);
    if (z) std::memset(atoms<uint8_t>(z), 0, ws.rows.size());
    return z;
}

// Loading.

int64_t run_limit() { return is_level_51a() ? 8000 : 32000; }

// Reads the flagged rows' records in runs of adjacent records and decodes each run, which assigns
// every record to its name. The first failing record stops the loading.
bool load_records(Workspace& ws, const uint8_t* load) {
    PlainList<DirectoryRow> chosen;
    for (size_t i = 0; i < ws.rows.size(); ++i)
        if (load[i] && !chosen.push(ws.rows[i])) return false;
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const DirectoryRow& a, const DirectoryRow& b) { return a.offset < b.offset; });
    const int64_t limit = run_limit();
    for (size_t i = 0; i < chosen.size();) {
        const int64_t start = chosen[i].offset;
        int64_t end = start + chosen[i].length;
        size_t j = i + 1;
        while (j < chosen.size() && chosen[j].offset == end && end + chosen[j].length - start <= limit)
            end += chosen[j++].length;
        const TempMark mark;
        const bool done = transfer_decode_list(read_text(ws.in, start, end - start)) != nullptr;
        free_temps_to(mark.at);
        if (!done) return false;
        i = j;
    }
    return true;
}

// Takes out of the file's lists, for this call, the names the session defines: all of them
// (for 2!:5), or only those that end in ":" (for 2!:4: such names cannot be reassigned).
void drop_defined_file_names(Workspace& ws, uint8_t* drop, bool protected_only) {
    for (size_t k = 0; k < ws.names.size(); ++k) {
        const char* s = file_name_chars(ws, k);
        const int32_t n = ws.names[k].length;
        if ((!protected_only || (n && s[n - 1] == ':')) && defined_global(s, n)) drop[k] = 1;
    }
    drop_rows(ws, drop);
    std::memset(drop, 0, ws.rows.size());
}

// Bodies. Each gets the open file and x (null for monads).

Array* save_all_names(Workspace& ws, Array*) {
    char head[WS_FIRST_RECORD];
    std::memcpy(head, WS_MAGIC, WS_MAGIC_BYTES);
    std::memset(head + WS_MAGIC_BYTES, ' ', WS_INDEX_BYTES);
    if (!append_text(ws, head, sizeof head)) return nullptr;
    TextBuffer names;
    const SymbolSlot* s = atoms<SymbolSlot>(global_table);
    for (int32_t i = 0; i < global_table->atom_count; ++i) {
        Array* name = deref(s[i].name);
        Array* value = deref(s[i].value);
        if (!name || name == the_mark || !value || value == the_mark) continue;
        const int64_t at = int64_t(names.size());
        if (!names.put_array(name) || !names.put(' ')) return nullptr;
        if (!ws.names.push({at, name->atom_count})) return nullptr;
        if (!append_named_record(ws, atoms<char>(name), name->atom_count, value)) return nullptr;
    }
    ws.names_text = names.to_literal();
    if (!ws.names_text || !write_trailer(ws)) return nullptr;
    return boolean_one;
}

Array* save_named(Workspace& ws, Array* x) {
    Array* m = alloc_array(T_BOOLEAN, x->atom_count, x->rank, axes(x));
    Array* drop = row_flags(ws);
    if (!m || !drop) return nullptr;
    uint8_t* saved = atoms<uint8_t>(m);
    for (int64_t i = 0; i < x->atom_count; ++i) {
        const char* s;
        int64_t n;
        saved[i] = contents_text(box_item(x, i), &s, &n) && defined_global(s, n);
        if (!saved[i]) continue;
        const int64_t k = find_file_name(ws, s, n);
        if (k >= 0) atoms<uint8_t>(drop)[k] = 1;
    }
    drop_rows(ws, atoms<uint8_t>(drop));
    ws.position = directory_end(ws);
    // The names to save join the names text, so that every name of the file is a slice of it.
    TextBuffer names;
    if (!names.put_array(ws.names_text)) return nullptr;
    for (int64_t i = 0; i < x->atom_count; ++i) {
        const char* s = nullptr;
        int64_t n = 0;
        if (!saved[i] || !contents_text(box_item(x, i), &s, &n)) continue;
        bool repeated = false;
        for (int64_t j = 0; j < i && !repeated; ++j) {
            const char* t;
            int64_t k;
            repeated = saved[j] && contents_text(box_item(x, j), &t, &k) && same_text(s, n, t, k);
        }
        if (repeated) continue;
        const int64_t at = int64_t(names.size());
        if (!names.put(s, size_t(n)) || !ws.names.push({at, int32_t(n)})) return nullptr;
        if (!append_named_record(ws, s, int32_t(n), defined_global(s, n))) return nullptr;
    }
    ws.names_text = names.to_literal();
    if (!ws.names_text || !write_trailer(ws)) return nullptr;
    return m;
}

Array* erase_file_names(Workspace& ws, Array* x) {
    Array* z = alloc_array(T_BOOLEAN, x->atom_count, x->rank, axes(x));
    Array* drop = row_flags(ws);
    if (!z || !drop) return nullptr;
    for (int64_t i = 0; i < x->atom_count; ++i) {
        Array* c = require_literal_list(box_item(x, i));
        if (!c) return nullptr;
        const char* s = atoms<char>(c);
        const int64_t n = c->type == T_LITERAL ? c->atom_count : 0;
        const int64_t k = find_file_name(ws, s, n);
        if (k >= 0) atoms<uint8_t>(drop)[k] = 1;
        atoms<uint8_t>(z)[i] = k >= 0 || is_valid_name(n, reinterpret_cast<const uint8_t*>(s));
    }
    drop_rows(ws, atoms<uint8_t>(drop));
    ws.position = directory_end(ws);
    return write_trailer(ws) ? z : nullptr;
}

int32_t class_of_type(int32_t type) {
    if (type & T_NOUN) return 2;
    return type == T_VERB ? 3 : type == T_ADVERB ? 4 : 5;
}

Array* classify_file_names(Workspace& ws, Array* x) {
    Array* z = alloc_array(T_INTEGER, x->atom_count, x->rank, axes(x));
    if (!z) return nullptr;
    for (int64_t i = 0; i < x->atom_count; ++i) {
        Array* c = box_item(x, i);
        const char* s;
        int64_t n;
        int32_t& r = atoms<int32_t>(z)[i];
        if (!contents_text(c, &s, &n)) {
            r = -1;
            continue;
        }
        const int64_t k = find_file_name(ws, s, n);
        if (k >= 0) {
            r = class_of_type(ws.rows[size_t(k)].type);
        } else {
            r = n > 0 && is_valid_name(n, reinterpret_cast<const uint8_t*>(s)) ? 0 : -1;
        }
    }
    return z;
}

Array* list_file_names(Workspace& ws, Array*) {
    const size_t n = ws.names.size();
    PlainList<int32_t> order;
    for (size_t k = 0; k < n; ++k)
        if (!order.push(int32_t(k))) return nullptr;
    // As the rows of the opened table: shorter names padded with blanks.
    std::stable_sort(order.begin(), order.end(), [&ws](int32_t a, int32_t b) {
        const auto* s = reinterpret_cast<const uint8_t*>(file_name_chars(ws, size_t(a)));
        const auto* t = reinterpret_cast<const uint8_t*>(file_name_chars(ws, size_t(b)));
        const int32_t m = std::max(ws.names[size_t(a)].length, ws.names[size_t(b)].length);
        for (int32_t i = 0; i < m; ++i) {
            const uint8_t c = i < ws.names[size_t(a)].length ? s[i] : ' ';
            const uint8_t d = i < ws.names[size_t(b)].length ? t[i] : ' ';
            if (c != d) return c < d;
        }
        return false;
    });
    Array* z = alloc_array(T_BOXED, int64_t(n), 1, nullptr);
    if (!z) return nullptr;
    for (size_t k = 0; k < n; ++k) {
        const size_t j = size_t(order[k]);
        Array* name = make_literal_list(ws.names[j].length, file_name_chars(ws, j));
        if (!name) return nullptr;
        set_box_item(z, int64_t(k), name);
    }
    return z;
}

// The names of x found in the file are loaded; 1 for each found.
Array* copy_found(Workspace& ws, Array* x, uint8_t* load) {
    Array* z = alloc_array(T_BOOLEAN, x->atom_count, x->rank, axes(x));
    if (!z) return nullptr;
    for (int64_t i = 0; i < x->atom_count; ++i) {
        const char* s;
        int64_t n;
        const int64_t k = contents_text(box_item(x, i), &s, &n) ? find_file_name(ws, s, n) : -1;
        if (k >= 0) load[k] = 1;
        atoms<uint8_t>(z)[i] = k >= 0;
    }
    return load_records(ws, load) ? z : nullptr;
}

// 2!:4 and 2!:5, all names (x null) or the names x.
template <bool UNSET>
Array* copy_names(Workspace& ws, Array* x) {
    Array* flags = row_flags(ws);
    if (!flags) return nullptr;
    uint8_t* f = atoms<uint8_t>(flags);
    drop_defined_file_names(ws, f, !UNSET);
    if (x) return copy_found(ws, x, f);
    std::memset(f, 1, ws.rows.size());
    return load_records(ws, f) ? boolean_one : nullptr;
}

Array* reserved_body(Workspace&, Array*) { return fail_with(ERR_NONCE); }

using WsBody = Array* (*)(Workspace& ws, Array* x);

// Opens the file, runs the body at 20 digits, closes the file and puts the print format back,
// on every path that reached the body. A written file replaces the old one only on success.
Array* ws_frame(Array* x, Array* y, WsBody body, WsMode mode) {
    if (x && x->type != T_BOXED) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Workspace ws;
    Array* z = nullptr;
    if (ws_open(ws, y, mode)) {
        const bool at_20 = !is_level_51a();
        if (at_20) set_float_precision(WS_PRECISION);
        z = body(ws, x);
        if (at_20) restore_float_format();
    }
    if (ws.in) std::fclose(ws.in);
    if (!finish_output(ws, z != nullptr) && z) z = fail_with(ERR_INTERFACE);
    return mark.keep(z);
}

template <WsBody BODY, WsMode MODE>
Array* ws_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &ws_monad<BODY, MODE>);
    return ws_frame(nullptr, y, BODY, MODE);
}

template <WsBody BODY, WsMode MODE>
Array* ws_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (y->rank > 0) return apply_dyad_cells(x, y, self, x->rank, 0, &ws_dyad<BODY, MODE>);
    return ws_frame(x, y, BODY, MODE);
}

// A boxed file name for the C++ callers.
Array* boxed_path(const char* path) { return box(make_literal_from_cstring(path)); }

}  // namespace

Array* ws_name_classes(Array* x, Array* y, Array* self) {
    return ws_dyad<classify_file_names, WsMode::READ>(x, y, self);
}

Array* ws_list_names(Array* y, Array* self) {
    return ws_monad<list_file_names, WsMode::READ>(y, self);
}

Array* ws_save_all(Array* y, Array* self) {
    return ws_monad<save_all_names, WsMode::CREATE>(y, self);
}

Array* ws_save_named(Array* x, Array* y, Array* self) {
    return ws_dyad<save_named, WsMode::UPDATE>(x, y, self);
}

Array* ws_reserved(Array*, Array*) { return fail_with(ERR_NONCE); }

Array* ws_reserved_dyad(Array* x, Array* y, Array* self) {
    return ws_dyad<reserved_body, WsMode::UPDATE>(x, y, self);
}

Array* ws_copy(Array* y, Array* self) { return ws_monad<copy_names<false>, WsMode::READ>(y, self); }

Array* ws_copy_named(Array* x, Array* y, Array* self) {
    return ws_dyad<copy_names<false>, WsMode::READ>(x, y, self);
}

Array* ws_copy_unset(Array* y, Array* self) {
    return ws_monad<copy_names<true>, WsMode::READ>(y, self);
}

Array* ws_copy_named_unset(Array* x, Array* y, Array* self) {
    return ws_dyad<copy_names<true>, WsMode::READ>(x, y, self);
}

Array* ws_erase_names(Array* x, Array* y, Array* self) {
    return ws_dyad<erase_file_names, WsMode::UPDATE>(x, y, self);
}

Array* save_workspace_file(const char* path) {
    const TempMark mark;
    return mark.keep(ws_save_all(boxed_path(path), nullptr));
}

Array* copy_workspace_file(const char* path) {
    const TempMark mark;
    return mark.keep(ws_copy(boxed_path(path), nullptr));
}
