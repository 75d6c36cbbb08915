// Tacit translation: a verb translated by m : 20 against the explicit verb of the same text, each
// applied to the 10^6 cells of a list (rank 0), so that the cost per cell shows: a fork of
// primitives against a run of one line in a fresh local table.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "core/make.h"
#include "core/parser.h"
#include "core/tempstack.h"
#include "core/words.h"

namespace {

constexpr int64_t CELLS = 1000000;

void apply_to_cells(benchmark::State& state, const char* definition) {
    start_interpreter();
    define("bench_cells =: i. 1000000");
    define(definition);
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_sentence("bench_verb\"0 bench_cells"));
        free_temps_to(mark);
    }
    state.SetItemsProcessed(state.iterations() * CELLS);
}

void BM_TranslatedVerbOnCells(benchmark::State& state) {
    apply_to_cells(state, "bench_verb =: '*: 1 + y. * 2' : 20");
}
BENCHMARK(BM_TranslatedVerbOnCells)->Unit(benchmark::kMillisecond);

void BM_ExplicitVerbOnCells(benchmark::State& state) {
    apply_to_cells(state, "bench_verb =: '*: 1 + y. * 2' : ''");
}
BENCHMARK(BM_ExplicitVerbOnCells)->Unit(benchmark::kMillisecond);

}  // namespace
