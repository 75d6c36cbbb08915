// The power conjunction.
//
// Invariant: u^:n keeps u in f, the right operand in g and the counts in h (integers, infinities
// clamped to 2147483647 and -2147483647); the counts are checked when the verb is built. u is
// applied at most as many times as the largest count needs, however many counts there are, and
// u^:_ stops at the first step that leaves the value unchanged (tolerant match).
//
// Memory: a loop frees everything but the values it has handed to a count and its current value
// after every step, so a loop of any length holds only those; the break key is polled at every
// step, also when u makes nothing new (a verb that gives back permanent booleans).
//
// The older level: u^:v loops while v says so, x u^:n y runs the sequence x, y, x u y, ... and
// u^:_1 derives the inverse at every call; a boxed right operand is refused.
#include "operators/power.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "edition16/level51.h"
#include "operators/compose.h"
#include "operators/inverse.h"
#include "operators/verblists.h"
#include "verbs/box.h"
#include "verbs/match.h"

namespace {

constexpr int32_t I = INFINITE_RANK;
constexpr int32_t MOST_COUNTS = 2147483647;

Array* operand_f(Array* self) { return deref(body_of(self)->f); }
Array* operand_g(Array* self) { return deref(body_of(self)->g); }
Array* counts_of(Array* self) { return deref(body_of(self)->h); }

// n as counts: integers, with _ and __ clamped to the largest count and its negative; a value
// that is not integral, or a finite one past 32 bits, is "domain error".
Array* counts_from(Array* n) {
    if (!(n->type & (T_BOOLEAN | T_NUMERIC)) && !is_empty(n)) return fail_with(ERR_DOMAIN);
    if (n->type == T_COMPLEX && !(n = convert_or_fail(T_FLOATING, n))) return nullptr;
    if (n->type == T_FLOATING) {
        const double* d = atoms<double>(n);
        for (int32_t i = 0; i < n->atom_count; ++i)
            if (std::isfinite(d[i]) && std::fabs(d[i]) > MOST_COUNTS + 0.5)
                return fail_with(ERR_DOMAIN);
    }
    Array* k = to_integer_clamped(MOST_COUNTS, n);
    if (!k || k->type == T_INTEGER) return k;
    return to_integer(k);   // booleans, and empty arrays of other types
}

// The results of a run, one per count, in the shape of the counts.
struct Results {
    std::vector<Array*> values;
    int32_t base;   // the loop frees everything above this; served values stand below it

    explicit Results(int32_t n) : values(size_t(n), nullptr), base(temp_position()) {}

    // Hands v to count slot i; v then outlives the loop's freeing.
    void serve(int32_t i, Array* v) { values[size_t(i)] = v; }
    // After a step: v (the current value) is kept and everything else the step made is freed;
    // a value just served is kept below the loop's base for good.
    Array* settle(Array* v, bool served) {
        v = keep_result(v, base);
        if (served) base = temp_position();
        return v;
    }

