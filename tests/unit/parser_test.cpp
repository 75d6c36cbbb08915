// The parser: reductions, assignment, names held while a sentence runs, named calls, the depth
// limit and the errors of the final stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/execstack.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "sentence_helpers.h"

namespace {

using Ints = std::vector<int32_t>;

// Borrows the bytes of s without copying, so s must outlive the result. The length comes from
// strlen, so a name cannot contain a NUL.
NameText text_of(const char* s) { return {reinterpret_cast<const uint8_t*>(s), int32_t(std::strlen(s))}; }

// Gives the first atom of an integer value and -999 for an undefined name or any other type. A
// name holding 0 or 1 as a boolean also gives -999, which is why the tests assign values from 2
// up.
int32_t integer_named(const char* n) {
    Array* v = resolve_name_text(text_of(n));
    return v && v->type == T_INTEGER ? atoms<int32_t>(v)[0] : -999;
}

class Parser : public testing::Test {
protected:
    void SetUp() override { test::define_test_verbs(); }
};

TEST_F(Parser, EmptySentencesNounsAndTheAssignmentFlag) {
    const TempMark mark;
    // An empty sentence succeeds with the_mark, so it can be told from a failure, which gives
    // null.
    EXPECT_EQ(test::run(""), the_mark);
    EXPECT_FALSE(assignment_flag);
    EXPECT_EQ(test::int_atoms(test::run("2 3")), (Ints{2, 3}));
    ASSERT_NE(test::run("pa =: 2 tplus 3"), nullptr);
    EXPECT_TRUE(assignment_flag);
    EXPECT_EQ(integer_named("pa"), 5);
    ASSERT_NE(test::run("(pa =: 3) tplus 1"), nullptr);
    // The assignment took place, but its value went on into tplus, so the sentence as a whole does
    // not count as an assignment.
    EXPECT_FALSE(assignment_flag);
    EXPECT_EQ(integer_named("pa"), 3);
    EXPECT_EQ(atoms<int32_t>(test::run("pb =: pc =: 4"))[0], 4);
    EXPECT_EQ(integer_named("pb"), 4);
    EXPECT_EQ(integer_named("pc"), 4);
    ASSERT_NE(test::run("pd =. 6"), nullptr);   // no definition runs: global
    EXPECT_EQ(integer_named("pd"), 6);
    for (const char* n : {"pa", "pb", "pc", "pd"}) erase_in(text_of(n), global_table, false);
    free_temps_to(mark.at);
}

TEST_F(Parser, VerbsApplyRightToLeft) {
    const TempMark mark;
    EXPECT_EQ(test::int_atoms(test::run("1 tplus 2 tplus 3")), (Ints{6}));
    // The parentheses give 3, which is then added to each item of 10 20.
    EXPECT_EQ(test::int_atoms(test::run("(1 tplus 2) tplus 10 20")), (Ints{13, 23}));
    EXPECT_EQ(test::int_atoms(test::run("tiota 3")), (Ints{0, 1, 2}));
    free_temps_to(mark.at);
}

TEST_F(Parser, ANounStackedFromANameOutlivesItsReassignment) {
    const TempMark mark;
    ASSERT_NE(test::run("held =: 1 2 3"), nullptr);
    // Drops the temporaries so that they no longer keep the list alive beside the name.
    free_temps_to(mark.at);
    // The right end is stacked first: held is read as 1 2 3, then the parentheses reassign the
    // name and drop its reference to that list. The sum 11 22 33 comes out only if the stacked
    // noun kept the old list alive.
    Array* z = test::run("(held =: 10 20 30) tplus held");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(test::int_atoms(z), (Ints{11, 22, 33}));
    free_temps_to(mark.at);
    erase_in(text_of("held"), global_table, false);
}

Array* erase_itself(Array* y, Array* self) {
    // Reassigns the name this verb was called by, then reads its own body.
    test::assign_in("selfish", boolean_zero, global_table);
    // The operand f is read after the name has let go of this verb, so self must still be held by
    // the call. y is returned only when there is no f; the test's f is 5 6 and its y is 1, so the
    // two cannot be confused.
    return copy_array(deref(body_of(self)->f) ? deref(body_of(self)->f) : y);
}

TEST_F(Parser, ANamedCallHoldsTheVerbItRuns) {
    const TempMark mark;
    Array* v = make_function(0, T_VERB, &erase_itself, nullptr, test::integers({5, 6}), nullptr,
                             nullptr, 0, 127, 127, 127);
    test::assign_in("selfish", v, global_table);
    // After this the temporaries no longer hold the verb, so the reassignment inside the call
    // would free it if the call took no hold of its own.
    free_temps_to(mark.at);
    Array* z = test::run("selfish 1");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(test::int_atoms(z), (Ints{5, 6}));
    free_temps_to(mark.at);
    erase_in(text_of("selfish"), global_table, false);
}

TEST_F(Parser, NamedReferencesLookTheNameUpAtEachCall) {
    const TempMark mark;
    EXPECT_EQ(test::error_of("undefined_verb 1"), ERR_VALUE);
    // The assignment succeeds and stores the name, not a value. Since nr is never assigned again,
    // the different outcomes of the nr calls below come only from what later holds at the time.
    ASSERT_NE(test::run("nr =: later"), nullptr);   // a reference to a name not yet defined
    EXPECT_EQ(test::error_of("nr 1"), ERR_VALUE);
    ASSERT_NE(test::run("later =: tiota"), nullptr);
    EXPECT_EQ(test::int_atoms(test::run("nr 2")), (Ints{0, 1}));
    ASSERT_NE(test::run("later =: 5"), nullptr);
    EXPECT_EQ(test::error_of("nr 2"), ERR_DOMAIN);   // a verb's name now holds a noun
    // 'name'~ : the noun's value when it is a noun, else a reference.
    Array* noun = make_commute(make_literal_from_cstring("later"), nullptr);
    EXPECT_EQ(atoms<int32_t>(noun)[0], 5);
    // The blanks around the name are ignored.
    Array* ref = make_commute(make_literal_from_cstring(" tiota "), nullptr);
    ASSERT_EQ(ref->type, T_VERB);
    EXPECT_TRUE(is_named_reference(ref));
    EXPECT_FALSE(is_name_free(ref));
    // A name with no value gives a reference as well, not an error, since it may be defined before
    // the call.
    Array* undefined = make_commute(make_literal_from_cstring("nothing_here"), nullptr);
    EXPECT_EQ(body_of(undefined)->mr, 127);
    for (const char* n : {"nr", "later"}) erase_in(text_of(n), global_table, false);
    free_temps_to(mark.at);
}

TEST_F(Parser, ReflexiveAndPassive) {
    const TempMark mark;
    EXPECT_EQ(test::int_atoms(test::run("tplus~ 5")), (Ints{10}));
    // The arguments change places: 10 tplus 1 2 is 11 12. With one argument, as above, it serves
    // on both sides: 5 tplus 5 is 10.
    EXPECT_EQ(test::int_atoms(test::run("1 2 tplus~ 10")), (Ints{11, 12}));
    Array* v = make_commute(test::verb(nullptr, nullptr, 0, 1, 2), nullptr);
    const FunctionBody* b = body_of(v);
    // The verb was built with 0, 1, 2. The last two come back exchanged, as the arguments are, and
    // the first becomes 127 whatever it was.
    EXPECT_EQ((Ints{b->mr, b->lr, b->rr}), (Ints{127, 2, 1}));
    free_temps_to(mark.at);
}

TEST_F(Parser, MultipleAssignment) {
    const TempMark mark;
    // The parenthesised name on the left is evaluated, and its boxes give the names to assign;
    // blanks around a name, as in " mb ", are dropped.
    test::assign_in("targets",
                test::boxes({make_literal_from_cstring("ma"), make_literal_from_cstring(" mb ")}),
                global_table);
    ASSERT_NE(test::run("(targets) =: 7 8"), nullptr);
    EXPECT_EQ(integer_named("ma"), 7);
    EXPECT_EQ(integer_named("mb"), 8);
    // A single value goes to every name, while a list must have one item for each name: three
    // items for two names is a length error.
    ASSERT_NE(test::run("(targets) =: 9"), nullptr);
    EXPECT_EQ(integer_named("ma"), 9);
    EXPECT_EQ(integer_named("mb"), 9);
    EXPECT_EQ(test::error_of("(targets) =: 1 2 3"), ERR_LENGTH);
    // Value items are opened: a box gives its contents.
    test::assign_in("values", test::boxes({test::integers({1, 2}), test::integer_scalar(3)}),
                global_table);
    ASSERT_NE(test::run("(targets) =: values"), nullptr);
    EXPECT_EQ(test::int_atoms(resolve_name_text(text_of("ma"))), (Ints{1, 2}));
    for (const char* n : {"targets", "values", "ma", "mb"}) erase_in(text_of(n), global_table, false);
    free_temps_to(mark.at);
}

TEST_F(Parser, SyntaxErrors) {
    for (const char* s : {"1 2 tplus", ") 1", "( 1", "1 )", "=: 1", "("})
        EXPECT_EQ(test::error_of(s), ERR_SYNTAX) << s;
    // error_of gives 0 when the sentence succeeds.
    EXPECT_EQ(test::error_of("tplus tplus"), 0);   // a hook
    EXPECT_EQ(test::error_of("x."), ERR_VALUE);
    EXPECT_EQ(test::error_of("[: 3"), ERR_DOMAIN);
    EXPECT_EQ(test::error_of("2 [: 3"), ERR_DOMAIN);
    EXPECT_EQ(test::error_of("1 2 ~. 3"), ERR_DOMAIN);
    EXPECT_EQ(test::error_of("E. 'abc'"), ERR_DOMAIN);
    EXPECT_EQ(test::error_of("fx: =: 1"), 0);
    // The first assignment to fx: is accepted and a second one is refused, so the name must be
    // erased below or a repeated run of this test would fail on the line above.
    EXPECT_EQ(test::error_of("fx: =: 2"), ERR_NOT_REASSIGNABLE);
    erase_in(text_of("fx:"), global_table, false);
}

int32_t deepest = 0;
// Runs a sentence that calls this verb again by name, so each level goes through the parser and
// the named call. The null from the refused level is returned unchanged through all the levels
// above it.
Array* recurse(Array*, Array*) {
    if (call_depth > deepest) deepest = call_depth;
    return parse_sentence(tokenize(make_literal_from_cstring("deep 1")));
}

TEST_F(Parser, TheDepthLimit) {
    const TempMark mark;
    EXPECT_EQ(test::error_of("$: 1"), ERR_LIMIT);
    // The failure has to unwind every level it entered; a depth left above 0 would shorten the
    // room of later sentences.
    EXPECT_EQ(call_depth, 0);
    EXPECT_EQ(test::error_of("2 $: 1"), ERR_LIMIT);
    EXPECT_EQ(call_depth, 0);
    test::assign_in("deep", test::verb(&recurse, nullptr, 127, 127, 127), global_table);
    free_temps_to(mark.at);
    // The second round must reach the same depth as the first, which shows that hitting the limit
    // used none of it up.
    for (int round = 0; round < 2; ++round) {
        deepest = 0;
        EXPECT_EQ(test::error_of("deep 1"), ERR_LIMIT);
        // The last body to run sees one less than the maximum; the next call is refused before
        // recurse is entered.
        EXPECT_EQ(deepest, edition->max_call_depth - 1);
        EXPECT_EQ(call_depth, 0);
    }
    erase_in(text_of("deep"), global_table, false);
}

TEST_F(Parser, SentencesLeaveNoTemporariesBehind) {
    const TempMark mark;
    const int64_t before = bytes_in_use;
    // Successes and failures are mixed, because a sentence that stops midway has to drop its
    // stacked words too.
    for (const char* s : {"1 tplus 2", "tiota 1 2 3", "(1 tplus 2) tplus 3", "1 2 +", "foo 1", "[: 3"}) {
        test::error_of(s);
        // Nothing is freed between the sentences here, so each one must have given back its own
        // memory by the time error_of returns.
        EXPECT_EQ(bytes_in_use, before) << s;
    }
    free_temps_to(mark.at);
}

}  // namespace

