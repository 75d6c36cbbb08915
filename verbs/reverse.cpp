// Reverse, rotate and transpose.
//
// Reverse moves whole items by their width; rotate is two block moves. A transpose works from an
// axis map (entry k: the result axis that axis k of y goes to): every result axis has a length (the
// shortest of the axes mapped to it) and a step in y (the sum of their strides), and the result is
// read from y along those steps, the last result axis innermost. The exchange of a table's two
// axes is copied in square tiles, so both sides stay in the cache.
#include "verbs/reverse.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "verbs/box.h"
#include "verbs/permute.h"

namespace {

constexpr uint32_t BOX_TYPES = T_BOXED | T_FILLBOX;

// Moves a 16-byte atom as two words, without regard to what it holds.
struct Wide16 {
    uint64_t low, high;
};

template <class T>
void reverse_typed(const T* RESTRICT s, T* RESTRICT d, int64_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[n - 1 - i];
}

// The width is that of a whole item, so a byte table with four columns is reversed as 32-bit
// units. Other widths, such as 12 bytes for rows of three integers, go through memcpy; the order
// inside an item is kept. s and d must not overlap.
void reverse_items(const char* s, char* d, int64_t n, size_t bytes) {
    switch (bytes) {
    case 0:
        return;
    case 1:
        return reverse_typed(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d), n);
    case 2:
        return reverse_typed(reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d),
                             n);
    case 4:
        return reverse_typed(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d),
                             n);
    case 8:
        return reverse_typed(reinterpret_cast<const uint64_t*>(s), reinterpret_cast<uint64_t*>(d),
                             n);
    case 16:
        return reverse_typed(reinterpret_cast<const Wide16*>(s), reinterpret_cast<Wide16*>(d), n);
    default:
        for (int64_t i = 0; i < n; ++i) std::memcpy(d + i * bytes, s + (n - 1 - i) * bytes, bytes);
    }
}

// Tiles of 32 by 32 atoms, 64 by 64 for atoms of 8 bytes or more.
template <class T>
void table_typed(const T* RESTRICT s, T* RESTRICT d, int64_t rows, int64_t columns) {
    constexpr int64_t TILE = sizeof(T) >= 8 ? 64 : 32;
    // The last tile in each direction is cut short: 100 rows in tiles of 32 start at 0, 32, 64 and
    // 96, the last covering four rows.
    for (int64_t i0 = 0; i0 < rows; i0 += TILE) {
        const int64_t i1 = i0 + TILE < rows ? i0 + TILE : rows;
        for (int64_t j0 = 0; j0 < columns; j0 += TILE) {
            const int64_t j1 = j0 + TILE < columns ? j0 + TILE : columns;
            // In a table of 2 rows and 3 columns, the atom at row 0, column 1 is s[1] and goes to
            // d[1 * 2 + 0] = d[2].
            for (int64_t i = i0; i < i1; ++i)
                for (int64_t j = j0; j < j1; ++j) d[j * rows + i] = s[i * columns + j];
        }
    }
}

// The result axes of a transpose: lengths and steps in atoms of y.
struct AxisWalk {
    int32_t rank;
    int32_t length[MAX_RANK];
    int64_t step[MAX_RANK];
};

// Copies one run along the last axis at a time, while digit counts through the outer axes like an
// odometer. It needs a rank of at least 1 and no zero length, because a run is written before any
// length is tested.
template <class T>
void walk_typed(const T* s, T* RESTRICT d, const AxisWalk& w) {
    const int32_t last = w.rank - 1;
    const int64_t n = w.length[last], step = w.step[last];
    int64_t digit[MAX_RANK] = {};
    // The offset in y of the current run, kept equal to the sum of digit times step over the outer
    // axes.
    int64_t base = 0;
    for (;;) {
        const T* RESTRICT from = s + base;
        for (int64_t i = 0; i < n; ++i) d[i] = from[i * step];
        d += n;
        int32_t a = last - 1;
        for (; a >= 0; --a) {
            base += w.step[a];
            if (++digit[a] < w.length[a]) break;
            // On a wrap the axis gives back all its steps before the carry moves outwards: with
            // length 3 and step 4, base goes 0, 4, 8, 12 and back to 0.
            base -= w.step[a] * digit[a];
            digit[a] = 0;
        }
        // Every outer axis has wrapped, so the result is full; a result of rank 1 stops here after
        // its single run.
        if (a < 0) break;
    }
}

