// Sentence plans: the parser's walk over a line taken once, its steps replayed.
//
// The plan is made by running the parser's own rule search over the words' type bits, a name
// read standing for a noun (every noun bit fits the same rows). Only the monad, dyad, parentheses
// and assignment rows may fire, each verb a primitive of the table below; a name read must hold
// a slot of the local table, the assignment be local to a held name.
#include "core/plans.h"

#include <cmath>

#include "core/arrays.h"
#include "core/debug.h"
#include "core/errors.h"
#include "core/execstack.h"
#include "core/functions.h"
#include "core/lineio.h"
#include "core/names.h"
#include "core/parser.h"
#include "core/tempstack.h"
#include "verbs/arith.h"
#include "verbs/box.h"
#include "verbs/compare.h"
#include "verbs/from.h"
#include "verbs/misc.h"

namespace {

// Order: the kinds of arguments a planned verb takes without an error.
enum PlanVerb : uint8_t {
    ARITHMETIC,   // integers or booleans (a scalar against anything, or of one shape), finite
                  // floating scalars
    LINK,         // any nouns, a boxed right argument a list or scalar
    FROM,         // an integer or boolean scalar index within the items of a list
    OPEN,         // a scalar box, or an array of no boxes
};

struct PlannedVerb {
    MonadRoutine monad;
    DyadRoutine dyad;
    PlanVerb kind;
};

constexpr PlannedVerb PLANNED_VERBS[] = {
    {nullptr, &plus, ARITHMETIC},       {nullptr, &minus, ARITHMETIC},
    {nullptr, &times, ARITHMETIC},      {nullptr, &less_than, ARITHMETIC},
    {nullptr, &greater_than, ARITHMETIC}, {nullptr, &equal, ARITHMETIC},
    {nullptr, &link_dyad, LINK},        {nullptr, &from_dyad, FROM},
    {&open_monad, nullptr, OPEN},
};

// The kind of a primitive verb word used as a monad or a dyad, or -1.
int32_t planned_kind(const Array* w, bool dyad) {
    if (w->type != T_VERB) return -1;
    const FunctionBody* b = body_of(w);
    if (b->f || b->g || b->h) return -1;
    for (const PlannedVerb& p : PLANNED_VERBS) {
        if (dyad ? p.dyad && dyad_routine(b->dyad) == p.dyad
                 : p.monad && monad_routine(b->monad) == p.monad)
            return p.kind;
    }
    return -1;
}

inline uint8_t type_bit(uint32_t type) { return uint8_t(__builtin_ctz(type | 0x10000) & 15); }
constexpr uint8_t NOUN_BIT = 2;    // integer: a value read or computed stands as this noun
constexpr uint8_t NAME_BIT = 10;
constexpr uint8_t ASSIGN_BIT = 13;
constexpr uint8_t MARK_BIT = 14;

bool is_small_number(const Array* a) { return (a->type & (T_BOOLEAN | T_INTEGER)) != 0; }

// A floating scalar neither infinite nor NaN: no sum, difference, product or comparison of
// two such, or of one and an integer, fails.
bool is_finite_scalar(const Array* a) {
    return a->type == T_FLOATING && a->rank == 0 && std::isfinite(atoms<double>(a)[0]);
}

bool same_shape(const Array* x, const Array* y) {
    if (x->rank != y->rank) return false;
    for (int32_t i = 0; i < x->rank; ++i)
        if (axes(x)[i] != axes(y)[i]) return false;
    return true;
}

// Whether the verb of this kind takes these arguments without an error.
bool takes(uint8_t kind, const Array* x, const Array* y) {
    if (!(y->type & T_NOUN) || (x && !(x->type & T_NOUN))) return false;
    switch (kind) {
    case ARITHMETIC:
        if (is_finite_scalar(x) || is_finite_scalar(y))
            return (is_small_number(x) || is_finite_scalar(x)) &&
                   (is_small_number(y) || is_finite_scalar(y));
        return is_small_number(x) && is_small_number(y) &&
               (x->rank == 0 || y->rank == 0 || same_shape(x, y));
    case LINK:
        return !(y->type & (T_BOXED | T_FILLBOX)) || y->rank <= 1;
    case FROM: {
        if (!is_small_number(x) || x->rank != 0 || y->rank == 0) return false;
        const int64_t i = x->type == T_BOOLEAN ? atoms<uint8_t>(x)[0] : atoms<int32_t>(x)[0];
        const int64_t n = axes(y)[0];
        return i >= -n && i < n;
    }
    case OPEN:
        return !(y->type & (T_BOXED | T_FILLBOX)) || (y->type == T_BOXED && y->rank == 0);
    default:
        return false;
    }
}

}  // namespace

