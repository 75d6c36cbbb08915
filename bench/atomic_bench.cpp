// The atomic dyads on lists of a million atoms: + - * % ^ on integers (with and without integer
// overflow), floating numbers and mixed pairs, one atom against a list, and o. on floating numbers.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cmath>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/tempstack.h"
#include "verbs/arith.h"
#include "verbs/elementary.h"

namespace {

// Builds operands from a seeded generator, then times one dyad over them per benchmark. The shared
// lists come from arguments(), which makes them on its first call and hands out the same pointers
// afterwards; scalars are made in the benchmark's own call to run. Either way the operands exist
// before run takes its temp mark, so freeing back to that mark drops the results and leaves the
// operands. The helpers that allocate call setup first, because the arena has to be open.
constexpr int32_t N = 1000000;

void setup() { start_interpreter(); }

// Integers in [-limit, limit); a small limit keeps sums and products in 32 bits.
Array* integers(int32_t limit, uint32_t seed, int32_t n = N) {
    setup();
    Array* a = alloc_array(T_INTEGER, n, 1, nullptr);
    uint32_t s = seed;
    for (int32_t i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        // The arithmetic is 64-bit because 2 * limit can pass the int32 range: a limit of
        // 2000000000 gives 4000000000. With limit 30000 and seed 1, s is 1103527590, the remainder
        // by 60000 is 7590, and the atom is -22410.
        atoms<int32_t>(a)[i] = int32_t(int64_t(s) % (2 * int64_t(limit)) - limit);
    }
    return a;
}

// The top 24 bits of s divided by 2^24 give a fraction from 0 up to but not including 1, which is
// stretched over low to high. A value of 8388608 for s >> 8 is one half and lands midway.
Array* floats(double low, double high, uint32_t seed, int32_t n = N) {
    setup();
    Array* a = alloc_array(T_FLOATING, n, 1, nullptr);
    uint32_t s = seed;
    for (int32_t i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        atoms<double>(a)[i] = low + (high - low) * double(s >> 8) / double(1u << 24);
    }
    return a;
}

Array* integer_scalar(int32_t v) {
    setup();
    // One atom with rank 0, so no shape is passed; the lists above have rank 1.
    Array* a = alloc_array(T_INTEGER, 1, 0, nullptr);
    atoms<int32_t>(a)[0] = v;
    return a;
}

Array* float_scalar(double v) {
    setup();
    Array* a = alloc_array(T_FLOATING, 1, 0, nullptr);
    atoms<double>(a)[0] = v;
    return a;
}

using Dyad = Array* (*)(Array*, Array*, Array*);

// x and y must be made before the call: anything above the mark is given back after the first
// iteration, while later iterations still read the operands.
void run(benchmark::State& state, Dyad f, Array* x, Array* y) {
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(x, y, nullptr));
        free_temps_to(mark);
    }
    // An error number left by f would otherwise carry over into the next benchmark.
    error_number = 0;
    // The longer operand sets the item count, so an atom against a list counts a million items,
    // not one.
    state.SetItemsProcessed(state.iterations() * (x->atom_count > y->atom_count ? x->atom_count
                                                                                 : y->atom_count));
}

// Each argument pair is made once, kept below every mark the loops take.
struct Arguments {
    Array *small_a, *small_b, *large_a, *large_b, *float_a, *float_b, *positive, *exponents;
    Array *angles, *unit;
};

// The benchmark library may call a benchmark function several times while it settles the iteration
// count; the static flag keeps those calls from building the ten lists again.
const Arguments& arguments() {
    static Arguments a;
    static bool made = false;
    if (!made) {
        setup();
        // Each list has its own seed, so the two sides of a pair differ. The power bases lie in
        // 0.01 to 100 and the exponents in -5 to 5, which keeps results real and between about
        // 1e-10 and 1e10. The last list stays within -1 to 1, where arcsine is real.
        a = {integers(30000, 1),   integers(30000, 2),   integers(2000000000, 3),
             integers(2000000000, 4), floats(-1e3, 1e3, 5), floats(-1e3, 1e3, 6),
             floats(0.01, 100, 7), floats(-5, 5, 8),     floats(-10, 10, 9),
             floats(-1, 1, 10)};
        made = true;
    }
    return a;
}

