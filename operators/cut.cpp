// Cut: u;.n applies u to pieces of the items of y and opens the boxed results into one array.
//
// Invariant: for n = 1 and -1 a fret starts its piece and the items before the first fret belong
// to no piece; for 2, -2, 3 and -3 a fret ends its piece and the items after the last fret belong
// to no piece. A negative n leaves the fret out of its piece, so a piece may be empty; 3 cuts as
// 2. Every piece is a fresh array of y's type, so u may keep or return it.
//
// Special cases:
// - the monad on a literal or boolean list with u one of < , $ {. [ # ] {: finds the frets by byte
//   equality with the first or last atom and builds the result in one allocation, calling u never;
//   an empty piece under {. or {: gives the "index error" that u itself would give;
// - the general monad on a literal or boolean list finds its frets the same way, without
//   membership (equality of bytes is tolerant equality there);
// - u;.0 copies the subarray straight from y, one run of the last axis at a time.
#include "operators/cut.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "verbs/box.h"
#include "verbs/match.h"

namespace {

// Order: the ids of < , $ {. [ # ] {:, the verbs the fast monad builds results for.
constexpr uint8_t CUT_FAST_VERBS[] = {'<', ',', '$', ID_TAKE, '[', '#', ']', ID_TAIL};

bool is_fast_cut_verb(uint8_t id) {
    for (uint8_t v : CUT_FAST_VERBS)
        if (v == id) return true;
    return false;
}

Array* operand_of(Array* self) { return deref(body_of(self)->f); }
int32_t cut_kind(Array* self) { return atoms<int32_t>(deref(body_of(self)->g))[0]; }

Array* empty_boolean() { return alloc_array(T_BOOLEAN, 0, 1, nullptr); }

// Calls fn(start, length) for each piece of the m frets, in order.
template <class F>
bool for_each_piece(const uint8_t* frets, int64_t m, int32_t n, F&& fn) {
    const bool starts = n == 1 || n == -1;
    const int64_t drop = n < 0 ? 1 : 0;
    auto next_fret = [&](int64_t from) {
        const void* p = from < m ? std::memchr(frets + from, 1, size_t(m - from)) : nullptr;
        return p ? static_cast<const uint8_t*>(p) - frets : m;
    };
    if (starts) {
        for (int64_t at = next_fret(0); at < m;) {
            const int64_t end = next_fret(at + 1);
            if (!fn(at + drop, end - at - drop)) return false;
            at = end;
        }
    } else {
        for (int64_t begin = 0, at = next_fret(0); at < m; at = next_fret(at + 1)) {
            if (!fn(begin, at + 1 - begin - drop)) return false;
            begin = at + 1;
        }
    }
    return true;
}

int64_t count_ones(const uint8_t* b, int64_t m) {
    int64_t s = 0;
    for (int64_t i = 0; i < m; ++i) s += b[i];
    return s;
}

// u on every piece of y, the results boxed in order and opened.
Array* cut_pieces(const uint8_t* frets, int64_t m, Array* y, Array* u, int32_t n) {
    const int64_t s = count_ones(frets, m);
    if (s == 0) return empty_boolean();
    Array* z = alloc_array(T_BOXED, s, 1, nullptr);
    if (!z) return nullptr;
    int64_t k = 0;
    const bool done = for_each_piece(frets, m, n, [&](int64_t start, int64_t length) {
        Array* r = call_monad(item_slice(y, start, length), u);
        if (!r) return false;
        set_box_item(z, k++, r);
        return true;
    });
    return done ? open_box(z) : nullptr;
}

// The frets of the monad on a list of bytes: the atoms equal to the first (n = 1, -1) or the last.
Array* byte_frets(Array* y, int32_t n) {
    const int64_t m = y->atom_count;
    Array* frets = alloc_array(T_BOOLEAN, m, y->rank, nullptr);
    if (!frets) return nullptr;
    const uint8_t* s = atoms<uint8_t>(y);
    uint8_t* d = atoms<uint8_t>(frets);
    const uint8_t v = n == 1 || n == -1 ? s[0] : s[m - 1];
    for (int64_t i = 0; i < m; ++i) d[i] = s[i] == v;
    return frets;
}

bool is_byte_list(const Array* y) {
    return y->rank == 1 && (y->type == T_LITERAL || y->type == T_BOOLEAN);
}

// The items of y that match its first item (n = 1, -1) or its last, as a boolean list.
Array* item_frets(Array* y, int32_t n) {
    if (y->rank <= 1 && (y->type == T_LITERAL || y->type == T_BOOLEAN)) return byte_frets(y, n);
    return member(y, item_slice(y, n == 1 || n == -1 ? 0 : item_count(y) - 1, 1));
}

// The fast monad's results, one per verb; the pieces are whole runs of atoms of y.
struct FastPlan {
    int64_t pieces = 0;
    int64_t longest = 0;
    bool has_empty = false;
};

Array* fast_lengths(const uint8_t* frets, int64_t m, int32_t n, const FastPlan& plan,
                    bool as_table) {
    const int32_t shape[2] = {int32_t(plan.pieces), 1};
    Array* z = alloc_array(T_INTEGER, plan.pieces, as_table ? 2 : 1, shape);
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    for_each_piece(frets, m, n, [&](int64_t, int64_t length) {
        *d++ = int32_t(length);
        return true;
    });
    return z;
}

Array* fast_boxes(const uint8_t* frets, int64_t m, int32_t n, const FastPlan& plan, Array* y) {
    Array* z = alloc_array(T_BOXED, plan.pieces, 1, nullptr);
    if (!z) return nullptr;
    int64_t k = 0;
    const bool done = for_each_piece(frets, m, n, [&](int64_t start, int64_t length) {
        Array* piece = item_slice(y, start, length);
        if (!piece) return false;
        set_box_item(z, k++, piece);
        return true;
    });
    return done ? z : nullptr;
}

Array* fast_ends(const uint8_t* frets, int64_t m, int32_t n, const FastPlan& plan, Array* y,
                 bool last) {
    // Head and tail of an empty piece fail, as they would on the piece itself.
    if (plan.has_empty) return fail_with(ERR_INDEX);
    Array* z = alloc_array(y->type, plan.pieces, 1, nullptr);
    if (!z) return nullptr;
    const uint8_t* s = atoms<uint8_t>(y);
    uint8_t* d = atoms<uint8_t>(z);
    for_each_piece(frets, m, n, [&](int64_t start, int64_t length) {
        *d++ = s[last ? start + length - 1 : start];
        return true;
    });
    return z;
}

Array* fast_table(const uint8_t* frets, int64_t m, int32_t n, const FastPlan& plan, Array* y) {
    // Open gives a table of no columns the boolean type, whatever the pieces were.
    const uint32_t type = plan.longest ? y->type : T_BOOLEAN;
    const int64_t total = plan.pieces * plan.longest;
    if (total > 2147483647) return fail_with(ERR_WS_FULL);
    const int32_t shape[2] = {int32_t(plan.pieces), int32_t(plan.longest)};
    Array* z = alloc_array(type, total, 2, shape);
    if (!z) return nullptr;
    uint8_t* d = atoms<uint8_t>(z);
    fill_atoms(type, total, d);
    const uint8_t* s = atoms<uint8_t>(y);
    for_each_piece(frets, m, n, [&](int64_t start, int64_t length) {
        std::memcpy(d, s + start, size_t(length));
        d += plan.longest;
        return true;
    });
    return z;
}

// The subarray of y of the given starts (made non-negative) and signed lengths on its first c
// axes; the other axes are whole. Positions past the end of an axis take the default fill; a
// negative length reverses its axis.
struct Window {
    int32_t rank;
    const int32_t* source;      // y's shape
    int64_t start[MAX_RANK];
    int32_t length[MAX_RANK];   // the result's shape
    bool reversed[MAX_RANK];
    int64_t source_stride[MAX_RANK];
    int64_t result_stride[MAX_RANK];
};

void copy_window(const Window& w, int32_t a, const char* from, char* to, size_t size) {
    const int64_t avail = w.source[a] - w.start[a];   // positions of y on this axis
    const int64_t g = w.length[a];
    const int64_t inside = g < avail ? g : avail;
    from += w.start[a] * w.source_stride[a] * int64_t(size);
    for (int64_t i = 0; i < inside; ++i) {
        const int64_t j = w.reversed[a] ? g - 1 - i : i;
        const char* f = from + i * w.source_stride[a] * int64_t(size);
        char* t = to + j * w.result_stride[a] * int64_t(size);
        if (a + 1 == w.rank)
            std::memcpy(t, f, size);
        else
            copy_window(w, a + 1, f, t, size);
    }
}

Array* window_of(Array* y, Window& w) {
    const int64_t total = checked_product(w.rank, w.length);
    if (total < 0) return fail_with(ERR_WS_FULL);
    // An argument without atoms carries no type.
    const uint32_t type = is_empty(y) ? T_BOOLEAN : y->type;
    Array* z = alloc_array(type, total, w.rank, w.length);
    if (!z) return nullptr;
    const size_t size = atom_size(type);
    fill_atoms(type, total, atoms<char>(z));
    if (total == 0 || is_empty(y)) return z;
    int64_t ss = 1, rs = 1;
    for (int32_t a = w.rank - 1; a >= 0; --a) {
        w.source_stride[a] = ss;
        w.result_stride[a] = rs;
        ss *= w.source[a];
        rs *= w.length[a];
    }
    if (w.rank == 0)
        std::memcpy(atoms<char>(z), atoms<char>(y), size);
    else
        copy_window(w, 0, atoms<char>(y), atoms<char>(z), size);
    return z;
}

Array* apply_to_window(Array* y, Window& w, Array* self) {
    return call_monad(window_of(y, w), operand_of(self));
}

}  // namespace

