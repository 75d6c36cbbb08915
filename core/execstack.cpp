// The execution stack and the error stack display.
//
// Words of a sentence are written without separators except where two would run together: a
// number or name after a number or name gets a blank, and so does a spelling that begins with "."
// or ":", or with a letter after a number or name. Two blanks stand before the word being
// executed; before the last trailing mark when no reduction has happened yet.
#include "core/execstack.h"

#include <cstdio>
#include <cstring>

#include "core/debug.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "display/boxes.h"
#include "display/format.h"

Array* exec_stack_top = nullptr;
uint8_t needs_blank = 0;

namespace {

constexpr const char* NUMBER_DISPLAY_FAILED = " (ws full in numeric display) ";

void write_chars(const Array* a) {
    const char* s = atoms<char>(a);
    for (int32_t i = 0; i < a->atom_count; ++i) write_char(s[i]);
}

void write_number(int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    write_string(text);
}

bool is_alphabet(const Array* a) {
    return a->rank == 1 && a->atom_count == 256 &&
           std::memcmp(atoms<char>(a), atoms<char>(alphabet), 256) == 0;
}

// The default format of a number, with the pending error set aside; the error display is off
// meanwhile, so that a failure here shows nothing of its own.
void print_number(Array* word) {
    if (needs_blank) write_char(' ');
    const uint8_t pending = error_number;
    const uint8_t display = error_display_enabled;
    error_number = 0;
    error_display_enabled = 0;
    const TempMark mark;
    Array* text = format_noun(word);
    if (text && !error_number) {
        write_chars(text);
    } else {
        write_string(NUMBER_DISPLAY_FAILED);
    }
    free_temps_to(mark.at);
    error_number = pending;
    error_display_enabled = display;
}

void print_quoted(const Array* word) {
    if (is_alphabet(word)) {
        write_string(needs_blank ? " a." : "a.");
        return;
    }
    write_char('\'');
    const char* s = atoms<char>(word);
    for (int32_t i = 0; i < word->atom_count; ++i) {
        write_char(s[i]);
        if (s[i] == '\'') write_char('\'');
    }
    write_char('\'');
}

void print_name_word(const Array* word) {
    const uint8_t first = atoms<uint8_t>(word)[0];
    if (word->atom_count == 1 && first == ID_SELF_NAME) {
        write_string("$.");
        return;
    }
    if (needs_blank) write_char(' ');
    if (word->atom_count == 1 && first == edition->spelling->id_x) {
        write_string("x.");
    } else if (word->atom_count == 1 && first == edition->spelling->id_y) {
        write_string("y.");
    } else {
        write_chars(word);
    }
}

void print_sentence_frame(Array* frame) {
    const int32_t* items = frame_items(frame);
    const int32_t n = items[2];
    const Ref* words = reinterpret_cast<const Ref*>(items + 6);
    const int32_t marked = items[6 + n + items[3]];
    needs_blank = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i == marked) write_string("  ");
        print_word(deref(words[i]));
    }
}

void print_definition_frame(Array* frame) {
    const int32_t* items = frame_items(frame);
    if (Array* name = deref(Ref(items[4]))) write_chars(name);
    write_string(items[3] == 1 ? "[" : "[:");
    write_number(items[2]);
    write_char(']');
}

void print_error_frame(Array* frame) { write_string(error_message_text(uint8_t(frame_items(frame)[2]))); }

Array* older_frame(Array* frame) { return deref(Ref(frame_items(frame)[0])); }

}  // namespace

namespace {

// Sentence frames nest strictly, so the frames of each depth can share one block: a block of the
// pool serves every sentence frame made at its depth, the frame the plain algorithm makes being
// counted and entered as made. Pool blocks are made outside the counters and never freed; they
// grow as longer sentences need.
constexpr int32_t POOLED_DEPTHS = 64;
Ref frame_pool[POOLED_DEPTHS];
int32_t sentence_depth = 0;   // sentence frames on the stack

Array* pooled_frame(int64_t count) {
    if (sentence_depth >= POOLED_DEPTHS) return nullptr;
    Array* f = deref(frame_pool[sentence_depth]);
    if (!f || f->atom_count < count) {
        const int64_t capacity = count < 64 ? 64 : 2 * count;
        const int64_t bytes = block_bytes(T_INTEGER, capacity, 1);
        auto* g = static_cast<Array*>(arena_allocate(uint64_t(bytes), atoms_lead(1)));
        if (!g) return nullptr;
        if (f) arena_free(f, uint64_t(array_block_bytes(f)), atoms_lead(1));
        *g = {T_INTEGER, PERMANENT_USE_COUNT, int32_t(capacity), 1};
        axes(g)[0] = int32_t(capacity);
        frame_pool[sentence_depth] = ref_of(g);
        f = g;
    }
    return f;
}

}  // namespace