bool make_sentence_plan(const Array* words, SentencePlan* plan) {
    const int32_t m = words->atom_count;
    Array* table = local_table;
    if (!table || m < 4 || m - 4 > PLAN_WORDS || m > COPY_SLOTS) return false;
    // Every row treats the noun bits alike, so one stands for all.
    for (const ParseRule& r : parse_table)
        for (uint32_t mask : r.mask)
            if ((mask & T_NOUN) != 0 && (mask & T_NOUN) != T_NOUN) return false;
    const Ref* w = atoms<Ref>(words);
    for (int32_t i = m - 4; i < m; ++i)
        if (deref(w[i])->type != T_MARK) return false;
    uint8_t bits[PLAN_WORDS + 4], regs[PLAN_WORDS + 4];
    for (int32_t i = m - 4; i < m; ++i) {
        bits[i] = MARK_BIT;
        regs[i] = uint8_t(i < PLAN_WORDS ? i : 0);   // marks are never read
    }
    plan->table = table;
    plan->step_count = 0;
    plan->ends_assigned = false;
    auto add = [&](PlanStep s) {
        if (plan->step_count == PLAN_STEPS) return -1;
        plan->steps[plan->step_count] = s;
        return PLAN_WORDS + plan->step_count++;
    };
    auto word_at = [&](uint8_t reg) -> const Array* {
        return reg < PLAN_WORDS ? deref(w[reg]) : nullptr;
    };
    int32_t b = m - 4, c = m - 4;
    for (;;) {
        const uint32_t types[4] = {1u << bits[b], 1u << bits[b + 1], 1u << bits[b + 2],
                                   1u << bits[b + 3]};
        const ParseRule* r = parse_rule_for(types);
        if (r) {
            const int32_t begin = b + r->begin, end = b + r->end;
            int32_t z;
            uint8_t z_bit = NOUN_BIT;
            if (r->exec_action == &rule_dyad || r->exec_action == &rule_monad) {
                const bool dyad = r->exec_action == &rule_dyad;
                const uint8_t verb = regs[dyad ? end - 1 : begin];
                const Array* v = word_at(verb);
                const int32_t kind = v ? planned_kind(v, dyad) : -1;
                if (kind < 0) return false;
                z = add({dyad ? PLAN_DYAD : PLAN_MONAD, uint8_t(kind),
                         uint8_t(dyad ? regs[begin] : 0), regs[end], verb, 0});
            } else if (r->exec_action == &rule_parens) {
                z = regs[end - 1];
                z_bit = bits[end - 1];
            } else if (r->exec_action == &rule_assign) {
                const Array* target = word_at(regs[begin]);
                const Array* assign = word_at(regs[begin + 1]);
                if (!target || target->type != T_NAME || !assign || atoms<int32_t>(assign)[0] != 1)
                    return false;
                const NameText t = name_text(target);
                NameText base, space;
                if (t.s[t.n - 1] == ':' || split_qualified_text(t, &base, &space)) return false;
                const int32_t slot = held_slot(t, table);
                if (slot < 0) return false;
                z = add({PLAN_ASSIGN, 0, 0, regs[end], 0, slot});
                z_bit = bits[end];
            } else {
                return false;
            }
            if (z < 0) return false;
            plan->ends_assigned = r->exec_action == &rule_assign;
            regs[end] = uint8_t(z);
            bits[end] = z_bit;
            for (int32_t i = r->begin - 1; i >= 0; --i) {
                regs[end - r->begin + i] = regs[b + i];
                bits[end - r->begin + i] = bits[b + i];
            }
            b = end - r->begin;
        } else if (c > 0) {
            --c;
            --b;
            const Array* word = deref(w[c]);
            if (word->type == T_NAME && bits[b + 1] != ASSIGN_BIT) {
                const NameText t = name_text(word);
                NameText base, space;
                if (split_qualified_text(t, &base, &space)) return false;
                const int32_t slot = held_slot(t, table);
                if (slot < 0) return false;
                const int32_t z = add({PLAN_HOLD, 0, 0, 0, 0, slot});
                if (z < 0) return false;
                regs[b] = uint8_t(z);
                bits[b] = NOUN_BIT;
            } else {
                regs[b] = uint8_t(c);
                bits[b] = type_bit(word->type);
            }
        } else {
            break;
        }
    }
    if (!((1u << bits[b + 1]) & (T_CAVN | T_MARK)) || bits[b + 2] != MARK_BIT) return false;
    plan->result = regs[b + 1];
    return true;
}

