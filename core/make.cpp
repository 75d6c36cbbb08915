// Constructors, properties, type unification and checks.
#include "core/make.h"

#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/errors.h"

Array* make_scalar(uint32_t type, uint32_t word) {
    Array* z = alloc_array(type, 1, 0, nullptr);
    if (!z) return nullptr;
    // Four bytes are copied as they stand, so the type must have four-byte atoms.
    std::memcpy(atoms<uint32_t>(z), &word, 4);
    return z;
}

// The bits pass through unchanged: -1 travels as 4294967295 and reads back as -1.
Array* make_integer_scalar(int32_t v) { return make_scalar(T_INTEGER, uint32_t(v)); }

Array* make_literal_scalar(char c) {
    Array* z = alloc_array(T_LITERAL, 1, 0, nullptr);
    if (z) atoms<char>(z)[0] = c;
    return z;
}

Array* make_floating_scalar(double v) {
    Array* z = alloc_array(T_FLOATING, 1, 0, nullptr);
    if (z) atoms<double>(z)[0] = v;
    return z;
}

Array* make_name_char(uint8_t id) {
    Array* z = alloc_array(T_NAME, 1, 0, nullptr);
    if (z) atoms<uint8_t>(z)[0] = id;
    return z;
}

Array* make_literal_list(int64_t n, const char* chars) {
    Array* z = alloc_array(T_LITERAL, n, 1, nullptr);
    // With n = 0 nothing is read, so chars may then be null.
    if (z && n) std::memcpy(atoms<char>(z), chars, size_t(n));
    return z;
}

Array* make_literal_from_cstring(const char* text) {
    return make_literal_list(int64_t(std::strlen(text)), text);
}

Array* make_integer_pair(int32_t a, int32_t b) {
    Array* z = alloc_array(T_INTEGER, 2, 1, nullptr);
    if (!z) return nullptr;
    atoms<int32_t>(z)[0] = a;
    atoms<int32_t>(z)[1] = b;
    return z;
}

Array* make_progression(int64_t n, int32_t start, int32_t step) {
    Array* z = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!z || n == 0) return z;
    int32_t* d = atoms<int32_t>(z);
    if (step == 0) {
        fill_by_doubling(size_t(n) * 4, d, 4, &start);
        return z;
    }
    // In 64 bits, so that a progression that leaves the 32-bit range wraps as the words do
    // rather than overflowing.
    int64_t v = start;
    // Starting at 2147483647 with step 1, the second atom is -2147483648.
    for (int64_t i = 0; i < n; ++i, v += step) d[i] = int32_t(uint32_t(uint64_t(v)));
    return z;
}

Array* item_indices(const Array* a) {
    // A scalar has one item and gives the list 0; an array of shape 5 3 gives 0 1 2 3 4.
    return make_progression(a->rank == 0 ? 1 : axes(a)[0], 0, 1);
}

Array* list_from_scalar(Array* a) {
    if (!a || a->rank != 0) return a;
    Array* z = alloc_array(a->type, 1, 1, nullptr);
    if (!z) return nullptr;
    // Copies the bytes of the single atom. If that atom is a reference, no use is added for what
    // it refers to.
    std::memcpy(atoms<char>(z), atoms<char>(a), atom_size(a->type));
    return z;
}

int64_t atoms_per_item(const Array* a) {
    if (a->rank == 0) return a->atom_count;
    // Shape 2 3 4 has 24 atoms and 2 items, hence 12 atoms an item.
    if (axes(a)[0] != 0) return a->atom_count / axes(a)[0];
    // With no items the count cannot be divided, so the item's size comes from the remaining axes:
    // shape 0 3 4 still gives 12. This way can answer -1, as shape_product does for a product that
    // is too large.
    return shape_product(a->rank - 1, axes(a) + 1);
}

int64_t shape_product(int64_t count, const int32_t* lengths) {
    return checked_product(count, lengths);
}

// Null and empty both give 0, which is also what a leading NUL gives.
uint8_t first_char(const Array* a) { return a && a->atom_count ? atoms<uint8_t>(a)[0] : 0; }

uint8_t last_char(const Array* a) {
    return a && a->atom_count ? atoms<uint8_t>(a)[a->atom_count - 1] : 0;
}

bool all_zero(const Array* a) {
    // Looks for a byte of 1, so the atoms must be booleans held as 0 or 1. An empty array passes
    // both this test and all_one.
    return std::memchr(atoms<uint8_t>(a), 1, size_t(a->atom_count)) == nullptr;
}

bool all_one(const Array* a) {
    return std::memchr(atoms<uint8_t>(a), 0, size_t(a->atom_count)) == nullptr;
}

void fill_by_doubling(size_t n, void* destination, size_t pattern_size, const void* pattern) {
    auto* d = static_cast<char*>(destination);
    if (n == 0) return;
    if (pattern_size == 1) {
        std::memset(d, *static_cast<const char*>(pattern), n);
        return;
    }
    // The part already filled serves as the source for the next copy. A 4-byte pattern over 20
    // bytes grows as 4, 8, 16, 20. The pattern must have at least one byte, or the loop would make
    // no progress; n need not be a multiple of its size.
    size_t filled = pattern_size < n ? pattern_size : n;
    std::memcpy(d, pattern, filled);
    while (filled < n) {
        // Copying no more than what is filled keeps source and destination apart, as memcpy
        // requires.
        size_t k = filled < n - filled ? filled : n - filled;
        std::memcpy(d + filled, d, k);
        filled += k;
    }
}

