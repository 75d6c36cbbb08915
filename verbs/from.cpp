// Catalogue and from.
//
// Every selection ends in gather_run, which copies whole cells by their width: a typed loop for
// cells of 1, 2, 4, 8 or 16 bytes, a block move per cell otherwise. A boxed selection turns its
// index lists into cell offsets with an odometer over the leading selectors, the last one running
// innermost, so no combination is ever boxed. Indices are checked before anything is copied.
//
// Special cases: an empty selector list selects the whole of y, as a copy even for a scalar y,
// never y itself, since the cell engine may hand y in a buffer it reuses.
#include "verbs/from.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "verbs/box.h"
#include "verbs/permute.h"

namespace {

constexpr uint32_t BOX_TYPES = T_BOXED | T_FILLBOX;
constexpr int64_t MAX_COUNT = 2147483647;

struct Wide16 {
    uint64_t low, high;
};

// A negative index takes wrap added, without a branch: indices of either sign in random order
// would defeat the branch predictor.
template <class T>
void gather_typed(const T* RESTRICT s, T* RESTRICT d, const int32_t* RESTRICT index, int64_t n,
                  int64_t base, int64_t wrap) {
    for (int64_t i = 0; i < n; ++i) {
        const int64_t v = index[i];
        d[i] = s[base + v + ((v >> 63) & wrap)];
    }
}

// Cell i of the destination is cell base + index[i] of the source (index[i] + wrap when it is
// negative), cells of `bytes` bytes.
void gather_run(const char* s, char* d, const int32_t* index, int64_t n, int64_t base,
                size_t bytes, int64_t wrap = 0) {
    switch (bytes) {
    case 0:
        return;
    case 1:
        return gather_typed(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d),
                            index, n, base, wrap);
    case 2:
        return gather_typed(reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d),
                            index, n, base, wrap);
    case 4:
        return gather_typed(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d),
                            index, n, base, wrap);
    case 8:
        return gather_typed(reinterpret_cast<const uint64_t*>(s), reinterpret_cast<uint64_t*>(d),
                            index, n, base, wrap);
    case 16:
        return gather_typed(reinterpret_cast<const Wide16*>(s), reinterpret_cast<Wide16*>(d), index,
                            n, base, wrap);
    default:
        for (int64_t i = 0; i < n; ++i, d += bytes) {
            const int64_t v = index[i] < 0 ? index[i] + wrap : index[i];
            std::memcpy(d, s + (base + v) * int64_t(bytes), bytes);
        }
    }
}

// The items of y at the indices x (any rank).
Array* from_items(Array* x, Array* y) {
    // The indices in integers: a boolean atom's integer copy, which is made and left as a
    // temporary, is counted and entered as made.
    int32_t one;
    const int32_t* s;
    if (x->type == T_BOOLEAN && x->atom_count == 1) {
        if (!enter_unmade_block(block_bytes(T_INTEGER, 1, x->rank))) return nullptr;
        one = atoms<uint8_t>(x)[0];
        s = &one;
    } else {
        x = to_integer(x);
        if (!x) return nullptr;
        s = atoms<int32_t>(x);
    }
    const int32_t count = x->atom_count;
    const int64_t n = y->rank ? axes(y)[0] : 1;
    for (int32_t k = 0; k < count; ++k)
        if (s[k] < -n || s[k] >= n) return fail_with(ERR_INDEX);
    const int32_t cell_rank = y->rank ? y->rank - 1 : 0;
    if (x->rank + cell_rank > MAX_RANK) return fail_with(ERR_LIMIT);
    const int64_t cell = atoms_per_item(y);
    if (int64_t(count) * cell > MAX_COUNT) return fail_with(ERR_WS_FULL);
    int32_t shape[2 * MAX_RANK];
    std::memcpy(shape, axes(x), 4 * size_t(x->rank));
    std::memcpy(shape + x->rank, axes(y) + 1, 4 * size_t(cell_rank));
    Array* z = alloc_array(y->type, count * cell, x->rank + cell_rank, shape);
    if (!z) return nullptr;
    gather_run(atoms<char>(y), atoms<char>(z), s, count, 0, size_t(cell) * atom_size(y->type), n);
    return z;
}

// The common type of the contents of a boxed list, as open finds it; 0 with "domain error".
uint32_t contents_type(const Array* y) {
    uint32_t t = 0;
    for (int32_t i = 0; i < y->atom_count; ++i) {
        const Array* c = box_item(y, i);
        if (is_empty(c)) continue;
        if (t && !types_compatible(t, c->type)) {
            signal_error(ERR_DOMAIN);
            return 0;
        }
        if (c->type > t) t = c->type;
    }
    return t ? t : T_BOOLEAN;
}

