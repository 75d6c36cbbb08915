// The atomic dyad and its table.
//
// Invariant: a column's loops see arguments of the column's argument type only; the result comes
// out in the column's result type and is then brought back as the flags ask. An argument without
// atoms counts as boolean when the column is chosen and is never converted when its counted type
// is already the column's: no kernel runs on it.
//
// Special cases with loops of their own (all in the drivers of the cell engine): one to one, one
// atom against all, each atom of the shorter argument against a run of the other. = and ~: take
// their rows here only for insert and the scans; their dyads are the equality driver's. Integer
// + - * run in integers and fall back to the floating column only when an atom overflows.
#include "verbs/atomic.h"

#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/tempstack.h"
#include "verbs/arith.h"
#include "verbs/compare.h"
#include "verbs/elementary.h"
#include "verbs/factorial.h"

namespace {

constexpr uint32_t code(uint8_t id, uint32_t truth) { return id | truth << 8; }

constexpr uint8_t ID_FLOOR_MIN = 130, ID_LESS_EQUAL = 131, ID_CEILING_MAX = 132,
                  ID_GREATER_EQUAL = 133, ID_GCD = 136, ID_NOR = 137, ID_LCM = 138, ID_NAND = 139,
                  ID_NOT_EQUAL = 149, ID_CIRCLE_7 = 203, ID_CIRCLE_51A = 202;

}  // namespace

