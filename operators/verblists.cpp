// Verb lists and the selection of a verb by index.
//
// Invariant: a verb list is decoded once, when the derived verb is built; the entries apply the
// verbs held in h and never read the list again. Every decoded box must give a verb.
//
// Special cases: @. with an integer or boolean scalar index into a list picks the verb directly;
// any other index goes through from.
#include "operators/verblists.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "display/atomic_rep.h"
#include "operators/inverse.h"
#include "verbs/box.h"

namespace {

constexpr int32_t I = INFINITE_RANK;

Array* verbs_of(Array* self) { return deref(body_of(self)->h); }
Array* verb_at(Array* self, int64_t i) { return box_item(verbs_of(self), i); }

// Every box decoded; "domain error" when one does not give a verb.
Array* decode_verbs(Array* m) {
    Array* verbs = map_boxes(m, &from_atomic_rep);
    if (!verbs) return nullptr;
    for (int32_t i = 0; i < verbs->atom_count; ++i)
        if (box_item(verbs, i)->type != T_VERB) return fail_with(ERR_DOMAIN);
    return verbs;
}

// A list must have atoms ("length error") and be boxed ("domain error").
bool is_usable_list(const Array* m) {
    const ErrorNumber e = is_empty(m) ? ERR_LENGTH : m->type != T_BOXED ? ERR_DOMAIN : ERR_NONE;
    if (e) signal_error(e);
    return !e;
}

int32_t item_count(const Array* y) { return y->rank ? axes(y)[0] : 1; }

// Item i of y as a new array; a scalar is its own only item.
Array* item_of(Array* y, int32_t i) {
    if (y->rank == 0) return copy_array(y);
    const int64_t per = checked_product(y->rank - 1, axes(y) + 1);
    Array* z = alloc_array(y->type, per, y->rank - 1, axes(y) + 1);
    if (!z) return nullptr;
    const size_t width = atom_size(y->type);
    std::memcpy(atoms<char>(z), atoms<char>(y) + size_t(i) * size_t(per) * width,
                size_t(per) * width);
    return z;
}

// The largest rank at one position among the verbs.
void largest_ranks(const Array* verbs, int32_t* mr, int32_t* lr, int32_t* rr) {
    *mr = *lr = *rr = 0;
    for (int32_t i = 0; i < verbs->atom_count; ++i) {
        const FunctionBody* b = body_of(box_item(verbs, i));
        if (b->mr > *mr) *mr = b->mr;
        if (b->lr > *lr) *lr = b->lr;
        if (b->rr > *rr) *rr = b->rr;
    }
}

Array* make_each_verb(Array* m, Array* n, Array* verbs) {
    int32_t mr, lr, rr;
    largest_ranks(verbs, &mr, &lr, &rr);
    return make_function(ID_EVOKE, T_VERB, &each_verb_monad, &each_verb_dyad, m, n, verbs,
                         VERB_LIST_F, mr, lr, rr);
}

Array* make_cyclic_insert(Array* m, Array* n, Array* verbs) {
    if (m->rank > 1) return fail_with(ERR_RANK);
    return make_function(ID_EVOKE, T_VERB, &cyclic_insert_monad, nullptr, m, n, verbs, VERB_LIST_F,
                         I, 0, 0);
}

// The results of every verb, in a boxed array of the list's shape, opened into one array.
template <class Apply>
Array* open_results(Array* verbs, Apply apply) {
    Array* results = alloc_array(T_BOXED, verbs->atom_count, verbs->rank, axes(verbs));
    if (!results) return nullptr;
    for (int32_t i = 0; i < verbs->atom_count; ++i) {
        Array* r = apply(box_item(verbs, i));
        if (!r) return nullptr;
        set_box_item(results, i, r);
    }
    return open_box(results);
}

// The verb an index selects: from with the decoded verbs, which must give a scalar.
Array* selected_verb(Array* index, Array* self) {
    if (!index) return nullptr;
    Array* verbs = verbs_of(self);
    const bool simple = index->rank == 0 && (index->type & (T_BOOLEAN | T_INTEGER));
    if (simple && verbs->rank == 1) {
        // Fast path: one index into a list.
        int64_t k = index->type == T_BOOLEAN ? atoms<uint8_t>(index)[0] : atoms<int32_t>(index)[0];
        const int32_t n = verbs->atom_count;
        if (k < 0) k += n;
        if (k < 0 || k >= n) return fail_with(ERR_INDEX);
        return box_item(verbs, k);
    }
    Array* pick = call_dyad(index, verbs, primitive_by_id('{'));
    if (!pick) return nullptr;
    if (pick->rank != 0) return fail_with(ERR_RANK);
    return box_item(pick, 0);
}

// Boxes of a list taken as three, the way }. 4 $ m does for one or two: a a a, or b a b.
Array* three_boxes(Array* m) {
    const int32_t c = m->atom_count;
    if (c == 3) return m;
    Array* z = alloc_array(T_BOXED, 3, 1, nullptr);
    if (!z) return nullptr;
    for (int32_t j = 0; j < 3; ++j) set_box_item(z, j, box_item(m, (j + 1) % c));
    return z;
}

// The list of a conjunction's right operand: [ in front of a list of two.
Array* conj_verbs(Array* m) {
    Array* verbs = decode_verbs(m);
    if (!verbs || verbs->atom_count == 3) return verbs;
    Array* z = alloc_array(T_BOXED, 3, 1, nullptr);
    Array* left = primitive_by_id('[');
    if (!z || !left) return nullptr;
    set_box_item(z, 0, left);
    set_box_item(z, 1, box_item(verbs, 0));
    set_box_item(z, 2, box_item(verbs, 1));
    return z;
}

}  // namespace

