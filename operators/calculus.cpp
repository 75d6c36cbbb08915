// The calculus operators.
//
// A derivative is a verb made from the operand's tree by rules over primitive ids. The rules of
// scalar_derivative give the derivative of an atomic verb atom by atom; derivative_of gives the
// derivative at an array, a tensor of shape ($y) , $y for an atomic verb (its scalar derivative
// on the diagonal), and has rules of its own for the structural verbs, compositions and forks.
// A rule that does not apply gives null without an error, and the numeric derivative takes over.
//
// Invariants:
// - Every derived verb is built from primitives with the ordinary builders, or by parsing one of
//   the built-in phrases below, so that it displays and applies as the same phrase typed would.
// - The numeric derivative moves one atom of a working copy of y at a time and puts the saved atom
//   back afterwards (never subtracting the step again, which would leave a residue where the
//   addition was inexact); a copy that the verb kept is replaced rather than changed.
#include "operators/calculus.h"

#include <cmath>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/parser.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "core/words.h"
#include "operators/compose.h"
#include "operators/fix.h"
#include "verbs/arith.h"
#include "verbs/box.h"
#include "verbs/elementary.h"
#include "verbs/misc.h"
#include "verbs/shape.h"
#include "verbs/take.h"

namespace {

constexpr int32_t I = INFINITE_RANK;

// Primitive ids of the language level that has these operators.
constexpr uint8_t ID_PERMUTATION_INDEX = 193;   // A.
constexpr uint8_t ID_CYCLES = 196;       // C.
constexpr uint8_t ID_DERIVATIVE = 197;   // D.
constexpr uint8_t ID_IMAGINARY = 202;    // j.
constexpr uint8_t ID_CIRCLE = 203;       // o.
constexpr uint8_t ID_POLYNOMIAL = 204;   // p.
constexpr uint8_t ID_POLAR = 205;        // r.
constexpr uint8_t ID_TAYLOR = 207;       // t.
constexpr uint8_t ID_TAYLOR_APPROX = 208;   // T.

// The built-in phrases.
constexpr const char* DIAGONAL_TENSOR = "* =/~@(i.@$)";
constexpr const char* TIMES_SQUARED_LOG = "* *:@^.";
constexpr const char* RECIPROCAL_DERIVATIVE = "- @%@*:";
constexpr const char* SQUARE_ROOT_DERIVATIVE = "-:@%@%:";
constexpr const char* EQUAL_TABLE = "=/";
constexpr const char* SHAPE_INDICES = "i.@$";
constexpr const char* REVERSE_DERIVATIVE = "(|.=/])@(i.@$)";
constexpr const char* TRANSPOSE_DERIVATIVE = "(|:=/])@(i.@$)";
// The derivative of +/ : atom (i, J) of y against atom J of the sum. The tensors of a derivative
// run over the argument's axes first, then over the result's, as the numeric derivative's do.
constexpr const char* SUM_DERIVATIVE = "((*/@}.@$ | ]) =/ {.)@(i.@$)";
// The derivatives of +/\ and +/\. : atom (i, J) of y against atom (a, J) of the sums, for i at
// most a (prefixes) or at least a (suffixes).
constexpr const char* SUM_PREFIX_DERIVATIVE =
    "(((<.@% */@}.@$) <:/ (<.@% */@}.@$)) *. ((*/@}.@$ | ]) =/ (*/@}.@$ | ])))@(i.@$)";
constexpr const char* SUM_SUFFIX_DERIVATIVE =
    "(((<.@% */@}.@$) >:/ (<.@% */@}.@$)) *. ((*/@}.@$ | ]) =/ (*/@}.@$ | ])))@(i.@$)";
// The chain rule's product: x is the boxed pair of w' y and v' w y, y the argument; the first
// is summed against the second over every axis of w y (none for a scalar w y, so an outer
// product), by the matrix product of the two made tables.
constexpr const char* CHAIN_PRODUCT =
    "'' : '(((#$y.) {. $a) , k }. $b) $ , (((*/ (#$y.) {. $a) , n) $ , a) +/ . * "
    "(n , */ k }. $b) $ , b [ n =. */ k {. $b [ k =. (#$a) - #$y. [ a =. >{.x. [ b =. >{:x.'";
// The product rule's terms at an array: x is the boxed pair of a tensor a over the argument y's
// axes and a tine's value b; every cell of a after y's axes is multiplied by (or divided by) the
// whole of b.
constexpr const char* TENSOR_TIMES =
    "'' : 'a *\"(((#$a) - #$y.) , #$b) b [ a =. >{.x. [ b =. >{:x.'";
constexpr const char* TENSOR_DIVIDE =
    "'' : 'a %\"(((#$a) - #$y.) , #$b) b [ a =. >{.x. [ b =. >{:x.'";
constexpr const char* BINOMIAL_TWO_COEFFICIENTS = "0 _0.5 0.5";
constexpr const char* EXPONENTIAL_SERIES =
    "'g (] * g >:@~: g@+:)^:_ ] 1 [. g=.p.&y.@(^ t.)@i.' : '' \" 0";

Array* prim(uint8_t id) { return primitive_by_id(id); }
bool is_verb(const Array* a) { return a && a->type == T_VERB; }
Array* operand_f(const Array* v) { return deref(body_of(v)->f); }
Array* operand_g(const Array* v) { return deref(body_of(v)->g); }
Array* operand_h(const Array* v) { return deref(body_of(v)->h); }
uint8_t id_of(const Array* v) { return body_of(v)->id; }

bool is_primitive(const Array* v) {
    const FunctionBody* b = body_of(v);
    return !b->f && !b->g && !b->h && primitive_row(b->id);
}

bool is_primitive(const Array* v, uint8_t id) {
    return is_verb(v) && id_of(v) == id && is_primitive(v);
}

// m&v or u&n: a bond of exactly one noun.
bool is_bonded(const Array* v) {
    if (id_of(v) != ID_BOND) return false;
    const Array* f = operand_f(v);
    const Array* g = operand_g(v);
    return f && g && (is_noun(f) != is_noun(g));
}

// v@w, v&w (and with both=true v@:w, v&:w) with two verbs.
bool is_composition(const Array* v, bool infinite_too) {
    const uint8_t id = id_of(v);
    const bool kind = id == ID_AT || id == ID_BOND ||
                      (infinite_too && (id == ID_AT_INFINITE || id == ID_BOND_INFINITE));
    return kind && is_verb(operand_f(v)) && is_verb(operand_g(v));
}

// f/ for the primitive f.
bool is_insert_of(const Array* v, uint8_t id) {
    return is_verb(v) && id_of(v) == ID_INSERT && is_primitive(operand_f(v), id);
}

bool is_numeric_noun(const Array* a) { return a && (a->type & T_NUMERIC); }

// The value of a numeric scalar that is a whole number, else a value outside every rule.
double whole_value(Array* a) {
    if (!is_numeric_noun(a) || a->rank != 0 || a->type == T_COMPLEX) return NAN;
    Array* d = convert_or_fail(T_FLOATING, a);
    if (!d) return NAN;
    const double v = atoms<double>(d)[0];
    return v == std::floor(v) ? v : NAN;
}

Array* bond(Array* u, Array* v) { return make_bond_or_compose(u, v); }
Array* at(Array* u, Array* v) { return make_atop(u, v); }

// m"0.
Array* constant_verb(Array* m) { return rank_conjunction(m, boolean_zero, nullptr); }

// p * q.
Array* times_fork(Array* p, Array* q) { return make_fork(p, prim('*'), q); }

// (* =/~@(i.@$))@:d: the tensor of shape ($y) , $y holding d y on its diagonal.
Array* diagonal_derivative(Array* d) {
    return make_atop_infinite(run_phrase(DIAGONAL_TENSOR), d);
}

// ({&(c , 0))@((#c)&<.): coefficient k of c, and 0 beyond its end.
Array* coefficient_list_verb(Array* c) {
    if (!c) return nullptr;
    return at(bond(prim('{'), append(c, boolean_zero)), bond(tally(c), prim(ID_FLOOR)));
}

// The fork ((t ,&< p) c ]): the phrase c applied to the pair of the tensor t y and the value p y,
// with the argument y.
Array* tensor_product(Array* t, Array* p, const char* phrase) {
    Array* pair = make_fork(t, bond(prim(','), prim('<')), p);
    return make_fork(pair, run_phrase(phrase), prim(']'));
}

// The derivative of the fork (f g h) from the derivatives of its tines, by g. The derivatives
// are atom by atom, or (tensor) tensors over the argument's axes, whose products with the
// tines' values pair each cell of the tensor with the whole value.
Array* fork_derivative(Array* fork, Array* fd, Array* hd, bool tensor) {
    Array* f = operand_f(fork);
    Array* g = operand_g(fork);
    Array* h = operand_h(fork);
    if (!is_primitive(g)) return nullptr;
    Array* fd_h = tensor ? tensor_product(fd, h, TENSOR_TIMES) : times_fork(fd, h);
    Array* hd_f = tensor ? tensor_product(hd, f, TENSOR_TIMES) : times_fork(f, hd);
    switch (id_of(g)) {
    case '%': {
        Array* numerator = make_fork(fd_h, prim('-'), hd_f);
        Array* square = at(prim(ID_SQUARE), h);
        return tensor ? tensor_product(numerator, square, TENSOR_DIVIDE)
                      : make_fork(numerator, prim('%'), square);
    }
    case '*':
        return make_fork(fd_h, prim('+'), hd_f);
    case '+':
    case '-':
        return make_fork(fd, g, hd);
    default:
        return nullptr;
    }
}

using Derive = Array* (*)(Array*);

// (v')"n for u = v"n, v' by the given rules.
Array* rank_rule(Array* u, Derive derive) {
    Array* d = derive(operand_f(u));
    return d ? rank_conjunction(d, operand_g(u), nullptr) : nullptr;
}

// The fork rule, with the outer tines' derivatives by the given rules.
Array* fork_rule(Array* u, Derive derive) {
    Array* fd = derive(operand_f(u));
    Array* hd = fd ? derive(operand_h(u)) : nullptr;
    return hd ? fork_derivative(u, fd, hd, derive == &derivative_of) : nullptr;
}

// The derivative of a bonded atomic verb whose noun is a scalar.
Array* bonded_derivative(Array* v) {
    const bool noun_left = is_noun(operand_f(v));
    Array* noun = noun_left ? operand_f(v) : operand_g(v);
    Array* verb = noun_left ? operand_g(v) : operand_f(v);
    if (!is_numeric_noun(noun) || noun->rank != 0 || !is_primitive(verb)) return nullptr;
    const uint8_t id = id_of(verb);
    if (noun_left) {
        Array* m = noun;
        switch (id) {
        case '%': return at(bond(negate(m), prim('%')), prim(ID_SQUARE));
        case '*': return constant_verb(m);
        case '-': return constant_verb(integer_minus_one);
        case '+': return constant_verb(boolean_one);
        case '^': return at(bond(natural_log(m), prim('*')), bond(m, prim('^')));
        case ID_LOG: return at(prim('%'), bond(natural_log(m), prim('*')));
        case ID_CIRCLE: {
            const double k = whole_value(m);
            if (k == 1) return bond(integer_two, prim(ID_CIRCLE));
            if (k == 2) return at(prim('-'), bond(boolean_one, prim(ID_CIRCLE)));
            if (k == 3)
                return at(at(prim('%'), prim(ID_SQUARE)), bond(integer_two, prim(ID_CIRCLE)));
            if (k == 5) return bond(make_integer_scalar(6), prim(ID_CIRCLE));
            if (k == 6) return bond(make_integer_scalar(5), prim(ID_CIRCLE));
            if (k == 7)
                return at(at(prim('%'), prim(ID_SQUARE)),
                          bond(make_integer_scalar(6), prim(ID_CIRCLE)));
            return nullptr;
        }
        default: return nullptr;
        }
    }
    Array* n = noun;
    switch (id) {
    case '%': return constant_verb(divide(boolean_one, n));
    case '*': return constant_verb(n);
    case '-':
    case '+': return constant_verb(boolean_one);
    case '^': {
        const double k = whole_value(n);
        if (k == 0) return constant_verb(boolean_zero);
        if (k == 1) return constant_verb(boolean_one);
        if (k == 2) return prim(ID_DOUBLE);
        return at(bond(n, prim('*')), bond(prim('^'), minus(n, boolean_one)));
    }
    case ID_LOG:
        return at(bond(negate(natural_log(n)), prim('%')), run_phrase(TIMES_SQUARED_LOG));
    default: return nullptr;
    }
}

// The derivative of m&v at an array: the 0-1 tensor of the structural verbs, the derivative
// polynomial of p. .
Array* bonded_array_derivative(Array* v) {
    Array* m = operand_f(v);
    Array* verb = operand_g(v);
    if (!is_noun(m) || !is_primitive(verb)) return nullptr;
    switch (id_of(verb)) {
    case '{':
    case ID_REVERSE:
    case ID_TRANSPOSE:
    case ID_PERMUTATION_INDEX:
    case ID_CYCLES:
        return at(make_hook(run_phrase(EQUAL_TABLE), v), run_phrase(SHAPE_INDICES));
    case ID_POLYNOMIAL: {
        if (m->rank > 1 || (m->atom_count && !(m->type & T_NUMERIC))) return nullptr;
        if (m->atom_count < 2) return constant_verb(boolean_zero);
        Array* scaled = times(m, integers(tally(m)));
        return bond(drop(boolean_one, scaled), prim(ID_POLYNOMIAL));
    }
    default:
        return nullptr;
    }
}

// The coefficient verb of a name-free verb, or "domain error".
Array* taylor_coefficient_verb(Array* u) {
    if (is_bonded(u)) {
        Array* m = operand_f(u);
        Array* v = operand_g(u);
        if (is_noun(m) && is_primitive(v, '!') && whole_value(m) == 2)
            return coefficient_list_verb(run_phrase(BINOMIAL_TWO_COEFFICIENTS));
        if (is_noun(m) && is_primitive(v, ID_POLYNOMIAL) && m->rank <= 1 &&
            (m->type & T_NUMERIC || !m->atom_count))
            return coefficient_list_verb(m);
        return fail_with(ERR_DOMAIN);
    }
    if (is_primitive(u, '^')) return at(prim('%'), prim('!'));
    if (id_of(u) == ID_FORK)
        return make_fork(make_taylor_coefficients(operand_f(u)), operand_g(u),
                         make_taylor_coefficients(operand_h(u)));
    return fail_with(ERR_DOMAIN);
}

// u T. n for a name-free u: the polynomial of n terms, or for infinite n the summed series of ^.
Array* taylor_polynomial(Array* u, int32_t n, bool infinite) {
    if (infinite) {
        if (!is_primitive(u, '^')) return fail_with(ERR_DOMAIN);
        return run_phrase(EXPONENTIAL_SERIES);
    }
    Array* c = call_monad(integers(make_integer_scalar(n)), make_taylor_coefficients(u));
    if (!c) return nullptr;
    return bond(c, prim(ID_POLYNOMIAL));
}

// The order of a D. or T. verb, from its g.
int32_t order_of(Array* self) { return atoms<int32_t>(operand_g(self))[0]; }

// Whether two verbs are built alike: the same bodies over the same nouns, atom for atom (boxed
// nouns never count as alike), so that every rule gives them the same derivative.
bool same_tree(const Array* a, const Array* b) {
    if (a == b) return true;
    if (!a || !b || a->type != b->type) return false;
    if (!(a->type & T_FUNCTION)) {
        if ((a->type & (T_BOXED | T_FILLBOX)) || a->rank != b->rank ||
            a->atom_count != b->atom_count)
            return false;
        const size_t bytes = size_t(a->atom_count) * atom_size(a->type);
        return std::memcmp(axes(a), axes(b), sizeof(int32_t) * size_t(a->rank)) == 0 &&
               std::memcmp(atoms<char>(a), atoms<char>(b), bytes) == 0;
    }
    const FunctionBody* p = body_of(a);
    const FunctionBody* q = body_of(b);
    return p->monad == q->monad && p->dyad == q->dyad && p->flag == q->flag && p->mr == q->mr &&
           p->lr == q->lr && p->rr == q->rr && p->id == q->id &&
           same_tree(deref(p->f), deref(q->f)) && same_tree(deref(p->g), deref(q->g)) &&
           same_tree(deref(p->h), deref(q->h));
}

}  // namespace

