// Shape, reshape, tally, copy, ravel, append, ravel of items, append of items, itemize, laminate.
//
// Atoms are moved as bytes of their width, so boxes in a result refer to the argument's contents
// without counting them. Counts and shape products are 64-bit: a product past 2147483647 is an
// array that cannot be made ("ws full"); a copy total past it is "limit error". The fill in force
// is read by reshape and copy only at the current level; append pads with default fill atoms.
//
// Special cases: copy by a boolean list compresses without a branch per item, and other counts
// repeat items through a typed loop, for items of 1, 2, 4, 8 or 16 bytes;
// reshape writes its cycle by doubling; append copies each argument as one block when its items
// already have the result's item shape.
#include "verbs/shape.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "verbs/box.h"

namespace {

// Two 64-bit words moved together as the unit for 16-byte items; the halves are carried as bits
// and not computed on.
struct Wide16 {
    uint64_t low, high;
};

// The largest value an int32_t axis holds. Totals are formed in int64_t and compared with this
// before being narrowed.
constexpr int64_t MAX_COUNT = 2147483647;

// A scalar has no first axis to read, so it counts as one item; shape 3 4 gives 3.
int32_t item_count(const Array* a) { return a->rank ? axes(a)[0] : 1; }

// The fill that reshape and copy honour: none at the older level.
Array* fill_in_force() { return is_level_51a() ? nullptr : current_fill_atom; }

// A null counts means count applies to each item. The destination must hold exactly the sum of the
// counts, since nothing here checks its end: items 7 8 9 with counts 2 0 1 write 7 7 9.
template <class T>
void repeat_typed(const T* RESTRICT s, T* RESTRICT d, int64_t items, const int32_t* counts,
                  int32_t count) {
    for (int64_t i = 0; i < items; ++i) {
        const T v = s[i];
        const int32_t c = counts ? counts[i] : count;
        for (int32_t j = 0; j < c; ++j) *d++ = v;
    }
}

// Item i of the source (bytes each) repeated counts[i] times, or count times for every item.
void repeat_items(const char* s, char* d, int64_t items, size_t bytes, const int32_t* counts,
                  int32_t count) {
    switch (bytes) {
    // Items with a zero-length axis occupy no bytes, so only the result's shape records the
    // repeats.
    case 0:
        return;
    case 1:
        return repeat_typed(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d),
                            items, counts, count);
    case 2:
        return repeat_typed(reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d),
                            items, counts, count);
    case 4:
        return repeat_typed(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d),
                            items, counts, count);
    case 8:
        return repeat_typed(reinterpret_cast<const uint64_t*>(s), reinterpret_cast<uint64_t*>(d),
                            items, counts, count);
    case 16:
        return repeat_typed(reinterpret_cast<const Wide16*>(s), reinterpret_cast<Wide16*>(d), items,
                            counts, count);
    // Other widths, such as a row of three 1-byte atoms, repeat the whole item as a byte pattern.
    // A zero count makes run 0 and leaves d where it is.
    default:
        for (int64_t i = 0; i < items; ++i, s += bytes) {
            const size_t run = size_t(counts ? counts[i] : count) * bytes;
            fill_by_doubling(run, d, bytes, s);
            d += run;
        }
    }
}

// The items whose bit is 1, for a total of `total` items. The store comes before the test, so the
// loop has no branch on the bits; it stops before a store could pass the result.
template <class T>
void compress_typed(const T* RESTRICT s, T* RESTRICT d, const uint8_t* RESTRICT bits,
                    int64_t total) {
    // With items 5 6 7, bits 1 0 1 and total 2: 5 goes to place 0, 6 to place 1, then 7 overwrites
    // 6 and the loop ends. The total must equal the sum of the bits and each bit must be 0 or 1; a
    // larger total would read past the source.
    int64_t at = 0;
    for (int64_t i = 0; at < total; ++i) {
        d[at] = s[i];
        at += bits[i];
    }
}

