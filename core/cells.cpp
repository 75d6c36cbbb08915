// The cell engine, the atom drivers and the rank conjunction.
//
// Invariant: the engine's cell buffers are temporaries of the engine with use count 1 while they
// are reused; after each call a buffer that came back as the result, or whose count shows that
// something kept it, is left to its holder and a new buffer serves the next cell. Results are
// held uncounted in one boxed array and joined once by open. With no cells at all, the routine
// runs once on a cell of boolean zeros to fix the type and shape of the empty result.
//
// Special cases of atomic_dyad_ranked, each giving the atoms of the general loop: a frame that
// adds nothing beyond the common one (one run over everything), and a repeated cell of one atom
// (one run per argument); otherwise one run per cell pair.
#include "core/cells.h"

#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/lineio.h"
#include "core/tempstack.h"
#include "verbs/atomic.h"
#include "verbs/box.h"

namespace {

// The frame and cell of an argument at a cell rank.
struct Split {
    int32_t cell_rank;
    int32_t frame_rank;
    int64_t cell_atoms;
};

Split split_at(const Array* a, int32_t k) {
    const int32_t c = effective_rank(a->rank, k);
    return {c, a->rank - c, checked_product(c, axes(a) + a->rank - c)};
}

bool is_reusable(const Array* buffer, const Array* result) {
    return result != buffer && buffer->use_count == 1;
}

// A cell of boolean zeros of the given shape, for the one call made when there are no cells.
Array* zero_cell(int64_t atom_count, int32_t rank, const int32_t* shape) {
    Array* z = alloc_array(T_BOOLEAN, atom_count, rank, shape);
    if (z) std::memset(atoms<char>(z), 0, size_t(atom_count));
    return z;
}

// An argument's first cell when it has atoms, else a cell of boolean zeros.
Array* first_cell(const Array* a, const Split& s) {
    const int32_t* shape = axes(a) + s.frame_rank;
    if (is_empty(a)) return zero_cell(s.cell_atoms, s.cell_rank, shape);
    Array* z = alloc_array(a->type, s.cell_atoms, s.cell_rank, shape);
    if (z) std::memcpy(atoms<char>(z), atoms<char>(a), size_t(s.cell_atoms) * atom_size(a->type));
    return z;
}

// The empty result of a frame without cells: the frame, then the shape of the one cell result.
Array* empty_result(const Array* r, int32_t frame_rank, const int32_t* frame) {
    if (!r) return nullptr;
    if (!(r->type & T_NOUN)) return fail_with(ERR_DOMAIN);
    if (frame_rank + r->rank > MAX_RANK) return fail_with(ERR_LIMIT);
    int32_t shape[2 * MAX_RANK];
    std::memcpy(shape, frame, 4 * size_t(frame_rank));
    std::memcpy(shape + frame_rank, axes(r), 4 * size_t(r->rank));
    return alloc_array(r->type, 0, frame_rank + r->rank, shape);
}

struct CellBuffer {
    Array* array;
    size_t bytes;
    void load(const char* from) {
        // One atom of four or eight bytes (the cells of rank 0 of most lists) without a call.
        if (bytes == 4)
            std::memcpy(atoms<char>(array), from, 4);
        else if (bytes == 8)
            std::memcpy(atoms<char>(array), from, 8);
        else
            std::memcpy(atoms<char>(array), from, bytes);
    }
    // After a call: a buffer that was kept or returned is left to its holder; its copy carries
    // the current cell on.
    bool renew(const Array* result) {
        if (is_reusable(array, result)) return true;
        array = copy_array(array);
        return array != nullptr;
    }
};

bool make_buffer(const Array* a, const Split& s, CellBuffer* b) {
    b->array = alloc_array(a->type, s.cell_atoms, s.cell_rank, axes(a) + s.frame_rank);
    b->bytes = size_t(s.cell_atoms) * atom_size(a->type);
    return b->array != nullptr;
}

// alloc_array for blocks known to be valid (a type without references, rank 0 or 1, `bytes` its
// block size, far below any block limit), with the common case inline; anything else, failures
// included, takes alloc_array.
inline Array* alloc_leaf(uint32_t type, int32_t n, int32_t rank, int64_t bytes) {
    if (session_manager_active || break_count.load(std::memory_order_relaxed) != 0 ||
        error_number || temp_index >= TEMP_BLOCK_SLOTS)
        return alloc_array(type, n, rank, nullptr);
    auto* a = static_cast<Array*>(arena_allocate(uint64_t(bytes), atoms_lead(rank)));
    if (!a) return alloc_array(type, n, rank, nullptr);
    count_made_block(bytes);
    *a = {type, 1, n, rank};
    if (rank == 1) axes(a)[0] = n;
    if (type & T_BYTE_ATOMS) atoms<char>(a)[n] = 0;
    temp_slots[temp_index++] = ref_of(a);
    return a;
}

// Each cell boxed (<"k of an array without references), as the engine, box and open would do it:
// the copy of each cell is made, and the boxed array of the copies that open makes from their
// boxes. The cell buffer, the list of results and the box of each copy, which nothing reads and
// which are freed when the result is kept, are counted and entered as made; the two keeps (open's
// and the engine's) are done by their effect on the stack, whose blocks are given back and made
// again as theirs are. Over both keeps the counts of the copies and of the result come back to
// what they were; only the entries move.
Array* box_each_cell(Array* y, const Split& s, int64_t cells, int32_t mark) {
    const int32_t* frame = axes(y);
    const int32_t* cell_shape = frame + s.frame_rank;
    const int64_t buffer_bytes = block_bytes(y->type, s.cell_atoms, s.cell_rank);
    const int64_t list_bytes = block_bytes(T_BOXED, cells, s.frame_rank);
    const int64_t box_bytes = block_bytes(T_BOXED, 1, 0);
    const int64_t stack_block_bytes = block_bytes(T_BOXED, TEMP_BLOCK_SLOTS, 1);
    // The result is made where the list of results would be, a block of its size; the list's
    // own entry then stands where the result's would.
    if (!enter_unmade_block(buffer_bytes)) return nullptr;
    Array* r = alloc_array(T_BOXED, cells, s.frame_rank, frame);
    if (!r) return nullptr;
    const bool quick = s.cell_rank <= 1 && buffer_bytes < 4096 && (y->type & T_NOUN);
    const size_t bytes = size_t(s.cell_atoms) * atom_size(y->type);
    const char* from = atoms<char>(y);
    Ref* results = atoms<Ref>(r);
    for (int64_t i = 0; i < cells; ++i, from += bytes) {
        // Keeping a box changes nothing when both its entries fall in the block of its mark;
        // else the keep gives back the stack's newest block and makes it again.
        if (temp_index + 2 > TEMP_BLOCK_SLOTS) bytes_allocated += stack_block_bytes;
        Array* c = quick ? alloc_leaf(y->type, int32_t(s.cell_atoms), s.cell_rank, buffer_bytes)
                         : alloc_array(y->type, s.cell_atoms, s.cell_rank, cell_shape);
        if (!c) return nullptr;
        if (bytes == 4) {
            std::memcpy(atoms<char>(c), from, 4);
        } else {
            std::memcpy(atoms<char>(c), from, bytes);
        }
        if (!enter_unmade_block(box_bytes)) return nullptr;
        results[i] = ref_of(c);
    }
    const int32_t opened = temp_position();
    if (!enter_unmade_block(list_bytes)) return nullptr;
    // Open's keep: the result's entry goes, and the result is entered with its contents.
    const Ref result = ref_of(r);
    drop_entries_to(opened);
    if (!enter_run(results, cells) || !enter_run(&result, 1)) return nullptr;
    // The engine's keep: everything made since the mark goes (the buffer, the list and the boxes
    // are given back), and the result is entered again with its contents.
    drop_entries_to(mark);
    bytes_in_use -= buffer_bytes + list_bytes + cells * box_bytes;
    if (!enter_run(results, cells) || !enter_run(&result, 1)) return nullptr;
    return r;
}
const int32_t* signed_ranks(Array* self) { return atoms<int32_t>(deref(body_of(self)->h)); }
Array* operand_of(Array* self) { return deref(body_of(self)->f); }

}  // namespace

