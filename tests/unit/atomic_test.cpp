// The atomic-dyad table: its truth bits against its dyads, the same values in every argument
// representation, the overflow boundary of the integer columns, and the in-place loops that insert
// and the scans run.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/tempstack.h"
#include "verbs/atomic.h"
#include "verbs/complex.h"
#include "verbs/elementary.h"

namespace {

constexpr uint8_t ID_NOR = 137, ID_NAND = 139, ID_GCD = 136, ID_LCM = 138, ID_CIRCLE = 203;

Array* list_of(uint32_t type, const std::vector<double>& values) {
    Array* a = alloc_array(type, int64_t(values.size()), 1, nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        switch (type) {
        case T_BOOLEAN: atoms<uint8_t>(a)[i] = uint8_t(values[i]); break;
        case T_INTEGER: atoms<int32_t>(a)[i] = int32_t(values[i]); break;
        case T_FLOATING: atoms<double>(a)[i] = values[i]; break;
        default: atoms<Complex>(a)[i] = {values[i], 0}; break;
        }
    }
    return a;
}

// The atoms of a numeric array as complex values.
std::vector<Complex> values_of(Array* a) {
    std::vector<Complex> v;
    for (int32_t i = 0; i < a->atom_count; ++i) {
        switch (a->type) {
        case T_BOOLEAN: v.push_back({double(atoms<uint8_t>(a)[i]), 0}); break;
        case T_INTEGER: v.push_back({double(atoms<int32_t>(a)[i]), 0}); break;
        case T_FLOATING: v.push_back({atoms<double>(a)[i], 0}); break;
        default: v.push_back(atoms<Complex>(a)[i]); break;
        }
    }
    return v;
}

bool close(double a, double b) {
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    return std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
}

// Every row closed on booleans gives its truth bits on the pairs 00 01 10 11, whichever numeric
// type the zeros and ones come in (the factorial's complex column has no binomial).
TEST(Atomic, TruthBitsAgreeWithTheDyads) {
    for (int32_t r = 1; r < ATOMIC_ROW_COUNT; ++r) {
        const AtomicDyadRow& row = atomic_dyad_table[r];
        const uint32_t truth = truth_table(row);
        if (truth == 0) continue;
        for (uint32_t type : {T_BOOLEAN, T_INTEGER, T_FLOATING, T_COMPLEX}) {
            if (type == T_COMPLEX && atomic_row_id(row) == '!') continue;
            const TempMark mark;
            Array* z = atomic_dyad(list_of(type, {0, 0, 1, 1}), list_of(type, {0, 1, 0, 1}),
                                   atomic_row_id(row));
            ASSERT_NE(z, nullptr) << "row " << r << " type " << type;
            const std::vector<Complex> v = values_of(z);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(v[k].re, double((truth >> (3 - k)) & 1))
                    << "row " << r << " type " << type << " pair " << k;
            free_temps_to(mark.at);
        }
    }
}

// Integer, floating and complex forms of the same small integers give the same values; a
// divisor in complex may differ from the real one by a unit, so divisors compare by magnitude.
TEST(Atomic, SameValuesInEveryRepresentation) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> small(-6, 6), circle(-12, 12);
    for (int32_t r = 1; r < ATOMIC_ROW_COUNT; ++r) {
        const uint8_t id = atomic_row_id(atomic_dyad_table[r]);
        if (id == ID_NOR || id == ID_NAND) continue;
        std::vector<double> x, y;
        for (int i = 0; i < 40; ++i) {
            x.push_back(id == ID_CIRCLE ? circle(random) : small(random));
            y.push_back(small(random));
        }
        const TempMark mark;
        const std::vector<Complex> expected =
            values_of(atomic_dyad(list_of(T_INTEGER, x), list_of(T_INTEGER, y), id));
        for (uint32_t type : {T_FLOATING, T_COMPLEX}) {
            if (type == T_COMPLEX && id == '!') continue;
            Array* z = atomic_dyad(list_of(type, x), list_of(type, y), id);
            ASSERT_NE(z, nullptr) << "id " << int(id) << " type " << type;
            const std::vector<Complex> v = values_of(z);
            for (size_t k = 0; k < x.size(); ++k) {
                const bool by_magnitude = id == ID_GCD || id == ID_LCM;
                const double a = by_magnitude ? complex_magnitude(v[k]) : v[k].re;
                const double b = by_magnitude ? complex_magnitude(expected[k]) : expected[k].re;
                EXPECT_TRUE(close(a, b) && (by_magnitude || close(v[k].im, expected[k].im)))
                    << "id " << int(id) << " type " << type << ": " << x[k] << " " << y[k];
            }
        }
        free_temps_to(mark.at);
    }
}

