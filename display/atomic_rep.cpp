// Atomic and boxed representations, and the rebuilding of atomic representations.
//
// Invariant: both walks go operand by operand through the function body (f, g, and h for forks
// and modifier triples) and keep only their result; the rebuilding applies the same builders a
// typed sentence would, so every check of those builders holds for rebuilt entities too.
//
// Special cases: a named reference shows its name (or, when the text holds a primitive's id, that
// primitive's spelling); an operand marked as a verb list is a boxed noun to the atomic walk and
// a list of its verbs, rebuilt and shown one by one, to the boxed walk.
#include "display/atomic_rep.h"

#include "core/arrays.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/names.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "core/words.h"
#include "verbs/box.h"

namespace {

// Shared by the atomic walk, the boxed walk and the rebuilding, which may call one another;
// rep_walk_level alone changes it, so the limit covers their combined depth.
int32_t rep_nesting = 0;

bool is_train_of_two(uint8_t id) {
    return id == ID_HOOK || id == ID_BONDED || id == ID_MODIFIER_PAIR;
}
bool is_train_of_three(uint8_t id) { return id == ID_FORK || id == ID_MODIFIER_TRIPLE; }

// A null item makes the whole list null. The walks rely on this: they build all operands first,
// and a failure in one of them travels up through here.
Array* list_of(int32_t n, Array* const* items) {
    Array* z = alloc_array(T_BOXED, n, 1, nullptr);
    if (!z) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        if (!items[i]) return nullptr;
        set_box_item(z, i, items[i]);
    }
    return z;
}

Array* pair_of(Array* a, Array* b) {
    Array* items[2] = {a, b};
    return list_of(2, items);
}

// For "+/" the result is ("/" ; a one-box list holding "+"). Named references are tested before
// entity_operands, which would otherwise take the name's text in f for an operand.
Array* atomic_parts_of(Array* v) {
    if (is_noun(v)) return pair_of(spell_id('0'), v);
    if (!(v->type & T_FUNCTION)) return fail_with(ERR_DOMAIN);
    if (is_named_reference(v)) {
        // The name is wrapped as a noun, so a reference to abc becomes ("~" ; a one-box list
        // holding ("0" ; "abc")).
        Array* inner = pair_of(spell_id('0'), named_reference_shown(v));
        return pair_of(spell_id('~'), list_of(1, &inner));
    }
    Array* parts[3];
    uint32_t verb_list[3];
    const int32_t k = entity_operands(v, parts, verb_list);
    if (k == 0) return spell_id(body_of(v)->id);
    Array* reps[3];
    for (int32_t i = 0; i < k; ++i) reps[i] = atomic_rep_parts(parts[i]);
    return pair_of(spell_id(body_of(v)->id), list_of(k, reps));
}

// Verb lists hold atomic representations, so each item is rebuilt before it is shown. A failed
// rebuild passes through as null.
Array* shown_verb(Array* atomic) { return boxed_rep_parts(from_atomic_rep(atomic)); }

Array* boxed_operand(Array* part, uint32_t verb_list) {
    return verb_list ? map_boxes(part, shown_verb) : boxed_rep_parts(part);
}

Array* boxed_parts_of(Array* v) {
    if (v->type & (T_NOUN | T_NAME)) return v;
    if (!(v->type & T_FUNCTION)) return fail_with(ERR_DOMAIN);
    if (is_named_reference(v)) return named_reference_shown(v);
    Array* parts[3];
    uint32_t verb_list[3];
    const int32_t k = entity_operands(v, parts, verb_list);
    const uint8_t id = body_of(v)->id;
    if (k == 0) return spell_id(id);
    Array* reps[3];
    for (int32_t i = 0; i < k; ++i) reps[i] = boxed_operand(parts[i], verb_list[i]);
    if (is_train_of_two(id) || is_train_of_three(id)) return list_of(k, reps);
    // One operand gives (f ; spelling), two give (f ; spelling ; g): "+/" shows as "+" then "/".
    // With one operand the count is 2, so the null third slot is not read.
    Array* shown[3] = {reps[0], spell_id(id), k > 1 ? reps[1] : nullptr};
    return list_of(k + 1, shown);
}

Array* boxed_scalar(Array* item) {
    Array* z = alloc_array(T_BOXED, 1, 0, nullptr);
    if (z) set_box_item(z, 0, item);
    return z;
}

// A primitive and, when it is a modifier, the operands it is applied to.
Array* rebuild_primitive(uint8_t id, Array* y) {
    Array* p = primitive_by_id(id);
    if (!p) return nullptr;
    if (!(p->type & (T_NOUN | T_FUNCTION))) return fail_with(ERR_DOMAIN);
    // A bare literal spelling stands for the primitive alone, without operands.
    if (y->type != T_BOXED) return p;
    Array* parts = box_item(y, 1);
    if (parts->rank > 1) return fail_with(ERR_RANK);
    // Tested before the type, so an empty list of any type means no operands.
    if (parts->atom_count == 0) return p;
    if (parts->type != T_BOXED) return fail_with(ERR_DOMAIN);
    // Verbs and nouns take 0 operands. As empty parts have already returned, any parts given to
    // them end in "length error".
    const int32_t wanted = p->type == T_ADVERB ? 1 : p->type == T_CONJUNCTION ? 2 : 0;
    if (parts->atom_count != wanted) return fail_with(ERR_LENGTH);
    Array* u = from_atomic_rep_operand(box_item(parts, 0));
    if (wanted == 1) return call_monad(u, p);
    Array* w = from_atomic_rep_operand(box_item(parts, 1));
    return call_dyad(u, w, p);
}

