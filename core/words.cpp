// Word formation and spelling.
//
// A line is cut by a ten-state machine over nine character classes. Numbers that only blanks
// separate join one word (a pending run), which the number reader turns into a list. Token making
// then asks the primitive table for every spelled built-in; what is not one is a name, a number
// or a quoted constant by its first character, and anything else fails.
#include "core/words.h"

#include <array>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/debug.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/numbers.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"

// Cuts a line of text into words, turns words into tokens, and maps spellings to one-byte ids and
// back. form_words leaves an integer list, a signed word count and then a start and length for
// each word, that refers to the text instead of copying it, so its readers need the same text
// beside it. The verb words boxes those slices, while make_token_list makes a token of each and
// frames them with marks. Ids come from a character's position in the spelling table of the
// current edition, and both directions go through form_id, so reordering a table's strings changes
// ids that other code compares by number.
const SpellingTable SPELLING_7 = {"=<>_+*-%^$~|.:,;#@/\\[]{}`\"&!?", "aAbcCDeEfijoprstTxy", 0xD1,
                                  0xD2};
// The older level has no "?." or "?:" and no D., s., t. or T.
const SpellingTable SPELLING_51A = {"=<>_+*-%^$~|.:,;#@/\\[]{}`\"&!", "aAbcCeEfijoprxy", 0xCD,
                                    0xCE};

