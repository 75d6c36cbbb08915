// Whole sentences where the interpreter's own costs dominate: an explicit loop, boxing and opening
// many small values, integer tables, folds, string search and sorting. Each benchmark runs one
// sentence through word formation and the parser, as a line typed at the prompt is run; the data
// are made once by sentences and kept under names.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "core/arrays.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/parser.h"
#include "core/tempstack.h"
#include "core/words.h"

namespace {

void time_sentence(benchmark::State& state, const char* sentence, int64_t items) {
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_sentence(sentence));
        free_temps_to(mark);
    }
    if (error_number) state.SkipWithError("the sentence failed");
    state.SetItemsProcessed(state.iterations() * items);
}

// Three lines per round through a label: a sum, a count and the jump back.
void BM_SentenceLoop(benchmark::State& state) {
    define("sb_loop =: ('s =. 0';'i =. 0';'top) s =. s + i';'i =. i + 1';"
           "'$. =. > (i < y.) { 5 ; top';'s') : ''");
    time_sentence(state, "sb_loop 100000", 100000);
}
BENCHMARK(BM_SentenceLoop)->Unit(benchmark::kMillisecond);

void BM_BoxEachAndOpen(benchmark::State& state) {
    define("sb_i =: i. 100000");
    time_sentence(state, "> <\"0 sb_i", 100000);
}
BENCHMARK(BM_BoxEachAndOpen)->Unit(benchmark::kMillisecond);

void BM_IntegerAdditionTable(benchmark::State& state) {
    define("sb_k =: i. 1000");
    time_sentence(state, "sb_k +/ sb_k", 1000000);
}
BENCHMARK(BM_IntegerAdditionTable)->Unit(benchmark::kMillisecond);

void BM_IntegerTimesTable(benchmark::State& state) {
    define("sb_k =: i. 1000");
    time_sentence(state, "sb_k */ sb_k", 1000000);
}
BENCHMARK(BM_IntegerTimesTable)->Unit(benchmark::kMillisecond);

void BM_IntegerListSum(benchmark::State& state) {
    define("sb_n =: i. 10000000");
    time_sentence(state, "+/ sb_n", 10000000);
}
BENCHMARK(BM_IntegerListSum)->Unit(benchmark::kMillisecond);

void BM_IntegerRunningSum(benchmark::State& state) {
    define("sb_m =: i. 1000000");
    time_sentence(state, "+/\\ sb_m", 1000000);
}
BENCHMARK(BM_IntegerRunningSum)->Unit(benchmark::kMillisecond);

void BM_IntegerPlusLists(benchmark::State& state) {
    define("sb_m =: i. 1000000");
    time_sentence(state, "sb_m + sb_m", 1000000);
}
BENCHMARK(BM_IntegerPlusLists)->Unit(benchmark::kMillisecond);

void BM_IntegerMinusScalar(benchmark::State& state) {
    define("sb_m =: i. 1000000");
    time_sentence(state, "sb_m - 7", 1000000);
}
BENCHMARK(BM_IntegerMinusScalar)->Unit(benchmark::kMillisecond);

void BM_IntegerTimesLists(benchmark::State& state) {
    define("sb_m =: i. 1000000");
    time_sentence(state, "sb_m * sb_m", 1000000);
}
BENCHMARK(BM_IntegerTimesLists)->Unit(benchmark::kMillisecond);

// A million characters of words with "ipsum" among them.
void BM_StringSearchCount(benchmark::State& state) {
    define("sb_text =: 1000000 $ 'lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
           "eiusmod tempor incididunt ut labore et dolore magna aliqua '");
    time_sentence(state, "+/ 'ipsum' E. sb_text", 1000000);
}
BENCHMARK(BM_StringSearchCount)->Unit(benchmark::kMillisecond);

void BM_SortIntegers(benchmark::State& state) {
    define("sb_r =: ? 1000000 $ 1000000000");
    time_sentence(state, "/:~ sb_r", 1000000);
}
BENCHMARK(BM_SortIntegers)->Unit(benchmark::kMillisecond);

void BM_SortIntegersDown(benchmark::State& state) {
    define("sb_r =: ? 1000000 $ 1000000000");
    time_sentence(state, "\\:~ sb_r", 1000000);
}
BENCHMARK(BM_SortIntegersDown)->Unit(benchmark::kMillisecond);

void BM_SortFloats(benchmark::State& state) {
    define("sb_f =: 0.001 * ? 1000000 $ 1000000000");
    time_sentence(state, "/:~ sb_f", 1000000);
}
BENCHMARK(BM_SortFloats)->Unit(benchmark::kMillisecond);

}  // namespace