namespace {

Array* reverse_text(Array* y) {
    // The copy is reversed, so the text in the box that was passed in keeps its order.
    Array* z = copy_array(y);
    std::reverse(atoms<char>(z), atoms<char>(z) + z->atom_count);
    return z;
}

TEST(Functions, MapBoxesAndNameFreeTrees) {
    const TempMark mark;
    // A 0 by 3 array has no boxes to map, yet the result must keep both axes and not shrink to an
    // empty list.
    Array* empty = alloc_array(T_BOXED, 0, 2, std::vector<int32_t>{0, 3}.data());
    Array* mapped = map_boxes(empty, &reverse_text);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(test::shape_of(mapped), (std::vector<int32_t>{0, 3}));
    Array* two = map_boxes(test::boxes({make_literal_from_cstring("ab"), make_literal_from_cstring("xyz")}),
                           &reverse_text);
    EXPECT_EQ(std::string(atoms<char>(box_item(two, 1)), 3), "zyx");
    Array* plain = test::verb(nullptr, nullptr, 0, 0, 0);
    Array* ref = make_commute(make_literal_from_cstring("anything"), nullptr);
    // A derived verb is name-free only if its operands are: the same rank_conjunction gives true
    // over plain and false over ref.
    Array* rank = rank_conjunction(plain, test::integer_scalar(0), nullptr);
    EXPECT_TRUE(is_name_free(rank));
    EXPECT_TRUE(is_name_free(make_commute(plain, nullptr)));
    EXPECT_FALSE(is_name_free(rank_conjunction(ref, test::integer_scalar(0), nullptr)));
    // Only a fork's third operand counts among the h operands.
    Array* fork = make_function(ID_FORK, T_VERB, nullptr, nullptr, plain, plain, ref, 0, 0, 0, 0);
    EXPECT_FALSE(is_name_free(fork));
    Array* other = make_function(ID_HOOK, T_VERB, nullptr, nullptr, plain, plain, ref, 0, 0, 0, 0);
    EXPECT_TRUE(is_name_free(other));
    free_temps_to(mark.at);
}

}  // namespace

