// Tacit translation of explicit verbs.
//
// x. becomes the left argument verb [ and y. the right argument verb ]; a verb applied to a
// value that depends on the arguments becomes a fork with the cap [: (or the verb itself when it
// takes the whole right argument), a dyad with a dependent side a fork with constant verbs for
// its constant sides, and everything else is computed now. Values that depend on the arguments
// carry a placeholder (the boolean 1) while the sentence is parsed; it is never used as data,
// because an adverb or conjunction given a dependent operand makes the translation impossible.
//
// A sentence that assigns has no translation: its assignment would take effect when the verb is
// defined rather than when it runs, so such a text gives the explicit verb, and defining it
// writes no name.
#include "core/tacit_verbs.h"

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
#include "core/tempstack.h"
#include "core/trains.h"
#include "core/words.h"
#include "operators/compose.h"

Translation* translation = nullptr;

namespace {

inline Array* slot(Ref* stack, int32_t i) { return deref(stack[i]); }

bool is_one_byte_name(const Array* w, uint8_t id) {
    return w->type == T_NAME && w->atom_count == 1 && atoms<uint8_t>(w)[0] == id;
}

// The word in slot k moved onto the stack whose top is slot b: an argument name gives its
// placeholder and its substitute; another name not followed by an assignment is resolved now
// (a noun becomes a constant; a verb, adverb or conjunction a named reference).
Array* translate_next_word(int32_t b, int32_t k, Ref* stack, Array** t) {
    *t = nullptr;
    Array* w = slot(stack, k);
    if (w->type != T_NAME || slot(stack, b)->type == T_ASSIGN) return w;
    const SpellingTable& ids = *edition->spelling;
    Array* substitute = is_one_byte_name(w, ids.id_x)   ? translation->substitute_x
                        : is_one_byte_name(w, ids.id_y) ? translation->substitute_y
                                                        : nullptr;
    if (substitute) {
        *t = substitute;
        return hold_value(value_of_name(w));
    }
    return reference_to_name(w);
}

bool is_right_argument_verb(const Array* t) {
    return t->type == T_VERB && body_of(t)->id == ']';
}

Array* placeholder() { return boolean_one; }

}  // namespace

Array* translation_at(int32_t i) { return deref(translation->translations[i]); }

void produce_translation(Array* t) { translation->produced = t; }

void mark_impossible() { translation->impossible = true; }

Array* constant_verb(Array* n) {
    if (!n) return nullptr;
    return call_dyad(n, float_infinity, primitive_by_id('"'));
}

Array* digit_constant_verb(Array* n) {
    if (!n) return nullptr;
    if (n->rank == 0 && (n->type & T_NUMERIC)) {
        Array* k = run_silently([&] { return to_integer(n); });
        if (k) {
            const int32_t d = atoms<int32_t>(k)[0];
            if (d >= 0 && d <= 9) return primitive_by_id(uint8_t(ID_CONSTANT_0 + d));
        }
    }
    return constant_verb(n);
}

Array* translate_parse(Array* words, Array** t) {
    *t = nullptr;
    if (!words) return nullptr;
    const int32_t m = words->atom_count;
    Ref* stack = atoms<Ref>(words);
    Array* beside = alloc_array(T_INTEGER, m, 1, nullptr);
    if (!beside) return nullptr;
    Ref* tr = reinterpret_cast<Ref*>(atoms<int32_t>(beside));
    std::memset(tr, 0, 4 * size_t(m));
    translation->translations = tr;
    translation->impossible = false;
    const bool modifier = translation->modifier;
    int32_t b = m - 4, c = m - 4;
    for (;;) {
        if (const ParseRule* r = matching_rule(stack, b)) {
            const int32_t begin = b + r->begin, end = b + r->end;
            translation->produced = nullptr;
            const RuleAction action =
                modifier ? r->modifier_translate_action : r->verb_translate_action;
            Array* z = action(begin, end, stack);
            if (translation->impossible) return the_mark;
            if (!z) return nullptr;
            stack[end] = ref_of(z);
            tr[end] = ref_of(translation->produced);
            for (int32_t i = r->begin - 1; i >= 0; --i) {
                stack[end - r->begin + i] = stack[b + i];
                tr[end - r->begin + i] = tr[b + i];
            }
            b = end - r->begin;
        } else if (c > 0) {
            Array* wt = nullptr;
            Array* w = translate_next_word(b, c - 1, stack, &wt);
            if (!w) return nullptr;
            stack[b - 1] = ref_of(w);
            tr[b - 1] = ref_of(wt);
            --b;
            --c;
        } else {
            break;
        }
    }
    Array* z = slot(stack, b + 1);
    const uint32_t allowed = modifier ? (T_NOUN | T_VERB) : T_NOUN;
    if (!(z->type & allowed) || slot(stack, b + 2)->type != T_MARK) return fail_with(ERR_SYNTAX);
    *t = deref(tr[b + 1]);
    return z;
}

