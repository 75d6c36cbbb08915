// The comparison and boolean dyads, and the equality driver of = and ~:.
//
// Invariant: the equality driver converts only when both arguments have atoms and their types
// are compatible; otherwise every atom compares unequal, but the frames are still checked. The
// kernel is chosen once by the common type: boolean, integer, floating, complex, characters,
// boxes, fill pairs.
#include "verbs/compare.h"

#include <cstring>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "verbs/atomic.h"
#include "verbs/box.h"
#include "verbs/match.h"
#include "verbs/match.h"

namespace {

[[nodiscard]] inline uint8_t equal_characters(uint8_t x, uint8_t y) { return x == y; }
[[nodiscard]] inline uint8_t not_equal_characters(uint8_t x, uint8_t y) { return x != y; }

// Boxes compare by matching their contents; a match that fails is written as a mismatch and its
// pending error fails the driver.
[[nodiscard]] inline bool contents_match(Ref x, Ref y) { return arrays_match(deref(x), deref(y)); }
[[nodiscard]] inline uint8_t equal_boxes(Ref x, Ref y) { return contents_match(x, y); }
[[nodiscard]] inline uint8_t not_equal_boxes(Ref x, Ref y) { return !contents_match(x, y); }
[[nodiscard]] inline uint8_t equal_fill_pairs(FillBoxAtom x, FillBoxAtom y) {
    return contents_match(x.fill, y.fill) && contents_match(x.contents, y.contents);
}
[[nodiscard]] inline uint8_t not_equal_fill_pairs(FillBoxAtom x, FillBoxAtom y) {
    return !equal_fill_pairs(x, y);
}

// Every atom of the run gets the same truth value; the kernel never reads the arguments.
template <uint8_t V>
void constant_loop(const DyadRun& run) {
    std::memset(run.z, V, size_t(run.n * run.b));
}

DyadLoop equality_loop(uint32_t type, bool equal) {
    switch (type) {
    case T_BOOLEAN: return equal ? &dyad_loop<equal_booleans> : &dyad_loop<not_equal_booleans>;
    case T_INTEGER: return equal ? &dyad_loop<equal_integers> : &dyad_loop<not_equal_integers>;
    case T_FLOATING: return equal ? &dyad_loop<equal_floats> : &dyad_loop<not_equal_floats>;
    case T_COMPLEX: return equal ? &dyad_loop<equal_complex> : &dyad_loop<not_equal_complex>;
    case T_LITERAL:
    case T_NAME:
        return equal ? &dyad_loop<equal_characters> : &dyad_loop<not_equal_characters>;
    case T_BOXED: return equal ? &dyad_loop<equal_boxes> : &dyad_loop<not_equal_boxes>;
    default: return equal ? &dyad_loop<equal_fill_pairs> : &dyad_loop<not_equal_fill_pairs>;
    }
}

}  // namespace

Array* less_than(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '<'); }
Array* less_or_equal(Array* x, Array* y, Array*) { return atomic_dyad(x, y, 131); }
Array* greater_than(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '>'); }
Array* greater_or_equal(Array* x, Array* y, Array*) { return atomic_dyad(x, y, 133); }
Array* nand(Array* x, Array* y, Array*) { return atomic_dyad(x, y, 139); }
Array* nor(Array* x, Array* y, Array*) { return atomic_dyad(x, y, 137); }
Array* equal(Array* x, Array* y, Array*) { return equality_dyad(x, y, 0, 0, '='); }
Array* not_equal(Array* x, Array* y, Array*) { return equality_dyad(x, y, 0, 0, ID_NOT_EQUAL); }

Array* equality_dyad(Array* x, Array* y, int32_t kx, int32_t ky, uint8_t id) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const bool is_equal = id == '=';
    DyadLoop loop = is_equal ? &constant_loop<0> : &constant_loop<1>;
    if (!is_empty(x) && !is_empty(y) && types_compatible(x->type, y->type)) {
        const uint32_t t = x->type > y->type ? x->type : y->type;
        if (x->type != t && !(x = convert_or_fail(t, x))) return nullptr;
        if (y->type != t && !(y = convert_or_fail(t, y))) return nullptr;
        loop = equality_loop(t, is_equal);
    }
    return mark.keep(atomic_dyad_ranked(x, y, T_BOOLEAN, kx, ky, loop));
}
