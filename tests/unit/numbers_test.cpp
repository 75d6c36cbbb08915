// Numeric constants: every form, its type after exact demotion, and the ill-formed texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/convert.h"
#include "core/edition.h"
#include "core/numbers.h"
#include "sentence_helpers.h"

namespace {

// Reads text as one numeric word. Display is off around the call so that the texts meant to fail
// print nothing; error_number is left as the call set it, and the callers that expect a failure
// check and clear it.
Array* number(const std::string& text) {
    error_display_enabled = 0;
    Array* z = number_word(int64_t(text.size()), text.data());
    error_display_enabled = 1;
    return z;
}

// Widens the atoms to double so that one table can hold the expected values of three types; a
// double holds every int32_t exactly. A type outside the three adds nothing, so its list comes
// back empty.
std::vector<double> reals(const Array* a) {
    std::vector<double> v;
    for (int32_t i = 0; i < a->atom_count; ++i) {
        switch (a->type) {
        case T_BOOLEAN: v.push_back(atoms<uint8_t>(a)[i]); break;
        case T_INTEGER: v.push_back(atoms<int32_t>(a)[i]); break;
        case T_FLOATING: v.push_back(atoms<double>(a)[i]); break;
        default: break;
        }
    }
    return v;
}

TEST(Numbers, FormsAndTypes) {
    const double inf = infinity_double;
    struct Case {
        const char* text;
        uint32_t type;
        int32_t rank;
        std::vector<double> values;
    };
    // The type column shows the demotion: 1e2 is exactly 100 and becomes an integer, 1e_400
    // underflows to 0 and becomes a boolean, and 2147483648 is one past int32_t and stays
    // floating. In the base forms 16bff is 15*16 + 15 = 255, 2b1.1 is 1 + 1/2 = 1.5, and 2b3 shows
    // that a digit may exceed its base.
    const Case cases[] = {
        {"_", T_FLOATING, 0, {inf}},
        {"__", T_FLOATING, 0, {-inf}},
        {"_5", T_INTEGER, 0, {-5}},
        {"1e_2", T_FLOATING, 0, {0.01}},
        {"1 0 1", T_BOOLEAN, 1, {1, 0, 1}},
        {"1 2.5", T_FLOATING, 1, {1, 2.5}},
        {"3", T_INTEGER, 0, {3}},
        {"1e2", T_INTEGER, 0, {100}},
        {"1E2", T_INTEGER, 0, {100}},
        {"_.5", T_FLOATING, 0, {-0.5}},
        {"1.", T_BOOLEAN, 0, {1}},
        {"1r3", T_FLOATING, 0, {1.0 / 3}},
        {"6r3", T_INTEGER, 0, {2}},
        {"1r0", T_FLOATING, 0, {inf}},
        {"_1r0", T_FLOATING, 0, {-inf}},
        {"0r0", T_BOOLEAN, 0, {0}},
        {"1r_4", T_FLOATING, 0, {-0.25}},
        {"3j0", T_INTEGER, 0, {3}},
        {"1ad180", T_INTEGER, 0, {-1}},
        {"1ad360", T_BOOLEAN, 0, {1}},
        {"2ar0", T_INTEGER, 0, {2}},
        {"16bff", T_INTEGER, 0, {255}},
        {"2b101", T_INTEGER, 0, {5}},
        {"2b_101", T_INTEGER, 0, {-5}},
        {"10b1.5", T_FLOATING, 0, {1.5}},
        {"2b3", T_INTEGER, 0, {3}},
        {"2b1.1", T_FLOATING, 0, {1.5}},
        {"1p1", T_FLOATING, 0, {3.141592653589793}},
        {"2p0", T_INTEGER, 0, {2}},
        {"1x0", T_BOOLEAN, 0, {1}},
        {"1 16bff 2", T_INTEGER, 1, {1, 255, 2}},
        {"2147483647", T_INTEGER, 0, {2147483647}},
        {"2147483648", T_FLOATING, 0, {2147483648.0}},
        {"_2147483648", T_INTEGER, 0, {-2147483648.0}},
        {"1e400", T_FLOATING, 0, {inf}},
        {"_1e400", T_FLOATING, 0, {-inf}},
        {"1e_400", T_BOOLEAN, 0, {0}},
        {"0.1", T_FLOATING, 0, {0.1}},
    };
    for (const Case& c : cases) {
        const TempMark mark;
        Array* z = number(c.text);
        // The lines below read through z, so a null has to end the test here.
        ASSERT_NE(z, nullptr) << c.text;
        EXPECT_EQ(z->type, c.type) << c.text;
        EXPECT_EQ(z->rank, c.rank) << c.text;
        // The comparison is exact, with no tolerance: 1r3 must give the very double that 1.0 / 3
        // gives.
        EXPECT_EQ(reals(z), c.values) << c.text;
        free_temps_to(mark.at);
    }
}

TEST(Numbers, ComplexAndIndeterminate) {
    const TempMark mark;
    Array* z = number("3j4");
    ASSERT_EQ(z->type, T_COMPLEX);
    EXPECT_EQ(atoms<Complex>(z)[0].re, 3);
    EXPECT_EQ(atoms<Complex>(z)[0].im, 4);
    Array* i = number("1ad90");
    ASSERT_EQ(i->type, T_COMPLEX);
    EXPECT_EQ(atoms<Complex>(i)[0].re, 0);   // exactly, not cos of a rounded angle
    EXPECT_EQ(atoms<Complex>(i)[0].im, 1);
    Array* w = number("1ad270");
    EXPECT_EQ(atoms<Complex>(w)[0].re, 0);
    Array* n = number("_.");
    ASSERT_EQ(n->type, T_FLOATING);
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(atoms<double>(n)[0]));
    Array* b = number("1j1b11");   // the base 1j1: 1j1 + 1
    ASSERT_EQ(b->type, T_COMPLEX);
    EXPECT_EQ(atoms<Complex>(b)[0].re, 2);
    EXPECT_EQ(atoms<Complex>(b)[0].im, 1);
    Array* zero = number("0b1.1");   // a zero base and a non-zero fraction
    ASSERT_EQ(zero->type, T_FLOATING);
    // The digit after the point weighs 1/0, so the sum is 1 + infinity.
    EXPECT_EQ(atoms<double>(zero)[0], infinity_double);
    free_temps_to(mark.at);
}