Array* run_phrase(const char* text) {
    const TempMark mark;
    Array* z = parse_sentence(tokenize(make_literal_from_cstring(text)));
    return mark.keep(z);
}

Array* scalar_derivative(Array* u) {
    if (!is_verb(u)) return nullptr;
    const TempMark mark;
    if (is_bonded(u)) return mark.keep(bonded_derivative(u));
    const uint8_t id = id_of(u);
    if (id == ID_RANK) {
        Array* f = operand_f(u);
        if (is_noun(f))
            return is_numeric_noun(f) && f->rank == 0 && all_zero(operand_g(u))
                       ? mark.keep(constant_verb(boolean_zero))
                       : nullptr;
        return mark.keep(rank_rule(u, &scalar_derivative));
    }
    if (is_composition(u, true)) {
        Array* v = operand_f(u);
        Array* w = operand_g(u);
        Array* vd = scalar_derivative(v);
        Array* wd = vd ? scalar_derivative(w) : nullptr;
        if (!wd) return nullptr;
        return mark.keep(times_fork(wd, at(vd, w)));
    }
    if (id == ID_FORK) return mark.keep(fork_rule(u, &scalar_derivative));
    if (!is_primitive(u)) return nullptr;
    if (id >= ID_CONSTANT_0 && id <= ID_CONSTANT_0 + 9) return mark.keep(prim(ID_CONSTANT_0));
    switch (id) {
    case '%': return mark.keep(run_phrase(RECIPROCAL_DERIVATIVE));
    case '-':
    case ID_NOT: return mark.keep(constant_verb(integer_minus_one));
    case '[':
    case ']':
    case ID_DECREMENT:
    case ID_INCREMENT: return mark.keep(constant_verb(boolean_one));
    case '^': return u;
    case ID_DOUBLE: return mark.keep(constant_verb(integer_two));
    case ID_SQUARE: return mark.keep(prim(ID_DOUBLE));
    case ID_HALVE: return mark.keep(constant_verb(make_floating_scalar(0.5)));
    case ID_ROOT: return mark.keep(run_phrase(SQUARE_ROOT_DERIVATIVE));
    case ID_LOG: return mark.keep(prim('%'));
    case ID_IMAGINARY: return mark.keep(constant_verb(imaginary_unit));
    case ID_CIRCLE: return mark.keep(constant_verb(float_pi));
    case ID_POLAR: return mark.keep(at(prim(ID_IMAGINARY), prim(ID_POLAR)));
    default: return nullptr;
    }
}

