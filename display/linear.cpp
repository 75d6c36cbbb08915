// The linear representation of nouns and entities.
//
// Invariant: executing the text rebuilds the value: nouns as literal constants, number lists,
// arithmetic progressions or boxing expressions behind a shape prefix; entities as their parts'
// texts joined with their spellings, with a blank only where two words would run together and
// parentheses only where a part would group differently. Numbers are written at 18 significant
// digits (the default format at that precision) without changing the print precision in force.
//
// Special cases: every empty list is written "''" and an empty array of higher rank "i." and its
// shape, so their type is not kept; more than 7 atoms (more than 1 in a table) of one character or
// in an arithmetic progression are written by $ or i.; boxes that hold boxes, or a single box,
// are built by < and , while literal lists without blanks are cut from one string by <;._1.
#include "display/linear.h"

#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/names.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "display/atomic_rep.h"
#include "display/format.h"
#include "display/text_buffer.h"
#include "verbs/complex.h"

namespace {

constexpr int32_t LINEAR_PRECISION = 18;
// A text of more than this many atoms (or of more than one in a table) may be a $ or i. phrase.
constexpr int64_t SHORT_LIST = 7;

// Character classes of word formation: letters, and the digits with "_".
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit_class(char c) { return (c >= '0' && c <= '9') || c == '_'; }
inline bool is_word_char(char c) { return is_letter(c) || is_digit_class(c); }

inline std::string_view view_of(const Array* t) {
    return {atoms<char>(t), size_t(t->atom_count)};
}

// Two texts whose meeting characters would form one word.
bool would_fuse(std::string_view a, std::string_view b) {
    return !a.empty() && !b.empty() && is_word_char(a.back()) && is_word_char(b.front());
}

// Two number texts that would join into one list.
bool digits_meet(std::string_view a, std::string_view b) {
    return !a.empty() && !b.empty() && is_digit_class(a.back()) && is_digit_class(b.front());
}

// One quoted constant: outside the quotes stands nothing until the last character closes them.
bool is_one_quoted(std::string_view t) {
    bool inside = false;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == '\'') {
            inside = !inside;
        } else if (!inside) {
            return false;
        }
    }
    return inside && t.back() == '\'';
}

// A text whose first parenthesis closes at its last character (quoted parentheses not counted).
bool is_one_parenthesised(std::string_view t) {
    int64_t depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return i + 1 == t.size();
    }
    return false;
}

bool is_number_list(std::string_view t) {
    for (const char c : t)
        if (!(c == ' ' || c == '.' || is_word_char(c))) return false;
    return true;
}

bool is_spelling_text(std::string_view t) {
    const size_t n = t.size();
    const bool ends_inflected = n && (t.back() == '.' || t.back() == ':');
    return ends_inflected && (n == 2 || (n == 3 && t[0] == ' '));
}

bool put_parenthesised_if(TextBuffer& b, bool flag, std::string_view t) {
    if (!flag) return b.put(t);
    return b.put('(') && b.put(t) && b.put(')');
}

// Numbers.

int32_t number_text(uint32_t type, const void* atom, char* out) {
    switch (type) {
    case T_BOOLEAN:
        return format_boolean_atom(*static_cast<const uint8_t*>(atom), out);
    case T_INTEGER:
        return format_integer_atom(*static_cast<const int32_t*>(atom), out);
    case T_FLOATING:
        return float_text(*static_cast<const double*>(atom), LINEAR_PRECISION, out);
    default: {
        const auto* z = static_cast<const double*>(atom);
        int32_t n = float_text(z[0], LINEAR_PRECISION, out);
        if (z[1] == 0) return n;
        out[n++] = 'j';
        return n + float_text(z[1], LINEAR_PRECISION, out + n);
    }
    }
}

bool put_complex(TextBuffer& b, Complex z) {
    char text[COMPLEX_SLOT];
    const double parts[2] = {z.re, z.im};
    return b.put(text, size_t(number_text(T_COMPLEX, parts, text)));
}