Array* each_verb_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->mr < y->rank) return apply_monad_cells(y, self, b->mr, &each_verb_monad);
    const TempMark mark;
    return mark.keep(open_results(verbs_of(self), [&](Array* v) { return call_monad(y, v); }));
}

Array* each_verb_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->lr < x->rank || b->rr < y->rank)
        return apply_dyad_cells(x, y, self, b->lr, b->rr, &each_verb_dyad);
    const TempMark mark;
    return mark.keep(open_results(verbs_of(self), [&](Array* v) { return call_dyad(x, y, v); }));
}

// The verbs stand in the gaps from the left, cyclically, and the fold runs from the right; with
// fewer gaps than verbs the items are taken cyclically instead. A single item with a single verb
// is the result itself.
Array* cyclic_insert_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    const int32_t d = item_count(y);
    const int32_t e = verbs_of(self)->atom_count;
    if (d == 0) return mark.keep(call_monad(y, identity_function_of(verb_at(self, 0))));
    const int32_t c = d - 1 > e ? d - 1 : e;
    Array* acc = item_of(y, c % d);
    if (!acc) return nullptr;
    if (c == 1 && d == 1) return mark.keep(acc);
    for (int32_t k = c - 1; k >= 0 && acc; --k) {
        acc = call_dyad(item_of(y, k % d), acc, verb_at(self, k % e));
        acc = acc ? keep_result(acc, mark.at) : nullptr;
    }
    return acc;
}

Array* select_verb_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->mr < y->rank) return apply_monad_cells(y, self, b->mr, &select_verb_monad);
    const TempMark mark;
    Array* v = selected_verb(call_monad(y, deref(b->g)), self);
    return mark.keep(call_monad(y, v));
}

Array* select_verb_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->lr < x->rank || b->rr < y->rank)
        return apply_dyad_cells(x, y, self, b->lr, b->rr, &select_verb_dyad);
    const TempMark mark;
    Array* v = selected_verb(call_dyad(x, y, deref(b->g)), self);
    return mark.keep(call_dyad(x, y, v));
}

Array* verb_list_adverb_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* derived = call_monad(call_monad(y, verb_at(self, 1)), primitive_by_id(body_of(self)->id));
    Array* right = derived ? call_monad(y, verb_at(self, 2)) : nullptr;
    return mark.keep(call_monad(right, derived));
}

