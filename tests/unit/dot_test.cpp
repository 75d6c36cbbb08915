// The blocked matrix product against the plain loop of the sum of products: every element must
// come out bit for bit the same, across block edges, for zero, infinite and NaN weights, and for
// integer and boolean tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/tempstack.h"
#include "operators/dot.h"
#include "verbs/complex.h"

namespace {

// The sizes of one product: an m by k table times a k by p table gives m by p.
struct Tables {
    int32_t m, k, p;
};

// Fills a table from a linear congruential generator, so a seed gives the same table on each run
// and a mismatch can be reproduced. The unsigned arithmetic wraps by definition.
Array* table(uint32_t type, int32_t rows, int32_t columns, uint32_t seed) {
    const int32_t shape[2] = {rows, columns};
    Array* a = alloc_array(type, int64_t(rows) * columns, 2, shape);
    uint32_t s = seed;
    for (int64_t i = 0; i < a->atom_count; ++i) {
        s = s * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after very short periods; bit 0 merely
        // alternates. Dropping eight bits keeps the boolean tables irregular and leaves r with 24
        // bits, so integers run from -2^23 to 2^23 - 1.
        const uint32_t r = s >> 8;
        if (type == T_BOOLEAN) atoms<uint8_t>(a)[i] = r & 1;
        if (type == T_INTEGER) atoms<int32_t>(a)[i] = int32_t(r) - (1 << 23);
        if (type == T_FLOATING) {
            // Mostly ordinary values, with zeros, infinities and NaNs among them.
            const uint32_t kind = r % 97;
            // Dividing by 7 makes most values inexact, so sums added in a different order would
            // round differently and show up in the comparison.
            atoms<double>(a)[i] = kind == 0   ? 0.0
                                  : kind == 1 ? HUGE_VAL
                                  : kind == 2 ? -HUGE_VAL
                                  : kind == 3 ? NAN
                                              : (double(r % 100003) - 50001) / 7.0;
        }
    }
    return a;
}

// The reference adds strictly by rising j, starting from 0, and the blocked product has to keep
// that order for each element. Tables are stored row by row, so the column of y is walked in steps
// of p.
double plain_sum(const double* x, const double* y, int32_t i, int32_t c, const Tables& t) {
    double s = 0;
    for (int32_t j = 0; j < t.k; ++j) s += real_product(x[i * t.k + j], y[j * t.p + c]);
    return s;
}

TEST(MatrixProduct, FloatingSumsAreThePlainLoopsBitForBit) {
    const TempMark mark;
    // 129, 257 and 513 are one past a power of two, which leaves a last block of a single row or
    // column for power-of-two block sizes below them.
    for (const Tables t : {Tables{3, 300, 300}, Tables{7, 129, 257}, Tables{1, 1, 1},
                           Tables{40, 256, 513}}) {
        Array* x = table(T_FLOATING, t.m, t.k, 7u + uint32_t(t.k));
        Array* y = table(T_FLOATING, t.k, t.p, 11u + uint32_t(t.p));
        Array* z = matrix_product(x, y);
        ASSERT_NE(z, nullptr);
        ASSERT_EQ(z->type, T_FLOATING);
        int mismatches = 0;
        for (int32_t i = 0; i < t.m; ++i)
            for (int32_t c = 0; c < t.p; ++c) {
                const double want = plain_sum(atoms<double>(x), atoms<double>(y), i, c, t);
                const double got = atoms<double>(z)[int64_t(i) * t.p + c];
                // Comparing bytes tells -0.0 from 0.0, which == would not. Two NaNs count as equal
                // whatever their bits.
                mismatches += std::memcmp(&want, &got, 8) != 0 && !(std::isnan(want) && std::isnan(got));
            }
        EXPECT_EQ(mismatches, 0) << t.m << " by " << t.k << " by " << t.p;
    }
    free_temps_to(mark.at);
}

TEST(MatrixProduct, IntegerAndBooleanSumsAreExactAcrossBlocks) {
    const TempMark mark;
    const Tables t{5, 300, 260};
    Array* xi = table(T_INTEGER, t.m, t.k, 3);
    Array* yi = table(T_INTEGER, t.k, t.p, 5);
    Array* zi = matrix_product(xi, yi);
    ASSERT_NE(zi, nullptr);
    ASSERT_EQ(zi->type, T_FLOATING);   // the sums pass 32 bits
    Array* xb = table(T_BOOLEAN, t.m, t.k, 17);
    Array* yb = table(T_BOOLEAN, t.k, t.p, 19);
    Array* zb = matrix_product(xb, yb);
    ASSERT_NE(zb, nullptr);
    ASSERT_EQ(zb->type, T_INTEGER);
    for (int32_t i = 0; i < t.m; ++i)
        for (int32_t c = 0; c < t.p; ++c) {
            double s = 0;
            int32_t n = 0;
            for (int32_t j = 0; j < t.k; ++j) {
                // Each factor has at most 24 bits, so a product stays within 2^46 and is exact in
                // a double.
                s += double(atoms<int32_t>(xi)[i * t.k + j]) * double(atoms<int32_t>(yi)[j * t.p + c]);
                // The product of two booleans is their AND, so n counts matches and cannot exceed
                // k, 300 here.
                n += atoms<uint8_t>(xb)[i * t.k + j] & atoms<uint8_t>(yb)[j * t.p + c];
            }
            ASSERT_EQ(atoms<double>(zi)[i * t.p + c], s) << i << " " << c;
            ASSERT_EQ(atoms<int32_t>(zb)[i * t.p + c], n) << i << " " << c;
        }
    free_temps_to(mark.at);
}

}  // namespace
