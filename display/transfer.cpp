// The transfer form: writing records and reading them back.
//
// Invariant: a record's size, not a delimiter, ends its data, so literal data may hold any byte.
// The reader trusts nothing it reads: every field must end inside its record, counts and shape
// products are taken in 64 bits, nested records must fill their record's data exactly, and
// nesting is bounded by MAX_REP_NESTING in both directions ("limit error" past it).
//
// Special cases: an entity is written as its atomic representation under its own type code and
// rebuilt from it; a fill-box array is written with its own shape and the records of its fills
// and contents in turn; records of type "p" are read as literals.
#include "display/transfer.h"

#include <cstdlib>
#include <cstring>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/numbers.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/atomic_rep.h"
#include "display/format.h"
#include "display/text_buffer.h"

namespace {

// The type code of a value's record.
const char* type_code_text(uint32_t type) {
    switch (type) {
    case T_LITERAL:
    case T_NAME: return "c";
    case T_BOOLEAN:
    case T_INTEGER:
    case T_FLOATING:
    case T_COMPLEX: return "n";
    case T_BOXED: return "xb";
    case T_FILLBOX: return "xk";
    case T_VERB: return "xv";
    case T_ADVERB: return "xa";
    case T_CONJUNCTION: return "xc";
    default: return "?";
    }
}

// The default format of the ravel: the numbers at the print precision in force, one blank
// between them.
bool put_numbers(TextBuffer& b, const Array* y) {
    const int64_t n = y->atom_count;
    for (int64_t i = 0; i < n; ++i) {
        char* d = b.room(COMPLEX_SLOT + 1);
        if (!d) return false;
        int32_t k = 0;
        if (i) d[k++] = ' ';
        switch (y->type) {
        case T_BOOLEAN: k += format_boolean_atom(atoms<uint8_t>(y)[i], d + k); break;
        case T_INTEGER: k += format_integer_atom(atoms<int32_t>(y)[i], d + k); break;
        case T_FLOATING: k += format_float_atom(atoms<double>(y)[i], d + k); break;
        default: k += format_complex_atom(atoms<double>(y) + 2 * i, d + k); break;
        }
        b.commit(size_t(k));
    }
    return b.ok();
}

// A record's size field, known only once its data is written: where it goes among the fields
// written so far, and the size.
struct SizeField {
    size_t at;
    int64_t size;
};

// Records are written without their size fields, which are put in when the whole text is done:
// so a record nested in many others is written once, not moved once per level.
struct Encoder {
    TextBuffer fields;
    SizeField* sizes = nullptr;
    size_t count = 0;
    size_t capacity = 0;

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() { std::free(sizes); }