Array* apply_monad_cells(Array* y, Array* self, int32_t k, MonadRoutine routine) {
    if (!y) return nullptr;
    const TempMark mark;
    const Split s = split_at(y, k);
    const int32_t* frame = axes(y);
    const int64_t cells = checked_product(s.frame_rank, frame);
    if (cells < 0 || s.cell_atoms < 0) return fail_with(ERR_WS_FULL);
    if (cells == 0) {
        Array* fill = zero_cell(s.cell_atoms, s.cell_rank, frame + s.frame_rank);
        if (!fill) return nullptr;
        return mark.keep(empty_result(routine(fill, self), s.frame_rank, frame));
    }
    if (routine == &box_monad && !(y->type & T_POINTER_ATOMS))
        return box_each_cell(y, s, cells, mark.at);
    CellBuffer cell;
    if (!make_buffer(y, s, &cell)) return nullptr;
    Array* z = alloc_array(T_BOXED, cells, s.frame_rank, frame);
    if (!z) return nullptr;
    const char* from = atoms<char>(y);
    for (int64_t i = 0; i < cells; ++i, from += cell.bytes) {
        cell.load(from);
        Array* r = routine(cell.array, self);
        if (!r) return nullptr;
        set_box_item(z, i, r);
        if (!cell.renew(r)) return nullptr;
    }
    return mark.keep(open_box(z));
}

