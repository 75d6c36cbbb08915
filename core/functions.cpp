// Function objects, u~ and named references.
//
// A named reference is a body of id ~ whose f is the name as literal text; its ranks and class are
// those of the value when the name was stacked, and every call looks the name up again.
#include "core/functions.h"

#include <cstring>

#include "core/cells.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/parser.h"
#include "core/primitives.h"
#include "core/tempstack.h"

namespace {

// The name text a reference keeps: one character is a scalar, as a normalised name is.
Array* reference_text(const Array* name) {
    const int32_t n = name->atom_count;
    Array* z = alloc_array(T_LITERAL, n, n == 1 ? 0 : 1, nullptr);
    if (z) std::memcpy(atoms<char>(z), atoms<char>(name), size_t(n));
    return z;
}

// A reference of the value's class and ranks; an undefined name stands as a verb of ranks _ _ _.
Array* make_reference(Array* text, const Array* v) {
    const uint32_t type = v ? v->type : T_VERB;
    const FunctionBody* b = v ? body_of(v) : nullptr;
    // The value itself is not stored, just its class and ranks, so the reference does not keep the
    // value alive.
    return make_function('~', type, &named_call_monad, &named_call_dyad, text, nullptr, nullptr, 0,
                         b ? b->mr : INFINITE_RANK, b ? b->lr : INFINITE_RANK,
                         b ? b->rr : INFINITE_RANK);
}

}  // namespace

Array* make_function_refs(uint8_t id, uint32_t type, RoutineRef monad, RoutineRef dyad, Array* f,
                          Array* g, Array* h, uint32_t flag, int32_t mr, int32_t lr, int32_t rr) {
    Array* z = alloc_array(type, 1, 0, nullptr);
    if (!z) return nullptr;
    FunctionBody* b = body_of(z);
    b->monad = monad;
    b->dyad = dyad;
    b->f = ref_of(f);
    b->g = ref_of(g);
    b->h = ref_of(h);
    b->name = 0;
    b->flag = flag;
    // Each rank is kept in one byte, so the arguments have to lie in 0 to 255; 257 would be stored
    // as 1.
    b->mr = uint8_t(mr);
    b->lr = uint8_t(lr);
    b->rr = uint8_t(rr);
    b->id = id;
    return z;
}

Array* make_function(uint8_t id, uint32_t type, MonadRoutine monad, DyadRoutine dyad, Array* f,
                     Array* g, Array* h, uint32_t flag, int32_t mr, int32_t lr, int32_t rr) {
    return make_function_refs(id, type, routine_ref(monad), routine_ref(dyad), f, g, h, flag, mr, lr,
                              rr);
}

Array* make_dyad_verb(DyadRoutine dyad) {
    return make_function(0, T_VERB, nullptr, dyad, nullptr, nullptr, nullptr, 0, 0, INFINITE_RANK,
                         INFINITE_RANK);
}

Array* hold_value(Array* v) {
    if (!v) return nullptr;
    // The short path serves a value whose atoms refer to no other arrays while the current block
    // has a free slot: one use and one entry are enough. Otherwise the uses are added by
    // retain_deep and the entry by push_temp.
    if (!(v->type & T_POINTER_ATOMS) && temp_index < TEMP_BLOCK_SLOTS) {
        if (v->use_count < PERMANENT_USE_COUNT) ++v->use_count;
        temp_slots[temp_index++] = ref_of(v);
        return v;
    }
    retain_deep(v);
    if (push_temp(v)) return v;
    // No entry could be made, so the uses just added are taken back and the value is left as it
    // was.
    release_deep(v);
    return nullptr;
}

Array* make_commute(Array* u, Array*) {
    if (!u) return nullptr;
    if (u->type == T_VERB) {
        const FunctionBody* b = body_of(u);
        // The ranks of u change places because swap_dyad hands x to u as its right argument: a u
        // with left rank 0 and right rank 1 gives a u~ with left rank 1 and right rank 0. The
        // monad takes y whole.
        return make_function('~', T_VERB, &duplicate_monad, &swap_dyad, u, nullptr, nullptr, 0,
                             INFINITE_RANK, b->rr, b->lr);
    }
    if (!(u->type & T_NOUN)) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Array* name = name_from_text(list_from_scalar(u));
    if (!name) return nullptr;
    // is_named_reference recognises a reference by the literal type of its f.
    name->type = T_LITERAL;
    Array* v = resolve_name(name);
    if (v && (v->type & T_NOUN)) return mark.keep(v);
    return mark.keep(make_reference(name, v));
}

Array* reference_to_name(Array* name) {
    Array* v = resolve_name(name);
    // The value is held before the mark below is set, so its entry belongs to the caller's stretch
    // of the TempStack and outlasts this call.
    if (v && (v->type & T_NOUN)) return hold_value(v);
    const TempMark mark;
    return mark.keep(make_reference(reference_text(name), v));
}

Array* duplicate_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    const FunctionBody* b = body_of(self);
    // Passing this same routine for the cells brings each cell back here, where its rank no longer
    // exceeds mr and u is called directly.
    if (b->mr < y->rank) return apply_monad_cells(y, self, b->mr, &duplicate_monad);
    return mark.keep(call_dyad(y, y, deref(b->f)));
}

Array* swap_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const FunctionBody* b = body_of(self);
    // These are the ranks of u~, already swapped, so lr applies to x and rr to y before the
    // arguments change places.
    if (b->lr < x->rank || b->rr < y->rank)
        return apply_dyad_cells(x, y, self, b->lr, b->rr, &swap_dyad);
    return mark.keep(call_dyad(y, x, deref(b->f)));
}

Array* named_call_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    return call_named_verb(nullptr, y, self);
}

Array* named_call_dyad(Array* x, Array* y, Array* self) {
    // A null x must stop here, because call_named_verb takes a null left argument as the sign of a
    // monadic call.
    if (!x || !y) return nullptr;
    return call_named_verb(x, y, self);
}

Array* map_boxes(Array* y, BoxFunction fn) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* z = alloc_array(T_BOXED, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    for (int32_t i = 0; i < y->atom_count; ++i) {
        Array* r = fn(box_item(y, i));
        if (!r) return nullptr;
        set_box_item(z, i, r);
    }
    return mark.keep(z);
}

bool is_name_free(const Array* v) {
    if (!v || (v->type & T_NOUN)) return true;
    // A reference's f is a literal, which is a noun, so without this test the walk below would
    // count the reference as name free.
    if (is_named_reference(v)) return false;
    const FunctionBody* b = body_of(v);
    // Absent operands are null and count as free, which ends the recursion; h is followed just for
    // a fork.
    return is_name_free(deref(b->f)) && is_name_free(deref(b->g)) &&
           (b->id != ID_FORK || is_name_free(deref(b->h)));
}