// There is no case for zero-byte items because compress returns before the call when an item has
// no atoms. The typed loops stop on total; only the default branch uses items.
void compress_items(const char* s, char* d, int64_t items, size_t bytes, const uint8_t* bits,
                    int64_t total) {
    switch (bytes) {
    case 1:
        return compress_typed(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d),
                              bits, total);
    case 2:
        return compress_typed(reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d),
                              bits, total);
    case 4:
        return compress_typed(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d),
                              bits, total);
    case 8:
        return compress_typed(reinterpret_cast<const uint64_t*>(s), reinterpret_cast<uint64_t*>(d),
                              bits, total);
    case 16:
        return compress_typed(reinterpret_cast<const Wide16*>(s), reinterpret_cast<Wide16*>(d),
                              bits, total);
    default:
        for (int64_t i = 0; i < items; ++i, s += bytes) {
            if (!bits[i]) continue;
            std::memcpy(d, s, bytes);
            d += bytes;
        }
    }
}

// Fast path: boolean counts against the items of y.
Array* compress(Array* x, Array* y) {
    const int64_t items = item_count(y);
    // A one-item list is not extended here: a single bit against three items is a length error.
    if (x->atom_count != items) return fail_with(ERR_LENGTH);
    const uint8_t* bits = atoms<uint8_t>(x);
    int64_t total = 0;
    for (int64_t i = 0; i < items; ++i) total += bits[i];
    const int64_t per = atoms_per_item(y);
    if (total * per > MAX_COUNT) return fail_with(ERR_WS_FULL);
    int32_t shape[MAX_RANK];
    std::memcpy(shape, axes(y), 4 * size_t(y->rank));
    shape[0] = int32_t(total);
    Array* z = alloc_array(y->type, total * per, y->rank, shape);
    // When items have no atoms the shape alone is the answer: the first axis still holds the
    // number of selected items.
    if (!z || per == 0) return z;
    compress_items(atoms<char>(y), atoms<char>(z), items, size_t(per) * atom_size(y->type), bits,
                   total);
    return z;
}

// y's atoms once, then the fill atom; both brought to the larger of their types.
Array* reshape_with_fill(int32_t r, const int32_t* shape, int64_t n, Array* y, Array* fill) {
    // Type codes are compared as numbers. The caller guarantees that y has fewer atoms than n, so
    // the head fits and the fill length below stays positive: 5 $ 1 2 3 with fill 0 gives 1 2 3 0
    // 0.
    const uint32_t t = y->type > fill->type ? y->type : fill->type;
    if (y->type != t && !(y = convert_or_fail(t, y))) return nullptr;
    if (fill->type != t && !(fill = convert_or_fail(t, fill))) return nullptr;
    Array* z = alloc_array(t, n, r, shape);
    if (!z) return nullptr;
    const size_t size = atom_size(t), head = size_t(y->atom_count) * size;
    std::memcpy(atoms<char>(z), atoms<char>(y), head);
    fill_by_doubling(size_t(n) * size - head, atoms<char>(z) + head, size, atoms<char>(fill));
    return z;
}

// The items of y, each followed by one fill item: 2 #y items (a scalar y gives a 2-list).
Array* pair_with_fill(Array* y, Array* fill) {
    // Both pointers may be replaced by converted arrays, so type, counts and atoms are read only
    // after this call.
    if (!unify_types(&y, &fill, 0)) return nullptr;
    const uint32_t t = y->type;
    const int64_t n = item_count(y), per = atoms_per_item(y);
    const int32_t r = y->rank ? y->rank : 1;
    int32_t shape[MAX_RANK];
    if (y->rank) std::memcpy(shape, axes(y), 4 * size_t(y->rank));
    if (2 * n > MAX_COUNT) return fail_with(ERR_WS_FULL);
    shape[0] = int32_t(2 * n);
    Array* z = alloc_array(t, 2 * n * per, r, shape);
    if (!z) return nullptr;
    const size_t size = atom_size(t), item = size_t(per) * size;
    const char* s = atoms<char>(y);
    char* d = atoms<char>(z);
    // The destination advances two items for each source item: 5 6 with fill 0 gives 5 0 6 0. The
    // fill is one atom, so it is spread over the whole item; a 2 by 3 table becomes 4 by 3 with
    // alternate rows of fill.
    for (int64_t i = 0; i < n; ++i, s += item, d += 2 * item) {
        std::memcpy(d, s, item);
        fill_by_doubling(item, d + item, size, atoms<char>(fill));
    }
    return z;
}