Array* item_slice(Array* y, int64_t start, int64_t count) {
    if (!y) return nullptr;
    const int32_t rank = y->rank ? y->rank : 1;
    int32_t shape[MAX_RANK];
    shape[0] = int32_t(count);
    if (y->rank > 1) std::memcpy(shape + 1, axes(y) + 1, 4 * size_t(y->rank - 1));
    const int64_t per_item = atoms_per_item(y);
    Array* z = alloc_array(y->type, count * per_item, rank, shape);
    if (!z || count == 0 || per_item == 0) return z;
    const size_t bytes = size_t(per_item) * atom_size(y->type);
    std::memcpy(atoms<char>(z), atoms<char>(y) + size_t(start) * bytes, size_t(count) * bytes);
    return z;
}

Array* item_at(Array* y, int64_t i) {
    if (!y) return nullptr;
    const int32_t rank = y->rank ? y->rank - 1 : 0;
    const int64_t per_item = atoms_per_item(y);
    Array* z = alloc_array(y->type, per_item, rank, axes(y) + (y->rank ? 1 : 0));
    if (!z || per_item == 0) return z;
    const size_t bytes = size_t(per_item) * atom_size(y->type);
    std::memcpy(atoms<char>(z), atoms<char>(y) + size_t(i) * bytes, bytes);
    return z;
}

