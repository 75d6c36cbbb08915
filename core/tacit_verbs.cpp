// Tacit translation of explicit verbs. Until the translator is in place, every action is "nonce error".
#include "core/tacit_verbs.h"

#include "core/errors.h"

Array* verb_translate_monad(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* verb_translate_dyad(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* verb_translate_adverb(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* verb_translate_conjunction(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* verb_translate_fork(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* verb_translate_hook(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* verb_translate_train(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* verb_translate_bonded(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* translate_assign(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* translate_parens(int32_t, int32_t, Ref*) { return fail_with(ERR_NONCE); }
Array* tacit_translate_verb(Array*) { return fail_with(ERR_NONCE); }