// One argument's part of an append: n items of c atoms at the destination.
void write_part(Array* a, uint32_t t, int64_t n, int64_t c, int32_t r, const int32_t* shape,
                char* d) {
    const size_t size = atom_size(t);
    // An empty argument still occupies its n items. A 1 by 0 table appended to a 2 by 3 table adds
    // one row of fill.
    if (is_empty(a)) return fill_atoms(t, n * c, d);
    // A scalar is spread over one whole item instead of being padded: 9 beside rows of three atoms
    // becomes 9 9 9.
    if (a->rank == 0) return fill_by_doubling(size_t(c) * size, d, size, atoms<char>(a));
    // No axis of a exceeds the matching axis of the part, so for a non-empty array equal atom
    // counts mean equal shapes apart from unit axes, and no padding is needed.
    if (a->atom_count == n * c) {
        std::memcpy(d, atoms<char>(a), size_t(a->atom_count) * size);
        return;
    }
    // Padded as an overtake to the part's shape: leading unit axes, then the item shape.
    int32_t part[MAX_RANK];
    std::memcpy(part, shape, 4 * size_t(r));
    // The shape passed in has the first axis of the whole result; this part has only its own n
    // items.
    part[0] = int32_t(n);
    // The fill goes down first, so the positions that the copy does not reach keep it: 1 2 in a
    // row of three becomes 1 2 and a fill atom.
    fill_atoms(t, n * c, d);
    copy_into_padded_cell(r, part, a, d);
}

// Column block of a table being assembled: w atoms of every row of a part.
template <class T>
void columns_typed(const T* RESTRICT s, T* RESTRICT d, int64_t rows, int64_t w, int64_t stride,
                   int kind) {
    // The stride counts atoms, not bytes, and spans a full result row. A list 1 2 beside a
    // two-column table has stride 3, so its atoms land at d[0] and d[3].
    for (int64_t i = 0; i < rows; ++i, d += stride) {
        if (kind == 0) {
            d[0] = s[0];
        } else if (kind == 1) {
            d[0] = s[i];
        } else {
            for (int64_t j = 0; j < w; ++j) d[j] = s[i * w + j];
        }
    }
}

// kind 0: a scalar in every row; 1: a list, one atom per row; 2: a table, row by row.
void write_columns(const Array* a, char* d, int64_t rows, int64_t w, int64_t stride, size_t size) {
    const int kind = a->rank == 0 ? 0 : a->rank == 1 ? 1 : 2;
    const char* s = atoms<char>(a);
    switch (size) {
    case 1:
        return columns_typed(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d),
                             rows, w, stride, kind);
    case 4:
        return columns_typed(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d),
                             rows, w, stride, kind);
    case 8:
        return columns_typed(reinterpret_cast<const uint64_t*>(s), reinterpret_cast<uint64_t*>(d),
                             rows, w, stride, kind);
    // Any size other than 1, 4 or 8 is moved as 16 bytes, so a new atom width needs its own case
    // here.
    default:
        return columns_typed(reinterpret_cast<const Wide16*>(s), reinterpret_cast<Wide16*>(d),
                             rows, w, stride, kind);
    }
}

// Gives append the three-argument form that apply_dyad_cells calls; the last argument is unused.
Array* append_cells(Array* x, Array* y, Array*) { return append(x, y); }

}  // namespace

Array* shape_of(Array* y) {
    if (!y) return nullptr;
    // The result's length is y's rank, so a scalar gives an empty list.
    Array* z = alloc_array(T_INTEGER, y->rank, 1, nullptr);
    if (z) std::memcpy(atoms<int32_t>(z), axes(y), 4 * size_t(y->rank));
    return z;
}

// A null argument yields null, here and in the routines below, so a failure passes through nested
// calls and callers can test once at the end.
Array* tally(Array* y) { return y ? make_integer_scalar(item_count(y)) : nullptr; }

Array* rank_of(Array* y) { return y ? make_integer_scalar(y->rank) : nullptr; }

