// The structural verbs on large integer and floating arguments: reshape, append, take and drop,
// from with a million indices, copy, reverse and the transpose of a 1000 by 1000 table.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "core/arena.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "verbs/from.h"
#include "verbs/reverse.h"
#include "verbs/shape.h"
#include "verbs/take.h"

namespace {

// Times the structural verbs on integer arguments when the benchmark's argument is 0 and on
// floating ones when it is 1. Each benchmark builds its arrays once, then run calls the verb
// repeatedly and frees each result down to a mark above those arrays, which the benchmark releases
// at the end. The item counts given to run are worked out by hand from the shapes, so a changed
// shape needs a changed count.
void setup() { start_interpreter(); }

// Writes in place and returns the same array, so that it can wrap an allocation. Atoms of types
// other than integer and floating are left unwritten.
Array* filled(Array* a) {
    for (int32_t i = 0; i < a->atom_count; ++i) {
        if (a->type == T_INTEGER) atoms<int32_t>(a)[i] = i * 7919 - 500000;
        if (a->type == T_FLOATING) atoms<double>(a)[i] = (i - 5000) * 1.0371;
    }
    return a;
}

Array* table_of(uint32_t type, int32_t rows, int32_t columns) {
    const int32_t shape[2] = {rows, columns};
    return filled(alloc_array(type, int64_t(rows) * columns, 2, shape));
}

Array* list_of(uint32_t type, int32_t n) { return filled(alloc_array(type, n, 1, nullptr)); }

// Pseudo-random indices into n items, negative ones among them.
Array* indices_of(int32_t count, int32_t n) {
    Array* a = alloc_array(T_INTEGER, count, 1, nullptr);
    uint32_t s = 12345;
    for (int32_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
        s = s * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after short periods, so they are shifted out.
        // The remainder lies in 0 to 2n-1 and the subtraction moves it to -n to n-1: for n = 1000,
        // 0 gives -1000 and 1999 gives 999. Doubling n must not overflow, so n stays below 2^30.
        atoms<int32_t>(a)[i] = int32_t((s >> 8) % uint32_t(2 * n)) - n;
    }
    return a;
}

template <class F>
void run(benchmark::State& state, int64_t atoms_moved, F&& f) {
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f());
        free_temps_to(mark);
    }
    state.SetItemsProcessed(state.iterations() * atoms_moved);
}

uint32_t type_of(const benchmark::State& state) {
    return state.range(0) ? T_FLOATING : T_INTEGER;
}

void BM_Reshape(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = list_of(type_of(state), 1000);
    // The result needs a million atoms and y has 1000, so the list is repeated once for each row.
    Array* shape = make_integer_pair(1000, 1000);
    run(state, 1000000, [&] { return reshape_to_shape(shape, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_Reshape)->Arg(0)->Arg(1);

void BM_AppendTables(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* x = table_of(type_of(state), 500, 1000);
    Array* y = table_of(type_of(state), 500, 1000);
    run(state, 1000000, [&] { return append(x, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_AppendTables)->Arg(0)->Arg(1);

void BM_AppendPadded(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* x = table_of(type_of(state), 1000, 1000);
    Array* y = list_of(type_of(state), 500);
    // The list of 500 becomes one more row, padded to 1000 columns, so the result has 1001 × 1000
    // atoms.
    run(state, 1001000, [&] { return append(x, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_AppendPadded)->Arg(0)->Arg(1);

void BM_TakeOvertake(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = table_of(type_of(state), 1000, 1000);
    // The negative count takes rows from the end, so 100 rows of fill come before the 1000 real
    // ones, each cut to 900 columns. Of the 990000 atoms, 90000 are fill.
    Array* counts = make_integer_pair(-1100, 900);
    run(state, 990000, [&] { return take(counts, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_TakeOvertake)->Arg(0)->Arg(1);

void BM_DropColumns(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = table_of(type_of(state), 1000, 1000);
    // Drops the first row and the last ten columns, leaving 999 rows of 990 atoms that are not
    // adjacent in y.
    Array* counts = make_integer_pair(1, -10);
    run(state, 999 * 990, [&] { return drop(counts, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_DropColumns)->Arg(0)->Arg(1);

void BM_FromMillionIndices(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = list_of(type_of(state), 100000);
    Array* i = indices_of(1000000, 100000);
    run(state, 1000000, [&] { return from(i, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_FromMillionIndices)->Arg(0)->Arg(1);

void BM_FromRows(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = table_of(type_of(state), 1000, 1000);
    // Each index selects a whole row, so 1000 indices move a million atoms.
    Array* i = indices_of(1000, 1000);
    run(state, 1000000, [&] { return from(i, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_FromRows)->Arg(0)->Arg(1);

void BM_CopyBooleanCounts(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = list_of(type_of(state), 1000000);
    Array* counts = alloc_array(T_BOOLEAN, 1000000, 1, nullptr);
    // The counts run 0, 1, 1, 0, 1, 1, so 666666 items are kept; the rate still counts the million
    // examined.
    for (int32_t k = 0; k < 1000000; ++k) atoms<uint8_t>(counts)[k] = uint8_t(k % 3 != 0);
    run(state, 1000000, [&] { return copy_items(counts, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_CopyBooleanCounts)->Arg(0)->Arg(1);

void BM_Reverse(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = list_of(type_of(state), 1000000);
    run(state, 1000000, [&] { return reverse(y); });
    free_temps_to(mark);
}
BENCHMARK(BM_Reverse)->Arg(0)->Arg(1);

void BM_TransposeTable(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = table_of(type_of(state), 1000, 1000);
    run(state, 1000000, [&] { return transpose(y); });
    free_temps_to(mark);
}
BENCHMARK(BM_TransposeTable)->Arg(0)->Arg(1);

void BM_TransposeRank3(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    // The product of the axes must equal the atom count passed to the allocation: 100 × 100 × 100
    // is 1000000.
    const int32_t shape[3] = {100, 100, 100};
    Array* y = filled(alloc_array(type_of(state), 1000000, 3, shape));
    run(state, 1000000, [&] { return transpose(y); });
    free_temps_to(mark);
}
BENCHMARK(BM_TransposeRank3)->Arg(0)->Arg(1);

}  // namespace
