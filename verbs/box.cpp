// Fill atoms, box and open.
//
// Open assembles the results of every verb of finite rank (the cell engine boxes each cell's
// result and opens the frame), so its rules are the padding rules of the language: items are
// brought to the highest rank by leading unit axes and to the longest length on each axis, padded
// with the default fill of the result type, never with the fill in force. Empty items take no
// part in the type. The boxed fills refer to the permanent constants without counting them.
#include "verbs/box.h"

#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"

Array* current_fill_atom = nullptr;

namespace {

constexpr uint32_t BOX_TYPES = T_BOXED | T_FILLBOX;

// The common cell shape of a boxed array's items, its rank, and the result type; false with
// "domain error" for items of incompatible types.
struct OpenPlan {
    int32_t d = 0;
    uint32_t type = 0;
    bool uniform = false;   // every item of the type and of the cell's shape: no fill, no padding
};

// Whether every item is a non-empty array of one type and one shape (the common case of results
// assembled by the cell engine).
bool all_alike(const Array* y) {
    const int32_t n = y->atom_count;
    const Array* first = box_item(y, 0);
    if (is_empty(first)) return false;
    const uint32_t t = first->type;
    const int32_t r = first->rank;
    for (int32_t i = 1; i < n; ++i) {
        const Array* item = box_item(y, i);
        if (item->type != t || item->rank != r || item->atom_count != first->atom_count ||
            (r && std::memcmp(axes(item), axes(first), 4 * size_t(r)) != 0))
            return false;
    }
    return true;
}

bool plan_open(const Array* y, OpenPlan* plan, int32_t* cell) {
    const int32_t n = y->atom_count;
    if (n > 0 && all_alike(y)) {
        const Array* first = box_item(y, 0);
        if (!(first->type & T_NOUN)) {
            signal_error(ERR_DOMAIN);
            return false;
        }
        plan->d = first->rank;
        plan->type = first->type;
        plan->uniform = true;
        std::memcpy(cell, axes(first), 4 * size_t(first->rank));
        return true;
    }
    int32_t d = 0, k = MAX_RANK;
    uint32_t t = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Array* item = box_item(y, i);
        if (item->rank > d) d = item->rank;
        if (item->rank < k) k = item->rank;
        if (is_empty(item)) continue;
        if (t == 0) {
            t = item->type;
        } else if (!types_compatible(t, item->type)) {
            signal_error(ERR_DOMAIN);
            return false;
        } else if (item->type > t) {
            t = item->type;
        }
    }
    for (int32_t j = 0; j < d; ++j) cell[j] = j < d - k ? 1 : 0;
    for (int32_t i = 0; i < n; ++i) {
        const Array* item = box_item(y, i);
        int32_t* c = cell + d - item->rank;
        for (int32_t j = 0; j < item->rank; ++j)
            if (axes(item)[j] > c[j]) c[j] = axes(item)[j];
    }
    if (t && !(t & T_NOUN)) {
        signal_error(ERR_DOMAIN);
        return false;
    }
    plan->d = d;
    plan->type = t ? t : T_BOOLEAN;
    return true;
}

Array* open_items(Array* y) {
    int32_t cell[MAX_RANK];
    OpenPlan plan;
    if (!plan_open(y, &plan, cell)) return nullptr;
    const int32_t d = plan.d, r = y->rank;
    if (r + d > MAX_RANK) return fail_with(ERR_LIMIT);
    int32_t shape[2 * MAX_RANK];
    std::memcpy(shape, axes(y), 4 * size_t(r));
    std::memcpy(shape + r, cell, 4 * size_t(d));
    const int64_t cell_atoms = checked_product(d, cell);
    const int64_t total = cell_atoms < 0 ? -1 : int64_t(y->atom_count) * cell_atoms;
    if (total < 0 || total > 2147483647) return fail_with(ERR_WS_FULL);
    Array* z = alloc_array(plan.type, total, r + d, shape);
    if (!z || cell_atoms == 0) return z;
    const uint32_t size = atom_size(plan.type);
    char* out = atoms<char>(z);
    if (plan.uniform) {
        const int32_t n = y->atom_count;
        const Ref* items = atoms<Ref>(y);
        if (cell_atoms == 1 && size == 4) {
            uint32_t* to = reinterpret_cast<uint32_t*>(out);
            for (int32_t i = 0; i < n; ++i) to[i] = atoms<uint32_t>(deref(items[i]))[0];
        } else if (cell_atoms == 1 && size == 8) {
            uint64_t* to = reinterpret_cast<uint64_t*>(out);
            for (int32_t i = 0; i < n; ++i) to[i] = atoms<uint64_t>(deref(items[i]))[0];
        } else {
            const size_t bytes = size_t(cell_atoms) * size;
            for (int32_t i = 0; i < n; ++i, out += bytes)
                std::memcpy(out, atoms<char>(deref(items[i])), bytes);
        }
        return z;
    }
    fill_atoms(plan.type, total, out);
    for (int32_t i = 0; i < y->atom_count && !error_number; ++i, out += cell_atoms * size) {
        Array* item = box_item(y, i);
        if (is_empty(item)) continue;
        if (item->type != plan.type && !(item = convert_or_fail(plan.type, item))) return nullptr;
        if (item->atom_count == cell_atoms) {
            std::memcpy(out, atoms<char>(item), size_t(cell_atoms) * size);
        } else {
            copy_into_padded_cell(d, cell, item, out);
        }
    }
    return error_number ? nullptr : z;
}

}  // namespace

