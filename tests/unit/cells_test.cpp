// The cell engine, the atom drivers and the rank conjunction: frames, padding, agreement, the
// reused cell buffer, and the driver against the general engine.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/convert.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "sentence_helpers.h"

namespace {

using Ints = std::vector<int32_t>;

int checked_calls = 0;
// Signals on a negative atom but still returns a value, because a kernel has no other way to
// report failure to the loop that calls it. The counter shows how many atoms the loop visited.
int32_t checked_atom(int32_t y) {
    ++checked_calls;
    if (y < 0) signal_error(ERR_DOMAIN);
    return y;
}

// The product of the shape must equal the number of values, which is not checked here. The copy is
// skipped for an empty vector, whose data pointer may be null and so may not be passed to memcpy.
Array* table(Ints values, Ints shape) {
    Array* z = alloc_array(T_INTEGER, int64_t(values.size()), int32_t(shape.size()), shape.data());
    if (!values.empty()) std::memcpy(atoms<int32_t>(z), values.data(), 4 * values.size());
    return z;
}

// Passes the ranks as an integer list, even when there is just one, and returns the derived verb.
Array* rank_of_verb(Array* u, Ints ranks) {
    Array* n = table(ranks, {int32_t(ranks.size())});
    return rank_conjunction(u, n, nullptr);
}

TEST(Cells, EffectiveRank) {
    struct Case {
        int32_t r, k, cell;
    };
    // A rank k of zero or more is capped at the argument's rank r, so 5 and 127 both give 3 for a
    // rank 3 argument. A negative k counts down from r and stops at 0: 3 with _1 gives 2, and 3
    // with _5 gives 0.
    const Case cases[] = {{3, 1, 1}, {3, 5, 3}, {3, 127, 3}, {3, -1, 2}, {3, -5, 0}, {0, -1, 0}, {2, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(effective_rank(c.r, c.k), c.cell) << c.r << " " << c.k;
}

TEST(Cells, ResultsOfDifferentShapesArePadded) {
    const TempMark mark;
    Array* v = test::verb(&test::iota_monad, nullptr, 0, 0, 0);
    Array* z = call_monad(test::integers({1, 2, 3}), v);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(test::shape_of(z), (Ints{3, 3}));
    // Rank 0 calls the verb once for each atom, with results of lengths 1, 2 and 3. The rows 0, 0
    // 1 and 0 1 2 are filled with zeros to length 3.
    EXPECT_EQ(test::int_atoms(z), (Ints{0, 0, 0, 0, 1, 0, 0, 1, 2}));
    free_temps_to(mark.at);
}

TEST(Cells, EmptyFramesCallOnceOnAZeroCell) {
    const TempMark mark;
    Array* box_rank_1 = rank_of_verb(primitive_by_id('<'), {1});
    // This array has no atoms, but its frame at rank 1 is 2, so the result still holds two boxes,
    // each around an empty list.
    Array* two_by_zero = table({}, {2, 0});
    Array* z = call_monad(two_by_zero, box_rank_1);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_BOXED);
    EXPECT_EQ(test::shape_of(z), (Ints{2}));
    EXPECT_EQ(box_item(z, 0)->atom_count, 0);
    // Here the frame itself is 0. The result has no items, yet it must still be boxed, a type that
    // only a call of the verb can tell.
    Array* zero_by_three = table({}, {0, 3});
    Array* e = call_monad(zero_by_three, box_rank_1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, T_BOXED);
    EXPECT_EQ(test::shape_of(e), (Ints{0}));
    // The one call on the zero cell fixes the shape: i. 0 of each atom of a 0 by 3 table.
    Array* iota = test::verb(&test::iota_monad, nullptr, 0, 0, 0);
    Array* f = call_monad(table({}, {0, 3}), iota);
    ASSERT_NE(f, nullptr);
    // The frame 0 3 comes first, followed by the shape 0 of the single cell result.
    EXPECT_EQ(test::shape_of(f), (Ints{0, 3, 0}));
    free_temps_to(mark.at);
}

TEST(Cells, ARoutineReturningItsCellDoesNotAliasTheBuffer) {
    const TempMark mark;
    Array* same = test::verb(&test::same_monad, nullptr, 0, 0, 0);
    Array* z = call_monad(test::integers({7, 8, 9}), same);
    ASSERT_NE(z, nullptr);
    // If the engine kept a pointer to its reused buffer instead of the atoms, the later cells
    // would overwrite the earlier results and this could not read 7 8 9.
    EXPECT_EQ(test::int_atoms(z), (Ints{7, 8, 9}));
    // A routine that keeps its cell under a name: the name keeps that cell, not the last one.
    test::define_test_verbs();
    // Only the cell holding 1 is assigned to the name. The calls on 2 and 3 come afterwards and
    // would change the named value if they reused the same cell.
    auto keep_first = [](Array* y, Array*) -> Array* {
        if (atoms<int32_t>(y)[0] == 1) test::assign_in("kept", y, global_table);
        return boolean_one;
    };
    Array* keeper = rank_of_verb(test::verb(keep_first, nullptr, 0, 0, 0), {0});
    ASSERT_NE(call_monad(test::integers({1, 2, 3}), keeper), nullptr);
    const NameText kept{reinterpret_cast<const uint8_t*>("kept"), 4};
    EXPECT_EQ(atoms<int32_t>(resolve_name_text(kept))[0], 1);
    // The name sits in the global table, not among the temporaries, so it is erased by hand to
    // keep it from later tests.
    erase_in(kept, global_table, false);
    free_temps_to(mark.at);
}

TEST(Cells, DyadicFramesAgree) {
    const TempMark mark;
    Array* plus01 = rank_of_verb(test::verb(nullptr, &test::plus_dyad, 0, 0, 0), {0, 1});
    // With left rank 0 and right rank 1 both frames are 3, so each atom of x meets one row of y:
    // 10 with 1 2, 20 with 3 4, 30 with 5 6.
    Array* z = call_dyad(test::integers({10, 20, 30}), table({1, 2, 3, 4, 5, 6}, {3, 2}), plus01);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(test::shape_of(z), (Ints{3, 2}));
    EXPECT_EQ(test::int_atoms(z), (Ints{11, 12, 23, 24, 35, 36}));
    error_display_enabled = 0;
    // Two atoms against three rows is a frame mismatch, which gives a null result and a length
    // error.
    EXPECT_EQ(call_dyad(test::integers({10, 20}), table({1, 2, 3, 4, 5, 6}, {3, 2}), plus01), nullptr);
    EXPECT_EQ(error_number, ERR_LENGTH);
    error_number = 0;
    error_display_enabled = 1;
    free_temps_to(mark.at);
}

TEST(Cells, TheRankOperand) {
    const TempMark mark;
    Array* u = test::verb(&test::same_monad, &test::plus_dyad, 0, 0, 0);
    struct Case {
        Ints n;
        Ints shape;
        int error;
        Ints body;   // mr lr rr
    };
    // One number serves all three ranks. Two are the left and right ranks, and the monad takes the
    // right one, so 2 1 is held as 1 2 1. Three are taken in order. A negative rank leaves 127 in
    // the body. The 2 by 2 operand has four atoms too, but reports a rank error, so its rank is
    // tested before its length.
    const Case cases[] = {
        {{2, 1}, {2}, 0, {1, 2, 1}},
        {{-1}, {1}, 0, {127, 127, 127}},
        {{3, 1, 2}, {3}, 0, {3, 1, 2}},
        {{1, 2, 3, 4}, {4}, ERR_LENGTH, {}},
        {{}, {0}, ERR_LENGTH, {}},
        {{1, 1, 1, 1}, {2, 2}, ERR_RANK, {}},
    };
    error_display_enabled = 0;
    for (const Case& c : cases) {
        Array* v = rank_conjunction(u, table(c.n, c.shape), nullptr);
        EXPECT_EQ(error_number, c.error);
        // Cleared before the skip, so an expected error does not carry over to the next case.
        error_number = 0;
        if (c.error) continue;
        ASSERT_NE(v, nullptr);
        const FunctionBody* b = body_of(v);
        EXPECT_EQ((Ints{b->mr, b->lr, b->rr}), c.body);
        EXPECT_EQ(b->id, '"');
    }
    // A fractional rank is a domain error, while the floating infinity below is accepted and held
    // as the integer 127.
    EXPECT_EQ(rank_conjunction(u, make_floating_scalar(1.5), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    error_display_enabled = 1;
    Array* inf = rank_conjunction(u, make_floating_scalar(infinity_double), nullptr);
    EXPECT_EQ(atoms<int32_t>(deref(body_of(inf)->h))[0], 127);
    // u"v takes v's ranks, with g the three as floats (infinity for 127).
    Array* by_verb = rank_conjunction(u, test::verb(nullptr, nullptr, 0, 1, 127), nullptr);
    EXPECT_EQ(deref(body_of(by_verb)->g)->type, T_FLOATING);
    EXPECT_EQ(atoms<double>(deref(body_of(by_verb)->g))[2], infinity_double);
    free_temps_to(mark.at);
}

TEST(Cells, ConstantNounsByCell) {
    const TempMark mark;
    // A noun operand makes a verb that ignores the values of its cells and gives the noun for each
    // one. At rank 1 a 2 by 4 argument has two cells, hence 3 3.
    Array* three = rank_conjunction(test::integer_scalar(3), test::integer_scalar(1), nullptr);
    Array* z = call_monad(table({0, 1, 2, 3, 4, 5, 6, 7}, {2, 4}), three);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(test::shape_of(z), (Ints{2}));
    EXPECT_EQ(test::int_atoms(z), (Ints{3, 3}));
    Array* rows = rank_conjunction(test::integers({0, 1}), test::integer_scalar(0), nullptr);
    Array* r = call_monad(test::integers({0, 1, 2}), rows);
    // At rank 0 each of the three atoms yields the whole list 0 1, so the frame 3 is followed by
    // the noun's own shape 2.
    EXPECT_EQ(test::shape_of(r), (Ints{3, 2}));
    EXPECT_EQ(test::int_atoms(r), (Ints{0, 1, 0, 1, 0, 1}));
    free_temps_to(mark.at);
}

TEST(Cells, TheRankedDriverAgreesWithTheEngine) {
    // Random shapes and ranks: x + y by atomic_dyad_ranked against the cell engine applying the
    // prefix driver to each cell pair.
    std::mt19937 random(12345);
    auto pick = [&](int n) { return int32_t(random() % uint32_t(n)); };
    Array* plus = test::verb(nullptr, &test::plus_dyad, 0, 0, 0);
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const TempMark mark;
        // Both shapes start from the same 0 to 2 leading axes. Up to two more are then dealt at
        // random to either side, so some pairs agree and others, with the random ranks, do not.
        Ints common(size_t(pick(3)));
        for (int32_t& a : common) a = 1 + pick(3);
        Ints xs = common, ys = common;
        for (int i = pick(3); i > 0; --i) (pick(2) ? xs : ys).push_back(1 + pick(3));
        // Ranks run from _1 to 2, which covers negative ranks and ranks above that of the
        // argument.
        const int32_t kx = pick(4) - 1, ky = pick(4) - 1;
        auto make = [&](const Ints& shape) {
            int64_t n = 1;
            for (int32_t a : shape) n *= a;
            Ints v(static_cast<size_t>(n));
            for (int32_t& a : v) a = pick(100);
            return table(v, shape.empty() ? Ints{} : shape);
        };
        Array* x = make(xs);
        Array* y = make(ys);
        if (xs.empty()) x = test::integer_scalar(atoms<int32_t>(x)[0]);
        if (ys.empty()) y = test::integer_scalar(atoms<int32_t>(y)[0]);
        error_display_enabled = 0;
        Array* fast = atomic_dyad_ranked(x, y, T_INTEGER, kx, ky, &dyad_loop<test::plus_ints>);
        // Saved and cleared between the two runs, so that an error of the driver is not taken for
        // one of the engine.
        const int fast_error = error_number;
        error_number = 0;
        Array* slow = apply_dyad_cells(x, y, plus, kx, ky, &test::plus_dyad);
        const int slow_error = error_number;
        error_number = 0;
        error_display_enabled = 1;
        // Failures must match too: shapes that one side rejects have to be rejected by the other
        // with the same error.
        EXPECT_EQ(fast_error, slow_error);
        if (fast && slow) {
            EXPECT_EQ(test::shape_of(fast), test::shape_of(slow));
            EXPECT_EQ(test::int_atoms(fast), test::int_atoms(slow));
            ++compared;
        }
        free_temps_to(mark.at);
    }
    // Trials that end in an error compare no atoms. This floor makes sure that enough of the 400
    // reached the comparison of shapes and values.
    EXPECT_GT(compared, 100);
}

TEST(Cells, AtomDrivers) {
    const TempMark mark;
    // Each atom of the shorter argument is paired with a whole row of the other: 1 with 1 2 and 2
    // with 3 4, giving 2 3 5 6. The next call has the shorter argument on the right.
    Array* z = atomic_dyad_prefix(test::integers({1, 2}), table({1, 2, 3, 4}, {2, 2}), T_INTEGER,
                                  &dyad_loop<test::plus_ints>);
    EXPECT_EQ(test::int_atoms(z), (Ints{2, 3, 5, 6}));
    Array* w = atomic_dyad_prefix(table({1, 2, 3, 4}, {2, 2}), test::integers({10, 20}), T_INTEGER,
                                  &dyad_loop<test::plus_ints>);
    EXPECT_EQ(test::int_atoms(w), (Ints{11, 12, 23, 24}));
    // Leading axes of length 0 agree like any other equal lengths, and the result takes the shape
    // of the argument with the higher rank.
    Array* e = atomic_dyad_prefix(test::integers({}), table({}, {0, 3}), T_INTEGER,
                                  &dyad_loop<test::plus_ints>);
    EXPECT_EQ(test::shape_of(e), (Ints{0, 3}));
    error_display_enabled = 0;
    EXPECT_EQ(atomic_dyad_prefix(test::integers({1, 2, 3}), table({1, 2, 3, 4}, {2, 2}), T_INTEGER,
                                 &dyad_loop<test::plus_ints>),
              nullptr);
    EXPECT_EQ(error_number, ERR_LENGTH);
    error_number = 0;
    // A kernel that signals on a bad atom: the loop runs on, the result is null afterwards.
    checked_calls = 0;
    EXPECT_EQ(atomic_monad_map(test::integers({1, -1, 2}), T_INTEGER, &monad_loop<checked_atom>),
              nullptr);
    EXPECT_EQ(checked_calls, 3);
    // The error raised on the atom _1 is still set after the good atom 2 that follows it.
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    error_display_enabled = 1;
    free_temps_to(mark.at);
}

}  // namespace
