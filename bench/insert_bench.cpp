// Insert, the scans and key: +/ and +/\ over long integer and floating lists, +/"1 over the rows
// of a table, and key over many items.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "core/arena.h"
#include "core/arrays.h"
#include "core/cells.h"
#include "core/edition.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "operators/affixes.h"
#include "operators/insert.h"

namespace {

// Times verbs derived from +/ on long lists, on the rows of a table and on keyed groups. A
// benchmark takes an outer mark, builds its verb and data, and then the loop takes a second mark
// above them. Each round frees to the second mark, which drops the result alone; the outer mark
// releases the verb and data at the end. Marks must therefore be taken in that order.
void setup() { start_interpreter(); }

Array* list_of(uint32_t type, int64_t n) {
    Array* a = alloc_array(type, n, 1, nullptr);
    for (int64_t i = 0; i < n; ++i) {
        // A cycle of 1000 atoms runs from -500 to 499 and sums to -500, so ten million atoms total
        // -5000000 and the running sums stay well inside 32 bits.
        if (type == T_INTEGER) atoms<int32_t>(a)[i] = int32_t(i % 1000) - 500;
        // Steps of a quarter from -125 to 124.75 are exact in binary, and so are their sums at
        // these lengths.
        if (type == T_FLOATING) atoms<double>(a)[i] = double(i % 1000) * 0.25 - 125;
    }
    return a;
}

Array* plus_insert() { return make_insert(primitive_by_id('+'), nullptr); }

// Verb and argument have to be complete before base is taken, or the first release would take them
// away from the second round.
void run_monad(benchmark::State& state, Array* verb, Array* y) {
    const int32_t base = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(call_monad(y, verb));
        free_temps_to(base);
    }
    state.SetItemsProcessed(state.iterations() * y->atom_count);
}

void BM_SumIntegers(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    run_monad(state, plus_insert(), list_of(T_INTEGER, 10000000));
    free_temps_to(mark);
}
BENCHMARK(BM_SumIntegers)->Unit(benchmark::kMillisecond);

void BM_SumFloats(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    run_monad(state, plus_insert(), list_of(T_FLOATING, 10000000));
    free_temps_to(mark);
}
BENCHMARK(BM_SumFloats)->Unit(benchmark::kMillisecond);

void BM_RunningSumIntegers(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    // The prefix of +/ gives a result as long as its argument, so filling ten million atoms is
    // part of the time, unlike the plain sum.
    run_monad(state, make_prefix(plus_insert(), nullptr), list_of(T_INTEGER, 10000000));
    free_temps_to(mark);
}
BENCHMARK(BM_RunningSumIntegers)->Unit(benchmark::kMillisecond);

void BM_RunningSumFloats(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    run_monad(state, make_prefix(plus_insert(), nullptr), list_of(T_FLOATING, 10000000));
    free_temps_to(mark);
}
BENCHMARK(BM_RunningSumFloats)->Unit(benchmark::kMillisecond);

void BM_RowSums(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    const int32_t shape[2] = {1000, 1000};
    Array* y = alloc_array(T_INTEGER, 1000000, 2, shape);
    // 977 does not divide the row length, so rows differ: row 1 starts at 1000 % 977 = 23. A row
    // sum stays below 976000.
    for (int32_t i = 0; i < y->atom_count; ++i) atoms<int32_t>(y)[i] = i % 977;
    // Rank 1 applies the sum to each row, which gives 1000 sums of 1000 atoms.
    Array* verb = rank_conjunction(plus_insert(), make_integer_scalar(1), nullptr);
    run_monad(state, verb, y);
    free_temps_to(mark);
}
BENCHMARK(BM_RowSums)->Unit(benchmark::kMillisecond);

// x +//. y with 1000 keys among 10^6 items.
void BM_KeySums(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    const int64_t n = 1000000;
    Array* x = alloc_array(T_INTEGER, n, 1, nullptr);
    // 7919 shares no factor with 1000, so any 1000 items in a row meet each key once, in scattered
    // order: 0, 919, 838. The product needs 64 bits, as it reaches about 7.9e9. Items with one key
    // have equal y atoms: key 919 gathers 1000 atoms of -499, for a sum of -499000.
    for (int64_t i = 0; i < n; ++i) atoms<int32_t>(x)[i] = int32_t((i * 7919) % 1000);
    Array* y = list_of(T_INTEGER, n);
    Array* verb = make_oblique(plus_insert(), nullptr);
    const int32_t base = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(call_dyad(x, y, verb));
        free_temps_to(base);
    }
    state.SetItemsProcessed(state.iterations() * n);
    free_temps_to(mark);
}
BENCHMARK(BM_KeySums)->Unit(benchmark::kMillisecond);

}  // namespace
