// Tacit translation of explicit adverbs and conjunctions.
//
// The operands are taken to be verbs while the sentence is parsed (x. and y. hold the verb [), so
// that they take part in trains. The translation of a value that depends on the operands is a
// modifier that gives the value when it is applied to them: x. of an adverb is the operand adverb
// ([. bonded with +, which gives its operand back), x. and y. of a conjunction are [. and ]. .
// A train with dependent tines is rebuilt at each application from a gerund: the tie joins the
// tines, the constant ones as they are and the dependent ones as computed, and \ turns the gerund
// into the fork or hook. Applying a dependent verb to a noun, or a sentence that assigns, has no
// translation: such a text gives the explicit adverb or conjunction.
#include "core/tacit_modifiers.h"

#include <cstring>

#include "core/arrays.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/explicit.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/names.h"
#include "core/parser.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tacit_verbs.h"
#include "core/tempstack.h"
#include "core/trains.h"
#include "core/words.h"

namespace {

// The pieces every modifier translation uses, made for each.
struct Pieces {
    Array* left;      // [.
    Array* right;     // ].
    Array* tie;       // `
    Array* train;     // \ (a gerund to its train)
    Array* operand;   // the operand adverb: [. bonded with +
};
Pieces* pieces = nullptr;

inline Array* slot(Ref* stack, int32_t i) { return deref(stack[i]); }

Array* item1(Array* a) { return deref(body_of(a)->f); }
Array* item2(Array* a) { return deref(body_of(a)->g); }
Array* item3(Array* a) { return deref(body_of(a)->h); }

bool is_pair(const Array* a) {
    return a && (a->type & T_MODIFIER) && body_of(a)->id == ID_MODIFIER_PAIR;
}
bool is_triple(const Array* a) {
    return a && (a->type & T_MODIFIER) && body_of(a)->id == ID_MODIFIER_TRIPLE;
}
bool is_bonded(const Array* a) { return a && a->type == T_ADVERB && body_of(a)->id == ID_BONDED; }

bool is_conjunction(const Array* a) { return a->type == T_CONJUNCTION; }
bool is_adverb(const Array* a) { return a->type == T_ADVERB; }

// The last item of a pair or triple.
Array* last_item(Array* a) { return is_pair(a) ? item2(a) : item3(a); }

// The tie bound on its left side (u ` v with v bound) and on its right side (u bound).
bool is_tie_right(Array* a) { return is_bonded(a) && same_function_body(item1(a), pieces->tie); }
bool is_tie_left(Array* a) { return is_bonded(a) && same_function_body(item2(a), pieces->tie); }

Array* constant_adverb(Array* value) { return make_bonded_modifier(pieces->right, value); }

Array* tie_of(Array* u, Array* v) { return call_dyad(u, v, pieces->tie); }

Array* tie_right(Array* v) { return make_bonded_modifier(pieces->tie, v); }
Array* tie_left(Array* u) { return make_bonded_modifier(u, pieces->tie); }

Array* to_train(Array* a) { return compose_translations(a, pieces->train); }

Array* tie_and_train(Array* a, Array* b) {
    return compose_translations(a, compose_translations(b, pieces->train));
}

// A tine's value and translation.
struct Tine {
    Array* value;
    Array* translation;
};

Tine tine(Ref* stack, int32_t i) { return {slot(stack, i), translation_at(i)}; }

Array* adverb_of(const Tine& t) {
    return t.translation ? t.translation : constant_adverb(t.value);
}

Array* conjunction_of(const Tine& t) {
    return t.translation ? t.translation : constant_conjunction_of(t.value, nullptr);
}

bool any_dependent(int32_t begin, int32_t end) {
    for (int32_t i = begin; i <= end; ++i)
        if (translation_at(i)) return true;
    return false;
}

Array* impossible() {
    mark_impossible();
    return nullptr;
}

// The value of a rule's span. One that depends on the operands is computed from the placeholder
// verb, standing for the operands to come; when the placeholder cannot give it (an operand meant
// to be a noun, as in x. : 1), there is no tacit form, and the explicit modifier is made without
// an error. A break still ends the translation.
Array* value_of(RuleAction rule, int32_t begin, int32_t end, Ref* stack) {
    if (!any_dependent(begin, end)) return rule(begin, end, stack);
    const uint8_t display = error_display_enabled;
    error_display_enabled = 0;
    Array* z = rule(begin, end, stack);
    error_display_enabled = display;
    if (z || error_number == ERR_BREAK) return z;
    error_number = 0;
    return impossible();
}

Array* fork_translation(const Tine& f, const Tine& g, const Tine& h) {
    const bool conjunction = translation->conjunction;
    const bool df = f.translation, dg = g.translation, dh = h.translation;
    Array* tie = pieces->tie;
    if (!df && !dg && !dh) return nullptr;
    if (!df && !dg) return tie_and_train(h.translation, tie_left(tie_of(f.value, g.value)));
    if (!df && !dh) {
        if (conjunction)
            return tie_and_train(make_translated_train3(adverb_of(f), tie, adverb_of(g)),
                                 tie_right(h.value));
        return tie_and_train(compose_translations(g.translation, tie_left(f.value)),
                             tie_right(h.value));
    }
    if (!df) return tie_and_train(make_translated_train3(adverb_of(g), tie, adverb_of(h)),
                                  tie_left(f.value));
    if (!dg && !dh) return tie_and_train(f.translation, tie_right(tie_of(g.value, h.value)));
    if (!dg) {
        if (conjunction) return make_translated_train3(conjunction_of(f), g.value, conjunction_of(h));
        return compose_translations(
            pieces->operand,
            make_translated_train3(compose_translations(pieces->left, f.translation), g.value,
                                   compose_translations(pieces->left, h.translation)));
    }
    if (!dh)
        return tie_and_train(make_translated_train3(adverb_of(f), tie, adverb_of(g)),
                             tie_right(h.value));
    return to_train(make_translated_train3(make_translated_train3(adverb_of(f), tie, adverb_of(g)),
                                           tie, adverb_of(h)));
}

Array* hook_translation(const Tine& f, const Tine& g) {
    if (!f.translation && !g.translation) return nullptr;
    if (!f.translation) {
        if (translation->conjunction)
            return to_train(make_translated_train3(adverb_of(f), pieces->tie, adverb_of(g)));
        return tie_and_train(g.translation, tie_left(f.value));
    }
    if (!g.translation) return tie_and_train(f.translation, tie_right(g.value));
    return to_train(make_translated_train3(adverb_of(f), pieces->tie, adverb_of(g)));
}

}  // namespace