Array* reshape_to_shape(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    Array* s = to_integer(x);
    if (!s) return nullptr;
    const int32_t r = s->atom_count;
    const int32_t* shape = atoms<int32_t>(s);
    for (int32_t i = 0; i < r; ++i)
        if (shape[i] < 0) return fail_with(ERR_DOMAIN);
    // A negative product marks a shape too large to count, which is why negative axes are rejected
    // first. An empty y is tested before that mark, so it reports a length error even when the
    // product is too large.
    const int64_t n = checked_product(r, shape);
    if (is_empty(y) && n != 0) return fail_with(ERR_LENGTH);
    if (n < 0) return fail_with(ERR_WS_FULL);
    if (r > MAX_RANK) return fail_with(ERR_LIMIT);
    Array* fill = fill_in_force();
    // The fill matters only when y runs short; otherwise y is cycled or cut even with a fill in
    // force.
    if (fill && y->atom_count < n) return reshape_with_fill(r, shape, n, y, fill);
    Array* z = alloc_array(y->type, n, r, shape);
    if (!z || n == 0) return z;
    const size_t size = atom_size(y->type);
    const size_t have = size_t(y->atom_count) * size;
    // The whole of y is the pattern: 7 $ 1 2 3 gives 1 2 3 1 2 3 1. The pattern can also be longer
    // than the result, as in 2 $ 5 6 7, where only the first two atoms are wanted.
    fill_by_doubling(size_t(n) * size, atoms<char>(z), have, atoms<char>(y));
    return z;
}

Array* reshape_items(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    // The items of a scalar or list are single atoms, so x alone is the full shape.
    if (y->rank <= 1) return reshape_to_shape(x, y);
    Array* s = to_integer(x);
    if (!s) return nullptr;
    // Room for x followed by y's axes after the first. With x = 5 and y of shape 3 4 the shape is
    // 5 4, and without a fill the rows taken are 0 1 2 0 1.
    Array* shape = alloc_array(T_INTEGER, int64_t(s->atom_count) + y->rank - 1, 1, nullptr);
    if (!shape) return nullptr;
    std::memcpy(atoms<int32_t>(shape), atoms<int32_t>(s), 4 * size_t(s->atom_count));
    std::memcpy(atoms<int32_t>(shape) + s->atom_count, axes(y) + 1, 4 * size_t(y->rank - 1));
    return reshape_to_shape(shape, y);
}

Array* copy_items(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    // This must precede to_integer, because a complex count carries two numbers. The call comes
    // back here with integer counts, so the two routines do not recurse further.
    if (x->type == T_COMPLEX && !is_level_51a()) return copy_with_fill(x, y);
    if (x->type == T_BOOLEAN && x->rank == 1 && y->rank) return compress(x, y);
    Array* c = to_integer(x);
    if (!c) return nullptr;
    const int64_t items = item_count(y);
    const bool one = c->rank == 0;
    // A scalar y accepts any number of counts and is repeated by their sum: 2 3 # 7 gives five 7s.
    if (!one && y->rank && c->atom_count != items) return fail_with(ERR_LENGTH);
    const int32_t* counts = atoms<int32_t>(c);
    int64_t total = 0;
    for (int32_t i = 0; i < c->atom_count; ++i) {
        if (counts[i] < 0) return fail_with(ERR_DOMAIN);
        total += counts[i];
        // Testing inside the loop keeps the running total within one count of the limit, so the
        // 64-bit sum cannot overflow.
        if (total > MAX_COUNT) return fail_with(ERR_LIMIT);
    }
    // A scalar count applies to each item, so 3 against four items makes 12. Both factors are
    // below 2^31, so the product fits in 64 bits.
    if (one && y->rank) total *= items;
    if (total > MAX_COUNT) return fail_with(ERR_LIMIT);
    const size_t size = atom_size(y->type);
    if (y->rank == 0) {
        Array* z = alloc_array(y->type, total, 1, nullptr);
        if (z) fill_by_doubling(size_t(total) * size, atoms<char>(z), size, atoms<char>(y));
        return z;
    }
    const int64_t per = atoms_per_item(y);
    if (per && total * per > MAX_COUNT) return fail_with(ERR_WS_FULL);
    int32_t shape[MAX_RANK];
    std::memcpy(shape, axes(y), 4 * size_t(y->rank));
    shape[0] = int32_t(total);
    Array* z = alloc_array(y->type, total * per, y->rank, shape);
    if (!z) return nullptr;
    // Null counts select the single count; otherwise the last argument is ignored.
    repeat_items(atoms<char>(y), atoms<char>(z), items, size_t(per) * size, one ? nullptr : counts,
                 one ? counts[0] : 0);
    return z;
}

