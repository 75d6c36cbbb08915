// Explicit definitions: the next line from $., and the token lists and label table of a part.
#include <gtest/gtest.h>

#include "core/explicit.h"
#include "core/startup.h"
#include "sentence_helpers.h"

namespace {

// One row of the table: the argument, the line expected back, and the error number expected with
// it, 0 for none.
struct NextLine {
    Array* v;
    int64_t next;
    int error;
};

TEST(ExplicitLines, NextLineNumber) {
    const TempMark mark;
    using test::integers;
    // Only the first atom counts, so 4 1 gives 5. Null, the mark and an empty list give 0 without
    // an error, while a floating value passes only if it is whole.
    const NextLine cases[] = {
        {nullptr, 0, 0},
        {the_mark, 0, 0},
        {integers({}), 0, 0},
        {integers({4, 1}), 5, 0},
        {test::integer_scalar(0), 1, 0},
        {integers({-3}), -2, 0},
        {integers({2147483647}), 2147483648LL, 0},   // no wrap-around into a valid line
        {make_floating_scalar(2.0), 3, 0},
        {make_floating_scalar(1.5), 0, ERR_DOMAIN},
        {make_literal_from_cstring("ab"), 0, ERR_DOMAIN},
        {integers({1, 2}, {1, 2}), 0, ERR_DEFN},
    };
    for (const NextLine& c : cases) {
        EXPECT_EQ(next_line_number(c.v), c.next);
        EXPECT_EQ(error_number, c.error);
        // The first error sticks, so a number left from one row would spoil the check of the next.
        error_number = 0;
    }
    free_temps_to(mark.at);
}

TEST(ExplicitLines, LabelsAreTakenFromTheirLines) {
    const TempMark mark;
    Array* text = test::boxes({make_literal_from_cstring("a =. 1"),
                               make_literal_from_cstring("top) b =. 2"),
                               make_literal_from_cstring("end) c")});
    Array* part = prepare_definition_lines(text);
    ASSERT_NE(part, nullptr);
    Array* lines = box_item(part, 0);
    Array* labels = box_item(part, 1);
    ASSERT_EQ(lines->atom_count, 3);
    EXPECT_EQ(test::shape_of(labels), (std::vector<int32_t>{2, 2}));
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(box_item(labels, 2 * k)->type, uint32_t(T_NAME));
        EXPECT_EQ(atoms<int32_t>(box_item(labels, 2 * k + 1))[0], k + 1);
    }
    // The label line's sentence starts with the mark where the parenthesis was: "b =. 2".
    Array* second = box_item(lines, 1);
    EXPECT_EQ(box_item(second, 0)->type, uint32_t(T_MARK));
    EXPECT_EQ(box_item(second, 1)->type, uint32_t(T_NAME));
    EXPECT_EQ(box_item(second, 2)->type, uint32_t(T_ASSIGN));
    // With its label gone, the second sentence is as long as the unlabelled "a =. 1".
    EXPECT_EQ(second->atom_count, box_item(lines, 0)->atom_count);
    free_temps_to(mark.at);
}

}  // namespace