// These three read the body without a test, so v must be a function.
int32_t monad_rank_of(const Array* v) { return body_of(v)->mr; }
int32_t left_rank_of(const Array* v) { return body_of(v)->lr; }
int32_t right_rank_of(const Array* v) { return body_of(v)->rr; }

bool is_named_reference(const Array* v) {
    if (!(v->type & T_FUNCTION)) return false;   // a noun has no body to read
    const FunctionBody* b = body_of(v);
    Array* f = deref(b->f);
    // A plain u~ has the same id, but its f is a verb; the literal f is what tells the two apart.
    return b->id == '~' && f && f->type == T_LITERAL;
}

const char* parse_decimal(const char* text, int32_t* value) {
    const char* p = text;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Testing after each digit keeps v within 31 bits before the next multiplication, so the
        // 64-bit sum cannot overflow however long the text is.
        if (v > 2147483647) {
            signal_error(ERR_DOMAIN);
            return nullptr;
        }
        ++p;
    }
    // At least one digit is needed, so "" and "-5" are both refused; *value is left alone on
    // failure.
    if (p == text) {
        signal_error(ERR_DOMAIN);
        return nullptr;
    }
    *value = int32_t(v);
    return p;
}

uint32_t raise_type(Array** a, uint32_t minimum) {
    Array* y = *a;
    if (!y) return 0;
    // An empty array satisfies any minimum: it keeps its own type and is not converted, even when
    // it is not numeric.
    if (y->atom_count == 0) return minimum;
    // The comparison takes a larger type code to be the wider type.
    uint32_t target = y->type > minimum ? y->type : minimum;
    if (!(y->type & T_NUMERIC)) {
        signal_error(ERR_DOMAIN);
        return 0;
    }
    if (target != y->type) {
        Array* z = convert_or_fail(target, y);
        if (!z) return 0;
        *a = z;
    }
    return target;
}

uint32_t unify_types(Array** x, Array** y, uint32_t minimum) {
    if (!*x || !*y) return 0;
    // An empty side counts as 0 and so does not widen the other: a boolean list with an empty
    // floating one stays boolean when the minimum allows it.
    uint32_t tx = (*x)->atom_count ? (*x)->type : 0;
    uint32_t ty = (*y)->atom_count ? (*y)->type : 0;
    uint32_t target = tx > ty ? tx : ty;
    if (minimum > target) target = minimum;
    // Both sides are empty and no minimum was asked: the larger type code is the answer and
    // neither array is converted.
    if (target == 0) return (*x)->type > (*y)->type ? (*x)->type : (*y)->type;
    for (Array** a : {x, y}) {
        if ((*a)->type != target) {
            Array* z = convert_or_fail(target, *a);
            if (!z) return 0;
            *a = z;
        }
    }
    return target;
}

Array* to_integer(Array* a) {
    if (!a) return nullptr;
    if (a->type == T_INTEGER) return a;
    // An empty array of another type is converted too; a non-empty one must be numeric.
    if (a->atom_count == 0 || (a->type & T_NUMERIC)) return convert_or_fail(T_INTEGER, a);
    return fail_with(ERR_DOMAIN);
}

int32_t integer_scalar_value(Array* a) {
    Array* z = to_integer(a);
    // Failure also gives 0, so a caller has to look at the pending error to tell it from a real 0.
    if (!z) return 0;
    if (z->rank != 0) {
        signal_error(ERR_RANK);
        return 0;
    }
    return atoms<int32_t>(z)[0];
}

Array* to_integer_clamped(int32_t bound, Array* a) {
    if (!a) return nullptr;
    // These are returned as they are; the bound is applied just to values converted below.
    if (a->type == T_BOOLEAN || a->type == T_INTEGER) return a;
    if (a->atom_count == 0) return convert_or_fail(T_INTEGER, a);
    if (!(a->type & T_NUMERIC)) return fail_with(ERR_DOMAIN);
    Array* f = a->type == T_FLOATING ? a : convert_or_fail(T_FLOATING, a);
    if (!f) return nullptr;
    Array* z = alloc_array(T_FLOATING, f->atom_count, f->rank, axes(f));
    if (!z) return nullptr;
    const double* s = atoms<double>(f);
    double* d = atoms<double>(z);
    const double high = bound, low = -double(bound);
    for (int32_t i = 0; i < f->atom_count; ++i) {
        double x = s[i];
        // Wholeness is tested before clamping, so 2.5 is refused even where the bound is 2.
        if (!tolerant_equal(x, tolerant_floor(x))) return fail_with(ERR_DOMAIN);
        // With a bound of 10, 1e12 becomes 10 and -1e12 becomes -10, so a whole number too large
        // for 32 bits is accepted instead of failing the conversion.
        d[i] = x < low ? low : x > high ? high : x;
    }
    // Tolerantly integral values take their integer: 2.9999999999999996 is 3.
    for (int32_t i = 0; i < z->atom_count; ++i) d[i] = tolerant_floor(d[i]);
    return integral_floats_to_integer(z);
}

Array* require_noun(Array* a) {
    // Null passes through, so the error already pending is not replaced.
    if (a && !(a->type & T_NOUN)) return fail_with(ERR_SYNTAX);
    return a;
}

Array* require_literal_list(Array* a) {
    if (!a) return nullptr;
    // An empty array of any type counts as empty text, but its rank is still tested below.
    if (a->atom_count && !(a->type & T_TEXT)) return fail_with(ERR_DOMAIN);
    if (a->rank >= 2) return fail_with(ERR_RANK);
    return a;
}
