// Trains: hooks, forks, modifier trains and conjunctions with one operand bound.
//
// Invariant: a train keeps its items as its operands f, g and h in the order written, so that the
// representations spell it back item by item; the routines read nothing else.
//
// Order of evaluation: a fork computes its right tine before its left one, and a modifier train
// that derives both sides derives the right side first; the middle item is applied last.
#include "core/trains.h"

#include "core/arrays.h"
#include "core/cells.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "display/atomic_rep.h"

namespace {

// The class of a train item: adverb, conjunction, verb or noun.
enum ItemClass : uint8_t { CLASS_A, CLASS_C, CLASS_V, CLASS_N, CLASS_OTHER };

ItemClass class_of(const Array* a) {
    if (a->type & T_NOUN) return CLASS_N;
    switch (a->type) {
    case T_ADVERB: return CLASS_A;
    case T_CONJUNCTION: return CLASS_C;
    case T_VERB: return CLASS_V;
    default: return CLASS_OTHER;
    }
}

bool is_verb(const Array* a) { return a->type == T_VERB; }
bool is_noun_or_verb(const Array* a) { return (a->type & T_NOUN) || a->type == T_VERB; }

uint8_t larger_rank(uint8_t a, uint8_t b) { return a > b ? a : b; }

// A modifier train's items, by position.
Array* item1(Array* self) { return deref(body_of(self)->f); }
Array* item2(Array* self) { return deref(body_of(self)->g); }
Array* item3(Array* self) { return deref(body_of(self)->h); }

// u a: an adverb applied to its operand; u c v: a conjunction applied to its two.
Array* adverb_on(Array* u, Array* a) { return call_monad(u, a); }
Array* conjunction_on(Array* u, Array* c, Array* v) { return call_dyad(u, v, c); }

// ((u a) b) c
Array* train3_case_a(Array* u, Array* self) {
    const TempMark mark;
    Array* z = adverb_on(adverb_on(adverb_on(u, item1(self)), item2(self)), item3(self));
    return mark.keep(z);
}

// (u a) b (v c)
Array* train3_case_b(Array* u, Array* v, Array* self) {
    const TempMark mark;
    Array* right = adverb_on(v, item3(self));
    Array* left = right ? adverb_on(u, item1(self)) : nullptr;
    return mark.keep(conjunction_on(left, item2(self), right));
}

// (u a) b (u c v)
Array* train3_case_c(Array* u, Array* v, Array* self) {
    const TempMark mark;
    Array* right = conjunction_on(u, item3(self), v);
    Array* left = right ? adverb_on(u, item1(self)) : nullptr;
    return mark.keep(conjunction_on(left, item2(self), right));
}

// ((u a v) b) c
Array* train3_case_d(Array* u, Array* v, Array* self) {
    const TempMark mark;
    Array* z = adverb_on(adverb_on(conjunction_on(u, item1(self), v), item2(self)), item3(self));
    return mark.keep(z);
}

// (u a v) b (v c)
Array* train3_case_e(Array* u, Array* v, Array* self) {
    const TempMark mark;
    Array* right = adverb_on(v, item3(self));
    Array* left = right ? conjunction_on(u, item1(self), v) : nullptr;
    return mark.keep(conjunction_on(left, item2(self), right));
}

// (u a v) b (u c v)
Array* train3_case_f(Array* u, Array* v, Array* self) {
    const TempMark mark;
    Array* right = conjunction_on(u, item3(self), v);
    Array* left = right ? conjunction_on(u, item1(self), v) : nullptr;
    return mark.keep(conjunction_on(left, item2(self), right));
}

// The fork of (u a v), the verb b and (u c v).
Array* train3_case_g(Array* u, Array* v, Array* self) {
    const TempMark mark;
    Array* right = conjunction_on(u, item3(self), v);
    Array* left = right ? conjunction_on(u, item1(self), v) : nullptr;
    return mark.keep(make_fork(left, item2(self), right));
}

// (u a) b
Array* train2_adverb_monad_a(Array* u, Array* self) {
    const TempMark mark;
    return mark.keep(adverb_on(adverb_on(u, item1(self)), item2(self)));
}

// (u a) b u
Array* train2_adverb_monad_b(Array* u, Array* self) {
    const TempMark mark;
    return mark.keep(conjunction_on(adverb_on(u, item1(self)), item2(self), u));
}

// (u a v) b
Array* train2_conjunction_dyad(Array* u, Array* v, Array* self) {
    const TempMark mark;
    return mark.keep(adverb_on(conjunction_on(u, item1(self), v), item2(self)));
}

// The flag of a conjunction bound to a boxed noun: the operand is a verb list for the
// conjunctions that take one on that side.
uint32_t bonded_flag(const Array* a, const Array* b) {
    if (is_level_51a()) return 0;
    if (a->type == T_BOXED) {
        const uint8_t id = body_of(b)->id;
        return id == '`' || id == 162 || id == 177 ? VERB_LIST_F : 0;   // ` @. `:
    }
    if (b->type == T_BOXED) {
        const uint8_t id = body_of(a)->id;
        return id == '`' || id == 145 ? VERB_LIST_G : 0;   // ` ^:
    }
    return 0;
}

Array* make_adverb_train(uint8_t id, MonadRoutine builder, Array* f, Array* g, Array* h) {
    return make_function(id, T_ADVERB, builder, nullptr, f, g, h, 0, 0, 0, 0);
}

Array* make_conjunction_train(uint8_t id, DyadRoutine builder, Array* f, Array* g, Array* h) {
    return make_function(id, T_CONJUNCTION, nullptr, builder, f, g, h, 0, 0, 0, 0);
}

// Forks from the right over items[first ..], with the last three the innermost.
Array* forks_from_right(Array* items, int32_t first) {
    const int32_t n = items->atom_count;
    Array* z = box_item(items, n - 1);
    for (int32_t k = n - 3; k >= first && z; k -= 2)
        z = make_fork(box_item(items, k), box_item(items, k + 1), z);
    return z;
}

Array* verb_train(Array* items) {
    const int32_t n = items->atom_count;
    if (n % 2) return forks_from_right(items, 0);
    return make_hook(box_item(items, 0), forks_from_right(items, 1));
}

Array* modifier_train(Array* items) {
    const int32_t n = items->atom_count;
    Array* z = box_item(items, 0);
    int32_t k = 1;
    for (; k + 1 < n && z; k += 2)
        z = make_modifier_train3(z, box_item(items, k), box_item(items, k + 1));
    if (k < n) z = make_modifier_train2(z, box_item(items, k));
    return z;
}

}  // namespace