// One selector of a boxed from: its index list (normalised) and the axes it adds to the result.
struct Selection {
    const int32_t* index;
    int64_t count;
    int32_t rank;
    const int32_t* shape;
};

}  // namespace

Array* gather_cells(Array* i, Array* y, int32_t k) {
    if (!i || !y) return nullptr;
    const int32_t tail = k < y->rank ? y->rank - k : 0;
    if (i->rank + tail > MAX_RANK) return fail_with(ERR_LIMIT);
    const int64_t cell = checked_product(tail, axes(y) + y->rank - tail);
    if (cell < 0 || int64_t(i->atom_count) * cell > MAX_COUNT) return fail_with(ERR_WS_FULL);
    int32_t shape[2 * MAX_RANK];
    std::memcpy(shape, axes(i), 4 * size_t(i->rank));
    std::memcpy(shape + i->rank, axes(y) + y->rank - tail, 4 * size_t(tail));
    Array* z = alloc_array(y->type, i->atom_count * cell, i->rank + tail, shape);
    if (!z) return nullptr;
    gather_run(atoms<char>(y), atoms<char>(z), atoms<int32_t>(i), i->atom_count, 0,
               size_t(cell) * atom_size(y->type));
    return z;
}

Array* axis_selection_list(int32_t n, Array* selector) {
    if (!selector) return nullptr;
    if (!(selector->type & BOX_TYPES)) return normalize_indices(n, selector);
    Array* q = normalize_indices(n, open_box(selector));
    if (!q) return nullptr;
    Array* named = alloc_array(T_BOOLEAN, n, 1, nullptr);
    if (!named) return nullptr;
    uint8_t* out = atoms<uint8_t>(named);
    std::memset(out, 0, size_t(n));
    const int32_t* s = atoms<int32_t>(q);
    int64_t left = n;
    for (int32_t k = 0; k < q->atom_count; ++k) {
        left -= !out[s[k]];
        out[s[k]] = 1;
    }
    Array* z = alloc_array(T_INTEGER, left, 1, nullptr);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    for (int32_t k = 0, at = 0; k < n; ++k)
        if (!out[k]) d[at++] = k;
    return z;
}

Array* from_boxed(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* c = open_box(x);
    if (!c) return nullptr;
    const int32_t d = c->rank == 0 ? 1 : axes(c)[0];
    if (d > y->rank) return fail_with(ERR_LENGTH);
    if (c->rank > 1) return fail_with(ERR_RANK);
    if (y->rank == 0 || d == 0) return mark.keep(copy_array(y));
    if (c->type == T_FILLBOX && !(c = fill_pair_members(1, c))) return nullptr;
    Selection sel[MAX_RANK];
    int32_t single[MAX_RANK];
    int32_t rank = 0;
    int64_t combinations = 1;
    const bool boxed = c->type == T_BOXED;
    Array* ci = boxed ? c : to_integer(c);
    if (!ci) return nullptr;
    for (int32_t j = 0; j < d; ++j) {
        const int64_t n = axes(y)[j];
        if (boxed) {
            Array* list = axis_selection_list(int32_t(n), box_item(c, j));
            if (!list) return nullptr;
            sel[j] = {atoms<int32_t>(list), list->atom_count, list->rank, axes(list)};
        } else {
            int64_t v = atoms<int32_t>(ci)[j];
            if (v < 0) v += n;
            if (v < 0 || v >= n) return fail_with(ERR_INDEX);
            single[j] = int32_t(v);
            sel[j] = {single + j, 1, 0, nullptr};
        }
        rank += sel[j].rank;
        combinations *= sel[j].count;
        if (combinations > MAX_COUNT) combinations = MAX_COUNT + 1;
    }
    const int32_t tail = y->rank - d;
    if (rank + tail > MAX_RANK) return fail_with(ERR_LIMIT);
    int32_t shape[2 * MAX_RANK];
    int32_t at = 0;
    for (int32_t j = 0; j < d; ++j) {
        if (sel[j].rank) std::memcpy(shape + at, sel[j].shape, 4 * size_t(sel[j].rank));
        at += sel[j].rank;
    }
    std::memcpy(shape + at, axes(y) + d, 4 * size_t(tail));
    const int64_t cell = checked_product(tail, axes(y) + d);
    if (combinations == 0) return mark.keep(alloc_array(y->type, 0, rank + tail, shape));
    if (cell < 0 || combinations * cell > MAX_COUNT) return fail_with(ERR_WS_FULL);
    Array* z = alloc_array(y->type, combinations * cell, rank + tail, shape);
    if (!z) return nullptr;
    const size_t bytes = size_t(cell) * atom_size(y->type);
    if (bytes == 0) return mark.keep(z);
    int64_t stride[MAX_RANK];
    int64_t st = 1;
    for (int32_t j = d - 1; j >= 0; --j) {
        stride[j] = st;
        st *= axes(y)[j];
    }
    // The leading selectors step like an odometer; the last one is gathered as one run.
    const Selection& last = sel[d - 1];
    int64_t digit[MAX_RANK] = {};
    int64_t base = 0;
    for (int32_t j = 0; j < d - 1; ++j) base += int64_t(sel[j].index[0]) * stride[j];
    const char* from = atoms<char>(y);
    char* to = atoms<char>(z);
    for (;;) {
        gather_run(from, to, last.index, last.count, base, bytes);
        to += last.count * int64_t(bytes);
        int32_t j = d - 2;
        for (; j >= 0; --j) {
            base -= int64_t(sel[j].index[digit[j]]) * stride[j];
            if (++digit[j] < sel[j].count) {
                base += int64_t(sel[j].index[digit[j]]) * stride[j];
                break;
            }
            digit[j] = 0;
            base += int64_t(sel[j].index[0]) * stride[j];
        }
        if (j < 0) break;
    }
    return mark.keep(z);
}