namespace {

// The values are the column numbers of WORD_TABLE, so a class cannot be renumbered without moving
// its column.
enum CharClass : uint8_t {
    C_OTHER = 0,
    C_BLANK = 1,
    C_LETTER = 2,
    C_N = 3,
    C_B = 4,
    C_DIGIT = 5,
    C_DOT = 6,
    C_COLON = 7,
    C_QUOTE = 8,
};

// The first table serves token making; the second, where N and B have their own classes so that
// the comment word "NB." is found, serves word formation.
constexpr std::array<uint8_t, 256> make_classes(bool comment_letters) {
    // Every byte not set below stays C_OTHER, including those from 128 up.
    std::array<uint8_t, 256> t{};
    t[' '] = C_BLANK;
    t['\t'] = C_BLANK;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = C_LETTER;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = C_LETTER;
    for (int c = '0'; c <= '9'; ++c) t[c] = C_DIGIT;
    // As a digit, the underscore starts a number from between words, so _5 is one number word, and
    // continues a name, so a_b is one name.
    t['_'] = C_DIGIT;
    t['.'] = C_DOT;
    t[':'] = C_COLON;
    t['\''] = C_QUOTE;
    if (comment_letters) {
        t['N'] = C_N;
        t['B'] = C_B;
    }
    return t;
}
// make_word_token switches on these classes. With the other table, a name that starts with N or B
// would match no case there and give a domain error.
constexpr std::array<uint8_t, 256> TOKEN_CLASSES = make_classes(false);
constexpr std::array<uint8_t, 256> WORD_CLASSES = make_classes(true);

// END_WORD closes the word before the current character and also makes that character the next
// start. When a blank ended the word, that start is never used: state 0 is left only through
// START_WORD, which sets it again.
enum WordAction : uint8_t { NONE = 0, END_WORD = 1, START_WORD = 2 };
struct WordStep {
    uint8_t next;
    uint8_t action;
};

constexpr int WORD_STATES = 10;
// These two must stay equal to their row numbers in WORD_TABLE, since form_words tests the state
// against them.
constexpr int STATE_NUMBER = 6;
constexpr int STATE_QUOTE = 7;

// Order: states 0 between words, 1 graphic word, 2 name, 3 after N, 4 after NB, 5 after NB.,
// 6 number, 7 inside quotes, 8 quote inside quotes, 9 comment; columns by class 0 to 8.
constexpr WordStep WORD_TABLE[WORD_STATES][9] = {
    // other  blank   letter  N       B       digit   dot     colon   quote
    {{1, 2}, {0, 0}, {2, 2}, {3, 2}, {2, 2}, {6, 2}, {1, 2}, {1, 2}, {7, 2}},
    {{1, 1}, {0, 1}, {2, 1}, {3, 1}, {2, 1}, {6, 1}, {1, 0}, {1, 0}, {7, 1}},
    {{1, 1}, {0, 1}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {1, 0}, {1, 0}, {7, 1}},
    {{1, 1}, {0, 1}, {2, 0}, {2, 0}, {4, 0}, {2, 0}, {1, 0}, {1, 0}, {7, 1}},
    {{1, 1}, {0, 1}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {5, 0}, {1, 0}, {7, 1}},
    {{9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {1, 0}, {1, 0}, {9, 0}},
    {{1, 1}, {0, 1}, {6, 0}, {6, 0}, {6, 0}, {6, 0}, {6, 0}, {1, 0}, {7, 1}},
    {{7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {8, 0}},
    {{1, 1}, {0, 1}, {2, 1}, {3, 1}, {2, 1}, {6, 1}, {1, 1}, {1, 1}, {7, 0}},
    {{9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}},
};

// Two capital letters and ".", "1." or "2." for twelve graphics and their forms.
struct AltSpelling {
    char first, second, graphic;
};
// For example AT. is @ itself, AT1. is @. and AT2. is @: in spelling_to_id.
constexpr AltSpelling ALT_SPELLINGS[] = {
    {'A', 'T', '@'}, {'B', 'S', '\\'}, {'C', 'A', '^'}, {'G', 'R', '`'},
    {'L', 'B', '['}, {'L', 'C', '{'},  {'N', 'O', '#'}, {'R', 'B', ']'},
    {'R', 'C', '}'}, {'S', 'H', '$'},  {'S', 'T', '|'}, {'T', 'I', '~'},
};
static_assert(sizeof ALT_SPELLINGS / sizeof ALT_SPELLINGS[0] == 12);

constexpr uint8_t FIRST_TRAIN_ID = 0xEA;
constexpr uint8_t LAST_TRAIN_ID = 0xEE;

int graphic_position(char c) {
    // strchr also finds the terminating zero, so a zero character has to be ruled out separately.
    const char* p = std::strchr(edition->spelling->graphics, c);
    return c && p ? int(p - edition->spelling->graphics) : -1;
}
int letter_position(char c) {
    const char* p = std::strchr(edition->spelling->letters, c);
    return c && p ? int(p - edition->spelling->letters) : -1;
}

// The id of the "." (colon false) or ":" form of a character; 0 when the character has neither.
uint8_t form_id(char c, bool colon) {
    // Graphics take two ids each from 0x80, letters one each from 0xC0 and digits one each from
    // 0xE0. For example @ is at position 17, so @. is 0x80 + 34 = 162 and @: is 163. More than 32
    // graphics or letters would run into the next range.
    if (int k = graphic_position(c); k >= 0) {
        if (c == '_' && !colon) return ID_NO_FORM;
        return uint8_t(0x80 + 2 * k + (colon ? 1 : 0));
    }
    // ID_NO_FORM marks a known character that lacks the form asked for, as distinct from 0. A
    // letter outside the edition's table falls through to 0, which makes t. a spelling error at
    // the older level.
    if (int k = letter_position(c); k >= 0) return colon ? ID_NO_FORM : uint8_t(0xC0 + k);
    if (c >= '0' && c <= '9') return colon ? uint8_t(0xE0 + (c - '0')) : ID_NO_FORM;
    return 0;
}

// Appends start and length pairs to storage it does not own or check; form_words allocates enough
// for the worst case.
struct WordList {
    int32_t* pairs;
    int32_t count = 0;
    void add(int32_t start, int32_t length) {
        pairs[2 * count] = start;
        pairs[2 * count + 1] = length;
        ++count;
    }
};

bool is_comment_state(int state) { return state == 5 || state == 9; }

// The token of one word; null with *misspelt set when the word spells nothing (the caller shows
// that error with the sentence), or null with the error signalled.
Array* make_word_token(int64_t n, const char* s, bool* misspelt) {
    // Unsigned, because a plain char may be negative and would index the class table out of range.
    const uint8_t c = uint8_t(s[0]);
    const uint8_t k = TOKEN_CLASSES[c];
    uint8_t id = c;
    if (n >= 2) {
        const char last = s[n - 1];
        // A digit before a final dot is left to the number reader, as in 1., but 0: is looked up
        // as a primitive. A letter before a final colon is left to the name check, which decides
        // whether it is well formed.
        if ((last == '.' && k != C_DIGIT) || (last == ':' && k != C_LETTER))
            id = spelling_to_id(n, s);
    }
    if (id == 0 || c >= 128) {
        *misspelt = true;
        return nullptr;
    }
    // The mark stands for "no primitive has this id". A longer name or number is looked up by its
    // first character alone, so it relies on that answer to reach the switch.
    Array* t = primitive_by_id(id);
    if (t != the_mark) return t;
    switch (k) {
    case C_LETTER: return make_name_word(n, s);
    case C_DIGIT: return number_word(n, s);
    case C_QUOTE: return make_string_word(n, s);
    default: return fail_with(ERR_DOMAIN);
    }
}

}  // namespace

uint8_t spelling_to_id(int64_t n, const char* s) {
    // A single character is its own id, which is why the ids of the dot and colon forms start at
    // 0x80.
    if (n == 1) return uint8_t(s[0]);
    if (n == 2) {
        if (s[1] != '.' && s[1] != ':') return 0;
        return form_id(s[0], s[1] == ':');
    }
    if ((n == 3 || n == 4) && s[n - 1] == '.') {
        for (const AltSpelling& a : ALT_SPELLINGS) {
            if (a.first != s[0] || a.second != s[1]) continue;
            switch (s[2]) {
            case '.': return uint8_t(a.graphic);
            case '1': return form_id(a.graphic, false);
            case '2': return form_id(a.graphic, true);
            default: return 0;
            }
        }
    }
    return 0;
}

// Writes one or two characters without a terminator and returns how many, 0 when the id has no
// spelling. Two-character forms are found by running form_id over the table, so the result follows
// the current edition.
int id_to_spelling(uint8_t id, char out[2]) {
    if (id >= FIRST_TRAIN_ID && id <= LAST_TRAIN_ID) {
        out[0] = char('2' + (id - FIRST_TRAIN_ID));
        return 1;
    }
    if (id <= 0x7F) {
        out[0] = char(id);
        return 1;
    }
    const SpellingTable& t = *edition->spelling;
    for (int form = 0; form < 2; ++form) {
        const bool colon = form == 1;
        for (const char* g = t.graphics; *g; ++g) {
            if (form_id(*g, colon) == id) {
                out[0] = *g;
                out[1] = colon ? ':' : '.';
                return 2;
            }
        }
        if (!colon) {
            for (const char* l = t.letters; *l; ++l) {
                if (form_id(*l, false) == id) {
                    out[0] = *l;
                    out[1] = '.';
                    return 2;
                }
            }
        } else if (id >= 0xE0 && id <= 0xE9) {
            out[0] = char('0' + (id - 0xE0));
            out[1] = ':';
            return 2;
        }
    }
    return 0;
}

Array* spell_id(uint8_t id) {
    char s[2];
    return make_literal_list(id_to_spelling(id, s), s);
}

Array* make_name_word(int64_t n, const char* s) {
    if (!is_valid_name(n, reinterpret_cast<const uint8_t*>(s))) return fail_with(ERR_ILL_FORMED_NAME);
    Array* z = alloc_array(T_NAME, n, 1, nullptr);
    if (z) std::memcpy(atoms<char>(z), s, size_t(n));
    return z;
}

Array* make_string_word(int64_t n, const char* s) {
    // The length is counted first, with a doubled quote as one character, and the copy below skips
    // in the same way. For 'it''s', n is 7 and k is 4. Exactly one character gives a scalar; none
    // gives an empty list.
    int64_t k = 0;
    for (int64_t i = 1; i < n - 1; ++i, ++k)
        if (s[i] == '\'') ++i;   // the first of a doubled quote
    Array* z = alloc_array(T_LITERAL, k, k == 1 ? 0 : 1, nullptr);
    if (!z) return nullptr;
    char* d = atoms<char>(z);
    for (int64_t i = 1; i < n - 1; ++i) {
        *d++ = s[i];
        if (s[i] == '\'') ++i;
    }
    return z;
}

Array* form_words(Array* text) {
    if (!text) return nullptr;
    const int32_t n = text->atom_count;
    const auto* s = atoms<uint8_t>(text);
    // Each word has at least one character, so n pairs after the count slot are the most that can
    // be needed.
    Array* z = alloc_array(T_INTEGER, 2 * int64_t(n) + 1, 1, nullptr);
    if (!z) return nullptr;
    WordList list{atoms<int32_t>(z) + 1};
    int state = 0;
    int32_t start = 0;
    bool begun_as_number = false;
    // The pending run of numbers, with run_start negative when there is none. It is held back
    // until another kind of word or the end of the text shows that no further number joins it.
    int32_t run_start = -1, run_end = 0;
    for (int32_t i = 0; i < n; ++i) {
        const WordStep e = WORD_TABLE[state][WORD_CLASSES[s[i]]];
        if (e.action == END_WORD) {
            if (begun_as_number && state == STATE_NUMBER) {
                if (run_start < 0) run_start = start;
                run_end = i;
            } else {
                // The run precedes the word that just ended, so it must be added first. In 1 2+3
                // the run (0,3) is added when + ends, then (3,1), and the last number gives (4,1)
                // after the loop.
                if (run_start >= 0) list.add(run_start, run_end - run_start);
                run_start = -1;
                list.add(start, i - start);
            }
        }
        if (e.action != NONE) {
            start = i;
            begun_as_number = e.next == STATE_NUMBER;
        }
        state = e.next;
    }
    // Only an unclosed quote is still in this state; a closing quote at the very end leaves state
    // 8. A quote inside a comment does not count, as the comment state is never left.
    if (state == STATE_QUOTE) {
        signal_error_at(ERR_OPEN_QUOTE, text, -1);
        suspend_on_error();
        return nullptr;
    }
    if (begun_as_number && state == STATE_NUMBER) {
        if (run_start < 0) run_start = start;
        list.add(run_start, n - run_start);
    } else {
        // Uses run_end rather than n, so trailing blanks do not become part of the last number.
        if (run_start >= 0) list.add(run_start, run_end - run_start);
        if (state != 0) list.add(start, n - start);
    }
    // A negative count says that the last word is a comment. For a NB. x there are two words and
    // the count is -2: make_token_list drops the comment and makes one token, while words returns
    // both.
    atoms<int32_t>(z)[0] = is_comment_state(state) ? -list.count : list.count;
    return z;
}

Array* make_token_list(Array* word_list, Array* text) {
    if (!word_list || !text) return nullptr;
    const int32_t* w = atoms<int32_t>(word_list);
    const int32_t count = w[0] < 0 ? -w[0] - 1 : w[0];
    const char* s = atoms<char>(text);
    Array* z = alloc_array(T_BOXED, int64_t(count) + 5, 1, nullptr);
    if (!z) return nullptr;
    Ref* slots = atoms<Ref>(z);
    const Ref mark = ref_of(the_mark);
    // One mark goes before the tokens and four after, hence count + 5 slots. A line with only a
    // comment gives five marks.
    slots[0] = mark;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t start = w[1 + 2 * j], length = w[2 + 2 * j];
        bool misspelt = false;
        Array* t = make_word_token(length, s + start, &misspelt);
        if (!t) {
            // Only a misspelling is still unreported here; for other failures the error was
            // signalled where the token was made.
            if (misspelt) {
                signal_error_at(ERR_SPELLING, text, start);
                suspend_on_error();
            }
            return nullptr;
        }
        slots[1 + j] = ref_of(t);
    }
    for (int32_t j = count + 1; j < count + 5; ++j) slots[j] = mark;
    return z;
}

Array* tokenize(Array* line) {
    const TempMark mark;
    // A null from either step passes through to the caller, as make_token_list accepts a null word
    // list.
    return mark.keep(make_token_list(form_words(line), line));
}

Array* words(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &words);
    const TempMark mark;
    // Tested before the type, so an empty array of any type gives an empty list of boxes instead
    // of a domain error.
    if (is_empty(y)) return mark.keep(alloc_array(T_BOXED, 0, 1, nullptr));
    if (y->type != T_LITERAL) return fail_with(ERR_DOMAIN);
    Array* list = form_words(y);
    if (!list) return nullptr;
    const int32_t* w = atoms<int32_t>(list);
    const int32_t count = w[0] < 0 ? -w[0] : w[0];
    Array* z = alloc_array(T_BOXED, count, 1, nullptr);
    if (!z) return nullptr;
    const char* s = atoms<char>(y);
    for (int32_t j = 0; j < count; ++j) {
        Array* word = make_literal_list(w[2 + 2 * j], s + w[1 + 2 * j]);
        if (!word) return nullptr;
        set_box_item(z, j, word);
    }
    return mark.keep(z);
}