Array* derivative_of(Array* u) {
    if (!u) return nullptr;
    const TempMark mark;
    u = make_fixed(u);
    if (!u) return nullptr;
    if (u->type != T_VERB) return fail_with(ERR_DOMAIN);
    if (Array* d = scalar_derivative(u)) {
        if (id_of(u) == ID_RANK && all_zero(operand_g(u))) return mark.keep(d);
        return mark.keep(diagonal_derivative(d));
    }
    if (error_number) return nullptr;
    const uint8_t id = id_of(u);
    if (is_bonded(u)) return mark.keep(bonded_array_derivative(u));
    if (id == ID_RANK) {
        Array* f = operand_f(u);
        if (is_noun(f)) {
            if (!is_numeric_noun(f)) return nullptr;
            Array* zeros = at(bond(prim('$'), boolean_zero), prim('$'));
            return mark.keep(rank_conjunction(zeros, operand_g(u), nullptr));
        }
        return mark.keep(rank_rule(u, &derivative_of));
    }
    if (is_composition(u, false)) {
        Array* v = operand_f(u);
        Array* w = operand_g(u);
        Array* wd = derivative_of(w);
        Array* vd = wd ? derivative_of(v) : nullptr;
        if (!vd) return nullptr;
        Array* chain = tensor_product(wd, at(vd, w), CHAIN_PRODUCT);
        // At w's rank, as v@w itself applies, so that a cell's derivative is taken cell by cell.
        const int32_t r = monad_rank_of(w);
        if (chain && r < I) chain = rank_conjunction(chain, make_integer_scalar(r), nullptr);
        return mark.keep(chain);
    }
    if (is_insert_of(u, '+')) return mark.keep(run_phrase(SUM_DERIVATIVE));
    if ((id == ID_PREFIX || id == ID_SUFFIX) && is_insert_of(operand_f(u), '+'))
        return mark.keep(run_phrase(id == ID_PREFIX ? SUM_PREFIX_DERIVATIVE : SUM_SUFFIX_DERIVATIVE));
    if (is_primitive(u, ID_REVERSE)) return mark.keep(run_phrase(REVERSE_DERIVATIVE));
    if (is_primitive(u, ID_TRANSPOSE)) return mark.keep(run_phrase(TRANSPOSE_DERIVATIVE));
    if (id == ID_FORK) return mark.keep(fork_rule(u, &derivative_of));
    return nullptr;
}