void fill_atoms(uint32_t type, int64_t n, void* destination) {
    switch (type) {
    case T_LITERAL:
        std::memset(destination, ' ', size_t(n));
        break;
    case T_BOXED: {
        const Ref r = ref_of(empty_boolean_list);
        fill_by_doubling(size_t(n) * 4, destination, 4, &r);
        break;
    }
    case T_FILLBOX: {
        const FillBoxAtom pair{ref_of(boolean_zero), ref_of(empty_boolean_list)};
        fill_by_doubling(size_t(n) * sizeof pair, destination, sizeof pair, &pair);
        break;
    }
    default:
        std::memset(destination, 0, size_t(n) * atom_size(type));
        break;
    }
}

Array* fill_atom_of(Array* y) {
    if (!y) return nullptr;
    Array* z = alloc_array(y->type, 1, 0, nullptr);
    if (z) fill_atoms(y->type, 1, atoms<char>(z));
    return z;
}

bool types_compatible(uint32_t a, uint32_t b) {
    return a == b || ((a & T_NUMERIC) && (b & T_NUMERIC)) || ((a & BOX_TYPES) && (b & BOX_TYPES));
}

Array* fill_pair_members(int which, Array* y) {
    if (!y) return nullptr;
    Array* z = alloc_array(T_BOXED, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    const FillBoxAtom* p = atoms<FillBoxAtom>(y);
    Ref* d = atoms<Ref>(z);
    for (int32_t i = 0; i < y->atom_count; ++i) d[i] = which ? p[i].contents : p[i].fill;
    return z;
}

Array* fill_pairs_to_boxes(Array* y) {
    if (!y) return nullptr;
    if (y->rank >= MAX_RANK) return fail_with(ERR_LIMIT);
    int32_t shape[MAX_RANK];
    int32_t r = y->rank;
    if (r == 0) {
        shape[0] = 1;
        r = 1;
    } else {
        std::memcpy(shape, axes(y), 4 * size_t(r));
    }
    shape[r] = 2;
    Array* z = alloc_array(T_BOXED, 2 * int64_t(y->atom_count), r + 1, shape);
    if (z) std::memcpy(atoms<Ref>(z), atoms<FillBoxAtom>(y), 8 * size_t(y->atom_count));
    return z;
}

Array* box(Array* y) {
    const TempMark mark;
    Array* c = copy_array(y);
    if (!c) return nullptr;
    return mark.keep(make_scalar(T_BOXED, ref_of(c)));
}

Array* open_box(Array* y) {
    const TempMark mark;
    while (y && y->type == T_FILLBOX && !is_empty(y)) y = fill_pair_members(1, y);
    if (!y) return nullptr;
    if (is_empty(y)) return mark.keep(alloc_array(T_BOOLEAN, 0, y->rank, axes(y)));
    if (y->type != T_BOXED) return mark.keep(copy_array(y));
    if (y->rank == 0) return box_item(y, 0);
    return mark.keep(open_items(y));
}

void copy_into_padded_cell(int32_t d, const int32_t* cell, const Array* item, void* destination) {
    const uint32_t size = atom_size(item->type);
    const char* from = atoms<char>(item);
    char* to = static_cast<char*>(destination);
    const int32_t r = item->rank;
    const int32_t* shape = axes(item);
    if (r <= 1) {
        std::memcpy(to, from, size_t(item->atom_count) * size);
        return;
    }
    // The trailing axes on which the item fills the cell make one contiguous block.
    const int32_t* s = cell + d - r;   // the cell's axes that the item's axes stand beside
    int32_t lead = r;
    int64_t block = 1;
    while (lead > 0 && shape[lead - 1] == s[lead - 1]) block *= shape[--lead];
    bool spread = false;
    for (int32_t j = 0; j < lead; ++j) spread |= shape[j] > 1;
    if (!spread) {
        std::memcpy(to, from, size_t(item->atom_count) * size);
        return;
    }
    // Walks the item's leading axes like an odometer (last axis fastest), moving the block offset
    // in the cell by that axis's stride.
    int64_t stride[MAX_RANK];
    int64_t st = 1;
    for (int32_t j = lead - 1; j >= 0; --j) {
        stride[j] = st;
        st *= s[j];
    }
    int32_t digit[MAX_RANK] = {};
    const int64_t blocks = item->atom_count / block;
    const size_t bytes = size_t(block) * size;
    int64_t offset = 0;
    for (int64_t k = 0; k < blocks; ++k) {
        std::memcpy(to + offset * bytes, from + k * bytes, bytes);
        for (int32_t j = lead - 1; j >= 0; --j) {
            offset += stride[j];
            if (++digit[j] < shape[j]) break;
            offset -= stride[j] * digit[j];
            digit[j] = 0;
        }
    }
}

Array* box_monad(Array* y, Array*) { return box(y); }

Array* open_monad(Array* y, Array*) { return open_box(y); }
