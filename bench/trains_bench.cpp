// Trains and compositions: a fork over a large list, and forks and compositions applied cell by
// cell, where the cost is the train's own calls rather than the verbs'.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstring>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/parser.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"

namespace {

void setup() { start_interpreter(); }

void define(const char* name, Array* value) {
    const int32_t mark = temp_position();
    (void)assign_name(make_name_word(int64_t(std::strlen(name)), name), value, global_table);
    free_temps_to(mark);
}

Array* float_list(int64_t n) {
    Array* a = alloc_array(T_FLOATING, n, 1, nullptr);
    for (int64_t i = 0; i < n; ++i) atoms<double>(a)[i] = double(i % 1000) * 0.5;
    return a;
}

Array* integer_list(int64_t n) {
    Array* a = alloc_array(T_INTEGER, n, 1, nullptr);
    for (int64_t i = 0; i < n; ++i) atoms<int32_t>(a)[i] = int32_t(i % 1000);
    return a;
}

// Runs a sentence over the name bench_y, which holds n atoms made by make.
void run_sentence(benchmark::State& state, const char* text, Array* (*make)(int64_t)) {
    setup();
    const int64_t n = state.range(0);
    define("bench_y", make(n));
    Array* line = make_literal_from_cstring(text);
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_sentence(tokenize(line)));
        if (error_number) {
            state.SkipWithError("the sentence failed");
            error_number = 0;
            break;
        }
        free_temps_to(mark);
    }
    free_temps_to(mark);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ForkMeanOfFloats(benchmark::State& state) {
    run_sentence(state, "(+/ % #) bench_y", &float_list);
}
BENCHMARK(BM_ForkMeanOfFloats)->Arg(1000000);

void BM_ForkOnEachAtom(benchmark::State& state) {
    run_sentence(state, "(+ - *)\"0 bench_y", &integer_list);
}
BENCHMARK(BM_ForkOnEachAtom)->Arg(100000);

void BM_AtopOnEachAtom(benchmark::State& state) {
    run_sentence(state, "-@*\"0 bench_y", &integer_list);
}
BENCHMARK(BM_AtopOnEachAtom)->Arg(100000);

void BM_HookOfWholeList(benchmark::State& state) {
    run_sentence(state, "(+ -) bench_y", &float_list);
}
BENCHMARK(BM_HookOfWholeList)->Arg(1000000);

}  // namespace