    // A slot for the size of the record that begins here; -1 with "ws full".
    int64_t open_record() {
        if (count == capacity) {
            const size_t n = capacity ? 2 * capacity : 64;
            auto* grown = static_cast<SizeField*>(std::realloc(sizes, n * sizeof(SizeField)));
            if (!grown) return signal_error(ERR_WS_FULL), -1;
            sizes = grown;
            capacity = n;
        }
        sizes[count] = {fields.size(), 0};
        return int64_t(count++);
    }
};

int64_t digits_of(int64_t v) {
    int64_t n = 1;
    for (; v >= 10; v /= 10) ++n;
    return n;
}

int64_t put_record(Encoder& e, const char* name, int64_t name_length, Array* value, int32_t depth);

// The data of a value; the number of size digits of the records nested in it, -1 on failure.
int64_t put_data(Encoder& e, const Array* y, int32_t depth) {
    TextBuffer& b = e.fields;
    int64_t digits = 0;
    auto nested = [&](Array* item) {
        const int64_t d = put_record(e, "-", 1, item, depth + 1);
        if (d < 0) return false;
        digits += d;
        return true;
    };
    switch (y->type) {
    case T_LITERAL:
    case T_NAME:
        return b.put_array(y) ? 0 : -1;
    case T_BOOLEAN:
    case T_INTEGER:
    case T_FLOATING:
    case T_COMPLEX:
        return put_numbers(b, y) ? 0 : -1;
    case T_BOXED:
        for (int64_t i = 0; i < y->atom_count; ++i)
            if (!nested(box_item(y, i))) return -1;
        return digits;
    case T_FILLBOX: {
        const FillBoxAtom* a = atoms<FillBoxAtom>(y);
        for (int64_t i = 0; i < y->atom_count; ++i)
            if (!nested(deref(a[i].fill)) || !nested(deref(a[i].contents))) return -1;
        return digits;
    }
    default:
        return 0;
    }
}

// The six fields after the size; the number of size digits the record and those nested in it
// will add, -1 on failure.
int64_t put_record(Encoder& e, const char* name, int64_t name_length, Array* value, int32_t depth) {
    if (!value) return -1;
    if (depth >= MAX_REP_NESTING) return signal_error(ERR_LIMIT), -1;
    TextBuffer& b = e.fields;
    const TempMark mark;
    const char* code = type_code_text(value->type);
    Array* y = (value->type & T_FUNCTION) ? atomic_rep_parts(value) : value;
    const int64_t slot = y ? e.open_record() : -1;
    const size_t start = b.size();
    bool done = slot >= 0 && b.put(code) && b.put(name, size_t(name_length)) && b.put(' ') &&
                b.put_integer(y->rank) && b.put(' ');
    for (int32_t i = 0; done && i < y->rank; ++i)
        done = (!i || b.put(' ')) && b.put_integer(axes(y)[i]);
    if (done && y->rank) done = b.put(' ');
    const int64_t inner = done ? put_data(e, y, depth) : -1;
    free_temps_to(mark.at);
    if (inner < 0) return -1;
    const int64_t size = int64_t(b.size() - start) + inner;
    e.sizes[slot].size = size;
    return inner + digits_of(size);
}

// Appends the fields to b with every size field in its place.
bool assemble(TextBuffer& b, const Encoder& e) {
    const char* s = e.fields.data();
    size_t from = 0;
    for (size_t i = 0; i < e.count; ++i) {
        const SizeField& f = e.sizes[i];
        if (!b.put(s + from, f.at - from) || !b.put_integer(f.size)) return false;
        from = f.at;
    }
    return b.put(s + from, e.fields.size() - from);
}

bool put_record(TextBuffer& b, const char* name, int64_t name_length, Array* value, int32_t depth) {
    Encoder e;
    return put_record(e, name, name_length, value, depth) >= 0 && assemble(b, e);
}

// Reading.

inline bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_decimal(char c) { return c >= '0' && c <= '9'; }

// A decimal number after white space and an optional sign, read no further than end; values
// past 2^50 stay at 2^50, which every check below refuses. False when there are no digits.
bool read_decimal(const char*& p, const char* end, int64_t* value) {
    constexpr int64_t CAP = int64_t(1) << 50;
    const char* q = p;
    while (q < end && is_white(*q)) ++q;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q >= end || !is_decimal(*q)) return false;
    int64_t v = 0;
    for (; q < end && is_decimal(*q); ++q) v = v < CAP ? v * 10 + (*q - '0') : CAP;
    *value = negative ? -v : v;
    p = q;
    return true;
}

enum class RecordKind : uint8_t { LITERAL, NUMERIC, BOXED, FILLBOX, VERB, ADVERB, CONJUNCTION };

bool read_kind(const char*& p, const char* end, RecordKind* kind) {
    const char c = *p++;
    if (c == 'c' || c == 'p') return *kind = RecordKind::LITERAL, true;
    if (c == 'n') return *kind = RecordKind::NUMERIC, true;
    if (c != 'x' || p >= end) return false;
    switch (*p++) {
    case 'a': *kind = RecordKind::ADVERB; return true;
    case 'b': *kind = RecordKind::BOXED; return true;
    case 'c': *kind = RecordKind::CONJUNCTION; return true;
    case 'k': *kind = RecordKind::FILLBOX; return true;
    case 'v': *kind = RecordKind::VERB; return true;
    default: return false;
    }
}