Array* run_sentence_plan(const Array* words, const SentencePlan& plan, bool* ran) {
    *ran = false;
    Array* table = plan.table;
    if (local_table != table || stop_list || session_manager_active ||
        break_count.load(std::memory_order_relaxed) != 0 || error_number ||
        arena_limit() - arena_extent() < (uint64_t(1) << 20))
        return nullptr;
    const Ref* w = atoms<Ref>(words);
    Array* values[PLAN_WORDS + PLAN_STEPS];
    // The names read hold nouns, as the plan took them.
    for (int32_t s = 0; s < plan.step_count; ++s) {
        const PlanStep& p = plan.steps[s];
        if (p.op != PLAN_HOLD) continue;
        Array* v = slot_value(table, p.slot);
        if (!v || !(v->type & T_NOUN)) return nullptr;
    }
    auto value = [&](uint8_t reg) { return reg < PLAN_WORDS ? deref(w[reg]) : values[reg]; };
    const SpaceCheckpoint checkpoint = space_checkpoint();
    const int32_t start = temp_position();
    *ran = true;
    // The copy of the words, then the sentence frame, as the parse counts and enters them.
    if (!enter_unmade_block(array_block_bytes(words))) return nullptr;
    assignment_flag = false;
    const TempMark mark;
    if (!enter_unmade_block(block_bytes(T_INTEGER, 2 * int64_t(words->atom_count) + 6, 1)))
        return nullptr;
    for (int32_t s = 0; s < plan.step_count; ++s) {
        const PlanStep& p = plan.steps[s];
        Array* z;
        switch (p.op) {
        case PLAN_HOLD:
            z = hold_value(slot_value(table, p.slot));
            if (!z) return nullptr;
            break;
        case PLAN_MONAD:
        case PLAN_DYAD: {
            Array* x = p.op == PLAN_DYAD ? value(p.x) : nullptr;
            Array* y = value(p.y);
            if (!takes(p.kind, x, y)) {
                // Outside the plan: taken back as if never begun, and parsed.
                free_temps_to(start);
                forget_space_since(checkpoint);
                *ran = false;
                return nullptr;
            }
            Array* v = value(p.verb);
            z = x ? call_dyad(x, y, v) : call_monad(y, v);
            if (!z) {
                suspend_on_error();
                return nullptr;
            }
            break;
        }
        case PLAN_ASSIGN:
            z = value(p.y);
            if (!store_in_held_slot(table, p.slot, z)) return nullptr;
            break;
        default:
            return nullptr;
        }
        values[PLAN_WORDS + s] = z;
    }
    assignment_flag = plan.ends_assigned;
    return mark.keep(value(plan.result));
}