// The numbers of the ravel, one blank between them.
bool put_numbers(TextBuffer& b, const Array* y) {
    const uint32_t size = atom_size(y->type);
    const char* a = atoms<char>(y);
    for (int64_t i = 0; i < y->atom_count; ++i) {
        char* d = b.room(COMPLEX_SLOT + 1);
        if (!d) return false;
        int32_t n = 0;
        if (i) d[n++] = ' ';
        n += number_text(y->type, a + i * size, d + n);
        b.commit(size_t(n));
    }
    return b.ok();
}

bool put_shape(TextBuffer& b, const Array* y) {
    for (int32_t i = 0; i < y->rank; ++i)
        if ((i && !b.put(' ')) || !b.put_integer(axes(y)[i])) return false;
    return true;
}

bool put_reshape_prefix(TextBuffer& b, const Array* y) { return put_shape(b, y) && b.put('$'); }

bool put_shape_prefix(TextBuffer& b, const Array* y) {
    const int32_t* s = axes(y);
    if (y->rank == 0) return true;
    if (y->rank == 1) return y->atom_count > 1 || b.put(',');
    if (y->rank == 2 && s[1] == 1) return b.put(",.");
    if (y->rank == 2 && s[0] == 1) return b.put(",:");
    return put_reshape_prefix(b, y);
}

// More than 7 atoms, or more than one in an array of rank above 1.
bool is_long(const Array* y) {
    return y->atom_count > SHORT_LIST || (y->atom_count > 1 && y->rank > 1);
}

Complex complex_atom(const Array* y, int64_t i) {
    switch (y->type) {
    case T_BOOLEAN: return {double(atoms<uint8_t>(y)[i]), 0};
    case T_INTEGER: return {double(atoms<int32_t>(y)[i]), 0};
    case T_FLOATING: return {atoms<double>(y)[i], 0};
    default: return atoms<Complex>(y)[i];
    }
}

// Whether the ravel matches first + step * i.n tolerantly, as the phrase would compute it.
bool is_progression(const Array* y, Complex first, Complex step) {
    const int64_t n = y->atom_count;
    if (y->type != T_COMPLEX) {
        for (int64_t i = 0; i < n; ++i) {
            const double expected = first.re + step.re * double(i);
            if (!tolerant_equal(complex_atom(y, i).re, expected)) return false;
        }
        return true;
    }
    const Complex* a = atoms<Complex>(y);
    for (int64_t i = 0; i < n; ++i) {
        const Complex expected = {first.re + step.re * double(i), first.im + step.im * double(i)};
        if (!complex_tolerant_equal(a[i], expected)) return false;
    }
    return true;
}

// [first "+"] [step "*"] "i." shape, with "-" for a step of -1.
bool put_progression(TextBuffer& b, const Array* y, Complex first, Complex step) {
    const bool from_zero = first.re == 0 && first.im == 0;
    const bool down = step.re == -1 && step.im == 0;
    const bool unit = step.re == 1 && step.im == 0;
    if (!from_zero && !put_complex(b, first)) return false;
    if (down) {
        if (!b.put('-')) return false;
    } else {
        if (!from_zero && !b.put('+')) return false;
        if (!unit && !(put_complex(b, step) && b.put('*'))) return false;
    }
    return b.put("i.") && put_shape(b, y);
}

bool put_numeric(TextBuffer& b, const Array* y) {
    if (is_long(y)) {
        const Complex first = complex_atom(y, 0), second = complex_atom(y, 1);
        const Complex step =
            y->type == T_COMPLEX ? Complex{second.re - first.re, second.im - first.im}
                                 : Complex{second.re - first.re, 0};
        if (is_progression(y, first, step)) {
            if (step.re == 0 && step.im == 0) return put_reshape_prefix(b, y) && put_complex(b, first);
            return put_progression(b, y, first, step);
        }
    }
    return put_shape_prefix(b, y) && put_numbers(b, y);
}

