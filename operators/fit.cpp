// The fit conjunction !. and the variants it makes.
//
// Invariant: the derived verb has id !. , f = the verb u (a primitive), g = the noun as the
// variant reads it (a floating tolerance, an integer precision, the fill as given), and u's own
// ranks; a routine that is u's own valence calls u itself, so that u sees itself as self.
//
// Variants by u: a fill for # $ {. , a tolerance for the tolerant verbs, a fill for < , the
// fills of boxes for > , a step for ^ , a shift with fill for |. , a precision for ": (and, at
// the older level, for the verbs of !: ).
#include "operators/fit.h"

#include <cmath>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/format.h"
#include "verbs/box.h"

namespace {

enum class Variant : uint8_t { NONE, FILL, TOLERANCE, BOX, OPEN, RISING, SHIFT, PRECISION };

// Order: the tolerant verbs, by id.
constexpr uint8_t TOLERANT_IDS[] = {'*', '=', '|', 130, 131, 132, 133, 136, 138, 141, 148, 149,
                                    161, 198, 201};
static_assert(sizeof TOLERANT_IDS == 15);

bool is_tolerant_id(uint8_t id) {
    for (const uint8_t t : TOLERANT_IDS)
        if (t == id) return true;
    return false;
}

Variant variant_of(uint8_t id) {
    const bool older = is_level_51a();
    if (id == ID_TAKE || ((id == '#' || id == '$') && !older)) return Variant::FILL;
    if (is_tolerant_id(id)) return Variant::TOLERANCE;
    if (id == ID_FORMAT || (id == ID_SYSTEM && older)) return Variant::PRECISION;
    switch (id) {
    case '<': return Variant::BOX;
    case '>': return Variant::OPEN;
    case '^': return Variant::RISING;
    case ID_REVERSE: return Variant::SHIFT;
    default: return Variant::NONE;
    }
}

Array* verb_of(Array* self) { return deref(body_of(self)->f); }
Array* noun_of(Array* self) { return deref(body_of(self)->g); }

// The valences that are u's own.
Array* own_monad(Array* y, Array* self) { return call_monad(y, verb_of(self)); }
Array* own_dyad(Array* x, Array* y, Array* self) { return call_dyad(x, y, verb_of(self)); }

// A fill with no fill in force: none at this level, the empty list at the older one.
Array* no_fill() { return is_level_51a() ? empty_boolean_list : nullptr; }

// The fill as the fill variant keeps it; null with "rank error" or "length error".
Array* checked_fill(Array* n) {
    if (!is_level_51a()) return n->rank == 0 ? n : fail_with(ERR_RANK);
    if (n->rank > 1) return fail_with(ERR_RANK);
    if (n->rank == 1 && !is_empty(n)) return fail_with(ERR_LENGTH);
    return n;
}

Array* checked_tolerance(Array* n, bool infinity_allowed) {
    Array* t = convert_or_fail(T_FLOATING, n);
    if (!t || !check_tolerance(infinity_allowed, t)) return nullptr;
    return t;
}

Array* checked_precision(Array* n) {
    if (n->rank != 0) return fail_with(ERR_RANK);
    Array* p = to_integer(n);
    if (!p) return nullptr;
    const int32_t v = atoms<int32_t>(p)[0];
    return v >= 1 && v <= MAX_PRECISION ? p : fail_with(ERR_DOMAIN);
}

double tolerance_of(const Array* t) { return atoms<double>(t)[0]; }

bool is_zero_scalar(const Array* f) {
    if (f->rank != 0) return false;
    switch (f->type) {
    case T_BOOLEAN: return atoms<uint8_t>(f)[0] == 0;
    case T_INTEGER: return atoms<int32_t>(f)[0] == 0;
    case T_FLOATING: return atoms<double>(f)[0] == 0;
    case T_COMPLEX: return atoms<double>(f)[0] == 0 && atoms<double>(f)[1] == 0;
    default: return false;
    }
}

// Booleans of a shape, every atom v.
Array* booleans_like(const Array* shape_of, uint8_t v) {
    Array* z = alloc_array(T_BOOLEAN, shape_of->atom_count, shape_of->rank, axes(shape_of));
    if (z) std::memset(atoms<uint8_t>(z), v, size_t(z->atom_count));
    return z;
}

// The fill block of a shift: count items of the item shape, from the fill f (a scalar repeated,
// the items of f taken cyclically and each reshaped to the item, or y's default fill when f is
// empty). With item rank 0 and as_scalar the block is one scalar.
Array* fill_block(Array* f, const Array* y, int32_t count, bool as_scalar) {
    const int32_t item_rank = y->rank ? y->rank - 1 : 0;
    const int32_t* item_shape = axes(y) + (y->rank ? 1 : 0);
    const int64_t per = checked_product(item_rank, item_shape);
    const uint32_t type = is_empty(f) ? y->type : f->type;
    Array* z;
    if (as_scalar) {
        z = alloc_array(type, 1, 0, nullptr);
    } else {
        int32_t shape[MAX_RANK + 1];
        shape[0] = count;
        std::memcpy(shape + 1, item_shape, 4 * size_t(item_rank));
        z = alloc_array(type, int64_t(count) * per, item_rank + 1, shape);
    }
    if (!z || is_empty(z)) return z;
    const size_t width = atom_size(type);
    char* d = atoms<char>(z);
    if (is_empty(f)) {
        fill_atoms(type, z->atom_count, d);
        return z;
    }
    const int32_t f_items = f->rank ? axes(f)[0] : 1;
    const size_t f_item_bytes = size_t(f->atom_count / f_items) * width;
    const size_t item_bytes = size_t(as_scalar ? 1 : per) * width;
    for (int32_t j = 0; j < (as_scalar ? 1 : count); ++j, d += item_bytes)
        fill_by_doubling(item_bytes, d, f_item_bytes,
                         atoms<char>(f) + size_t(j % f_items) * f_item_bytes);
    return z;
}

}  // namespace

