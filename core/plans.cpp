// Sentence plans: the parser's walk over a line taken once, its steps replayed.
//
// The plan is made by running the parser's own rule search over the words' type bits, a name
// read standing for a noun (every noun bit fits the same rows). Only the monad, dyad, parentheses
// and assignment rows may fire, each verb a primitive of the table below; a name read must hold
// a slot of the local table, the assignment be local to a held name.
//
// A plan runs in one of three ways. By steps: the verbs called, with the parse's blocks. By
// atoms: where every value is an atom, a word, a name's value or a pair of those, the values
// are computed here and only the sentence's value is made (or written into the old value's
// block); the space counters are set from a record of a run by steps with the same key (the
// types, shapes and sharing of the values met, and the atoms that chose a path). In short: the
// run by atoms of the two commonest lines of a loop (a name given the atom of one dyad, a name
// given the item a number picks of two), without its general bookkeeping, where the key meets
// the record; elsewhere the run by atoms decides.
#include "core/plans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
#include "verbs/atomic.h"
#include "verbs/box.h"
#include "verbs/compare.h"
#include "verbs/from.h"
#include "verbs/misc.h"

namespace {

// The forms with a short run by atoms.
enum ShortForm : uint8_t { SHORT_NONE, SHORT_ATOM, SHORT_PICK };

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
    uint8_t atomic_id;   // the id atomic_dyad is called with, for the runs by atoms
};

constexpr PlannedVerb PLANNED_VERBS[] = {
    {nullptr, &plus, ARITHMETIC, '+'},       {nullptr, &minus, ARITHMETIC, '-'},
    {nullptr, &times, ARITHMETIC, '*'},      {nullptr, &less_than, ARITHMETIC, '<'},
    {nullptr, &greater_than, ARITHMETIC, '>'}, {nullptr, &equal, ARITHMETIC, 0},
    {nullptr, &link_dyad, LINK, 0},          {nullptr, &from_dyad, FROM, 0},
    {&open_monad, nullptr, OPEN, 0},
};