// Order: row number, as the index maps ids to rows; the truth bits read f(0,0) f(0,1) f(1,0)
// f(1,1) from the high bit. Columns: reduce boolean, reduce integer, floating, complex, dyad
// boolean, dyad integer.
extern constexpr AtomicDyadRow atomic_dyad_table[ATOMIC_ROW_COUNT] = {
    {},
    {code('!', 0b1101),
     {column<less_or_equal_booleans>(0x011), column<binomial_element>(0x244),
      column<binomial_element>(0x044), column<binomial_complex_element>(0x088),
      column<less_or_equal_booleans>(0x011), column<binomial_element>(0x244)}},
    {code('%', 0b0000),
     {column<divide_floats>(0x044), column<divide_floats>(0x044), column<divide_floats>(0x044),
      column<divide_complex>(0x088), column<divide_booleans>(0x041),
      column<divide_integers>(0x042)}},
    {code('*', 0b0001),
     {column<and_booleans>(0x811), column<times_floats>(0xa44), column<times_floats>(0x844),
      column<times_complex>(0x888), column<and_booleans>(0x011),
      column<times_integers_in_float>(0x242)}},
    {code('+', 0b0000),
     {column<plus_integers>(0x822), column<plus_floats>(0xa44), column<plus_floats>(0x844),
      column<plus_complex>(0x888), column<plus_booleans>(0x021),
      column<plus_integers_in_float>(0x242)}},
    {code('-', 0b0000),
     {column<minus_integers>(0x022), column<minus_floats>(0x244), column<minus_floats>(0x044),
      column<minus_complex>(0x088), column<minus_booleans>(0x021),
      column<minus_integers_in_float>(0x242)}},
    {code('<', 0b0100),
     {column<less_than_booleans>(0x011), column<less_than_integers>(0x012),
      column<less_than_floats>(0x014), column<less_than_floats>(0x014),
      column<less_than_booleans>(0x011), column<less_than_integers>(0x012)}},
    {code('=', 0b1001),
     {column<equal_booleans>(0x811), column<equal_integers>(0x012), column<equal_floats>(0x014),
      column<equal_complex>(0x018), column<equal_booleans>(0x011),
      column<equal_integers>(0x012)}},
    {code('>', 0b0010),
     {column<greater_than_booleans>(0x011), column<greater_than_integers>(0x012),
      column<greater_than_floats>(0x014), column<greater_than_floats>(0x014),
      column<greater_than_booleans>(0x011), column<greater_than_integers>(0x012)}},
    {code('^', 0b1011),
     {column<greater_or_equal_booleans>(0x011), column<power_complex_element>(0x188),
      column<power_complex_element>(0x188), column<power_complex_element>(0x088),
      column<greater_or_equal_booleans>(0x011), column<power_complex_element>(0x488)}},
    {code('|', 0b0100),
     {column<less_than_booleans>(0x011), column<residue_integers>(0x022),
      column<residue_floats>(0x044), column<residue_complex>(0x088),
      column<less_than_booleans>(0x011), column<residue_integers>(0x022)}},
    {code(ID_FLOOR_MIN, 0b0001),
     {column<and_booleans>(0x811), column<minimum_integers>(0x822),
      column<minimum_floats>(0x844), column<minimum_floats>(0x844), column<and_booleans>(0x011),
      column<minimum_integers>(0x022)}},
    {code(ID_LESS_EQUAL, 0b1101),
     {column<less_or_equal_booleans>(0x011), column<less_or_equal_integers>(0x012),
      column<less_or_equal_floats>(0x014), column<less_or_equal_floats>(0x014),
      column<less_or_equal_booleans>(0x011), column<less_or_equal_integers>(0x012)}},
    {code(ID_CEILING_MAX, 0b0111),
     {column<or_booleans>(0x811), column<maximum_integers>(0x822), column<maximum_floats>(0x844),
      column<maximum_floats>(0x844), column<or_booleans>(0x011),
      column<maximum_integers>(0x022)}},
    {code(ID_GREATER_EQUAL, 0b1011),
     {column<greater_or_equal_booleans>(0x011), column<greater_or_equal_integers>(0x012),
      column<greater_or_equal_floats>(0x014), column<greater_or_equal_floats>(0x014),
      column<greater_or_equal_booleans>(0x011), column<greater_or_equal_integers>(0x012)}},
    {code(ID_GCD, 0b0111),
     {column<or_booleans>(0x811), column<gcd_integers>(0x822), column<gcd_floats>(0x844),
      column<gcd_complex>(0x888), column<or_booleans>(0x011), column<gcd_integers>(0x022)}},
    {code(ID_NOR, 0b1000),
     {column<nor_booleans>(0x011), column<nor_booleans>(0x011), column<nor_booleans>(0x011),
      column<nor_booleans>(0x011), column<nor_booleans>(0x011), column<nor_booleans>(0x011)}},
    {code(ID_LCM, 0b0001),
     {column<and_booleans>(0x811), column<lcm_floats>(0xa24), column<lcm_floats>(0x844),
      column<lcm_complex>(0x888), column<and_booleans>(0x011), column<lcm_integers>(0x242)}},
    {code(ID_NAND, 0b1110),
     {column<nand_booleans>(0x011), column<nand_booleans>(0x011), column<nand_booleans>(0x011),
      column<nand_booleans>(0x011), column<nand_booleans>(0x011), column<nand_booleans>(0x011)}},
    {code(ID_NOT_EQUAL, 0b0110),
     {column<not_equal_booleans>(0x811), column<not_equal_integers>(0x012),
      column<not_equal_floats>(0x014), column<not_equal_complex>(0x018),
      column<not_equal_booleans>(0x011), column<not_equal_integers>(0x012)}},
    {code(ID_CIRCLE_7, 0b0000),
     {column<circle_complex_element>(0x188), column<circle_complex_element>(0x188),
      column<circle_complex_element>(0x188), column<circle_complex_element>(0x088),
      column<circle_complex_element>(0x188), column<circle_complex_element>(0x188)}},
};
static_assert(sizeof atomic_dyad_table / sizeof atomic_dyad_table[0] == 21);
static_assert(atomic_row_id(atomic_dyad_table[ROW_CIRCLE]) == ID_CIRCLE_7);