bool check_tolerance(bool infinity_allowed, const Array* t) {
    if (t->rank != 0) {
        signal_error(ERR_RANK);
        return false;
    }
    const double v = atoms<double>(t)[0];
    if (infinity_allowed && v == infinity_double) return true;
    if (!std::signbit(v) && v <= MAX_TOLERANCE) return true;
    signal_error(ERR_DOMAIN);
    return false;
}

Array* fill_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    current_fill_atom = noun_of(self);
    Array* z = call_dyad(x, y, verb_of(self));
    current_fill_atom = no_fill();
    return z;
}

Array* tolerant_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    comparison_tolerance = tolerance_of(noun_of(self));
    Array* z = call_monad(y, verb_of(self));
    comparison_tolerance = default_tolerance;
    return z;
}

Array* tolerant_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    comparison_tolerance = tolerance_of(noun_of(self));
    Array* z = call_dyad(x, y, verb_of(self));
    comparison_tolerance = default_tolerance;
    return z;
}

// The dyads of <!.n and >!.n take n as a tolerance, checked at every call.
Array* tolerant_checked_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* t = checked_tolerance(noun_of(self), false);
    if (!t) return nullptr;
    comparison_tolerance = tolerance_of(t);
    Array* z = call_dyad(x, y, verb_of(self));
    comparison_tolerance = default_tolerance;
    return mark.keep(z);
}

Array* box_with_fill(Array* y, Array* self) {
    if (!y) return nullptr;
    Array* f = noun_of(self);
    if (is_zero_scalar(f)) return box(y);
    const TempMark mark;
    Array* fill = copy_array(f);
    Array* contents = copy_array(y);
    Array* z = alloc_array(T_FILLBOX, 1, 0, nullptr);
    if (!fill || !contents || !z) return nullptr;
    atoms<FillBoxAtom>(z)[0] = {ref_of(fill), ref_of(contents)};
    return mark.keep(z);
}

Array* fills_of_boxes(Array* y, Array*) {
    if (!y) return nullptr;
    if (y->type == T_BOXED) return booleans_like(y, 0);
    if (y->type != T_FILLBOX) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    return mark.keep(open_box(fill_pair_members(0, y)));
}

