// The parser: a token list executed by the parse rule table.
#pragma once

#include <cstdint>

#include "core/forward.h"

// Set when the last reduction of the sentence just parsed was an assignment.
extern bool assignment_flag;
// The verb that $: calls: the one the parser (or a named call) applied most recently.
extern Array* self_verb;
// The nesting of $: and named calls, below the edition's limit.
extern int32_t call_depth;

// Parser masks; the others are the type codes and masks of core/forward.h.
constexpr uint32_t T_EDGE = 0x6800;        // mark, assignment or "("
constexpr uint32_t T_AVN = 0x1ff;
constexpr uint32_t T_CAVN = 0x3ff;
constexpr uint32_t T_VN = 0xff;
constexpr uint32_t T_NAME_OR_NOUN = 0x47f;
constexpr uint32_t T_ANY = 0xffffffff;

// An action gets the first and last stack slots of its span and gives the value of the last.
using RuleAction = Array* (*)(int32_t begin, int32_t end, Ref* stack);

struct ParseRule {
    uint32_t mask[4];   // slot 0 is the stack top, the leftmost
    RuleAction exec_action;
    RuleAction verb_translate_action;
    RuleAction modifier_translate_action;
    int32_t begin, end, position_from;
};

constexpr int32_t parse_rule_count = 13;
extern const ParseRule parse_table[parse_rule_count];
// The first row whose masks fit the types of the top four slots (slot 0 first), or null: found
// from per-slot sets of rows rather than by trying every row.
[[nodiscard]] const ParseRule* parse_rule_for(const uint32_t types[4]);

// The first row whose masks fit the four slots from the stack top b; null when none does.
[[nodiscard]] const ParseRule* matching_rule(Ref* stack, int32_t b);

// The result of a sentence (the mark for an empty one), or null with the error signalled. The
// token list is the parser's stack and is consumed.
[[nodiscard]] Array* parse_sentence(Array* words);
// The result of parse_sentence on a copy of the token list, which is left as it is. The copy of
// a sentence of up to COPY_SLOTS words is not made, only counted as made.
constexpr int32_t COPY_SLOTS = 64;
[[nodiscard]] Array* parse_copy_of(const Array* words);
// The token in word slot k, moved onto the stack whose top is slot b: names are resolved unless
// an assignment follows them.
[[nodiscard]] Array* next_word(int32_t b, int32_t k, Ref* stack);

[[nodiscard]] Array* rule_monad(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_dyad(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_adverb(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_conjunction(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_fork(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_hook(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_modifier_train(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_bonded(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_assign(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* rule_parens(int32_t begin, int32_t end, Ref* stack);

// call_monad and call_dyad with $: bound to the verb for the call.
[[nodiscard]] Array* apply_monad_as_self(Array* y, Array* v);
[[nodiscard]] Array* apply_dyad_as_self(Array* x, Array* y, Array* v);
[[nodiscard]] Array* self_reference_monad(Array* y, Array* self);
[[nodiscard]] Array* self_reference_dyad(Array* x, Array* y, Array* self);
// The body of a named reference applied: the name looked up again (x null for a monad).
[[nodiscard]] Array* call_named_verb(Array* x, Array* y, Array* self);
// One name of a multiple assignment: the target item names, the value item is opened.
[[nodiscard]] Array* assign_item_global(Array* target, Array* value, Array* self);
[[nodiscard]] Array* assign_item_local(Array* target, Array* value, Array* self);