void BM_PlusIntegers(benchmark::State& s) {
    run(s, plus, arguments().small_a, arguments().small_b);
}
void BM_PlusIntegersOverflow(benchmark::State& s) {
    // Sums here can approach 4e9 in size, past the int32 limit of 2147483647; those of the small
    // lists stay within 60000.
    run(s, plus, arguments().large_a, arguments().large_b);
}
void BM_PlusFloats(benchmark::State& s) { run(s, plus, arguments().float_a, arguments().float_b); }
void BM_PlusMixed(benchmark::State& s) { run(s, plus, arguments().small_a, arguments().float_b); }
void BM_PlusScalarIntegers(benchmark::State& s) {
    run(s, plus, integer_scalar(7), arguments().small_b);
}
void BM_MinusIntegers(benchmark::State& s) {
    run(s, minus, arguments().small_a, arguments().small_b);
}
void BM_MinusIntegersOverflow(benchmark::State& s) {
    run(s, minus, arguments().large_a, arguments().large_b);
}
void BM_MinusFloats(benchmark::State& s) {
    run(s, minus, arguments().float_a, arguments().float_b);
}
void BM_MinusMixed(benchmark::State& s) { run(s, minus, arguments().float_a, arguments().small_b); }
void BM_TimesIntegers(benchmark::State& s) {
    // Products by 3 stay within 90000 in size.
    run(s, times, arguments().small_a, integer_scalar(3));
}
void BM_TimesIntegersOverflow(benchmark::State& s) {
    run(s, times, arguments().small_a, arguments().small_b);
}
void BM_TimesFloats(benchmark::State& s) {
    run(s, times, arguments().float_a, arguments().float_b);
}
void BM_TimesMixed(benchmark::State& s) { run(s, times, arguments().small_a, arguments().float_b); }
void BM_DivideIntegers(benchmark::State& s) {
    run(s, divide, arguments().small_a, arguments().small_b);
}
void BM_DivideFloats(benchmark::State& s) {
    run(s, divide, arguments().float_a, arguments().float_b);
}
void BM_DivideMixed(benchmark::State& s) {
    run(s, divide, arguments().float_a, arguments().small_b);
}
void BM_PowerIntegers(benchmark::State& s) {
    // Exponents run from -30 to 29, so the largest result is 2^29 = 536870912, while negative
    // exponents give fractions.
    run(s, power, integer_scalar(2), integers(30, 11));
}
void BM_PowerFloats(benchmark::State& s) {
    run(s, power, arguments().positive, arguments().exponents);
}
void BM_PowerMixed(benchmark::State& s) { run(s, power, arguments().positive, integer_scalar(3)); }
// The left argument of circle picks the function: 1 for sine, and below 7 for tanh and -1 for
// arcsine.
void BM_Sine(benchmark::State& s) { run(s, circle, integer_scalar(1), arguments().angles); }
void BM_Tanh(benchmark::State& s) { run(s, circle, integer_scalar(7), arguments().angles); }
void BM_Arcsine(benchmark::State& s) { run(s, circle, integer_scalar(-1), arguments().unit); }
void BM_ResidueIntegers(benchmark::State& s) {
    run(s, residue, integer_scalar(7), arguments().small_b);
}
void BM_ResidueFloats(benchmark::State& s) {
    run(s, residue, float_scalar(2.5), arguments().float_b);
}

}  // namespace

BENCHMARK(BM_PlusIntegers);
BENCHMARK(BM_PlusIntegersOverflow);
BENCHMARK(BM_PlusFloats);
BENCHMARK(BM_PlusMixed);
BENCHMARK(BM_PlusScalarIntegers);
BENCHMARK(BM_MinusIntegers);
BENCHMARK(BM_MinusIntegersOverflow);
BENCHMARK(BM_MinusFloats);
BENCHMARK(BM_MinusMixed);
BENCHMARK(BM_TimesIntegers);
BENCHMARK(BM_TimesIntegersOverflow);
BENCHMARK(BM_TimesFloats);
BENCHMARK(BM_TimesMixed);
BENCHMARK(BM_DivideIntegers);
BENCHMARK(BM_DivideFloats);
BENCHMARK(BM_DivideMixed);
BENCHMARK(BM_PowerIntegers);
BENCHMARK(BM_PowerFloats);
BENCHMARK(BM_PowerMixed);
BENCHMARK(BM_Sine);
BENCHMARK(BM_Tanh);
BENCHMARK(BM_Arcsine);
BENCHMARK(BM_ResidueIntegers);
BENCHMARK(BM_ResidueFloats);