// x ^!.n y: ones of n's shape times x, x+n, x+2n, ... , y factors in all.
Array* rising_product_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 0 || y->rank > 0) return apply_dyad_cells(x, y, self, 0, 0, &rising_product_dyad);
    const TempMark mark;
    Array* count = to_integer(y);
    if (!count) return nullptr;
    const int32_t factors = atoms<int32_t>(count)[0];
    if (factors < 0) return fail_with(ERR_DOMAIN);
    Array* step = noun_of(self);
    Array* times = primitive_by_id('*');
    Array* plus = primitive_by_id('+');
    Array* product = booleans_like(step, 1);
    Array* factor = x;
    const int32_t loop = temp_position();
    for (int32_t k = 0; k < factors && product; ++k) {
        product = call_dyad(product, factor, times);
        if (k + 1 < factors) factor = call_dyad(factor, step, plus);
        keep_three_results(product, factor, nullptr, loop);
    }
    return mark.keep(product);
}

Array* rising_product_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    return rising_product_dyad(boolean_one, y, self);
}

// x |.!.f y: y moves by x items (clamped to the number of items), and the places it leaves take
// the fill.
Array* shift_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (x->rank > 0) return apply_dyad_cells(x, y, self, 0, INFINITE_RANK, &shift_dyad);
    const TempMark mark;
    Array* amount = to_integer(x);
    if (!amount) return nullptr;
    const int32_t m = y->rank ? axes(y)[0] : 1;
    int32_t k = atoms<int32_t>(amount)[0];
    k = k > m ? m : k < -m ? -m : k;
    if (k == 0) return mark.keep(copy_array(y));
    const int32_t count = k < 0 ? -k : k;
    Array* f = noun_of(self);
    if (y->rank == 0) return mark.keep(fill_block(f, y, count, true));
    Array* block = fill_block(f, y, count, false);
    Array* kept = call_dyad(make_integer_scalar(k), y, primitive_by_id(ID_DROP));
    Array* append = primitive_by_id(',');
    return mark.keep(k > 0 ? call_dyad(kept, block, append) : call_dyad(block, kept, append));
}

Array* shift_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    return shift_dyad(integer_minus_one, y, self);
}

Array* format_with_precision(Array* y, Array* self) {
    if (!y) return nullptr;
    set_float_precision(atoms<int32_t>(noun_of(self))[0]);
    Array* z = call_monad(y, verb_of(self));
    restore_float_format();
    return z;
}

Array* make_fit(Array* u, Array* n, Array*) {
    if (!u || !n) return nullptr;
    if (u->type != T_VERB || !is_noun(n)) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    const FunctionBody* b = body_of(u);
    MonadRoutine monad = nullptr;
    DyadRoutine dyad = nullptr;
    Array* g = n;
    switch (variant_of(b->id)) {
    case Variant::FILL:
        monad = &own_monad, dyad = &fill_dyad, g = checked_fill(n);
        break;
    case Variant::TOLERANCE:
        monad = &tolerant_monad, dyad = &tolerant_dyad, g = checked_tolerance(n, false);
        break;
    case Variant::BOX:
        monad = &box_with_fill, dyad = &tolerant_checked_dyad;
        break;
    case Variant::OPEN:
        monad = &fills_of_boxes, dyad = &tolerant_checked_dyad, g = checked_tolerance(n, true);
        break;
    case Variant::RISING:
        monad = &rising_product_monad, dyad = &rising_product_dyad;
        break;
    case Variant::SHIFT:
        monad = &shift_monad, dyad = &shift_dyad;
        break;
    case Variant::PRECISION:
        monad = &format_with_precision, dyad = &own_dyad, g = checked_precision(n);
        break;
    case Variant::NONE:
        return fail_with(ERR_DOMAIN);
    }
    if (!g) return nullptr;
    return mark.keep(make_function(ID_FIT, T_VERB, monad, dyad, u, g, nullptr, 0, b->mr, b->lr,
                                   b->rr));
}
