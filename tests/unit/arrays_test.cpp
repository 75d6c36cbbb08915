// Blocks, counts, the TempStack and the arena.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"

namespace {

// A rank of 0 goes with a count of 1, as a scalar holds one atom.
struct SizeCase {
    uint32_t type;
    int64_t count;
    int32_t rank;
    int64_t bytes;
};

TEST(Arrays, BlockSizesFollowTheFormula) {
    // The figures fit 16 bytes of header, 4 per axis, and the atoms rounded up to 4. Literals
    // count a NUL as well: 3 + 1 fills one word and gives 16 + 4 + 4 = 24, while 4 + 1 needs two
    // words and gives 28. The 3 floating atoms of rank 2 take 16 + 8 + 24 = 48.
    const SizeCase cases[] = {
        {T_BOOLEAN, 0, 1, 24},       // header, one axis, one word for the NUL
        {T_INTEGER, 1, 0, 20},
        {T_LITERAL, 5, 1, 28},
        {T_BOXED, 2000, 1, 8020},    // a TempStack block
        {T_FLOATING, 3, 2, 48},
        {T_COMPLEX, 1, 0, 32},
        {T_VERB, 1, 0, 48},
        {T_LITERAL, 3, 1, 24},
        {T_LITERAL, 4, 1, 28},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(block_bytes(c.type, c.count, c.rank), c.bytes) << c.type << " " << c.count;
        const TempMark mark;
        const int64_t before = bytes_in_use;
        // The other axes stay 1, so the product of the shape equals the count.
        std::vector<int32_t> shape(size_t(c.rank), 1);
        if (c.rank >= 1) shape[0] = int32_t(c.count);
        Array* a = alloc_array(c.type, c.count, c.rank, shape.data());
        ASSERT_NE(a, nullptr);
        // The counter must move by exactly the computed size, and freeing back to the mark must
        // undo it in full.
        EXPECT_EQ(bytes_in_use - before, c.bytes);
        free_temps_to(mark.at);
        EXPECT_EQ(bytes_in_use, before);
    }
}

// The older level: a function atom is 33 bytes, and no block may reach 65521 bytes.
TEST(Arrays, TheOlderLevelsBlocks) {
    // The edition is a global that other tests share, so it is put back before this test ends.
    const Edition* saved = edition;
    edition = &EDITION_VELL16;
    // The 33 bytes round up to 36, and 16 + 36 = 52.
    EXPECT_EQ(block_bytes(T_VERB, 1, 0), 52);
    const TempMark mark;
    EXPECT_NE(alloc_array(T_INTEGER, 16375, 1, nullptr), nullptr);   // 65520 bytes
    EXPECT_EQ(error_number, 0);
    error_display_enabled = 0;
    EXPECT_EQ(alloc_array(T_INTEGER, 16376, 1, nullptr), nullptr);   // 65524 bytes
    error_display_enabled = 1;
    EXPECT_EQ(error_number, ERR_LIMIT);
    // A pending error makes further allocations return null, so it has to be cleared before the
    // next one is expected to succeed.
    error_number = 0;
    free_temps_to(mark.at);
    edition = saved;
    EXPECT_EQ(block_bytes(T_VERB, 1, 0), 48);
    // The count refused above now succeeds, which shows that the limit belongs to the edition and
    // not to the type.
    EXPECT_NE(alloc_array(T_INTEGER, 16376, 1, nullptr), nullptr);
    free_temps_to(mark.at);
}

TEST(Arrays, HugeCountsAreWsFullNotWrapped) {
    // The count is 2^32, which would become 0 in 32 bits; the cast makes the multiplication happen
    // in 64.
    EXPECT_EQ(block_bytes(T_INTEGER, int64_t(65536) * 65536, 2), -1);
    // This count fits in 32 bits, but at 8 bytes an atom it needs 2400000000, more than a signed
    // 32-bit size can hold.
    EXPECT_EQ(block_bytes(T_FLOATING, 300000000, 1), -1);
    const int32_t shape[2] = {65536, 65536};
    EXPECT_EQ(checked_product(2, shape), -1);
    const int32_t with_zero[3] = {65536, 0, 65536};
    // An axis of 0 makes the array empty, so the answer is 0 even though the other two axes alone
    // would overflow.
    EXPECT_EQ(checked_product(3, with_zero), 0);
    const TempMark mark;
    EXPECT_EQ(alloc_array(T_INTEGER, int64_t(65536) * 65536, 2, shape), nullptr);
    EXPECT_EQ(error_number, ERR_WS_FULL);
    error_number = 0;
    free_temps_to(mark.at);
}

TEST(Arrays, RankLimit) {
    const TempMark mark;
    // With every axis 1 the count stays 1 and the block small, so nothing but the rank can cause
    // the refusal.
    std::vector<int32_t> shape(128, 1);
    EXPECT_NE(alloc_array(T_BOOLEAN, 1, 127, shape.data()), nullptr);
    EXPECT_EQ(error_number, 0);
    EXPECT_EQ(alloc_array(T_BOOLEAN, 1, 128, shape.data()), nullptr);
    EXPECT_EQ(error_number, ERR_LIMIT);
    error_number = 0;
    free_temps_to(mark.at);
}

TEST(Arrays, AtomsAreSixteenByteAlignedAtEveryRank) {
    const TempMark mark;
    std::vector<int32_t> shape(8, 1);
    // The header and axes take 16 + 4 * rank bytes, so ranks 0 to 3 leave remainders 0, 4, 8 and
    // 12 modulo 16, and 4 to 7 repeat them. It is the atoms that must be aligned, not the start of
    // the block.
    for (int32_t rank = 0; rank < 8; ++rank) {
        for (uint32_t type : {T_BOOLEAN, T_FLOATING, T_COMPLEX}) {
            for (int64_t n : {1, 300}) {
                if (rank >= 1) shape[0] = int32_t(n);
                // A scalar has one atom, so rank 0 is skipped for the count of 300.
                if (rank == 0 && n != 1) continue;
                Array* a = alloc_array(type, n, rank, shape.data());
                ASSERT_NE(a, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(atoms<char>(a)) % 16, 0u) << rank;
            }
        }
    }
    free_temps_to(mark.at);
}

TEST(Arrays, ByteArraysEndInNul) {
    const TempMark mark;
    Array* e = alloc_array(T_LITERAL, 0, 1, nullptr);
    // Index 0 is already past the end of an empty list, and the NUL must be there all the same.
    EXPECT_EQ(atoms<char>(e)[0], 0);
    Array* n = alloc_array(T_NAME, 3, 1, nullptr);
    EXPECT_EQ(atoms<char>(n)[3], 0);
    free_temps_to(mark.at);
}

TEST(TempStack, GrowsIntoASecondBlockAndShrinksBack) {
    const TempMark mark;
    const int64_t before = bytes_in_use;
    for (int i = 0; i < 2 * TEMP_BLOCK_SLOTS; ++i) ASSERT_NE(make_integer_scalar(i), nullptr);
    // 4000 scalars of 20 bytes and at least one more stack block of 8020 make 88020. It is a lower
    // bound because the starting position in the current block is not known.
    EXPECT_GE(bytes_in_use - before, 4000 * 20 + 8020);
    free_temps_to(mark.at);
    EXPECT_EQ(bytes_in_use, before);
    EXPECT_EQ(temp_position(), mark.at);
}

// A block counted but not made gives the counters and the stack what making it would: the same
// figures and positions while it stands and after it is freed, wherever the stack's blocks end.
TEST(TempStack, UnmadeBlocksCountAsMadeOnes) {
    struct Figures {
        int64_t in_use, peak, allocated;
        int32_t position;
    };
    auto figures = [] { return Figures{bytes_in_use, bytes_peak, bytes_allocated, temp_position()}; };
    auto expect_same = [](const Figures& a, const Figures& b, int32_t depth, int step) {
        EXPECT_EQ(a.in_use, b.in_use) << depth << " " << step;
        EXPECT_EQ(a.peak, b.peak) << depth << " " << step;
        EXPECT_EQ(a.allocated, b.allocated) << depth << " " << step;
        EXPECT_EQ(a.position, b.position) << depth << " " << step;
    };
    const int32_t sizes[] = {3, 0, 40, 1};   // integer lists of these lengths
    // The next free slot from the last few of a block to the first of the next.
    for (int32_t depth : {1992, 1994, 1996, 1997, 1998, 1999, 2000, 2, 3}) {
        // Scalars are made until the index reaches depth; if it is already past that, the stack
        // runs on into a new block first.
        const TempMark mark;
        while (temp_index != depth) ASSERT_NE(make_integer_scalar(0), nullptr);
        // The first index is 0 for blocks really made and 1 for those just counted. Steps 0 to 3
        // follow the four entries, and step 4 follows the release.
        Figures made[2][5];
        for (int unmade = 0; unmade < 2; ++unmade) {
            const TempMark run;
            // The peak is brought down to the present use before each pass; otherwise the first
            // pass's peak would hide what the second one does.
            bytes_peak = bytes_in_use;
            const int64_t allocated = bytes_allocated;
            for (int k = 0; k < 4; ++k) {
                if (unmade) {
                    ASSERT_TRUE(enter_unmade_block(block_bytes(T_INTEGER, sizes[k], 1)));
                } else {
                    ASSERT_NE(alloc_array(T_INTEGER, sizes[k], 1, nullptr), nullptr);
                }
                made[unmade][k] = figures();
                // The total allocated is not taken back by a release, so each pass is measured
                // from its own start.
                made[unmade][k].allocated -= allocated;
            }
            free_temps_to(run.at);
            made[unmade][4] = figures();
            made[unmade][4].allocated -= allocated;
        }
        for (int step = 0; step < 5; ++step) expect_same(made[0][step], made[1][step], depth, step);
        free_temps_to(mark.at);
    }
}

TEST(TempStack, KeepResultCountsContentsMadeBeforeTheMark) {
    const TempMark outer;
    Array* item = make_integer_scalar(7);
    // The item is older than the inner mark, so releasing down to that mark leaves it in place
    // while the box around it is being kept.
    const int32_t item_count = item->use_count;
    Array* kept;
    {
        const TempMark mark;
        Array* box = make_scalar(T_BOXED, ref_of(item));
        kept = mark.keep(box);
    }
    ASSERT_NE(kept, nullptr);
    // The kept box now holds a counted reference to its item, on top of the count the item had
    // before.
    EXPECT_EQ(item->use_count, item_count + 1);
    EXPECT_EQ(kept->use_count, 1);
    retain_deep(kept);
    // One count comes from keep and one from retain_deep; the release below takes back just the
    // second.
    EXPECT_EQ(item->use_count, item_count + 2);
    release_deep(kept);
    EXPECT_EQ(item->use_count, item_count + 1);
    free_temps_to(outer.at);
}

TEST(TempStack, ReleaseDeepCountsEveryPath) {
    const TempMark mark;
    Array* item = make_integer_scalar(1);
    Array* list = alloc_array(T_BOXED, 2, 1, nullptr);
    set_box_item(list, 0, item);
    set_box_item(list, 1, item);
    retain_deep(list);
    // The item sits in two slots, so the walk counts it twice: 1 + 2 = 3. set_box_item adds no
    // count of its own, or the sum would be higher.
    EXPECT_EQ(item->use_count, 3);
    release_deep(list);
    EXPECT_EQ(item->use_count, 1);
    EXPECT_EQ(list->use_count, 1);
    free_temps_to(mark.at);
}

TEST(TempStack, CopySharesItems) {
    const TempMark mark;
    Array* item = make_integer_scalar(1);
    Array* box = make_scalar(T_BOXED, ref_of(item));
    Array* copy = copy_array(box);
    // A plain copy refers to the same item and leaves its count alone; the deep copy has to make a
    // new item with an equal value.
    EXPECT_EQ(box_item(copy, 0), item);
    EXPECT_EQ(item->use_count, 1);
    Array* deep = copy_array_deep(box);
    EXPECT_NE(box_item(deep, 0), item);
    EXPECT_EQ(atoms<int32_t>(box_item(deep, 0))[0], 1);
    free_temps_to(mark.at);
}

TEST(TempStack, DeeplyNestedBoxesSurviveTheWalks) {
    const TempMark mark;
    const int64_t before = bytes_in_use;
    Array* a = make_integer_scalar(0);
    {
        const TempMark inner;
        // A million levels would exhaust the call stack if the walks called themselves once per
        // level. The test of a ends the loop if an allocation fails.
        for (int i = 0; i < 1000000 && a; ++i) a = make_scalar(T_BOXED, ref_of(a));
        a = inner.keep(a);
    }
    ASSERT_NE(a, nullptr);
    retain_deep(a);
    release_deep(a);
    free_temps_to(mark.at);
    EXPECT_EQ(bytes_in_use, before);
}

TEST(Memory, WsFullAtTheArenaEndAndTheInterpreterGoesOn) {
    const TempMark mark;
    const int64_t before = bytes_in_use;
    // Leaves 4 MiB beyond the present extent, so the 8 MiB of atoms asked for next cannot fit
    // there.
    arena_set_limit(arena_extent() + (4 << 20));
    Array* big = alloc_array(T_FLOATING, 1 << 20, 1, nullptr);
    EXPECT_EQ(big, nullptr);
    EXPECT_EQ(error_number, ERR_WS_FULL);
    // Without this the loop below would stop at once on the pending error.
    error_number = 0;
    int made = 0;
    while (alloc_array(T_INTEGER, 1000, 1, nullptr)) ++made;
    // A block of 1000 integers takes 4020 bytes, so 4 MiB has room for about 1040. The bound of
    // 100 is loose on purpose of the check: small blocks must still fit after a big one failed.
    EXPECT_GT(made, 100);
    EXPECT_EQ(error_number, ERR_WS_FULL);
    error_number = 0;
    free_temps_to(mark.at);
    EXPECT_EQ(bytes_in_use, before);
    // The limit is still in force here, so this must be served from released memory.
    EXPECT_NE(alloc_array(T_INTEGER, 1000, 1, nullptr), nullptr);
    // A limit of 0 lifts the restriction, as the large request that failed before then succeeds.
    arena_set_limit(0);
    EXPECT_NE(alloc_array(T_FLOATING, 1 << 20, 1, nullptr), nullptr);
    free_temps_to(mark.at);
    EXPECT_EQ(bytes_in_use, before);
}

TEST(Memory, LargeBlocksAreReusedAfterRelease) {
    const TempMark mark;
    const uint64_t extent = arena_extent();
    for (int round = 0; round < 50; ++round) {
        // These atoms take 2 MiB, so 50 rounds without reuse would extend the arena by over 100
        // MiB, far above the 8 MiB allowed below.
        ASSERT_NE(alloc_array(T_FLOATING, 1 << 18, 1, nullptr), nullptr);
        // The length grows by one each round, so reuse cannot depend on meeting a block of exactly
        // the same size.
        ASSERT_NE(alloc_array(T_INTEGER, 12345 + round, 1, nullptr), nullptr);
        free_temps_to(mark.at);
    }
    EXPECT_LT(arena_extent(), extent + (8 << 20));
}

// Small chunks freed in any order are taken again lowest first within each slab, so a run of
// small values made after a scattered release lies in address order; the chunks are the same.
TEST(Memory, SmallChunksAreReusedInAddressOrder) {
    constexpr int N = 3000;
    std::vector<char*> first(N), again(N);
    for (int i = 0; i < N; ++i) first[i] = static_cast<char*>(arena_allocate(20, 16));
    std::vector<int> order(N);
    // 7919 shares no factor with 3000, so the remainders visit each index once, in scattered
    // order. A repeated index would free the same chunk twice.
    for (int i = 0; i < N; ++i) order[i] = (i * 7919) % N;
    for (int i : order) arena_free(first[i], 20, 16);
    for (int i = 0; i < N; ++i) again[i] = static_cast<char*>(arena_allocate(20, 16));
    // One ascending run per slab the class takes chunks from (a last-freed-first list would step
    // down at about every other chunk here).
    int descents = 0;
    for (int i = 1; i < N; ++i) descents += again[i] < again[i - 1];
    EXPECT_LE(descents, 8);
    // These chunks come straight from the arena and not through the TempStack, so no mark would
    // release them.
    for (char* p : again) arena_free(p, 20, 16);
}

TEST(Memory, ACountedBreakStopsTheNextAllocationOnce) {
    const TempMark mark;
    const int64_t allocated = bytes_allocated;
    // The next allocation uses up the count and fails with ERR_BREAK before it adds anything to
    // bytes_allocated.
    break_count = 1;
    EXPECT_EQ(make_integer_scalar(1), nullptr);
    EXPECT_EQ(error_number, ERR_BREAK);
    EXPECT_EQ(bytes_allocated, allocated);
    EXPECT_EQ(make_integer_scalar(1), nullptr);   // still pending: nothing is handed out
    error_number = 0;
    EXPECT_NE(make_integer_scalar(1), nullptr);
    free_temps_to(mark.at);
}

TEST(Memory, BytesAllocatedDoesNotWrap) {
    EXPECT_EQ(sizeof bytes_allocated, 8u);
    const TempMark mark;
    const int64_t before = bytes_allocated;
    // Each block has 8388608 atoms of 8 bytes, 67108864 in all; 40 of them total 2684354560, past
    // the signed 32-bit maximum. Releasing every round keeps the memory in use to about one block.
    for (int i = 0; i < 40; ++i) {
        ASSERT_NE(alloc_array(T_FLOATING, 8 << 20, 1, nullptr), nullptr);
        free_temps_to(mark.at);
    }
    EXPECT_GT(bytes_allocated - before, int64_t(2147483647));
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
namespace {

// The sanitizer build sees the arena: a read of a released block, or past a block's end, stops.
TEST(ArenaPoisonDeathTest, ReleasedAndOutOfBlockBytesAreCaught) {
    // In this style googletest runs the binary afresh for the child process instead of going on
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The volatile variable keeps the compiler from dropping a read whose value is not used.
    EXPECT_DEATH(
        {
            const TempMark mark;
            Array* a = alloc_array(T_INTEGER, 3, 1, nullptr);
            free_temps_to(mark.at);
            volatile int32_t v = atoms<int32_t>(a)[0];
            (void)v;
        },
        "use-after-poison");
    // The list has atoms 0 to 2, so index 3 is the first one past its end.
    EXPECT_DEATH(
        {
            Array* a = alloc_array(T_INTEGER, 3, 1, nullptr);
            volatile int32_t v = atoms<int32_t>(a)[3];
            (void)v;
        },
        "use-after-poison");
    // A large block is tried as well, with a read 4000 bytes into the atoms, so marking just the
    // start of a released block would not be enough.
    EXPECT_DEATH(
        {
            const TempMark mark;
            Array* a = alloc_array(T_FLOATING, 100000, 1, nullptr);
            free_temps_to(mark.at);
            volatile double v = atoms<double>(a)[500];
            (void)v;
        },
        "use-after-poison");
}

}  // namespace
#endif
