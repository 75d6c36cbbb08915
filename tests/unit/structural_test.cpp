// The structural verbs as library routines: the fill in force for take, reshape and copy at both
// levels, the index helpers, the cell gather and the transpose map, and counts that pass 32 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/edition.h"
#include "core/startup.h"
#include "sentence_helpers.h"
#include "verbs/box.h"
#include "verbs/from.h"
#include "verbs/permute.h"
#include "verbs/reverse.h"
#include "verbs/shape.h"
#include "verbs/take.h"

namespace {

using Ints = std::vector<int32_t>;

// Same type, shape and atom bytes.
bool same(const Array* a, const Array* b) {
    if (!a || !b || a->type != b->type || a->rank != b->rank) return false;
    if (std::memcmp(axes(a), axes(b), 4 * size_t(a->rank)) != 0) return false;
    return a->atom_count == b->atom_count &&
           std::memcmp(atoms<char>(a), atoms<char>(b),
                       size_t(a->atom_count) * atom_size(a->type)) == 0;
}

// The value of a sentence, or null; the error is left for the caller to read.
Array* value(const char* text) { return text ? test::run(text) : nullptr; }

int take_error() {
    const int e = error_number;
    error_number = 0;
    return e;
}

using Dyad = Array* (*)(Array*, Array*, Array*);

struct FillCase {
    const char* x;
    const char* y;
    const char* fill;
    Dyad verb;
    const char* expected;   // a sentence giving the result, or null for an error
    int error;
};

// Runs the verb with the fill in force, as the fit conjunction does, and clears it afterwards.
Array* with_fill(const FillCase& c) {
    Array* x = value(c.x);
    Array* y = value(c.y);
    current_fill_atom = value(c.fill);
    error_display_enabled = 0;
    Array* z = c.verb(x, y, nullptr);
    error_display_enabled = 1;
    current_fill_atom = nullptr;
    return z;
}

void check_fill_cases(const std::vector<FillCase>& cases) {
    for (const FillCase& c : cases) {
        const TempMark mark;
        Array* z = with_fill(c);
        const int e = take_error();
        if (c.expected) {
            EXPECT_TRUE(same(z, value(c.expected))) << c.x << " with fill " << c.fill;
            EXPECT_EQ(e, 0) << c.x << " with fill " << c.fill;
        } else {
            EXPECT_EQ(z, nullptr) << c.x << " with fill " << c.fill;
            EXPECT_EQ(e, c.error) << c.x << " with fill " << c.fill;
        }
        free_temps_to(mark.at);
    }
}

TEST(Structural, TakeUsesTheFillInForceOnAnOvertake) {
    check_fill_cases({
        {"3", "1 2", "9", &take_dyad, "1 2 9", 0},
        {"_3", "1 2", "9", &take_dyad, "9 1 2", 0},
        {"3", "1 2", "0.5", &take_dyad, "1 2 0.5", 0},
        {"3", "1 0", "2", &take_dyad, "1 0 2", 0},
        {"2 3", "5", "7", &take_dyad, "2 3 $ 5 7 7 7 7 7", 0},
        {"5", "''", "'*'", &take_dyad, "'*****'", 0},
        {"3", "1 2", "'x'", &take_dyad, nullptr, ERR_DOMAIN},
        {"2", "1 2 3", "'x'", &take_dyad, "1 2", 0},
        {"3", "1 2", "1 2", &take_dyad, nullptr, ERR_RANK},
        // Each row of counts is taken with the fill; open pads the rows with zeros.
        {"2 1 $ 1 3", "1 2", "9", &take_dyad, "2 3 $ 1 0 0 1 2 9", 0},
        // Drop never overtakes, so the fill plays no part.
        {"1", "1 2 3", "'x'", &drop_dyad, "2 3", 0},
    });
}

TEST(Structural, ReshapeAndCopyUseTheFillInForce) {
    check_fill_cases({
        {"5", "1 2", "0", &reshape_dyad, "1 2 0 0 0", 0},
        {"5", "1 2", "2.5", &reshape_dyad, "1 2 2.5 2.5 2.5", 0},
        {"2", "1 2 3", "'a'", &reshape_dyad, "1 2", 0},
        {"5", "''", "0", &reshape_dyad, nullptr, ERR_LENGTH},
        {"3", "1 2", "'a'", &reshape_dyad, nullptr, ERR_DOMAIN},
        {"3", "2 2 $ 'abcd'", "'*'", &reshape_dyad, "3 2 $ 'abcd**'", 0},
        {"2j1", "'ab'", "'*'", &copy_dyad, "'aa*bb*'", 0},
        {"1j1", "1 2", "'*'", &copy_dyad, nullptr, ERR_DOMAIN},
        {"3", "1 2", "9", &copy_dyad, "1 1 1 2 2 2", 0},
    });
}

// The older level reads the fill only in take, and there a fill without atoms is the default.
TEST(Structural, TheOlderLevelFillsOnlyTake) {
    const Edition* saved = edition;
    edition = &EDITION_VELL16;
    check_fill_cases({
        {"5", "1 2", "0", &reshape_dyad, "1 2 1 2 1", 0},
        {"3", "1 2", "''", &take_dyad, "1 2 0", 0},
        {"3", "1 2", "9", &take_dyad, "1 2 9", 0},
        {"3", "1 2", ", 9", &take_dyad, "1 2 9", 0},
    });
    edition = saved;
}

TEST(Structural, IndexHelpers) {
    const TempMark mark;
    struct Case {
        int32_t n;
        Ints indices;
        Ints normal;   // empty: "index error"
    };
    const Case cases[] = {
        {3, {-3, -1, 0, 2}, {0, 2, 0, 2}},
        {3, {3}, {}},
        {3, {-4}, {}},
        {3, {-2147483647 - 1}, {}},
        {0, {0}, {}},
    };
    for (const Case& c : cases) {
        Array* in = alloc_array(T_INTEGER, int64_t(c.indices.size()), 1, nullptr);
        std::memcpy(atoms<int32_t>(in), c.indices.data(), 4 * c.indices.size());
        Array* z = normalize_indices(c.n, in);
        if (c.normal.empty()) {
            EXPECT_EQ(z, nullptr);
            EXPECT_EQ(take_error(), ERR_INDEX);
        } else {
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(test::int_atoms(z), c.normal);
        }
    }
    EXPECT_EQ(test::int_atoms(standard_permutation(3, test::integers({0}))), (Ints{1, 2, 0}));
    EXPECT_EQ(test::int_atoms(standard_permutation(3, test::integers({-1, 0}))), (Ints{1, 2, 0}));
    EXPECT_EQ(standard_permutation(3, test::integers({0, 0})), nullptr);
    EXPECT_EQ(take_error(), ERR_INDEX);
    EXPECT_EQ(test::int_atoms(inverse_permutation(test::integers({2, 0, 1}))), (Ints{1, 2, 0}));
    EXPECT_EQ(test::int_atoms(inverse_permutation(test::integers({3}))), (Ints{0, 1, 2, 3}));
    Array* two = inverse_permutation(test::integers({1, 0, 0, 1}, {2, 2}));
    EXPECT_EQ(test::shape_of(two), (Ints{2, 2}));
    EXPECT_EQ(test::int_atoms(two), (Ints{1, 0, 0, 1}));
    free_temps_to(mark.at);
}

TEST(Structural, GatherCellsOverLeadingAxes) {
    const TempMark mark;
    Array* y = value("2 3 2 $ 0 1 2 3 4 5 6 7 8 9 10 11");
    Array* items = gather_cells(test::integers({1, 0}), y, 1);
    EXPECT_EQ(test::shape_of(items), (Ints{2, 3, 2}));
    EXPECT_EQ(test::int_atoms(items), (Ints{6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5}));
    Array* rows = gather_cells(test::integers({5, 0}, {2, 1}), y, 2);
    EXPECT_EQ(test::shape_of(rows), (Ints{2, 1, 2}));
    EXPECT_EQ(test::int_atoms(rows), (Ints{10, 11, 0, 1}));
    Array* atoms_of = gather_cells(test::integers({11, 0}), y, 5);
    EXPECT_EQ(test::shape_of(atoms_of), (Ints{2}));
    EXPECT_EQ(test::int_atoms(atoms_of), (Ints{11, 0}));
    free_temps_to(mark.at);
}

TEST(Structural, TransposeMapChecks) {
    const TempMark mark;
    Array* y = value("2 3 $ 0 1 2 3 4 5");
    EXPECT_EQ(transpose_general(test::integers({0}), y), nullptr);
    EXPECT_EQ(take_error(), ERR_LENGTH);
    EXPECT_EQ(transpose_general(test::integers({0, 2}), y), nullptr);
    EXPECT_EQ(take_error(), ERR_INDEX);
    Array* diagonal = transpose_general(test::integers({0, 0}), y);
    EXPECT_EQ(test::int_atoms(diagonal), (Ints{0, 4}));
    Array* swapped = transpose_general(test::integers({1, 0}), y);
    EXPECT_EQ(test::shape_of(swapped), (Ints{3, 2}));
    EXPECT_EQ(test::int_atoms(swapped), (Ints{0, 3, 1, 4, 2, 5}));
    free_temps_to(mark.at);
}

// The tiled exchange of a table's axes against the plain definition, on shapes around the tile.
TEST(Structural, TableTransposeMatchesTheDefinition) {
    const TempMark mark;
    for (int32_t rows : {1, 31, 32, 33, 70}) {
        for (int32_t columns : {1, 32, 45}) {
            const int32_t shape[2] = {rows, columns};
            Array* y = alloc_array(T_FLOATING, int64_t(rows) * columns, 2, shape);
            for (int32_t i = 0; i < y->atom_count; ++i) atoms<double>(y)[i] = i * 0.5;
            Array* z = transpose_two_axes(y);
            ASSERT_NE(z, nullptr);
            bool ok = axes(z)[0] == columns && axes(z)[1] == rows;
            for (int32_t i = 0; i < rows && ok; ++i)
                for (int32_t j = 0; j < columns && ok; ++j)
                    ok = atoms<double>(z)[j * rows + i] == atoms<double>(y)[i * columns + j];
            EXPECT_TRUE(ok) << rows << " by " << columns;
        }
    }
    free_temps_to(mark.at);
}

// Counts whose magnitude passes 2147483647 make no array and wrap nothing.
TEST(Structural, CountsPastThirtyTwoBits) {
    const TempMark mark;
    const int64_t most_negative = -2147483648LL;
    EXPECT_EQ(take_counts(&most_negative, 1, test::integers({1, 2, 3}), nullptr), nullptr);
    EXPECT_EQ(take_error(), ERR_WS_FULL);
    Array* dropped = drop(test::integer_scalar(-2147483647 - 1), test::integers({1, 2, 3}));
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(test::shape_of(dropped), (Ints{0}));
    EXPECT_EQ(reshape_to_shape(test::integers({65536, 65536}), boolean_one), nullptr);
    EXPECT_EQ(take_error(), ERR_WS_FULL);
    EXPECT_EQ(copy_items(test::integers({2000000000, 2000000000}), test::integers({1, 2})),
              nullptr);
    EXPECT_EQ(take_error(), ERR_LIMIT);
    EXPECT_EQ(copy_items(test::integer_scalar(1073741824), test::integers({1, 2})), nullptr);
    EXPECT_EQ(take_error(), ERR_LIMIT);
    free_temps_to(mark.at);
}

// From of a scalar by an empty selector list gives a new array, since the cell engine may pass a
// buffer it reuses for the next cell.
TEST(Structural, FromOfAScalarGivesANewArray) {
    const TempMark mark;
    Array* y = test::integer_scalar(7);
    Array* z = from(box(empty_literal_list), y);
    ASSERT_NE(z, nullptr);
    EXPECT_NE(z, y);
    EXPECT_TRUE(same(z, y));
    free_temps_to(mark.at);
}

}  // namespace