bool same_function_body(const Array* a, const Array* b) {
    return a && b && a->type == b->type && (a->type & T_FUNCTION) &&
           std::memcmp(body_of(a), body_of(b), sizeof(FunctionBody)) == 0;
}

Array* constant_conjunction_of(Array* value, Array* t) {
    if (t) return t;
    return make_modifier_train2(pieces->right, constant_adverb(value));
}

Array* compose_translations(Array* a, Array* b) {
    if (!a || !b) return nullptr;
    if (is_pair(a) && (same_function_body(item1(a), pieces->left) ||
                       same_function_body(item1(a), pieces->right)))
        return make_modifier_train2(item1(a), compose_translations(item2(a), b));
    if (same_function_body(a, pieces->operand) && is_adverb(b)) return b;
    if (same_function_body(b, pieces->operand)) return a;
    if ((is_pair(a) || is_triple(a)) && same_function_body(last_item(a), pieces->train) &&
        is_pair(b) && same_function_body(item2(b), pieces->train)) {
        Array* y = is_pair(a) ? item1(a) : item2(a);
        Array* z = item1(b);
        if ((is_tie_right(y) || is_tie_left(y)) && is_tie_left(z)) {
            if (is_tie_right(y)) {
                if (is_pair(a)) return make_modifier_train3(y, z, pieces->train);
                return make_modifier_train3(make_modifier_train2(item1(a), y), z, pieces->train);
            }
            Array* w = tie_left(tie_of(item1(z), item1(y)));
            if (is_pair(a)) return make_modifier_train2(w, pieces->train);
            return make_modifier_train3(item1(a), w, pieces->train);
        }
    }
    if (is_pair(b) && is_adverb(item1(b)) && is_adverb(item2(b)))
        return make_modifier_train3(a, item1(b), item2(b));
    return make_modifier_train2(a, b);
}

Array* make_translated_train3(Array* a, Array* b, Array* c) {
    if (!a || !b || !c) return nullptr;
    if (translation->conjunction) {
        // u ([. C ].) v is u C v; with a verb in the middle it is the fork of u and v.
        if (is_conjunction(b) && same_function_body(a, pieces->left) &&
            same_function_body(c, pieces->right))
            return b;
        if (is_pair(a) && same_function_body(item1(a), pieces->left)) a = item2(a);
        if (is_pair(c) && same_function_body(item1(c), pieces->right)) c = item2(c);
        return make_modifier_train3(a, b, c);
    }
    Array* operand = pieces->operand;
    if (is_conjunction(b)) {
        if (is_adverb(a) && same_function_body(c, operand)) return compose_translations(a, b);
        return make_modifier_train2(operand, make_modifier_train3(a, b, c));
    }
    if (same_function_body(a, operand)) return compose_translations(b, c);
    if ((is_pair(a) || is_triple(a)) && is_adverb(item2(a))) {
        Array* x = is_pair(a) ? item2(a) : compose_translations(item2(a), item3(a));
        return compose_translations(item1(a), make_translated_train3(x, b, c));
    }
    return make_modifier_train3(a, b, c);
}

Array* modifier_translate_monad(int32_t begin, int32_t end, Ref* stack) {
    if (any_dependent(begin, end)) return impossible();
    return rule_monad(begin, end, stack);
}

