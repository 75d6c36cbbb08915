// Factorial, gamma and binomial.
//
// Invariant: every loop here is bounded whatever the arguments: the factorial's recurrence runs
// at most 170 steps (larger magnitudes are infinite at once), and the binomial's product stops
// once it is infinite, which happens within about a thousand steps. Binomials whose factorials
// would overflow are computed through the logarithm of the gamma function, so that a finite
// coefficient stays finite.
#include "verbs/factorial.h"

#include <cmath>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/tempstack.h"
#include "verbs/atomic.h"
#include "verbs/elementary.h"

namespace {

// y! = P(t) / Q(t) on [1, 2], t = y - 1; lowest power first.
constexpr int32_t NUMERATOR_TERMS = 7;
constexpr int32_t DENOMINATOR_TERMS = 8;
constexpr double GAMMA_NUMERATOR[NUMERATOR_TERMS] = {
    -42353.68950974409, -20886.86178926989, -8762.710297852149, -2008.5274013072792,
    -439.3304440600257, -50.10869375297095, -6.744950724592529};
constexpr double GAMMA_DENOMINATOR[DENOMINATOR_TERMS] = {
    -42353.68950974409, -2980.385330925665, 9940.307415082772, -1528.607273779522,
    -499.028526621439,  189.498234157028,   -23.081551524580124, 1.0};

// Past this many steps the product has passed the largest double: after i steps it is the
// coefficient of choosing i from at least 2i, which is at least 2^i.
constexpr int64_t PRODUCT_STEP_LIMIT = 4096;
constexpr double EXACT_INTEGER_LIMIT = 9007199254740992.0;   // 2^53

double polynomial_value(const double* c, int32_t terms, double t) {
    double sum = 0, power = 1;
    for (int32_t i = 0; i < terms; ++i) {
        sum += c[i] * power;
        power *= t;
    }
    return sum;
}

bool is_integral(double v) { return v == std::floor(v); }
bool is_even(double f) { return f == 2 * std::floor(f / 2); }
double minus_one_to(double k) { return k - 2 * std::floor(k / 2) != 0 ? -1.0 : 1.0; }

// The logarithm of |gamma(v)| and its sign.
double log_gamma(double v, int* sign) { return lgamma_r(v, sign); }

}  // namespace

double gamma_rational_approx(double t) {
    return polynomial_value(GAMMA_NUMERATOR, NUMERATOR_TERMS, t) /
           polynomial_value(GAMMA_DENOMINATOR, DENOMINATOR_TERMS, t);
}

double factorial_real(double y) {
    const double f = std::floor(y);
    const bool integral = y == f;
    if (std::fabs(y) > FACTORIAL_BOUND || (integral && y < 0))
        return y < 0 && is_even(f) ? -HUGE_VAL : HUGE_VAL;
    double r = 1;
    if (integral) {
        for (; y > 1; y -= 1) r *= y;
        return r;
    }
    // Into [1, 2], where the approximation is accurate; near 0 it would lose the third digit.
    for (; y > 2; y -= 1) r *= y;
    while (y < 1) {
        y += 1;
        r /= y;
    }
    return r * gamma_rational_approx(y - 1);
}

double binomial_by_gamma(double x, double y) {
    const double d = y - x;
    if (std::fabs(x) <= FACTORIAL_BOUND && std::fabs(y) <= FACTORIAL_BOUND &&
        std::fabs(d) <= FACTORIAL_BOUND)
        return factorial_real(y) / factorial_real(x) / factorial_real(d);
    int sy, sx, sd;
    const double ly = log_gamma(y + 1, &sy), lx = log_gamma(x + 1, &sx), ld = log_gamma(d + 1, &sd);
    return double(sy * sx * sd) * std::exp(ly - lx - ld);
}

// The partial products are the coefficients of choosing 1, 2, ... from y, each an integer; while
// they stay below 2^53 each step multiplies first and divides after, exactly.
double binomial_by_product(double x, double y) {
    const double m = std::fmin(x, y - x);
    const int64_t k = m < double(PRODUCT_STEP_LIMIT) ? int64_t(m) : PRODUCT_STEP_LIMIT;
    double r = 1;
    for (int64_t i = 0; i < k && r != HUGE_VAL; ++i) {
        const double top = y - double(i), bottom = double(i + 1);
        const double product = r * top;
        r = product < EXACT_INTEGER_LIMIT ? product / bottom : r * (top / bottom);
    }
    return std::floor(0.5 + r);
}

// A value counts as negative when it is below 0: a zero of either sign is not negative.
double binomial_real(double x, double y) {
    const double d = y - x;
    const bool xi = is_integral(x), yi = is_integral(y);
    if (!xi && !yi) return is_integral(d) && d < 0 ? 0 : binomial_by_gamma(x, y);
    if (!xi) {
        if (y < 0) {
            signal_error(ERR_DOMAIN);
            return 0;
        }
        return binomial_by_gamma(x, y);
    }
    if (!yi) return x == 0 ? 1 : binomial_by_gamma(x, y);
    if (x >= 0 && y >= 0) return x <= y ? binomial_by_product(x, y) : 0;
    if (x >= 0) return minus_one_to(x) * binomial_by_product(x, x - y - 1);
    if (y >= 0) return 0;
    return x <= y ? minus_one_to(y - x) * binomial_by_product(-1 - y, -1 - x) : 0;
}

Array* factorial(Array* y, Array*) {
    return apply_float_or_complex(y, &monad_loop<factorial_element>,
                                  &monad_loop<factorial_complex_nonce>);
}

Array* binomial(Array* x, Array* y, Array*) { return atomic_dyad(x, y, '!'); }
