// Sentences and cells: word formation, the parser, the cell engine and the ranked atom driver.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <string>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/cells.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/parser.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"

namespace {

// Times the stages a sentence passes through, from word formation to parsing, and then two drivers
// that apply a C++ function across an array. Each benchmark prepares its input first and takes a
// temp mark above it. Freeing back to that mark in the loop drops the round's temporaries but
// keeps the input. Where there is a second, outer mark, it releases the input after the loop.
void setup() { start_interpreter(); }

// Atoms cycle through 0 to 999, whatever the length.
Array* integer_list(int64_t n) {
    Array* a = alloc_array(T_INTEGER, n, 1, nullptr);
    for (int64_t i = 0; i < n; ++i) atoms<int32_t>(a)[i] = int32_t(i % 1000);
    return a;
}

int32_t plus_ints(int32_t x, int32_t y) { return x + y; }

// Reads the first atom, so a cell must not be empty; the fresh scalar it returns makes allocation
// part of the cost per cell.
Array* scalar_of_cell(Array* y, Array*) { return make_integer_scalar(atoms<int32_t>(y)[0]); }

void BM_Tokenize(benchmark::State& state) {
    setup();
    std::string text;
    while (text.size() < 800) text += "name =: 1 2 3 _4.5 +/ 'it''s' , AT1. x NB. ";
    Array* line = make_literal_list(int64_t(text.size()), text.data());
    const int32_t mark = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tokenize(line));
        free_temps_to(mark);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_Tokenize);

void BM_ParseNamesAndRank(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    (void)assign_name(make_name_word(7, "bench_y"), make_literal_from_cstring("abcdefgh"), global_table);
    // The literal and the name word are no longer needed as temporaries once the assignment is
    // done.
    free_temps_to(mark);
    // Made once below base, but tokenized and parsed afresh in each round, so both stages are
    // timed.
    Array* line = make_literal_from_cstring("bench_z =: <\"0 (bench_y)");
    const int32_t base = temp_position();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse_sentence(tokenize(line)));
        free_temps_to(base);
    }
    free_temps_to(mark);
}
BENCHMARK(BM_ParseNamesAndRank);

void BM_CellEngineMonad(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    Array* y = integer_list(state.range(0));
    const int32_t base = temp_position();
    for (auto _ : state) {
        // With cell rank 0 the function gets one atom at a time, so the argument of 100000 means
        // as many calls per iteration.
        benchmark::DoNotOptimize(apply_monad_cells(y, nullptr, 0, &scalar_of_cell));
        free_temps_to(base);
    }
    free_temps_to(mark);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CellEngineMonad)->Arg(100000);

void BM_RankedDriverRows(benchmark::State& state) {
    setup();
    const int32_t mark = temp_position();
    const int32_t shape[2] = {1000, 1000};
    Array* x = alloc_array(T_INTEGER, 1000000, 2, shape);
    Array* y = integer_list(1000);
    for (int32_t i = 0; i < x->atom_count; ++i) atoms<int32_t>(x)[i] = i;
    const int32_t base = temp_position();
    for (auto _ : state) {
        // Ranks 1 and 1 pair each row of x with the whole of y. The atom at row 2, column 3 is
        // 2003 + 3 = 2006, and the largest sum, 999999 + 999, fits easily in 32 bits.
        benchmark::DoNotOptimize(
            atomic_dyad_ranked(x, y, T_INTEGER, 1, 1, &dyad_loop<plus_ints>));
        free_temps_to(base);
    }
    free_temps_to(mark);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_RankedDriverRows);

}  // namespace
