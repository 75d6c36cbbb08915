// Word formation: the words of a text, the tokens made of them, and the spelling tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edition.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "sentence_helpers.h"

namespace {

// Result of form_words in plain C++ values. They are copies, so they can be compared after the
// temporaries are gone.
struct Cut {
    std::vector<std::string> words;
    bool comment = false;
};

// The array from form_words starts with the word count, followed by a start and a length for each
// word. "a =: 1" gives 3, then 0 1, 2 2 and 5 1.
Cut cut(const std::string& text) {
    const TempMark mark;
    Array* t = make_literal_list(int64_t(text.size()), text.data());
    Array* w = form_words(t);
    Cut c;
    const int32_t* p = atoms<int32_t>(w);
    // A negative count says that the last word is a comment, which is itself counted: "x NB. note"
    // has -2.
    const int32_t n = p[0] < 0 ? -p[0] : p[0];
    c.comment = p[0] < 0;
    for (int32_t j = 0; j < n; ++j) c.words.push_back(text.substr(size_t(p[1 + 2 * j]), size_t(p[2 + 2 * j])));
    // Must come after the loop, as p points into one of the temporaries released here.
    free_temps_to(mark.at);
    return c;
}

TEST(Words, CutsByTheStateTable) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
        bool comment;
    };
    // Neighbouring numbers form one word, without a trailing blank. Quotes stay in the word,
    // doubled ones included. A dot or colon belongs to the word before it, so a.b splits after the
    // dot, and NB.. is a word of its own and starts no comment.
    const Case cases[] = {
        {"a =: 1 + 2", {"a", "=:", "1", "+", "2"}, false},
        {"1 2 3 + 4", {"1 2 3", "+", "4"}, false},
        {"1+2", {"1", "+", "2"}, false},
        {"x NB. note", {"x", "NB. note"}, true},
        {"NB.", {"NB."}, true},
        {"3 4 NB. x", {"3 4", "NB. x"}, true},
        {"'it''s'", {"'it''s'"}, false},
        {"+.*:", {"+.", "*:"}, false},
        {"a.b", {"a.", "b"}, false},
        {"", {}, false},
        {"   ", {}, false},
        {"1 2 ", {"1 2"}, false},
        {"1 2'a'", {"1 2", "'a'"}, false},
        {"1: 2", {"1:", "2"}, false},
        {"_1 _ 2.5e_3", {"_1 _ 2.5e_3"}, false},
        {"AT1.x", {"AT1.", "x"}, false},
        {"NB.. a", {"NB..", "a"}, false},
        {"ab_c: =. 'q'", {"ab_c:", "=.", "'q'"}, false},
        {"f\t3", {"f", "3"}, false},
    };
    for (const Case& c : cases) {
        const Cut got = cut(c.text);
        EXPECT_EQ(got.words, c.words) << c.text;
        EXPECT_EQ(got.comment, c.comment) << c.text;
    }
}

TEST(Words, TokensByKind) {
    const TempMark mark;
    Array* t = tokenize(make_literal_from_cstring("a =: 'it''s' , 'a' ; '' AT1. a. x"));
    ASSERT_NE(t, nullptr);
    // Ten words, with one mark in front and four behind.
    ASSERT_EQ(t->atom_count, 10 + 5);
    EXPECT_EQ(box_item(t, 0), the_mark);
    for (int i = 11; i < 15; ++i) EXPECT_EQ(box_item(t, i), the_mark);
    EXPECT_EQ(box_item(t, 1)->type, T_NAME);
    EXPECT_EQ(box_item(t, 2)->type, T_ASSIGN);
    EXPECT_EQ(atoms<int32_t>(box_item(t, 2))[0], 0);
    Array* its = box_item(t, 3);
    // The doubled quote has become one here, whereas word formation keeps the text as written.
    EXPECT_EQ(std::string(atoms<char>(its), size_t(its->atom_count)), "it's");
    EXPECT_EQ(its->rank, 1);
    EXPECT_EQ(box_item(t, 5)->rank, 0);   // 'a' is a scalar
    // An empty string is a list of length 0, unlike the one-character string above, which has rank
    // 0.
    EXPECT_EQ(box_item(t, 7)->atom_count, 0);
    EXPECT_EQ(box_item(t, 7)->rank, 1);
    EXPECT_EQ(box_item(t, 8)->type, T_CONJUNCTION);
    EXPECT_EQ(body_of(box_item(t, 8))->id, 0xA2);   // @.
    // Compared by address: a. gives the shared array and not a copy.
    EXPECT_EQ(box_item(t, 9), alphabet);
    free_temps_to(mark.at);
}

