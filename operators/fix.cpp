// Fixing names: every named reference in a function tree becomes the fixed value of its name.
//
// Invariant: the names being fixed inside each other stand on a stack of FIX_NAME_DEPTH places; a
// reference to a name already on it (a definition that calls itself) stays a reference, so the
// fix of a recursive definition ends, and the fixed verb still calls the name when it runs.
//
// The result is a copy of every function body on the way (the copies share what they do not
// change); nouns are shared as they are.
#include "operators/fix.h"

#include "core/arrays.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/names.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "display/atomic_rep.h"
#include "operators/verblists.h"
#include "verbs/match.h"

namespace {

struct NameStack {
    Array* names[FIX_NAME_DEPTH];
    int32_t free = FIX_NAME_DEPTH;   // the next name goes into names[free - 1]

    bool holds(const Array* name) const {
        for (int32_t i = free; i < FIX_NAME_DEPTH; ++i)
            if (arrays_match(names[i], name)) return true;
        return false;
    }
};

Array* fix_names_rec(Array* e, NameStack& stack);

// Each verb of a boxed array fixed, in a boxed array of the same shape.
Array* fix_boxes(Array* verbs, NameStack& stack) {
    Array* z = alloc_array(T_BOXED, verbs->atom_count, verbs->rank, axes(verbs));
    if (!z) return nullptr;
    for (int32_t i = 0; i < verbs->atom_count; ++i) {
        Array* v = fix_names_rec(box_item(verbs, i), stack);
        if (!v) return nullptr;
        set_box_item(z, i, v);
    }
    return z;
}

// The value of a named reference, fixed in turn. The value must still be of the reference's
// class: a verb that has become a noun cannot stand where the verb stood ("domain error").
Array* fix_reference(Array* ref, NameStack& stack) {
    Array* name = deref(body_of(ref)->f);
    if (stack.holds(name)) return copy_array(ref);
    if (stack.free == 0) return fail_with(ERR_LIMIT);
    Array* value = value_of_name(name);
    if (!value) return nullptr;
    if (value->type != ref->type) return fail_with(ERR_DOMAIN);
    stack.names[--stack.free] = name;
    Array* z = fix_names_rec(value, stack);
    ++stack.free;
    return z;
}

// Fixes one operand of a copied body in place; false at a failure.
bool fix_operand(Ref* slot, NameStack& stack) {
    if (!*slot) return true;
    Array* v = fix_names_rec(deref(*slot), stack);
    if (!v) return false;
    *slot = ref_of(v);
    return true;
}

// A verb list (atomic representations in boxes) with every verb fixed, in the list's shape.
Array* fix_verb_list(Array* list, NameStack& stack) {
    Array* z = alloc_array(T_BOXED, list->atom_count, list->rank, axes(list));
    if (!z) return nullptr;
    for (int32_t i = 0; i < list->atom_count; ++i) {
        Array* v = fix_names_rec(from_atomic_rep(box_item(list, i)), stack);
        Array* rep = v ? atomic_rep_parts(v) : nullptr;
        if (!rep) return nullptr;
        set_box_item(z, i, rep);
    }
    return z;
}

// Fixes one operand that may be a verb list; false at a failure.
bool fix_list_operand(Ref* slot, bool verb_list, NameStack& stack) {
    if (!verb_list || !*slot) return fix_operand(slot, stack);
    Array* list = fix_verb_list(deref(*slot), stack);
    if (!list) return false;
    *slot = ref_of(list);
    return true;
}

Array* fix_names_rec(Array* e, NameStack& stack) {
    if (!e) return nullptr;
    if (!(e->type & T_FUNCTION)) return e;
    if (is_named_reference(e)) return fix_reference(e, stack);
    Array* z = copy_array(e);
    if (!z) return nullptr;
    FunctionBody* b = body_of(z);
    // The derived verbs made from a verb list hold it in f (or g) and the verbs decoded from it in
    // h. A list merely bound to a conjunction, or a part of a train, is left as the noun it is.
    const uint32_t lists = b->flag & (VERB_LIST_F | VERB_LIST_G);
    const bool decoded = lists && b->h && deref(b->h)->type == T_BOXED && b->id != ID_FORK &&
                         b->id != ID_MODIFIER_TRIPLE && b->id != ID_BONDED;
    if (!decoded) {
        if (!fix_operand(&b->f, stack) || !fix_operand(&b->g, stack) ||
            !fix_operand(&b->h, stack))
            return nullptr;
        return z;
    }
    if ((b->id == ID_SELECT || b->id == ID_EVOKE) && (lists & VERB_LIST_F)) {
        // The list shows the verbs it holds, so it is rebuilt from the fixed ones.
        Array* verbs = fix_boxes(deref(b->h), stack);
        Array* list = map_boxes(verbs, &atomic_rep_parts);
        if (!list || !fix_operand(&b->g, stack)) return nullptr;
        b->h = ref_of(verbs);
        b->f = ref_of(list);
        return z;
    }
    // The lists of amend and power: the list is rebuilt with every verb fixed, and the verbs in h
    // are decoded again from it as the form's builder decodes them, so each is fixed once.
    if (!fix_list_operand(&b->f, lists & VERB_LIST_F, stack) ||
        !fix_list_operand(&b->g, lists & VERB_LIST_G, stack))
        return nullptr;
    Array* rebuilt = lists & VERB_LIST_F
                         ? make_adverb_with_verb_list(deref(b->f), b->id)
                         : make_conj_with_verb_list(deref(b->f), deref(b->g), b->id);
    if (!rebuilt) return nullptr;
    b->h = body_of(rebuilt)->h;
    return z;
}

}  // namespace

Array* make_fixed(Array* u, Array*) {
    if (!u) return nullptr;
    if (!(u->type & (T_LITERAL | T_VERB | T_NAME))) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Array* v = u->type == T_VERB ? u : value_of_name(u);
    if (!v) return nullptr;
    NameStack stack;
    return mark.keep(fix_names_rec(v, stack));
}
