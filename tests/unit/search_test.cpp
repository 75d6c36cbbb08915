// Grading, index-of, match and deal against plain reference computations: the fast paths (radix
// grade, hashed and direct lookup, the sparse deal) give what the definitions give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/convert.h"
#include "core/startup.h"
#include "sentence_helpers.h"
#include "system/params.h"
#include "verbs/box.h"
#include "verbs/grade.h"
#include "verbs/indexof.h"
#include "verbs/match.h"
#include "verbs/misc.h"

namespace {

using Ints = std::vector<int32_t>;

Array* floats(const std::vector<double>& v) {
    Array* z = alloc_array(T_FLOATING, int64_t(v.size()), 1, nullptr);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!v.empty()) std::memcpy(atoms<double>(z), v.data(), 8 * v.size());
    return z;
}

Array* ints(const Ints& v) {
    Array* z = alloc_array(T_INTEGER, int64_t(v.size()), 1, nullptr);
    if (!v.empty()) std::memcpy(atoms<int32_t>(z), v.data(), 4 * v.size());
    return z;
}

// The order of the definition: numbers by value, both zeros equal, NaN above all.
int compare_reference(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    // A NaN against a number gives 1 or -1, and two NaNs give 0, so they tie and keep their order.
    // Plain comparisons with NaN are all false and would make it tie with every number, which is
    // no valid order for a sort.
    if (na || nb) return int(na) - int(nb);
    return (a > b) - (a < b);
}

template <class T>
Ints grade_reference(const std::vector<T>& v, bool up) {
    Ints g(v.size());
    for (size_t i = 0; i < g.size(); ++i) g[i] = int32_t(i);
    // Sorts positions, not values. Ties keep rising positions in both directions, because the
    // downward order tests c > 0 and does not reverse the upward result. For 2 3 2 the grades are
    // 0 2 1 up and 1 0 2 down.
    std::stable_sort(g.begin(), g.end(), [&](int32_t a, int32_t b) {
        const int c = compare_reference(double(v[a]), double(v[b]));
        return up ? c < 0 : c > 0;
    });
    return g;
}

std::vector<double> awkward_floats(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    const double specials[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 1.5, -1.5};
    std::vector<double> v(n);
    for (auto& x : v) {
        // About three in ten items are special values and three in ten are whole numbers from -25
        // to 24, which gives many ties. The rest are signed values scaled down by up to 59 powers
        // of two, for a wide spread of exponents.
        const uint32_t r = gen() % 10;
        if (r < 3) x = specials[gen() % 7];
        else if (r < 6) x = double(int32_t(gen() % 50) - 25);
        else x = std::ldexp(double(gen()) - 2147483648.0, -int(gen() % 60));
    }
    return v;
}

TEST(Grade, FloatingItemsFollowTheTotalOrderOnEveryPath) {
    // The length also serves as the seed, so each size has its own data and a failure can be
    // repeated.
    for (const size_t n : {size_t(7), size_t(300), size_t(5000)}) {
        const TempMark mark;
        const std::vector<double> v = awkward_floats(n, uint32_t(n));
        EXPECT_EQ(test::int_atoms(grade_up(floats(v))), grade_reference(v, true)) << n;
        EXPECT_EQ(test::int_atoms(grade_down(floats(v))), grade_reference(v, false)) << n;
        free_temps_to(mark.at);
    }
}

TEST(Grade, IntegersOutsideTheCountingRangeAgreeWithTheReference) {
    std::mt19937 gen(7);
    for (const size_t n : {size_t(50), size_t(4096)}) {
        const TempMark mark;
        Ints v(n);
        for (auto& x : v) x = int32_t(gen() % 3 ? gen() : gen() % 9);   // wide, with repeats
        // With both extremes present, the distance from smallest to largest is 4294967295, which
        // overflows a signed 32-bit subtraction.
        v[0] = std::numeric_limits<int32_t>::min();
        v[1] = std::numeric_limits<int32_t>::max();
        EXPECT_EQ(test::int_atoms(grade_up(ints(v))), grade_reference(v, true));
        EXPECT_EQ(test::int_atoms(grade_down(ints(v))), grade_reference(v, false));
        free_temps_to(mark.at);
    }
}