namespace {

// The row ids are those of the current level; the older level spells o. with another id.
constexpr std::array<uint8_t, 256> make_atomic_index(uint8_t circle_id) {
    std::array<uint8_t, 256> index{};
    for (int32_t r = 1; r < ATOMIC_ROW_COUNT; ++r)
        index[atomic_row_id(atomic_dyad_table[r])] = uint8_t(r);
    index[ID_CIRCLE_7] = 0;
    index[circle_id] = ROW_CIRCLE;
    return index;
}

uint32_t effective_type(const Array* a) { return a->atom_count ? a->type : T_BOOLEAN; }

int32_t dyad_column_number(uint32_t type) {
    switch (type) {
    case T_BOOLEAN: return 4;
    case T_INTEGER: return 5;
    case T_FLOATING: return 2;
    default: return 3;
    }
}

int32_t reduce_column_number(uint32_t type) {
    switch (type) {
    case T_BOOLEAN: return 0;
    case T_INTEGER: return 1;
    case T_FLOATING: return 2;
    default: return 3;
    }
}

// The dyad column for the larger of the two counted types, and both arguments converted to its
// argument type (y first); false with "domain error" when one does not convert.
bool prepare_arguments(const AtomicDyadRow& row, Array** x, Array** y, const AtomicColumn** c) {
    const uint32_t tx = effective_type(*x), ty = effective_type(*y);
    *c = &row.columns[dyad_column_number(tx > ty ? tx : ty)];
    const uint32_t a = column_argument_type((*c)->flags);
    if (ty != a && !(*y = convert_or_fail(a, *y))) return false;
    if (tx != a && !(*x = convert_or_fail(a, *x))) return false;
    return true;
}

// Integer + - * in integers: each run records whether any atom left the 32 bits, and the
// caller then computes the whole result in doubles as the general path does (so the floating
// result, its signed zeros included, is that path's). A run stops at the first block of atoms that
// overflowed: the result is thrown away.
bool integer_overflow = false;

constexpr int64_t OVERFLOW_BLOCK = 2048;

enum class IntegerOp { plus, minus, times };

// x + y or x - y in 32 wrapping bits; a sum overflowed when its sign differs from both arguments'
// signs, a difference when the arguments' signs differ and the result's is not x's.
template <IntegerOp OP>
inline int32_t checked(int32_t x, int32_t y, uint32_t& overflow) {
    if constexpr (OP == IntegerOp::times) {
        // In doubles, which the vector unit multiplies: a product that fits is exact, and one
        // that does not cannot round into the range.
        const double p = double(x) * double(y);
        const bool fits = p >= -2147483648.0 && p <= 2147483647.0;
        overflow |= fits ? 0u : 0x80000000u;
        return int32_t(fits ? p : 0.0);
    } else {
        const uint32_t ux = uint32_t(x), uy = uint32_t(y);
        const uint32_t r = OP == IntegerOp::minus ? ux - uy : ux + uy;
        overflow |= OP == IntegerOp::minus ? (ux ^ uy) & (ux ^ r) : (ux ^ r) & (uy ^ r);
        return int32_t(r);
    }
}

// n atoms pairing one to one (XS: x is one atom for them all, YS likewise); false on overflow.
template <IntegerOp OP, bool XS, bool YS>
VECTOR_CLONES bool checked_block(const int32_t* RESTRICT x, const int32_t* RESTRICT y,
                                 int32_t* RESTRICT z, int64_t n) {
    for (int64_t start = 0; start < n; start += OVERFLOW_BLOCK) {
        const int64_t end = n - start < OVERFLOW_BLOCK ? n : start + OVERFLOW_BLOCK;
        uint32_t overflow = 0;
        if constexpr (XS) {
            const int32_t xi = x[0];
            for (int64_t i = start; i < end; ++i) z[i] = checked<OP>(xi, y[i], overflow);
        } else if constexpr (YS) {
            const int32_t yi = y[0];
            for (int64_t i = start; i < end; ++i) z[i] = checked<OP>(x[i], yi, overflow);
        } else {
            for (int64_t i = start; i < end; ++i) z[i] = checked<OP>(x[i], y[i], overflow);
        }
        if (overflow >> 31) return false;
    }
    return true;
}

template <IntegerOp OP>
void checked_loop(const DyadRun& run) {
    if (integer_overflow) return;
    const int32_t* x = static_cast<const int32_t*>(run.x);
    const int32_t* y = static_cast<const int32_t*>(run.y);
    int32_t* z = static_cast<int32_t*>(run.z);
    const int64_t n = run.n, b = run.b;
    bool fits = true;
    if (b == 1) {
        fits = checked_block<OP, false, false>(x, y, z, n);
    } else if (run.x_repeats) {
        for (int64_t i = 0; i < n && fits; ++i, y += b, z += b)
            fits = checked_block<OP, true, false>(x + i, y, z, b);
    } else {
        for (int64_t i = 0; i < n && fits; ++i, x += b, z += b)
            fits = checked_block<OP, false, true>(x, y + i, z, b);
    }
    if (!fits) integer_overflow = true;
}

DyadLoop integer_loop(uint8_t id) {
    switch (id) {
    case '+': return &checked_loop<IntegerOp::plus>;
    case '-': return &checked_loop<IntegerOp::minus>;
    case '*': return &checked_loop<IntegerOp::times>;
    default: return nullptr;
    }
}

// The integer dyad column of + - * computes in integers: the 32-bit result straight when no atom
// overflows; null (and no error) when one does, and the general path in doubles gives the
// floating result. The plain algorithm makes the floating result first and then its integer
// form; the counters are told of the floating block it no longer makes, and a trial that
// overflowed is forgotten. Prefix agreement of + and - has always run this way and counts as it
// did: its trial result stays counted.
// Whether the product of the first, middle or last pair of atoms of two integer arrays of one
// count (or of one atom against many) passes the 32 bits: a sure overflow, found without a pass.
bool sampled_product_overflows(const Array* x, const Array* y) {
    const int64_t nx = x->atom_count, ny = y->atom_count;
    const int64_t n = nx > ny ? nx : ny;
    if (nx == 0 || ny == 0 || (nx != ny && nx != 1 && ny != 1)) return false;
    const int32_t* a = atoms<int32_t>(x);
    const int32_t* b = atoms<int32_t>(y);
    for (const int64_t i : {int64_t(0), n / 2, n - 1}) {
        const int64_t p = int64_t(a[nx == 1 ? 0 : i]) * b[ny == 1 ? 0 : i];
        if (p < INT32_MIN || p > INT32_MAX) return true;
    }
    return false;
}

Array* integer_fast_path(const AtomicDyadRow& row, const AtomicColumn* c, Array* x, Array* y,
                         bool ranked, int32_t kx, int32_t ky) {
    if (c != &row.columns[5]) return nullptr;
    const uint8_t id = atomic_row_id(row);
    const DyadLoop loop = integer_loop(id);
    if (!loop) return nullptr;
    const bool as_before = !ranked && id != '*';
    if (x->atom_count == 1 && y->atom_count == 1 && !ranked) {
        // One atom each, whose result fits: made directly, as the run would make it. (An overflow
        // takes the run below, so that the trial result is made and counted as it always was.)
        const int64_t a = atoms<int32_t>(x)[0], b = atoms<int32_t>(y)[0];
        const int64_t r = id == '+' ? a + b : id == '-' ? a - b : a * b;
        if (r >= INT32_MIN && r <= INT32_MAX) {
            const Array* high = y->rank >= x->rank ? y : x;
            Array* z = alloc_array(T_INTEGER, 1, high->rank, axes(high));
            if (!z) return nullptr;
            atoms<int32_t>(z)[0] = int32_t(r);
            if (!as_before) count_unmade_blocks(block_bytes(T_FLOATING, 1, z->rank));
            return z;
        }
    }
    if (id == '*' && !ranked && sampled_product_overflows(x, y)) {
        // The trial would overflow and be forgotten: the general path is the plain algorithm.
        return nullptr;
    }
    const int32_t mark = temp_position();
    const SpaceCheckpoint checkpoint = space_checkpoint();
    integer_overflow = false;
    Array* z = ranked ? atomic_dyad_ranked(x, y, T_INTEGER, kx, ky, loop)
                      : atomic_dyad_prefix(x, y, T_INTEGER, loop);
    const bool overflowed = integer_overflow;
    integer_overflow = false;
    if (!z) return nullptr;
    if (overflowed) {
        if (!as_before) {
            free_temps_to(mark);
            forget_space_since(checkpoint);
        }
        return nullptr;
    }
    if (!as_before) count_unmade_blocks(block_bytes(T_FLOATING, z->atom_count, z->rank));
    return z;
}

// One atom against one, of the types up to floating, where no kernel can signal and no result is
// complex: the atoms are converted and combined here, and only the result is made. The plain
// algorithm makes the converted arguments (y first), the column's result and its demotion, all
// alive until the result is kept; the ones not made are counted as made beside the result, so
// that the counters end as they would. Null (and nothing counted) where this does not apply: the
// general path then runs. The stack must have room for every entry of the plain algorithm within
// its current block, so that it would not have grown for them.
union ScalarAtom {
    uint8_t b;
    int32_t i;
    double f;
};

inline bool load_scalar(const Array* a, uint32_t to, ScalarAtom* v) {
    switch (a->type * 16 + to) {
    case T_BOOLEAN * 16 + T_BOOLEAN: v->b = atoms<uint8_t>(a)[0]; return true;
    case T_BOOLEAN * 16 + T_INTEGER: v->i = atoms<uint8_t>(a)[0]; return true;
    case T_BOOLEAN * 16 + T_FLOATING: v->f = atoms<uint8_t>(a)[0]; return true;
    case T_INTEGER * 16 + T_INTEGER: v->i = atoms<int32_t>(a)[0]; return true;
    case T_INTEGER * 16 + T_FLOATING: v->f = atoms<int32_t>(a)[0]; return true;
    case T_FLOATING * 16 + T_FLOATING: v->f = atoms<double>(a)[0]; return true;
    default: return false;
    }
}

constexpr uint32_t SCALAR_TYPES = T_BOOLEAN | T_INTEGER | T_FLOATING;
constexpr uint32_t SCALAR_FLAGS_OUT = COLUMN_ARG_COMPLEX | COLUMN_TO_FLOAT_IF_EXACT |
                                      COLUMN_COMPLEX_TO_INTEGER;

// The atom, its type and the bytes of the blocks not made, as the one-atom path has them;
// false (nothing counted) where that path does not apply.
bool scalar_dyad_atom(const AtomicDyadRow& row, const Array* x, const Array* y, AtomValue* out,
                      int64_t* unmade_bytes) {
    if (x->atom_count != 1 || y->atom_count != 1 || !(x->type & SCALAR_TYPES) ||
        !(y->type & SCALAR_TYPES) || temp_index + 4 >= TEMP_BLOCK_SLOTS)
        return false;
    const uint8_t id = atomic_row_id(row);
    if (id == '!' || row.code == 0) return false;
    const uint32_t larger = x->type > y->type ? x->type : y->type;
    const int32_t column = dyad_column_number(larger);
    const AtomicColumn& c = row.columns[column];
    if (c.flags & SCALAR_FLAGS_OUT) return false;
    const uint32_t a = column_argument_type(c.flags);
    uint32_t result = column_result_type(c.flags);
    ScalarAtom xv, yv, zv;
    if (!load_scalar(x, a, &xv) || !load_scalar(y, a, &yv) || !(result & SCALAR_TYPES))
        return false;
    const Array* high = y->rank >= x->rank ? y : x;
    int64_t unmade = 0;
    if (y->type != a) unmade += block_bytes(a, 1, y->rank);
    if (x->type != a) unmade += block_bytes(a, 1, x->rank);
    if (column == 5 && (id == '+' || id == '-' || id == '*')) {
        // As the integer path makes it: straight, with the floating result counted for *.
        const int64_t p = xv.i, q = yv.i;
        const int64_t r = id == '+' ? p + q : id == '-' ? p - q : p * q;
        if (r < INT32_MIN || r > INT32_MAX) return false;
        zv.i = int32_t(r);
        if (id == '*') unmade += block_bytes(T_FLOATING, 1, high->rank);
        result = T_INTEGER;
    } else {
        c.dyad({&xv, &yv, &zv, 1, 1, y->rank >= x->rank});
        if ((c.flags & COLUMN_DEMOTE_TO_INTEGER) && result != T_INTEGER) {
            if (result != T_FLOATING) return false;
            if (zv.f >= -2147483648.0 && zv.f <= 2147483647.0) {
                unmade += block_bytes(T_FLOATING, 1, high->rank);
                zv.i = int32_t(zv.f);
                result = T_INTEGER;
            }
        }
    }
    out->type = result;
    switch (result) {
    case T_BOOLEAN: out->b = zv.b; break;
    case T_INTEGER: out->i = zv.i; break;
    default: out->f = zv.f; break;
    }
    *unmade_bytes = unmade;
    return true;
}

Array* scalar_dyad(const AtomicDyadRow& row, Array* x, Array* y) {
    AtomValue v;
    int64_t unmade;
    if (!scalar_dyad_atom(row, x, y, &v, &unmade)) return nullptr;
    const Array* high = y->rank >= x->rank ? y : x;
    Array* z = alloc_array(v.type, 1, high->rank, axes(high));
    if (!z) return nullptr;
    switch (v.type) {
    case T_BOOLEAN: atoms<uint8_t>(z)[0] = v.b; break;
    case T_INTEGER: atoms<int32_t>(z)[0] = v.i; break;
    default: atoms<double>(z)[0] = v.f; break;
    }
    count_unmade_blocks(unmade);
    return z;
}

}  // namespace