// Integer sums, differences and products stay integer exactly while every result fits.
TEST(Atomic, IntegerColumnsDemoteOnlyWhenEveryResultFits) {
    struct Case {
        uint8_t id;
        std::vector<double> x, y;
        uint32_t type;
    };
    const Case cases[] = {
        {'+', {2147483646, 0}, {1, -2147483648.0}, T_INTEGER},
        {'+', {2147483647, 0}, {1, 0}, T_FLOATING},
        {'-', {-2147483647, 5}, {1, 5}, T_INTEGER},
        {'-', {-2147483648.0}, {1}, T_FLOATING},
        {'-', {0}, {-2147483648.0}, T_FLOATING},
        {'*', {-65536, 3}, {32768, 4}, T_INTEGER},
        {'*', {65536, 3}, {32768, 4}, T_FLOATING},
        {ID_LCM, {65536}, {32767}, T_INTEGER},
        {ID_LCM, {65536}, {65537}, T_FLOATING},
        {'!', {16}, {32}, T_INTEGER},
        {'!', {17}, {34}, T_FLOATING},
    };
    for (const Case& c : cases) {
        const TempMark mark;
        Array* z = atomic_dyad(list_of(T_INTEGER, c.x), list_of(T_INTEGER, c.y), c.id);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->type, c.type) << int(c.id) << " " << c.x[0] << " " << c.y[0];
        free_temps_to(mark.at);
    }
}

// Each atom of the shorter argument against a run of the other: the overflow of one run makes the
// whole result floating, on either side.
TEST(Atomic, OverflowInARepeatedRun) {
    const int32_t shape[2] = {2, 2};
    for (bool x_shorter : {true, false}) {
        for (uint8_t id : {uint8_t('+'), uint8_t('-')}) {
            const TempMark mark;
            Array* list = list_of(T_INTEGER, {1.0, id == '+' ? 2147483647.0 : -2147483647.0});
            Array* table = alloc_array(T_INTEGER, 4, 2, shape);
            for (int32_t i = 0; i < 4; ++i) atoms<int32_t>(table)[i] = id == '+' ? i : 2 + i;
            Array* z = x_shorter ? atomic_dyad(list, table, id) : atomic_dyad(table, list, id);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(z->type, T_FLOATING) << int(id) << " " << x_shorter;
            EXPECT_EQ(atoms<double>(z)[0], id == '+' ? 1 : x_shorter ? -1 : 1);
            free_temps_to(mark.at);
        }
    }
}

