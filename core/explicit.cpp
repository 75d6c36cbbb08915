// Explicit definitions: the builder of ":" with every form of its right operand, and the run of a
// definition's lines.
//
// Invariant: a definition's lines are cut into words once, when ":" is applied; a run parses a
// copy of each token list (the parser consumes the list it is given). A run has its own local
// table and restores the caller's on every way out; the running entity is retained for the run,
// so a line that reassigns or erases its own name cannot free it. The result is a deep copy of
// the last line's result, so that it shares nothing with the local table.
//
// The line sequence lives in $.: before each line $. holds the lines still to run; after it, the
// first element of $. is the next line. Indices are compared in 64 bits, so no value of $. can
// overflow into a valid line.
//
// Special cases: m = 0 reads the text from the input up to a line ")"; n = 4 gives the text;
// n = 0 splits one text at its first line ":"; n = 20, 21, 22 ask for the tacit translation;
// n = 1 and 2 make adverbs and conjunctions; a verb on either side gives u : v. The older level
// has none of the text forms, and a failing line writes its own text instead of a frame.
#include "core/explicit.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/debug.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/execstack.h"
#include "core/functions.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/names.h"
#include "core/parser.h"
#include "core/plans.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tacit_modifiers.h"
#include "core/tacit_verbs.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "operators/cut.h"
#include "verbs/box.h"