Array* make_cut(Array* u, Array* n, Array*) {
    if (!u || !n) return nullptr;
    if (u->type != T_VERB || !is_noun(n)) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    const int32_t k = integer_scalar_value(n);
    if (error_number) return nullptr;
    if (k < -3 || k > 3) return fail_with(ERR_DOMAIN);
    Array* g = make_integer_scalar(k);
    if (!g) return nullptr;
    if (k == 0)
        return mark.keep(make_function(158, T_VERB, &reverse_axes_monad, &subarray_dyad, u, g,
                                       nullptr, 0, INFINITE_RANK, 2, INFINITE_RANK));
    const MonadRoutine monad = is_fast_cut_verb(body_of(u)->id) ? &cut_monad_fast : &cut_monad;
    return mark.keep(make_function(158, T_VERB, monad, &cut_dyad, u, g, nullptr, 0, INFINITE_RANK,
                                   1, INFINITE_RANK));
}

Array* cut_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 1) return apply_dyad_cells(x, y, self, 1, INFINITE_RANK, &cut_dyad);
    const TempMark mark;
    const int64_t m = item_count(y);
    if (x->rank == 0) {
        Array* r = alloc_array(x->type, m, 1, nullptr);
        if (!r) return nullptr;
        fill_by_doubling(size_t(m) * atom_size(x->type), atoms<char>(r), atom_size(x->type),
                         atoms<char>(x));
        x = r;
    }
    if (axes(x)[0] != m) return fail_with(ERR_LENGTH);
    Array* frets = x->type == T_BOOLEAN ? x : convert_or_fail(T_BOOLEAN, x);
    if (!frets) return nullptr;
    return mark.keep(cut_pieces(atoms<uint8_t>(frets), m, y, operand_of(self), cut_kind(self)));
}