Array* fork_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->mr < y->rank) return apply_monad_cells(y, self, b->mr, &fork_monad);
    const TempMark mark;
    Array* f = deref(b->f);
    Array* g = deref(b->g);
    Array* right = call_monad(y, deref(b->h));
    if (body_of(f)->id == ID_CAP) return mark.keep(call_monad(right, g));
    // The left tine does not run once the right one has failed: it could only fail in turn.
    Array* left = right ? call_monad(y, f) : nullptr;
    return mark.keep(call_dyad(left, right, g));
}

Array* fork_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->lr < x->rank || b->rr < y->rank)
        return apply_dyad_cells(x, y, self, b->lr, b->rr, &fork_dyad);
    const TempMark mark;
    Array* f = deref(b->f);
    Array* g = deref(b->g);
    Array* right = call_dyad(x, y, deref(b->h));
    if (body_of(f)->id == ID_CAP) return mark.keep(call_monad(right, g));
    Array* left = right ? call_dyad(x, y, f) : nullptr;
    return mark.keep(call_dyad(left, right, g));
}

Array* hook_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    const FunctionBody* b = body_of(self);
    return mark.keep(call_dyad(y, call_monad(y, deref(b->g)), deref(b->f)));
}

Array* hook_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const FunctionBody* b = body_of(self);
    return mark.keep(call_dyad(x, call_monad(y, deref(b->g)), deref(b->f)));
}

Array* bonded_modifier_monad(Array* w, Array* self) {
    if (!w) return nullptr;
    const TempMark mark;
    Array* a = item1(self);
    Array* b = item2(self);
    if (a->type == T_CONJUNCTION) return mark.keep(conjunction_on(w, a, b));
    return mark.keep(conjunction_on(a, b, w));
}

