// Word formation: a sentence cut into its words by the state table, the spelling of built-in
// words in both directions, and the token list the parser executes.
#pragma once

#include <cstdint>

#include "core/forward.h"

// The characters that have "." and ":" forms, in id order, and the one-byte names of the level.
// Graphic k has the dot id 0x80 + 2k and the colon id 0x81 + 2k (the underscore has no dot form);
// letter k has the dot id 0xC0 + k and no colon form; digit d has the colon id 0xE0 + d.
struct SpellingTable {
    const char* graphics;
    const char* letters;
    uint8_t id_x;   // the one-byte name of x.
    uint8_t id_y;   // the one-byte name of y.
};

extern const SpellingTable SPELLING_7;
extern const SpellingTable SPELLING_51A;

constexpr uint8_t ID_SELF_NAME = 146;   // $. : the same id at both levels
constexpr uint8_t ID_NO_FORM = 1;       // a "." or ":" form that no built-in has

// The word list of a literal text: count w (negated when the text ends in a comment), then w
// (start, length) pairs. Null with "open quote" shown.
[[nodiscard]] Array* form_words(Array* text);
// The token list: the mark, the tokens of the words (a trailing comment left out), four marks.
[[nodiscard]] Array* make_token_list(Array* word_list, Array* text);
[[nodiscard]] Array* tokenize(Array* line);

[[nodiscard]] Array* make_name_word(int64_t n, const char* chars);
// The constant between the outer quotes, doubled quotes made one; one character is a scalar.
[[nodiscard]] Array* make_string_word(int64_t n, const char* chars);

// 0 when the text spells no built-in, ID_NO_FORM for a "." or ":" form without an id.
[[nodiscard]] uint8_t spelling_to_id(int64_t n, const char* chars);
// Writes the spelling of an id into out; the number of characters, 0 when it has none.
int id_to_spelling(uint8_t id, char out[2]);
[[nodiscard]] Array* spell_id(uint8_t id);

// The monad of ;: : the words of a sentence as boxed literal lists, a trailing comment included.
[[nodiscard]] Array* words(Array* y, Array* self);