namespace {

constexpr uint8_t ID_EXPLICIT = ':';
constexpr uint8_t LINE_SEQUENCE_NAME = ID_SELF_NAME;   // the one-byte name $.

// Order: the items of the definition parts.
enum PartItem : int32_t { MONAD_LINES = 0, MONAD_LABELS = 1, DYAD_LINES = 2, DYAD_LABELS = 3 };

// Whether a is a numeric scalar equal to v; nothing is signalled.
bool is_number(const Array* a, double v) {
    if (!(a->type & T_NUMERIC) || a->rank != 0) return false;
    switch (a->type) {
    case T_BOOLEAN: return atoms<uint8_t>(a)[0] == v;
    case T_INTEGER: return atoms<int32_t>(a)[0] == v;
    case T_FLOATING: return atoms<double>(a)[0] == v;
    default: return atoms<double>(a)[0] == v && atoms<double>(a)[1] == 0;
    }
}

// A line of the one character `first` and blanks after it.
bool is_lone_mark_line(const char* s, int32_t n, char first) {
    if (n == 0 || s[0] != first) return false;
    for (int32_t i = 1; i < n; ++i)
        if (s[i] != ' ') return false;
    return true;
}

// A literal list growing by doubling, for the text read from the input.
struct TextBuffer {
    Array* a = nullptr;
    int64_t used = 0;
};

bool append_line(TextBuffer& t, const char* s, int64_t n) {
    const int64_t need = t.used + n + 1;
    if (!t.a || need > t.a->atom_count) {
        int64_t capacity = t.a ? 2 * int64_t(t.a->atom_count) : 256;
        while (capacity < need) capacity *= 2;
        Array* bigger = alloc_array(T_LITERAL, capacity, 1, nullptr);
        if (!bigger) return false;
        if (t.used) std::memcpy(atoms<char>(bigger), atoms<char>(t.a), size_t(t.used));
        t.a = bigger;
    }
    std::memcpy(atoms<char>(t.a) + t.used, s, size_t(n));
    atoms<char>(t.a)[t.used + n] = '\n';
    t.used = need;
    return true;
}

// The lines up to a line ")" (blanks may follow it) or the end of input, each followed by a
// line feed; null when a read is refused.
Array* read_definition_text() {
    const TempMark mark;
    TextBuffer text;
    for (;;) {
        Array* line = read_input_line("");
        if (!line) {
            if (error_number) return nullptr;
            break;
        }
        const char* s = atoms<char>(line);
        if (is_lone_mark_line(s, line->atom_count, ')')) break;
        if (!append_line(text, s, line->atom_count)) return nullptr;
    }
    return mark.keep(make_literal_list(text.used, text.a ? atoms<char>(text.a) : ""));
}

// A character text of rank 2 or less as one list: each row of a table followed by a line feed,
// and a line feed at the end when it lacks one.
Array* text_as_list(Array* m) {
    if (m->type != T_LITERAL || m->rank > 2) return fail_with(ERR_DOMAIN);
    const int64_t rows = m->rank == 2 ? axes(m)[0] : 1;
    const int64_t width = m->rank == 2 ? axes(m)[1] : m->atom_count;
    const char* s = atoms<char>(m);
    const bool table = m->rank == 2;
    const bool ends = !table && width > 0 && s[width - 1] == '\n';
    const int64_t n = table ? rows * (width + 1) : width + (ends ? 0 : 1);
    Array* z = alloc_array(T_LITERAL, n, 1, nullptr);
    if (!z) return nullptr;
    char* d = atoms<char>(z);
    if (table) {
        for (int64_t r = 0; r < rows; ++r, d += width + 1) {
            std::memcpy(d, s + r * width, size_t(width));
            d[width] = '\n';
        }
    } else {
        std::memcpy(d, s, size_t(width));
        if (!ends) d[width] = '\n';
    }
    return z;
}

// Splits a text ending in a line feed at its first line ":" (blanks may follow the colon).
bool split_at_separator(Array* text, Array** before, Array** after) {
    const char* s = atoms<char>(text);
    const int32_t n = text->atom_count;
    for (int32_t start = 0; start < n;) {
        int32_t end = start;
        while (s[end] != '\n') ++end;
        if (is_lone_mark_line(s + start, end - start, ':')) {
            *before = make_literal_list(start, s);
            *after = make_literal_list(n - end - 1, s + end + 1);
            return *before && *after;
        }
        start = end + 1;
    }
    *before = text;
    *after = empty_literal_list;
    return true;
}

// A character list holding line feeds, cut into its lines: <;._2 after a final line feed.
Array* cut_lines(Array* t) {
    if (t->type != T_LITERAL || t->rank > 1 || t->atom_count == 0) return t;
    const char* s = atoms<char>(t);
    if (!std::memchr(s, '\n', size_t(t->atom_count))) return t;
    const TempMark mark;
    Array* text = t;
    if (s[t->atom_count - 1] != '\n') {
        text = make_literal_list(int64_t(t->atom_count) + 1, s);
        if (!text) return nullptr;
        atoms<char>(text)[t->atom_count] = '\n';
    } else if (t->rank == 0) {
        text = make_literal_list(1, s);
    }
    Array* cut = make_cut(primitive_by_id('<'), make_integer_scalar(-2), nullptr);
    return mark.keep(call_monad(text, cut));
}

// The lines of a text as a boxed list: a list is one line, a table one line per row.
Array* boxed_rows(Array* t) {
    const int64_t rows = t->rank == 2 ? axes(t)[0] : 1;
    const int64_t width = t->rank == 2 ? axes(t)[1] : t->atom_count;
    Array* z = alloc_array(T_BOXED, rows, 1, nullptr);
    if (!z) return nullptr;
    for (int64_t r = 0; r < rows; ++r) {
        Array* line = make_literal_list(width, atoms<char>(t) + r * width);
        if (!line) return nullptr;
        set_box_item(z, r, line);
    }
    return z;
}

// A label line, "name) sentence": its token list begins with the mark, the name and ")".
bool is_label_line(const Array* tokens) {
    return tokens->atom_count >= 7 && box_item(tokens, 1)->type == T_NAME &&
           box_item(tokens, 2)->type == T_RPAR;
}

// The sentence of a label line: the parenthesis becomes the leading mark.
Array* drop_label(Array* tokens) {
    const int32_t n = tokens->atom_count - 2;
    Array* z = alloc_array(T_BOXED, n, 1, nullptr);
    if (!z) return nullptr;
    std::memcpy(atoms<Ref>(z), atoms<Ref>(tokens) + 2, 4 * size_t(n));
    atoms<Ref>(z)[0] = ref_of(the_mark);
    return z;
}

Array* boxed_pair(Array* a, Array* b) {
    Array* z = alloc_array(T_BOXED, 2, 1, nullptr);
    if (!z || !a || !b) return nullptr;
    set_box_item(z, 0, a);
    set_box_item(z, 1, b);
    return z;
}

Array* empty_part() {
    Array* lines = alloc_array(T_BOXED, 0, 1, nullptr);
    Array* labels = alloc_array(T_BOXED, 0, 1, nullptr);
    return boxed_pair(lines, labels);
}

// The text of one side as the character table kept in f or g.
Array* text_table(Array* t) {
    if (t->atom_count == 0) {
        const int32_t shape[2] = {0, 0};
        return alloc_array(T_LITERAL, 0, 2, shape);
    }
    Array* z = t->type == T_BOXED ? open_box(t) : t;
    if (!z || z->rank == 2) return z;
    const int32_t shape[2] = {1, z->atom_count};
    Array* table = alloc_array(z->type, z->atom_count, 2, shape);
    if (!table) return nullptr;
    std::memcpy(atoms<char>(table), atoms<char>(z), size_t(z->atom_count) * atom_size(z->type));
    return table;
}

// One side given as a noun: its part of the definition and its text table.
bool prepare_side(Array* t, Array** part, Array** table) {
    if (t->rank > (t->type == T_LITERAL ? 2 : 1)) return signal_error(ERR_RANK), false;
    if (t->atom_count && !(t->type & (T_LITERAL | T_BOXED))) return signal_error(ERR_DOMAIN), false;
    *part = t->atom_count ? prepare_definition_lines(t) : empty_part();
    *table = *part ? text_table(t) : nullptr;
    return *table != nullptr;
}

Array* tacit_translation(int32_t kind, Array* m) {
    if (kind == 20) return tacit_translate_verb(m);
    return tacit_translate_modifier(kind == 21 ? T_ADVERB : T_CONJUNCTION, m);
}

Array* make_explicit_verb(Array* m, Array* n, Array* parts) {
    const bool monad_verb = m->type == T_VERB, dyad_verb = n->type == T_VERB;
    const FunctionBody* u = monad_verb ? body_of(m) : nullptr;
    const FunctionBody* v = dyad_verb ? body_of(n) : nullptr;
    return make_function(ID_EXPLICIT, T_VERB, monad_verb ? &verb_operand_monad : &explicit_monad,
                         dyad_verb ? &verb_operand_dyad : &explicit_dyad, m, n, parts, 0,
                         u ? u->mr : INFINITE_RANK, v ? v->lr : INFINITE_RANK,
                         v ? v->rr : INFINITE_RANK);
}

// Steps of the builder once the text forms are resolved: m and n as sides, or n the kind.
Array* build_entity(Array* m, Array* n) {
    const bool kind_given = (n->type & T_NUMERIC) && n->atom_count > 0;
    if (!(m->type & (T_NOUN | T_VERB)) || !(n->type & (T_NOUN | T_VERB))) return fail_with(ERR_DOMAIN);
    if (kind_given && m->type == T_VERB) return fail_with(ERR_DOMAIN);
    Array* monad_part = nullptr;
    Array* monad_text = m;
    if (m->type == T_VERB) {
        monad_part = empty_part();
    } else if (!prepare_side(m, &monad_part, &monad_text)) {
        return nullptr;
    }
    Array* dyad_part = nullptr;
    Array* dyad_text = n;
    if (kind_given || n->type == T_VERB) {
        dyad_part = empty_part();
    } else if (!prepare_side(n, &dyad_part, &dyad_text)) {
        return nullptr;
    }
    if (!monad_part || !dyad_part) return nullptr;
    Array* parts = alloc_array(T_BOXED, 4, 1, nullptr);
    if (!parts) return nullptr;
    for (int32_t i = 0; i < 2; ++i) {
        set_box_item(parts, MONAD_LINES + i, box_item(monad_part, i));
        set_box_item(parts, DYAD_LINES + i, box_item(dyad_part, i));
    }
    if (!kind_given) return make_explicit_verb(monad_text, dyad_text, parts);
    if (is_number(n, 1))
        return make_function(ID_EXPLICIT, T_ADVERB, &explicit_adverb, nullptr, monad_text, n, parts,
                             0, 0, 0, 0);
    if (is_number(n, 2))
        return make_function(ID_EXPLICIT, T_CONJUNCTION, nullptr, &explicit_conjunction, monad_text,
                             n, parts, 0, 0, 0, 0);
    return fail_with(ERR_DOMAIN);
}

// Whether the words of a one-line text include y.; an ill-formed text counts as not.
bool mentions_y(Array* m) {
    if (m->type != T_LITERAL || m->rank > 1) return false;
    const uint8_t id_y = edition->spelling->id_y;
    const TempMark mark;
    Array* tokens = run_silently([&] { return tokenize(m); });
    bool found = false;
    for (int32_t i = 0; tokens && i < tokens->atom_count && !found; ++i) {
        const Array* t = box_item(tokens, i);
        found = t->type == T_NAME && t->atom_count == 1 && atoms<uint8_t>(t)[0] == id_y;
    }
    free_temps_to(mark.at);
    return found;
}

// The older level: a numeric n names the kind or a translation; lists are single lines.
Array* build_older_level(Array* m, Array* n) {
    if ((n->type & T_NUMERIC) && n->atom_count > 0) {
        const int32_t kind = integer_scalar_value(n);
        if (error_number) return nullptr;
        if (kind == 11 || kind == 20) return tacit_translate_verb(m);
        if (kind == 12) return tacit_translate_modifier(mentions_y(m) ? T_CONJUNCTION : T_ADVERB, m);
        if (kind == 21 || kind == 22) return tacit_translation(kind, m);
        if (kind != 1 && kind != 2) return fail_with(ERR_DOMAIN);
    }
    return build_entity(m, n);
}

// The parts of the running valence, and its text table for the older level's failure line.
struct RunPart {
    Array* lines;
    Array* labels;
    Array* text;
};

RunPart part_of(Array* x, Array* y, Array* self) {
    const FunctionBody* b = body_of(self);
    Array* parts = deref(b->h);
    const bool dyad = x && y && self->type == T_VERB;
    const int32_t first = dyad ? DYAD_LINES : MONAD_LINES;
    return {box_item(parts, first), box_item(parts, first + 1), deref(dyad ? b->g : b->f)};
}

NameText one_byte_name(const uint8_t* id) { return {id, 1}; }

Array* assign_one_byte(uint8_t id, Array* value) {
    return assign_one_byte_name(id, value, local_table);
}

// A label names the line indices from its own line to the last.
Array* bind_labels(Array* name, int32_t line, int32_t n) {
    return assign_name(name, make_progression(n - line, line, 1), local_table) ? boolean_one
                                                                              : nullptr;
}

// Binds the labels, x. and y.; false on failure.
bool bind_locals(const RunPart& part, int32_t n, Array* x, Array* y) {
    const int32_t k = part.labels->rank == 2 ? axes(part.labels)[0] : 0;
    for (int32_t i = 0; i < k; ++i) {
        Array* line = box_item(part.labels, 2 * i + 1);
        if (!bind_labels(box_item(part.labels, 2 * i), atoms<int32_t>(line)[0], n)) return false;
    }
    const SpellingTable& ids = *edition->spelling;
    if (x && !assign_one_byte(ids.id_x, x)) return false;
    if (y && !assign_one_byte(ids.id_y, y)) return false;
    return true;
}

// The list without its first atom, as an integer list.
Array* behead(Array* v) {
    const int32_t n = v->atom_count > 0 ? v->atom_count - 1 : 0;
    Array* z = alloc_array(T_INTEGER, n, 1, nullptr);
    if (z && n) std::memcpy(atoms<int32_t>(z), atoms<int32_t>(v) + 1, 4 * size_t(n));
    return z;
}

// Assigns $. (held in its slot) the rest of its integer list v where nothing else holds v (but
// the line's value z, v itself, whose one entry the run frees before the next line) and the
// rest's block would take a chunk of v's size: v becomes the rest where it stands. The counters,
// the stack's entries and the counts are those of making the rest, assigning it (the name it
// would make counted as made) and freeing v, at once or as z's entry is freed (nothing is made
// or counted in between). False, with nothing done, otherwise.
bool behead_in_place(Array* v, const Array* z) {
    const int64_t old_bytes = array_block_bytes(v);
    const int64_t name_words = block_bytes(T_NAME, 1, 0) / 4;
    const int32_t holders = v == z ? 2 : 1;
    if (v->type != T_INTEGER || v->rank != 1 || v->use_count != holders || v->atom_count == 0 ||
        temp_index + 2 > TEMP_BLOCK_SLOTS || session_manager_active ||
        break_count.load(std::memory_order_relaxed) != 0 || error_number ||
        !temp_detail::small_stand_ins[name_words] ||
        (edition->block_limit && old_bytes - 4 >= edition->block_limit) ||
        !same_small_chunk(uint64_t(old_bytes), uint64_t(old_bytes - 4), atoms_lead(1)))
        return false;
    const int32_t n = v->atom_count - 1;
    count_made_block(old_bytes - 4);
    v->use_count = holders + 1;   // the slot's, the new entry's and z's entry's
    temp_slots[temp_index++] = Ref(reinterpret_cast<char*>(v) - arena_base);
    // The name's stand-in, as enter_unmade_block enters it when nothing is pending.
    count_made_block(name_words * 4);
    temp_slots[temp_index++] = temp_detail::small_stand_ins[name_words];
    int32_t* a = atoms<int32_t>(v);
    if (n <= 4) {
        // The usual rest of a line list is short: moved without a call.
        for (int32_t k = 0; k < 4 && k < n; ++k) a[k] = a[k + 1];
    } else {
        std::memmove(a, a + 1, 4 * size_t(n));
    }
    v->atom_count = n;
    axes(v)[0] = n;
    bytes_in_use -= old_bytes;
    ++owner_changes;
    return true;
}

// The older level shows the failing line itself: "[i] " and the line of the text.
void write_failed_line(const RunPart& part, int32_t i) {
    if (!error_display_enabled) return;
    char index[24];
    std::snprintf(index, sizeof index, "[%d] ", i);
    log_write("", 1);
    write_string(index);
    const Array* t = part.text;
    if (t && t->rank == 2 && i < axes(t)[0]) {
        const int32_t width = axes(t)[1];
        const char* row = atoms<char>(t) + int64_t(i) * width;
        for (int32_t c = 0; c < width; ++c) write_char(row[c]);
    }
    write_char('\n');
}

struct LinePlan {
    enum State : uint8_t { UNMADE, MADE, NONE } state = UNMADE;
    SentencePlan plan;
};

// Runs the lines from line 0 under $.; the last line's result (the mark for an empty line), or
// null when a line failed.
Array* run_lines(const RunPart& part, int32_t n, Array* frame, int32_t valence) {
    const NameText line_sequence = one_byte_name(&LINE_SEQUENCE_NAME);
    if (!assign_one_byte(LINE_SEQUENCE_NAME, make_progression(n - 1, 1, 1))) return nullptr;
    // The slot of $. in the run's table, found once.
    Array* const table = local_table;
    const int32_t sequence_slot = held_slot(line_sequence, table);
    const int32_t loop_mark = temp_position();
    // The plans of the lines, made once the run goes back to an earlier line (a loop).
    std::unique_ptr<LinePlan[]> plans;
    Array* z = nullptr;
    for (int32_t i = 0;;) {
        free_temps_to(loop_mark);
        if (frame) {
            frame_items(frame)[2] = i;
            frame_items(frame)[3] = valence;
        }
        const Array* words = box_item(part.lines, i);
        bool ran = false;
        if (plans) {
            LinePlan& p = plans[i];
            if (p.state == LinePlan::UNMADE)
                p.state = make_sentence_plan(words, &p.plan) ? LinePlan::MADE : LinePlan::NONE;
            if (p.state == LinePlan::MADE) z = run_sentence_plan(words, p.plan, &ran);
        }
        if (!ran) z = parse_copy_of(words);
        if (!z) {
            if (is_level_51a()) {
                write_failed_line(part, i);
                error_number = 0;
                return nullptr;
            }
            // A suspension has taken the error; a failure that did not suspend ends the run.
            if (!debug_mode || error_number) return nullptr;
        }
        const bool in_slot = sequence_slot >= 0 && local_table == table;
        Array* v = in_slot ? slot_value(table, sequence_slot) : lookup_in(line_sequence, local_table);
        const int64_t next = next_line_number(v);
        if (error_number && z) return nullptr;
        if (next <= 0 || next > n) break;
        if (next - 1 <= i && !plans && !is_level_51a())
            plans.reset(new (std::nothrow) LinePlan[size_t(n)]);
        i = int32_t(next - 1);
        if (in_slot && behead_in_place(v, z)) continue;
        Array* sequence = v->type == T_INTEGER ? v : convert_or_fail(T_INTEGER, v);
        Array* rest = sequence ? behead(sequence) : nullptr;
        if (!rest || !(in_slot ? reassign_one_byte_slot(table, sequence_slot, rest)
                               : assign_one_byte(LINE_SEQUENCE_NAME, rest)))
            return nullptr;
    }
    if (!z && debug_mode) z = take_resume_value();
    return z;
}

}  // namespace