Array* apply_dyad_cells(Array* x, Array* y, Array* self, int32_t kx, int32_t ky,
                        DyadRoutine routine) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const Split sx = split_at(x, kx), sy = split_at(y, ky);
    if (sx.cell_atoms < 0 || sy.cell_atoms < 0) return fail_with(ERR_WS_FULL);
    const bool y_longer = sx.frame_rank <= sy.frame_rank;
    const int32_t longer = y_longer ? sy.frame_rank : sx.frame_rank;
    const int32_t common = y_longer ? sx.frame_rank : sy.frame_rank;
    const int32_t* frame = axes(y_longer ? y : x);
    if (std::memcmp(axes(x), axes(y), 4 * size_t(common)) != 0) return fail_with(ERR_LENGTH);
    const int64_t n = checked_product(common, frame);
    const int64_t m = checked_product(longer - common, frame + common);
    if (n < 0 || m < 0 || n * m > 2147483647) return fail_with(ERR_WS_FULL);
    if (n == 0 || m == 0) {
        Array* a = first_cell(x, sx);
        Array* b = first_cell(y, sy);
        if (!a || !b) return nullptr;
        return mark.keep(empty_result(routine(a, b, self), longer, frame));
    }
    CellBuffer a, b;
    if (!make_buffer(x, sx, &a) || !make_buffer(y, sy, &b)) return nullptr;
    Array* z = alloc_array(T_BOXED, n * m, longer, frame);
    if (!z) return nullptr;
    const char* xs = atoms<char>(x);
    const char* ys = atoms<char>(y);
    int64_t k = 0;
    auto call = [&]() {
        Array* r = routine(a.array, b.array, self);
        if (!r) return false;
        set_box_item(z, k++, r);
        return a.renew(r) && b.renew(r);
    };
    for (int64_t i = 0; i < n; ++i) {
        if (m == 1) {
            a.load(xs + i * a.bytes);
            b.load(ys + i * b.bytes);
            if (!call()) return nullptr;
        } else if (y_longer) {
            a.load(xs + i * a.bytes);
            for (int64_t j = 0; j < m; ++j) {
                b.load(ys + (i * m + j) * b.bytes);
                if (!call()) return nullptr;
            }
        } else {
            b.load(ys + i * b.bytes);
            for (int64_t j = 0; j < m; ++j) {
                a.load(xs + (i * m + j) * a.bytes);
                if (!call()) return nullptr;
            }
        }
    }
    return mark.keep(open_box(z));
}

namespace {

// Atom loops over many atoms run in pieces of this many result atoms, with the break polled
// between pieces (each piece is one pass of the kernel as before).
constexpr int64_t ATOM_PIECE = int64_t(1) << 20;

// One run of a dyad loop (n atoms of the shorter side, each meeting b of the other), in pieces.
void run_dyad_loop(DyadLoop loop, const DyadRun& run, size_t xsize, size_t ysize, size_t zsize) {
    if (run.n * run.b <= ATOM_PIECE) {
        loop(run);
        return;
    }
    const size_t short_size = run.x_repeats ? xsize : ysize;
    const size_t long_size = run.x_repeats ? ysize : xsize;
    const char* short_side = static_cast<const char*>(run.x_repeats ? run.x : run.y);
    const char* long_side = static_cast<const char*>(run.x_repeats ? run.y : run.x);
    char* z = static_cast<char*>(run.z);
    auto piece = [&](int64_t i, int64_t count, int64_t j, int64_t b) {
        const char* s = short_side + i * int64_t(short_size);
        const char* l = long_side + (i * run.b + j) * int64_t(long_size);
        loop({run.x_repeats ? s : l, run.x_repeats ? l : s, z + (i * run.b + j) * int64_t(zsize),
              count, b, run.x_repeats});
    };
    if (run.b >= ATOM_PIECE) {
        for (int64_t i = 0; i < run.n; ++i)
            for (int64_t j = 0; j < run.b; j += ATOM_PIECE) {
                if (!poll_break()) return;
                piece(i, 1, j, std::min(ATOM_PIECE, run.b - j));
            }
        return;
    }
    const int64_t per_piece = ATOM_PIECE / run.b;
    for (int64_t i = 0; i < run.n; i += per_piece) {
        if (!poll_break()) return;
        piece(i, std::min(per_piece, run.n - i), 0, run.b);
    }
}

}  // namespace

