// The matrix verbs: +/ . * on floating and integer tables, %. of a 300 by 300 table and the
// determinant -/ . * of a 100 by 100 one; beside them a plain blocked triple loop over raw
// doubles (the yardstick for the 1000 by 1000 product: same flags, same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_support.h"

#include "core/arrays.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/tempstack.h"
#include "operators/dot.h"
#include "operators/insert.h"
#include "verbs/matrix.h"

namespace {

// A well-conditioned table: pseudo-random atoms in -1 .. 1 with n on the diagonal.
Array* table_of(uint32_t type, int32_t n) {
    start_interpreter();
    const int32_t shape[2] = {n, n};
    Array* a = alloc_array(type, int64_t(n) * n, 2, shape);
    uint32_t s = 2463534242u;
    for (int64_t i = 0; i < int64_t(n) * n; ++i) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        const double v = (double(s % 20001) - 10000) / 10000 + (i / n == i % n ? n : 0);
        if (type == T_FLOATING) atoms<double>(a)[i] = v;
        else atoms<int32_t>(a)[i] = int32_t(s % 201) - 100;
    }
    return a;
}

template <class F>
void run(benchmark::State& state, F&& f) {
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f());
        free_temps_to(mark);
    }
}

void BM_MatrixProduct(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const uint32_t type = state.range(1) ? T_FLOATING : T_INTEGER;
    Array* x = table_of(type, n);
    Array* y = table_of(type, n);
    run(state, [&] { return matrix_product(x, y); });
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n * n);
}
BENCHMARK(BM_MatrixProduct)->Args({300, 1})->Args({1000, 1})->Args({300, 0})
    ->Unit(benchmark::kMillisecond);

// The yardstick: z += x[i,t] * y[t,c] over blocks of columns and inner rows, the inner loop
// contiguous, no test per weight.
void BM_PlainBlockedProduct(benchmark::State& state) {
    const int64_t n = state.range(0);
    std::vector<double> x(size_t(n * n)), y(size_t(n * n)), z(size_t(n * n));
    for (int64_t i = 0; i < n * n; ++i) x[size_t(i)] = double(i % 17) - 8, y[size_t(i)] = double(i % 13) - 6;
    constexpr int64_t CB = 256, TB = 128;
    for (auto _ : state) {
        std::fill(z.begin(), z.end(), 0.0);
        for (int64_t c0 = 0; c0 < n; c0 += CB) {
            const int64_t cn = std::min(CB, n - c0);
            for (int64_t t0 = 0; t0 < n; t0 += TB) {
                const int64_t t1 = std::min(t0 + TB, n);
                for (int64_t i = 0; i < n; ++i) {
                    double* __restrict out = z.data() + i * n + c0;
                    for (int64_t t = t0; t < t1; ++t) {
                        const double a = x[size_t(i * n + t)];
                        const double* __restrict row = y.data() + t * n + c0;
                        for (int64_t c = 0; c < cn; ++c) out[c] += a * row[c];
                    }
                }
            }
        }
        benchmark::DoNotOptimize(z.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n * n * n);
}
BENCHMARK(BM_PlainBlockedProduct)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MatrixInverse(benchmark::State& state) {
    Array* y = table_of(T_FLOATING, int32_t(state.range(0)));
    run(state, [&] { return matrix_inverse(y); });
}
BENCHMARK(BM_MatrixInverse)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_Determinant(benchmark::State& state) {
    Array* y = table_of(state.range(1) ? T_FLOATING : T_INTEGER, int32_t(state.range(0)));
    Array* det = make_dot(make_insert(primitive_by_id('-'), nullptr), primitive_by_id('*'));
    retain_deep(det);
    run(state, [&] { return call_monad(y, det); });
}
BENCHMARK(BM_Determinant)->Args({100, 1})->Args({100, 0})->Unit(benchmark::kMillisecond);

}  // namespace