TEST(Numbers, IllFormed) {
    // Near misses of valid forms: 16bff reads as 255 but the capitals of 16bFF are refused,
    // although 1E2 is accepted. In "1 2 3j" one bad number fails the whole word.
    const char* texts[] = {"3j",    "_1ad90", "1az90", "1a",    "16bFF", "1.5.5", "1e",
                           "1e_",   "2b",     "2b.",   "1r",    "_r2",   "1_",    "inf",
                           "0x1A",  "1abc",   "1j2j3", "2b1.2.3", "1 2 3j", "1e5.5"};
    for (const char* t : texts) {
        const TempMark mark;
        EXPECT_EQ(number(t), nullptr) << t;
        EXPECT_EQ(error_number, ERR_ILL_FORMED_NUMBER) << t;
        // Cleared so that the code left by one text cannot satisfy the check on the next.
        error_number = 0;
        free_temps_to(mark.at);
    }
}

TEST(Numbers, TheOlderLevelReadsFewerForms) {
    const Edition* saved = edition;
    // The edition is a global that the number reader consults, so the saved pointer goes back at
    // the end for the tests that run later.
    edition = &EDITION_VELL16;
    for (const char* t : {"1r3", "1ad90", "16bff", "1p1", "1x1"}) {
        const TempMark mark;
        EXPECT_EQ(number(t), nullptr) << t;
        EXPECT_EQ(error_number, ERR_ILL_FORMED_NUMBER) << t;
        error_number = 0;
        free_temps_to(mark.at);
    }
    const TempMark mark;
    // The j form and a lone _ are still read at this level; one complex item makes the whole list
    // complex.
    Array* z = number("3j4 _");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_COMPLEX);
    free_temps_to(mark.at);
    edition = saved;
}

}  // namespace