namespace {

TEST_F(Parser, RandomSentencesLeaveTheStateAsTheyFoundIt) {
    // No word here assigns, so a sentence cannot leave a new value behind and bytes_in_use must
    // come back exactly. Some words are broken on purpose, such as the lone quote and the number
    // 1e.
    const char* vocabulary[] = {"tplus", "tiota", "tsame", "x.", "$.", "(", ")", "'q'", "'it''s'", "1",
                                "2 3", "_", "1j2", "<", ">", "~", "\"", "[:", "$:", "E.", ";:",
                                "a_ns_", "undefined", "'tplus'~", "+", "/", "@", ".", ":", "0:",
                                "NB. c", "AT1.", "16bff", "_1", "a.", "{", "'", "1e", "a_"};
    // The fixed seed gives the same 3000 sentences on each run, so a failure can be repeated.
    std::mt19937 random(2024);
    const TempMark mark;
    const int64_t before = bytes_in_use;
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        // Takes 0 to 7 words, so empty sentences occur too.
        for (int n = int(random() % 8); n > 0; --n) {
            s += vocabulary[random() % (sizeof vocabulary / sizeof vocabulary[0])];
            s += ' ';
        }
        // The code is ignored, as most mixtures are errors; only the state left afterwards
        // matters.
        test::error_of(s.c_str());
        // Stops at the first sentence that leaks, since every later one would differ from the
        // baseline as well.
        ASSERT_EQ(bytes_in_use, before) << s;
        ASSERT_EQ(call_depth, 0) << s;
        ASSERT_EQ(exec_stack_top, nullptr) << s;
        ASSERT_EQ(self_verb, nullptr) << s;
        ASSERT_EQ(error_shown, 0) << s;
    }
    free_temps_to(mark.at);
}

}  // namespace