Array* atomic_monad_map(Array* y, uint32_t type, MonadLoop loop) {
    if (!y) return nullptr;
    Array* z = alloc_array(type, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    const int64_t n = y->atom_count;
    const int64_t ysize = atom_size(y->type), zsize = atom_size(type);
    for (int64_t i = 0; i < n; i += ATOM_PIECE) {
        if (i && !poll_break()) break;
        loop(atoms<char>(y) + i * ysize, atoms<char>(z) + i * zsize, std::min(ATOM_PIECE, n - i));
    }
    return error_number ? nullptr : z;
}

Array* atomic_dyad_prefix(Array* x, Array* y, uint32_t type, DyadLoop loop) {
    if (!x || !y) return nullptr;
    const bool y_higher = y->rank >= x->rank;
    const Array* high = y_higher ? y : x;
    const Array* low = y_higher ? x : y;
    const int64_t f = low->atom_count;
    const int64_t b = f ? high->atom_count / f : 0;
    if (std::memcmp(axes(x), axes(y), 4 * size_t(low->rank)) != 0) return fail_with(ERR_LENGTH);
    Array* z = alloc_array(type, high->atom_count, high->rank, axes(high));
    if (!z) return nullptr;
    if (f > 0)
        run_dyad_loop(loop, {atoms<char>(x), atoms<char>(y), atoms<char>(z), f, b, y_higher},
                      atom_size(x->type), atom_size(y->type), atom_size(type));
    return error_number ? nullptr : z;
}

Array* atomic_dyad_ranked(Array* x, Array* y, uint32_t type, int32_t kx, int32_t ky,
                          DyadLoop loop) {
    if (!x || !y) return nullptr;
    const Split sx = split_at(x, kx), sy = split_at(y, ky);
    const bool y_longer = sx.frame_rank <= sy.frame_rank;
    const int32_t longer = y_longer ? sy.frame_rank : sx.frame_rank;
    const int32_t common = y_longer ? sx.frame_rank : sy.frame_rank;
    const int32_t* frame = axes(y_longer ? y : x);
    // The larger cell is x's when its cell rank is higher, else y's.
    const bool x_larger = sy.cell_rank < sx.cell_rank;
    const Split& large = x_larger ? sx : sy;
    const Split& small = x_larger ? sy : sx;
    const int32_t* large_shape = axes(x_larger ? x : y) + large.frame_rank;
    const int32_t* small_shape = axes(x_larger ? y : x) + small.frame_rank;
    if (std::memcmp(axes(x), axes(y), 4 * size_t(common)) != 0 ||
        std::memcmp(large_shape, small_shape, 4 * size_t(small.cell_rank)) != 0)
        return fail_with(ERR_LENGTH);
    const int64_t n = checked_product(common, frame);
    const int64_t m = checked_product(longer - common, frame + common);
    const int64_t t = large.cell_atoms, c3 = small.cell_atoms;
    const int64_t o = c3 ? t / c3 : 0;
    const int64_t total = n < 0 || m < 0 || t < 0 ? -1 : n * m * t;
    if (total < 0 || total > 2147483647) return fail_with(ERR_WS_FULL);
    int32_t shape[2 * MAX_RANK];
    if (longer + large.cell_rank > MAX_RANK) return fail_with(ERR_LIMIT);
    std::memcpy(shape, frame, 4 * size_t(longer));
    std::memcpy(shape + longer, large_shape, 4 * size_t(large.cell_rank));
    Array* z = alloc_array(type, total, longer + large.cell_rank, shape);
    if (!z || total == 0) return z;
    const char* xs = atoms<char>(x);
    const char* ys = atoms<char>(y);
    char* zs = atoms<char>(z);
    const size_t xsize = atom_size(x->type), ysize = atom_size(y->type), zsize = atom_size(type);
    const int64_t repeated_atoms = y_longer ? sx.cell_atoms : sy.cell_atoms;
    if (m == 1) {
        run_dyad_loop(loop, {xs, ys, zs, n * c3, o, !x_larger}, xsize, ysize, zsize);
    } else if (repeated_atoms == 1) {
        // Each atom of the argument with the shorter frame meets its m cells of the other.
        run_dyad_loop(loop, {xs, ys, zs, n, m * t, y_longer}, xsize, ysize, zsize);
    } else {
        const int64_t xcell = sx.cell_atoms, ycell = sy.cell_atoms;
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t j = 0; j < m; ++j) {
                const int64_t xi = y_longer ? i : i * m + j;
                const int64_t yi = y_longer ? i * m + j : i;
                const char* xp = xs + xi * xcell * int64_t(xsize);
                const char* yp = ys + yi * ycell * int64_t(ysize);
                char* zp = zs + (i * m + j) * t * int64_t(zsize);
                loop({xp, yp, zp, c3, o, !x_larger});
            }
        }
    }
    return error_number ? nullptr : z;
}

