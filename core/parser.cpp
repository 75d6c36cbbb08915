// The parser and its rule table.
//
// The parse stack lives in the token list itself: the unread words are its first slots and the
// stack runs from the top slot b to the end, where four marks guarantee four slots to match.
// After every move the top four slots are tried against the rows in order; the first row whose
// masks all fit replaces its span by one value. The sentence frame beside it holds the words as
// they were and, for each slot, the sentence position of the word whose value it holds, so that
// an error shows the sentence with a gap before the word being executed.
//
// Invariant: a noun that comes from a name is held (an entry and a use of its own) while the
// sentence runs, so that a reassignment of the name within the sentence cannot free it.
#include "core/parser.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/debug.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/execstack.h"
#include "core/functions.h"
#include "core/lineio.h"
#include "core/names.h"
#include "core/startup.h"
#include "core/tacit_modifiers.h"
#include "core/tacit_verbs.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "core/words.h"
#include "operators/amend.h"
#include "verbs/box.h"

bool assignment_flag = false;
Array* self_verb = nullptr;
int32_t call_depth = 0;

namespace {

constexpr uint32_t E = T_EDGE;
constexpr uint32_t EAVN = T_EDGE | T_AVN;
constexpr uint32_t V = T_VERB;
constexpr uint32_t N = T_NOUN;
constexpr uint32_t A = T_ADVERB;
constexpr uint32_t C = T_CONJUNCTION;
constexpr uint32_t ANY = T_ANY;

// Stack slots always hold a token.
inline Array* slot(Ref* stack, int32_t i) { return reinterpret_cast<Array*>(arena_base + stack[i]); }

bool is_argument_name(const Array* w) {
    if (w->atom_count != 1) return false;
    const uint8_t c = atoms<uint8_t>(w)[0];
    return c == edition->spelling->id_x || c == edition->spelling->id_y;
}

// For each of the four slots and each type bit, the set of rows whose mask for that slot holds
// the bit. The rows that fit four slots are the intersection of their four sets, and the first of
// them is the lowest bit: the row that trying the rows in order would find.
struct RuleSets {
    uint16_t fits[4][16];
};

constexpr RuleSets make_rule_sets(const ParseRule (&rows)[parse_rule_count]) {
    RuleSets sets{};
    for (int32_t r = 0; r < parse_rule_count; ++r)
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t bit = 0; bit < 16; ++bit)
                if (rows[r].mask[k] & (uint32_t(1) << bit)) sets.fits[k][bit] |= uint16_t(1u << r);
    return sets;
}

// The number of a token's type bit: every type is exactly one bit of the sixteen.
inline uint8_t type_bit(uint32_t type) { return uint8_t(__builtin_ctz(type | 0x10000) & 15); }
constexpr uint8_t ASSIGN_BIT = 13;
static_assert(T_ASSIGN == 1u << ASSIGN_BIT);

// A token's set for slot k.
inline uint32_t rows_fitting(const RuleSets& sets, int32_t k, uint32_t type) {
    return sets.fits[k][type_bit(type)];
}


bool depth_exhausted() {
    if (call_depth + 1 < edition->max_call_depth) return false;
    signal_error(ERR_LIMIT);
    return true;
}

Array* assign_item(Array* target, Array* value, Array* table) {
    const TempMark mark;
    Array* v = open_box(value);
    Array* name = name_from_text(target);
    if (!v || !name || !assign_name(name, v, table)) return nullptr;
    free_temps_to(mark.at);
    return boolean_one;
}

// "$:" applied by the parser calls the verb that is running: bound to itself it would only call
// itself to the depth limit (inside an explicit definition, every line's "$:" would). With no verb
// running, at the prompt, it binds itself as any verb does.
constexpr uint8_t ID_SELF_REFERENCE = 147;

Array* self_for(Array* v) {
    return self_verb && body_of(v)->id == ID_SELF_REFERENCE ? self_verb : v;
}

}  // namespace