// A sort of y by itself gives the bytes, and the space figures, of the grade and select that
// sorting a separate copy of y goes through: integers wide and narrow (small ones take the
// counting grade), doubles with and without the values whose keys cannot tell them apart.
TEST(Grade, SortingValuesByThemselvesIsGradeAndSelect) {
    std::mt19937 gen(9);
    std::vector<Array*> cases;
    // The cases live on the temporary stack above this mark, so they must not be released until
    // the loop over them is done.
    const TempMark mark;
    // 2047 and 2048 lie on either side of a power of two, and 50000 is a much larger case.
    for (const size_t n : {size_t(2047), size_t(2048), size_t(50000)}) {
        Ints wide(n), narrow(n);
        for (auto& x : wide) x = int32_t(gen() % 3 ? gen() : gen() % 9);
        wide[0] = std::numeric_limits<int32_t>::min();
        wide[1] = std::numeric_limits<int32_t>::max();
        // Values from 0 to n - 1 keep the range no wider than the list is long, with repeats
        // likely.
        for (auto& x : narrow) x = int32_t(gen() % n);
        std::vector<double> plain(n);
        for (auto& x : plain) x = std::ldexp(double(gen()) - 2147483648.0, -int(gen() % 60));
        // These doubles include an infinity and a positive zero but no NaN and no -0.0; the
        // awkward list below draws from those as well.
        plain[2] = std::numeric_limits<double>::infinity();
        plain[3] = 0.0;
        cases.push_back(ints(wide));
        cases.push_back(ints(narrow));
        cases.push_back(floats(plain));
        cases.push_back(floats(awkward_floats(n, uint32_t(n))));
    }
    for (Array* y : cases) {
        for (auto sort : {&sort_up, &sort_down}) {
            const TempMark each;
            // The copy is made before the counters are read, so its own cost stays out of the
            // figures.
            Array* copy = copy_array(y);
            int64_t allocated = bytes_allocated;
            // The peak is lowered to the present use, so that peak minus before is the extra space
            // of this one call.
            bytes_peak = bytes_in_use;
            int64_t before = bytes_in_use;
            Array* expected = sort(copy, y);
            ASSERT_NE(expected, nullptr);
            const int64_t expected_allocated = bytes_allocated - allocated;
            const int64_t expected_peak = bytes_peak - before;
            // The first result is still held, so all baselines are read afresh. Otherwise its
            // block would be charged to the second sort.
            allocated = bytes_allocated;
            bytes_peak = bytes_in_use;
            before = bytes_in_use;
            // Passing the same array twice is what sets this call apart from the one above, where
            // the contents are equal but the arrays are not.
            Array* z = sort(y, y);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(bytes_allocated - allocated, expected_allocated) << y->atom_count;
            EXPECT_EQ(bytes_peak - before, expected_peak) << y->atom_count;
            ASSERT_EQ(z->type, y->type);
            ASSERT_EQ(z->atom_count, y->atom_count);
            // Bytes are compared because == would take 0.0 and -0.0 as the same and would fail on
            // a NaN that is in its right place.
            EXPECT_EQ(std::memcmp(atoms<char>(z), atoms<char>(expected),
                                  size_t(y->atom_count) * atom_size(y->type)),
                      0)
                << y->type << " " << y->atom_count;
            // Releases the copy and both results but keeps y, which lies below this inner mark.
            free_temps_to(each.at);
        }
    }
    free_temps_to(mark.at);
}

// Index-of by its definition: the first item equal under the given equality, else # x.
template <class T, class Eq>
Ints index_reference(const std::vector<T>& x, const std::vector<T>& y, Eq eq) {
    Ints z;
    for (const T& c : y) {
        // A value that is not found leaves i at the length of x. With x as 3 5 3, looking up 3 7
        // gives 0 3.
        size_t i = 0;
        while (i < x.size() && !eq(x[i], c)) ++i;
        z.push_back(int32_t(i));
    }
    return z;
}

TEST(IndexOf, HashedIntegersFindFirstOccurrences) {
    const TempMark mark;
    std::mt19937 gen(11);
    Ints x(3000), y(3000);
    // There are at most 500 distinct values among 3000 items, so repeats are certain, and they
    // spread over about 499 million. y draws from 600 values, and the last 100 are never in x,
    // which gives misses.
    for (auto& v : x) v = int32_t(gen() % 500) * 1000003 - 250000000;   // beyond the direct table
    for (auto& v : y) v = int32_t(gen() % 600) * 1000003 - 250000000;
    auto eq = [](int32_t a, int32_t b) { return a == b; };
    EXPECT_EQ(test::int_atoms(index_of(ints(x), ints(y))), index_reference(x, y, eq));
    Array* self = ints(x);
    // The same array on both sides must still give each repeat the position of its first
    // occurrence, not its own.
    EXPECT_EQ(test::int_atoms(index_of(self, self)), index_reference(x, x, eq));
    free_temps_to(mark.at);
}