// The table's row of a primitive verb word used as a monad or a dyad, or null.
const PlannedVerb* planned_verb(const Array* w, bool dyad) {
    if (w->type != T_VERB) return nullptr;
    const FunctionBody* b = body_of(w);
    if (b->f || b->g || b->h) return nullptr;
    for (const PlannedVerb& p : PLANNED_VERBS) {
        if (dyad ? p.dyad && dyad_routine(b->dyad) == p.dyad
                 : p.monad && monad_routine(b->monad) == p.monad)
            return &p;
    }
    return nullptr;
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

// The most atoms an argument of a planned verb may have: a line of such values makes far less
// than the room a plan runs in (PLAN_ROOM), so that neither it nor a run taken back can meet a
// full workspace.
constexpr int32_t PLAN_ATOMS = 1024;
constexpr uint64_t PLAN_ROOM = uint64_t(1) << 20;

// Whether the verb of this kind takes these arguments without an error.
bool takes(uint8_t kind, const Array* x, const Array* y) {
    if (!(y->type & T_NOUN) || (x && !(x->type & T_NOUN))) return false;
    if (y->atom_count > PLAN_ATOMS || (x && x->atom_count > PLAN_ATOMS)) return false;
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

// A value of a run by atoms: an array that exists (a word or a name's value, a leaf), an atom
// computed here, the pair of boxes a link would make of two such, one box of the pair, or the
// copy of a pair's item that opening that box gives.
struct alignas(16) DirectValue {
    Array head;   // an atom's array header, its atom after it
    union {
        uint8_t b;
        int32_t i;
        double f;
    } atom;
    enum Kind : uint16_t { EXISTING, ATOM, PAIR, PICK, COPY } kind;
    // PAIR: the items' registers; PICK: the pair's and the item (0, 1). (Not byte types: a
    // store of bytes could alter anything, and the run would read its plan again each step.)
    uint16_t first, second;
    Array* a;   // EXISTING: the array; ATOM: the head
};

struct DirectRun {
    DirectValue values[PLAN_WORDS + PLAN_STEPS];
    uint64_t key[PLAN_STEPS];   // a word for each step; 0 for one that looks at nothing
    uint8_t result = 0;         // the register of the sentence's value
    bool same_key = false;      // the key is the record's
};

constexpr uint32_t LEAF_NOUNS = T_NOUN & ~T_POINTER_ATOMS;

bool is_scalar_atom(const DirectValue& v) {
    return v.kind <= DirectValue::ATOM && v.a->rank == 0 && v.a->atom_count == 1;
}

// A double atom and a double, integer or boolean atom under + -, as the one-atom path of the
// atomic dyads gives them (in doubles); false for a result that is not finite, which that path
// then decides.
inline bool floating_atoms(uint8_t id, const Array* x, const Array* y, AtomValue* z) {
    auto value = [](const Array* a, double* v) {
        switch (a->type) {
        case T_FLOATING: *v = atoms<double>(a)[0]; return true;
        case T_INTEGER: *v = atoms<int32_t>(a)[0]; return true;
        case T_BOOLEAN: *v = atoms<uint8_t>(a)[0]; return true;
        default: return false;
        }
    };
    double p, q;
    if ((id != '+' && id != '-') || !value(x, &p) || !value(y, &q)) return false;
    const double r = id == '+' ? p + q : p - q;
    if (!std::isfinite(r)) return false;
    z->type = T_FLOATING;
    z->f = r;
    return true;
}

// An integer atom and an integer or boolean atom under + - < >, as the one-atom path of the
// atomic dyads gives them (the boolean taken as an integer; an integer, or a boolean for a
// comparison), and the sums and differences of doubles; false for other atoms, other verbs and
// a sum or difference past the integers, which that path then decides.
inline bool integer_atoms(uint8_t id, const Array* x, const Array* y, AtomValue* z) {
    if (temp_index + 4 >= TEMP_BLOCK_SLOTS) return false;
    const uint32_t types = x->type | y->type;
    if (types != T_INTEGER && types != (T_INTEGER | T_BOOLEAN))
        return (types & T_FLOATING) && floating_atoms(id, x, y, z);
    const int32_t p = x->type == T_INTEGER ? atoms<int32_t>(x)[0] : atoms<uint8_t>(x)[0];
    const int32_t q = y->type == T_INTEGER ? atoms<int32_t>(y)[0] : atoms<uint8_t>(y)[0];
    int32_t r;
    switch (id) {
    case '+':
        if (__builtin_add_overflow(p, q, &r)) return false;
        break;
    case '-':
        if (__builtin_sub_overflow(p, q, &r)) return false;
        break;
    case '<': z->type = T_BOOLEAN; z->b = p < q; return true;
    case '>': z->type = T_BOOLEAN; z->b = p > q; return true;
    default: return false;
    }
    z->type = T_INTEGER;
    z->i = r;
    return true;
}

// Whether a name's value read may run by atoms: an array of leaves, of at most PLAN_ATOMS
// atoms and rank 65535.
inline bool held_leaves(const Array* v) {
    return v && (v->type & LEAF_NOUNS) && uint32_t(v->atom_count) <= PLAN_ATOMS &&
           uint32_t(v->rank) <= 0xffff;
}
// The key's word of such a value, with the hold that read the same array before (255 for none).
[[gnu::always_inline]] inline uint64_t hold_entry(const Array* v, uint32_t shared) {
    return uint64_t(uint32_t(v->atom_count)) << 32 | uint64_t(uint32_t(v->rank)) << 16 |
           uint64_t(__builtin_ctz(v->type)) << 8 | shared;
}
// The key's word of an atom computed, by its type.
inline uint64_t atom_entry(uint32_t type) { return uint64_t(__builtin_ctz(type)) + 1; }
// The key's word of an assignment: the old value's block size (-1 for no noun), whether the
// slot alone holds it, the hold that read it (255 for none) and whether it is the value
// assigned; one word of its own for a name without a value.
[[gnu::always_inline]] inline uint64_t assign_entry(const Array* old, uint32_t shared, bool same) {
    if (!old) return uint64_t(1) << 63;
    const int32_t bytes = (old->type & T_NOUN) ? int32_t(array_block_bytes(old)) : -1;
    return uint64_t(uint32_t(bytes)) << 32 | uint64_t(old->use_count == 1) << 16 |
           uint64_t(shared) << 8 | uint64_t(same);
}
// The last of the holds so far that read v (255 for none).
inline uint32_t hold_index(const Array* const* held, int32_t count, const Array* v) {
    uint32_t shared = 255;
    for (int32_t k = 0; k < count; ++k)
        if (held[k] == v) shared = uint32_t(k);
    return shared;
}

// The one-atom value of an arithmetic dyad on two atoms; false where no atom path applies.
inline bool arithmetic_atom(uint8_t id, const Array* x, const Array* y, AtomValue* r) {
    return integer_atoms(id, x, y, r) || atomic_scalar_atom(id, x, y, r);
}

// The values of a plan's steps by atoms, with the key of the run and whether it is the
// record's; false where a step is not one of them. Nothing is made or counted.
bool run_by_atoms(const Array* words, const SentencePlan& plan, DirectRun* run) {
    if (!plan.direct_form) return false;
    const Ref* w = atoms<Ref>(words);
    Array* const table = plan.table;
    const PlanStep* const steps = plan.steps;
    const uint64_t* recorded = plan.record.key;
    uint64_t differ = 0;
    int32_t hold_count = 0;
    const Array* held[PLAN_STEPS];
    auto value = [&](uint8_t reg) -> DirectValue* {
        DirectValue* v = &run->values[reg];
        if (reg < PLAN_WORDS) {
            v->kind = DirectValue::EXISTING;
            v->a = deref(w[reg]);
        }
        return v;
    };
    const int32_t n = plan.step_count;
    for (int32_t s = 0; s < n; ++s) {
        const PlanStep& p = steps[s];
        DirectValue& z = run->values[PLAN_WORDS + s];
        uint64_t entry = 0;
        switch (p.op) {
        case PLAN_HOLD: {
            Array* v = slot_value(table, p.slot);
            if (!held_leaves(v)) return false;
            entry = hold_entry(v, hold_index(held, hold_count, v));
            held[hold_count++] = v;
            z.kind = DirectValue::EXISTING;
            z.a = v;
            break;
        }
        case PLAN_DYAD:
        case PLAN_MONAD: {
            DirectValue* x = p.op == PLAN_DYAD ? value(p.x) : nullptr;
            DirectValue* y = value(p.y);
            auto leaf = [](const DirectValue* v) {
                return v->kind == DirectValue::ATOM ||
                       (v->kind == DirectValue::EXISTING && (v->a->type & LEAF_NOUNS));
            };
            if (p.kind == ARITHMETIC && x && p.atomic_id) {
                if (!is_scalar_atom(*x) || !is_scalar_atom(*y)) return false;
                AtomValue r;
                if (!arithmetic_atom(p.atomic_id, x->a, y->a, &r)) return false;
                z.head = {r.type, PERMANENT_USE_COUNT, 1, 0};
                if (r.type == T_BOOLEAN) z.atom.b = r.b;
                else if (r.type == T_INTEGER) z.atom.i = r.i;
                else z.atom.f = r.f;
                z.kind = DirectValue::ATOM;
                z.a = &z.head;
                entry = atom_entry(r.type);
            } else if (p.kind == LINK && x) {
                if (!leaf(x) || !leaf(y)) return false;
                z.kind = DirectValue::PAIR;
                z.first = uint16_t(x - run->values);
                z.second = uint16_t(y - run->values);
            } else if (p.kind == FROM && x) {
                if (y->kind != DirectValue::PAIR || !is_scalar_atom(*x)) return false;
                const Array* xa = x->a;
                if (!is_small_number(xa)) return false;
                int64_t i = xa->type == T_BOOLEAN ? atoms<uint8_t>(xa)[0] : atoms<int32_t>(xa)[0];
                if (i < 0) i += 2;
                if (i < 0 || i > 1) return false;
                z.kind = DirectValue::PICK;
                z.first = uint16_t(y - run->values);
                z.second = uint16_t(i);
                entry = uint64_t(i) + 1;
            } else if (p.kind == OPEN && !x) {
                if (y->kind != DirectValue::PICK) return false;
                const DirectValue& pair = run->values[y->first];
                z.kind = DirectValue::COPY;
                z.first = y->second ? pair.second : pair.first;
            } else {
                return false;
            }
            break;
        }
        case PLAN_ASSIGN: {
            const DirectValue* v = value(p.x);
            if (v->kind == DirectValue::PAIR || v->kind == DirectValue::PICK) return false;
            const Array* old = slot_value(table, p.slot);
            if (old && (old->type & T_POINTER_ATOMS)) return false;
            entry = assign_entry(old, hold_index(held, hold_count, old),
                                 v->kind == DirectValue::EXISTING && v->a == old);
            break;
        }
        default:
            return false;
        }
        run->key[s] = entry;
        differ |= entry ^ recorded[s];
    }
    const uint8_t r = plan.direct_result;
    const DirectValue* v = value(r);
    if (v->kind == DirectValue::PAIR || v->kind == DirectValue::PICK) return false;
    run->result = r;
    run->same_key = differ == 0;
    return true;
}

// The sentence's value made, with one entry and the use it stands for, as the parse keeps it.
Array* make_direct_value(const DirectRun& run, const Ref* words) {
    const uint8_t reg = run.result;
    if (reg < PLAN_WORDS) return hold_value(deref(words[reg]));
    const DirectValue& v = run.values[reg];
    const DirectValue* atom = &v;
    switch (v.kind) {
    case DirectValue::EXISTING:
        return hold_value(v.a);
    case DirectValue::COPY:
        if (v.first < PLAN_WORDS) return copy_array(deref(words[v.first]));
        atom = &run.values[v.first];
        if (atom->kind == DirectValue::EXISTING) return copy_array(atom->a);
        if (atom->kind != DirectValue::ATOM) return nullptr;
        [[fallthrough]];
    case DirectValue::ATOM: {
        Array* z = alloc_array(atom->head.type, 1, 0, nullptr);
        if (z) std::memcpy(atoms<char>(z), &atom->atom, atom->head.type == T_FLOATING ? 8 : 4);
        return z;
    }
    default:
        return nullptr;
    }
}

// Whether an atom of this type may be written into the block of a name's old value that the
// slot alone holds: a scalar of the same type, boolean, integer or double.
inline bool atom_fits(const Array* old, uint32_t type) {
    return old->type == type && old->rank == 0 && (type & (T_BOOLEAN | T_INTEGER | T_FLOATING));
}

// The atom written there: the counters, the stack's entry and the counts of making the atom,
// assigning it and freeing the old value.
template <class Atom>
inline Array* atom_in_place(Array* old, uint32_t type, const Atom& atom) {
    const int64_t bytes = array_block_bytes(old);
    count_made_block(bytes);
    old->use_count = 2;   // the slot's and the entry's
    temp_slots[temp_index++] = Ref(reinterpret_cast<char*>(old) - arena_base);
    if (type == T_FLOATING) atoms<double>(old)[0] = atom.f;
    else if (type == T_INTEGER) atoms<int32_t>(old)[0] = atom.i;
    else atoms<uint8_t>(old)[0] = atom.b;
    bytes_in_use -= bytes;
    ++owner_changes;
    return old;
}

// Whether the copy of an integer or double atom or list may be written into the block of a
// name's old value that the slot alone holds: one of its type and rank whose block takes a
// chunk of the same size. The two block sizes are set.
struct CopySizes {
    int64_t old_bytes, bytes;
};
inline bool copy_fits(const Array* old, const Array* from, CopySizes* sizes) {
    if (!(from->type & (T_INTEGER | T_FLOATING)) || from->rank > 1) return false;
    if (old == from || old->type != from->type || old->rank != from->rank) return false;
    const int64_t old_bytes = array_block_bytes(old), bytes = array_block_bytes(from);
    if (bytes != old_bytes &&
        !same_small_chunk(uint64_t(old_bytes), uint64_t(bytes), atoms_lead(old->rank)))
        return false;
    *sizes = {old_bytes, bytes};
    // The sanitizer build keeps the bytes behind a block poisoned: there a block only shrinks.
    return bytes <= old_bytes || arena_detail::FAST_PATHS;
}

// The copy written there: the counters, the stack's entry and the counts of making the copy,
// assigning it and freeing the old value.
[[gnu::always_inline]] inline Array* copy_in_place(Array* old, const Array* from,
                                                   CopySizes sizes) {
    count_made_block(sizes.bytes);
    old->use_count = 2;   // the slot's and the entry's
    temp_slots[temp_index++] = Ref(reinterpret_cast<char*>(old) - arena_base);
    const int32_t n = from->atom_count;
    if (n == 1 && from->type == T_INTEGER) atoms<int32_t>(old)[0] = atoms<int32_t>(from)[0];
    else std::memcpy(atoms<char>(old), atoms<char>(from), size_t(n) * valid_atom_size(from->type));
    old->atom_count = n;
    if (old->rank == 1) axes(old)[0] = axes(from)[0];
    bytes_in_use -= sizes.old_bytes;
    ++owner_changes;
    return old;
}

// The one assignment of an atom the run computed, or of the copy of an integer or double atom
// or list that opening a box gives, made in the block of the name's old value where nothing
// else holds that value, it has the same type and rank and the new value's block would take a
// chunk of its size: the counters, the stack's entries and the counts are those of making the
// value, assigning it and freeing the old one. Null, with nothing done, otherwise.
Array* assign_in_place(const DirectRun& run, const SentencePlan& plan, const Ref* words) {
    const uint8_t reg = run.result;
    const int32_t slot = plan.assigned_slot;
    if (reg < PLAN_WORDS || slot < 0 || temp_index >= TEMP_BLOCK_SLOTS) return nullptr;
    const DirectValue& v = run.values[reg];
    Array* old = slot_value(plan.table, slot);
    if (!old || old->use_count != 1) return nullptr;
    if (v.kind == DirectValue::ATOM)
        return atom_fits(old, v.head.type) ? atom_in_place(old, v.head.type, v.atom) : nullptr;
    if (v.kind != DirectValue::COPY) return nullptr;
    const Array* from;
    if (v.first < PLAN_WORDS)
        from = deref(words[v.first]);
    else if (run.values[v.first].kind == DirectValue::EXISTING)
        from = run.values[v.first].a;
    else
        return nullptr;
    CopySizes sizes;
    return copy_fits(old, from, &sizes) ? copy_in_place(old, from, sizes) : nullptr;
}

// Whether the array a run by steps gave is the value the run by atoms has.
bool same_as_direct(const DirectRun& run, const Array* z, const Ref* words) {
    const uint8_t reg = run.result;
    if (reg < PLAN_WORDS) return z == deref(words[reg]);
    const DirectValue* v = &run.values[reg];
    if (v->kind == DirectValue::EXISTING) return z == v->a;
    const Array* same;
    if (v->kind == DirectValue::COPY) {
        if (v->first < PLAN_WORDS) {
            same = deref(words[v->first]);
        } else {
            v = &run.values[v->first];
            same = v->kind == DirectValue::EXISTING ? v->a : &v->head;
        }
    } else {
        same = &v->head;
    }
    if (z->type != same->type || z->rank != same->rank || z->atom_count != same->atom_count)
        return false;
    for (int32_t i = 0; i < z->rank; ++i)
        if (axes(z)[i] != axes(same)[i]) return false;
    const int64_t bytes = int64_t(z->atom_count) * valid_atom_size(z->type);
    return std::memcmp(atoms<char>(z), atoms<char>(same), size_t(bytes)) == 0;
}

// Whether a plan is a line  name =. a op b  as run_atom_update takes it: names read (at most
// two), one arithmetic dyad on them or words, and the assignment of its atom.
bool atom_form(const SentencePlan& plan) {
    const int32_t n = plan.step_count, holds = n - 2;
    if (!plan.direct_form || holds < 0 || holds > 2) return false;
    const PlanStep &dyad = plan.steps[n - 2], &assign = plan.steps[n - 1];
    if (dyad.op != PLAN_DYAD || dyad.kind != ARITHMETIC || !dyad.atomic_id ||
        assign.op != PLAN_ASSIGN || plan.direct_result != PLAN_WORDS + n - 2 ||
        assign.x != PLAN_WORDS + n - 2)
        return false;
    for (int32_t h = 0; h < holds; ++h)
        if (plan.steps[h].op != PLAN_HOLD) return false;
    for (uint8_t reg : {dyad.x, dyad.y})
        if (reg >= PLAN_WORDS && reg - PLAN_WORDS >= holds) return false;
    return true;
}

// Whether a plan is a line  name =. > c { a ; b  as run_pick_update takes it: names read, one
// link of words or names read and at most one arithmetic dyad on such, then the index of the
// pair by a word, a name read or that dyad, the opening and the assignment of the item.
bool pick_form(const SentencePlan& plan) {
    const int32_t n = plan.step_count;
    if (!plan.direct_form || n < 4 || plan.assigned_slot < 0) return false;
    const PlanStep* st = plan.steps;
    const PlanStep &from = st[n - 3], &open = st[n - 2], &assign = st[n - 1];
    if (from.op != PLAN_DYAD || from.kind != FROM || open.op != PLAN_MONAD ||
        open.kind != OPEN || open.y != PLAN_WORDS + n - 3 || assign.op != PLAN_ASSIGN ||
        assign.x != PLAN_WORDS + n - 2 || plan.direct_result != PLAN_WORDS + n - 2)
        return false;
    // A word, or a name read before step s.
    auto held_or_word = [&](uint8_t reg, int32_t s) {
        return reg < PLAN_WORDS || (reg - PLAN_WORDS < s && st[reg - PLAN_WORDS].op == PLAN_HOLD);
    };
    int32_t link = -1, dyad = -1;
    for (int32_t s = 0; s < n - 3; ++s) {
        const PlanStep& p = st[s];
        if (p.op == PLAN_HOLD) continue;
        if (p.op != PLAN_DYAD || !held_or_word(p.x, s) || !held_or_word(p.y, s)) return false;
        if (p.kind == LINK && link < 0) link = s;
        else if (p.kind == ARITHMETIC && p.atomic_id && dyad < 0) dyad = s;
        else return false;
    }
    if (link < 0 || from.y != PLAN_WORDS + link) return false;
    return dyad >= 0 ? from.x == PLAN_WORDS + dyad : held_or_word(from.x, n - 3);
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
    plan->record.valid = false;
    plan->direct_failed = false;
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
                const PlannedVerb* pv = v ? planned_verb(v, dyad) : nullptr;
                if (!pv) return false;
                z = add({dyad ? PLAN_DYAD : PLAN_MONAD, uint8_t(pv->kind),
                         uint8_t(dyad ? regs[begin] : 0), regs[end], verb, pv->atomic_id, 0});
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
                z = add({PLAN_ASSIGN, 0, 0, regs[end], 0, 0, slot});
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
                const int32_t z = add({PLAN_HOLD, 0, 0, 0, 0, 0, slot});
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
    // The form a run by atoms takes: an assignment's value is only assigned again or is the
    // sentence's, and every assignment assigns the sentence's value.
    auto assignment = [&](uint8_t reg) {
        return reg >= PLAN_WORDS && plan->steps[reg - PLAN_WORDS].op == PLAN_ASSIGN;
    };
    bool direct = true;
    for (int32_t s = 0; s < plan->step_count; ++s) {
        PlanStep& p = plan->steps[s];
        if (p.op == PLAN_ASSIGN) {
            p.x = assignment(p.y) ? plan->steps[p.y - PLAN_WORDS].x : p.y;
        } else if (p.op != PLAN_HOLD && ((p.op == PLAN_DYAD && assignment(p.x)) || assignment(p.y))) {
            direct = false;
        }
    }
    const uint8_t r = assignment(plan->result) ? plan->steps[plan->result - PLAN_WORDS].x
                                               : plan->result;
    for (int32_t s = 0; s < plan->step_count; ++s)
        if (plan->steps[s].op == PLAN_ASSIGN && plan->steps[s].x != r) direct = false;
    plan->direct_form = direct;
    plan->direct_result = r;
    int32_t assignments = 0;
    for (int32_t s = 0; s < plan->step_count; ++s) {
        if (plan->steps[s].op != PLAN_ASSIGN) continue;
        ++assignments;
        plan->assigned_slot = plan->steps[s].slot;
    }
    if (assignments != 1) plan->assigned_slot = -1;
    plan->words_bytes = array_block_bytes(words);
    plan->short_form = atom_form(*plan) ? SHORT_ATOM : pick_form(*plan) ? SHORT_PICK : SHORT_NONE;
    return true;
}

namespace {

// The run by steps, once the names read are known to hold nouns.
Array* run_by_steps(const Array* words, const SentencePlan& plan, bool* ran) {
    Array* table = plan.table;
    const Ref* w = atoms<Ref>(words);
    Array* values[PLAN_WORDS + PLAN_STEPS];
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

// Whether the record was made from the stack's present index, with room for the value's entry.
inline bool record_here(const SpaceRecord& record) {
    return record.valid && record.temp_index == temp_index && temp_index < TEMP_BLOCK_SLOTS;
}

// The end of a run by atoms that met its record, begun with the counters at these values:
// the counters the record gives.
inline void finish_by_atoms(SentencePlan& plan, int64_t in_use, int64_t allocated, int64_t peak) {
    const SpaceRecord& record = plan.record;
    assignment_flag = plan.ends_assigned;
    bytes_allocated = allocated + record.allocated;
    bytes_peak = std::max(peak, in_use + record.peak_above);
    // The key holds everything the figures depend on; should it not, the plan stops running
    // by atoms.
    if (bytes_in_use != in_use + record.in_use) plan.direct_failed = true;
}

// The run by atoms of a line  name =. a op b  (a and b words or names read, op an arithmetic
// dyad), in short, where it meets its record and writes the atom in place; null with *ran
// false, and nothing done, where it would not (the whole run by atoms then decides).
Array* run_atom_update(const Array* words, SentencePlan& plan, bool* ran) {
    const SpaceRecord& record = plan.record;
    if (!record_here(record)) return nullptr;
    const PlanStep* const steps = plan.steps;
    const int32_t holds = plan.step_count - 2;
    const Array* held[2];
    uint64_t differ = 0;
    for (int32_t h = 0; h < holds; ++h) {
        const Array* v = slot_value(plan.table, steps[h].slot);
        if (!held_leaves(v)) return nullptr;
        differ |= hold_entry(v, hold_index(held, h, v)) ^ record.key[h];
        held[h] = v;
    }
    const Ref* w = atoms<Ref>(words);
    const PlanStep& dyad = steps[holds];
    const Array* x = dyad.x < PLAN_WORDS ? deref(w[dyad.x]) : held[dyad.x - PLAN_WORDS];
    const Array* y = dyad.y < PLAN_WORDS ? deref(w[dyad.y]) : held[dyad.y - PLAN_WORDS];
    if (x->rank != 0 || x->atom_count != 1 || y->rank != 0 || y->atom_count != 1) return nullptr;
    AtomValue r;
    if (!arithmetic_atom(dyad.atomic_id, x, y, &r)) return nullptr;
    differ |= atom_entry(r.type) ^ record.key[holds];
    Array* old = slot_value(plan.table, steps[holds + 1].slot);
    if (!old || old->use_count != 1 || !atom_fits(old, r.type)) return nullptr;
    differ |= assign_entry(old, hold_index(held, holds, old), false) ^ record.key[holds + 1];
    if (differ) return nullptr;
    const int64_t in_use = bytes_in_use, allocated = bytes_allocated, peak = bytes_peak;
    *ran = true;
    if (!enter_unmade_block(plan.words_bytes)) return nullptr;
    Array* z = atom_in_place(old, r.type, r);
    finish_by_atoms(plan, in_use, allocated, peak);
    return z;
}

// The run by atoms of a line  name =. > c { a ; b  (a and b words or names read, c one or an
// arithmetic dyad on two), in short, where it meets its record and writes the item picked into
// the old value's block; null with *ran false, and nothing done, where it would not.
Array* run_pick_update(const Array* words, SentencePlan& plan, bool* ran) {
    const SpaceRecord& record = plan.record;
    if (!record_here(record)) return nullptr;
    const Ref* w = atoms<Ref>(words);
    const PlanStep* const steps = plan.steps;
    const int32_t n = plan.step_count;
    const Array* value[PLAN_STEPS];   // the names' values read
    const Array* held[PLAN_STEPS];
    int32_t hold_count = 0;
    const Array* items[2] = {nullptr, nullptr};
    AtomValue atom{};
    uint64_t differ = 0;
    auto operand = [&](uint8_t reg) {
        return reg < PLAN_WORDS ? deref(w[reg]) : value[reg - PLAN_WORDS];
    };
    auto one_atom = [](const Array* a) { return a->rank == 0 && a->atom_count == 1; };
    for (int32_t s = 0; s < n - 3; ++s) {
        const PlanStep& p = steps[s];
        uint64_t entry = 0;
        if (p.op == PLAN_HOLD) {
            const Array* v = slot_value(plan.table, p.slot);
            if (!held_leaves(v)) return nullptr;
            entry = hold_entry(v, hold_index(held, hold_count, v));
            held[hold_count++] = v;
            value[s] = v;
        } else if (p.kind == LINK) {
            items[0] = operand(p.x);
            items[1] = operand(p.y);
            if (!(items[0]->type & LEAF_NOUNS) || !(items[1]->type & LEAF_NOUNS)) return nullptr;
        } else {
            const Array* x = operand(p.x);
            const Array* y = operand(p.y);
            if (!one_atom(x) || !one_atom(y) || !arithmetic_atom(p.atomic_id, x, y, &atom))
                return nullptr;
            entry = atom_entry(atom.type);
        }
        differ |= entry ^ record.key[s];
    }
    const PlanStep& from = steps[n - 3];
    int64_t i;
    if (from.x >= PLAN_WORDS && steps[from.x - PLAN_WORDS].op != PLAN_HOLD) {
        if (!(atom.type & (T_BOOLEAN | T_INTEGER))) return nullptr;
        i = atom.type == T_BOOLEAN ? atom.b : atom.i;
    } else {
        const Array* index = operand(from.x);
        if (!one_atom(index) || !is_small_number(index)) return nullptr;
        i = index->type == T_BOOLEAN ? atoms<uint8_t>(index)[0] : atoms<int32_t>(index)[0];
    }
    if (i < 0) i += 2;
    if (i < 0 || i > 1) return nullptr;
    differ |= (uint64_t(i) + 1) ^ record.key[n - 3];
    differ |= record.key[n - 2];
    Array* old = slot_value(plan.table, steps[n - 1].slot);
    if (!old || old->use_count != 1 || (old->type & T_POINTER_ATOMS)) return nullptr;
    differ |= assign_entry(old, hold_index(held, hold_count, old), false) ^ record.key[n - 1];
    const Array* picked = items[i];
    CopySizes sizes;
    if (differ || !copy_fits(old, picked, &sizes)) return nullptr;
    const int64_t in_use = bytes_in_use, allocated = bytes_allocated, peak = bytes_peak;
    *ran = true;
    if (!enter_unmade_block(plan.words_bytes)) return nullptr;
    Array* z = copy_in_place(old, picked, sizes);
    finish_by_atoms(plan, in_use, allocated, peak);
    return z;
}

}  // namespace

Array* run_sentence_plan(const Array* words, SentencePlan& plan, bool* ran) {
    *ran = false;
    Array* table = plan.table;
    if (local_table != table || stop_list || session_manager_active ||
        break_count.load(std::memory_order_relaxed) != 0 || error_number ||
        arena_limit() - arena_extent() < PLAN_ROOM)
        return nullptr;
    if (plan.short_form && !plan.direct_failed) {
        Array* z = plan.short_form == SHORT_ATOM ? run_atom_update(words, plan, ran)
                                                 : run_pick_update(words, plan, ran);
        if (*ran) return z;
    }
    DirectRun run;
    if (plan.direct_failed || !run_by_atoms(words, plan, &run)) {
        // The names read hold nouns, as the plan took them.
        for (int32_t s = 0; s < plan.step_count; ++s) {
            const PlanStep& p = plan.steps[s];
            if (p.op != PLAN_HOLD) continue;
            Array* v = slot_value(table, p.slot);
            if (!v || !(v->type & T_NOUN)) return nullptr;
        }
        return run_by_steps(words, plan, ran);
    }
    SpaceRecord& record = plan.record;
    const int64_t in_use = bytes_in_use, allocated = bytes_allocated, peak = bytes_peak;
    const Ref* w = atoms<Ref>(words);
    if (run.same_key && record.valid && record.temp_index == temp_index) {
        *ran = true;
        if (!enter_unmade_block(plan.words_bytes)) return nullptr;
        Array* z = assign_in_place(run, plan, w);
        if (!z) {
            z = make_direct_value(run, w);
            if (!z) return nullptr;
            for (int32_t s = 0; s < plan.step_count; ++s)
                if (plan.steps[s].op == PLAN_ASSIGN &&
                    !store_in_held_slot(table, plan.steps[s].slot, z))
                    return nullptr;
        }
        finish_by_atoms(plan, in_use, allocated, peak);
        return z;
    }
    // The array a copy is made of may be a name's value that the steps assign and free: the
    // comparison below reads a copy of it taken now.
    alignas(16) char kept[16 + 4 * 8 + 8 * PLAN_ATOMS];
    if (run.values[run.result].kind == DirectValue::COPY && run.result >= PLAN_WORDS &&
        run.values[run.result].first >= PLAN_WORDS) {
        DirectValue& from = run.values[run.values[run.result].first];
        if (from.kind == DirectValue::EXISTING) {
            const int64_t bytes = array_block_bytes(from.a);
            if (uint64_t(bytes) + 12 > sizeof kept || from.a->rank > 8) {
                plan.direct_failed = true;
                return run_by_steps(words, plan, ran);
            }
            // The same alignment of the atoms as the block's.
            Array* copy = reinterpret_cast<Array*>(
                kept + arena_detail::pad_for(atoms_lead(from.a->rank)));
            std::memcpy(copy, from.a, size_t(bytes));
            from.a = copy;
        }
    }
    // By steps, with the figures recorded for the next run with this key.
    const int32_t index = temp_index;
    const uint32_t pushed = temp_blocks_pushed;
    bytes_peak = in_use;
    Array* z = run_by_steps(words, plan, ran);
    const int64_t above = bytes_peak - in_use;
    if (peak > bytes_peak) bytes_peak = peak;
    if (!z || !*ran || error_number) return z;
    if (!same_as_direct(run, z, w)) {
        plan.direct_failed = true;
        return z;
    }
    record.valid = temp_blocks_pushed == pushed;
    record.temp_index = index;
    record.allocated = bytes_allocated - allocated;
    record.peak_above = above;
    record.in_use = bytes_in_use - in_use;
    std::memcpy(record.key, run.key, sizeof(uint64_t) * size_t(plan.step_count));
    return z;
}
