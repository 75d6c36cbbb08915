// Box, open and the fill atoms: padding, types, fill-boxes, and the padded-cell copy against a
// plain element-by-element copy.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/startup.h"
#include "sentence_helpers.h"
#include "verbs/box.h"

namespace {

using Ints = std::vector<int32_t>;

Array* text(const char* s) { return make_literal_from_cstring(s); }

// The atom count is the product of the axes, so an empty shape gives 1 atom at rank 0, a scalar.
// The atoms are left for the caller to fill.
Array* shaped(uint32_t type, Ints shape) {
    int64_t n = 1;
    for (int32_t a : shape) n *= a;
    return alloc_array(type, n, int32_t(shape.size()), shape.data());
}

// Opens y with error display off and returns the error number, 0 when the open succeeds. It also
// checks that a null result and a set error number go together. The number is cleared and the
// display turned back on before returning, so one expected failure cannot leak into the next
// check.
int open_error(Array* y) {
    error_display_enabled = 0;
    Array* z = open_box(y);
    const int e = error_number;
    error_number = 0;
    error_display_enabled = 1;
    EXPECT_EQ(z == nullptr, e != 0);
    return e;
}

TEST(Box, OpenPadsToACommonShape) {
    const TempMark mark;
    Array* chars = open_box(test::boxes({text("ab"), text("cde")}));
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(test::shape_of(chars), (Ints{2, 3}));
    // The longer item sets the width of 3, so "ab" gains one trailing blank.
    EXPECT_EQ(std::string(atoms<char>(chars), 6), "ab cde");
    Array* numbers = open_box(test::boxes({test::integer_scalar(1), test::integers({2, 3})}));
    EXPECT_EQ(numbers->type, T_INTEGER);
    // The scalar 1 is padded like a one-atom list, giving the row 1 0 beside 2 3.
    EXPECT_EQ(test::int_atoms(numbers), (Ints{1, 0, 2, 3}));
    Array* table = test::integers({4, 5, 6, 7}, {2, 2});
    Array* ranks = open_box(test::boxes({test::integers({1, 2, 3}), table}));
    EXPECT_EQ(test::shape_of(ranks), (Ints{2, 2, 3}));
    // The common cell is 2 by 3. The list fills the first row of its cell and leaves a row of
    // zeros; the table keeps its two rows, each with a zero added on the right.
    EXPECT_EQ(test::int_atoms(ranks), (Ints{1, 2, 3, 0, 0, 0, 4, 5, 0, 6, 7, 0}));
    Array* mixed = open_box(test::boxes({boolean_one, make_floating_scalar(2.5)}));
    EXPECT_EQ(mixed->type, T_FLOATING);
    free_temps_to(mark.at);
}

TEST(Box, EmptyItemsTakeNoPartInTheType) {
    const TempMark mark;
    // Numbers mix neither with characters nor with boxes, as long as both items have atoms.
    EXPECT_EQ(open_error(test::boxes({test::integer_scalar(1), text("a")})), ERR_DOMAIN);
    EXPECT_EQ(open_error(test::boxes({test::integer_scalar(1), box(boolean_one)})), ERR_DOMAIN);
    // The empty text would clash with integers if its type counted. It only adds a row of two fill
    // atoms to the result.
    Array* z = open_box(test::boxes({text(""), test::integers({1, 2})}));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_INTEGER);
    EXPECT_EQ(test::shape_of(z), (Ints{2, 2}));
    // With no atoms in either item there is no type to take, and the result falls back to boolean.
    Array* empties = open_box(test::boxes({text(""), test::integers({})}));
    EXPECT_EQ(empties->type, T_BOOLEAN);
    EXPECT_EQ(test::shape_of(empties), (Ints{2, 0}));
    Array* none = open_box(alloc_array(T_BOXED, 0, 1, nullptr));
    EXPECT_EQ(none->type, T_BOOLEAN);
    EXPECT_EQ(test::shape_of(none), (Ints{0}));
    free_temps_to(mark.at);
}

TEST(Box, OpenOfABoxedScalarAndOfANonBox) {
    const TempMark mark;
    Array* y = test::integers({1, 2});
    Array* b = box(y);
    ASSERT_EQ(b->rank, 0);
    Array* inner = box_item(b, 0);
    EXPECT_NE(inner, y);   // box copies shallowly
    // Opening a boxed scalar hands back the very array inside, not a copy, so the result shares
    // its atoms with the box.
    EXPECT_EQ(open_box(b), inner);
    Array* copy = open_box(y);
    EXPECT_NE(copy, y);
    EXPECT_EQ(test::int_atoms(copy), test::int_atoms(y));
    free_temps_to(mark.at);
}

