// Explicit definitions and scripts: the cost of running lines (a local table, $. before every
// line, a parse of a copied token list) rather than of the verbs the lines apply.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <string>

#include "core/arena.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/parser.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "system/scripts.h"

namespace {

void setup() { start_interpreter(); }

// A loop of four lines per round through a label, 100 rounds per call.
void BM_ExplicitLoop(benchmark::State& state) {
    setup();
    define("bench_loop =: ('n =. 0';'top) n =. n + 1';'$. =. > (n < y.) { 3 ; top';'n') : ''");
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_sentence("bench_loop 100"));
        free_temps_to(mark);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ExplicitLoop);

// A named recursion 100 deep: one local table and frame per level.
void BM_ExplicitRecursion(benchmark::State& state) {
    setup();
    define("bench_sum =: ('$. =. 1 + y. = 0';'y. + bench_sum y. - 1';'0') : ''");
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_sentence("bench_sum 100"));
        free_temps_to(mark);
    }
    state.SetItemsProcessed(state.iterations() * 101);
}
BENCHMARK(BM_ExplicitRecursion);

// A script text of 200 short lines, run without display.
void BM_ScriptText(benchmark::State& state) {
    setup();
    std::string text;
    for (int i = 0; i < 200; ++i) text += "bench_s =: 1 + 2\n";
    Array* script = make_literal_list(int64_t(text.size()), text.data());
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_script_text(nullptr, script, false));
        free_temps_to(mark);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ScriptText);

}  // namespace
