// The composition conjunctions.
//
// Invariant: every derived verb keeps its left operand in f and its right operand in g, with the
// conjunction's own id; the entries read their operands and ranks from the body and nothing else.
// An entry whose argument is larger than the derived verb's rank hands it to the cell engine with
// itself as the routine, so the operands see cells of that rank.
#include "operators/compose.h"

#include "core/arrays.h"
#include "core/cells.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "edition16/level51.h"
#include "operators/inverse.h"

namespace {

// Given as a derived verb's rank, it keeps the rank tests in the entries from firing, so arguments
// arrive whole.
constexpr int32_t I = INFINITE_RANK;

// Reads the type without a null test, so the builders rule out null operands first.
bool is_verb(const Array* a) { return a->type == T_VERB; }

Array* operand_f(Array* self) { return deref(body_of(self)->f); }
Array* operand_g(Array* self) { return deref(body_of(self)->g); }

// A derived verb of two operands the builder has checked.
Array* verb_pair(uint8_t id, MonadRoutine monad, DyadRoutine dyad, Array* u, Array* v,
                 int32_t mr, int32_t lr, int32_t rr) {
    return make_function(id, T_VERB, monad, dyad, u, v, nullptr, 0, mr, lr, rr);
}

// inverse-of-v @ (u&v), built afresh at every call so that a named v is judged by its value now.
Array* under_verb(Array* self) {
    Array* u = operand_f(self);
    Array* v = operand_g(self);
    // With two verbs this composition takes v's monadic rank for all its ranks, and the atop below
    // copies them, so the verb returned splits its arguments by itself.
    Array* composed = make_bond_or_compose(u, v);
    if (!composed) return nullptr;
    // A null from inverse_of comes back from make_atop as null.
    return make_atop(inverse_of(v), composed);
}

}  // namespace

// The noun in f becomes the left argument: 3&- applied to 5 computes 3 - 5. The builder gives
// bonds infinite rank, so no rank test is needed.
Array* bond_left_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    return mark.keep(call_dyad(operand_f(self), y, operand_g(self)));
}

// Mirror case, with the noun in g as right argument: -&3 applied to 5 computes 5 - 3.
Array* bond_right_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    return mark.keep(call_dyad(y, operand_g(self), operand_f(self)));
}

// Computes u v y for &, &:, @ and @: alike; the ranks stored by each builder are what tell them
// apart. If v has rank 0 and y is a list of three atoms, u&v runs u three times, while u&:v runs
// it once on the whole of v y.
Array* compose_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->mr < y->rank) return apply_monad_cells(y, self, b->mr, &compose_monad);
    const TempMark mark;
    return mark.keep(call_monad(call_monad(y, operand_g(self)), operand_f(self)));
}

Array* compose_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const FunctionBody* b = body_of(self);
    // One argument above its rank is enough to send both to the cell engine.
    if (b->lr < x->rank || b->rr < y->rank)
        return apply_dyad_cells(x, y, self, b->lr, b->rr, &compose_dyad);
    const TempMark mark;
    Array* v = operand_g(self);
    // v runs on the right argument before the left, an order that shows when v has side effects or
    // both calls fail.
    Array* vy = call_monad(y, v);
    Array* vx = vy ? call_monad(x, v) : nullptr;   // nothing runs after a failure
    return mark.keep(call_dyad(vx, vy, operand_f(self)));
}

// Here v is used dyadically and u monadically on its result, unlike compose_dyad, which applies v
// to each argument separately.
Array* atop_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->lr < x->rank || b->rr < y->rank)
        return apply_dyad_cells(x, y, self, b->lr, b->rr, &atop_dyad);
    const TempMark mark;
    return mark.keep(call_monad(call_dyad(x, y, operand_g(self)), operand_f(self)));
}

// No rank test here: the verb from under_verb has v's rank and does the splitting, so the inverse
// is also applied cell by cell.
Array* under_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    return mark.keep(call_monad(y, under_verb(self)));
}

// Computes (v x) u (v y), then applies the inverse of v. With + under the natural logarithm, 3 and
// 4 give the exponential of log 3 + log 4, about 12.
Array* under_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    return mark.keep(call_dyad(x, y, under_verb(self)));
}

// Applies u alone; v stays in g and has no part in the result.
Array* with_inverse_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->mr < y->rank) return apply_monad_cells(y, self, b->mr, &with_inverse_monad);
    const TempMark mark;
    return mark.keep(call_monad(y, operand_f(self)));
}

Array* with_inverse_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->lr < x->rank || b->rr < y->rank)
        return apply_dyad_cells(x, y, self, b->lr, b->rr, &with_inverse_dyad);
    const TempMark mark;
    return mark.keep(call_dyad(x, y, operand_f(self)));
}

