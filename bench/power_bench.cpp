// Power and amend: u^:n over a million steps of a scalar verb, and amend of a million atoms into
// a list of ten million, whose cost must follow the atoms written.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "core/arrays.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "operators/amend.h"
#include "operators/power.h"

namespace {

void BM_PowerScalarMillionSteps(benchmark::State& state) {
    start_interpreter();
    const int32_t mark = temp_position();
    Array* verb = make_power(primitive_by_id(ID_INCREMENT), make_integer_scalar(1000000));
    Array* y = make_integer_scalar(0);
    const int32_t base = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(call_monad(y, verb));
        free_temps_to(base);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    free_temps_to(mark);
}
BENCHMARK(BM_PowerScalarMillionSteps)->Unit(benchmark::kMillisecond);

// Atoms (a hundred thousand, a million) into a run of positions of a list of ten million: in
// place, as a sentence's own result is amended, in time that follows the atoms written; and into
// a copy, as a name's value is.
void run_amend(benchmark::State& state, bool owned) {
    start_interpreter();
    const int32_t mark = temp_position();
    const int64_t written = state.range(0);
    Array* y = make_progression(10000000, 0, 1);
    Array* x = make_progression(written, 7, 0);
    Array* verb = make_amend(make_progression(written, 4500000, 1));
    const int32_t base = temp_position();
    for (auto _ : state) {
        if (owned) amend_owned_argument = y;
        benchmark::DoNotOptimize(call_dyad(x, y, verb));
        free_temps_to(base);
    }
    state.SetItemsProcessed(state.iterations() * written);
    free_temps_to(mark);
}

void BM_AmendInPlace(benchmark::State& state) { run_amend(state, true); }
BENCHMARK(BM_AmendInPlace)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AmendIntoCopy(benchmark::State& state) { run_amend(state, false); }
BENCHMARK(BM_AmendIntoCopy)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
