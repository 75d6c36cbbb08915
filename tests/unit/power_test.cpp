// The power conjunction's loops: a long run keeps only its current value, and a run that never
// settles stays breakable even when u makes nothing new. Amend writes a value that only the
// sentence holds in place.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/arrays.h"
#include "core/lineio.h"
#include "sentence_helpers.h"

namespace {

TEST(Power, ALongRunFreesEachStep) {
    const TempMark mark;
    const int64_t before = bytes_in_use;
    bytes_peak = bytes_in_use;
    // 100000 steps on a list of 100 integers: 40 MB if the steps were kept.
    Array* z = test::run(">:^:100000 i. 100");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(atoms<int32_t>(z)[99], 100099);
    EXPECT_LE(bytes_peak - before, 64 << 10);
    free_temps_to(mark.at);
}

TEST(Power, ARunThatNeverSettlesIsBroken) {
    // 0&-: gives back the permanent booleans 0 and 1 by turns: no step allocates, so only the
    // loop's own poll sees the break.
    std::thread breaker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        break_count.fetch_add(1);
    });
    EXPECT_EQ(test::error_of("(0&-:)^:_ (1)"), ERR_BREAK);
    breaker.join();
    break_count.store(0);
}

TEST(Amend, ASentencesOwnResultIsWrittenInPlace) {
    const TempMark mark;
    const int64_t before = bytes_in_use;
    bytes_peak = bytes_in_use;
    // i. 1000000 is 4 MB; a copy for the amend would make it 8 MB.
    Array* z = test::run("9 (0 999999) } i. 1000000");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(atoms<int32_t>(z)[0], 9);
    EXPECT_EQ(atoms<int32_t>(z)[1], 1);
    EXPECT_EQ(atoms<int32_t>(z)[999999], 9);
    EXPECT_LT(bytes_peak - before, 5 << 20);
    free_temps_to(mark.at);
}

}  // namespace