extern constexpr std::array<uint8_t, 256> ATOMIC_INDEX_7 = make_atomic_index(ID_CIRCLE_7);
extern constexpr std::array<uint8_t, 256> ATOMIC_INDEX_51A = make_atomic_index(ID_CIRCLE_51A);

bool has_atomic_dyad_row(uint8_t id) { return edition->atomic_index[id] != 0; }

const AtomicDyadRow& atomic_row_of_id(uint8_t id) {
    return atomic_dyad_table[edition->atomic_index[id]];
}

const AtomicDyadRow* atomic_row_of_verb(const Array* verb) {
    if (!verb) return nullptr;
    const Array* f = deref(body_of(verb)->f);
    return f && f->type == T_VERB ? &atomic_row_of_id(body_of(f)->id) : &atomic_dyad_table[0];
}

const AtomicColumn& dyad_column(uint8_t id, uint32_t type) {
    return atomic_row_of_id(id).columns[dyad_column_number(type)];
}

const AtomicColumn* reduce_column_of_verb(const Array* verb, uint32_t type) {
    const AtomicDyadRow* row = atomic_row_of_verb(verb);
    if (!row || row->code == 0) return nullptr;
    return &row->columns[reduce_column_number(type)];
}

uint32_t column_argument_type(uint32_t flags) {
    if (flags & COLUMN_ARG_FLOATING) return T_FLOATING;
    if (flags & COLUMN_ARG_INTEGER) return T_INTEGER;
    if (flags & COLUMN_ARG_COMPLEX) return T_COMPLEX;
    if (flags & COLUMN_ARG_BOOLEAN) return T_BOOLEAN;
    return T_COMPLEX;
}