// Errors of u are recorded without a message and cleared, "break" among them; v then takes the
// same arguments, with its errors shown as usual. The older level never splits the arguments.
Array* error_fallback_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const FunctionBody* b = body_of(self);
    // When the argument is split, the fallback is decided per cell: if u has rank 0 and fails on
    // the second of three atoms, only that atom goes to v. Unsplit, a failure of u anywhere hands
    // the whole of y to v.
    if (b->mr < y->rank && !is_level_51a())
        return apply_monad_cells(y, self, b->mr, &error_fallback_monad);
    const TempMark mark;
    Array* z = run_silently([&] { return call_monad(y, operand_f(self)); });
    // Runs outside run_silently, so an error of v stays pending for the caller.
    if (!z) z = call_monad(y, operand_g(self));
    return mark.keep(z);
}

Array* error_fallback_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const FunctionBody* b = body_of(self);
    if ((b->lr < x->rank || b->rr < y->rank) && !is_level_51a())
        return apply_dyad_cells(x, y, self, b->lr, b->rr, &error_fallback_dyad);
    const TempMark mark;
    Array* z = run_silently([&] { return call_dyad(x, y, operand_f(self)); });
    if (!z) z = call_dyad(x, y, operand_g(self));
    return mark.keep(z);
}

Array* make_bond_or_compose(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    const bool u_noun = is_noun(u), v_noun = is_noun(v);
    // Bonds get no dyadic entry. Two nouns match neither bond case and end in the domain error
    // below.
    if (u_noun && is_verb(v))
        return make_function(ID_BOND, T_VERB, &bond_left_monad, nullptr, u, v, nullptr, 0, I, I, I);
    if (is_verb(u) && v_noun)
        return make_function(ID_BOND, T_VERB, &bond_right_monad, nullptr, u, v, nullptr, 0, I, I, I);
    if (!is_verb(u) || !is_verb(v)) return fail_with(ERR_DOMAIN);
    // v's monadic rank serves for all three ranks because v is applied to one argument at a time
    // even in the dyad.
    const int32_t r = body_of(v)->mr;
    return verb_pair(ID_BOND, &compose_monad, &compose_dyad, u, v, r, r, r);
}

Array* make_under(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    if (!is_verb(u) || !is_verb(v)) return fail_with(ERR_DOMAIN);
    const int32_t r = body_of(v)->mr;
    return verb_pair(ID_UNDER, &under_monad, &under_dyad, u, v, r, r, r);
}

Array* make_compose_infinite(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    if (!is_verb(u) || !is_verb(v)) return fail_with(ERR_DOMAIN);
    return verb_pair(ID_BOND_INFINITE, &compose_monad, &compose_dyad, u, v, I, I, I);
}

Array* make_atop(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    if (!is_verb(u)) return fail_with(ERR_DOMAIN);
    if (!is_verb(v)) return is_level_51a() && is_noun(v) ? make_verb_at_noun(u, v)
                                                         : fail_with(ERR_DOMAIN);
    // The dyad passes both arguments to v together, so v's own left and right ranks are kept,
    // where & would use its monadic rank.
    const FunctionBody* b = body_of(v);
    return verb_pair(ID_AT, &compose_monad, &atop_dyad, u, v, b->mr, b->lr, b->rr);
}

Array* make_atop_infinite(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    if (!is_verb(u) || !is_verb(v)) return fail_with(ERR_DOMAIN);
    return verb_pair(ID_AT_INFINITE, &compose_monad, &atop_dyad, u, v, I, I, I);
}

// Returns the operand itself, building nothing; a null in the discarded operand still makes the
// result null.
Array* left_operand_conj(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    return u;
}

Array* right_operand_conj(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    return v;
}

Array* make_with_inverse(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    if (!is_verb(u) || !is_verb(v)) return fail_with(ERR_DOMAIN);
    // The ranks come from u, the only operand the entries call.
    const FunctionBody* b = body_of(u);
    return verb_pair(ID_WITH_INVERSE, &with_inverse_monad, &with_inverse_dyad, u, v, b->mr, b->lr,
                     b->rr);
}

Array* make_error_fallback(Array* u, Array* v, Array*) {
    if (!u || !v) return nullptr;
    if (!is_verb(u) || !is_verb(v)) return fail_with(ERR_DOMAIN);
    // u is tried first, so its ranks set the cells, and v receives those same cells whatever its
    // own ranks are.
    const FunctionBody* b = body_of(u);
    return verb_pair(ID_FALLBACK, &error_fallback_monad, &error_fallback_dyad, u, v, b->mr, b->lr,
                     b->rr);
}