Array* copy_with_fill(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    // A scalar on one side is repeated to the other's tally so that counts and items pair up. Two
    // scalars stay as they are: one complex count makes two parts, matching the two items
    // pair_with_fill makes from a scalar.
    if (x->rank == 0 && y->rank != 0) {
        x = copy_items(tally(y), x);
    } else if (y->rank == 0 && x->rank != 0) {
        y = copy_items(tally(x), y);
    }
    if (!x || !y) return nullptr;
    Array* fill = current_fill_atom ? current_fill_atom : fill_atom_of(y);
    Array* pairs = pair_with_fill(y, fill);
    if (!pairs) return nullptr;
    // The atoms of a complex list are its real and imaginary parts interleaved.
    Array* parts = alloc_array(T_FLOATING, 2 * int64_t(x->atom_count), 1, nullptr);
    if (!parts) return nullptr;
    // Each complex atom supplies two doubles, so x must be complex here. Counts 2j1 0j3 on 7 8
    // with fill 0 become 2 1 0 3 on 7 0 8 0, giving 7 7 0 0 0 0. A length mismatch between x and y
    // is found by copy_items, since both sides are doubled.
    std::memcpy(atoms<double>(parts), atoms<double>(x), 16 * size_t(x->atom_count));
    return copy_items(to_integer(parts), pairs);
}

Array* ravel(Array* y) {
    if (!y) return nullptr;
    // A new array is made even when y is already a list; a scalar becomes a list of one atom.
    Array* z = alloc_array(y->type, y->atom_count, 1, nullptr);
    if (z) std::memcpy(atoms<char>(z), atoms<char>(y), size_t(y->atom_count) * atom_size(y->type));
    return z;
}

Array* append(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const uint32_t t = unify_types(&x, &y, 0);
    if (!t) return nullptr;
    const size_t size = atom_size(t);
    const int32_t rx = x->rank, ry = y->rank;
    const int32_t r = rx > ry ? rx : ry;
    // Scalars and lists have atoms for items, so nothing needs padding and the two blocks are
    // simply joined.
    if (r <= 1) {
        const int64_t n = int64_t(x->atom_count) + y->atom_count;
        Array* z = alloc_array(t, n, 1, nullptr);
        if (!z) return nullptr;
        std::memcpy(atoms<char>(z), atoms<char>(x), size_t(x->atom_count) * size);
        std::memcpy(atoms<char>(z) + size_t(x->atom_count) * size, atoms<char>(y),
                    size_t(y->atom_count) * size);
        return z;
    }
    const int32_t m = rx < ry ? rx : ry;
    int32_t shape[MAX_RANK];
    std::memcpy(shape, axes(rx == r ? x : y), 4 * size_t(r));
    // Axes are matched from the last one backwards and the larger wins. A 2 by 3 table with a list
    // of 4 gives items of length 4, so the table's rows are padded and the result is 3 by 4.
    for (int32_t j = 0; j < m; ++j) {
        const int32_t a = axes(x)[rx - m + j], b = axes(y)[ry - m + j];
        shape[r - m + j] = a > b ? a : b;
    }
    // The argument of lower rank sits at unit leading axes, so those axes need room for it: a list
    // of 4 appended to shape 2 0 3 gives 3 1 4. A scalar takes the other's item shape as it is,
    // even an empty one.
    if (m != 0)
        for (int32_t j = 0; j < r - m; ++j)
            if (shape[j] < 1) shape[j] = 1;
    // An argument of lower rank counts as one item, whatever its own first axis is.
    const int64_t nx = rx == r ? axes(x)[0] : 1, ny = ry == r ? axes(y)[0] : 1;
    if (nx + ny > MAX_COUNT) return fail_with(ERR_WS_FULL);
    shape[0] = int32_t(nx + ny);
    const int64_t c = checked_product(r - 1, shape + 1);
    if (c < 0 || (nx + ny) * c > MAX_COUNT) return fail_with(ERR_WS_FULL);
    Array* z = alloc_array(t, (nx + ny) * c, r, shape);
    if (!z || c == 0) return z;
    write_part(x, t, nx, c, r, shape, atoms<char>(z));
    write_part(y, t, ny, c, r, shape, atoms<char>(z) + size_t(nx * c) * size);
    return z;
}

