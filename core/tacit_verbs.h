// Tacit translation of explicit verbs: the second action column of the parse table, and the
// translating parse loop that both translations share.
//
// The translating parse works on the parser's stack of values with a translation beside each
// slot: null when the value does not depend on the arguments (or operands), else a function that
// computes the value from them. Everything that does not depend on them is computed at once.
#pragma once

#include <cstdint>

#include "core/forward.h"

// The state of one translation; translations nest (a constant part may itself define a tacit
// verb), so each has its own, and `translation` is the innermost running one.
struct Translation {
    bool modifier;        // translating an adverb or conjunction (the third column)
    bool conjunction;     // translating a conjunction (m : 22)
    bool impossible;      // an action found that no tacit form exists
    int32_t valence;      // of a translated verb: 2 when x. occurs
    Array* substitute_x;  // the translations of x. and y.
    Array* substitute_y;  // (null: the name is no argument)
    Ref* translations;    // beside each stack slot
    Array* produced;      // the translation made by the last action
};
extern Translation* translation;

// The translation beside a stack slot, null when the value there is a constant.
[[nodiscard]] Array* translation_at(int32_t slot);
// What an action gives besides its value.
void produce_translation(Array* t);
void mark_impossible();

// The translating parse of a token list (consumed, as the parser consumes it), leaving what it
// makes to the caller's mark. The final value, with its translation in *t (null for a
// constant); the mark when no translation exists; null on error ("syntax error" unless the
// sentence ends as one value).
[[nodiscard]] Array* translate_parse(Array* words, Array** t);

// The constant verb of a constant tine: 0: to 9: for a scalar that is one of those digits,
// else n"_.
[[nodiscard]] Array* digit_constant_verb(Array* n);
// The verb n"_ that gives n for any arguments.
[[nodiscard]] Array* constant_verb(Array* n);

// The parse-table actions of the translating parse, one per rule: (begin, end, stack).
[[nodiscard]] Array* verb_translate_monad(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* verb_translate_dyad(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* verb_translate_adverb(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* verb_translate_conjunction(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* verb_translate_fork(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* verb_translate_hook(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* verb_translate_train(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* verb_translate_bonded(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* translate_assign(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* translate_parens(int32_t begin, int32_t end, Ref* stack);

// m : 20 (and m : 11 at the older level): the tacit verb of a one-line explicit verb, or the
// explicit verb of the same text when no tacit form exists.
[[nodiscard]] Array* tacit_translate_verb(Array* text);