TEST(IndexOf, ExactAndTolerantFloatsAgreeWithTheirEqualities) {
    const TempMark mark;
    std::mt19937 gen(5);
    std::vector<double> x(2000), y(2000);
    for (auto& v : x) v = double(gen() % 700) / 7;
    for (size_t i = 0; i < y.size(); ++i) {
        const double base = x[gen() % x.size()];
        // A third of the items are off by a relative 1e-15 and a third are exact copies. The rest
        // are moved by 0.5, which is 3.5 sevenths, so they fall midway between the multiples of
        // 1/7 that x is made of.
        y[i] = i % 3 == 0 ? base * (1 + 1e-15) : i % 3 == 1 ? base : base + 0.5;
    }
    // Negative zero equals zero under == although its bits differ, so a hash of the raw bits would
    // separate them.
    y[0] = -0.0;
    EXPECT_EQ(test::int_atoms(index_of(floats(x), floats(y))),
              index_reference(x, y, [](double a, double b) { return tolerant_equal(a, b); }));
    const double saved = comparison_tolerance;
    // A tolerance of 0 asks for exact equality. It is a global that other lookups read, so it is
    // restored below.
    comparison_tolerance = 0;
    EXPECT_EQ(test::int_atoms(index_of(floats(x), floats(y))),
              index_reference(x, y, [](double a, double b) { return a == b; }));
    comparison_tolerance = saved;
    free_temps_to(mark.at);
}

TEST(IndexOf, RowsOfIntegersAreHashedWhole) {
    const TempMark mark;
    // Rows that differ only in the middle atom.
    std::vector<Ints> rows;
    // The second 200 rows repeat the first 200, so row 250 must be found at 50. A key taken from
    // the outer atoms alone would be the same for all rows.
    for (int32_t k = 0; k < 400; ++k) rows.push_back({7, k % 200, 9});
    Ints flat;
    for (const Ints& r : rows) flat.insert(flat.end(), r.begin(), r.end());
    Array* x = alloc_array(T_INTEGER, int64_t(flat.size()), 2, std::vector<int32_t>{400, 3}.data());
    std::memcpy(atoms<int32_t>(x), flat.data(), 4 * flat.size());
    Ints expected(400);
    for (int32_t k = 0; k < 400; ++k) expected[k] = k % 200;
    EXPECT_EQ(test::int_atoms(index_of(x, x)), expected);
    free_temps_to(mark.at);
}

// The tolerant table by its definition: the high word of the first double as the key, its
// magnitude modulo the size as the first slot, linear probes, the first of equal items stored,
// and two probes per cell from its value scaled up and down by the tolerance.
Ints tolerant_table_reference(const std::vector<double>& x, const std::vector<double>& y) {
    const int64_t primes[] = {131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771};
    int64_t size = 0;
    // Picks the first listed prime that is at least twice the length: 41 items need 82 and get
    // 131, and 3001 items get 8209. The list serves up to 16385 items; beyond that, size would
    // stay 0 and the modulus would divide by zero.
    for (const int64_t p : primes)
        if (!size && p >= 2 * int64_t(x.size())) size = p;
    auto slot = [size](double v) {
        // Turns -0.0 into 0.0, so that both zeros start at the same slot.
        if (v == 0) v = 0.0;
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        // The high word is read as signed and then widened to 64 bits, so negating the lowest
        // 32-bit value cannot overflow. For 1.0 the word is 1072693248, which starts at slot 10 in
        // a table of 131.
        const int64_t key = int32_t(uint32_t(bits >> 32));
        return (key < 0 ? -key : key) % size;
    };
    std::vector<int32_t> slots(size_t(size), -1);
    // Walks from the first slot to a free one, which always exists because at least half the table
    // stays empty. An item that meets a tolerantly equal one on the way is not stored, so the
    // earlier item stands for both.
    for (size_t i = 0; i < x.size(); ++i)
        for (int64_t s = slot(x[i]);; s = (s + 1) % size) {
            if (slots[size_t(s)] < 0) {
                slots[size_t(s)] = int32_t(i);
                break;
            }
            if (tolerant_equal(x[size_t(slots[size_t(s)])], x[i])) break;
        }
    // Returns the first match along the walk, not the lowest matching position, and the length of
    // x when it reaches an empty slot.
    auto probe = [&](int64_t s, double c) {
        for (;; s = (s + 1) % size) {
            const int32_t v = slots[size_t(s)];
            if (v < 0) return int32_t(x.size());
            if (tolerant_equal(x[size_t(v)], c)) return v;
        }
    };
    // A value close to a boundary between high words can equal an item stored under the
    // neighbouring key, so the lookup starts once from slightly above the value and once from
    // slightly below.
    const double up = 1 / (1 - comparison_tolerance), down = 1 - comparison_tolerance;
    Ints z;
    for (const double c : y) {
        const int64_t s1 = slot(c * up), s2 = slot(c * down);
        int32_t r = probe(s1, c);
        // A second walk from the same slot would find the same item. Where the slots differ, the
        // lower position wins, and a miss loses to any hit because it is the length of x.
        if (s2 != s1) r = std::min(r, probe(s2, c));
        z.push_back(r);
    }
    return z;
}

