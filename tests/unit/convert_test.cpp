// Conversions, demotion and the tolerant comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"

namespace {

// Matches the storage of a complex atom, two adjacent doubles with the real part first; the last
// test writes the same storage through atoms<double>.
struct ComplexPair {
    double re, im;
};

// Makes a list of rank 1 even for a single value. The array is a temporary, so callers take a
// TempMark first and read their results before free_temps_to.
Array* floats(std::initializer_list<double> values) {
    Array* a = alloc_array(T_FLOATING, int64_t(values.size()), 1, nullptr);
    std::copy(values.begin(), values.end(), atoms<double>(a));
    return a;
}

Array* complex_scalar(double re, double im) {
    Array* a = alloc_array(T_COMPLEX, 1, 0, nullptr);
    atoms<ComplexPair>(a)[0] = {re, im};
    return a;
}

struct NarrowCase {
    double value;
    uint32_t demoted_type;
};

// Demotion picks the narrowest type that holds the value within the tolerance 2^-44, about 5.7e-14
// relative. 0.9999999999999999 is 1.1e-16 from 1 and becomes boolean, while 2147483647.5 is about
// 2e-10 relative from a whole number and stays floating. 1e300 is whole but outside the 32-bit
// range.
TEST(Convert, DemotionOfSingleFloats) {
    const NarrowCase cases[] = {
        {0.9999999999999999, T_BOOLEAN}, {2.00000000000001, T_INTEGER}, {2.5, T_FLOATING},
        {2147483647.5, T_FLOATING},      {2147483647.0, T_INTEGER},     {-0.0, T_BOOLEAN},
        {-2147483648.0, T_INTEGER},      {3.0, T_INTEGER},              {1e300, T_FLOATING},
    };
    for (const auto& c : cases) {
        const TempMark mark;
        Array* z = demote_numeric(floats({c.value}));
        EXPECT_EQ(z->type, c.demoted_type) << c.value;
        free_temps_to(mark.at);
    }
}

// demote_exact uses no tolerance: the value that demote_numeric turns into a boolean above stays
// floating here, and even an imaginary part of 1e-20 keeps the number complex.
TEST(Convert, TextIsDemotedExactly) {
    const TempMark mark;
    EXPECT_EQ(demote_exact(floats({0.9999999999999999}))->type, T_FLOATING);
    EXPECT_EQ(demote_exact(complex_scalar(3, 1e-20))->type, T_COMPLEX);
    EXPECT_EQ(default_tolerance, std::ldexp(1.0, -44));
    free_temps_to(mark.at);
}

// -0.0 equals 0 although its sign bit is set, so a conversion that compared bits would wrongly
// refuse it.
TEST(Convert, NegativeZeroBecomesZero) {
    const TempMark mark;
    Array* z;
    ASSERT_TRUE(try_convert(T_INTEGER, floats({-0.0}), &z));
    EXPECT_EQ(atoms<int32_t>(z)[0], 0);
    ASSERT_TRUE(try_convert(T_BOOLEAN, floats({-0.0}), &z));
    EXPECT_EQ(atoms<uint8_t>(z)[0], 0);
    free_temps_to(mark.at);
}

TEST(Convert, ComplexWithANegligibleImaginaryPart) {
    const TempMark mark;
    Array* z;
    ASSERT_TRUE(try_convert(T_FLOATING, complex_scalar(3, 1e-20), &z));
    EXPECT_EQ(atoms<double>(z)[0], 3.0);
    // 1e-10 beside 3 is about 3e-11 relative, far above the tolerance. A value that does not fit
    // returns false without setting error_number, unlike a pair of types that has no conversion.
    EXPECT_FALSE(try_convert(T_FLOATING, complex_scalar(3, 1e-10), &z));
    EXPECT_EQ(error_number, 0);
    free_temps_to(mark.at);
}

TEST(Convert, BoxedToFillBoxGetsBooleanZeroFills) {
    const TempMark mark;
    Array* box = alloc_array(T_BOXED, 2, 1, nullptr);
    set_box_item(box, 0, make_integer_scalar(5));
    set_box_item(box, 1, make_literal_from_cstring("ab"));
    Array* z;
    ASSERT_TRUE(try_convert(T_FILLBOX, box, &z));
    const auto* pairs = atoms<FillBoxAtom>(z);
    // The fill is compared by address: both atoms refer to the one shared boolean_zero, not to
    // copies of it.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(deref(pairs[i].fill), boolean_zero);
    EXPECT_EQ(atoms<int32_t>(deref(pairs[0].contents))[0], 5);
    free_temps_to(mark.at);
}

TEST(Convert, PairsWithoutAConversionAreDomainErrors) {
    const TempMark mark;
    Array* z;
    EXPECT_FALSE(try_convert(T_INTEGER, make_literal_from_cstring("ab"), &z));
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    // On a type it cannot demote, demote_numeric still returns an array, so a caller has to look
    // at error_number and not for a null pointer.
    EXPECT_EQ(demote_numeric(make_literal_from_cstring("ab"))->type, T_LITERAL);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    // With no elements to prevent it, an empty list goes down to the narrowest type.
    EXPECT_EQ(demote_numeric(alloc_array(T_FLOATING, 0, 1, nullptr))->type, T_BOOLEAN);
    free_temps_to(mark.at);
}

struct EqualCase {
    double x, y;
    bool equal;
};

// The tolerance scales with the operands, so nothing but zero equals zero, however small. Infinity
// needs care: a bound scaled by it would accept 1e308, and inf - inf is NaN, yet inf must equal
// itself.
TEST(Tolerance, Equality) {
    const double inf = infinity_double;
    const EqualCase cases[] = {
        {1, 1 + std::ldexp(1.0, -45), true}, {0, 1e-300, false}, {-1, 0, false},
        {inf, 1e308, false},                 {inf, inf, true},   {-0.0, 1e-300, false},
        {1, 1 + 1e-12, false},               {-5, -5 * (1 + 1e-14), true},
    };
    for (const auto& c : cases) EXPECT_EQ(tolerant_equal(c.x, c.y), c.equal) << c.x << " " << c.y;
}

TEST(Tolerance, FloorAndCeiling) {
    // This is the double just below 3; an ordinary floor would give 2.
    EXPECT_EQ(tolerant_floor(2.9999999999999996), 3);
    EXPECT_EQ(tolerant_floor(2.5), 2);
    EXPECT_EQ(tolerant_floor(-2.5), -3);
    EXPECT_EQ(tolerant_ceiling(3.0000000000000004), 3);
    EXPECT_EQ(tolerant_ceiling(2.5), 3);
}

TEST(Make, ProgressionsAndItems) {
    const TempMark mark;
    Array* p = make_progression(5, 3, -2);
    const int32_t expected[] = {3, 1, -1, -3, -5};
    EXPECT_EQ(0, std::memcmp(atoms<int32_t>(p), expected, sizeof expected));
    Array* same = make_progression(5, 3, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(atoms<int32_t>(same)[i], 3);
    const int32_t shape[3] = {0, 4, 5};
    // The item size is the product of the axes after the first, 4 * 5. It cannot be found by
    // dividing the atom count by the leading axis, since both are 0 here.
    EXPECT_EQ(atoms_per_item(alloc_array(T_BOOLEAN, 0, 3, shape)), 20);
    free_temps_to(mark.at);
}

TEST(Make, UnifyAndChecks) {
    const TempMark mark;
    Array* x = alloc_array(T_BOOLEAN, 0, 1, nullptr);
    Array* y = make_integer_scalar(4);
    // The arguments are passed by address because unify_types replaces the pointer of an array it
    // converts, even an empty one.
    EXPECT_EQ(unify_types(&x, &y, 0), T_INTEGER);
    EXPECT_EQ(x->type, T_INTEGER);
    EXPECT_EQ(to_integer(floats({2.5})), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    Array* e = to_integer(make_literal_list(0, ""));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, T_INTEGER);
    const int32_t shape[2] = {2, 2};
    EXPECT_EQ(require_literal_list(alloc_array(T_LITERAL, 4, 2, shape)), nullptr);
    EXPECT_EQ(error_number, ERR_RANK);
    error_number = 0;
    // An empty list passes whatever its type, just as to_integer accepts the empty literal above.
    EXPECT_NE(require_literal_list(alloc_array(T_INTEGER, 0, 1, nullptr)), nullptr);
    int32_t v;
    // One more than INT32_MAX gives null and an error. On success the pointer is not null, and
    // parsing stops at the first character that is not a digit.
    EXPECT_EQ(parse_decimal("2147483648", &v), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    ASSERT_NE(parse_decimal("2147483647x", &v), nullptr);
    EXPECT_EQ(v, 2147483647);
    // Near-whole values are rounded tolerantly, and the limit 100 applies to both signs.
    Array* c = to_integer_clamped(100, floats({2.9999999999999996, 1e9, -1e9}));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, T_INTEGER);
    EXPECT_EQ(atoms<int32_t>(c)[0], 3);
    EXPECT_EQ(atoms<int32_t>(c)[1], 100);
    EXPECT_EQ(atoms<int32_t>(c)[2], -100);
    free_temps_to(mark.at);
}

}  // namespace

namespace {

// A bound made by scaling needs care here: with a tolerance of 0, 0 times infinity is NaN and each
// comparison with it is false, which would leave the number complex.
TEST(Convert, AZeroImaginaryPartIsNegligibleBesideAnInfiniteRealPart) {
    const TempMark mark;
    Array* c = alloc_array(T_COMPLEX, 1, 0, nullptr);
    atoms<double>(c)[0] = infinity_double;
    atoms<double>(c)[1] = 0.0;
    EXPECT_EQ(demote_exact(c)->type, T_FLOATING);
    EXPECT_EQ(demote_numeric(c)->type, T_FLOATING);
    free_temps_to(mark.at);
}

}  // namespace