bool is_entity_kind(RecordKind k) {
    return k == RecordKind::VERB || k == RecordKind::ADVERB || k == RecordKind::CONJUNCTION;
}

uint32_t entity_type(RecordKind k) {
    return k == RecordKind::VERB ? T_VERB : k == RecordKind::ADVERB ? T_ADVERB : T_CONJUNCTION;
}

// The rank, a blank, and for a rank above 0 the shape and a blank; the atom count.
bool read_shape(const char*& p, const char* end, int32_t* rank, int32_t* shape, int64_t* count) {
    int64_t r;
    if (!read_decimal(p, end, &r) || r < 0) return signal_error(ERR_DOMAIN), false;
    if (r > MAX_RANK) return signal_error(ERR_LIMIT), false;
    if (p >= end || *p != ' ') return signal_error(ERR_DOMAIN), false;
    ++p;
    int64_t product = 1;
    for (int64_t i = 0; i < r; ++i) {
        int64_t axis;
        if (!read_decimal(p, end, &axis) || axis < 0) return signal_error(ERR_DOMAIN), false;
        if (axis > 2147483647) return signal_error(ERR_LIMIT), false;
        shape[i] = int32_t(axis);
        product = product == 0 || axis == 0 ? 0 : product * axis;
        if (product > 2147483647) return signal_error(ERR_LIMIT), false;
    }
    if (r > 0) {
        if (p >= end || *p != ' ') return signal_error(ERR_DOMAIN), false;
        ++p;
    }
    *rank = int32_t(r);
    *count = product;
    return true;
}

// A noun of the record's shape holding a decoded array's atoms.
Array* shaped_as(const Array* z, int32_t rank, const int32_t* shape) {
    Array* v = alloc_array(z->type, z->atom_count, rank, shape);
    if (v) std::memcpy(atoms<char>(v), atoms<char>(z), size_t(z->atom_count) * atom_size(z->type));
    return v;
}

// How records are read: top level or nested, and whether named records are assigned (or refused).
struct ReadMode {
    bool top;
    bool assign;
};

Array* decode_record(int64_t length, const char* text, const char** end, ReadMode how, int32_t depth);

// count records back to back that fill the data exactly, into the atoms of z (boxes, or the
// fill and contents of fill-boxes).
bool read_nested(Array* z, int64_t count, const char* p, const char* end, bool assign,
                 int32_t depth) {
    Ref* slots = atoms<Ref>(z);
    for (int64_t i = 0; i < count; ++i) {
        if (p >= end) return signal_error(ERR_LENGTH), false;
        Array* item = decode_record(end - p, p, &p, {false, assign}, depth + 1);
        if (!item) return false;
        slots[i] = ref_of(item);
    }
    if (p != end) return signal_error(ERR_LENGTH), false;
    return true;
}

Array* decode_body(RecordKind kind, const char* p, const char* end, int32_t rank,
                   const int32_t* shape, int64_t count, bool assign, int32_t depth) {
    const int64_t data_length = end - p;
    if (kind == RecordKind::LITERAL || (is_entity_kind(kind) && data_length <= 2)) {
        if (data_length != count) return fail_with(ERR_LENGTH);
        Array* v = alloc_array(T_LITERAL, count, is_entity_kind(kind) ? 1 : rank,
                               is_entity_kind(kind) ? nullptr : shape);
        if (v) std::memcpy(atoms<char>(v), p, size_t(count));
        return v;
    }
    if (kind == RecordKind::NUMERIC) {
        Array* z = number_word(data_length, p);
        if (!z) return nullptr;
        if (z->atom_count != count) return fail_with(ERR_LENGTH);
        return shaped_as(z, rank, shape);
    }
    const bool fill = kind == RecordKind::FILLBOX;
    Array* z = alloc_array(fill ? T_FILLBOX : T_BOXED, count, rank, shape);
    if (!z || !read_nested(z, fill ? 2 * count : count, p, end, assign, depth)) return nullptr;
    return z;
}