TEST(Words, AnEmptyTextGivesFiveMarks) {
    const TempMark mark;
    Array* t = tokenize(make_literal_list(0, ""));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->atom_count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(box_item(t, i), the_mark);
    // One name and the same five marks.
    Array* c = tokenize(make_literal_from_cstring("x NB. note"));
    ASSERT_EQ(c->atom_count, 6);   // the comment is no token
    EXPECT_EQ(box_item(c, 1)->type, T_NAME);
    free_temps_to(mark.at);
}

TEST(Words, ErrorsOfWordFormation) {
    struct Case {
        const char* text;
        int error;
    };
    // The error depends on the kind of word. 1 2a is one numeric word, so the bad part spoils all
    // of it, and in the last row the third word fails after two good ones.
    const Case cases[] = {
        {"'abc", ERR_OPEN_QUOTE}, {"AT3.", ERR_SPELLING},     {"ab.", ERR_SPELLING},
        {"\xe9", ERR_SPELLING},   {"a_", ERR_ILL_FORMED_NAME}, {"\x01", ERR_DOMAIN},
        {"?.", ERR_DOMAIN},       {"]:", ERR_DOMAIN},         {"1 2a", ERR_ILL_FORMED_NUMBER},
        {"3 + ab.", ERR_SPELLING},
    };
    for (const Case& c : cases) EXPECT_EQ(test::error_of(c.text), c.error) << c.text;
}

TEST(Words, SpellingsRoundTrip) {
    const PrimitiveTable& t = *edition->primitives;
    // Starts at row 1, so row 0 takes no part in the round trip.
    for (int32_t r = 1; r < t.count; ++r) {
        const uint8_t id = t.rows[r].id;
        char s[2];
        const int n = id_to_spelling(id, s);
        ASSERT_GT(n, 0) << int(id);
        // The spelling has one or two characters and no terminator, so its length n has to go with
        // it.
        EXPECT_EQ(spelling_to_id(n, s), id) << std::string(s, size_t(n));
    }
    for (int d = 0; d <= 9; ++d) {
        const char s[2] = {char('0' + d), ':'};
        // The digit is added to 0xE0: "3:" gives 0xE3.
        EXPECT_EQ(spelling_to_id(2, s), 0xE0 + d);
    }
    // Two different answers mean that there is no primitive, ID_NO_FORM here and 0 for "q.", so a
    // caller has to check for both.
    EXPECT_EQ(spelling_to_id(2, "_."), ID_NO_FORM);
    EXPECT_EQ(spelling_to_id(2, "a:"), ID_NO_FORM);
    EXPECT_EQ(spelling_to_id(2, "1."), ID_NO_FORM);
    EXPECT_EQ(spelling_to_id(2, "q."), 0);
    EXPECT_EQ(spelling_to_id(3, "AT."), '@');
    EXPECT_EQ(spelling_to_id(4, "AT2."), 0xA3);
    EXPECT_EQ(spelling_to_id(4, "AT.."), '@');
    EXPECT_EQ(spelling_to_id(4, "TI1."), 0x94);
    EXPECT_EQ(spelling_to_id(3, "AB."), 0);
    EXPECT_EQ(spelling_to_id(2, "?:"), 0xB9);
    char s[2];
    // This id is spelled with the digit alone, so one character is written and s[1] is not read.
    ASSERT_EQ(id_to_spelling(0xEB, s), 1);
    EXPECT_EQ(s[0], '3');
}