// Integer + - * computed in integers give the atoms, the type and the space figures of the plain
// algorithm (the floating result, then its integer form when every atom fits), through prefix
// agreement and through cell ranks, in every pairing shape, with an overflow early or late.
TEST(Atomic, IntegerPathsMatchTheFloatingAlgorithm) {
    std::mt19937 gen(5);
    const int32_t n = 5000;
    for (uint8_t id : {uint8_t('+'), uint8_t('-'), uint8_t('*')}) {
        for (int32_t overflow_at : {-1, 3, 4500}) {
            for (int32_t shape_case = 0; shape_case < 4; ++shape_case) {
                const TempMark mark;
                const bool x_scalar = shape_case == 1, y_scalar = shape_case == 2;
                const bool ranked = shape_case == 3;   // 50 x rows against each y of 100 atoms
                const int32_t nx = x_scalar ? 1 : ranked ? 50 : n;
                const int32_t ny = y_scalar ? 1 : ranked ? 100 : n;
                Array* x = alloc_array(T_INTEGER, nx, x_scalar ? 0 : 1, nullptr);
                Array* y = alloc_array(T_INTEGER, ny, y_scalar ? 0 : 1, nullptr);
                const int32_t small = id == '*' ? 40000 : 1000000000;
                for (int32_t i = 0; i < nx; ++i)
                    atoms<int32_t>(x)[i] = int32_t(gen() % (2u * small)) - small;
                for (int32_t i = 0; i < ny; ++i)
                    atoms<int32_t>(y)[i] = i % 7 == 0 ? 0 : int32_t(gen() % (2u * small)) - small;
                if (overflow_at >= 0) {
                    Array* big = ranked || y_scalar ? x : y;
                    const int32_t at = overflow_at % big->atom_count;
                    atoms<int32_t>(big)[at] = id == '-' ? -2147483647 - 1 : 2147483647;
                    if (id == '-' && big == x) atoms<int32_t>(big)[at] = 2147483647;
                }
                // The plain algorithm, by hand.
                const int32_t total = ranked ? nx * ny : x_scalar ? ny : nx;
                std::vector<double> expected(static_cast<size_t>(total));
                bool fits = true;
                for (int32_t k = 0; k < total; ++k) {
                    const double a = atoms<int32_t>(x)[ranked ? k / ny : x_scalar ? 0 : k];
                    const double b = atoms<int32_t>(y)[ranked ? k % ny : y_scalar ? 0 : k];
                    const double r = id == '+' ? a + b : id == '-' ? a - b : a * b;
                    expected[size_t(k)] = r;
                    fits = fits && r >= -2147483648.0 && r <= 2147483647.0;
                }
                // Prefix + and - have made the integer result first (kept when an atom overflows).
                const int32_t rank = ranked ? 2 : 1;
                const int64_t d = block_bytes(T_FLOATING, total, rank);
                const int64_t i = block_bytes(T_INTEGER, total, rank);
                const bool integer_first = !ranked && id != '*';
                const int64_t plain = integer_first ? i + (fits ? 0 : d) : d + (fits ? i : 0);
                const int64_t allocated = bytes_allocated;
                bytes_peak = bytes_in_use;
                const int64_t before = bytes_in_use;
                Array* z = ranked ? atomic_dyad_at_ranks(x, y, id, 0, INFINITE_RANK)
                                  : atomic_dyad(x, y, id);
                ASSERT_NE(z, nullptr);
                ASSERT_EQ(z->atom_count, total);
                EXPECT_EQ(z->type, fits ? T_INTEGER : T_FLOATING) << int(id) << " " << shape_case;
                EXPECT_EQ(bytes_allocated - allocated, plain) << int(id) << " " << shape_case;
                EXPECT_EQ(bytes_peak - before, plain) << int(id) << " " << shape_case;
                for (int32_t k = 0; k < total; ++k) {
                    const double v = z->type == T_INTEGER ? atoms<int32_t>(z)[k] : atoms<double>(z)[k];
                    ASSERT_EQ(v, expected[size_t(k)]) << int(id) << " " << shape_case << " " << k;
                    if (z->type == T_FLOATING) {
                        ASSERT_EQ(std::signbit(v), std::signbit(expected[size_t(k)])) << k;
                    }
                }
                free_temps_to(mark.at);
            }
        }
    }
}

