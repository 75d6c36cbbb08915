// Insert and the affix adverbs with verbs that break the cell rule: a verb that returns or keeps
// its left argument must not see that array overwritten by the next item, and the folds must
// free what each step made.
#include <gtest/gtest.h>

#include <vector>

#include "core/arena.h"
#include "core/primitives.h"
#include "operators/affixes.h"
#include "operators/insert.h"
#include "sentence_helpers.h"

namespace {

using Ints = std::vector<int32_t>;

// x itself: the fold's item buffer comes back as the accumulator.
Array* left_itself(Array* x, Array*, Array*) { return x; }

// The pair x, y in boxes that hold both uncounted, as a careless link would.
Array* pair_uncopied(Array* x, Array* y, Array*) {
    Array* z = alloc_array(T_BOXED, 2, 1, nullptr);
    if (!z) return nullptr;
    set_box_item(z, 0, x);
    set_box_item(z, 1, y);
    return z;
}

Array* insert_of(DyadRoutine dyad) {
    return make_insert(test::verb(nullptr, dyad, 0, 127, 127), nullptr);
}

TEST(Insert, AReturnedItemBufferIsNotOverwritten) {
    const TempMark mark;
    Array* z = call_monad(test::integers({7, 8, 9}), insert_of(&left_itself));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->rank, 0);
    EXPECT_EQ(test::int_atoms(z), (Ints{7}));
    free_temps_to(mark.at);
}

TEST(Insert, AKeptItemBufferIsNotOverwritten) {
    const TempMark mark;
    Array* z = call_monad(test::integers({1, 2, 3, 4}), insert_of(&pair_uncopied));
    ASSERT_NE(z, nullptr);
    // 1 pair (2 pair (3 pair 4)): every left item must still hold its own value.
    Ints left;
    for (Array* a = z; a->type == T_BOXED; a = box_item(a, 1))
        left.push_back(atoms<int32_t>(box_item(a, 0))[0]);
    EXPECT_EQ(left, (Ints{1, 2, 3}));
    free_temps_to(mark.at);
}

TEST(Insert, AFoldOfManyItemsFreesEachStep) {
    const TempMark mark;
    Array* y = make_progression(60000, 0, 1);
    Array* plus = test::verb(nullptr, &test::plus_dyad, 0, 0, 0);
    Array* fold = make_insert(plus, nullptr);
    const int64_t before = bytes_in_use;
    Array* z = call_monad(y, fold);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(test::int_atoms(z), (Ints{59999 * 30000}));
    // The result, and nothing of the 59999 steps, is left.
    EXPECT_LE(bytes_in_use - before, 256);
    free_temps_to(mark.at);
}

TEST(Insert, SuffixScanOfAComparisonKeepsEachResult) {
    const TempMark mark;
    Array* z = call_monad(test::integers({3, 1, 2, 2}),
                          make_suffix(make_insert(primitive_by_id('<'), nullptr), nullptr));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_INTEGER);
    EXPECT_EQ(test::int_atoms(z), (Ints{0, 0, 0, 2}));
    free_temps_to(mark.at);
}

}  // namespace
