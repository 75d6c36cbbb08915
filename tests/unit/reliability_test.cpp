// Faults found by random sentences, where the output alone does not show them: failures deep in a
// verb are passed on, never dereferenced, and leave nothing behind.
#include <gtest/gtest.h>

#include "core/arena.h"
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
