// Type codes and representations by name.
//
// The named forms take one boxed name per atom: a larger argument goes through the cell engine.
#include "system/reps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/tempstack.h"
#include "display/atomic_rep.h"
#include "display/linear.h"
#include "display/transfer.h"
#include "display/tree.h"
#include "verbs/box.h"

namespace {

// The value of the name held in a boxed scalar.
Array* value_named_by(Array* y) {
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    return value_of_name(name_from_text(y));
}

template <Array* (*REP)(Array*), MonadRoutine SELF>
Array* named_rep(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 0) return apply_monad_cells(y, self, 0, SELF);
    const TempMark mark;
    return mark.keep(REP(y));
}

template <Array* (*REP)(Array*)>
Array* rep_of_value(Array* y) {
    return REP(value_named_by(y));
}

// The transfer record of the name in a boxed scalar and its value; the record carries the
// name as it is spelled in the box (blanks trimmed).
Array* transfer_of_named(Array* y) {
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    Array* value = value_of_name(name_from_text(y));
    if (!value) return nullptr;
    Array* text = open_box(y);
    int64_t from = 0, to = text->atom_count;
    const char* s = atoms<char>(text);
    while (from < to && s[from] == ' ') ++from;
    while (to > from && s[to - 1] == ' ') --to;
    return transfer_encode(make_literal_list(to - from, s + from), value);
}

// The internal binary form: the block's header words, shape and atoms, then the NUL of byte
// types and zero padding to a whole word. A function atom is its 32-byte body.
constexpr int64_t IMAGE_HEADER = 16;

int64_t data_bytes(uint32_t type, int64_t atom_count) {
    const int64_t size = (type & T_FUNCTION) ? int64_t(sizeof(FunctionBody)) : atom_size(type);
    return atom_count * size;
}

uint32_t read_word(const char* s) {
    uint32_t w;
    std::memcpy(&w, s, 4);
    return w;
}

}  // namespace

Array* storage_image(Array* y, Array*) {
    if (!y) return nullptr;
    const int64_t length = block_bytes(y->type, y->atom_count, y->rank);
    if (length < 0) return fail_with(ERR_LIMIT);
    Array* z = alloc_array(T_LITERAL, length, 1, nullptr);
    if (!z) return nullptr;
    char* d = atoms<char>(z);
    std::memset(d, 0, size_t(length));
    const int64_t head = IMAGE_HEADER + 4 * int64_t(y->rank);
    std::memcpy(d, y, size_t(head));
    std::memcpy(d + head, atoms<char>(y), size_t(data_bytes(y->type, y->atom_count)));
    return z;
}

Array* from_storage_image(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, from_storage_image);
    if (y->type != T_LITERAL) return fail_with(ERR_DOMAIN);
    const char* s = atoms<char>(y);
    const int64_t length = y->atom_count;
    if (length < IMAGE_HEADER) return fail_with(ERR_LENGTH);
    const uint32_t type = read_word(s);
    if (type != T_BOOLEAN && type != T_LITERAL && type != T_INTEGER && type != T_FLOATING &&
        type != T_COMPLEX)
        return fail_with(ERR_DOMAIN);
    const int32_t count = int32_t(read_word(s + 8));
    const int32_t rank = int32_t(read_word(s + 12));
    if (rank < 0) return fail_with(ERR_RANK);
    if (rank > MAX_RANK) return fail_with(ERR_LIMIT);
    const int64_t head = IMAGE_HEADER + 4 * int64_t(rank);
    if (length < head) return fail_with(ERR_LENGTH);
    int32_t shape[MAX_RANK];
    int64_t product = 1;
    for (int32_t i = 0; i < rank; ++i) {
        shape[i] = int32_t(read_word(s + IMAGE_HEADER + 4 * i));
        if (shape[i] < 0) return fail_with(ERR_LENGTH);
        // The product in 64 bits, held at 2^31 once past what a count can be.
        product = std::min<int64_t>(product * shape[i], INT64_C(1) << 31);
    }
    if (count < 0 || product != count) return fail_with(ERR_LENGTH);
    const int64_t data = data_bytes(type, count);
    if (length < head + data || (length + 3) / 4 * 4 != block_bytes(type, count, rank))
        return fail_with(ERR_LENGTH);
    if (type == T_BOOLEAN) {
        for (int64_t i = 0; i < count; ++i)
            if (uint8_t(s[head + i]) > 1) return fail_with(ERR_DOMAIN);
    }
    Array* z = alloc_array(type, count, rank, shape);
    if (z) std::memcpy(atoms<char>(z), s + head, size_t(data));
    return z;
}

Array* type_code_of(Array* y, Array*) {
    return y ? make_integer_scalar(int32_t(y->type)) : nullptr;
}

Array* entity_from_rep(Array* u, Array*) {
    if (!u) return nullptr;
    if (u->rank > 1) return fail_with(ERR_RANK);
    if (u->type == T_LITERAL) return transfer_decode_list(u);
    if (u->type != T_BOXED) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    return mark.keep(from_atomic_rep(open_box(u)));
}

Array* named_atomic_rep(Array* y, Array* self) {
    return named_rep<rep_of_value<atomic_rep>, named_atomic_rep>(y, self);
}

Array* named_boxed_rep(Array* y, Array* self) {
    return named_rep<rep_of_value<boxed_rep>, named_boxed_rep>(y, self);
}

Array* named_linear_rep(Array* y, Array* self) {
    return named_rep<rep_of_value<linear_rep>, named_linear_rep>(y, self);
}

Array* named_transfer_form(Array* y, Array* self) {
    return named_rep<transfer_of_named, named_transfer_form>(y, self);
}

Array* named_tree_rep(Array* y, Array* self) {
    return named_rep<rep_of_value<tree_rep>, named_tree_rep>(y, self);
}