int64_t next_line_number(Array* v) {
    if (!v || v->type == T_MARK || v->atom_count == 0) return 0;
    if (!(v->type & T_NOUN)) return signal_error(ERR_DOMAIN), 0;
    Array* w = v->type == T_INTEGER ? v : convert_or_fail(T_INTEGER, v);
    if (!w) return 0;
    if (w->rank >= 2) return signal_error(ERR_DEFN), 0;
    return int64_t(atoms<int32_t>(w)[0]) + 1;
}

Array* prepare_definition_lines(Array* text) {
    if (!text) return nullptr;
    const TempMark mark;
    Array* lines = text->type == T_BOXED ? text : boxed_rows(text);
    if (!lines) return nullptr;
    const int32_t n = lines->atom_count;
    Array* tokens = alloc_array(T_BOXED, n, 1, nullptr);
    Array* label_names = alloc_array(T_BOXED, n, 1, nullptr);
    Array* label_lines = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!tokens || !label_names || !label_lines) return nullptr;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        Array* line = box_item(lines, i);
        if (!require_literal_list(line)) return nullptr;
        Array* t = tokenize(line->type == T_LITERAL ? line : empty_literal_list);
        if (!t) return nullptr;
        if (is_label_line(t)) {
            set_box_item(label_names, k, box_item(t, 1));
            atoms<int32_t>(label_lines)[k++] = i;
            t = drop_label(t);
            if (!t) return nullptr;
        }
        set_box_item(tokens, i, t);
    }
    const int32_t shape[2] = {k, 2};
    Array* labels = alloc_array(T_BOXED, 2 * int64_t(k), 2, shape);
    if (!labels) return nullptr;
    for (int32_t j = 0; j < k; ++j) {
        Array* line = make_integer_scalar(atoms<int32_t>(label_lines)[j]);
        if (!line) return nullptr;
        set_box_item(labels, 2 * j, box_item(label_names, j));
        set_box_item(labels, 2 * j + 1, line);
    }
    return mark.keep(boxed_pair(tokens, labels));
}