// The characters between quotes, every quote doubled.
bool put_quoted(TextBuffer& b, const char* s, int64_t n) {
    int64_t quotes = 0;
    for (int64_t i = 0; i < n; ++i) quotes += s[i] == '\'';
    char* d = b.room(size_t(n + quotes + 2));
    if (!d) return false;
    *d++ = '\'';
    for (int64_t i = 0; i < n; ++i) {
        if (s[i] == '\'') *d++ = '\'';
        *d++ = s[i];
    }
    *d = '\'';
    b.commit(size_t(n + quotes + 2));
    return true;
}

bool all_same_char(const char* s, int64_t n) {
    for (int64_t i = 1; i < n; ++i)
        if (s[i] != s[0]) return false;
    return true;
}

bool put_literal(TextBuffer& b, const Array* y) {
    const char* s = atoms<char>(y);
    if (is_long(y) && all_same_char(s, y->atom_count))
        return put_reshape_prefix(b, y) && put_quoted(b, s, 1);
    return put_shape_prefix(b, y) && put_quoted(b, s, y->atom_count);
}

bool holds_boxes(const Array* y) {
    for (int64_t i = 0; i < y->atom_count; ++i)
        if (box_item(y, i)->type & (T_BOXED | T_FILLBOX)) return true;
    return false;
}

bool is_blankless_list(const Array* t) {
    return t->type == T_LITERAL && t->rank == 1 &&
           !std::memchr(atoms<char>(t), ' ', size_t(t->atom_count));
}

// The text of one noun, put after what the buffer holds; its temporaries are freed.
bool put_rep(TextBuffer& b, Array* y) {
    const TempMark mark;
    Array* t = linear_rep(y);
    const bool done = t && b.put_array(t);
    free_temps_to(mark.at);
    return done;
}

// Each content boxed by <: "(<" a "),(<" b ... "),<" z.
bool put_boxing(TextBuffer& b, const Array* y) {
    const int64_t n = y->atom_count;
    for (int64_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        if (!b.put(last ? "<" : "(<") || !put_rep(b, box_item(y, i))) return false;
        if (!last && !b.put("),")) return false;
    }
    return true;
}

// The contents cut from one string, each behind one blank: "<;._1 ' abc de'".
bool put_cut_string(TextBuffer& b, const Array* y) {
    TextBuffer joined;
    for (int64_t i = 0; i < y->atom_count; ++i)
        if (!joined.put(' ') || !joined.put_array(box_item(y, i))) return false;
    const char* s = joined.data() ? joined.data() : "";
    const int64_t n = int64_t(joined.size());
    if (!b.put("<;._1 ")) return false;
    if (n > SHORT_LIST && all_same_char(s, n)) return b.put_integer(n) && b.put('$') && put_quoted(b, s, 1);
    return put_quoted(b, s, n);
}

// The contents linked by ";", each but the last parenthesised when it would not stay one unit.
bool put_linked(TextBuffer& b, const Array* y) {
    const int64_t n = y->atom_count;
    for (int64_t i = 0; i < n; ++i) {
        const TempMark mark;
        Array* t = linear_rep(box_item(y, i));
        if (!t) return false;
        const bool last = i + 1 == n;
        const bool done = put_parenthesised_if(b, !last && needs_parentheses(view_of(t)), view_of(t)) &&
                          (last || b.put(';'));
        free_temps_to(mark.at);
        if (!done) return false;
    }
    return true;
}

bool put_boxed(TextBuffer& b, const Array* y) {
    if (!put_shape_prefix(b, y)) return false;
    if (y->atom_count == 1 || holds_boxes(y)) return put_boxing(b, y);
    bool blankless = true;
    for (int64_t i = 0; i < y->atom_count && blankless; ++i) blankless = is_blankless_list(box_item(y, i));
    return blankless ? put_cut_string(b, y) : put_linked(b, y);
}

// Each atom as "<!.(" fill ")" contents, joined as boxes are.
bool put_fill_boxes(TextBuffer& b, const Array* y) {
    if (!put_shape_prefix(b, y)) return false;
    const int64_t n = y->atom_count;
    const FillBoxAtom* a = atoms<FillBoxAtom>(y);
    for (int64_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        if (!b.put(last ? "<!.(" : "(<!.(") || !put_rep(b, deref(a[i].fill)) || !b.put(')') ||
            !put_rep(b, deref(a[i].contents)))
            return false;
        if (!last && !b.put("),")) return false;
    }
    return true;
}