void walk(const Array* y, Array* z, const AxisWalk& w) {
    const char* s = atoms<char>(y);
    char* d = atoms<char>(z);
    // The default branch copies 16 bytes per atom, so an atom of any other new size would need its
    // own case.
    switch (atom_size(y->type)) {
    case 1:
        return walk_typed(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d), w);
    case 4:
        return walk_typed(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d), w);
    case 8:
        return walk_typed(reinterpret_cast<const uint64_t*>(s), reinterpret_cast<uint64_t*>(d), w);
    default:
        return walk_typed(reinterpret_cast<const Wide16*>(s), reinterpret_cast<Wide16*>(d), w);
    }
}

// The axis map of a boxed x: axes no box names get their own result axes first, in order; then
// the axes of each non-empty box run together into the next result axis.
Array* boxed_axis_map(Array* x, int32_t r) {
    if (x->type == T_FILLBOX && !(x = fill_pair_members(1, x))) return nullptr;
    Array* z = alloc_array(T_INTEGER, r, 1, nullptr);
    if (!z) return nullptr;
    int32_t* map = atoms<int32_t>(z);
    // -1 marks an axis no box has named, and -2 one that is named but not yet numbered; the second
    // mark also exposes an axis named twice.
    for (int32_t k = 0; k < r; ++k) map[k] = -1;
    Array* groups = alloc_array(T_BOXED, x->atom_count, 1, nullptr);
    if (!groups) return nullptr;
    for (int32_t b = 0; b < x->atom_count; ++b) {
        Array* q = normalize_indices(r, box_item(x, b));
        if (!q) return nullptr;
        for (int32_t k = 0; k < q->atom_count; ++k) {
            const int32_t axis = atoms<int32_t>(q)[k];
            if (map[axis] != -1) return fail_with(ERR_INDEX);
            map[axis] = -2;
        }
        set_box_item(groups, b, q);
    }
    // Numbering waits until all boxes are read, because the unnamed axes take the lowest numbers.
    // For rank 4 with boxes 0 2 and 1, axis 3 gets 0, axes 0 and 2 share 1, and axis 1 gets 2: the
    // map is 1 2 1 0.
    int32_t next = 0;
    for (int32_t k = 0; k < r; ++k)
        if (map[k] == -1) map[k] = next++;
    for (int32_t b = 0; b < x->atom_count; ++b) {
        const Array* q = box_item(groups, b);
        for (int32_t k = 0; k < q->atom_count; ++k) map[atoms<int32_t>(q)[k]] = next;
        // An empty box uses up no number, which would otherwise leave a gap that transpose_general
        // rejects.
        next += q->atom_count != 0;
    }
    return z;
}

}  // namespace

Array* reverse(Array* y) {
    if (!y) return nullptr;
    if (y->rank == 0) return copy_array(y);
    Array* z = alloc_array(y->type, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    reverse_items(atoms<char>(y), atoms<char>(z), axes(y)[0],
                  size_t(atoms_per_item(y)) * atom_size(y->type));
    return z;
}

Array* rotate(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    if (x->rank > 0) return apply_dyad_cells(x, y, nullptr, 0, INFINITE_RANK, &rotate_dyad);
    Array* c = to_integer(x);
    if (!c) return nullptr;
    // Returning here for no items also keeps the remainder below from dividing by zero.
    if (y->rank == 0 || axes(y)[0] == 0) return copy_array(y);
    const int64_t n = axes(y)[0];
    int64_t s = atoms<int32_t>(c)[0] % n;
    // The remainder takes the sign of the count: with five items, -1 stays -1 and becomes 4 here,
    // while 7 is already 2.
    if (s < 0) s += n;
    Array* z = alloc_array(y->type, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    const size_t item = size_t(atoms_per_item(y)) * atom_size(y->type);
    // With five items and s = 2, items 2 3 4 are copied first and items 0 1 follow.
    std::memcpy(atoms<char>(z), atoms<char>(y) + s * item, size_t(n - s) * item);
    std::memcpy(atoms<char>(z) + (n - s) * item, atoms<char>(y), size_t(s) * item);
    return z;
}

// Reads two axes without checking, so y must have rank 2.
Array* transpose_two_axes(Array* y) {
    if (!y) return nullptr;
    const int64_t rows = axes(y)[0], columns = axes(y)[1];
    const int32_t shape[2] = {int32_t(columns), int32_t(rows)};
    Array* z = alloc_array(y->type, y->atom_count, 2, shape);
    if (!z) return nullptr;
    const char* s = atoms<char>(y);
    char* d = atoms<char>(z);
    switch (atom_size(y->type)) {
    case 1:
        table_typed(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d), rows,
                    columns);
        break;
    case 4:
        table_typed(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d), rows,
                    columns);
        break;
    case 8:
        table_typed(reinterpret_cast<const uint64_t*>(s), reinterpret_cast<uint64_t*>(d), rows,
                    columns);
        break;
    default:
        table_typed(reinterpret_cast<const Wide16*>(s), reinterpret_cast<Wide16*>(d), rows,
                    columns);
        break;
    }
    return z;
}

