// Allocation and release of blocks of mixed sizes, through the arena and through malloc.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstdlib>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/tempstack.h"

namespace {

// Times a hundred rounds of the same twelve counts in two ways: as integer lists in the
// interpreter's arena, given back together through a temp mark, and as malloc blocks freed one by
// one.
constexpr int64_t SIZES[] = {1, 3, 10, 40, 100, 1000, 5000, 1, 2, 17, 300, 70000};

void setup() { start_interpreter(); }

void BM_ArenaMixed(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    for (auto _ : state) {
        for (int round = 0; round < 100; ++round) {
            for (int64_t n : SIZES) benchmark::DoNotOptimize(alloc_array(T_INTEGER, n, 1, nullptr));
        }
        // A single call gives back all 1200 lists of the iteration, so release is timed along with
        // allocation.
        free_temps_to(mark);
    }
    state.SetItemsProcessed(state.iterations() * 100 * int64_t(std::size(SIZES)));
}
BENCHMARK(BM_ArenaMixed);

void BM_MallocMixed(benchmark::State& state) {
    void* held[100 * std::size(SIZES)];
    for (auto _ : state) {
        size_t k = 0;
        for (int round = 0; round < 100; ++round) {
            for (int64_t n : SIZES) {
                // block_bytes turns the atom count into a byte size, so both benchmarks work from
                // the same counts.
                held[k] = std::malloc(size_t(block_bytes(T_INTEGER, n, 1)));
                benchmark::DoNotOptimize(held[k++]);
            }
        }
        while (k) std::free(held[--k]);
    }
    state.SetItemsProcessed(state.iterations() * 100 * int64_t(std::size(SIZES)));
}
BENCHMARK(BM_MallocMixed);

}  // namespace
