// Searching and ordering: index-of and membership, nub, grade, string search and deal on a
// million atoms.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <cstring>
#include <random>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "verbs/grade.h"
#include "verbs/indexof.h"
#include "verbs/match.h"
#include "verbs/misc.h"

namespace {

// Times the searching, ordering and dealing verbs by calling them directly, without parsing a
// sentence. Each benchmark starts the interpreter, notes the temporary stack position, builds its
// arguments once, and hands run a closure that makes the verb call. Two marks nest here: run frees
// each result down to a mark above the arguments, and the benchmark then frees the arguments down
// to its own. The seeds are fixed, so repeated runs see the same data.
constexpr int64_t MILLION = 1000000;

void setup() { start_interpreter(); }

// Random integers below `range`, spread over the whole 32 bits when `spread` (so that the
// direct table cannot hold them).
Array* random_integers(int64_t n, uint32_t range, bool spread, uint32_t seed) {
    std::mt19937 gen(seed);
    Array* a = alloc_array(T_INTEGER, n, 1, nullptr);
    int32_t* v = atoms<int32_t>(a);
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t r = gen() % range;
        // The multiplier is odd, so multiplication modulo 2^32 maps different r to different
        // values: repeats and matches stay as they were and only the spacing changes. For example
        // 1 becomes -1640531535 and 2 becomes 1013904226.
        v[i] = spread ? int32_t(r * 2654435761u) : int32_t(r);
    }
    return a;
}

Array* random_floats(int64_t n, uint32_t range, uint32_t seed) {
    std::mt19937 gen(seed);
    Array* a = alloc_array(T_FLOATING, n, 1, nullptr);
    double* v = atoms<double>(a);
    for (int64_t i = 0; i < n; ++i) v[i] = double(gen() % range) / 7.0 - 1000.0;
    return a;
}

// The arguments must exist before the call: the mark is taken on entry, so anything the caller
// made earlier survives each round. The freeing lies inside the timed loop and counts towards the
// cost; without it every round would leave its result on the temporary stack.
template <class F>
void run(benchmark::State& state, int64_t items, F&& body) {
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(body());
        free_temps_to(mark);
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_IndexOfSmallIntegers(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    // A million draws from two million values leave many values out, so only about 39% of the
    // atoms of y occur in x, and both hits and misses are timed.
    Array* x = random_integers(MILLION, 2 * MILLION, false, 1);
    Array* y = random_integers(MILLION, 2 * MILLION, false, 2);
    run(state, MILLION, [&] { return index_of(x, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_IndexOfSmallIntegers);

void BM_IndexOfWideIntegers(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    // The seeds and range are those of the small integer case, so the same pairs match and only
    // the width of the keys differs.
    Array* x = random_integers(MILLION, 2 * MILLION, true, 1);
    Array* y = random_integers(MILLION, 2 * MILLION, true, 2);
    run(state, MILLION, [&] { return index_of(x, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_IndexOfWideIntegers);

void BM_IndexOfFloats(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* x = random_floats(MILLION, 2 * MILLION, 1);
    Array* y = random_floats(MILLION, 2 * MILLION, 2);
    run(state, MILLION, [&] { return index_of(x, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_IndexOfFloats);

// Times of day in seconds since an epoch: a million values that share a few hundred keys.
void BM_IndexOfCrowdedFloats(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* x = alloc_array(T_FLOATING, MILLION, 1, nullptr);
    // Doubles near 1.7e9 lie about 2.4e-7 apart, so steps of 0.001 stay distinct although they
    // differ only in the last digits.
    for (int64_t i = 0; i < MILLION; ++i) atoms<double>(x)[i] = 1.7e9 + 0.001 * double(i);
    run(state, MILLION, [&] { return index_of(x, x); });
    free_temps_to(mark);
}
BENCHMARK(BM_IndexOfCrowdedFloats);

void BM_MemberIntegers(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* x = random_integers(MILLION, 2 * MILLION, true, 3);
    Array* y = random_integers(MILLION, 2 * MILLION, true, 4);
    run(state, MILLION, [&] { return member(x, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_MemberIntegers);

void BM_MemberFloats(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* x = random_floats(MILLION, 2 * MILLION, 3);
    Array* y = random_floats(MILLION, 2 * MILLION, 4);
    run(state, MILLION, [&] { return member(x, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_MemberFloats);

void BM_NubIntegersWithRepeats(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    // At most 1000 distinct values occur, each about a thousand times, so nearly every atom is a
    // repeat.
    Array* y = random_integers(MILLION, 1000, true, 5);
    run(state, MILLION, [&] { return unique(y); });
    free_temps_to(mark);
}
BENCHMARK(BM_NubIntegersWithRepeats);

// The nub of 600 boxes nested 1 to 600 deep, each holding the one before it (as a power of box
// makes them): every first box holds a box, which the system's keys cannot tell apart.
void BM_NubNestedBoxes(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    constexpr int32_t N = 600;
    Array* y = alloc_array(T_BOXED, N, 1, nullptr);
    Array* level = make_integer_scalar(0);
    for (int32_t i = 0; i < N; ++i) {
        // Each round wraps the previous level, so item 0 boxes the number 0, item 1 boxes that
        // box, and so on. No two items are equal, and telling two apart means descending to the
        // bottom of the shallower one.
        level = make_scalar(T_BOXED, ref_of(level));
        set_box_item(y, i, level);
    }
    run(state, N, [&] { return unique(y); });
    free_temps_to(mark);
}
BENCHMARK(BM_NubNestedBoxes)->Unit(benchmark::kMillisecond);

void BM_GradeFloats(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    // The range is about a thousand times the count, so ties are rare.
    Array* y = random_floats(MILLION, 1u << 30, 6);
    run(state, MILLION, [&] { return grade_up(y); });
    free_temps_to(mark);
}
BENCHMARK(BM_GradeFloats);

void BM_GradeIntegers(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = random_integers(MILLION, 1u << 31, true, 7);
    run(state, MILLION, [&] { return grade_down(y); });
    free_temps_to(mark);
}
BENCHMARK(BM_GradeIntegers);

void BM_GradeSmallIntegers(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = random_integers(MILLION, MILLION, false, 8);
    run(state, MILLION, [&] { return grade_up(y); });
    free_temps_to(mark);
}
BENCHMARK(BM_GradeSmallIntegers);

// A text of a million characters with many near-matches of the pattern.
void BM_FindPattern(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    std::mt19937 gen(9);
    Array* y = alloc_array(T_LITERAL, MILLION, 1, nullptr);
    char* t = atoms<char>(y);
    // About 29 of 32 characters are a: seven eighths directly, and a quarter of the remaining
    // eighth. Long runs of a therefore agree with much of the pattern before failing.
    for (int64_t i = 0; i < MILLION; ++i) t[i] = gen() % 8 ? 'a' : char('a' + gen() % 4);
    Array* x = make_literal_from_cstring("aaaaaaaaaaaaaaab");
    run(state, MILLION, [&] { return find_pattern(x, y); });
    free_temps_to(mark);
}
BENCHMARK(BM_FindPattern);

void BM_DealTenFromAMillion(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* k = make_integer_scalar(10);
    Array* n = make_integer_scalar(int32_t(MILLION));
    // The rate counts the ten numbers dealt, not the million they are drawn from.
    run(state, 10, [&] { return deal(k, n); });
    free_temps_to(mark);
}
BENCHMARK(BM_DealTenFromAMillion);

}  // namespace
