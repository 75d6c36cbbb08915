// The operators only the older language level has.
#include "edition16/level51.h"

#include "core/arrays.h"
#include "core/functions.h"
#include "core/tempstack.h"

namespace {

Array* verb_on_noun(Array* self) {
    const TempMark mark;
    const FunctionBody* b = body_of(self);
    return mark.keep(call_monad(deref(b->g), deref(b->f)));
}

}  // namespace

Array* identity_adverb(Array* u, Array*) { return u; }

Array* make_verb_at_noun(Array* u, Array* n) {
    if (!u || !n) return nullptr;
    return make_function('@', T_VERB, &verb_at_noun_monad, &verb_at_noun_dyad, u, n, nullptr, 0,
                         INFINITE_RANK, INFINITE_RANK, INFINITE_RANK);
}

Array* verb_at_noun_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    return verb_on_noun(self);
}

Array* verb_at_noun_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    return verb_on_noun(self);
}