    Array* open(Array* shape_of) {
        Array* boxes = alloc_array(T_BOXED, int64_t(values.size()), shape_of->rank,
                                   axes(shape_of));
        if (!boxes) return nullptr;
        for (size_t i = 0; i < values.size(); ++i) set_box_item(boxes, int64_t(i), values[i]);
        return open_box(boxes);
    }
};

// The positions of the counts, in ascending order of the counts (ties in position order).
std::vector<int32_t> graded(const Array* counts) {
    const int32_t* c = atoms<int32_t>(counts);
    std::vector<int32_t> order(size_t(counts->atom_count));
    for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
    std::stable_sort(order.begin(), order.end(), [c](int32_t a, int32_t b) { return c[a] < c[b]; });
    return order;
}

// Applies v to y again and again, serving the counts order[from .. to) (all of one sign, in the
// order they are met: ascending for the positive ones, descending for the negative ones), with
// step +1 or -1. A null ends the run with null.
bool run_counts(Array* y, Array* v, const int32_t* c, const std::vector<int32_t>& order,
                int64_t from, int64_t to, int32_t step, Results& results) {
    int64_t p = from;
    for (; p != to && c[order[size_t(p)]] == 0; p += step) results.serve(order[size_t(p)], y);
    Array* cur = y;
    for (int64_t k = step; p != to; k += step) {
        if (!poll_break()) return false;
        Array* next = call_monad(cur, v);
        if (!next) return false;
        bool served = false;
        if (arrays_match(next, cur)) {
            for (; p != to; p += step) results.serve(order[size_t(p)], next);
            return true;
        }
        for (; p != to && c[order[size_t(p)]] == k; p += step) {
            results.serve(order[size_t(p)], next);
            served = true;
        }
        cur = results.settle(next, served);
        if (!cur) return false;
    }
    return true;
}

// u^:n y for the counts in h.
Array* apply_counts(Array* y, Array* u, Array* counts, Array* shape_of) {
    const TempMark mark;
    const int32_t n = counts->atom_count;
    const int32_t* c = atoms<int32_t>(counts);
    const std::vector<int32_t> order = graded(counts);
    int64_t first = 0;   // the first non-negative count in grade order
    while (first < n && c[order[size_t(first)]] < 0) ++first;
    Results results(n);
    if (!run_counts(y, u, c, order, first, n, 1, results)) return nullptr;
    if (first > 0) {
        Array* inverse = inverse_of(u);
        if (!inverse) return nullptr;
        results.base = temp_position();
        if (!run_counts(y, inverse, c, order, first - 1, -1, -1, results)) return nullptr;
    }
    return mark.keep(results.open(shape_of));
}

// The older level's x u^:n y: count k takes term k of x, y, x u y, y u (x u y), ...
Array* apply_counts_sequence(Array* x, Array* y, Array* u, Array* counts, Array* shape_of) {
    const TempMark mark;
    const int32_t n = counts->atom_count;
    const int32_t* c = atoms<int32_t>(counts);
    for (int32_t i = 0; i < n; ++i)
        if (c[i] < 0) return fail_with(ERR_DOMAIN);
    const std::vector<int32_t> order = graded(counts);
    Results results(n);
    Array* terms[3] = {nullptr, x, y};   // terms k-3, k-2, k-1
    int64_t p = 0;
    for (; p < n && c[order[size_t(p)]] <= 1; ++p)
        results.serve(order[size_t(p)], c[order[size_t(p)]] == 0 ? x : y);
    for (int64_t k = 2; p < n; ++k) {
        if (!poll_break()) return nullptr;
        Array* next = call_dyad(terms[1], terms[2], u);
        if (!next) return nullptr;
        if (terms[0] && arrays_match(next, terms[1]) && arrays_match(terms[2], terms[0])) {
            // From here on the terms repeat with period two.
            for (; p < n; ++p) {
                const bool same_parity = (c[order[size_t(p)]] - k) % 2 == 0;
                results.serve(order[size_t(p)], same_parity ? next : terms[2]);
            }
            break;
        }
        bool served = false;
        for (; p < n && c[order[size_t(p)]] == k; ++p) {
            results.serve(order[size_t(p)], next);
            served = true;
        }
        terms[0] = terms[1];
        terms[1] = terms[2];
        terms[2] = next;
        keep_three_results(terms[0], terms[1], terms[2], results.base);
        if (error_number) return nullptr;
        if (served) results.base = temp_position();
    }
    return mark.keep(results.open(shape_of));
}

// The older level's u^:v y: while a step changes the value, apply u (v gives 1) or u^:(v e).
Array* loop_while(Array* y, Array* u, Array* v) {
    const TempMark mark;
    Array* cur = y;
    for (;;) {
        if (!poll_break()) return nullptr;
        Array* c = call_monad(cur, v);
        if (!c) return nullptr;
        Array* next;
        if (c->rank == 0 && (c->type & (T_BOOLEAN | T_INTEGER)) && integer_scalar_value(c) == 1)
            next = call_monad(cur, u);
        else
            next = call_monad(cur, make_power(u, c));
        if (!next) return nullptr;
        if (arrays_match(next, cur)) return mark.keep(next);
        cur = keep_result(next, mark.at);
        if (!cur) return nullptr;
    }
}

Array* power_function(MonadRoutine monad, DyadRoutine dyad, Array* u, Array* n, Array* h) {
    return make_function(ID_POWER, T_VERB, monad, dyad, u, n, h, 0, I, I, I);
}

}  // namespace

Array* power_counts_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    return apply_counts(y, operand_f(self), counts_of(self), operand_g(self));
}

Array* power_counts_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    if (is_level_51a())
        return apply_counts_sequence(x, y, operand_f(self), counts_of(self), operand_g(self));
    const TempMark mark;
    Array* bonded = make_bond_or_compose(x, operand_f(self));
    if (!bonded) return nullptr;
    return mark.keep(apply_counts(y, bonded, counts_of(self), operand_g(self)));
}

Array* power_verb_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    if (is_level_51a()) return loop_while(y, operand_f(self), operand_g(self));
    const TempMark mark;
    Array* counts = call_monad(y, operand_g(self));
    return mark.keep(call_monad(y, make_power(operand_f(self), counts)));
}

Array* power_verb_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* u = make_bond_or_compose(x, operand_f(self));
    if (is_level_51a()) {
        Array* v = make_bond_or_compose(x, operand_g(self));
        return u && v ? mark.keep(loop_while(y, u, v)) : nullptr;
    }
    Array* counts = call_dyad(x, y, operand_g(self));
    return mark.keep(call_monad(y, make_power(u, counts)));
}

Array* power_inverse_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    return mark.keep(call_monad(y, inverse_of(operand_f(self))));
}

Array* make_power(Array* u, Array* n, Array*) {
    if (!u || !n) return nullptr;
    if (u->type != T_VERB) return fail_with(ERR_DOMAIN);
    if (n->type == T_VERB) return power_function(&power_verb_monad, &power_verb_dyad, u, n, nullptr);
    if (!is_noun(n)) return fail_with(ERR_DOMAIN);
    const bool older = is_level_51a();
    if (n->type == T_BOXED) return older ? fail_with(ERR_DOMAIN) : make_conj_with_verb_list(u, n, ID_POWER);
    const TempMark mark;
    Array* counts = counts_from(n);
    if (!counts) return nullptr;
    if (n->rank == 0 && atoms<int32_t>(counts)[0] == -1) {
        if (!older && is_name_free(u)) return mark.keep(inverse_of(u));
        return mark.keep(power_function(&power_inverse_monad, nullptr, u, n, nullptr));
    }
    return mark.keep(power_function(&power_counts_monad, &power_counts_dyad, u, n, counts));
}