// A train of the digit's kind from its rebuilt parts; "0" is a noun.
Array* rebuild_train(uint8_t digit, Array* y) {
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    if (digit == '0') return box_item(y, 1);
    // Rejects '1', '7' to '9' and also '_', which rebuild sends here and whose code 95 lies above
    // '6'.
    if (digit < '2' || digit > '6') return fail_with(ERR_DOMAIN);
    Array* parts = box_item(y, 1);
    if (parts->rank > 1) return fail_with(ERR_RANK);
    if (parts->type != T_BOXED) return fail_with(ERR_DOMAIN);
    const int32_t wanted = digit == '3' || digit == '6' ? 3 : 2;
    if (parts->atom_count != wanted) return fail_with(ERR_LENGTH);
    Array* items[3] = {nullptr, nullptr, nullptr};
    // Stops at the first part that signals an error. Parts may be adverbs or conjunctions, so this
    // uses from_atomic_rep and not the operand form.
    for (int32_t i = 0; i < wanted && !error_number; ++i)
        items[i] = from_atomic_rep(box_item(parts, i));
    if (error_number) return nullptr;
    switch (digit) {
    case '2': return make_hook(items[0], items[1]);
    case '3': return make_fork(items[0], items[1], items[2]);
    case '4': return make_bonded_modifier(items[0], items[1]);
    case '5': return make_modifier_train2(items[0], items[1]);
    default: return make_modifier_train3(items[0], items[1], items[2]);
    }
}

Array* rebuild(Array* y) {
    if (y->rank > 1) return fail_with(ERR_RANK);
    if (y->type != T_BOXED && y->type != T_LITERAL) return fail_with(ERR_DOMAIN);
    if (y->type == T_BOXED && y->atom_count != 2) return fail_with(ERR_LENGTH);
    Array* spelling = require_literal_list(y->type == T_BOXED ? box_item(y, 0) : y);
    if (!spelling) return nullptr;
    const uint8_t id = spelling_to_id(spelling->atom_count, atoms<char>(spelling));
    if (id == 0) return fail_with(ERR_SPELLING);
    // Only the bare digits count here: "3" has id 51, while "3:" has id 0xE3 and goes to
    // rebuild_primitive.
    const bool digit = (id >= '0' && id <= '9') || id == '_';
    return digit ? rebuild_train(id, y) : rebuild_primitive(id, y);
}

template <Array* (*WALK)(Array*)>
Array* nested(Array* y) {
    return rep_walk_level(WALK, y);
}

}  // namespace

// Trains of three fill fixed positions. Otherwise null references are skipped and the rest moved
// up, so with only g set, g lands in parts[0]. The verb_list entries are masked flag bits: test
// them for nonzero, not for 1.
int32_t entity_operands(const Array* v, Array* parts[3], uint32_t verb_list[3]) {
    const FunctionBody* b = body_of(v);
    if (is_train_of_three(b->id)) {
        parts[0] = deref(b->f);
        parts[1] = deref(b->g);
        parts[2] = deref(b->h);
        verb_list[0] = b->flag & VERB_LIST_F;
        verb_list[1] = b->flag & VERB_LIST_G;
        verb_list[2] = 0;
        return 3;
    }
    int32_t k = 0;
    if (Array* f = deref(b->f)) {
        verb_list[k] = b->flag & VERB_LIST_F;
        parts[k++] = f;
    }
    if (Array* g = deref(b->g)) {
        verb_list[k] = b->flag & VERB_LIST_G;
        parts[k++] = g;
    }
    return k;
}

Array* named_reference_shown(const Array* v) {
    Array* text = deref(body_of(v)->f);
    const uint8_t c = first_char(text);
    const bool proper = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return proper ? text : spell_id(c);
}

// A null y returns null without a new error, so calls can be chained on results that may have
// failed. With the counter at 9999 a level still runs; at 10000 it is refused. Both early returns
// come before the increment, and a failed walk still reaches the decrement, so the counter stays
// balanced.
Array* rep_walk_level(Array* (*walk)(Array*), Array* y) {
    if (!y) return nullptr;
    if (rep_nesting >= MAX_REP_NESTING) return fail_with(ERR_LIMIT);
    const TempMark mark;
    ++rep_nesting;
    Array* z = walk(y);
    --rep_nesting;
    return mark.keep(z);
}

Array* atomic_rep_parts(Array* v) { return nested<atomic_parts_of>(v); }

Array* atomic_rep(Array* v) {
    const TempMark mark;
    Array* parts = atomic_rep_parts(v);
    return mark.keep(parts ? boxed_scalar(parts) : nullptr);
}

Array* boxed_rep_parts(Array* v) { return nested<boxed_parts_of>(v); }

Array* boxed_rep(Array* v) {
    const TempMark mark;
    Array* z = boxed_rep_parts(v);
    // A primitive's literal spelling gets one box here, while a boxed noun is returned as it is.
    if (z && z->type != T_BOXED) z = list_of(1, &z);
    return mark.keep(z);
}

Array* from_atomic_rep(Array* y) { return nested<rebuild>(y); }

Array* from_atomic_rep_operand(Array* y) {
    Array* z = from_atomic_rep(y);
    // A null result skips the test, so the error already signalled is kept.
    if (z && (z->type & T_MODIFIER)) return fail_with(ERR_DOMAIN);
    return z;
}