Array* make_fork(Array* f, Array* g, Array* h) {
    if (!f || !g || !h) return nullptr;
    if (!is_verb(f) || !is_verb(g) || !is_verb(h)) return fail_with(ERR_DOMAIN);
    const FunctionBody* bf = body_of(f);
    const FunctionBody* bh = body_of(h);
    return make_function(ID_FORK, T_VERB, &fork_monad, &fork_dyad, f, g, h, 0,
                         larger_rank(bf->mr, bh->mr), larger_rank(bf->lr, bh->lr),
                         larger_rank(bf->rr, bh->rr));
}

Array* make_hook(Array* f, Array* g) {
    if (!f || !g) return nullptr;
    if (!is_verb(f) || !is_verb(g)) return fail_with(ERR_DOMAIN);
    return make_function(ID_HOOK, T_VERB, &hook_monad, &hook_dyad, f, g, nullptr, 0, INFINITE_RANK,
                         INFINITE_RANK, INFINITE_RANK);
}

Array* make_modifier_train3(Array* a, Array* b, Array* c) {
    if (!a || !b || !c) return nullptr;
    const ItemClass ca = class_of(a), cb = class_of(b), cc = class_of(c);
    constexpr uint8_t T = ID_MODIFIER_TRIPLE;
    if (cb == CLASS_C && ca == CLASS_C && cc == CLASS_C)
        return make_conjunction_train(T, &train3_case_f, a, b, c);
    if (cb == CLASS_V)
        return ca == CLASS_C && cc == CLASS_C ? make_conjunction_train(T, &train3_case_g, a, b, c)
                                              : fail_with(ERR_DOMAIN);
    if (ca == CLASS_A && cb == CLASS_A && cc == CLASS_A)
        return make_adverb_train(T, &train3_case_a, a, b, c);
    if (ca == CLASS_A && cb == CLASS_C && cc == CLASS_A)
        return make_conjunction_train(T, &train3_case_b, a, b, c);
    if (ca == CLASS_A && cb == CLASS_C && cc == CLASS_C)
        return make_conjunction_train(T, &train3_case_c, a, b, c);
    if (ca == CLASS_C && cb == CLASS_A && cc == CLASS_A)
        return make_conjunction_train(T, &train3_case_d, a, b, c);
    if (ca == CLASS_C && cb == CLASS_C && cc == CLASS_A)
        return make_conjunction_train(T, &train3_case_e, a, b, c);
    return fail_with(ERR_DOMAIN);
}

Array* make_modifier_train2(Array* a, Array* b) {
    if (!a || !b) return nullptr;
    const ItemClass ca = class_of(a), cb = class_of(b);
    constexpr uint8_t P = ID_MODIFIER_PAIR;
    if (ca == CLASS_A && cb == CLASS_A) return make_adverb_train(P, &train2_adverb_monad_a, a, b, nullptr);
    if (ca == CLASS_A && cb == CLASS_C) return make_adverb_train(P, &train2_adverb_monad_b, a, b, nullptr);
    if (ca == CLASS_C && cb == CLASS_A)
        return make_conjunction_train(P, &train2_conjunction_dyad, a, b, nullptr);
    return fail_with(ERR_DOMAIN);
}

Array* make_bonded_modifier(Array* a, Array* b) {
    if (!a || !b) return nullptr;
    const bool left_bound = is_noun_or_verb(a) && b->type == T_CONJUNCTION;
    const bool right_bound = a->type == T_CONJUNCTION && is_noun_or_verb(b);
    if (!left_bound && !right_bound) return fail_with(ERR_DOMAIN);
    return make_function(ID_BONDED, T_ADVERB, &bonded_modifier_monad, nullptr, a, b, nullptr,
                         bonded_flag(a, b), 0, 0, 0);
}

Array* train_from_verb_list(Array* y) {
    if (!y) return nullptr;
    if (y->rank >= 2) return fail_with(ERR_RANK);
    if (is_empty(y)) return fail_with(ERR_LENGTH);
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Array* items = map_boxes(y, &from_atomic_rep);
    if (!items) return nullptr;
    const bool verbs = is_verb(box_item(items, 0));
    for (int32_t i = 0; i < items->atom_count; ++i) {
        Array* item = box_item(items, i);
        const bool fits = verbs ? is_verb(item) : (item->type & T_MODIFIER) != 0;
        if (!fits) return fail_with(ERR_DOMAIN);
    }
    return mark.keep(verbs ? verb_train(items) : modifier_train(items));
}
