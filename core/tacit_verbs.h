// Tacit translation of explicit verbs: the second action column of the parse table.
#pragma once

#include <cstdint>

#include "core/forward.h"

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

// m : 20 (and m : 11 at the older level): the tacit verb of a one-line explicit verb.
[[nodiscard]] Array* tacit_translate_verb(Array* text);
