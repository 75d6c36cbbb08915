// Insert and the affix adverbs with verbs that break the cell rule: a verb that returns or keeps
// its left argument must not see that array overwritten by the next item, and the folds must
// free what each step made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// +/ and -/ over integers give the floating fold from the right and its demotion, atom for atom,
// with the space figures of that fold, whether the 64-bit sums serve (small and large totals, items
// of several atoms) or the magnitudes pass 2^53 and the floating fold runs.
TEST(Insert, IntegerSumsAreTheFloatingFold) {
    struct Case {
        char id;
        int64_t n, g;
        int32_t low, high;
    };
    const Case cases[] = {
        {'+', 1000, 1, -1000, 1000},
        {'+', 1001, 1, 2147483000, 2147483647},    // the sum leaves the 32 bits
        {'-', 999, 1, -2147483647, 2147483647},
        {'+', 300, 7, -100000000, 100000000},
        {'-', 301, 3, 0, 2147483647},
        {'+', 4300000, 1, 2147483000, 2147483647}, // past 2^53 in all: the floating fold
    };
    uint32_t seed = 11;
    for (const Case& c : cases) {
        const TempMark mark;
        const int32_t shape[2] = {int32_t(c.n), int32_t(c.g)};
        Array* y = alloc_array(T_INTEGER, c.n * c.g, c.g == 1 ? 1 : 2, shape);
        int32_t* v = atoms<int32_t>(y);
        for (int64_t i = 0; i < c.n * c.g; ++i) {
            seed = seed * 1103515245u + 12345u;
            v[i] = int32_t(c.low + int64_t(seed % (uint64_t(c.high) - c.low + 1)));
        }
        std::vector<double> fold(size_t(c.g));
        bool fits = true;
        for (int64_t j = 0; j < c.g; ++j) {
            double s = v[(c.n - 1) * c.g + j];
            for (int64_t i = c.n - 1; i-- > 0;) {
                const double a = v[i * c.g + j];
                s = c.id == '+' ? a + s : a - s;
            }
            fold[size_t(j)] = s;
            fits = fits && s >= -2147483648.0 && s <= 2147483647.0;
        }
        Array* verb = make_insert(primitive_by_id(uint8_t(c.id)), nullptr);
        const int64_t allocated = bytes_allocated;
        const int64_t before = bytes_in_use;
        bytes_peak = bytes_in_use;
        Array* z = call_monad(y, verb);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->type, fits ? T_INTEGER : T_FLOATING) << c.n;
        for (int64_t j = 0; j < c.g; ++j) {
            const double a = z->type == T_INTEGER ? atoms<int32_t>(z)[j] : atoms<double>(z)[j];
            EXPECT_EQ(a, fold[size_t(j)]) << c.n << " " << j;
        }
        // The floating fold: an accumulator of one item and a widening buffer of at most 4096
        // atoms' worth of items, then the integer result when it fits.
        const int64_t per_block = std::min<int64_t>(c.g < 4096 ? 4096 / c.g : 1, c.n - 1);
        const int64_t plain = block_bytes(T_FLOATING, c.g, c.g == 1 ? 0 : 1) +
                              block_bytes(T_FLOATING, per_block * c.g, 1) +
                              (fits ? block_bytes(T_INTEGER, c.g, c.g == 1 ? 0 : 1) : 0);
        EXPECT_EQ(bytes_allocated - allocated, plain) << c.n;
        EXPECT_EQ(bytes_peak - before, plain) << c.n;
        free_temps_to(mark.at);
    }
}

// +/ and -/ of boolean lists of every length around the sixteen-byte blocks count their ones.
TEST(Insert, BooleanSumsOfEveryLength) {
    uint32_t seed = 3;
    for (int32_t n = 2; n < 70; ++n) {
        const TempMark mark;
        Array* y = alloc_array(T_BOOLEAN, n, 1, nullptr);
        int32_t sum = 0, alternating = 0;
        for (int32_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            atoms<uint8_t>(y)[i] = uint8_t(seed >> 30 & 1);
            sum += atoms<uint8_t>(y)[i];
            alternating += i % 2 ? -atoms<uint8_t>(y)[i] : atoms<uint8_t>(y)[i];
        }
        Array* plus = call_monad(y, make_insert(primitive_by_id('+'), nullptr));
        Array* minus = call_monad(y, make_insert(primitive_by_id('-'), nullptr));
        ASSERT_TRUE(plus && minus);
        EXPECT_EQ(test::int_atoms(plus), (Ints{sum})) << n;
        EXPECT_EQ(test::int_atoms(minus), (Ints{alternating})) << n;
        free_temps_to(mark.at);
    }
}

// +/\ over integers whose running sums leave the 32 bits gives the floating scan (y in doubles,
// each sum from the one before), also once the sums pass 2^53 and the doubles round them, with
// the blocks of that scan (the integer trial and the doubles).
TEST(Insert, IntegerRunningSumsAreTheFloatingScan) {
    for (const int32_t n : {70000, 4300000}) {
        const TempMark mark;
        Array* y = alloc_array(T_INTEGER, n, 1, nullptr);
        uint32_t seed = 5;
        for (int32_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            atoms<int32_t>(y)[i] = n > 100000 ? 2147483000 + int32_t(seed % 600) : int32_t(i);
        }
        std::vector<double> expected(static_cast<size_t>(n));
        double f = atoms<int32_t>(y)[0];
        expected[0] = f;
        for (int32_t i = 1; i < n; ++i) expected[size_t(i)] = f = f + double(atoms<int32_t>(y)[i]);
        Array* scan = make_prefix(make_insert(primitive_by_id('+'), nullptr), nullptr);
        const int64_t allocated = bytes_allocated;
        const int64_t before = bytes_in_use;
        bytes_peak = bytes_in_use;
        Array* z = call_monad(y, scan);
        ASSERT_NE(z, nullptr);
        ASSERT_EQ(z->type, T_FLOATING);
        EXPECT_EQ(std::memcmp(atoms<double>(z), expected.data(), 8 * size_t(n)), 0) << n;
        const int64_t plain = block_bytes(T_INTEGER, n, 1) + block_bytes(T_FLOATING, n, 1);
        EXPECT_EQ(bytes_allocated - allocated, plain) << n;
        EXPECT_EQ(bytes_peak - before, plain) << n;
        free_temps_to(mark.at);
    }
}

}  // namespace
