// Tacit translation of explicit adverbs and conjunctions: the third action column of the
// parse table, and the operations that build modifier trains from [. ]. ` and \ .
#pragma once

#include <cstdint>

#include "core/forward.h"

// The parse-table actions of the translating parse, one per rule: (begin, end, stack).
[[nodiscard]] Array* modifier_translate_monad(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* modifier_translate_dyad(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* modifier_translate_adverb(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* modifier_translate_conjunction(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* modifier_translate_fork(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* modifier_translate_hook(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* modifier_translate_train(int32_t begin, int32_t end, Ref* stack);
[[nodiscard]] Array* modifier_translate_bonded(int32_t begin, int32_t end, Ref* stack);

// Both are functions with identical bodies (routines, operands, name, flag, ranks and id): how a
// substitute or a primitive is recognised.
[[nodiscard]] bool same_function_body(const Array* a, const Array* b);

// The operations below hold only while a modifier translation runs.
// The translation t when there is one, else a conjunction that gives the value for any operands.
[[nodiscard]] Array* constant_conjunction_of(Array* value, Array* t);
// A modifier that applies a, then b, with the train simplifications.
[[nodiscard]] Array* compose_translations(Array* a, Array* b);
// The three-item train a b c with the simplifications of the kind being translated.
[[nodiscard]] Array* make_translated_train3(Array* a, Array* b, Array* c);

// m : 21 and m : 22: the tacit adverb (kind T_ADVERB) or conjunction of a one-line text, or the
// explicit one of the same text when no tacit form exists.
[[nodiscard]] Array* tacit_translate_modifier(uint32_t kind, Array* text);