Array* push_sentence_frame(const Ref* words, int32_t n) {
    const int64_t count = 2 * int64_t(n) + 6;
    Array* f = count <= 4096 ? pooled_frame(count) : nullptr;
    if (f ? !enter_unmade_block(block_bytes(T_INTEGER, count, 1))
          : !(f = alloc_array(T_INTEGER, count, 1, nullptr)))
        return nullptr;
    int32_t* items = frame_items(f);
    items[0] = int32_t(ref_of(exec_stack_top));
    items[1] = FRAME_SENTENCE;
    items[2] = n;
    items[3] = n - 1;
    items[4] = items[5] = 0;
    std::memcpy(items + 6, words, 4 * size_t(n));
    for (int32_t i = 0; i < n; ++i) items[6 + n + i] = i;
    exec_stack_top = f;
    ++sentence_depth;
    return f;
}

Array* push_frame(int32_t kind) {
    Array* f = alloc_array(T_INTEGER, 6, 1, nullptr);
    if (!f) return nullptr;
    int32_t* items = frame_items(f);
    items[0] = int32_t(ref_of(exec_stack_top));
    items[1] = kind;
    items[2] = items[3] = items[4] = items[5] = 0;
    exec_stack_top = f;
    return f;
}

void pop_frame() {
    if (!exec_stack_top) return;
    if (frame_items(exec_stack_top)[1] == FRAME_SENTENCE) --sentence_depth;
    exec_stack_top = older_frame(exec_stack_top);
    if (!exec_stack_top) {
        error_shown = 0;
        debug_mode = debug_mode_requested;
    }
}

void print_error_prefix() {
    if (log_file) log_write("", 1);
    write_char(static_cast<char>(box_chars[9]));
}

void print_primitive(uint8_t id) {
    char s[2];
    const int n = id_to_spelling(id, s);
    if (n == 0) return;
    const bool letter = (s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z');
    if (s[0] == '.' || s[0] == ':' || (letter && needs_blank)) write_char(' ');
    for (int i = 0; i < n; ++i) write_char(s[i]);
}

void print_word(Array* word) {
    bool number_or_name = false;
    switch (word->type) {
    case T_BOOLEAN:
    case T_INTEGER:
    case T_FLOATING:
    case T_COMPLEX:
        print_number(word);
        number_or_name = true;
        break;
    case T_LITERAL:
        print_quoted(word);
        break;
    case T_NAME:
        print_name_word(word);
        number_or_name = true;
        break;
    case T_LPAR:
        write_char('(');
        break;
    case T_RPAR:
        write_char(')');
        break;
    case T_ASSIGN:
        write_string(atoms<int32_t>(word)[0] == 1 ? "=." : "=:");
        break;
    case T_VERB:
    case T_ADVERB:
    case T_CONJUNCTION:
        print_primitive(body_of(word)->id);
        break;
    default:
        break;
    }
    needs_blank = number_or_name;
}

void print_frame(Array* frame) {
    print_error_prefix();
    switch (frame_items(frame)[1]) {
    case FRAME_SENTENCE:
        write_string("   ");
        print_sentence_frame(frame);
        break;
    case FRAME_DEFINITION:
        print_definition_frame(frame);
        break;
    case FRAME_SCRIPT:
        write_string("[-");
        write_number(frame_items(frame)[2]);
        write_char(']');
        break;
    case FRAME_ERROR:
        print_error_frame(frame);
        break;
    case FRAME_NAMESPACE:
        if (Array* name = deref(Ref(frame_items(frame)[5]))) write_chars(name);
        break;
    default:
        break;
    }
    write_char('\n');
}

void print_stack(Array* frame) {
    for (; frame; frame = older_frame(frame)) print_frame(frame);
}

void print_stack_to_definition(Array* frame) {
    for (; frame; frame = older_frame(frame)) {
        const int32_t kind = frame_items(frame)[1];
        if (kind == FRAME_ERROR) return;
        print_frame(frame);
        if (kind == FRAME_DEFINITION || kind == FRAME_SCRIPT) return;
    }
}