Array* run_explicit(Array* x, Array* y, Array* self) {
    if (!self) return nullptr;
    const TempMark mark;
    const RunPart part = part_of(x, y, self);
    const int32_t n = part.lines->atom_count;
    if (n == 0) return fail_with(ERR_DOMAIN);
    Array* saved_table = local_table;
    Array* table = make_symbol_table(LOCAL_TABLE_SLOTS);
    if (!table) return nullptr;
    local_table = table;
    const int32_t valence = x ? 2 : 1;
    Array* frame = nullptr;
    Array* z = nullptr;
    retain_deep(self);
    const bool bound = bind_locals(part, n, x, y);
    if (bound && !is_level_51a()) {
        frame = push_frame(FRAME_DEFINITION);
        if (frame) frame_items(frame)[4] = int32_t(body_of(self)->name);
        skip_stop_once = 0;
    }
    if (bound && (frame || is_level_51a())) z = run_lines(part, n, frame, valence);
    Array* result = z && z->type != T_MARK ? copy_array_deep(z) : nullptr;
    release_table_contents(table);
    local_table = saved_table;
    assignment_flag = false;
    if (frame) pop_frame();
    release_deep(self);
    if (!result && !is_level_51a()) signal_error(ERR_RESULT);
    return mark.keep(result);
}

