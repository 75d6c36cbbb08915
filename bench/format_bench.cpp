// The default format of large nouns: integer and floating tables, and a grid of boxes.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "core/arena.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/tempstack.h"
#include "display/format.h"

namespace {

// Times format_noun on two tables of 100000 numbers and on a grid of 1000 boxed tables. The outer
// mark in each benchmark covers the noun, and the one in format_loop covers the formatted results.
void setup() { start_interpreter(); }

Array* table_of(uint32_t type, int32_t rows, int32_t columns) {
    const int32_t shape[2] = {rows, columns};
    Array* a = alloc_array(type, int64_t(rows) * columns, 2, shape);
    for (int32_t i = 0; i < a->atom_count; ++i) {
        // The first 64 atoms are negative and the rest positive, so widths vary. The product is
        // 32-bit: 100000 atoms reach about 792 million, but a table beyond some 271000 atoms would
        // overflow.
        if (type == T_INTEGER) atoms<int32_t>(a)[i] = i * 7919 - 500000;
        if (type == T_FLOATING) atoms<double>(a)[i] = (i - 5000) * 1.0371;
    }
    return a;
}

// y must be made before the call, as it is read again after each release. For the grid the item
// count is the 1000 boxes, not the atoms inside them.
void format_loop(benchmark::State& state, Array* y) {
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_noun(y));
        free_temps_to(mark);
    }
    state.SetItemsProcessed(state.iterations() * y->atom_count);
}

void BM_FormatIntegers(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    format_loop(state, table_of(T_INTEGER, 1000, 100));
    free_temps_to(mark);
}
BENCHMARK(BM_FormatIntegers);

void BM_FormatFloats(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    format_loop(state, table_of(T_FLOATING, 1000, 100));
    free_temps_to(mark);
}
BENCHMARK(BM_FormatFloats);

void BM_FormatBoxGrid(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    const int32_t shape[2] = {100, 10};
    Array* y = alloc_array(T_BOXED, 1000, 2, shape);
    // Box shapes repeat every 15 items: item 7 holds 2 rows by 3 columns, item 14 holds 3 by 5.
    for (int32_t i = 0; i < 1000; ++i) set_box_item(y, i, table_of(T_INTEGER, 1 + i % 3, 1 + i % 5));
    format_loop(state, y);
    free_temps_to(mark);
}
BENCHMARK(BM_FormatBoxGrid);

}  // namespace
