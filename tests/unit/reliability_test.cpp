// Faults found by random sentences, where the output alone does not show them: failures deep in a
// verb are passed on, never dereferenced, and leave nothing behind.
#include <gtest/gtest.h>

#include "core/arena.h"
#include "core/lineio.h"
#include "sentence_helpers.h"
#include "verbs/match.h"

namespace {

// Runs fn with the arena capped a little above what is in use now; fn's result must be null with
// "ws full" pending, and freeing its temporaries must give back everything it took.
template <class F>
void expect_ws_full_and_nothing_kept(uint64_t headroom, F&& fn) {
    const TempMark mark;
    const int64_t before = bytes_in_use;
    arena_set_limit(arena_extent() + headroom);
    Array* z = fn();
    arena_set_limit(0);
    EXPECT_EQ(z, nullptr);
    EXPECT_EQ(error_number, ERR_WS_FULL);
    error_number = 0;
    free_temps_to(mark.at);
    EXPECT_EQ(bytes_in_use, before);
}

TEST(Reliability, SelfClassifyPassesOnTheFailureOfIndexOf) {
    const TempMark mark;
    Array* y = test::run("i. 200000");
    ASSERT_NE(y, nullptr);
    // Room for the classes but not for index-of's hash table.
    expect_ws_full_and_nothing_kept(64 << 10, [&] { return classify_items(y); });
    expect_ws_full_and_nothing_kept(64 << 10, [&] { return unique_mask(y); });
    free_temps_to(mark.at);
}

}  // namespace

#include <map>
#include <string>
#include <vector>

#include "core/workstack.h"

namespace {

// A nested value with sharing: level k is a box list of the next level, a run of two references to
// one shared scalar, a null and a reference to the shared scalar again; the last level holds a
// verb whose operands are nouns.
struct NestedValue {
    Array* root = nullptr;
    Array* shared = nullptr;
    std::vector<Array*> levels;
};

NestedValue make_nested(int depth) {
    NestedValue v;
    v.shared = make_integer_scalar(42);
    Array* below = test::run("2 & +");
    for (int k = 0; k < depth; ++k) {
        Array* level = alloc_array(T_BOXED, 5, 1, nullptr);
        set_box_item(level, 0, below);
        set_box_item(level, 1, v.shared);
        set_box_item(level, 2, v.shared);
        set_box_item(level, 3, nullptr);
        set_box_item(level, 4, v.shared);
        v.levels.push_back(level);
        below = level;
    }
    v.root = below;
    return v;
}

// The number of paths from a to every array below it (a included), by plain recursion.
void count_paths(Array* a, std::map<Array*, int64_t>& paths) {
    if (!a) return;
    ++paths[a];
    for_each_child(a, [&](Array* c) { count_paths(c, paths); });
}

std::map<Array*, int32_t> counts_of(const std::map<Array*, int64_t>& paths) {
    std::map<Array*, int32_t> c;
    for (const auto& [a, n] : paths) c[a] = a->use_count;
    return c;
}

// Runs the test body with the walks' heap frames at their default and with none at all, so that
// below the inline frames the walks go by reversing references.
template <class F>
void with_each_frame_limit(F&& body) {
    for (size_t limit : {MAX_HEAP_FRAMES, size_t(0)}) {
        SCOPED_TRACE(limit);
        walk_frame_limit() = limit;
        body();
        walk_frame_limit() = MAX_HEAP_FRAMES;
    }
}

TEST(DeepWalk, RetainAndReleaseCountEveryPathOnce) {
    with_each_frame_limit([] {
        const TempMark mark;
        const NestedValue v = make_nested(300);
        std::map<Array*, int64_t> paths;
        count_paths(v.root, paths);
        const auto before = counts_of(paths);
        retain_deep(v.root);
        for (const auto& [a, n] : paths) EXPECT_EQ(a->use_count, before.at(a) + n);
        release_deep(v.root);
        EXPECT_EQ(counts_of(paths), before);
        free_temps_to(mark.at);
    });
}

TEST(DeepWalk, KeepingAndFreeingGiveBackEveryByte) {
    with_each_frame_limit([] {
        const TempMark mark;
        const int64_t before = bytes_in_use;
        Array* kept;
        {
            const TempMark inner;
            kept = inner.keep(make_nested(300).root);
        }
        ASSERT_NE(kept, nullptr);
        // One entry for every path, as the counting rule has it.
        std::map<Array*, int64_t> paths;
        count_paths(kept, paths);
        int64_t total = 0;
        for (const auto& [a, n] : paths) total += n;
        EXPECT_EQ(temp_position() - mark.at, total);
        // Held by a retain alone, the value is freed by its release, holders after contents.
        retain_deep(kept);
        free_temps_to(mark.at);
        EXPECT_GT(bytes_in_use, before);
        release_deep(kept);
        EXPECT_EQ(bytes_in_use, before);
    });
}

// The references of every array below a, in walk order: what a stopped walk must leave as it was.
void shape_of_value(Array* a, std::vector<Ref>& out) {
    out.push_back(ref_of(a));
    if (a) for_each_child(a, [&](Array* c) { shape_of_value(c, out); });
}

TEST(DeepWalk, AStoppedPushPutsBackEveryReference) {
    with_each_frame_limit([] {
        const TempMark mark;
        const NestedValue v = make_nested(300);
        std::vector<Ref> shape;
        shape_of_value(v.root, shape);
        std::map<Array*, int64_t> paths;
        count_paths(v.root, paths);
        const auto before = counts_of(paths);
        // The TempStack's block has room for 500 more entries and the next block is refused (a
        // break is counted): the push fails about a hundred levels down.
        while (TEMP_BLOCK_SLOTS - temp_index != 500) ASSERT_NE(make_integer_scalar(0), nullptr);
        const int32_t position = temp_position();
        break_count.store(1);
        error_display_enabled = 0;
        EXPECT_EQ(push_temp(v.root), nullptr);
        error_display_enabled = 1;
        EXPECT_EQ(error_number, ERR_BREAK);
        error_number = 0;
        EXPECT_EQ(temp_position(), position);
        std::vector<Ref> after;
        shape_of_value(v.root, after);
        EXPECT_EQ(after, shape);
        EXPECT_EQ(counts_of(paths), before);
        free_temps_to(mark.at);
    });
}

TEST(DeepWalk, ARunOfOneReferenceIsWalkedOnceAndCountsSaturate) {
    const TempMark mark;
    Array* item = make_integer_scalar(3);
    Array* box = make_scalar(T_BOXED, ref_of(item));
    Array* list = alloc_array(T_BOXED, 1000000, 1, nullptr);
    for (int32_t i = 0; i < list->atom_count; ++i) set_box_item(list, i, box);
    Array* twice = alloc_array(T_BOXED, 2000, 1, nullptr);
    for (int32_t i = 0; i < twice->atom_count; ++i) set_box_item(twice, i, list);
    retain_deep(list);
    EXPECT_EQ(box->use_count, 1 + 1000000);
    EXPECT_EQ(item->use_count, 1 + 1000000);
    release_deep(list);
    EXPECT_EQ(item->use_count, 1);
    // Two thousand million paths: the counts stop at the permanent level and stay there.
    retain_deep(twice);
    EXPECT_EQ(list->use_count, 1 + 2000);
    EXPECT_EQ(box->use_count, PERMANENT_USE_COUNT);
    EXPECT_EQ(item->use_count, PERMANENT_USE_COUNT);
    release_deep(twice);
    EXPECT_EQ(list->use_count, 1);
    EXPECT_EQ(item->use_count, PERMANENT_USE_COUNT);
    free_temps_to(mark.at);
}

}  // namespace