Array* boxed_scalars(const std::vector<double>& v) {
    Array* z = alloc_array(T_BOXED, int64_t(v.size()), 1, nullptr);
    for (size_t i = 0; i < v.size(); ++i) set_box_item(z, int64_t(i), make_floating_scalar(v[i]));
    return z;
}

// Values a few tolerances apart share one key and fill long runs, with chains of tolerantly
// equal values that are not equal end to end: the lookup that replaces long walks must find
// exactly what the walks find.
TEST(IndexOf, CrowdedTolerantKeysFindWhatTheWalksFind) {
    std::mt19937 gen(3);
    for (const size_t n : {size_t(41), size_t(40), size_t(3001), size_t(3000)}) {
        const TempMark mark;
        // Around 2 the values take two keys, whose runs interleave.
        const double centre = n % 2 ? 1.0 : 2.0;
        std::vector<double> x(n), y(n + 500);
        // The offsets are multiples of 3e-14 and stay below 5e-11, while the high word of a double
        // near 1 changes only about every 1e-6. So the values on one side of the centre crowd onto
        // one key.
        for (auto& v : x) v = centre + double(gen() % (n / 2)) * 3e-14 * (gen() % 2 ? 1 : -1);
        // Both terms are made signed before the subtraction; in unsigned arithmetic a negative
        // difference would wrap to a huge number.
        for (auto& v : y) v = centre + double(int32_t(gen() % n) - int32_t(n / 2)) * 2e-14;
        x[0] = std::numeric_limits<double>::quiet_NaN();
        y[1] = std::numeric_limits<double>::quiet_NaN();
        // The table is the reference here, not a plain scan. Tolerant equality does not carry
        // along a chain, so an item left out of the table can equal a value that the stored one
        // does not.
        const Ints expected = tolerant_table_reference(x, y);
        EXPECT_EQ(test::int_atoms(index_of(floats(x), floats(y))), expected) << n;
        // Boxing the numbers must not change which positions are found.
        EXPECT_EQ(test::int_atoms(index_of(boxed_scalars(x), boxed_scalars(y))), expected) << n;
        EXPECT_EQ(test::int_atoms(index_of(floats(x), floats(x))), tolerant_table_reference(x, x));
        free_temps_to(mark.at);
    }
}

TEST(Match, FillPairsMatchBoxesOnlyWithZeroFills) {
    const TempMark mark;
    Array* boxes = test::boxes({test::integer_scalar(1), make_literal_from_cstring("ab")});
    Array* pairs = convert_or_fail(T_FILLBOX, boxes);
    ASSERT_NE(pairs, nullptr);
    // Compares with the shared boolean scalar itself, so the result has to be that very array and
    // not just an equal value.
    EXPECT_EQ(match(boxes, pairs), boolean_one);
    EXPECT_EQ(match(pairs, boxes), boolean_one);
    EXPECT_EQ(test::int_atoms(index_of(pairs, boxes)), (Ints{0, 1}));
    Array* other = copy_array(pairs);
    // Only the fill of the second item changes, and only in the copy. The boxes no longer match,
    // although the contents of both items are as before.
    atoms<FillBoxAtom>(other)[1].fill = ref_of(make_literal_scalar('*'));
    EXPECT_EQ(match(boxes, other), boolean_zero);
    EXPECT_EQ(match(other, other), boolean_one);
    free_temps_to(mark.at);
}

TEST(Match, NumbersOfDifferentTypesCompareInTheLargerType) {
    const TempMark mark;
    struct Case {
        const char* sentence;
        bool matches;
    };
    // The tolerant cases differ by 1e-14 on a value of 2, in the real or in the imaginary part.
    // Characters never match numbers here, yet an empty integer list does match an empty text.
    const Case cases[] = {
        {"1 0 1 -: 1 0 1.0", true},     {"1 0 1 -: 1 0 1j0", true},
        {"2 -: 2.00000000000001", true}, {"2 -: 2j0.00000000000001", true},
        {"'a' -: 97", false},            {"(<1) -: <1.0", true},
        {"(1;2) -: 1;3", false},         {"(i. 0) -: ''", true},
    };
    for (const Case& c : cases) {
        Array* z = test::run(c.sentence);
        ASSERT_NE(z, nullptr) << c.sentence;
        EXPECT_EQ(z, c.matches ? boolean_one : boolean_zero) << c.sentence;
    }
    free_temps_to(mark.at);
}