Array* constant_noun_monad(Array*, Array* self) { return operand_of(self); }

Array* constant_noun_dyad(Array*, Array*, Array* self) { return operand_of(self); }

Array* rank_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    Array* u = operand_of(self);
    const MonadRoutine routine = monad_routine(body_of(u)->monad);
    const int32_t c = effective_rank(y->rank, signed_ranks(self)[0]);
    if (c < y->rank) return apply_monad_cells(y, u, c, routine);
    return routine(y, u);
}

Array* rank_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    Array* u = operand_of(self);
    const DyadRoutine routine = dyad_routine(body_of(u)->dyad);
    const int32_t* h = signed_ranks(self);
    const int32_t cx = effective_rank(x->rank, h[1]), cy = effective_rank(y->rank, h[2]);
    if (cx < x->rank || cy < y->rank) return apply_dyad_cells(x, y, u, cx, cy, routine);
    return routine(x, y, u);
}

Array* rank_atomic_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const int32_t* h = signed_ranks(self);
    return atomic_dyad_at_ranks(x, y, body_of(operand_of(self))->id, h[1], h[2]);
}

Array* rank_constant_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    return apply_monad_cells(y, self, effective_rank(y->rank, signed_ranks(self)[0]),
                             &constant_noun_monad);
}

Array* rank_constant_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const int32_t* h = signed_ranks(self);
    return apply_dyad_cells(x, y, self, effective_rank(x->rank, h[1]),
                            effective_rank(y->rank, h[2]), &constant_noun_dyad);
}

Array* rank_conjunction(Array* u, Array* n, Array* self) {
    (void)self;
    if (!u || !n) return nullptr;
    const TempMark mark;
    Array* h = alloc_array(T_INTEGER, 3, 1, nullptr);
    if (!h) return nullptr;
    int32_t* ranks = atoms<int32_t>(h);
    Array* g;
    if (n->type & T_NOUN) {
        if (n->rank > 1) return fail_with(ERR_RANK);
        if (n->atom_count < 1 || n->atom_count > 3) return fail_with(ERR_LENGTH);
        Array* r = to_integer_clamped(INFINITE_RANK, n);
        if (!r) return nullptr;
        if (!(r = to_integer(r))) return nullptr;
        const int32_t* v = atoms<int32_t>(r);
        const int32_t k = r->atom_count;
        ranks[0] = v[k - 1];
        ranks[1] = k == 1 ? v[0] : v[k - 2];
        ranks[2] = v[k - 1];
        if (k == 3) ranks[0] = v[0];
        g = n;
    } else {
        const FunctionBody* b = body_of(n);
        ranks[0] = b->mr;
        ranks[1] = b->lr;
        ranks[2] = b->rr;
        g = alloc_array(T_FLOATING, 3, 1, nullptr);
        if (!g) return nullptr;
        for (int i = 0; i < 3; ++i)
            atoms<double>(g)[i] = ranks[i] == INFINITE_RANK ? infinity_double : ranks[i];
    }
    const bool noun = (u->type & T_NOUN) != 0;
    MonadRoutine monad = noun ? &rank_constant_monad : &rank_monad;
    DyadRoutine dyad = noun ? &rank_constant_dyad
                            : has_atomic_dyad_row(body_of(u)->id) ? &rank_atomic_dyad
                                                                  : &rank_dyad;
    // A verb's own ranks are bytes; a negative rank is infinite there (the cells of negative
    // rank are the derived verb's own business). At the older level the ranks are words and any
    // rank of 127 or more counts as infinite; here a rank beyond the byte is kept as the infinite
    // rank it acts as, never cut to its low byte.
    const int32_t largest = is_level_51a() ? INFINITE_RANK : 255;
    auto body_rank = [largest](int32_t r) { return r < 0 || r > largest ? INFINITE_RANK : r; };
    return mark.keep(make_function('"', T_VERB, monad, dyad, u, g, h, 0, body_rank(ranks[0]),
                                   body_rank(ranks[1]), body_rank(ranks[2])));
}