// Axes that share a result axis are walked together, which gives a diagonal: map 0 0 on a table of
// 3 rows and 4 columns has length 3 and step 4 + 1 = 5, reading atoms 0, 5 and 10.
Array* transpose_general(Array* map, Array* y) {
    if (!map || !y) return nullptr;
    Array* m = to_integer(map);
    if (!m) return nullptr;
    const int32_t r = y->rank;
    if (m->atom_count != r) return fail_with(ERR_LENGTH);
    if (r == 0) return copy_array(y);
    const int32_t* to = atoms<int32_t>(m);
    int32_t c = 0;
    bool identity = true;
    for (int32_t k = 0; k < r; ++k) {
        if (to[k] < 0 || to[k] >= r) return fail_with(ERR_INDEX);
        if (to[k] > c) c = to[k];
        identity &= to[k] == k;
    }
    AxisWalk w;
    w.rank = c + 1;
    for (int32_t a = 0; a <= c; ++a) {
        // A length still at -1 after the strides are summed means that no axis of y was mapped
        // here, as for result axis 1 in the map 0 2 2.
        w.length[a] = -1;
        w.step[a] = 0;
    }
    int64_t stride = 1;
    // Runs from the last axis back, so stride is the distance between neighbours along axis k: 1,
    // 4 and 12 for shape 2 3 4.
    for (int32_t k = r - 1; k >= 0; --k) {
        const int32_t a = to[k];
        if (w.length[a] < 0 || axes(y)[k] < w.length[a]) w.length[a] = axes(y)[k];
        w.step[a] += stride;
        if (y->atom_count) stride *= axes(y)[k];   // an empty array's axes may multiply past 64 bits
    }
    for (int32_t a = 0; a <= c; ++a)
        if (w.length[a] < 0) return fail_with(ERR_INDEX);
    if (identity) return copy_array(y);
    // Only the map 1 0 can reach this branch: 0 1 was the identity, 1 1 failed the gap check, and
    // 0 0 has c = 0.
    if (r == 2 && c == 1) return transpose_two_axes(y);
    const int64_t n = checked_product(w.rank, w.length);
    Array* z = alloc_array(y->type, n, w.rank, w.length);
    // An empty result must not reach walk, which writes before it tests.
    if (!z || n == 0) return z;
    walk(y, z, w);
    return z;
}

Array* transpose_axes(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, nullptr, 1, INFINITE_RANK, &transpose_dyad);
    const TempMark mark;
    const int32_t r = y->rank;
    Array* map;
    if (x->type & BOX_TYPES) {
        map = boxed_axis_map(x, r);
    } else {
        Array* p = standard_permutation(r, x);
        if (!p) return nullptr;
        map = alloc_array(T_INTEGER, r, 1, nullptr);
        if (!map) return nullptr;
        // p lists, for each result axis, the axis of y it takes, so the map is its inverse. For
        // rank 3 and x = 0, p is 1 2 0 and the map 2 0 1: axis 0 goes last.
        for (int32_t k = 0; k < r; ++k) atoms<int32_t>(map)[atoms<int32_t>(p)[k]] = k;
    }
    return mark.keep(transpose_general(map, y));
}

Array* transpose(Array* y) {
    if (!y) return nullptr;
    if (y->rank < 2) return copy_array(y);
    if (y->rank == 2) return transpose_two_axes(y);
    const TempMark mark;
    // Reverses the axis order, 2 1 0 for rank 3; transpose_general returns null if this allocation
    // failed.
    Array* map = make_progression(y->rank, y->rank - 1, -1);
    return mark.keep(transpose_general(map, y));
}

Array* reverse_monad(Array* y, Array*) { return reverse(y); }

Array* rotate_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    // Each count in x rotates the whole of y. The cells have a scalar x, so the call falls through
    // to rotate and the two functions do not recurse further.
    if (x->rank > 0) return apply_dyad_cells(x, y, self, 0, INFINITE_RANK, &rotate_dyad);
    return rotate(x, y);
}

Array* transpose_monad(Array* y, Array*) { return transpose(y); }

Array* transpose_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, INFINITE_RANK, &transpose_dyad);
    return transpose_axes(x, y);
}