// One atom against one atom, at the edges of the 32 bits, as scalars and as one-atom tables: the
// value, the type, the shape of the higher rank and the space figures of the plain algorithm.
TEST(Atomic, OneAtomIntegerResults) {
    struct Case {
        uint8_t id;
        int32_t x, y;
    };
    const Case cases[] = {{'+', 2147483646, 1}, {'+', 2147483647, 1}, {'-', -2147483647, 1},
                          {'-', 0, -2147483647 - 1}, {'*', 46341, 46340}, {'*', 46341, 46341},
                          {'*', -65536, 32768}, {'*', 0, -5}};
    for (const Case& c : cases) {
        for (int32_t x_rank : {0, 2}) {
            const TempMark mark;
            const int32_t ones[2] = {1, 1};
            Array* x = alloc_array(T_INTEGER, 1, x_rank, ones);
            Array* y = alloc_array(T_INTEGER, 1, 0, nullptr);
            atoms<int32_t>(x)[0] = c.x;
            atoms<int32_t>(y)[0] = c.y;
            const double a = c.x, b = c.y;
            const double r = c.id == '+' ? a + b : c.id == '-' ? a - b : a * b;
            const bool fits = r >= -2147483648.0 && r <= 2147483647.0;
            const int64_t d = block_bytes(T_FLOATING, 1, x_rank);
            const int64_t i = block_bytes(T_INTEGER, 1, x_rank);
            const int64_t plain = c.id == '*' ? d + (fits ? i : 0) : i + (fits ? 0 : d);
            const int64_t allocated = bytes_allocated;
            bytes_peak = bytes_in_use;
            const int64_t before = bytes_in_use;
            Array* z = atomic_dyad(x, y, c.id);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(z->rank, x_rank);
            EXPECT_EQ(z->type, fits ? T_INTEGER : T_FLOATING) << c.x << " " << c.y;
            EXPECT_EQ(z->type == T_INTEGER ? atoms<int32_t>(z)[0] : atoms<double>(z)[0], r);
            EXPECT_EQ(bytes_allocated - allocated, plain) << c.x << " " << c.y;
            EXPECT_EQ(bytes_peak - before, plain) << c.x << " " << c.y;
            free_temps_to(mark.at);
        }
    }
}

// The fold loop of a reduce column, run in place on a copy of the last item, gives the
// right-to-left fold of the dyad; the scan loops give every prefix and suffix folded likewise.
TEST(Atomic, InPlaceLoopsFoldFromTheRight) {
    const std::vector<double> items = {3, 5, 2, 7, 4};
    for (int32_t r = 1; r < ATOMIC_ROW_COUNT; ++r) {
        const AtomicDyadRow& row = atomic_dyad_table[r];
        const uint8_t id = atomic_row_id(row);
        if (id == ID_NOR || id == ID_NAND || id == ID_CIRCLE) continue;
        for (uint32_t type : {T_INTEGER, T_FLOATING}) {
            const AtomicColumn& c = row.columns[type == T_INTEGER ? 1 : 2];
            if (!c.fold) continue;
            const TempMark mark;
            // The dyad's fold of items i to the end.
            auto fold_from = [&](size_t i) {
                Array* acc = list_of(type, {items.back()});
                for (size_t k = items.size() - 1; k-- > i;)
                    acc = atomic_dyad(list_of(type, {items[k]}), acc, id);
                return values_of(acc)[0].re;
            };
            Array* y = convert_to_column_argument(c.flags, list_of(type, items));
            Array* acc = convert_to_column_argument(c.flags, list_of(type, {items.back()}));
            c.fold(atoms<char>(y), atoms<char>(acc), int64_t(items.size()) - 1, 1);
            EXPECT_TRUE(close(values_of(convert_column_result(c.flags, acc))[0].re, fold_from(0)))
                << "row " << r;
            Array* suffixes = convert_to_column_argument(c.flags, list_of(type, items));
            c.suffix_scan(atoms<char>(suffixes), int64_t(items.size()), 1);
            const std::vector<Complex> s = values_of(convert_column_result(c.flags, suffixes));
            for (size_t i = 0; i < items.size(); ++i)
                EXPECT_TRUE(close(s[i].re, fold_from(i))) << "row " << r << " suffix " << i;
            if (c.flags & COLUMN_ASSOCIATIVE) {
                Array* prefixes = convert_to_column_argument(c.flags, list_of(type, items));
                c.prefix_scan(atoms<char>(prefixes), int64_t(items.size()), 1);
                Array* last = convert_column_result(c.flags, prefixes);
                EXPECT_TRUE(close(values_of(last).back().re, fold_from(0))) << "row " << r;
            }
            free_temps_to(mark.at);
        }
    }
}