Array* cut_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    if (item_count(y) == 0) return mark.keep(empty_boolean());
    return mark.keep(cut_dyad(item_frets(y, cut_kind(self)), y, self));
}

Array* cut_monad_fast(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    if (item_count(y) == 0) return mark.keep(empty_boolean());
    if (!is_byte_list(y)) return cut_monad(y, self);
    const int32_t n = cut_kind(self);
    Array* f = byte_frets(y, n);
    if (!f) return nullptr;
    const uint8_t* frets = atoms<uint8_t>(f);
    const int64_t m = y->atom_count;
    FastPlan plan;
    for_each_piece(frets, m, n, [&](int64_t, int64_t length) {
        ++plan.pieces;
        if (length > plan.longest) plan.longest = length;
        if (length == 0) plan.has_empty = true;
        return true;
    });
    Array* z;
    switch (body_of(operand_of(self))->id) {
    case '#': z = fast_lengths(frets, m, n, plan, false); break;
    case '$': z = fast_lengths(frets, m, n, plan, true); break;
    case '<': z = fast_boxes(frets, m, n, plan, y); break;
    case ID_TAKE: z = fast_ends(frets, m, n, plan, y, false); break;
    case ID_TAIL: z = fast_ends(frets, m, n, plan, y, true); break;
    default: z = fast_table(frets, m, n, plan, y); break;
    }
    return mark.keep(z);
}

Array* subarray_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 2) return apply_dyad_cells(x, y, self, 2, INFINITE_RANK, &subarray_dyad);
    const TempMark mark;
    Array* v = to_integer(x);
    if (!v) return nullptr;
    if (v->rank != 2) return fail_with(ERR_RANK);
    const int32_t c = axes(v)[1];
    if (axes(v)[0] != 2 || c > y->rank) return fail_with(ERR_LENGTH);
    const int32_t* starts = atoms<int32_t>(v);
    const int32_t* lengths = starts + c;
    Window w;
    w.rank = y->rank;
    w.source = axes(y);
    for (int32_t a = 0; a < y->rank; ++a) {
        const int64_t n = axes(y)[a];
        const int64_t s = a < c ? starts[a] : 0;
        if (s < -n || s >= n) return fail_with(ERR_INDEX);
        int64_t from = s < 0 ? s + n : s;
        int64_t len = a < c ? lengths[a] : n;
        const int64_t size = len < 0 ? -len : len;   // in 64 bits: the most negative length
        // A negative start names the last position of its piece.
        if (a < c && s < 0) from = from + 1 - size;
        if (from < 0 || from >= n) return fail_with(ERR_LENGTH);
        if (size > 2147483647) return fail_with(ERR_WS_FULL);
        w.start[a] = from;
        w.length[a] = int32_t(size);
        w.reversed[a] = len < 0;
    }
    return mark.keep(apply_to_window(y, w, self));
}

Array* reverse_axes_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Window w;
    w.rank = y->rank;
    w.source = axes(y);
    for (int32_t a = 0; a < y->rank; ++a) {
        // The start 0 must lie on its axis, as for any start the dyad is given.
        if (axes(y)[a] == 0) return fail_with(ERR_INDEX);
        w.start[a] = 0;
        w.length[a] = axes(y)[a];
        w.reversed[a] = true;
    }
    return mark.keep(apply_to_window(y, w, self));
}