Array* repeat_derivative(Array* u, int32_t n) {
    if (n < 0) return fail_with(ERR_NONCE);
    const TempMark mark;
    Array* d = u;
    for (int32_t k = 0; k < n; ++k) {
        Array* next = derivative_of(d);
        if (!next) return nullptr;
        // A verb that is its own derivative (a constant 0, ^"0) is every later derivative too.
        if (same_tree(next, d)) {
            d = next;
            break;
        }
        d = mark.keep(next);   // only the latest derivative is held
    }
    return mark.keep(d);
}

Array* make_derivative(Array* u, Array* n, Array*) {
    if (!u || !n) return nullptr;
    if (!is_verb(u) || !is_noun(n)) return fail_with(ERR_DOMAIN);
    const TempMark mark;
    Array* k = to_integer(n);
    if (!k) return nullptr;
    if (k->rank != 0 || atoms<int32_t>(k)[0] < 0) return fail_with(ERR_NONCE);
    if (is_name_free(u)) {
        if (Array* d = repeat_derivative(u, atoms<int32_t>(k)[0])) return mark.keep(d);
        if (error_number) return nullptr;
    }
    const int32_t r = monad_rank_of(u);
    return mark.keep(make_function(ID_DERIVATIVE, T_VERB, &derivative_monad, &derivative_dyad, u,
                                   k, nullptr, 0, r, 0, r));
}