Array* ravel_items(Array* y) {
    if (!y) return nullptr;
    // The first axis stays and the rest are merged: shape 2 3 4 becomes 2 12, and a list of 5
    // becomes 5 1.
    const int32_t shape[2] = {item_count(y), int32_t(atoms_per_item(y))};
    Array* z = alloc_array(y->type, y->atom_count, 2, shape);
    if (z) std::memcpy(atoms<char>(z), atoms<char>(y), size_t(y->atom_count) * atom_size(y->type));
    return z;
}

Array* append_itemwise(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const uint32_t t = unify_types(&x, &y, 0);
    if (!t) return nullptr;
    // Higher ranks pair the items of x and y and append each pair; the table code below handles
    // only ranks 0 to 2.
    if (x->rank > 2 || y->rank > 2) return apply_dyad_cells(x, y, nullptr, -1, -1, &append_cells);
    // Two scalars give a list of two atoms, not a table.
    if (x->rank == 0 && y->rank == 0) return append(x, y);
    if (x->rank && y->rank && axes(x)[0] != axes(y)[0]) return fail_with(ERR_LENGTH);
    // A scalar has no rows of its own and takes the other's number; a list supplies one column. A
    // list of 3 beside a 3 by 2 table gives 3 by 3.
    const int64_t rows = x->rank ? axes(x)[0] : axes(y)[0];
    const int64_t wx = x->rank == 2 ? axes(x)[1] : 1, wy = y->rank == 2 ? axes(y)[1] : 1;
    if (wx + wy > MAX_COUNT || rows * (wx + wy) > MAX_COUNT) return fail_with(ERR_WS_FULL);
    const int32_t shape[2] = {int32_t(rows), int32_t(wx + wy)};
    Array* z = alloc_array(t, rows * (wx + wy), 2, shape);
    if (!z || z->atom_count == 0) return z;
    const size_t size = atom_size(t);
    // Both calls step by the full row width, and y starts wx atoms in, so together they cover each
    // row once without overlapping.
    write_columns(x, atoms<char>(z), rows, wx, wx + wy, size);
    write_columns(y, atoms<char>(z) + size_t(wx) * size, rows, wy, wx + wy, size);
    return z;
}

Array* make_item(Array* y) {
    if (!y) return nullptr;
    // The shape buffer holds MAX_RANK axes and one more is about to be added, so this test must
    // come before the copy.
    if (y->rank >= MAX_RANK) return fail_with(ERR_LIMIT);
    int32_t shape[MAX_RANK];
    shape[0] = 1;
    std::memcpy(shape + 1, axes(y), 4 * size_t(y->rank));
    Array* z = alloc_array(y->type, y->atom_count, y->rank + 1, shape);
    if (z) std::memcpy(atoms<char>(z), atoms<char>(y), size_t(y->atom_count) * atom_size(y->type));
    return z;
}

Array* join_as_items(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    // Making y a 1 by 1 table gives append rank 2, so the result is 2 by 1; appending the scalars
    // directly would give a list.
    if (x->rank == 0 && y->rank == 0) return append(x, ravel_items(y));
    // A scalar is left unraised so that append spreads it: 9 with 1 2 3 gives rows 9 9 9 and 1 2
    // 3. Raised to a list of one, it would be padded with fill instead.
    return append(x->rank ? make_item(x) : x, y->rank ? make_item(y) : y);
}

Array* shape_monad(Array* y, Array*) { return shape_of(y); }

Array* reshape_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    // Each list of x is applied to the whole of y. The cells have rank 1 at most, so the repeated
    // call takes the branch below and the recursion ends.
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, INFINITE_RANK, &reshape_dyad);
    return reshape_items(x, y);
}

Array* tally_monad(Array* y, Array*) { return tally(y); }

Array* copy_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    // copy_items reads its counts as one flat list without testing for higher ranks, so a table of
    // counts has to be split into its rows here.
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, INFINITE_RANK, &copy_dyad);
    return copy_items(x, y);
}

Array* ravel_monad(Array* y, Array*) { return ravel(y); }

Array* append_dyad(Array* x, Array* y, Array*) { return append(x, y); }

Array* ravel_items_monad(Array* y, Array*) { return ravel_items(y); }

Array* append_items_dyad(Array* x, Array* y, Array*) { return append_itemwise(x, y); }

Array* itemize_monad(Array* y, Array*) { return make_item(y); }

Array* laminate_dyad(Array* x, Array* y, Array*) { return join_as_items(x, y); }