TEST(Box, FillBoxes) {
    const TempMark mark;
    Array* pairs = alloc_array(T_FILLBOX, 1, 0, nullptr);
    atoms<FillBoxAtom>(pairs)[0] = {ref_of(boolean_one), ref_of(text("xy"))};
    Array* as_boxes = fill_pairs_to_boxes(pairs);
    // The one scalar fill-box becomes a 1 by 2 table of boxes, the fill in the first column and
    // the contents in the second.
    EXPECT_EQ(test::shape_of(as_boxes), (Ints{1, 2}));
    EXPECT_EQ(box_item(as_boxes, 0), boolean_one);
    // A fill-box among boxes makes the result fill-boxes; the others get fill boolean 0.
    Array* z = open_box(test::boxes({box(text("a")), pairs}));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_FILLBOX);
    EXPECT_EQ(deref(atoms<FillBoxAtom>(z)[0].fill), boolean_zero);
    // Opening fill-boxes opens their contents; the fills play no part.
    Array* list = alloc_array(T_FILLBOX, 2, 1, nullptr);
    atoms<FillBoxAtom>(list)[0] = {ref_of(boolean_one), ref_of(text("ab"))};
    atoms<FillBoxAtom>(list)[1] = {ref_of(boolean_one), ref_of(text("c"))};
    Array* opened = open_box(list);
    // Contents "ab" and "c" open to two rows of width 2, the second padded with a blank; the
    // boolean fills do not clash with the characters.
    EXPECT_EQ(std::string(atoms<char>(opened), 4), "abc ");
    Array* fill = fill_atom_of(list);
    EXPECT_EQ(deref(atoms<FillBoxAtom>(fill)[0].contents), empty_boolean_list);
    free_temps_to(mark.at);
}

TEST(Box, PaddedCellsMatchAPlainCopy) {
    std::mt19937 random(99);
    auto pick = [&](int n) { return int32_t(random() % uint32_t(n)); };
    for (int trial = 0; trial < 300; ++trial) {
        const TempMark mark;
        // The cell gets 1 to 4 axes of length 1 to 4, and the item a rank from 0 up to that of the
        // cell.
        const int32_t d = 1 + pick(4);
        Ints cell(static_cast<size_t>(d));
        for (int32_t& a : cell) a = 1 + pick(4);
        const int32_t r = pick(d + 1);
        Ints shape(static_cast<size_t>(r));
        // Each item axis is at most as long as the cell axis it lines up with from the right, so
        // the item must fit. With d 3 and r 2, item axis 0 is bounded by cell axis 1.
        for (int32_t j = 0; j < r; ++j) shape[size_t(j)] = 1 + pick(cell[size_t(d - r + j)]);
        Array* item = shaped(T_INTEGER, shape);
        // Atoms count from 1, so that a 0 in the buffer can only be padding.
        for (int32_t i = 0; i < item->atom_count; ++i) atoms<int32_t>(item)[i] = i + 1;
        int64_t n = 1;
        for (int32_t a : cell) n *= a;
        std::vector<int32_t> got(size_t(n), 0), want(size_t(n), 0);
        copy_into_padded_cell(d, cell.data(), item, got.data());
        for (int32_t i = 0; i < item->atom_count; ++i) {
            // The item's index, aligned on the right with the cell's axes.
            int64_t rest = i, at = 0, stride = 1;
            // Peels the index digits off i from the last axis forward while building the offset
            // with the cell's strides. For a 2 by 2 item in a 2 by 3 cell, atom 3 has digit 1 with
            // stride 1, then digit 1 with stride 3, and lands at offset 4. Cell axes in front of
            // the item's own have digit 0.
            for (int32_t j = d - 1; j >= 0; --j) {
                const int32_t k = j - (d - r);
                const int32_t digit = k >= 0 ? int32_t(rest % shape[size_t(k)]) : 0;
                if (k >= 0) rest /= shape[size_t(k)];
                at += digit * stride;
                stride *= cell[size_t(j)];
            }
            want[size_t(at)] = atoms<int32_t>(item)[i];
        }
        // Items of rank 0 or 1 go to the start of the cell, whatever its rank.
        if (r <= 1) {
            std::fill(want.begin(), want.end(), 0);
            for (int32_t i = 0; i < item->atom_count; ++i) want[size_t(i)] = i + 1;
        }
        EXPECT_EQ(got, want) << "trial " << trial;
        free_temps_to(mark.at);
    }
}

}  // namespace