namespace {

// The row found from the per-slot sets is the first row, in table order, whose four masks fit:
// every combination of the sixteen types in the four slots.
TEST(ParseRules, TheSetsFindTheFirstFittingRow) {
    uint32_t types[4];
    for (uint32_t k = 0; k < 65536; ++k) {
        // Each group of four bits in k picks the type of one slot. For k = 0x21, slot 0 gets 1 <<
        // 1 = 2, slot 1 gets 1 << 2 = 4, and slots 2 and 3 get 1 << 0 = 1.
        for (int32_t s = 0; s < 4; ++s) types[s] = uint32_t(1) << ((k >> (4 * s)) & 15);
        // Stays null when no row fits, and parse_rule_for must then give null too.
        const ParseRule* expected = nullptr;
        for (const ParseRule& r : parse_table) {
            if ((types[0] & r.mask[0]) && (types[1] & r.mask[1]) && (types[2] & r.mask[2]) &&
                (types[3] & r.mask[3])) {
                expected = &r;
                break;
            }
        }
        // Compares the addresses of rows, so a later row that also fits does not pass for the
        // first.
        ASSERT_EQ(parse_rule_for(types), expected) << std::hex << types[0] << " " << types[1]
                                                   << " " << types[2] << " " << types[3];
    }
}

}  // namespace
