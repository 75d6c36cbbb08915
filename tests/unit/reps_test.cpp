// Representations and the system verbs over globals: rebuilding from outside input stops at the
// nesting limit, round trips keep the representation, messages stay texts, counters stay exact.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/atomic_rep.h"
#include "display/linear.h"
#include "display/transfer.h"
#include "system/params.h"
#include "system/space.h"

namespace {

// Builds a two-item boxed list. The shape pointer is null, so the rank 1 and the count 2 are all
// that alloc_array is told about its length.
Array* pair(Array* a, Array* b) {
    Array* z = alloc_array(T_BOXED, 2, 1, nullptr);
    set_box_item(z, 0, a);
    set_box_item(z, 1, b);
    return z;
}
// Wraps one value as a boxed list of rank 1, not as a boxed scalar. That adds one level of
// nesting, and it decides how the value is written later.
Array* list1(Array* a) {
    Array* z = alloc_array(T_BOXED, 1, 1, nullptr);
    set_box_item(z, 0, a);
    return z;
}

// The atomic representation of + followed by `depth` adverbs ~, as outside input would give it.
Array* commuted(int32_t depth) {
    Array* y = make_literal_list(1, "+");
    // Works from the inside out, and each adverb adds two levels of boxes: the pair and the
    // one-item list of arguments inside it. A depth of 2 gives ~ paired with a list that holds ~
    // paired with a list that holds +. The test on y ends the loop if a step gave null.
    for (int32_t i = 0; i < depth && y; ++i) y = pair(make_literal_list(1, "~"), list1(y));
    return y;
}

// Structural equality of literal and boxed nouns, enough for representations.
bool same(const Array* a, const Array* b) {
    if (a->type != b->type || a->rank != b->rank || a->atom_count != b->atom_count) return false;
    // The ranks are known to be equal here, so comparing that many axes reads within both shapes.
    if (std::memcmp(axes(a), axes(b), 4 * size_t(a->rank)) != 0) return false;
    // Anything that is not boxed is compared byte by byte. That suits literals, but for floating
    // atoms it would tell 0.0 from -0.0.
    if (a->type != T_BOXED)
        return std::memcmp(atoms<char>(a), atoms<char>(b), size_t(a->atom_count) * atom_size(a->type)) == 0;
    // Recurses once per level of boxes, so it is meant for shallow values such as the 40 adverbs
    // below, which make 80 levels.
    for (int32_t i = 0; i < a->atom_count; ++i)
        if (!same(box_item(a, i), box_item(b, i))) return false;
    return true;
}

TEST(AtomicRep, RebuildingRoundTrips) {
    const TempMark mark;
    Array* rep = commuted(40);
    Array* v = from_atomic_rep(rep);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, T_VERB);
    Array* again = atomic_rep_parts(v);
    ASSERT_NE(again, nullptr);
    // The rebuilt verb is taken apart again and compared by content, since the two representations
    // are separate arrays.
    EXPECT_TRUE(same(rep, again));
    free_temps_to(mark.at);
}

TEST(AtomicRep, NestingPastTheLimitIsLimitError) {
    const TempMark mark;
    // The errors below are expected, so their display is switched off. error_number goes back to 0
    // after each check; otherwise a number left by the first call could satisfy the second check.
    error_display_enabled = 0;
    EXPECT_EQ(from_atomic_rep(commuted(MAX_REP_NESTING + 10)), nullptr);
    EXPECT_EQ(error_number, ERR_LIMIT);
    error_number = 0;
    // These 200000 adverbs make 400000 levels of boxes. Rebuilding has to give up at the limit,
    // because recursion to the bottom could exhaust the native stack.
    EXPECT_EQ(from_atomic_rep(commuted(200000)), nullptr);
    EXPECT_EQ(error_number, ERR_LIMIT);
    error_number = 0;
    error_display_enabled = 1;
    free_temps_to(mark.at);
    // At two levels of boxes per adverb this is MAX_REP_NESTING - 20 levels, just inside the
    // limit, so the refusals above are not simply a failure on deep input.
    EXPECT_NE(from_atomic_rep(commuted(MAX_REP_NESTING / 2 - 10)), nullptr);
    free_temps_to(mark.at);
}

// Boxes nested past the limit, as a loop of the language can build them.
Array* nested_boxes(int32_t depth) {
    Array* y = make_integer_scalar(5);
    for (int32_t i = 0; i < depth && y; ++i) y = list1(y);
    return y;
}

TEST(LinearRep, NestingPastTheLimitIsLimitError) {
    const TempMark mark;
    error_display_enabled = 0;
    EXPECT_EQ(linear_rep(nested_boxes(MAX_REP_NESTING + 10)), nullptr);
    EXPECT_EQ(error_number, ERR_LIMIT);
    error_number = 0;
    error_display_enabled = 1;
    // Each box here is a one-item list, so each level is written as ",<" and not "<" alone. Three
    // levels around 5 give ",<,<,<5".
    Array* text = linear_rep(nested_boxes(3));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(atoms<char>(text), size_t(text->atom_count)), ",<,<,<5");
    free_temps_to(mark.at);
}