// Order: the rows are tried first to last.
extern constexpr ParseRule parse_table[parse_rule_count] = {
    // slot 0         slot 1    slot 2    slot 3    exec             verb translation
    //   modifier translation                  begin end position
    {{E, V, N, ANY}, &rule_monad, &verb_translate_monad,
     &modifier_translate_monad, 1, 2, 1},
    {{EAVN, V, V, N}, &rule_monad, &verb_translate_monad,
     &modifier_translate_monad, 2, 3, 2},
    {{EAVN, N, V, N}, &rule_dyad, &verb_translate_dyad,
     &modifier_translate_dyad, 1, 3, 2},
    {{EAVN, T_VN, A, ANY}, &rule_adverb, &verb_translate_adverb,
     &modifier_translate_adverb, 1, 2, 1},
    {{EAVN, T_VN, C, T_VN}, &rule_conjunction, &verb_translate_conjunction,
     &modifier_translate_conjunction, 1, 3, 1},
    {{EAVN, V, V, V}, &rule_fork, &verb_translate_fork,
     &modifier_translate_fork, 1, 3, 1},
    {{E, V, V, ANY}, &rule_hook, &verb_translate_hook,
     &modifier_translate_hook, 1, 2, 1},
    {{E, T_MODIFIER, T_CAVN, T_MODIFIER}, &rule_modifier_train, &verb_translate_train,
     &modifier_translate_train, 1, 3, 1},
    {{E, T_MODIFIER, T_MODIFIER, ANY}, &rule_modifier_train, &verb_translate_train,
     &modifier_translate_train, 1, 2, 1},
    {{E, C, T_VN, ANY}, &rule_bonded, &verb_translate_bonded,
     &modifier_translate_bonded, 1, 2, 1},
    {{E, T_VN, C, ANY}, &rule_bonded, &verb_translate_bonded,
     &modifier_translate_bonded, 1, 2, 1},
    {{T_NAME_OR_NOUN, T_ASSIGN, T_CAVN, ANY}, &rule_assign, &translate_assign,
     &translate_assign, 0, 2, 1},
    {{T_LPAR, T_CAVN, T_RPAR, ANY}, &rule_parens, &translate_parens,
     &translate_parens, 0, 2, 0},
};

namespace {

constexpr RuleSets RULE_SETS = make_rule_sets(parse_table);
static_assert(parse_rule_count <= 16);

inline const ParseRule* first_fitting_row(Ref* stack, int32_t b) {
    const uint32_t rows = rows_fitting(RULE_SETS, 0, slot(stack, b)->type) &
                          rows_fitting(RULE_SETS, 1, slot(stack, b + 1)->type) &
                          rows_fitting(RULE_SETS, 2, slot(stack, b + 2)->type) &
                          rows_fitting(RULE_SETS, 3, slot(stack, b + 3)->type);
    return rows ? &parse_table[__builtin_ctz(rows)] : nullptr;
}

}  // namespace

const ParseRule* matching_rule(Ref* stack, int32_t b) { return first_fitting_row(stack, b); }

const ParseRule* parse_rule_for(const uint32_t types[4]) {
    const uint32_t rows = rows_fitting(RULE_SETS, 0, types[0]) &
                          rows_fitting(RULE_SETS, 1, types[1]) &
                          rows_fitting(RULE_SETS, 2, types[2]) &
                          rows_fitting(RULE_SETS, 3, types[3]);
    return rows ? &parse_table[__builtin_ctz(rows)] : nullptr;
}

Array* apply_monad_as_self(Array* y, Array* v) {
    Array* saved = self_verb;
    self_verb = self_for(v);
    Array* z = call_monad(y, v);
    self_verb = saved;
    return z;
}

Array* apply_dyad_as_self(Array* x, Array* y, Array* v) {
    Array* saved = self_verb;
    self_verb = self_for(v);
    Array* z = call_dyad(x, y, v);
    self_verb = saved;
    return z;
}

Array* self_reference_monad(Array* y, Array* self) {
    (void)self;
    if (!is_level_51a() && !poll_break()) return nullptr;
    if (!y || depth_exhausted()) return nullptr;
    ++call_depth;
    Array* z = call_monad(y, self_verb);
    --call_depth;
    return z;
}

Array* self_reference_dyad(Array* x, Array* y, Array* self) {
    (void)self;
    if (!is_level_51a() && !poll_break()) return nullptr;
    if (!x || !y || depth_exhausted()) return nullptr;
    ++call_depth;
    Array* z = call_dyad(x, y, self_verb);
    --call_depth;
    return z;
}