uint32_t column_result_type(uint32_t flags) {
    if (flags & COLUMN_RESULT_BOOLEAN) return T_BOOLEAN;
    if (flags & COLUMN_RESULT_INTEGER) return T_INTEGER;
    if (flags & COLUMN_RESULT_FLOATING) return T_FLOATING;
    return T_COMPLEX;
}

Array* convert_to_column_argument(uint32_t flags, Array* a) {
    return convert_or_fail(column_argument_type(flags), a);
}

Array* convert_column_result(uint32_t flags, Array* z) {
    if (!z) return nullptr;
    if ((flags & COLUMN_TO_FLOAT_IF_EXACT) && z->type != T_FLOATING)
        return convert_if_possible(T_FLOATING, z);
    if ((flags & COLUMN_DEMOTE_TO_INTEGER) && z->type != T_INTEGER)
        return integral_floats_to_integer(z);
    if ((flags & COLUMN_COMPLEX_TO_INTEGER) && z->type != T_INTEGER) {
        Array* f = convert_if_possible(T_FLOATING, z);
        return f->type == T_FLOATING ? convert_if_possible(T_INTEGER, f) : f;
    }
    return z;
}

Array* atomic_dyad_of_row(Array* x, Array* y, int32_t row) {
    if (!x || !y) return nullptr;
    if (Array* z = scalar_dyad(atomic_dyad_table[row], x, y)) return z;
    if (error_number) return nullptr;
    const TempMark mark;
    const AtomicColumn* c;
    if (!prepare_arguments(atomic_dyad_table[row], &x, &y, &c)) return nullptr;
    if (Array* z = integer_fast_path(atomic_dyad_table[row], c, x, y, false, 0, 0)) return mark.keep(z);
    if (error_number) return nullptr;
    Array* z = atomic_dyad_prefix(x, y, column_result_type(c->flags), c->dyad);
    return mark.keep(convert_column_result(c->flags, z));
}

