// Inverses and identity elements of verbs, derived by rules over the verb's primitive id.
//
// Invariant: a derived inverse or identity function is built from primitives with the ordinary
// builders (composition, trains, fit, insert, and the dot product through its row), so that it
// displays and applies as the same phrase typed would. An inverse is built without being tried:
// a verb that is not linear, or a singular matrix, fails only when the inverse is applied.
//
// Both derivations fix the names of their operand first, so a named verb is judged by its value
// now; the rules then walk the fixed tree without fixing it again.
//
// The letter primitives (i. j. o. r. A. C.) are looked up by their spelling, since their ids
// differ between the language levels.
#include "operators/inverse.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/explicit.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "core/words.h"
#include "operators/compose.h"
#include "operators/fit.h"
#include "operators/fix.h"
#include "operators/insert.h"
#include "verbs/complex.h"

namespace {

// x times the logarithm of x is y, from the logarithm of y by Newton's steps until they settle.
constexpr const char* SELF_POWER_INVERSE = "(- -&b@(*^.) % >:@^.)^:_ b=.^.y.";

struct LetterIds {
    uint8_t a, b, c, i, j, o, r;
};

uint8_t spelled(const char* s) { return spelling_to_id(int64_t(std::strlen(s)), s); }

LetterIds letter_ids() {
    return {spelled("A."), spelled("b."), spelled("C."), spelled("i."), spelled("j."),
            spelled("o."), spelled("r.")};
}

bool is_verb(const Array* a) { return a && a->type == T_VERB; }

bool is_primitive(const Array* v) {
    const FunctionBody* b = body_of(v);
    return !b->f && !b->g && !b->h && primitive_row(b->id);
}

Array* operand_f(const Array* v) { return deref(body_of(v)->f); }
Array* operand_g(const Array* v) { return deref(body_of(v)->g); }

// The builders the rules are written in.
Array* prim(uint8_t id) { return primitive_by_id(id); }
Array* bond(Array* u, Array* v) { return make_bond_or_compose(u, v); }
Array* at(Array* u, Array* v) { return make_atop(u, v); }
Array* at_infinite(Array* u, Array* v) { return make_atop_infinite(u, v); }
Array* obverse(Array* u, Array* v) { return make_with_inverse(u, v); }
Array* ranked(Array* u, Array* n) { return u && n ? rank_conjunction(u, n, nullptr) : nullptr; }
Array* insert(Array* u) { return u ? make_insert(u, nullptr) : nullptr; }
Array* dot(Array* u, Array* v) { return call_dyad(u, v, prim(ID_DOT)); }
Array* matrix_product() { return dot(insert(prim('+')), prim('*')); }
Array* apply(uint8_t id, Array* y) { return call_monad(y, prim(id)); }

Array* complex_scalar(double re, double im) {
    Array* z = alloc_array(T_COMPLEX, 1, 0, nullptr);
    if (z) *atoms<Complex>(z) = {re, im};
    return z;
}

// (u/"1)"_
Array* rank_one_insert(Array* u) {
    return ranked(ranked(insert(u), boolean_one), float_infinity);
}

// ($&1 _1)@# : a list of #y alternating 1 and _1.
Array* alternating_signs_verb() {
    return at(bond(prim('$'), make_integer_pair(1, -1)), prim('#'));
}

Array* derive_inverse(Array* v);

// The inverse of m&}. : the dropped items come back as fill, (h g y) {. y.
Array* drop_inverse(Array* m, Array* v) {
    Array* g = m->atom_count == 1 ? prim('#') : at(bond(apply('#', m), prim(ID_TAKE)), prim('$'));
    Array* n = to_integer(m);
    if (!n || !g) return nullptr;
    bool positive = false, negative = false;
    for (int32_t i = 0; i < n->atom_count; ++i) {
        positive |= atoms<int32_t>(n)[i] > 0;
        negative |= atoms<int32_t>(n)[i] < 0;
    }
    Array* h = bond(apply('|', n), prim('+'));
    if (positive && negative)
        h = at(bond(apply('-', apply('*', n)), prim('*')), h);
    else if (positive)
        h = at(prim('-'), h);
    return obverse(make_hook(make_commute(prim(ID_TAKE), nullptr), at(h, g)), v);
}

bool is_square_table(const Array* a) {
    return a->rank == 2 && axes(a)[0] == axes(a)[1];
}

// +/ .* bonded with a noun that must be a square table.
bool check_square_table(const Array* a) {
    if (a->rank != 2) return signal_error(ERR_RANK), false;
    if (axes(a)[0] != axes(a)[1]) return signal_error(ERR_LENGTH), false;
    return true;
}

// m&v, by the verb's id.
Array* left_bonded_inverse(Array* m, Array* u, Array* v) {
    const LetterIds L = letter_ids();
    if (is_dot_of(u, '+', '*'))
        return check_square_table(m) ? bond(prim(ID_MATRIX_INVERSE), m) : nullptr;
    if (!is_primitive(u)) return linear_inverse(v);
    const uint8_t id = body_of(u)->id;
    switch (id) {
    case '+': return bond(prim('-'), m);
    case '-': return bond(m, prim('-'));
    case '*': return bond(prim('%'), m);
    case '%': return bond(m, prim('%'));
    case '^': return bond(m, prim(ID_LOG));
    case ID_LOG: return bond(m, prim('^'));
    case ID_ROOT: return bond(prim('^'), m);
    case ',': return obverse(bond(apply('#', m), prim(ID_DROP)), v);
    case '{': return bond(apply(ID_GRADE_UP, m), prim('{'));
    case ID_REVERSE: return bond(apply('-', m), prim(ID_REVERSE));
    case ID_TRANSPOSE: return bond(apply(ID_GRADE_UP, m), prim(ID_TRANSPOSE));
    case ID_DECODE: return bond(m, prim(ID_ENCODE));
    case ID_ENCODE: return bond(m, prim(ID_DECODE));
    case ID_DROP: return m->rank <= 1 ? drop_inverse(m, v) : linear_inverse(v);
    case ID_MATRIX_INVERSE:
        if (!is_square_table(m)) return linear_inverse(v);
        return at(prim(ID_MATRIX_INVERSE),
                  bond(matrix_product(), apply(ID_MATRIX_INVERSE, m)));
    default: break;
    }
    if (id == L.i)
        return obverse(at(bond(prim('{'), m), bond(apply('#', m), prim('|'))), v);
    if (id == L.o) return bond(apply('-', m), prim(L.o));
    if (id == L.j) return at(derive_inverse(prim(L.j)), bond(prim('-'), m));
    if (id == L.r) return at(derive_inverse(prim(L.r)), bond(prim('%'), m));
    if ((id == L.a && m->rank == 0) || (id == L.c && m->rank <= 1)) {
        Array* order = at(at(prim(ID_GRADE_UP), v), at(prim(L.i), prim('#')));
        return obverse(make_fork(order, prim('{'), prim(']')), v);
    }
    return linear_inverse(v);
}

// u&n, by the verb's id.
Array* right_bonded_inverse(Array* u, Array* n, Array* v) {
    const LetterIds L = letter_ids();
    if (is_dot_of(u, '+', '*'))
        return check_square_table(n) ? bond(matrix_product(), apply(ID_MATRIX_INVERSE, n))
                                     : nullptr;
    if (!is_primitive(u)) return linear_inverse(v);
    const uint8_t id = body_of(u)->id;
    switch (id) {
    case '+': return bond(prim('-'), n);
    case '-': return bond(n, prim('+'));
    case '*': return bond(prim('%'), n);
    case '%': return bond(n, prim('*'));
    case '^': return bond(n, prim(ID_ROOT));
    case ID_LOG: return bond(prim(ID_ROOT), n);
    case ID_ROOT: return bond(prim(ID_LOG), n);
    case ',': return obverse(bond(apply('-', apply('#', n)), prim(ID_DROP)), v);
    case '{': return bond(n, prim(L.i));
    case ID_MATRIX_INVERSE:
        return is_square_table(n) ? bond(n, matrix_product()) : linear_inverse(v);
    default: break;
    }
    if (id == L.j) return bond(prim('-'), apply(L.j, n));
    if (id == L.r) return bond(prim('%'), apply(L.r, n));
    return linear_inverse(v);
}

// u~ by u's id.
Array* commute_inverse(Array* u, Array* v) {
    if (!is_primitive(u)) return linear_inverse(v);
    const uint8_t id = body_of(u)->id;
    switch (id) {
    case '+': return prim(ID_HALVE);
    case '*': return prim(ID_ROOT);
    case ',': {
        Array* half = at(at(prim(ID_FLOOR), prim(ID_HALVE)), prim('#'));
        return obverse(make_hook(make_commute(prim(ID_TAKE), nullptr), half), v);
    }
    case ';': return obverse(at(prim('>'), prim(ID_TAKE)), v);
    case ID_LAMINATE: return obverse(prim(ID_TAKE), v);
    case '^': {
        Array* text = make_literal_from_cstring(SELF_POWER_INVERSE);
        Array* newton = text ? explicit_conjunction_builder(text, empty_literal_list, nullptr)
                             : nullptr;
        return obverse(ranked(newton, boolean_zero), v);
    }
    default: break;
    }
    if (id == letter_ids().j) return bond(prim('%'), complex_scalar(1, 1));
    return linear_inverse(v);
}

// f/\ and f/\. by f's id: differences against y shifted by one item with the fill 0 or 1 (the
// fill enters at the front for the prefixes, at the end for the suffixes).
Array* scan_inverse(Array* v) {
    Array* insert_verb = operand_f(v);
    if (!is_verb(insert_verb) || body_of(insert_verb)->id != ID_INSERT) return linear_inverse(v);
    Array* f = operand_f(insert_verb);
    if (!is_verb(f) || !is_primitive(f)) return linear_inverse(v);
    const bool prefix = body_of(v)->id == ID_PREFIX;
    auto shifted = [&](Array* fill) {
        Array* by = make_integer_scalar(prefix ? -1 : 1);
        return bond(by, make_fit(prim(ID_REVERSE), fill));
    };
    auto against = [&](uint8_t op, Array* fill) {
        return make_fork(prim(']'), prim(op), shifted(fill));
    };
    auto signed_by = [&](Array* d, uint8_t op) {
        return make_fork(d, ranked(prim(op), integer_minus_one), alternating_signs_verb());
    };
    Array* z;
    switch (body_of(f)->id) {
    case '+': z = against('-', boolean_zero); break;
    case '*': z = against('%', boolean_one); break;
    case '=': z = against('=', boolean_one); break;
    case ID_NOT_EQUAL: z = against(ID_NOT_EQUAL, boolean_zero); break;
    case '-':
        z = prefix ? signed_by(against('-', boolean_zero), '*') : against('+', boolean_zero);
        break;
    case '%':
        z = prefix ? signed_by(against('%', boolean_one), '^') : against('*', boolean_one);
        break;
    default: return linear_inverse(v);
    }
    return obverse(z, v);
}

// u^:n : u for the count _1, the linear fallback for any other count.
Array* power_inverse(Array* v) {
    Array* n = operand_g(v);
    if (!n || !is_noun(n) || !(n->type & (T_BOOLEAN | T_NUMERIC))) return fail_with(ERR_DOMAIN);
    if (n->rank != 0) return fail_with(ERR_RANK);
    Array* k = to_integer_clamped(2147483647, n);
    if (!k) return nullptr;
    return integer_scalar_value(k) == -1 ? operand_f(v) : linear_inverse(v);
}

// A primitive without a stated inverse.
Array* primitive_inverse(Array* v) {
    const LetterIds L = letter_ids();
    const uint8_t id = body_of(v)->id;
    switch (id) {
    case ID_GCD: return obverse(rank_one_insert(prim(L.j)), v);
    case ID_LCM: return obverse(rank_one_insert(prim(L.r)), v);
    case ID_GRADE_DOWN: return at(prim(ID_GRADE_UP), prim(ID_REVERSE));
    case ID_WORDS: {
        Array* spaced = make_under(bond(make_literal_scalar(' '), prim(',')), prim('>'));
        return obverse(at(prim(';'), ranked(spaced, boolean_one)), v);
    }
    default: break;
    }
    if (id == L.o) return bond(prim('%'), float_pi);
    if (id == L.j) return bond(prim('%'), imaginary_unit);
    if (id == L.r) return at(bond(prim('%'), imaginary_unit), prim(ID_LOG));
    return linear_inverse(v);
}

// The inverse of a fixed verb.
Array* derive_inverse(Array* v) {
    if (!v) return nullptr;
    if (!is_verb(v)) return fail_with(ERR_DOMAIN);
    const FunctionBody* b = body_of(v);
    if (is_primitive(v)) {
        const uint8_t inverse = primitive_row(b->id)->inverse_id;
        return inverse ? prim(inverse) : primitive_inverse(v);
    }
    Array* f = operand_f(v);
    Array* g = operand_g(v);
    switch (b->id) {
    case ID_BOND:
        if (f && g && (is_noun(f) != is_noun(g))) return bonded_inverse(v);
        break;
    case ID_RANK:
        if (is_verb(f)) return ranked(derive_inverse(f), g);
        break;
    case ID_WITH_INVERSE:
        if (is_verb(f) && is_verb(g)) return obverse(g, v);
        break;
    case ID_POWER:
        if (is_verb(f)) return power_inverse(v);
        break;
    case ID_COMMUTE:
        if (is_verb(f) && !is_named_reference(v)) return commute_inverse(f, v);
        break;
    case ID_PREFIX:
    case ID_SUFFIX:
        return scan_inverse(v);
    default:
        break;
    }
    const bool two_verbs = is_verb(f) && is_verb(g);
    if (two_verbs && (b->id == ID_BOND || b->id == ID_AT)) {
        Array* inverse_u = derive_inverse(f);
        return inverse_u ? at(derive_inverse(g), inverse_u) : nullptr;
    }
    if (two_verbs && (b->id == ID_BOND_INFINITE || b->id == ID_AT_INFINITE)) {
        Array* inverse_u = derive_inverse(f);
        return inverse_u ? at_infinite(derive_inverse(g), inverse_u) : nullptr;
    }
    return linear_inverse(v);
}

// ($&q)@(}.@$): an array of the shape of an item of y, filled with q.
Array* item_filled_with(Array* q) {
    return at(bond(prim('$'), q), at(prim(ID_DROP), prim('$')));
}

// (i.@(1&{.))@(}.@$): the identity permutation whose order is the first axis of an item.
Array* item_permutation() {
    const LetterIds L = letter_ids();
    return at(at(prim(L.i), bond(boolean_one, prim(ID_TAKE))), at(prim(ID_DROP), prim('$')));
}

// The identity element of a primitive with one, by its id; null (nothing signalled) for none.
Array* simple_identity(uint8_t id) {
    const LetterIds L = letter_ids();
    switch (id) {
    case '!': case '%': case '*': case '=': case '^': case ID_INCREMENT: case ID_LCM: case ID_ROOT:
        return boolean_one;
    case '|': case '<': case '>': case '+': case '-': case ID_GCD: case ID_NOT_EQUAL:
        return boolean_zero;
    case ID_FLOOR:
        return float_infinity;
    case ID_CEILING:
        return make_floating_scalar(-infinity_double);
    default:
        return id == L.j || id == L.r ? boolean_zero : nullptr;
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

Array* identity_of_verb(Array* v);

// u&.w: the inverse of w applied to u's identity element.
Array* under_identity(Array* v) {
    Array* u_identity = call_monad(empty_boolean_list, identity_of_verb(operand_f(v)));
    return call_monad(u_identity, derive_inverse(operand_g(v)));
}

bool is_matrix_product(const Array* v) {
    return is_dot_of(v, '+', '*') || is_dot_of(v, ID_GCD, ID_LCM) ||
           is_dot_of(v, ID_NOT_EQUAL, ID_LCM);
}

Array* identity_of_verb(Array* v) {
    if (!is_verb(v)) return fail_with(ERR_DOMAIN);
    const LetterIds L = letter_ids();
    const FunctionBody* b = body_of(v);
    if (is_primitive(v)) {
        if (Array* q = simple_identity(b->id)) return item_filled_with(q);
        if (b->id == ',')   // ((i.@(0&,))@(2&}.))@$
            return at(at(at(prim(L.i), bond(boolean_zero, prim(','))),
                         bond(integer_two, prim(ID_DROP))),
                      prim('$'));
        if (b->id == '{' || b->id == L.c) return item_permutation();
        if (b->id == ID_MATRIX_INVERSE) return at(prim('='), item_permutation());
        return fail_with(ERR_DOMAIN);
    }
    if (is_matrix_product(v)) return at(prim('='), item_permutation());
    if (b->id == ID_INSERT) {
        Array* f = operand_f(v);
        if (!is_verb(f)) return fail_with(ERR_DOMAIN);
        return at(identity_of_verb(f), prim('#'));
    }
    if (b->id == ID_UNDER && is_verb(operand_f(v)) && is_verb(operand_g(v)))
        return item_filled_with(under_identity(v));
    if (b->id == L.b) {
        Array* q = boolean_function_identity(operand_f(v));
        return q ? item_filled_with(q) : fail_with(ERR_DOMAIN);
    }
    return fail_with(ERR_DOMAIN);
}

// The operand fixed, which must still be a verb.
Array* fixed_verb(Array* u) {
    if (!is_verb(u)) return fail_with(ERR_DOMAIN);
    Array* v = make_fixed(u);
    return !v || is_verb(v) ? v : fail_with(ERR_DOMAIN);
}

}  // namespace

bool is_dot_of(const Array* v, uint8_t a, uint8_t b) {
    if (!is_verb(v)) return false;
    const FunctionBody* d = body_of(v);
    if (d->id != ID_DOT) return false;
    const Array* f = deref(d->f);
    const Array* g = deref(d->g);
    if (!is_verb(f) || !is_verb(g)) return false;
    const Array* u = deref(body_of(f)->f);
    return body_of(f)->id == ID_INSERT && is_verb(u) && body_of(u)->id == a &&
           body_of(g)->id == b;
}

Array* bonded_inverse(Array* v) {
    if (!v) return nullptr;
    const TempMark mark;
    Array* f = operand_f(v);
    Array* g = operand_g(v);
    return mark.keep(is_noun(f) ? left_bonded_inverse(f, g, v) : right_bonded_inverse(f, g, v));
}

Array* linear_inverse(Array* u) {
    if (!u) return nullptr;
    const TempMark mark;
    const LetterIds L = letter_ids();
    Array* identity_matrix = at(at(prim('='), prim(L.i)), prim('#'));
    Array* inverted = at(at_infinite(prim(ID_MATRIX_INVERSE), u), identity_matrix);
    return mark.keep(obverse(make_fork(inverted, matrix_product(), prim(']')), u));
}

Array* inverse_of(Array* u) {
    if (!u) return nullptr;
    const TempMark mark;
    return mark.keep(derive_inverse(fixed_verb(u)));
}

Array* identity_function_of(Array* u) {
    if (!u) return nullptr;
    const TempMark mark;
    return mark.keep(identity_of_verb(fixed_verb(u)));
}