Array* derivative_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const FunctionBody* b = body_of(self);
    if (b->mr < y->rank) return apply_monad_cells(y, self, b->mr, &derivative_monad);
    const TempMark mark;
    if (!(y->type & T_NUMERIC)) return fail_with(ERR_DOMAIN);
    if (y->type != T_COMPLEX && y->type != T_FLOATING) y = convert_or_fail(T_FLOATING, y);
    if (!y) return nullptr;
    if (Array* d = repeat_derivative(operand_f(self), order_of(self)))
        return mark.keep(call_monad(y, d));
    if (error_number) return nullptr;
    return mark.keep(numeric_derivative(y, self));
}

Array* derivative_dyad(Array*, Array*, Array*) { return fail_with(ERR_DOMAIN); }

namespace {

// The forward differences of verb at y, one atom of y at a time.
Array* numeric_derivative_of(Array* y, Array* verb) {
    const TempMark mark;
    Array* f0 = call_monad(y, verb);
    if (!f0) return nullptr;
    if (y->type != T_FLOATING) return fail_with(ERR_NONCE);
    Array* work = copy_array(y);
    Array* z = alloc_array(T_BOXED, y->atom_count, y->rank, axes(y));
    if (!work || !z) return nullptr;
    for (int32_t i = 0; i < y->atom_count; ++i) {
        const TempMark step;
        const double saved = atoms<double>(y)[i];
        const double h = saved == 0 ? 1e-6 : saved * 1e-6;
        atoms<double>(work)[i] = saved + h;
        Array* moved = call_monad(work, verb);
        Array* q = step.keep(divide(minus(moved, f0), make_floating_scalar(h)));
        if (!q) return nullptr;
        set_box_item(z, i, q);
        if (work->use_count == 1) {
            atoms<double>(work)[i] = saved;
        } else if (!(work = copy_array(y))) {
            return nullptr;
        }
    }
    return mark.keep(open_box(z));
}

}  // namespace