bool put_noun(TextBuffer& b, const Array* y) {
    if (y->atom_count == 0) {
        if (y->rank == 1) return b.put("''");
        return b.put("i.") && put_shape(b, y);
    }
    switch (y->type) {
    case T_LITERAL: return put_literal(b, y);
    case T_BOXED: return put_boxed(b, y);
    case T_FILLBOX: return put_fill_boxes(b, y);
    default: return put_numeric(b, y);
    }
}

// Entities.

bool is_hook_or_fork(const Array* v, bool hook_only) {
    if (v->type != T_VERB) return false;
    const uint8_t id = body_of(v)->id;
    return id == ID_HOOK || (!hook_only && id == ID_FORK);
}

// A spelling that begins with "." or ":" gets a blank in front, so that it cannot fuse.
Array* spelling_for_join(uint8_t id) {
    char s[3];
    const int n = id_to_spelling(id, s + 1);
    if (n && (s[1] == '.' || s[1] == ':')) {
        s[0] = ' ';
        return make_literal_list(n + 1, s);
    }
    return make_literal_list(n, s + 1);
}

// The verbs of a verb list joined by the tie's grave accent.
Array* verb_list_text(Array* list) {
    const TempMark mark;
    TextBuffer b;
    for (int64_t i = 0; i < list->atom_count; ++i) {
        const TempMark item;
        Array* v = from_atomic_rep(box_item(list, i));
        Array* t = v ? linear_rep(v) : nullptr;
        if (!t) return nullptr;
        const bool wrap = is_hook_or_fork(v, false) || (i > 0 && needs_parentheses(view_of(t)));
        const bool done = (i == 0 || b.put('`')) && put_parenthesised_if(b, wrap, view_of(t));
        free_temps_to(item.at);
        if (!done) return nullptr;
    }
    return mark.keep(b.to_literal());
}

struct PartText {
    std::string_view text;
    bool flagged;   // parenthesised for its kind of part
    bool noun;      // a noun operand that is not a verb list
};

// Hook, bound conjunction, modifier pair: the two parts side by side.
bool join_pair(TextBuffer& b, uint8_t id, const PartText* p) {
    const std::string_view t0 = p[0].text, t1 = p[1].text;
    if (!put_parenthesised_if(b, p[0].flagged || digits_meet(t0, t1), t0)) return false;
    bool blank = true;
    if (!t1.empty() && t1.front() == ' ') {
        blank = false;
    } else if (id == ID_BONDED) {
        blank = would_fuse(t0, t1) || (p[0].flagged && p[1].flagged);
    }
    return (!blank || b.put(' ')) && put_parenthesised_if(b, p[1].flagged, t1);
}

// Fork, modifier triple: three parts with blanks between them.
bool join_triple(TextBuffer& b, const PartText* p) {
    const std::string_view t0 = p[0].text, t1 = p[1].text, t2 = p[2].text;
    const bool wrap2 = p[2].flagged || (p[0].flagged && needs_parentheses(t2));
    const bool wrap1 = p[1].flagged || digits_meet(t1, t2);
    auto blank_before = [](bool wrapped, std::string_view t) {
        return wrapped || t.empty() || t.front() != ' ';
    };
    return put_parenthesised_if(b, p[0].flagged || digits_meet(t0, t1), t0) &&
           (!blank_before(wrap1, t1) || b.put(' ')) && put_parenthesised_if(b, wrap1, t1) &&
           (!blank_before(wrap2, t2) || b.put(' ')) && put_parenthesised_if(b, wrap2, t2);
}

