// Take, drop, head and tail.
//
// Counts are 64-bit inside, so the magnitude of the most negative integer is an axis that cannot
// be made ("ws full") rather than a wrapped one, and drop's arithmetic cannot overflow. Take moves
// the overlap of argument and result in one pass: the trailing axes that no count changes make one
// contiguous run, copied by a single move per combination of the leading indices. An overtake
// first writes the whole result with the fill. Drop never overtakes, so it passes no fill.
#include "verbs/take.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "verbs/box.h"
#include "verbs/from.h"

namespace {

constexpr int64_t MAX_COUNT = 2147483647;

// The fill in force for take; at the older level a fill without atoms means the default fill.
Array* take_fill() {
    Array* f = current_fill_atom;
    if (f && is_level_51a() && is_empty(f)) return nullptr;
    return f;
}

// A scalar y as an array of k axes of length 1; any other y as it is.
Array* raise_scalar(Array* y, int32_t k) {
    if (y->rank != 0 || k == 0) return y;
    int32_t shape[MAX_RANK];
    for (int32_t a = 0; a < k; ++a) shape[a] = 1;
    Array* z = alloc_array(y->type, 1, k, shape);
    if (z) std::memcpy(atoms<char>(z), atoms<char>(y), atom_size(y->type));
    return z;
}

// The counts of x (rank 0 or 1) in 64 bits; their number, or -1 with the error signalled.
int32_t read_counts(Array* x, int64_t* counts) {
    Array* c = to_integer(x);
    if (!c) return -1;
    if (c->atom_count > MAX_RANK) {
        signal_error(ERR_LENGTH);
        return -1;
    }
    for (int32_t a = 0; a < c->atom_count; ++a) counts[a] = atoms<int32_t>(c)[a];
    return c->atom_count;
}

void write_fill(Array* z, Array* fill) {
    const size_t size = atom_size(z->type);
    if (fill) {
        fill_by_doubling(size_t(z->atom_count) * size, atoms<char>(z), size, atoms<char>(fill));
    } else {
        fill_atoms(z->type, z->atom_count, atoms<char>(z));
    }
}

// Copies the part of y that the result keeps: on each axis min(g, h) positions, from the end of
// the axis and to the end of the result's axis where the count is negative.
void copy_overlap(const Array* y, Array* z, const int64_t* counts, int32_t k) {
    const int32_t r = y->rank;
    const int32_t* h = axes(y);
    const int32_t* g = axes(z);
    int64_t m[MAX_RANK], source_stride[MAX_RANK], result_stride[MAX_RANK];
    int64_t s = 0, d = 0, ss = 1, ds = 1;
    for (int32_t a = r - 1; a >= 0; --a) {
        m[a] = g[a] < h[a] ? g[a] : h[a];
        source_stride[a] = ss;
        result_stride[a] = ds;
        if (a < k && counts[a] < 0) {
            s += (h[a] - m[a]) * ss;
            d += (g[a] - m[a]) * ds;
        }
        ss *= h[a];
        ds *= g[a];
    }
    int32_t q = r - 1;
    int64_t block = 1;
    while (q >= 0 && g[q] == h[q]) block *= h[q--];
    const size_t size = atom_size(y->type);
    const size_t run = size_t(m[q] * block) * size;
    const char* from = atoms<char>(y);
    char* to = atoms<char>(z);
    int64_t digit[MAX_RANK] = {};
    for (;;) {
        std::memcpy(to + d * int64_t(size), from + s * int64_t(size), run);
        int32_t a = q - 1;
        for (; a >= 0; --a) {
            s += source_stride[a];
            d += result_stride[a];
            if (++digit[a] < m[a]) break;
            s -= source_stride[a] * m[a];
            d -= result_stride[a] * m[a];
            digit[a] = 0;
        }
        if (a < 0) break;
    }
}

Array* drop_counts(const int64_t* c, int32_t k, Array* y) {
    if (!y) return nullptr;
    y = raise_scalar(y, k);
    if (!y) return nullptr;
    if (k > y->rank) return fail_with(ERR_LENGTH);
    int64_t counts[MAX_RANK];
    for (int32_t a = 0; a < y->rank; ++a) {
        const int64_t s = axes(y)[a];
        if (a >= k) {
            counts[a] = s;
        } else if (c[a] > 0) {
            counts[a] = c[a] < s ? -(s - c[a]) : 0;
        } else {
            counts[a] = s + c[a] >= 0 ? s + c[a] : 0;
        }
    }
    return take_counts(counts, y->rank, y, nullptr);
}

}  // namespace