Array* call_named_verb(Array* x, Array* y, Array* self) {
    if (!is_level_51a() && !poll_break()) return nullptr;
    Array* text = deref(body_of(self)->f);
    NameText base, space;
    Array* space_table = nullptr;
    Array* value;
    if (split_qualified_text(name_text(text), &base, &space)) {
        space_table = find_namespace(space);
        value = space_table ? lookup_in(base, space_table) : nullptr;
        if (!value) return fail_with(ERR_VALUE);
    } else {
        value = value_of_name(text);
        if (!value) return nullptr;
    }
    if (value->type != self->type) return fail_with(ERR_DOMAIN);
    if (depth_exhausted()) return nullptr;
    // The value runs held, so that the call may reassign or erase its own name.
    if (!hold_value(value)) return nullptr;
    ++call_depth;
    Array* frame = nullptr;
    Array* saved_global = global_table;
    if (space_table) {
        frame = push_frame(FRAME_NAMESPACE);
        if (!frame) {
            --call_depth;
            return nullptr;
        }
        frame_items(frame)[4] = int32_t(ref_of(global_table));
        frame_items(frame)[5] = int32_t(ref_of(text));
        global_table = space_table;
    }
    Array* z = x ? apply_dyad_as_self(x, y, value) : apply_monad_as_self(y, value);
    if (frame) {
        global_table = saved_global;
        pop_frame();
    }
    --call_depth;
    return z;
}

Array* assign_item_global(Array* target, Array* value, Array*) {
    return assign_item(target, value, global_table);
}

Array* assign_item_local(Array* target, Array* value, Array*) {
    return assign_item(target, value, local_table);
}

Array* rule_monad(int32_t begin, int32_t end, Ref* stack) {
    return apply_monad_as_self(slot(stack, end), slot(stack, begin));
}

Array* rule_dyad(int32_t begin, int32_t end, Ref* stack) {
    // A right argument only this stack holds may be written in place by amend.
    offer_to_amend(slot(stack, end), slot(stack, end - 1));
    Array* z = apply_dyad_as_self(slot(stack, begin), slot(stack, end), slot(stack, end - 1));
    amend_owned_argument = nullptr;
    return z;
}

Array* rule_adverb(int32_t begin, int32_t end, Ref* stack) {
    return call_monad(slot(stack, begin), slot(stack, end));
}

Array* rule_conjunction(int32_t begin, int32_t end, Ref* stack) {
    return call_dyad(slot(stack, begin), slot(stack, end), slot(stack, end - 1));
}

Array* rule_fork(int32_t begin, int32_t end, Ref* stack) {
    return make_fork(slot(stack, begin), slot(stack, begin + 1), slot(stack, end));
}

Array* rule_hook(int32_t begin, int32_t end, Ref* stack) {
    return make_hook(slot(stack, begin), slot(stack, end));
}

Array* rule_modifier_train(int32_t begin, int32_t end, Ref* stack) {
    if (end - begin == 1) return make_modifier_train2(slot(stack, begin), slot(stack, begin + 1));
    return make_modifier_train3(slot(stack, begin), slot(stack, begin + 1), slot(stack, begin + 2));
}

Array* rule_bonded(int32_t begin, int32_t end, Ref* stack) {
    return make_bonded_modifier(slot(stack, begin), slot(stack, end));
}

Array* rule_parens(int32_t, int32_t end, Ref* stack) { return slot(stack, end - 1); }

Array* rule_assign(int32_t begin, int32_t end, Ref* stack) {
    Array* target = slot(stack, begin);
    Array* value = slot(stack, end);
    const bool local = local_table && atoms<int32_t>(slot(stack, begin + 1))[0] == 1;
    if (target->type == T_NAME) {
        if (!assign_name(target, value, local ? local_table : global_table)) return nullptr;
        return value;
    }
    Array* done = apply_dyad_cells(target, value, nullptr, -1, -1,
                                   local ? &assign_item_local : &assign_item_global);
    return done ? value : nullptr;
}

Array* next_word(int32_t b, int32_t k, Ref* stack) {
    Array* w = slot(stack, k);
    if (w->type != T_NAME || slot(stack, b)->type == T_ASSIGN) return w;
    if (is_argument_name(w)) return hold_value(value_of_name(w));
    return reference_to_name(w);
}