// A modifier applied to its operands: f, the spelling, and for a conjunction g.
bool join_derived(TextBuffer& b, uint8_t id, int32_t k, const PartText* p) {
    const TempMark mark;
    Array* spelling = spelling_for_join(id);
    if (!spelling) return false;
    const std::string_view t0 = p[0].text, s = view_of(spelling);
    const bool wrap0 = p[0].flagged || (p[0].noun && needs_parentheses(t0));
    bool done = put_parenthesised_if(b, wrap0, t0) &&
                (wrap0 || !would_fuse(t0, s) || b.put(' ')) && b.put(s);
    if (done && k > 1) done = put_parenthesised_if(b, needs_parentheses(p[1].text), p[1].text);
    free_temps_to(mark.at);
    return done;
}

Array* join_entity_parts(Array* v, int32_t k, Array* const* parts, Array* const* texts,
                         const uint32_t* verb_list) {
    const uint8_t id = body_of(v)->id;
    PartText p[3];
    for (int32_t i = 0; i < k; ++i) {
        p[i].text = view_of(texts[i]);
        p[i].noun = !verb_list[i] && is_noun(parts[i]);
        if (v->type == T_VERB) {
            p[i].flagged = is_hook_or_fork(parts[i], i == 2);
        } else if (i == 0) {
            const bool train = parts[0]->type & T_FUNCTION;
            const uint8_t pid = train ? body_of(parts[0])->id : 0;
            p[i].flagged = pid == ID_BONDED || pid == ID_MODIFIER_PAIR;
        } else {
            p[i].flagged = needs_parentheses(p[i].text);
        }
    }
    TextBuffer b;
    bool done;
    if (id == ID_HOOK || id == ID_BONDED || id == ID_MODIFIER_PAIR) {
        done = k == 2 && join_pair(b, id, p);
    } else if (id == ID_FORK || id == ID_MODIFIER_TRIPLE) {
        done = k == 3 && join_triple(b, p);
    } else {
        done = join_derived(b, id, k, p);
    }
    if (!done) return error_number ? nullptr : fail_with(ERR_DOMAIN);
    return b.to_literal();
}

Array* entity_text(Array* v) {
    if (is_named_reference(v)) {
        const Array* text = deref(body_of(v)->f);
        const uint8_t c = first_char(text);
        if (is_letter(char(c))) return make_literal_list(text->atom_count, atoms<char>(text));
        return spelling_for_join(c);
    }
    Array* parts[3];
    uint32_t verb_list[3];
    const int32_t k = entity_operands(v, parts, verb_list);
    if (k == 0) return spelling_for_join(body_of(v)->id);
    // An empty side of an explicit definition is its empty text table; written as a noun ("i.0 0")
    // it would be a numeric table, which ":" refuses, so it is written as the empty text.
    const bool explicit_definition = body_of(v)->id == ':';
    Array* texts[3];
    for (int32_t i = 0; i < k; ++i) {
        if (explicit_definition && parts[i]->type == T_LITERAL && parts[i]->atom_count == 0)
            texts[i] = make_literal_from_cstring("''");
        else
            texts[i] = verb_list[i] ? verb_list_text(parts[i]) : linear_rep(parts[i]);
        if (!texts[i]) return nullptr;
    }
    return join_entity_parts(v, k, parts, texts, verb_list);
}

Array* linear_of(Array* v) {
    if (is_noun(v)) {
        TextBuffer b;
        return put_noun(b, v) ? b.to_literal() : nullptr;
    }
    if (v->type & T_FUNCTION) return entity_text(v);
    return fail_with(ERR_DOMAIN);
}

}  // namespace

bool needs_parentheses(std::string_view t) {
    if (t.size() <= 1) return false;
    if (is_spelling_text(t)) return false;
    if (is_valid_name(int64_t(t.size()), reinterpret_cast<const uint8_t*>(t.data()))) return false;
    if (is_digit_class(t[0])) return !is_number_list(t);
    if (t[0] == '\'') return !is_one_quoted(t);
    if (t[0] == '(') return !is_one_parenthesised(t);
    return true;
}

Array* linear_rep(Array* v) { return rep_walk_level(linear_of, v); }

Array* linear_rep_noun(Array* y) {
    if (!y) return nullptr;
    if (!is_noun(y)) return fail_with(ERR_DOMAIN);
    return linear_rep(y);
}