Array* verb_translate_monad(int32_t begin, int32_t end, Ref* stack) {
    Array* u = slot(stack, begin);
    Array* t = translation_at(end);
    if (!t) return apply_monad_as_self(slot(stack, end), u);
    if (is_level_51a()) {
        produce_translation(make_atop(u, t));
    } else if (translation->valence == 1 && is_right_argument_verb(t) &&
               body_of(u)->mr == INFINITE_RANK) {
        produce_translation(u);
    } else {
        produce_translation(make_fork(primitive_by_id(ID_CAP), u, t));
    }
    return translation->produced ? placeholder() : nullptr;
}

Array* verb_translate_dyad(int32_t begin, int32_t end, Ref* stack) {
    Array* x = slot(stack, begin);
    Array* v = slot(stack, end - 1);
    Array* y = slot(stack, end);
    Array* tx = translation_at(begin);
    Array* ty = translation_at(end);
    if (!tx && !ty) return apply_dyad_as_self(x, y, v);
    if (is_level_51a() && !tx) {
        produce_translation(make_atop(make_bond_or_compose(x, v), ty));
    } else if (is_level_51a() && !ty) {
        produce_translation(make_atop(make_bond_or_compose(v, y), tx));
    } else {
        produce_translation(make_fork(tx ? tx : digit_constant_verb(x), v,
                                      ty ? ty : digit_constant_verb(y)));
    }
    return translation->produced ? placeholder() : nullptr;
}

Array* verb_translate_adverb(int32_t begin, int32_t end, Ref* stack) {
    if (translation_at(begin)) {
        mark_impossible();
        return nullptr;
    }
    return rule_adverb(begin, end, stack);
}

Array* verb_translate_conjunction(int32_t begin, int32_t end, Ref* stack) {
    if (translation_at(begin) || translation_at(end)) {
        mark_impossible();
        return nullptr;
    }
    return rule_conjunction(begin, end, stack);
}

Array* verb_translate_fork(int32_t begin, int32_t end, Ref* stack) {
    return rule_fork(begin, end, stack);
}

Array* verb_translate_hook(int32_t begin, int32_t end, Ref* stack) {
    return rule_hook(begin, end, stack);
}

Array* verb_translate_train(int32_t begin, int32_t end, Ref* stack) {
    for (int32_t i = begin; i <= end; ++i) {
        if (translation_at(i)) {
            mark_impossible();
            return nullptr;
        }
    }
    return rule_modifier_train(begin, end, stack);
}

Array* verb_translate_bonded(int32_t begin, int32_t end, Ref* stack) {
    if (translation_at(begin) || translation_at(end)) {
        mark_impossible();
        return nullptr;
    }
    return rule_bonded(begin, end, stack);
}

Array* translate_assign(int32_t, int32_t, Ref*) {
    mark_impossible();
    return nullptr;
}

Array* translate_parens(int32_t, int32_t end, Ref* stack) {
    produce_translation(translation_at(end - 1));
    return slot(stack, end - 1);
}

Array* tacit_translate_verb(Array* text) {
    if (!text) return nullptr;
    if (text->type != T_LITERAL) return fail_with(ERR_DOMAIN);
    if (text->rank > 1) return fail_with(ERR_RANK);
    const TempMark mark;
    Array* tokens = tokenize(text);
    if (!tokens) return nullptr;
    const SpellingTable& ids = *edition->spelling;
    bool dyadic = false, assigns = false;
    for (int32_t i = 0; i < tokens->atom_count; ++i) {
        const Array* w = box_item(tokens, i);
        dyadic = dyadic || is_one_byte_name(w, ids.id_x);
        assigns = assigns || w->type == T_ASSIGN;
    }
    Translation state{};
    state.valence = dyadic ? 2 : 1;
    state.substitute_x = primitive_by_id('[');
    state.substitute_y = primitive_by_id(']');
    Array* table = make_symbol_table(LOCAL_TABLE_SLOTS);
    if (!state.substitute_x || !state.substitute_y || !table) return nullptr;
    Array* saved_table = local_table;
    Translation* saved = translation;
    local_table = table;
    translation = &state;
    Array* z = nullptr;
    Array* t = nullptr;
    if (assign_name(make_name_char(ids.id_x), placeholder(), table) &&
        assign_name(make_name_char(ids.id_y), placeholder(), table)) {
        z = assigns ? the_mark : translate_parse(tokens, &t);
    }
    translation = saved;
    release_table_contents(table);
    local_table = saved_table;
    if (z == the_mark) {
        z = dyadic ? explicit_conjunction_builder(empty_literal_list, text, nullptr)
                   : explicit_conjunction_builder(text, empty_literal_list, nullptr);
    } else if (z) {
        z = t ? t : constant_verb(z);
    }
    return mark.keep(z);
}