// An order of 2 or more differentiates the derivative of one order less numerically in turn,
// each order nested in the one above it like a named call, and within the same limit.
Array* numeric_derivative(Array* y, Array* self) {
    if (!y) return nullptr;
    const int32_t n = order_of(self);
    if (n < 2) return numeric_derivative_of(y, operand_f(self));
    if (call_depth + 1 >= edition->max_call_depth) return fail_with(ERR_LIMIT);
    const TempMark mark;
    Array* verb = make_derivative(operand_f(self), make_integer_scalar(n - 1));
    if (!verb) return nullptr;
    ++call_depth;
    Array* z = numeric_derivative_of(y, verb);
    --call_depth;
    return mark.keep(z);
}

Array* make_taylor_coefficients(Array* u, Array*) {
    if (!u) return nullptr;
    if (!is_verb(u)) return fail_with(ERR_DOMAIN);
    if (!is_name_free(u))
        return make_function(ID_TAYLOR, T_VERB, &taylor_deferred_monad, nullptr, u, nullptr,
                             nullptr, 0, I, I, I);
    const TempMark mark;
    return mark.keep(taylor_coefficient_verb(u));
}

Array* taylor_deferred_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* u = make_fixed(operand_f(self));
    if (!u) return nullptr;
    if (u->type != T_VERB) return fail_with(ERR_DOMAIN);
    return mark.keep(call_monad(y, taylor_coefficient_verb(u)));
}

Array* make_taylor_approx(Array* u, Array* n, Array*) {
    if (!u || !n) return nullptr;
    if (!is_verb(u) || !is_noun(n)) return fail_with(ERR_DOMAIN);
    if (n->rank != 0) return fail_with(ERR_RANK);
    const TempMark mark;
    Array* k = to_integer_clamped(2147483647, n);
    if (k) k = to_integer(k);
    if (!k) return nullptr;
    if (atoms<int32_t>(k)[0] < 0) return fail_with(ERR_DOMAIN);
    if (!is_name_free(u))
        return mark.keep(make_function(ID_TAYLOR_APPROX, T_VERB, &taylor_approx_deferred_monad,
                                       nullptr, u, n, nullptr, 0, I, I, I));
    const bool infinite = n->type == T_FLOATING && std::isinf(atoms<double>(n)[0]);
    return mark.keep(taylor_polynomial(u, atoms<int32_t>(k)[0], infinite));
}

Array* taylor_approx_deferred_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* u = make_fixed(operand_f(self));
    if (!u) return nullptr;
    if (u->type != T_VERB) return fail_with(ERR_DOMAIN);
    return mark.keep(call_monad(y, make_taylor_approx(u, operand_g(self))));
}
