// Complex operations and the guarded real functions, tested by value: exact parts where the
// operations promise them, signs of zeros, and the loops that must end.
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "verbs/arith.h"
#include "verbs/complex.h"
#include "verbs/factorial.h"

namespace {

constexpr double INF = HUGE_VAL;

struct BinaryCase {
    Complex x, y, expected;
};

void expect_exact(Complex z, Complex expected, const char* what) {
    EXPECT_EQ(z.re, expected.re) << what;
    EXPECT_EQ(z.im, expected.im) << what;
}

// The textbook formula fails on these rows: for 3 times INF i the real part would be 3*0 - 0*INF,
// which is NaN. A zero factor must give a zero term even beside an infinity, so the result is {0,
// INF}.
TEST(Complex, ProductsWithAZeroFactorAreZero) {
    const BinaryCase cases[] = {
        {{0, 0}, {INF, 1}, {0, 0}},  {{INF, 0}, {0, 0}, {0, 0}},     {{3, 0}, {0, INF}, {0, INF}},
        {{0, 1}, {INF, 0}, {0, INF}}, {{1, 1}, {1, -1}, {2, 0}},     {{0, 1}, {0, 1}, {-1, 0}},
    };
    for (const BinaryCase& c : cases)
        expect_exact(complex_multiply(c.x, c.y), c.expected, "product");
    // The exponential of a large real part, and the sine of a large imaginary one, keep their
    // zero parts zero.
    expect_exact(complex_exp({710, 0}), {INF, 0}, "exp");
    expect_exact(complex_sin({0, 710}), {0, INF}, "sin");
}

// 0/0 is 0. Any other dividend gives an infinity on one axis only, that of the part with the
// larger magnitude, with that part's sign: {-4, 3} gives {-INF, 0}. Equal magnitudes go to the
// imaginary axis, as {1, 1} shows.
TEST(Complex, DivisionByZero) {
    const BinaryCase cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},     {{4, 3}, {0, 0}, {INF, 0}},   {{3, 4}, {0, 0}, {0, INF}},
        {{1, 1}, {0, 0}, {0, INF}},   {{-1, -1}, {0, 0}, {0, -INF}}, {{-4, 3}, {0, 0}, {-INF, 0}},
    };
    for (const BinaryCase& c : cases)
        expect_exact(complex_divide(c.x, c.y), c.expected, "quotient");
}

TEST(Complex, FloorCeilingResidue) {
    // The fractions .6 and .6 sum to 1 or more, so one part goes up by one; on a tie it is the
    // real part. In the next case .2 and .9 also reach 1 and the larger, imaginary fraction wins,
    // while .2 and .3 stay below 1 and neither part moves.
    expect_exact(complex_floor({1.6, 1.6}), {2, 1}, "floor tie");
    expect_exact(complex_floor({1.2, 1.9}), {1, 2}, "floor up the imaginary axis");
    expect_exact(complex_floor({1.2, 1.3}), {1, 1}, "floor");
    expect_exact(complex_ceiling({1.2, 1.3}), {1, 2}, "ceiling");
    // (5+3i)/(2+i) is 2.6+0.2i, whose floor is 2, and 5+3i less 2(2+i) leaves 1+i.
    expect_exact(complex_residue({2, 1}, {5, 3}), {1, 1}, "residue");
    expect_exact(complex_residue({2, 1}, {6, 3}), {0, 0}, "residue of a multiple");
    expect_exact(complex_residue({0, 0}, {5, 3}), {5, 3}, "residue modulo 0");
    // A zero part of a negation is +0.
    const Complex z = complex_negate({0, 0});
    EXPECT_FALSE(std::signbit(z.re) || std::signbit(z.im));
}

// Each expected divisor is the argument times one of the units 1, -1, i, -i, chosen so that
// neither part is negative: -3 times -i is 3i, and -3i times i is 3.
TEST(Complex, DivisorsAreNormalised) {
    expect_exact(complex_gcd({-3, 0}, {0, 0}), {0, 3}, "-3");
    expect_exact(complex_gcd({0, -3}, {0, 0}), {3, 0}, "-3i");
    expect_exact(complex_gcd({-3, -3}, {0, 0}), {3, 3}, "-3-3i");
    expect_exact(complex_lcm({0, 0}, {3, 4}), {0, 0}, "lcm with 0");
    // A NaN part never reaches zero; the loop ends on it.
    EXPECT_TRUE(std::isnan(complex_gcd({NAN, 0}, {1, 1}).re));
    EXPECT_TRUE(std::isnan(complex_gcd({1, 1}, {NAN, 0}).re));
    EXPECT_EQ(error_number, 0);
}

// Whole exponents must come out exact. Going through the logarithm would leave a small imaginary
// residue in cases such as -2 cubed.
TEST(Complex, PowersOfRealAndComplexNumbers) {
    const BinaryCase cases[] = {
        {{2, 0}, {10, 0}, {1024, 0}},       {{2, 0}, {-2, 0}, {0.25, 0}},
        {{-2, 0}, {3, 0}, {-8, 0}},         {{-1, 0}, {2147483647, 0}, {-1, 0}},
        {{0, 0}, {0, 0}, {1, 0}},           {{0, 0}, {2, 0}, {0, 0}},
        {{0, 0}, {-1, 0}, {INF, 0}},        {{0, 1}, {2, 0}, {-1, 0}},
        {{1, 1}, {2, 0}, {0, 2}},           {{0, 1}, {-1, 0}, {0, -1}},
    };
    for (const BinaryCase& c : cases) expect_exact(complex_power(c.x, c.y), c.expected, "power");
    // Half the angle of -4 is pi/2, whose cosine in doubles is about 6e-17, so an unguarded result
    // would have a tiny nonzero real part.
    EXPECT_EQ(complex_power({-4, 0}, {0.5, 0}).re, 0.0);
    // 2 to the 1024.5 is past the double range; the imaginary part must stay 0 rather than become
    // NaN from infinity times 0.
    EXPECT_EQ(complex_power({2, 0}, {1024.5, 0}).re, INF);
    EXPECT_EQ(complex_power({2, 0}, {1024.5, 0}).im, 0.0);
}