// Items of several atoms fold atom by atom: +/ of the table 1 2 / 3 4 / 5 6 is 9 12.
TEST(Atomic, FoldOfItemsOfSeveralAtoms) {
    const TempMark mark;
    const AtomicColumn& c = atomic_row_of_id('+').columns[1];
    Array* y = convert_to_column_argument(c.flags, list_of(T_INTEGER, {1, 2, 3, 4, 5, 6}));
    Array* acc = convert_to_column_argument(c.flags, list_of(T_INTEGER, {5, 6}));
    c.fold(atoms<char>(y), atoms<char>(acc), 2, 2);
    Array* z = convert_column_result(c.flags, acc);
    EXPECT_EQ(z->type, T_INTEGER);
    EXPECT_EQ(atoms<int32_t>(z)[0], 9);
    EXPECT_EQ(atoms<int32_t>(z)[1], 12);
    free_temps_to(mark.at);
}

TEST(Atomic, TableInterfaces) {
    EXPECT_TRUE(has_atomic_dyad_row('+'));
    EXPECT_TRUE(has_atomic_dyad_row(ID_CIRCLE));
    EXPECT_FALSE(has_atomic_dyad_row('$'));
    EXPECT_EQ(atomic_row_of_id('$').code, 0u);
    EXPECT_EQ(column_argument_type(0x844), T_FLOATING);
    EXPECT_EQ(column_result_type(0x088), T_COMPLEX);
    EXPECT_EQ(column_result_type(0xa24), T_INTEGER);
    EXPECT_EQ(dyad_column('+', T_LITERAL).flags, 0x888u);
    EXPECT_EQ(dyad_column('+', T_INTEGER).flags, 0x242u);
    // The comparisons have no in-place loops on integers: their result type differs.
    EXPECT_EQ(atomic_row_of_id('<').columns[1].fold, nullptr);
    EXPECT_NE(atomic_row_of_id('<').columns[0].fold, nullptr);
    EXPECT_EQ(atomic_row_of_verb(nullptr), nullptr);
}

}  // namespace

namespace {

// The real fast paths of ^ and o. give the atoms of the general complex path, special values
// included.
TEST(Atomic, FastPathsGiveTheGeneralAtoms) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> wide(-40, 40);
    std::vector<double> values = {0.0, -0.0, 1, -1, 0.5, 2, 709.5, -709.5, 710, 1e300, -1e300,
                                  1e-300, HUGE_VAL, -HUGE_VAL, NAN, 2147483647, 2147483648.0};
    for (int i = 0; i < 300; ++i) values.push_back(wide(random));
    auto same = [](Array* a, Array* b) {
        if (a->type != b->type || a->atom_count != b->atom_count) return false;
        for (int32_t i = 0; i < a->atom_count; ++i) {
            const double p = atoms<double>(a)[i], q = atoms<double>(b)[i];
            if (!(p == q || (std::isnan(p) && std::isnan(q)))) return false;
        }
        return true;
    };
    for (int k : {1, 2, 3, 5, 6, 7, 9, 10, 11}) {
        const TempMark mark;
        Array* x = alloc_array(T_INTEGER, 1, 0, nullptr);
        atoms<int32_t>(x)[0] = k;
        Array* y = list_of(T_FLOATING, values);
        Array* fast = circle(x, y);
        Array* general = atomic_dyad_of_row(x, y, ROW_CIRCLE);
        ASSERT_TRUE(fast && general);
        EXPECT_TRUE(same(fast, general)) << k;
        free_temps_to(mark.at);
    }
    std::vector<double> bases, exponents;
    for (double b : values) {
        if (!(b >= 0)) continue;
        for (double e : {-3.0, 0.0, 0.5, 2.0, 3.5, -0.25, 1e10, double(HUGE_VAL), double(NAN)}) {
            bases.push_back(b);
            exponents.push_back(e);
        }
    }
    const TempMark mark;
    Array* fast = power(list_of(T_FLOATING, bases), list_of(T_FLOATING, exponents));
    Array* general = atomic_dyad(list_of(T_FLOATING, bases), list_of(T_FLOATING, exponents), '^');
    ASSERT_TRUE(fast && general);
    EXPECT_EQ(fast->type, general->type);
    if (fast->type == T_FLOATING) {
        EXPECT_TRUE(same(fast, general));
    }
    free_temps_to(mark.at);
}

}  // namespace
