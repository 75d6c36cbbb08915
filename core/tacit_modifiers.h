// Tacit translation of explicit adverbs and conjunctions: the third action column of the
// parse table.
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

// m : 21 and m : 22: the tacit adverb (kind T_ADVERB) or conjunction of a one-line text.
[[nodiscard]] Array* tacit_translate_modifier(uint32_t kind, Array* text);