Array* verb_list_adverb_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* derived =
        call_monad(call_dyad(x, y, verb_at(self, 1)), primitive_by_id(body_of(self)->id));
    Array* right = derived ? call_dyad(x, y, verb_at(self, 2)) : nullptr;
    Array* left = right ? call_dyad(x, y, verb_at(self, 0)) : nullptr;
    return mark.keep(call_dyad(left, right, derived));
}

Array* right_list_conj_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    const FunctionBody* b = body_of(self);
    Array* derived =
        call_dyad(deref(b->f), call_monad(y, verb_at(self, 1)), primitive_by_id(b->id));
    Array* right = derived ? call_monad(y, verb_at(self, 2)) : nullptr;
    return mark.keep(call_monad(right, derived));
}

Array* right_list_conj_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const FunctionBody* b = body_of(self);
    Array* derived =
        call_dyad(deref(b->f), call_dyad(x, y, verb_at(self, 1)), primitive_by_id(b->id));
    Array* right = derived ? call_dyad(x, y, verb_at(self, 2)) : nullptr;
    Array* left = right ? call_dyad(x, y, verb_at(self, 0)) : nullptr;
    return mark.keep(call_dyad(left, right, derived));
}

Array* join_atomic_reps(Array* x, Array* y, Array*) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* left = x->type == T_VERB ? atomic_rep(x) : x;
    Array* right = y->type == T_VERB ? atomic_rep(y) : y;
    return mark.keep(call_dyad(left, right, primitive_by_id(',')));
}

Array* make_from_verb_list(Array* m, Array* n, Array*) {
    if (!m || !n) return nullptr;
    const TempMark mark;
    Array* k = to_integer(n);
    if (!k) return nullptr;
    if (k->rank != 0) return fail_with(ERR_RANK);
    if (!is_usable_list(m)) return nullptr;
    Array* verbs = decode_verbs(m);
    if (!verbs) return nullptr;
    switch (atoms<int32_t>(k)[0]) {
    case 0:
        return mark.keep(m->rank == 0 ? box_item(verbs, 0) : make_each_verb(m, n, verbs));
    case 3:
        return mark.keep(make_cyclic_insert(m, n, verbs));
    case 6:
        return mark.keep(train_from_verb_list(m));
    default:
        return fail_with(ERR_DOMAIN);
    }
}

Array* make_select_verb(Array* m, Array* v, Array*) {
    if (!m || !v) return nullptr;
    if (!is_noun(m) || v->type != T_VERB) return fail_with(ERR_DOMAIN);
    if (!is_usable_list(m)) return nullptr;
    const TempMark mark;
    Array* verbs = decode_verbs(m);
    if (!verbs) return nullptr;
    const FunctionBody* b = body_of(v);
    return mark.keep(make_function(ID_SELECT, T_VERB, &select_verb_monad, &select_verb_dyad, m, v,
                                   verbs, VERB_LIST_F, b->mr, b->lr, b->rr));
}

Array* make_adverb_with_verb_list(Array* m, uint8_t adverb_id) {
    if (!m) return nullptr;
    if (m->type != T_BOXED) return fail_with(ERR_DOMAIN);
    if (m->rank > 1) return fail_with(ERR_RANK);
    if (m->atom_count < 1 || m->atom_count > 3) return fail_with(ERR_LENGTH);
    const TempMark mark;
    Array* verbs = decode_verbs(three_boxes(m));
    if (!verbs) return nullptr;
    return mark.keep(make_function(adverb_id, T_VERB, &verb_list_adverb_monad,
                                   &verb_list_adverb_dyad, m, nullptr, verbs, VERB_LIST_F, I, I, I));
}

Array* make_conj_with_verb_list(Array* u, Array* m, uint8_t conjunction_id) {
    if (!u || !m) return nullptr;
    if (m->rank > 1) return fail_with(ERR_RANK);
    if (m->atom_count < 2 || m->atom_count > 3) return fail_with(ERR_LENGTH);
    if (m->type != T_BOXED) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Array* verbs = conj_verbs(m);
    if (!verbs) return nullptr;
    return mark.keep(make_function(conjunction_id, T_VERB, &right_list_conj_monad,
                                   &right_list_conj_dyad, u, m, verbs, VERB_LIST_G, I, I, I));
}
