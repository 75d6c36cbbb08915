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
