// Power and amend: u^:n over a million steps of a scalar verb, and amend of a million atoms into
// a list of ten million, whose cost must follow the atoms written.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "core/arrays.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "operators/power.h"

namespace {

constexpr uint8_t ID_INCREMENT = 133;   // >:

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

}  // namespace
