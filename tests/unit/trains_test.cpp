// Trains, composition, verb lists and fit, on test verbs: the order in which tines and sides are
// computed, the ranks the builders give, the modifier-train cases against the phrases they stand
// for, the verb-list forms, and the globals that the error fallback and fit put back.
#include <gtest/gtest.h>

#include <string>

#include "core/convert.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/trains.h"
#include "display/atomic_rep.h"
#include "display/format.h"
#include "operators/compose.h"
#include "operators/fit.h"
#include "operators/verblists.h"
#include "sentence_helpers.h"

namespace {

using Ints = std::vector<int32_t>;

// One letter per call of la, lb or lc, in the order they ran. SetUp empties it, and a test that
// reads it after a second sentence has to clear it in between, or the letters pile up.
std::string calls;

// Test verbs that log their calls and give their right argument back.
Array* log_monad(char c, Array* y) {
    // The log is written before the copy is made, and y comes back unchanged, so the order of
    // letters is the sole trace these verbs leave.
    calls += c;
    return copy_array(y);
}
Array* la_monad(Array* y, Array*) { return log_monad('a', y); }
Array* lb_monad(Array* y, Array*) { return log_monad('b', y); }
Array* lc_monad(Array* y, Array*) { return log_monad('c', y); }
Array* la_dyad(Array*, Array* y, Array*) { return log_monad('a', y); }
Array* lb_dyad(Array*, Array* y, Array*) { return log_monad('b', y); }
Array* lc_dyad(Array*, Array* y, Array*) { return log_monad('c', y); }

int32_t negate_int(int32_t y) { return -y; }
int32_t minus_ints(int32_t x, int32_t y) { return x - y; }

// The loop is built on an int32_t function, so the argument is converted to integer atoms first.
Array* neg_monad(Array* y, Array*) {
    return atomic_monad_map(to_integer(y), T_INTEGER, &monad_loop<negate_int>);
}
// Gives x minus y, a result that changes when the arguments are swapped: 2 tminus 5 is -3, 5
// tminus 2 is 3. The expected values below rely on that to show which side went where.
Array* minus_dyad(Array* x, Array* y, Array*) {
    return atomic_dyad_prefix(to_integer(x), to_integer(y), T_INTEGER, &dyad_loop<minus_ints>);
}
Array* fail_monad(Array*, Array*) { return fail_with(ERR_INDEX); }
Array* fail_dyad(Array*, Array*, Array*) { return fail_with(ERR_INDEX); }
// Rank 0: fails on a negative atom, else gives it back.
Array* positive_monad(Array* y, Array*) {
    // Looks at the first atom and no other, which is enough only because tpos is defined with rank
    // 0 and so gets one atom per call.
    if (atoms<int32_t>(to_integer(y))[0] < 0) return fail_with(ERR_DOMAIN);
    return copy_array(y);
}
// 1 for a positive scalar, else 0.
Array* sign_monad(Array* y, Array*) {
    // Its 0 or 1 later serves as an index into a verb list and as a rank, so it has to be exactly
    // one of these two.
    return make_integer_scalar(atoms<int32_t>(to_integer(y))[0] > 0 ? 1 : 0);
}

// Names the logging, arithmetic and failing verbs for the sentences, and brings the call log, the
// error number and the temporaries back to a known state around every test.
class Trains : public ::testing::Test {
protected:
    void SetUp() override {
        test::define_test_verbs();
        // The names live in global_table and outlast a single test, so they are assigned once per
        // process, although a new fixture object is made for each test.
        static bool done = false;
        if (!done) {
            done = true;
            define("la", test::verb(&la_monad, &la_dyad, 127, 127, 127));
            define("lb", test::verb(&lb_monad, &lb_dyad, 127, 127, 127));
            define("lc", test::verb(&lc_monad, &lc_dyad, 127, 127, 127));
            // Rank 127 hands the verb its whole argument. tminus, tpos and tsign have rank 0
            // instead and are applied atom by atom, which the rank and fallback cases depend on.
            define("tneg", test::verb(&neg_monad, nullptr, 127, 127, 127));
            define("tminus", test::verb(nullptr, &minus_dyad, 0, 0, 0));
            define("tfail", test::verb(&fail_monad, &fail_dyad, 127, 127, 127));
            define("tpos", test::verb(&positive_monad, nullptr, 0, 0, 0));
            define("tsign", test::verb(&sign_monad, nullptr, 0, 0, 0));
        }
        calls.clear();
    }
    // The caller builds v before this function sets its mark, so the release below covers what the
    // assignment itself made and not v, which falls under the fixture's own mark.
    static void define(const char* name, Array* v) {
        const TempMark mark;
        test::assign_in(name, v, global_table);
        free_temps_to(mark.at);
    }
    // Initialised when the fixture object is constructed, before SetUp runs, so TearDown also
    // releases the temporaries made there.
    const TempMark mark;
    void TearDown() override {
        // Several tests end on an expected error. Without this reset the number would still be set
        // when the next test starts.
        error_number = 0;
        free_temps_to(mark.at);
    }
};

// Runs a sentence that is expected to succeed. A failure is recorded but does not stop the test,
// so null can come back and a caller that goes on to read the result depends on success.
Array* run_ok(const char* text) {
    Array* z = test::run(text);
    EXPECT_NE(z, nullptr) << text << ": error " << int(error_number);
    // Cleared even after a failure, so that one bad sentence does not disturb the checks that
    // follow.
    error_number = 0;
    return z;
}

// A failed sentence gives an empty list, so the comparison in the caller fails as well instead of
// reading through null. The conversion lets results of another numeric type be compared as
// integers.
Ints ints_of(const char* text) {
    Array* z = run_ok(text);
    return z ? test::int_atoms(to_integer(z)) : Ints{};
}

// Structural equality of nouns, enough for representations.
bool same(const Array* a, const Array* b) {
    // Type, rank and count come first: the loops and the byte comparison below index both arrays
    // by the sizes of a alone.
    if (a->type != b->type || a->rank != b->rank || a->atom_count != b->atom_count) return false;
    for (int32_t i = 0; i < a->rank; ++i)
        if (axes(a)[i] != axes(b)[i]) return false;
    // Boxed atoms refer to other arrays, so equal contents in different places would differ byte
    // for byte. The items are compared recursively instead.
    if (a->type == T_BOXED) {
        for (int32_t i = 0; i < a->atom_count; ++i)
            if (!same(box_item(a, i), box_item(b, i))) return false;
        return true;
    }
    // Compares bytes, not values, so floating 0.0 and -0.0 count as different. That is strict
    // enough for representations, where both sides should be built alike.
    return std::memcmp(atoms<char>(a), atoms<char>(b), size_t(a->atom_count) * atom_size(a->type)) ==
           0;
}

Array* list_of(std::initializer_list<Array*> items) { return test::boxes(items); }
// What a verb list holds for a verb: its atomic representation without the outer box.
Array* rep_of(const char* verb) { return atomic_rep_parts(run_ok(verb)); }

TEST_F(Trains, AForkComputesItsRightTineFirstAndTheMiddleLast) {
    run_ok("(la lb lc) 1");
    // lc is the right tine, la the left and lb the middle, which needs the results of both: c, a,
    // b. The dyadic case has the same order.
    EXPECT_EQ(calls, "cab");
    calls.clear();
    run_ok("1 (la lb lc) 2");
    EXPECT_EQ(calls, "cab");
}

TEST_F(Trains, ALeftTineDoesNotRunAfterTheRightTineFailed) {
    // tfail is the right tine and is computed first, so neither la nor lb gets to log. The log is
    // checked once for both sentences, as neither should add to it.
    EXPECT_EQ(test::error_of("(la lb tfail) 1"), ERR_INDEX);
    EXPECT_EQ(test::error_of("1 (la lb tfail) 2"), ERR_INDEX);
    EXPECT_EQ(calls, "");
}

TEST_F(Trains, ForksHooksAndCaps) {
    // Both outer tines give -3 and the middle adds them: -6.
    EXPECT_EQ(ints_of("(tneg tplus tneg) 3"), (Ints{-6}));
    // The left tine is 2 - 5 = -3, the right one 2 + 5 = 7, and their sum is 4. Swapped arguments
    // in the left tine would give 10.
    EXPECT_EQ(ints_of("2 (tminus tplus tplus) 5"), (Ints{4}));
    // A cap as left tine leaves the middle verb with one argument, so the list is negated twice.
    // In the dyadic case below, the sum 5 is negated once.
    EXPECT_EQ(ints_of("([: tneg tneg) 1 2"), (Ints{1, 2}));
    EXPECT_EQ(ints_of("2 ([: tneg tplus) 3"), (Ints{-5}));
    // A hook applies its right verb to y and keeps the left argument, which is y itself in the
    // monadic case: 5 + -5 = 0. With a left argument of 2 it is 2 - -5 = 7.
    EXPECT_EQ(ints_of("(tplus tneg) 5"), (Ints{0}));
    EXPECT_EQ(ints_of("2 (tminus tneg) 5"), (Ints{7}));
    EXPECT_EQ(ints_of("(tplus tneg tplus tneg) 5"), (Ints{-5}));   // 5 tplus (tneg tplus tneg) 5
}

TEST_F(Trains, AForkTakesTheLargerRanksOfItsOuterTines) {
    // The ranks differ in each position, so a mix-up between monadic, left and right rank would
    // show.
    Array* f = test::verb(&neg_monad, &minus_dyad, 1, 2, 3);
    Array* h = test::verb(&neg_monad, &minus_dyad, 3, 0, 5);
    Array* g = test::verb(&neg_monad, &minus_dyad, 7, 7, 7);
    const FunctionBody* b = body_of(make_fork(f, g, h));
    // The maximum is taken position by position: 1 and 3 give 3, 2 and 0 give 2, 3 and 5 give 5.
    // The 7s of the middle tine do not count.
    EXPECT_EQ((Ints{b->mr, b->lr, b->rr}), (Ints{3, 2, 5}));
    b = body_of(make_fork(primitive_by_id(ID_CAP), g, h));
    // With a cap the ranks are infinite and h's 3, 0 and 5 are ignored. A hook is infinite too,
    // though both of its verbs have finite ranks.
    EXPECT_EQ((Ints{b->mr, b->lr, b->rr}), (Ints{127, 127, 127}));
    b = body_of(make_hook(f, h));
    EXPECT_EQ((Ints{b->mr, b->lr, b->rr}), (Ints{127, 127, 127}));
}

TEST_F(Trains, BuildersRefuseItemsOfTheWrongClass) {
    Array* v = run_ok("tneg");
    Array* n = make_integer_scalar(2);
    Array* a = primitive_by_id('~');
    Array* c = primitive_by_id('@');
    struct Case {
        Array* x;
        Array* y;
        Array* z;
        uint32_t type;   // 0 for "domain error"
    };
    // The accepted type follows from the operands the train still lacks: three adverbs need one,
    // so the train is an adverb, while any accepted row with a conjunction needs two.
    const Case triples[] = {
        {a, a, a, T_ADVERB},       {a, c, a, T_CONJUNCTION}, {a, c, c, T_CONJUNCTION},
        {c, a, a, T_CONJUNCTION}, {c, c, a, T_CONJUNCTION}, {c, c, c, T_CONJUNCTION},
        {c, v, c, T_CONJUNCTION}, {a, v, c, 0},              {c, n, c, 0},
        {c, a, c, 0},             {a, a, c, 0},              {v, c, a, 0},
    };
    for (const Case& t : triples) {
        Array* z = make_modifier_train3(t.x, t.y, t.z);
        // A refused train gives null, which maps to 0, so one comparison covers both the accepted
        // and the refused rows.
        EXPECT_EQ(z ? z->type : 0, t.type) << t.x->type << " " << t.y->type << " " << t.z->type;
        error_number = 0;
    }
    // Two adverbs, or an adverb before a conjunction, wait for one operand. A conjunction followed
    // by an adverb still waits for two, and two conjunctions make no pair.
    const Case pairs[] = {
        {a, a, nullptr, T_ADVERB}, {a, c, nullptr, T_ADVERB}, {c, a, nullptr, T_CONJUNCTION},
        {c, c, nullptr, 0},        {a, v, nullptr, 0},        {n, a, nullptr, 0},
    };
    for (const Case& t : pairs) {
        Array* z = make_modifier_train2(t.x, t.y);
        EXPECT_EQ(z ? z->type : 0, t.type) << t.x->type << " " << t.y->type;
        error_number = 0;
    }
    // A conjunction with one operand filled in by a noun or verb is an adverb waiting for the
    // other. Rows without exactly one conjunction and one noun or verb are refused.
    const Case bonds[] = {
        {v, c, nullptr, T_ADVERB}, {n, c, nullptr, T_ADVERB}, {c, v, nullptr, T_ADVERB},
        {c, n, nullptr, T_ADVERB}, {c, c, nullptr, 0},        {a, c, nullptr, 0},
        {v, v, nullptr, 0},
    };
    for (const Case& t : bonds) {
        Array* z = make_bonded_modifier(t.x, t.y);
        EXPECT_EQ(z ? z->type : 0, t.type) << t.x->type << " " << t.y->type;
        // Besides keeping the rows apart, this makes sure that the domain error checked after the
        // loop comes from make_fork.
        error_number = 0;
    }
    EXPECT_EQ(make_fork(v, n, v), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    EXPECT_EQ(make_hook(v, a), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
}

TEST_F(Trains, ModifierTrainsStandForThePhrasesTheyMake) {
    // An adverb at an outer end of a three-part train takes the operand on its own side: in tminus
    // (~ @ ~) tplus the left ~ gets tminus and the right one tplus. A conjunction in such a place
    // takes both operands. Adverbs after & in (& ~ ~) apply to the finished verb in turn.
    const char* cases[][2] = {
        {"tminus (~ ~ ~)", "((tminus~)~)~"},
        {"tminus (~ @ ~) tplus", "(tminus~) @ (tplus~)"},
        {"tminus (~ @ &) tplus", "(tminus~) @ (tminus & tplus)"},
        {"tminus (& ~ ~) tplus", "((tminus & tplus)~)~"},
        {"tminus (& @ ~) tplus", "(tminus & tplus) @ (tplus~)"},
        {"tminus (& @ &:) tplus", "(tminus & tplus) @ (tminus &: tplus)"},
        {"tminus (& tplus @) tneg", "(tminus & tneg) tplus (tminus @ tneg)"},
        {"tminus (~ ~)", "(tminus~)~"},
        {"tneg (~ @)", "(tneg~) @ tneg"},
        {"tminus (& ~) tplus", "(tminus & tplus)~"},
        {"tneg (@ tplus)", "tneg @ tplus"},
        {"tneg (tplus @)", "tplus @ tneg"},
        {"tneg (&2)", "tneg & 2"},
        {"tneg (2&)", "2 & tneg"},
    };
    for (auto& c : cases) {
        // The two verbs are compared by representation, not by a result, so a train that happens
        // to compute the same values with another structure does not pass.
        Array* got = atomic_rep(run_ok(c[0]));
        Array* want = atomic_rep(run_ok(c[1]));
        // Stops the test here, since same() reads both arrays without checking for null.
        ASSERT_TRUE(got && want) << c[0];
        EXPECT_TRUE(same(got, want)) << c[0] << " against " << c[1];
    }
}

TEST_F(Trains, ABondedConjunctionMarksAVerbListOperand) {
    Array* list = list_of({rep_of("tneg")});
    // The flag depends on the conjunction and on the side together. The list counts as a verb list
    // to the left of ` and 162 and to the right of 145; with @, or on the other side of 145, the
    // bond carries no flag.
    EXPECT_EQ(body_of(make_bonded_modifier(list, primitive_by_id('`')))->flag, VERB_LIST_F);
    EXPECT_EQ(body_of(make_bonded_modifier(list, primitive_by_id(162)))->flag, VERB_LIST_F);
    EXPECT_EQ(body_of(make_bonded_modifier(primitive_by_id(145), list))->flag, VERB_LIST_G);
    EXPECT_EQ(body_of(make_bonded_modifier(primitive_by_id('@'), list))->flag, 0u);
    EXPECT_EQ(body_of(make_bonded_modifier(list, primitive_by_id(145)))->flag, 0u);
}

TEST_F(Trains, VerbListsMakeForksFromTheRightAndModifierTrainsFromTheLeft) {
    Array* v = rep_of("tneg");
    Array* a = atomic_rep_parts(primitive_by_id('~'));
    Array* c = atomic_rep_parts(primitive_by_id('@'));
    // The ids of the train and of its last part, then of that part's last part.
    struct Case {
        std::vector<Array*> items;
        Ints ids;
    };
    // Verbs group from the right: four of them are a hook of the first with a fork of the last
    // three, hence hook, fork, '~'. Modifiers group from the left, so the last part is a plain
    // adverb however long the list is, and the ids stop after two.
    const Case cases[] = {
        {{v}, {'~'}},
        {{v, v}, {ID_HOOK, '~'}},
        {{v, v, v}, {ID_FORK, '~'}},
        {{v, v, v, v}, {ID_HOOK, ID_FORK, '~'}},
        {{v, v, v, v, v}, {ID_FORK, ID_FORK, '~'}},
        {{v, v, v, v, v, v}, {ID_HOOK, ID_FORK, ID_FORK, '~'}},
        {{a, a}, {ID_MODIFIER_PAIR, '~'}},
        {{a, c, a}, {ID_MODIFIER_TRIPLE, '~'}},
        {{a, c, a, a}, {ID_MODIFIER_PAIR, '~'}},
        {{a, c, a, c, a}, {ID_MODIFIER_TRIPLE, '~'}},
    };
    for (const Case& t : cases) {
        Array* list = alloc_array(T_BOXED, int64_t(t.items.size()), 1, nullptr);
        for (size_t i = 0; i < t.items.size(); ++i) set_box_item(list, int64_t(i), t.items[i]);
        Array* z = train_from_verb_list(list);
        ASSERT_NE(z, nullptr) << t.items.size();
        Ints ids;
        // Follows the last part downwards. tneg, held as a named reference, and the adverb ~ both
        // have the id '~', so one stop condition serves verbs and modifiers.
        for (Array* p = z; p; ) {
            const FunctionBody* b = body_of(p);
            ids.push_back(b->id);
            if (b->id == '~') break;
            // Three-part trains keep their last part in h, two-part trains in g.
            p = deref(b->id == ID_FORK || b->id == ID_MODIFIER_TRIPLE ? b->h : b->g);
        }
        EXPECT_EQ(ids, t.ids) << t.items.size();
    }
    // From the left: the first three items are the innermost train.
    Array* five = list_of({a, c, a, c, a});
    const FunctionBody* outer = body_of(train_from_verb_list(five));
    // The walk above sees only last parts, so the nesting on the left is checked here: five items
    // are a triple whose first part is the triple of items one to three.
    EXPECT_EQ(body_of(deref(outer->f))->id, ID_MODIFIER_TRIPLE);
}

TEST_F(Trains, VerbListErrors) {
    Array* v = rep_of("tneg");
    Array* a = atomic_rep_parts(primitive_by_id('~'));
    Array* noun = atomic_rep_parts(make_integer_scalar(3));
    const int32_t two_by_two[] = {2, 2};
    Array* table = alloc_array(T_BOXED, 4, 2, two_by_two);
    // Every item is a valid verb, so the rank of the table is the one thing that can be refused.
    for (int i = 0; i < 4; ++i) set_box_item(table, i, v);
    struct Case {
        Array* list;
        int error;
    };
    // Mixed verbs and adverbs fail in either order, and so does a noun item. An empty list is a
    // length error, while an argument that is not boxed is a domain error.
    const Case cases[] = {
        {list_of({v, a}), ERR_DOMAIN},
        {list_of({a, v}), ERR_DOMAIN},
        {list_of({noun, v}), ERR_DOMAIN},
        {alloc_array(T_BOXED, 0, 1, nullptr), ERR_LENGTH},
        {table, ERR_RANK},
        {make_integer_scalar(1), ERR_DOMAIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(train_from_verb_list(c.list), nullptr);
        EXPECT_EQ(error_number, c.error);
        error_number = 0;
    }
}

TEST_F(Trains, CompositionRanks) {
    // Six different ranks, so each expected triple shows which operand and which position it was
    // taken from.
    Array* u = test::verb(&neg_monad, &minus_dyad, 1, 2, 3);
    Array* v = test::verb(&neg_monad, &minus_dyad, 4, 5, 6);
    struct Case {
        Array* z;
        Ints ranks;
    };
    // Compose and under apply v to one argument at a time, so v's monadic rank 4 fills all three
    // places. Atop passes both arguments to v and takes 4, 5 and 6 as they stand. With an inverse
    // or an error fallback attached, u is still the main verb and keeps 1, 2 and 3.
    const Case cases[] = {
        {make_bond_or_compose(u, v), {4, 4, 4}},  {make_atop(u, v), {4, 5, 6}},
        {make_under(u, v), {4, 4, 4}},            {make_compose_infinite(u, v), {127, 127, 127}},
        {make_atop_infinite(u, v), {127, 127, 127}}, {make_with_inverse(u, v), {1, 2, 3}},
        {make_error_fallback(u, v), {1, 2, 3}},
        {make_bond_or_compose(make_integer_scalar(1), v), {127, 127, 127}},
        {make_bond_or_compose(u, make_integer_scalar(1)), {127, 127, 127}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.z, nullptr);
        const FunctionBody* b = body_of(c.z);
        EXPECT_EQ((Ints{b->mr, b->lr, b->rr}), c.ranks) << int(b->id);
    }
    Array* n = make_integer_scalar(1);
    using Builder = Array* (*)(Array*, Array*, Array*);
    // make_bond_or_compose is left out because it accepts a noun on one side; it is tried with two
    // nouns after the loop.
    const Builder verbs_only[] = {&make_atop, &make_under, &make_compose_infinite, &make_atop_infinite,
                                  &make_with_inverse, &make_error_fallback};
    for (Builder build : verbs_only) {
        for (int side = 0; side < 2; ++side) {
            // Side 0 puts the noun on the left, side 1 on the right. The third argument has to be
            // written out, since a default argument is not part of a function pointer's type.
            EXPECT_EQ(side ? build(u, n, nullptr) : build(n, v, nullptr), nullptr);
            EXPECT_EQ(error_number, ERR_DOMAIN);
            error_number = 0;
        }
    }
    EXPECT_EQ(make_bond_or_compose(n, n), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
}

TEST_F(Trains, CompositionsApplyTheirOperands) {
    EXPECT_EQ(ints_of("(tneg @ tneg) 3"), (Ints{3}));
    // Negates 2 - 5. The two lines below reach the same 3 another way, by negating both arguments
    // first: -2 - -5.
    EXPECT_EQ(ints_of("2 (tneg @ tminus) 5"), (Ints{3}));
    EXPECT_EQ(ints_of("2 (tminus & tneg) 5"), (Ints{3}));
    EXPECT_EQ(ints_of("2 (tminus &: tneg) 5"), (Ints{3}));
    // The bonded noun keeps its side: 5 - 2 = 3 here, 2 - 5 = -3 in the next line.
    EXPECT_EQ(ints_of("(tminus & 2) 5"), (Ints{3}));
    EXPECT_EQ(ints_of("(2 & tminus) 5"), (Ints{-3}));
    // A bond has one free argument, so a left argument is a domain error whichever side the noun
    // is on.
    EXPECT_EQ(test::error_of("4 (tminus & 3) 5"), ERR_DOMAIN);
    EXPECT_EQ(test::error_of("4 (3 & tminus) 5"), ERR_DOMAIN);
    // tfail would give an index error if it ran, so a result shows that plain application uses the
    // left operand alone.
    EXPECT_EQ(ints_of("(tneg :. tfail) 3"), (Ints{-3}));
    EXPECT_EQ(ints_of("2 (tminus :. tfail) 5"), (Ints{-3}));
    // @ takes the ranks of its right operand, @: infinite ones.
    Array* each = run_ok("(< @ tiota) 2 3");
    EXPECT_EQ(test::shape_of(each), (Ints{2}));
    Array* whole = run_ok("(< @: tiota) 2 3");
    EXPECT_EQ(whole->rank, 0);
    EXPECT_EQ(test::shape_of(box_item(whole, 0)), (Ints{2, 3}));
}

TEST_F(Trains, UnderAppliesTheInverseToEachResult) {
    // > opens the box, tneg negates the list, and the inverse of > boxes it again.
    Array* z = run_ok("(tneg &. >) < 1 2");
    ASSERT_EQ(z->type, T_BOXED);
    EXPECT_EQ(test::int_atoms(box_item(z, 0)), (Ints{-1, -2}));
    // tneg has no rule of its own: its inverse is the linear fallback, through %. and +/ . * .
    Array* linear = run_ok("(tneg &. tneg) 1 2");
    ASSERT_EQ(linear->type, T_FLOATING);
    EXPECT_EQ(linear->atom_count, 2);
    EXPECT_EQ(atoms<double>(linear)[0], -1.0);
    EXPECT_EQ(atoms<double>(linear)[1], -2.0);
}

TEST_F(Trains, TheErrorFallbackClearsTheErrorAndPutsTheDisplayFlagBack) {
    error_display_enabled = 1;
    Array* z = call_monad(make_integer_scalar(3), run_ok("tfail :: tneg"));
    EXPECT_EQ(test::int_atoms(z), (Ints{-3}));
    EXPECT_EQ(error_number, 0);
    EXPECT_EQ(error_display_enabled, 1);
    // The fallback verb has the rank 0 of tpos, so only _2 fails and is replaced by 2. Taken as a
    // whole list, the fallback would have negated 1 and 3 too.
    EXPECT_EQ(ints_of("(tpos :: tneg) 1 _2 3"), (Ints{1, 2, 3}));   // cell by cell
    EXPECT_EQ(ints_of("2 (tfail :: tminus) 5"), (Ints{-3}));
    // When the second verb fails as well, its error is reported as usual.
    EXPECT_EQ(test::error_of("(tfail :: tfail) 1"), ERR_INDEX);
}

TEST_F(Trains, EachVerbOfAListAndTheCyclicInsert) {
    Array* neg = rep_of("tneg");
    Array* iota = rep_of("tiota");
    Array* plus = rep_of("tplus");
    Array* minus = rep_of("tminus");
    Array* each = make_from_verb_list(list_of({neg, iota}), make_integer_scalar(0));
    Array* z = call_monad(make_integer_scalar(3), each);
    EXPECT_EQ(test::shape_of(z), (Ints{2, 3}));
    // tneg gives the scalar -3 and tiota the list 0 1 2, so the scalar's row is padded with zeros
    // to length 3.
    EXPECT_EQ(test::int_atoms(z), (Ints{-3, 0, 0, 0, 1, 2}));
    const FunctionBody* b = body_of(each);
    EXPECT_EQ((Ints{b->mr, b->lr, b->rr, int32_t(b->flag)}), (Ints{127, 127, 127, VERB_LIST_F}));
    Array* scalar_list = alloc_array(T_BOXED, 1, 0, nullptr);
    set_box_item(scalar_list, 0, neg);
    EXPECT_TRUE(is_named_reference(make_from_verb_list(scalar_list, boolean_zero)));   // its verb

    struct Case {
        std::vector<Array*> verbs;
        Ints y;
        Ints want;
    };
    // Evaluation runs from the right: 1 + (2 - (3 + 4)) is -4, with plus used again for the third
    // gap. One verb gives a single item back as it is, 5 and not 10. Two verbs take three items
    // and reuse y to get them: 5 gives 5 + (5 - 5) and 5 6 gives 5 + (6 - 5).
    const Case inserts[] = {
        {{plus, minus}, {1, 2, 3, 4}, {-4}},   // 1 tplus 2 tminus 3 tplus 4
        {{plus}, {1, 2}, {3}},                 // one verb, two items
        {{plus}, {5}, {5}},                    // one verb, one item
        {{plus, minus}, {5}, {5}},             // 5 tplus 5 tminus 5
        {{plus, minus}, {5, 6}, {6}},          // as many verbs as gaps: 5 tplus (6 tminus 5)
    };
    for (const Case& c : inserts) {
        Array* list = alloc_array(T_BOXED, int64_t(c.verbs.size()), 1, nullptr);
        for (size_t i = 0; i < c.verbs.size(); ++i) set_box_item(list, int64_t(i), c.verbs[i]);
        Array* v = make_from_verb_list(list, make_integer_scalar(3));
        ASSERT_NE(v, nullptr);
        Array* y = alloc_array(T_INTEGER, int64_t(c.y.size()), 1, nullptr);
        std::memcpy(atoms<int32_t>(y), c.y.data(), 4 * c.y.size());
        Array* r = call_monad(y, v);
        ASSERT_NE(r, nullptr) << int(error_number);
        EXPECT_EQ(test::int_atoms(to_integer(r)), c.want) << c.verbs.size() << " " << c.y.size();
    }
}

TEST_F(Trains, VerbListConjunctionErrors) {
    Array* neg = rep_of("tneg");
    Array* list = list_of({neg, neg});
    struct Case {
        Array* m;
        Array* n;
        int error;
    };
    // The right argument must be a numeric scalar in range, and the list must hold verbs: a noun
    // or an adverb among them is a domain error. An empty list fails by length even with a valid 0
    // on the right.
    const Case cases[] = {
        {list, make_integer_scalar(4), ERR_DOMAIN},
        {list, test::integers({0, 3}), ERR_RANK},
        {list, make_literal_scalar('a'), ERR_DOMAIN},
        {alloc_array(T_BOXED, 0, 1, nullptr), boolean_zero, ERR_LENGTH},
        {test::integers({1, 2}), boolean_zero, ERR_DOMAIN},
        {list_of({neg, atomic_rep_parts(make_integer_scalar(3))}), boolean_zero, ERR_DOMAIN},
        {list_of({neg, atomic_rep_parts(primitive_by_id('~'))}), make_integer_scalar(6), ERR_DOMAIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make_from_verb_list(c.m, c.n), nullptr);
        EXPECT_EQ(error_number, c.error);
        error_number = 0;
    }
    // Two valid verbs in a 2 by 1 table, so the error can come only from the shape of the left
    // argument.
    const int32_t two_by_one[] = {2, 1};
    Array* table = alloc_array(T_BOXED, 2, 2, two_by_one);
    set_box_item(table, 0, neg);
    set_box_item(table, 1, neg);
    EXPECT_EQ(make_from_verb_list(table, make_integer_scalar(3)), nullptr);
    EXPECT_EQ(error_number, ERR_RANK);
}

TEST_F(Trains, SelectingAVerbByIndex) {
    Array* v = make_select_verb(list_of({rep_of("tneg"), rep_of("tiota")}), run_ok("tsign"));
    ASSERT_NE(v, nullptr);
    // tsign gives 1 for 3, which selects tiota; for -3 it gives 0, which selects tneg.
    EXPECT_EQ(test::int_atoms(call_monad(make_integer_scalar(3), v)), (Ints{0, 1, 2}));
    EXPECT_EQ(test::int_atoms(call_monad(make_integer_scalar(-3), v)), (Ints{3}));
    // The selection is made per atom, as tsign has rank 0: -3 gives 3, 2 gives 0 1, and the
    // shorter row is padded with a zero.
    EXPECT_EQ(test::int_atoms(call_monad(test::integers({-3, 2}), v)), (Ints{3, 0, 0, 1}));
    // Index 1 lies past the end of a list of one. The verb is still built, and the error appears
    // when it is called.
    Array* far = make_select_verb(list_of({rep_of("tneg")}), run_ok("tsign"));
    EXPECT_EQ(call_monad(make_integer_scalar(3), far), nullptr);
    EXPECT_EQ(error_number, ERR_INDEX);
    error_number = 0;
    EXPECT_EQ(make_select_verb(run_ok("tneg"), run_ok("tsign")), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    EXPECT_EQ(make_select_verb(list_of({rep_of("tneg")}), make_integer_scalar(1)), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
}

TEST_F(Trains, AdverbAndConjunctionFormsWithAVerbList) {
    // One verb stands for all three.
    Array* m = list_of({rep_of("tneg")});
    Array* three = make_adverb_with_verb_list(m, '~');
    ASSERT_NE(three, nullptr);
    // The single verb is repeated, so the built adverb holds a list of three.
    EXPECT_EQ(deref(body_of(three)->h)->atom_count, 3);
    struct Case {
        Array* list;
        int error;
    };
    Array* neg = rep_of("tneg");
    const Case adverb_cases[] = {
        {list_of({neg, neg, neg, neg}), ERR_LENGTH},
        {test::integers({1}), ERR_DOMAIN},
        {list_of({atomic_rep_parts(make_integer_scalar(3))}), ERR_DOMAIN},
    };
    for (const Case& c : adverb_cases) {
        EXPECT_EQ(make_adverb_with_verb_list(c.list, '}'), nullptr);
        EXPECT_EQ(error_number, c.error);
        error_number = 0;
    }
    Array* u = run_ok("tneg");
    // Two verbs are extended to three by putting [ in front. One verb is not enough here, unlike
    // in the adverb form, and four are too many for either.
    Array* two = make_conj_with_verb_list(u, list_of({neg, neg}), 145);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(body_of(box_item(deref(body_of(two)->h), 0))->id, '[');
    EXPECT_EQ(body_of(two)->flag, VERB_LIST_G);
    const Case conj_cases[] = {
        {list_of({neg}), ERR_LENGTH},
        {list_of({neg, neg, neg, neg}), ERR_LENGTH},
        {test::integers({1, 2}), ERR_DOMAIN},
    };
    for (const Case& c : conj_cases) {
        EXPECT_EQ(make_conj_with_verb_list(u, c.list, 145), nullptr);
        EXPECT_EQ(error_number, c.error);
        error_number = 0;
    }
    // (u C (b y)) (c y) with C the rank conjunction: (tneg " (tsign 4)) (tsign 4).
    Array* ranked = make_conj_with_verb_list(u, list_of({rep_of("tsign"), rep_of("tsign")}), '"');
    // tsign 4 is 1 both as the rank and as the argument, so the result is -1. An argument left
    // untouched would give -4.
    EXPECT_EQ(test::int_atoms(call_monad(make_integer_scalar(4), ranked)), (Ints{-1}));
}

TEST_F(Trains, FitPutsTheGlobalsBackAfterTheCall) {
    Array* t = make_floating_scalar(1e-12);
    Array* equal = make_fit(primitive_by_id('='), t);
    ASSERT_NE(equal, nullptr);
    EXPECT_EQ(deref(body_of(equal)->g)->type, T_FLOATING);
    comparison_tolerance = 0;   // not the default: the call must leave the default behind
    (void)call_dyad(boolean_one, boolean_one, equal);   // fails while = is not built, or not
    error_number = 0;
    // The call resets to the default and not to the value found before it, which was 0.
    EXPECT_EQ(comparison_tolerance, default_tolerance);
    Array* format = make_fit(primitive_by_id(179), make_integer_scalar(3));
    Array* z = call_monad(make_floating_scalar(1.23456), format);
    ASSERT_NE(z, nullptr);
    // The 3 counts significant digits, not decimals. The next line checks that this precision does
    // not stay behind for other output.
    EXPECT_EQ(std::string(atoms<char>(z), size_t(z->atom_count)), "1.23");
    EXPECT_EQ(float_format.precision, DEFAULT_PRECISION);
}

TEST_F(Trains, FitRefusesNounsItCannotUse) {
    struct Case {
        uint8_t id;
        Array* n;
        int error;
    };
    // For = the largest accepted tolerance is MAX_TOLERANCE itself; 1e-10 is too large, and
    // negative zero is refused although it equals 0. Precision 0 and 21 are refused, as is a
    // one-item list, which is not a scalar. + and , take no fit at all. Error 0 marks the rows
    // that succeed.
    const Case cases[] = {
        {'=', make_floating_scalar(1e-10), ERR_DOMAIN},
        {'=', float_infinity, ERR_DOMAIN},
        {'=', make_floating_scalar(-0.0), ERR_DOMAIN},
        {'=', make_literal_scalar('a'), ERR_DOMAIN},
        {'=', test::integers({0, 0}), ERR_RANK},
        {172, test::integers({1, 2}), ERR_RANK},
        {179, make_integer_scalar(21), ERR_DOMAIN},
        {179, make_integer_scalar(0), ERR_DOMAIN},
        {179, make_floating_scalar(2.5), ERR_DOMAIN},
        {179, test::integers({3}), ERR_RANK},
        {'+', boolean_zero, ERR_DOMAIN},
        {',', boolean_zero, ERR_DOMAIN},
        {'>', float_infinity, 0},
        {'<', make_literal_scalar(' '), 0},
        {'=', make_floating_scalar(MAX_TOLERANCE), 0},
    };
    for (const Case& c : cases) {
        Array* z = make_fit(primitive_by_id(c.id), c.n);
        EXPECT_EQ(error_number, c.error) << int(c.id);
        // Null and a set error number have to go together: a result with an error, or null without
        // one, fails.
        EXPECT_EQ(z == nullptr, c.error != 0) << int(c.id);
        error_number = 0;
    }
    EXPECT_EQ(make_fit(make_integer_scalar(1), boolean_zero), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    EXPECT_EQ(make_fit(primitive_by_id('='), primitive_by_id('=')), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
}

TEST_F(Trains, BoxWithFillAndTheFillsOfBoxes) {
    // Fitting < with 0 gives an ordinary box. With a character the result has its own type, and
    // its atom carries the fill next to the content.
    Array* plain = call_monad(make_literal_list(2, "ab"), make_fit(primitive_by_id('<'), boolean_zero));
    EXPECT_EQ(plain->type, T_BOXED);
    Array* filled = call_monad(make_literal_list(2, "ab"),
                               make_fit(primitive_by_id('<'), make_literal_scalar(' ')));
    ASSERT_EQ(filled->type, T_FILLBOX);
    EXPECT_EQ(filled->rank, 0);
    EXPECT_EQ(atoms<char>(deref(atoms<FillBoxAtom>(filled)[0].fill))[0], ' ');
    Array* fills = call_monad(filled, make_fit(primitive_by_id('>'), boolean_zero));
    ASSERT_NE(fills, nullptr);
    EXPECT_EQ(fills->type, T_LITERAL);
    // Ordinary boxes carry no fill, so the answer is a boolean list with one item per box.
    Array* zeros = call_monad(test::boxes({boolean_one, boolean_one}),
                              make_fit(primitive_by_id('>'), boolean_zero));
    EXPECT_EQ(zeros->type, T_BOOLEAN);
    EXPECT_EQ(test::shape_of(zeros), (Ints{2}));
    // An argument that is not boxed is refused when the verb is called, after make_fit has
    // accepted the noun.
    EXPECT_EQ(call_monad(boolean_one, make_fit(primitive_by_id('>'), boolean_zero)), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
}

}  // namespace