namespace {

// The parser over a stack of m slots, the words first.
Array* parse_stack(Ref* stack, int32_t m) {
    assignment_flag = false;
    const TempMark mark;
    // The older level keeps no frame and no positions.
    Array* frame = nullptr;
    int32_t* positions = nullptr;
    if (!is_level_51a()) {
        frame = push_sentence_frame(stack, m);
        if (!frame) return nullptr;
        positions = sentence_positions(frame);
        if (stop_check()) {
            signal_error(ERR_STOP);
            suspend_on_error();
            pop_frame();
            return nullptr;
        }
    }
    // The type bit of each stack slot, kept beside the stack as the parser writes it, so that
    // finding a row reads no token.
    uint8_t bits_inline[64];
    std::unique_ptr<uint8_t[]> bits_heap;
    uint8_t* bits = bits_inline;
    if (m > 64) {
        bits_heap.reset(new (std::nothrow) uint8_t[size_t(m)]);
        if (!bits_heap) {
            if (frame) pop_frame();
            return fail_with(ERR_WS_FULL);
        }
        bits = bits_heap.get();
    }
    for (int32_t i = m - 4; i < m; ++i) bits[i] = type_bit(slot(stack, i)->type);
    int32_t b = m - 4, c = m - 4;
    for (;;) {
        const uint32_t rows = RULE_SETS.fits[0][bits[b]] & RULE_SETS.fits[1][bits[b + 1]] &
                              RULE_SETS.fits[2][bits[b + 2]] & RULE_SETS.fits[3][bits[b + 3]];
        if (rows) {
            const ParseRule* r = &parse_table[__builtin_ctz(rows)];
            const int32_t begin = b + r->begin, end = b + r->end;
            assignment_flag = r->exec_action == &rule_assign;
            if (positions) {
                positions[end] = positions[b + r->position_from];
                frame_items(frame)[3] = end;
            }
            Array* z = r->exec_action(begin, end, stack);
            if (!z) {
                suspend_on_error();
                if (frame) pop_frame();
                return nullptr;
            }
            stack[end] = ref_of(z);
            bits[end] = type_bit(z->type);
            // The slots before the span close up to it.
            for (int32_t i = r->begin - 1; i >= 0; --i) {
                stack[end - r->begin + i] = stack[b + i];
                bits[end - r->begin + i] = bits[b + i];
                if (positions) positions[end - r->begin + i] = positions[b + i];
            }
            b = end - r->begin;
        } else if (c > 0) {
            --c;
            --b;
            Array* w = slot(stack, c);
            // A name is resolved unless an assignment follows it; every other word moves as it is.
            if (w->type == T_NAME && bits[b + 1] != ASSIGN_BIT) {
                w = is_argument_name(w) ? hold_value(value_of_name(w)) : reference_to_name(w);
                if (!w) {
                    if (frame) pop_frame();
                    return nullptr;
                }
            }
            stack[b] = ref_of(w);
            bits[b] = type_bit(w->type);
            if (positions) positions[b] = c;
        } else {
            break;
        }
    }
    if (!(slot(stack, b + 1)->type & (T_CAVN | T_MARK)) || slot(stack, b + 2)->type != T_MARK) {
        signal_error(ERR_SYNTAX);
        suspend_on_error();
        if (frame) pop_frame();
        return nullptr;
    }
    Array* z = slot(stack, b + 1);
    if (frame) pop_frame();
    return mark.keep(z);
}

}  // namespace

Array* parse_sentence(Array* words) {
    if (!words) return nullptr;
    return parse_stack(atoms<Ref>(words), words->atom_count);
}

Array* parse_copy_of(const Array* words) {
    const int32_t m = words->atom_count;
    if (m > COPY_SLOTS) return parse_sentence(copy_array(const_cast<Array*>(words)));
    // The copy that the parser would consume is counted and entered as made; the parser runs
    // on a copy of the words here instead, which nothing else can see.
    if (!enter_unmade_block(array_block_bytes(words))) return nullptr;
    Ref stack[COPY_SLOTS];
    std::memcpy(stack, atoms<Ref>(words), 4 * size_t(m));
    return parse_stack(stack, m);
}