Array* modifier_translate_dyad(int32_t begin, int32_t end, Ref* stack) {
    if (any_dependent(begin, end)) return impossible();
    return rule_dyad(begin, end, stack);
}

Array* modifier_translate_adverb(int32_t begin, int32_t end, Ref* stack) {
    Array* z = value_of(&rule_adverb, begin, end, stack);
    Array* t = translation_at(begin);
    if (!z || !t) return z;
    produce_translation(compose_translations(t, slot(stack, end)));
    return translation->produced ? z : nullptr;
}

Array* modifier_translate_conjunction(int32_t begin, int32_t end, Ref* stack) {
    Array* z = value_of(&rule_conjunction, begin, end, stack);
    if (!z) return nullptr;
    Array* l = translation_at(begin);
    Array* r = translation_at(end);
    Array* c = slot(stack, end - 1);
    if (!l && !r) return z;
    if (!l) {
        produce_translation(compose_translations(r, make_bonded_modifier(slot(stack, begin), c)));
    } else if (!r) {
        produce_translation(compose_translations(l, make_bonded_modifier(c, slot(stack, end))));
    } else {
        produce_translation(make_translated_train3(l, c, r));
    }
    return translation->produced ? z : nullptr;
}

Array* modifier_translate_fork(int32_t begin, int32_t end, Ref* stack) {
    Array* z = rule_fork(begin, end, stack);
    if (!z || !any_dependent(begin, end)) return z;
    produce_translation(fork_translation(tine(stack, begin), tine(stack, begin + 1),
                                         tine(stack, end)));
    return translation->produced ? z : nullptr;
}

Array* modifier_translate_hook(int32_t begin, int32_t end, Ref* stack) {
    Array* z = rule_hook(begin, end, stack);
    if (!z || !any_dependent(begin, end)) return z;
    produce_translation(hook_translation(tine(stack, begin), tine(stack, end)));
    return translation->produced ? z : nullptr;
}

Array* modifier_translate_train(int32_t begin, int32_t end, Ref* stack) {
    if (any_dependent(begin, end)) return impossible();
    return rule_modifier_train(begin, end, stack);
}

Array* modifier_translate_bonded(int32_t begin, int32_t end, Ref* stack) {
    if (any_dependent(begin, end)) return impossible();
    return rule_bonded(begin, end, stack);
}

Array* tacit_translate_modifier(uint32_t kind, Array* text) {
    if (!text) return nullptr;
    if (text->type != T_LITERAL) return fail_with(ERR_DOMAIN);
    if (text->rank > 1) return fail_with(ERR_RANK);
    const TempMark mark;
    const bool conjunction = kind == T_CONJUNCTION;
    Pieces made{};
    made.left = primitive_by_id(spelling_to_id(2, "[."));
    made.right = primitive_by_id(spelling_to_id(2, "]."));
    made.tie = primitive_by_id('`');
    made.train = primitive_by_id('\\');
    made.operand = make_bonded_modifier(made.left, primitive_by_id('+'));
    Array* tokens = tokenize(text);
    Array* table = make_symbol_table(LOCAL_TABLE_SLOTS);
    Array* operand_verb = primitive_by_id('[');
    if (!made.operand || !made.tie || !made.train || !tokens || !table || !operand_verb)
        return nullptr;
    bool assigns = false;
    for (int32_t i = 0; i < tokens->atom_count; ++i)
        assigns = assigns || box_item(tokens, i)->type == T_ASSIGN;
    Translation state{};
    state.modifier = true;
    state.conjunction = conjunction;
    state.substitute_x = conjunction ? made.left : made.operand;
    state.substitute_y = conjunction ? made.right : nullptr;
    const SpellingTable& ids = *edition->spelling;
    Array* saved_table = local_table;
    Translation* saved = translation;
    Pieces* saved_pieces = pieces;
    local_table = table;
    translation = &state;
    pieces = &made;
    Array* z = nullptr;
    Array* t = nullptr;
    if (assign_name(make_name_char(ids.id_x), operand_verb, table) &&
        (!conjunction || assign_name(make_name_char(ids.id_y), operand_verb, table))) {
        z = assigns ? the_mark : translate_parse(tokens, &t);
    }
    // The translation must be of the kind asked for; any other has no tacit form.
    if (z && z != the_mark && t && t->type != kind) z = the_mark;
    if (z && z != the_mark) z = t ? t : conjunction ? constant_conjunction_of(z, nullptr)
                                                    : constant_adverb(z);
    pieces = saved_pieces;
    translation = saved;
    release_table_contents(table);
    local_table = saved_table;
    if (z == the_mark) {
        Array* n = make_integer_scalar(conjunction ? 2 : 1);
        z = n ? explicit_conjunction_builder(text, n, nullptr) : nullptr;
    }
    return mark.keep(z);
}