Array* decode_record(int64_t length, const char* text, const char** end, ReadMode how, int32_t depth) {
    if (depth >= MAX_REP_NESTING) return fail_with(ERR_LIMIT);
    const TempMark mark;
    const char* p = text;
    int64_t size;
    if (!read_decimal(p, text + length, &size) || size < 0) return fail_with(ERR_DOMAIN);
    if (size < 6 || size > text + length - p) return fail_with(ERR_LENGTH);
    const char* record_end = p + size;
    RecordKind kind;
    if (!read_kind(p, record_end, &kind)) return fail_with(ERR_DOMAIN);
    if (!how.top && is_entity_kind(kind)) return fail_with(ERR_DOMAIN);
    const char* blank = static_cast<const char*>(std::memchr(p, ' ', size_t(record_end - p)));
    if (!blank || blank == p) return fail_with(ERR_ILL_FORMED_NAME);
    Array* name = nullptr;
    if (!(blank - p == 1 && *p == '-')) {
        if (!how.assign) return fail_with(ERR_DOMAIN);
        name = name_from_text(make_literal_list(blank - p, p));
        if (!name) return nullptr;
    }
    p = blank;
    int32_t rank;
    int32_t shape[MAX_RANK];
    int64_t count;
    if (!read_shape(p, record_end, &rank, shape, &count)) return nullptr;
    Array* v = decode_body(kind, p, record_end, rank, shape, count, how.assign, depth);
    if (v && is_entity_kind(kind)) {
        v = from_atomic_rep(v);
        if (v && v->type != entity_type(kind)) return fail_with(ERR_DOMAIN);
    }
    if (!v) return nullptr;
    if (name && !assign_name(name, v, global_table)) return nullptr;
    *end = record_end;
    // Only the top record keeps its value: a keep retains the whole value, so keeping at every
    // level would walk a deeply nested value once per level.
    return depth ? v : mark.keep(v);
}

}  // namespace

bool put_transfer_record(TextBuffer& b, const char* name, int64_t name_length, Array* value) {
    return put_record(b, name, name_length, value, 0);
}

Array* transfer_encode(Array* name, Array* value) {
    if (!name || !value) return nullptr;
    TextBuffer b;
    if (!put_record(b, atoms<char>(name), name->atom_count, value, 0)) return nullptr;
    return b.to_literal();
}

Array* transfer_encode_item(Array* value) { return transfer_encode(minus_char, value); }

Array* transfer_decode_record(int64_t length, const char* text, const char** end, bool top) {
    return decode_record(length, text, end, {top, true}, 0);
}

Array* transfer_decode_list(Array* y) {
    if (!require_literal_list(y)) return nullptr;
    const TempMark mark;
    const int64_t n = y->type == T_LITERAL ? y->atom_count : 0;
    const char* p = atoms<char>(y);
    const char* end = p + n;
    Array* last = empty_boolean_list;
    while (p < end && *p == ' ') ++p;
    while (p < end) {
        Array* v = decode_record(end - p, p, &p, {true, true}, 0);
        if (!v) return nullptr;
        last = keep_result(v, mark.at);
        while (p < end && *p == ' ') ++p;
    }
    return last;
}

Array* transfer_decode_unnamed(Array* y) {
    if (!require_literal_list(y)) return nullptr;
    const TempMark mark;
    const int64_t n = y->type == T_LITERAL ? y->atom_count : 0;
    const char* p = atoms<char>(y);
    const char* end = p + n;
    Array* v = decode_record(n, p, &p, {true, false}, 0);
    if (!v) return nullptr;
    while (p < end && *p == ' ') ++p;
    if (p != end) return fail_with(ERR_DOMAIN);
    return mark.keep(v);
}