#include "system/host.h"

namespace {

TEST(HostCommands, OutputStopsWhereTheWorkspaceEndsAndTheCommandIsEnded) {
    const TempMark mark;
    Array* command = make_literal_from_cstring("cat /dev/zero");
    Array* small = make_literal_from_cstring("printf 12345");
    ASSERT_NE(command, nullptr);
    ASSERT_NE(small, nullptr);
    // An endless writer: refused once its output passes the room left (a few MiB), and ended,
    // or this would never return.
    expect_ws_full_and_nothing_kept(4 << 20, [&] { return host_command_output(command, nullptr); });
    Array* z = host_command_output(small, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(std::string(atoms<char>(z), size_t(z->atom_count)), "12345");
    free_temps_to(mark.at);
}

}  // namespace

#include <algorithm>
#include <numeric>
#include <random>

#include "core/startup.h"
#include "verbs/grade.h"

namespace {

// The long kernels now run in pieces, polling the break between them; the pieces must give what
// one pass gave. Sizes pass the piece lengths (2^20 atoms, 2048-item runs of the merge sort).

TEST(KernelsInPieces, RowsGradeAsOneSortWould) {
    const TempMark mark;
    constexpr int32_t rows = 300000;
    std::mt19937 gen(7);
    std::vector<int32_t> v(2 * size_t(rows));
    for (int32_t& e : v) e = int32_t(gen() % 50);   // many equal rows: ties by index
    const int32_t shape[2] = {rows, 2};
    Array* y = alloc_array(T_INTEGER, 2 * int64_t(rows), 2, shape);
    std::memcpy(atoms<int32_t>(y), v.data(), 4 * v.size());
    std::vector<int32_t> expected(rows);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
        return std::lexicographical_compare(&v[2 * a], &v[2 * a + 2], &v[2 * b], &v[2 * b + 2]);
    });
    Array* g = grade_up(y);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(test::int_atoms(g), expected);
    free_temps_to(mark.at);
}

TEST(KernelsInPieces, ScansAndAtomLoopsGiveWhatOnePassGave) {
    const TempMark mark;
    constexpr int32_t n = 3000000;
    Array* y = test::run("0.1 * 1 + 3000000 $ i. 7");
    ASSERT_NE(y, nullptr);
    const double* v = atoms<double>(y);
    std::vector<double> prefix(n), suffix(n);
    prefix[0] = v[0];
    for (int32_t i = 1; i < n; ++i) prefix[i] = prefix[i - 1] + v[i];
    suffix[n - 1] = v[n - 1];
    for (int32_t i = n - 1; i-- > 0;) suffix[i] = v[i] * suffix[i + 1];
    test::assign_in("big", y, global_table);
    Array* p = test::run("+/\\ big");
    Array* s = test::run("*/\\. big");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::memcmp(atoms<double>(p), prefix.data(), 8 * size_t(n)), 0);
    EXPECT_EQ(std::memcmp(atoms<double>(s), suffix.data(), 8 * size_t(n)), 0);
    // One to one, a scalar against many, a short frame against long cells.
    test::assign_in("t", test::run("2 3000000 $ big"), global_table);
    for (const char* sentence :
         {"(big + big) -: 2 * big", "(1 + big) -: big + 1", "(+/ t) -: big + big",
          "((2 $ 5) + t) -: t + 5", "((2 $ 5) +\"0 1 t) -: t + 5",
          "(t +\"1 big) -: t + 2 # ,: big"})
        EXPECT_EQ(test::run(sentence), boolean_one) << sentence;
    Array* sum = test::run("+/ (big + big) - 2 * big");
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(atoms<double>(sum)[0], 0.0);
    test::run("4!:55 'big' ; 't'");
    error_number = 0;
    free_temps_to(mark.at);
}

}  // namespace