Array* explicit_conjunction_builder(Array* m, Array* n, Array* self) {
    (void)self;
    if (!m || !n) return nullptr;
    const TempMark mark;
    if (is_level_51a()) return mark.keep(build_older_level(m, n));
    if (is_number(m, 0)) {
        m = read_definition_text();
        if (!m) return nullptr;
    }
    if (is_number(n, 4)) return mark.keep(m);
    if (is_number(n, 0)) {
        Array* text = text_as_list(m);
        if (!text || !split_at_separator(text, &m, &n)) return nullptr;
    }
    if (is_noun(m)) m = cut_lines(m);
    if (m && is_noun(n)) n = cut_lines(n);
    if (!m || !n) return nullptr;
    if ((n->type & T_NUMERIC) && n->atom_count > 0) {
        const int32_t kind = integer_scalar_value(n);
        if (error_number) return nullptr;
        if (kind >= 20 && kind <= 22) return mark.keep(tacit_translation(kind, m));
    }
    return mark.keep(build_entity(m, n));
}

Array* explicit_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    return require_noun(run_explicit(nullptr, y, self));
}

Array* explicit_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    return require_noun(run_explicit(x, y, self));
}

Array* explicit_adverb(Array* u, Array* self) {
    if (!u) return nullptr;
    return run_explicit(u, nullptr, self);
}

Array* explicit_conjunction(Array* u, Array* v, Array* self) {
    if (!u || !v) return nullptr;
    return run_explicit(u, v, self);
}

Array* verb_operand_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* u = deref(body_of(self)->f);
    const int32_t r = effective_rank(y->rank, monad_rank_of(u));
    if (r < y->rank) return apply_monad_cells(y, self, r, &verb_operand_monad);
    return mark.keep(call_monad(y, u));
}

Array* verb_operand_dyad(Array* x, Array* y, Array* self) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    Array* v = deref(body_of(self)->g);
    const int32_t l = effective_rank(x->rank, left_rank_of(v));
    const int32_t r = effective_rank(y->rank, right_rank_of(v));
    if (l < x->rank || r < y->rank) return apply_dyad_cells(x, y, self, l, r, &verb_operand_dyad);
    return mark.keep(call_dyad(x, y, v));
}