// A record of a box holding a box ... holding 5, `depth` boxes deep, as outside text could hold.
std::string nested_record(int32_t depth) {
    std::string r = "6n- 0 5";
    for (int32_t i = 0; i < depth; ++i) {
        // The length in front of a record leaves out its own digits: "n- 0 5" has 6 characters.
        // Boxing it once gives the 13 characters "xb- 0 6n- 0 5", hence "13xb- 0 6n- 0 5".
        // Building from the inside out is needed because each outer length depends on the finished
        // inner record.
        const std::string rest = "xb- 0 " + r;
        r = std::to_string(rest.size()) + rest;
    }
    return r;
}

TEST(TransferForm, NestingPastTheLimitIsLimitError) {
    const TempMark mark;
    error_display_enabled = 0;
    EXPECT_EQ(transfer_encode_item(nested_boxes(MAX_REP_NESTING + 10)), nullptr);
    EXPECT_EQ(error_number, ERR_LIMIT);
    error_number = 0;
    const std::string deep = nested_record(MAX_REP_NESTING + 10);
    EXPECT_EQ(transfer_decode_list(make_literal_list(int64_t(deep.size()), deep.data())), nullptr);
    EXPECT_EQ(error_number, ERR_LIMIT);
    error_number = 0;
    error_display_enabled = 1;
    const std::string shallow = nested_record(3);
    Array* v = transfer_decode_list(make_literal_list(int64_t(shallow.size()), shallow.data()));
    ASSERT_NE(v, nullptr);
    Array* again = transfer_encode_item(v);
    ASSERT_NE(again, nullptr);
    // Encoding what was decoded must give back the same text, lengths included.
    EXPECT_EQ(std::string(atoms<char>(again), size_t(again->atom_count)), shallow);
    free_temps_to(mark.at);
}

// A message of another type than literal would leave the message writer nothing to stop at.
TEST(ErrorMessages, EveryStoredMessageIsAText) {
    const TempMark mark;
    Array* saved = get_error_messages(boolean_zero, nullptr);
    Array* y = alloc_array(T_BOXED, 21, 1, nullptr);
    for (int32_t k = 0; k < 21; ++k) set_box_item(y, k, make_literal_from_cstring("m"));
    // Slot 2 gets an empty integer list in place of a text. The checks below read it back through
    // ERR_DOMAIN and expect an empty literal, while another slot keeps its "m".
    set_box_item(y, 2, alloc_array(T_INTEGER, 0, 1, nullptr));
    ASSERT_EQ(set_error_messages(y, nullptr), empty_boolean_list);
    EXPECT_EQ(box_item(error_messages, ERR_DOMAIN)->type, T_LITERAL);
    EXPECT_STREQ(error_message_text(ERR_DOMAIN), "");
    EXPECT_STREQ(error_message_text(ERR_WS_FULL), "m");
    // The messages are global, so the saved ones go back before any other code relies on them.
    ASSERT_EQ(set_error_messages(saved, nullptr), empty_boolean_list);
    EXPECT_STREQ(error_message_text(ERR_DOMAIN), "domain error");
    free_temps_to(mark.at);
}

TEST(Space, CountsPast31BitsAreFloating) {
    const TempMark mark;
    const int64_t saved = bytes_allocated;
    // 2 to the power 32 does not fit a 32-bit integer but is exact as a double, so equality is a
    // fair test.
    bytes_allocated = int64_t(1) << 32;
    Array* z = space_allocated_total(boolean_zero, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_FLOATING);
    EXPECT_EQ(atoms<double>(z)[0], 4294967296.0);
    // The largest 32-bit integer is the last count that must stay an integer.
    bytes_allocated = 2147483647;
    z = space_allocated_total(boolean_zero, nullptr);
    EXPECT_EQ(z->type, T_INTEGER);
    EXPECT_EQ(atoms<int32_t>(z)[0], 2147483647);
    bytes_allocated = saved;
    free_temps_to(mark.at);
}

TEST(Space, ASentenceNeedsAtLeastWhatItMakes) {
    const TempMark mark;
    Array* z = space_of_sentence(make_literal_from_cstring("1 2 3 4 5 6 7 8 9 10 11 12"), nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_INTEGER);
    // Only a lower bound is checked: the block of the twelve-item list must be counted, and
    // running the sentence may take more.
    EXPECT_GE(atoms<int32_t>(z)[0], block_bytes(T_INTEGER, 12, 1));
    free_temps_to(mark.at);
}

}  // namespace