Array* from(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    if (!(x->type & BOX_TYPES)) return from_items(x, y);
    if (x->rank > 0) return apply_dyad_cells(x, y, nullptr, 0, INFINITE_RANK, &from_dyad);
    return from_boxed(x, y);
}

Array* cartesian_product(Array* y) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, nullptr, 1, &catalogue_monad);
    if (is_empty(y) || y->type != T_BOXED) return box(y);
    const TempMark mark;
    const uint32_t t = contents_type(y);
    if (!t) return nullptr;
    const int32_t d = y->atom_count;
    Array* parts = alloc_array(T_BOXED, d, 1, nullptr);
    if (!parts) return nullptr;
    int64_t rank = 0, combinations = 1;
    for (int32_t j = 0; j < d; ++j) {
        Array* c = box_item(y, j);
        if (c->type != t && !(c = convert_or_fail(t, c))) return nullptr;
        set_box_item(parts, j, c);
        rank += c->rank;
        combinations *= c->atom_count;
        if (combinations > MAX_COUNT) combinations = MAX_COUNT + 1;
    }
    if (rank > MAX_RANK) return fail_with(ERR_LIMIT);
    if (combinations > MAX_COUNT) return fail_with(ERR_WS_FULL);
    int32_t shape[MAX_RANK];
    for (int32_t j = 0, at = 0; j < d; ++j) {
        const Array* c = box_item(parts, j);
        std::memcpy(shape + at, axes(c), 4 * size_t(c->rank));
        at += c->rank;
    }
    Array* z = alloc_array(T_BOXED, combinations, int32_t(rank), shape);
    if (!z || combinations == 0) return mark.keep(z);
    Array* digits = alloc_array(T_INTEGER, d, 1, nullptr);
    if (!digits) return nullptr;
    int32_t* digit = atoms<int32_t>(digits);
    std::memset(digit, 0, 4 * size_t(d));
    const size_t size = atom_size(t);
    for (int64_t k = 0; k < combinations && !error_number; ++k) {
        Array* list = alloc_array(t, d, 1, nullptr);
        if (!list) return nullptr;
        char* out = atoms<char>(list);
        for (int32_t j = 0; j < d; ++j, out += size)
            std::memcpy(out, atoms<char>(box_item(parts, j)) + size_t(digit[j]) * size, size);
        set_box_item(z, k, list);
        for (int32_t j = d - 1; j >= 0; --j) {
            if (++digit[j] < box_item(parts, j)->atom_count) break;
            digit[j] = 0;
        }
    }
    return mark.keep(z);
}

Array* catalogue_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &catalogue_monad);
    return cartesian_product(y);
}

Array* from_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if ((x->type & BOX_TYPES) && x->rank > 0)
        return apply_dyad_cells(x, y, self, 0, INFINITE_RANK, &from_dyad);
    return from(x, y);
}