TEST(Words, TheOlderLevelHasItsOwnSpellings) {
    const Edition* saved = edition;
    // The tables are reached through this global pointer, so it has to be put back before the
    // current spellings are checked below, and for the tests that follow.
    edition = &EDITION_VELL16;
    EXPECT_EQ(spelling_to_id(2, "x."), 205);
    EXPECT_EQ(spelling_to_id(2, "y."), 206);
    EXPECT_EQ(spelling_to_id(2, "s."), 0);
    EXPECT_EQ(spelling_to_id(2, "?."), 0);
    EXPECT_EQ(spelling_to_id(2, "]:"), 171);
    ASSERT_NE(primitive_row(171), nullptr);
    EXPECT_EQ(primitive_row(171)->kind, T_ADVERB);
    EXPECT_EQ(primitive_row(ID_CAP)->kind, T_ADVERB);
    EXPECT_EQ(primitive_row(207), nullptr);
    edition = saved;
    // The same ids looked up again: 171 has a row at the older level alone, and the cap changes
    // from adverb to verb.
    EXPECT_EQ(primitive_row(171), nullptr);
    EXPECT_EQ(primitive_row(ID_CAP)->kind, T_VERB);
}

TEST(Words, PrimitiveByIdByKind) {
    const TempMark mark;
    // An id without a primitive in this edition gives the shared mark, not null.
    EXPECT_EQ(primitive_by_id(171), the_mark);
    EXPECT_EQ(primitive_by_id(184), the_mark);
    // 225 is 0xE1, the verb spelled 1: in the digit range.
    Array* v = primitive_by_id(225);
    ASSERT_EQ(v->type, T_VERB);
    EXPECT_EQ(body_of(v)->id, 225);
    EXPECT_NE(primitive_by_id('+'), primitive_by_id('+'));   // never shared
    EXPECT_EQ(primitive_by_id(192), alphabet);
    Array* x = primitive_by_id(209);
    EXPECT_EQ(x->type, T_NAME);
    EXPECT_EQ(x->rank, 0);
    EXPECT_EQ(atoms<int32_t>(primitive_by_id(128))[0], 1);
    EXPECT_EQ(primitive_by_id('(')->type, T_LPAR);
    free_temps_to(mark.at);
}

TEST(Words, TheWordsVerb) {
    const TempMark mark;
    Array* z = words(make_literal_from_cstring("a=: 1 2 NB. c"), nullptr);
    ASSERT_NE(z, nullptr);
    // The comment counts as a word here, while tokenize drops it.
    ASSERT_EQ(z->atom_count, 4);
    Array* last = box_item(z, 3);
    EXPECT_EQ(std::string(atoms<char>(last), size_t(last->atom_count)), "NB. c");
    // Even a one-letter word is a list, unlike the token of a one-character string.
    EXPECT_EQ(box_item(z, 0)->rank, 1);
    Array* table = alloc_array(T_LITERAL, 6, 2, std::vector<int32_t>{2, 3}.data());
    // The rows are "a+b" with three words and "1 2" with one, so the second row needs two empty
    // boxes; item 5 is the last of them.
    std::memcpy(atoms<char>(table), "a+b1 2", 6);
    Array* two = words(table, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(test::shape_of(two), (std::vector<int32_t>{2, 3}));   // padded with empty boxes
    EXPECT_EQ(box_item(two, 5)->atom_count, 0);
    // An empty integer list is accepted and gives no words, while one with an item is a domain
    // error.
    EXPECT_EQ(words(test::integers({}), nullptr)->atom_count, 0);
    error_display_enabled = 0;
    EXPECT_EQ(words(test::integers({1}), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    // There is no fixture here, so the error number, the display flag and the temporaries are put
    // back by hand.
    error_number = 0;
    error_display_enabled = 1;
    free_temps_to(mark.at);
}

}  // namespace