Array* take_counts(const int64_t* counts, int32_t k, Array* y, Array* fill) {
    if (!y) return nullptr;
    const TempMark mark;
    y = raise_scalar(y, k);
    if (!y) return nullptr;
    if (k > y->rank) return fail_with(ERR_LENGTH);
    if (fill && fill->rank != 0 && !is_level_51a()) return fail_with(ERR_RANK);
    const int32_t r = y->rank;
    uint32_t t = is_empty(y) ? T_BOOLEAN : y->type;
    int64_t g[MAX_RANK];
    bool empty = false, over = false, changed = false;
    for (int32_t a = 0; a < r; ++a) {
        const int64_t h = axes(y)[a];
        g[a] = a >= k ? h : counts[a] < 0 ? -counts[a] : counts[a];
        empty |= g[a] == 0;
        over |= g[a] > h;
        changed |= g[a] != h;
    }
    if (empty || !over) fill = nullptr;
    if (fill) {
        const uint32_t common = t > fill->type ? t : fill->type;
        if (y->type != common && !(y = convert_or_fail(common, y))) return nullptr;
        if (fill->type != common && !(fill = convert_or_fail(common, fill))) return nullptr;
        t = common;
    }
    int32_t shape[MAX_RANK];
    for (int32_t a = 0; a < r; ++a) {
        if (g[a] > MAX_COUNT) return fail_with(ERR_WS_FULL);
        shape[a] = int32_t(g[a]);
    }
    const int64_t total = checked_product(r, shape);
    if (total < 0) return fail_with(ERR_WS_FULL);
    if (!changed && !empty && !is_empty(y)) return mark.keep(copy_array(y));
    Array* z = alloc_array(t, total, r, shape);
    if (!z) return nullptr;
    if (over) write_fill(z, fill);
    if (!empty && !is_empty(y)) copy_overlap(y, z, counts, k);
    return mark.keep(z);
}

Array* take(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, nullptr, 1, INFINITE_RANK, &take_dyad);
    int64_t counts[MAX_RANK];
    const int32_t k = read_counts(x, counts);
    if (k < 0) return nullptr;
    return take_counts(counts, k, y, take_fill());
}

Array* drop(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, nullptr, 1, INFINITE_RANK, &drop_dyad);
    int64_t counts[MAX_RANK];
    const int32_t k = read_counts(x, counts);
    if (k < 0) return nullptr;
    return drop_counts(counts, k, y);
}

Array* head_item(Array* y) { return y ? from(make_integer_scalar(0), y) : nullptr; }

Array* tail_item(Array* y) { return y ? from(integer_minus_one, y) : nullptr; }

Array* drop_first(Array* y) {
    const int64_t one = 1;
    return drop_counts(&one, 1, y);
}

Array* drop_last(Array* y) {
    const int64_t minus_one = -1;
    return drop_counts(&minus_one, 1, y);
}

Array* head_monad(Array* y, Array*) { return head_item(y); }

Array* take_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, INFINITE_RANK, &take_dyad);
    return take(x, y);
}

Array* tail_monad(Array* y, Array*) { return tail_item(y); }

Array* behead_monad(Array* y, Array*) { return drop_first(y); }

Array* drop_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, INFINITE_RANK, &drop_dyad);
    return drop(x, y);
}

Array* curtail_monad(Array* y, Array*) { return drop_last(y); }
