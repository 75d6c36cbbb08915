// Trains. Until the train builders are in place every train is "nonce error".
#include "core/trains.h"

#include "core/errors.h"

Array* make_fork(Array* f, Array* g, Array* h) {
    if (!f || !g || !h) return nullptr;
    return fail_with(ERR_NONCE);
}

Array* make_hook(Array* f, Array* g) {
    if (!f || !g) return nullptr;
    return fail_with(ERR_NONCE);
}

Array* make_modifier_train2(Array* a, Array* b) {
    if (!a || !b) return nullptr;
    return fail_with(ERR_NONCE);
}

Array* make_modifier_train3(Array* a, Array* b, Array* c) {
    if (!a || !b || !c) return nullptr;
    return fail_with(ERR_NONCE);
}

Array* make_bonded_modifier(Array* a, Array* b) {
    if (!a || !b) return nullptr;
    return fail_with(ERR_NONCE);
}