// The exchanges of deal on the whole list n-1 ... 0.
Ints deal_reference(int32_t k, int32_t n, int32_t* seed) {
    Ints list = Ints(size_t(n));
    for (int32_t i = 0; i < n; ++i) list[size_t(i)] = n - 1 - i;
    double s = *seed;
    for (int32_t i = 0; i < k; ++i) {
        // The product stays below 2 to the power 53, so the double holds it exactly and the
        // remainder is exact too.
        s = std::fmod(s * 16807.0, 2147483647.0);
        // Scales the seed to an offset from 0 to n - i - 1. From seed 16807 the next is 282475249;
        // for n of 100000 the first offset is 13153, and that position holds 99999 - 13153, so
        // 86846 is dealt first.
        const int32_t m = int32_t(std::floor(s * (n - i) / 2147483648.0));
        // The exchange reaches only position i and later ones, so numbers already dealt stay put
        // and none comes up twice.
        std::swap(list[size_t(i)], list[size_t(i + m)]);
    }
    *seed = int32_t(s);
    return Ints(list.begin(), list.begin() + k);
}

// String search marks every start of the pattern, overlapping ones included, as a comparison at
// each position would: small alphabets put many candidates in each block of sixteen, patterns of
// repeats in texts of repeats use up the comparison budget, and lengths around the block edges
// reach the tail.
TEST(Search, FindPatternMarksWhatComparisonsFind) {
    std::mt19937 gen(3);
    auto text = [&](int32_t n, int32_t letters) {
        std::string t(size_t(n), 'a');
        for (char& c : t) c = char('a' + gen() % uint32_t(letters));
        return t;
    };
    struct Case {
        std::string x, y;
    };
    std::vector<Case> cases = {{"a", std::string(40, 'a')},
                               {std::string(300, 'a'), std::string(5000, 'a')},
                               {std::string(299, 'a') + "b", std::string(5000, 'a') + "b"},
                               {"ab", "ab"},
                               {"abc", std::string(17, 'x') + "abc"}};
    for (int32_t n : {1, 15, 16, 17, 31, 33, 200, 3000})
        for (int32_t m : {1, 2, 3, 5, 16, 17})
            for (int32_t letters : {1, 2, 4}) {
                const std::string y = text(n, letters);
                // About half of the patterns that fit are cut from the text, so that they are sure
                // to occur. Testing m <= n first keeps n - m + 1 positive for the modulus.
                const std::string x = m <= n && gen() % 2 ? y.substr(gen() % (n - m + 1), m)
                                                          : text(m, letters);
                cases.push_back({x, y});
            }
    for (const Case& c : cases) {
        const TempMark mark;
        Array* z = find_pattern(make_literal_list(int64_t(c.x.size()), c.x.data()),
                                make_literal_list(int64_t(c.y.size()), c.y.data()));
        ASSERT_NE(z, nullptr);
        for (size_t p = 0; p < c.y.size(); ++p) {
            // Near the end compare sees only what is left of the text, and the length test rules
            // out a pattern that would run past it. Searching "aa" in "aaa" marks 1 1 0.
            const bool at = c.y.compare(p, c.x.size(), c.x) == 0 && p + c.x.size() <= c.y.size();
            ASSERT_EQ(atoms<uint8_t>(z)[p], at ? 1 : 0) << c.x.size() << " in " << c.y.size()
                                                        << " at " << p;
        }
        free_temps_to(mark.at);
    }
}

TEST(Deal, FewFromManyGivesTheNumbersOfTheWholeList) {
    const TempMark mark;
    // Two deals take few numbers from many and the third takes nearly all, so the same reference
    // covers both extremes.
    for (const auto& [k, n] : {std::pair{5, 100000}, std::pair{40, 1000}, std::pair{999, 1000}}) {
        // Each deal starts from a known seed, since the one before has moved it on.
        random_seed = 16807;
        int32_t expected_seed = 16807;
        const Ints expected = deal_reference(k, n, &expected_seed);
        Array* z = deal(test::integer_scalar(k), test::integer_scalar(n));
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(test::int_atoms(z), expected) << k << " from " << n;
        // The seed must end where k steps leave it; otherwise later random results would depend on
        // which method made the deal.
        EXPECT_EQ(random_seed, expected_seed);
    }
    random_seed = 16807;
    free_temps_to(mark.at);
}

}  // namespace
