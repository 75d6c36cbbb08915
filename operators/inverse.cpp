// Inverses and identity elements of verbs, derived by rules over the verb's primitive id.
//
// Invariant: a derived inverse or identity function is built from primitives with the ordinary
// composition builders, so that it displays and applies as the same phrase typed would.
//
// The inverses known so far: a primitive's stated inverse, and the stated inverse of u :. v.
// Every other verb is "nonce error" until the rules for derived verbs and the linear fallback
// join them here.
#include "operators/inverse.h"

#include <cmath>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/names.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "operators/compose.h"

namespace {

constexpr uint8_t ID_DOT = '.';
constexpr uint8_t ID_INSERT = '/';
constexpr uint8_t ID_WITH_INVERSE = 154;   // :.
constexpr uint8_t ID_UNDER = 180;          // &.
constexpr uint8_t ID_BOOLEAN_ADVERB = 194; // b.

bool is_primitive(const Array* v) {
    const FunctionBody* b = body_of(v);
    return !b->f && !b->g && !b->h && primitive_row(b->id);
}

Array* prim(uint8_t id) { return primitive_by_id(id); }
Array* at(Array* u, Array* v) { return make_atop(u, v); }
Array* bond(Array* u, Array* v) { return make_bond_or_compose(u, v); }

// A named verb is judged by its value now, through names that refer to names ("limit error"
// past the depth of named calls); anything else by itself.
Array* current_verb(Array* v) {
    for (int32_t depth = 0; v && is_named_reference(v); ++depth) {
        if (depth == edition->max_call_depth) return fail_with(ERR_LIMIT);
        v = value_of_name(deref(body_of(v)->f));
    }
    return v;
}

// ($&q)@(}.@$): an array of the shape of an item of y, filled with q.
Array* item_filled_with(Array* q) {
    return at(bond(prim('$'), q), at(prim(174), prim('$')));
}

// (i.@(1&{.))@(}.@$): the identity permutation whose order is the first axis of an item.
Array* item_permutation() {
    return at(at(prim(201), bond(boolean_one, prim(172))), at(prim(174), prim('$')));
}

// f . g with f an insert of the primitive a and g the primitive b.
bool is_dot_of(const Array* v, uint8_t a, uint8_t b) {
    const FunctionBody* d = body_of(v);
    if (d->id != ID_DOT) return false;
    const Array* f = deref(d->f);
    const Array* g = deref(d->g);
    if (!f || !g || f->type != T_VERB || g->type != T_VERB) return false;
    const Array* u = deref(body_of(f)->f);
    return body_of(f)->id == ID_INSERT && u && u->type == T_VERB && body_of(u)->id == a &&
           body_of(g)->id == b;
}

// The identity element of a primitive with one, by its id; null (nothing signalled) for none.
Array* simple_identity(uint8_t id) {
    switch (id) {
    case '!': case '%': case '*': case '=': case '^': case 133: case 138: case 143:
        return boolean_one;
    case '|': case '<': case '>': case '+': case '-': case 136: case 149: case 202: case 205:
        return boolean_zero;
    case 130:   // <.
        return float_infinity;
    case 132:   // >.
        return make_floating_scalar(-infinity_double);
    default:
        return nullptr;
    }
}

// The identity element of m b. for a scalar m; null for none.
Array* boolean_function_identity(Array* m) {
    if (!m || m->rank != 0 || m->type != T_INTEGER) return nullptr;
    int32_t k = atoms<int32_t>(m)[0];
    if (k < 0) k += 16;
    switch (k) {
    case 1: case 9: case 11: case 13: return boolean_one;
    case 2: case 4: case 5: case 6: case 7: return boolean_zero;
    default: return nullptr;
    }
}

// u&.w: the inverse of w applied to u's identity element.
Array* under_identity(Array* v) {
    const FunctionBody* b = body_of(v);
    Array* u_identity = call_monad(empty_boolean_list, identity_function_of(deref(b->f)));
    return call_monad(u_identity, inverse_of(deref(b->g)));
}

bool is_matrix_product(const Array* v) {
    return is_dot_of(v, '+', '*') || is_dot_of(v, 136, 138) || is_dot_of(v, 149, 138);
}

Array* identity_of_verb(Array* v) {
    const FunctionBody* b = body_of(v);
    if (is_primitive(v)) {
        if (Array* q = simple_identity(b->id)) return item_filled_with(q);
        switch (b->id) {
        case ',':   // ((i.@(0&,))@(2&}.))@$
            return at(at(at(prim(201), bond(boolean_zero, prim(','))), bond(integer_two, prim(174))),
                      prim('$'));
        case '{':
        case 196:   // C.
            return item_permutation();
        case 142:   // %.
            return at(prim('='), item_permutation());
        default:
            return fail_with(ERR_DOMAIN);
        }
    }
    if (is_matrix_product(v)) return at(prim('='), item_permutation());
    switch (b->id) {
    case ID_INSERT: {
        Array* f = deref(b->f);
        if (!f || f->type != T_VERB) return fail_with(ERR_DOMAIN);
        return at(identity_function_of(f), prim('#'));
    }
    case ID_UNDER:
        return item_filled_with(under_identity(v));
    case ID_BOOLEAN_ADVERB: {
        Array* q = boolean_function_identity(deref(b->f));
        return q ? item_filled_with(q) : fail_with(ERR_DOMAIN);
    }
    default:
        return fail_with(ERR_DOMAIN);
    }
}

}  // namespace

Array* inverse_of(Array* v) {
    if (!v) return nullptr;
    const TempMark mark;
    v = current_verb(v);
    if (!v) return nullptr;
    if (v->type != T_VERB) return fail_with(ERR_DOMAIN);
    const FunctionBody* b = body_of(v);
    if (is_primitive(v)) {
        const uint8_t inverse = primitive_row(b->id)->inverse_id;
        if (inverse) return mark.keep(prim(inverse));
    }
    if (b->id == ID_WITH_INVERSE) return mark.keep(deref(b->g));
    return fail_with(ERR_NONCE);
}

Array* identity_function_of(Array* v) {
    if (!v) return nullptr;
    const TempMark mark;
    v = current_verb(v);
    if (!v) return nullptr;
    if (v->type != T_VERB) return fail_with(ERR_DOMAIN);
    return mark.keep(identity_of_verb(v));
}