bool atomic_scalar_atom(uint8_t id, const Array* x, const Array* y, AtomValue* z) {
    int64_t unmade;
    return scalar_dyad_atom(atomic_dyad_table[edition->atomic_index[id]], x, y, z, &unmade);
}

Array* atomic_dyad(Array* x, Array* y, uint8_t id) {
    return atomic_dyad_of_row(x, y, edition->atomic_index[id]);
}

Array* atomic_dyad_of_row_at_ranks(Array* x, Array* y, int32_t row, int32_t kx, int32_t ky) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const AtomicColumn* c;
    if (!prepare_arguments(atomic_dyad_table[row], &x, &y, &c)) return nullptr;
    if (Array* z = integer_fast_path(atomic_dyad_table[row], c, x, y, true, kx, ky)) return mark.keep(z);
    if (error_number) return nullptr;
    Array* z = atomic_dyad_ranked(x, y, column_result_type(c->flags), kx, ky, c->dyad);
    return mark.keep(convert_column_result(c->flags, z));
}

Array* atomic_dyad_at_ranks(Array* x, Array* y, uint8_t id, int32_t kx, int32_t ky) {
    if (id == '=' || id == ID_NOT_EQUAL) return equality_dyad(x, y, kx, ky, id);
    return atomic_dyad_of_row_at_ranks(x, y, edition->atomic_index[id], kx, ky);
}
