// Representations and workspace files: saving and loading a workspace of one large list of
// numbers and of many names (loading should grow with the file's size alone), and the linear
// representation of a long list.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/names.h"
#include "core/parser.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "display/linear.h"
#include "system/workspace.h"

namespace {

void setup() { start_interpreter(); }

void run(const char* sentence) {
    const int32_t mark = temp_position();
    (void)parse_sentence(tokenize(make_literal_from_cstring(sentence)));
    error_number = 0;
    free_temps_to(mark);
}

// A workspace file in a directory of its own, removed at the end.
struct ScratchFile {
    std::string dir;
    std::string path;
    ScratchFile() {
        char pattern[] = "/tmp/vell_bench_XXXXXX";
        dir = mkdtemp(pattern);
        path = dir + "/w";
    }
    ~ScratchFile() {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
};

// Global names bench_name_0 ... holding short integer lists.
void define_names(int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const std::string name = "bench_name_" + std::to_string(i);
        run((name + " =: " + std::to_string(i) + " + i. 5").c_str());
    }
}

void erase_names(int64_t n) {
    for (int64_t i = 0; i < n; ++i) run(("4!:55 <'bench_name_" + std::to_string(i) + "'").c_str());
}

void BM_SaveWorkspaceNumbers(benchmark::State& state) {
    setup();
    run("bench_big =: 0.37 * i. 1000000");
    ScratchFile file;
    for (auto _ : state) {
        const int32_t mark = temp_position();
        benchmark::DoNotOptimize(save_workspace_file(file.path.c_str()));
        free_temps_to(mark);
    }
    run("4!:55 <'bench_big'");
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_SaveWorkspaceNumbers)->Unit(benchmark::kMillisecond);

void BM_LoadWorkspaceNumbers(benchmark::State& state) {
    setup();
    run("bench_big =: 0.37 * i. 1000000");
    ScratchFile file;
    (void)save_workspace_file(file.path.c_str());
    for (auto _ : state) {
        const int32_t mark = temp_position();
        benchmark::DoNotOptimize(copy_workspace_file(file.path.c_str()));
        free_temps_to(mark);
    }
    run("4!:55 <'bench_big'");
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LoadWorkspaceNumbers)->Unit(benchmark::kMillisecond);

// The base namespace holds at most 522 names (its table has 523 slots and never grows).
void BM_SaveWorkspaceNames(benchmark::State& state) {
    setup();
    define_names(state.range(0));
    ScratchFile file;
    for (auto _ : state) {
        const int32_t mark = temp_position();
        benchmark::DoNotOptimize(save_workspace_file(file.path.c_str()));
        free_temps_to(mark);
    }
    erase_names(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveWorkspaceNames)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

std::string record(const std::string& rest) { return std::to_string(rest.size()) + rest; }

// A workspace of n names written the way the save verbs write one. No namespace holds 1e4
// names, so the names are qualified: 500 to each of the namespaces b0, b1, ...
void write_many_names(const std::string& path, int64_t n) {
    std::string body, names, rows;
    int64_t at = 70;
    for (int64_t i = 0; i < n; ++i) {
        const std::string name = "v" + std::to_string(i) + "_b" + std::to_string(i / 500) + "_";
        std::string data;
        for (int64_t k = 0; k < 5; ++k) data += (k ? " " : "") + std::to_string(i + k);
        const std::string r = record("n" + name + " 1 5 " + data);
        rows += (i ? " " : "") + std::to_string(at) + " " + std::to_string(r.size()) + " 4";
        at += int64_t(r.size());
        body += r;
        names += name + " ";
    }
    const std::string names_record = record("c- 1 " + std::to_string(names.size()) + " " + names);
    const std::string directory = record("n- 2 " + std::to_string(n) + " 3 " + rows);
    std::string index = record("n- 1 4 " + std::to_string(at) + " " +
                               std::to_string(names_record.size()) + " " +
                               std::to_string(at + int64_t(names_record.size())) + " " +
                               std::to_string(directory.size()));
    index.resize(50, ' ');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::string text = "9pwsis 0 09n- 0 1   " + index + body + names_record + directory + "8pend 0 0";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Items per second should stay the same from 1e3 to 1e4 names: reading is linear in the file.
void BM_LoadWorkspaceNames(benchmark::State& state) {
    setup();
    ScratchFile file;
    write_many_names(file.path, state.range(0));
    for (auto _ : state) {
        const int32_t mark = temp_position();
        Array* loaded = copy_workspace_file(file.path.c_str());
        free_temps_to(mark);
        if (!loaded) {
            error_number = 0;
            state.SkipWithError("the workspace did not load");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadWorkspaceNames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LinearRepList(benchmark::State& state) {
    setup();
    const int32_t outer = temp_position();
    Array* y = alloc_array(T_FLOATING, 1000000, 1, nullptr);
    for (int32_t i = 0; i < y->atom_count; ++i) atoms<double>(y)[i] = i * 1.0371 - 5000;
    for (auto _ : state) {
        const int32_t mark = temp_position();
        benchmark::DoNotOptimize(linear_rep(y));
        free_temps_to(mark);
    }
    free_temps_to(outer);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LinearRepList)->Unit(benchmark::kMillisecond);

}  // namespace
