// Tacit translation of explicit adverbs and conjunctions. Until the translator is in place, every action is "nonce error".
#include "core/tacit_modifiers.h"

#include "core/errors.h"

Array* modifier_translate_monad(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* modifier_translate_dyad(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* modifier_translate_adverb(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* modifier_translate_conjunction(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* modifier_translate_fork(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* modifier_translate_hook(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* modifier_translate_train(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* modifier_translate_bonded(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* tacit_translate_modifier(uint32_t, Array*) { return fail_with(ERR_NONCE); }