TEST(Complex, RootsAndLogarithms) {
    expect_exact(complex_sqrt({-4, 0}), {0, 2}, "sqrt -4");
    expect_exact(complex_sqrt({0, 0}), {0, 0}, "sqrt 0");
    // Just below the negative real axis the principal root lies near -2i, so the sign of the
    // imaginary part has to follow the argument's.
    EXPECT_LT(complex_sqrt({-4, -0.0001}).im, 0);
    expect_exact(complex_log({0, 0}), {-INF, 0}, "log 0");
    EXPECT_EQ(complex_log({-1, 0}).im, std::atan2(0.0, -1.0));
    EXPECT_EQ(complex_abs(3, 4), 5);
    expect_exact(complex_angle({-2, -5}), {std::atan2(-5.0, -2.0), 0}, "angle");
}

TEST(Complex, CircleFunctionsAtTheirLimits) {
    // Here sinh and cosh are both treated as infinite, and their plain quotient would be NaN; the
    // limit 1 is required instead.
    expect_exact(complex_circle({7, 0}, {710, 0}), {1, 0}, "tanh 710");
    expect_exact(complex_circle({7, 0}, {-710, 0}), {-1, 0}, "tanh -710");
    expect_exact(complex_circle({3, 0}, {0, 710}), {0, 1}, "tan 710i");
    expect_exact(complex_circle({5, 0}, {710, 0}), {INF, 0}, "sinh 710");
    EXPECT_EQ(complex_circle({1, 0}, {-1e-20, 0}).re, -1e-20);
    EXPECT_EQ(error_number, 0);
    // The left argument selects the function, so 13, a fraction and a non-real number are all
    // refused. The result is then zero and only error_number tells of the failure. It is reset in
    // each pass, or a stale error would satisfy the next check.
    for (Complex bad : {Complex{13, 0}, Complex{1.5, 0}, Complex{1, 1}}) {
        expect_exact(complex_circle(bad, {3, 4}), {0, 0}, "bad left argument");
        EXPECT_EQ(error_number, ERR_DOMAIN);
        error_number = 0;
    }
}

TEST(Guarded, ReductionKeepsTinyArgumentsAndSymmetry) {
    // Adding a full turn to bring a tiny negative argument into range would round it away, so it
    // must come back unchanged.
    EXPECT_EQ(guarded_sin(-1e-20), -1e-20);
    EXPECT_EQ(guarded_cos(-1e-20), 1.0);
    EXPECT_EQ(guarded_sin(-1e10), -guarded_sin(1e10));
    EXPECT_EQ(guarded_sin(INF), 0.0);
    EXPECT_EQ(guarded_cos(-INF), 1.0);
    // exp(709.5) is about 1.4e308 and still fits a double, so the guard's cutoff lies below the
    // type's own overflow.
    EXPECT_EQ(guarded_exp(709.5), INF);
    EXPECT_EQ(guarded_sinh(-709.5), -INF);
    EXPECT_EQ(guarded_cosh(-709.5), INF);
}

TEST(Real, ResidueAndDivisorKernels) {
    // INT32_MIN % -1 overflows in C++ and needs its own path. The modulus is the left argument and
    // a nonzero result takes its sign: for 3 and -7, -7 + 9 is 2.
    EXPECT_EQ(residue_integer(-1, INT32_MIN), 0);
    EXPECT_EQ(residue_integer(INT32_MIN, -1), -1);
    EXPECT_EQ(residue_integer(3, -7), 2);
    EXPECT_EQ(residue_integer(-3, 7), -2);
    EXPECT_EQ(gcd_integers(INT32_MIN, 6), 2);
    // The result, -2147483648 * 6 / 2, does not fit 32 bits, hence the double.
    EXPECT_EQ(lcm_integers(INT32_MIN, 6), -6442450944.0);
    EXPECT_EQ(gcd_float(1.5, 2.5), 0.5);
    // Divisors whose remainders reach 0 without the candidate test end too.
    EXPECT_TRUE(std::isfinite(gcd_float(0.1, 1e10)));
    EXPECT_EQ(error_number, 0);
}

TEST(Real, FactorialAndBinomial) {
    EXPECT_EQ(factorial_real(0), 1);
    EXPECT_EQ(factorial_real(5), 120);
    EXPECT_NEAR(factorial_real(0.001), std::tgamma(1.001), 1e-15);
    EXPECT_NEAR(factorial_real(-0.5), std::sqrt(M_PI), 1e-14);
    EXPECT_EQ(factorial_real(-2), -INF);
    EXPECT_EQ(factorial_real(-170.5), INF);
    // 200! is beyond a double, so a quotient of factorials could not give 200 * 199 / 2.
    EXPECT_EQ(binomial_real(2, 200), 19900);
    EXPECT_EQ(binomial_real(3, -3), -10);
    EXPECT_NEAR(binomial_real(2, 170.5), 170.5 * 169.5 / 2, 1e-8);
    EXPECT_EQ(binomial_real(1e9, 2e9), INF);
    EXPECT_EQ(binomial_real(1e300, 2e300), INF);
    EXPECT_EQ(error_number, 0);
}

}  // namespace
