// The TempStack: every array made is entered here, and each routine frees what it made since its
// entry mark.
//
// A mark is a position: temp_base + temp_index. Positions skip the link slot of each block: a full
// block and the fresh one after it differ by one, which free_temps_to handles by popping the empty
// block. Entries do not change counts; each stands for one of the uses already in use_count.
#pragma once

#include "core/arena.h"
#include "core/arrays.h"
#include "core/forward.h"
#include "core/lineio.h"

constexpr int32_t TEMP_BLOCK_SLOTS = 2000;

extern int32_t temp_base;
extern int32_t temp_index;
extern Array* temp_block;
extern Ref* temp_slots;
extern uint32_t temp_blocks_pushed;   // blocks the stack has grown by, ever

[[nodiscard]] inline int32_t temp_position() { return temp_base + temp_index; }

// Enters a (and everything it holds); null when the stack cannot grow.
Array* push_temp_walk(Array* a);
bool push_temp_block();
inline Array* push_temp(Array* a) {
    if (a && !(a->type & T_POINTER_ATOMS) && temp_index < TEMP_BLOCK_SLOTS) {
        temp_slots[temp_index++] = static_cast<Ref>(reinterpret_cast<char*>(a) - arena_base);
        return a;
    }
    return push_temp_walk(a);
}
void pop_temp_block();
int32_t free_temps_to(int32_t mark);
// Drops the entries above a position without releasing them, popping emptied blocks as
// free_temps_to does; the counts the entries stood for are the caller's to settle.
void drop_entries_to(int32_t position);
// Enters the n references as entries, in order, growing the stack as n entries made one by one
// would; nothing is walked or counted. False when the stack cannot grow.
[[nodiscard]] bool enter_run(const Ref* refs, int64_t n);

// A block that the plain algorithm makes at this point and that nothing reads, counted without
// being made: the counters take its bytes as its allocation would, and its TempStack entry is a
// shared stand-in that gives them back when it is freed, so that the counters and the stack's
// positions and blocks are those of the plain algorithm. False, with the error signalled, where
// that allocation would have failed for a pending error, the block limit or a full stack.
[[nodiscard]] bool enter_unmade_block_slow(int64_t bytes);
namespace temp_detail {
constexpr int64_t SMALL_STAND_INS = 4096;   // stand-ins of blocks below 16 KB, by word count
extern Ref small_stand_ins[SMALL_STAND_INS];
}  // namespace temp_detail
[[nodiscard, gnu::always_inline]] inline bool enter_unmade_block(int64_t bytes) {
    extern uint8_t error_number;
    // The common case: nothing to poll, the stand-in made, room in the current block. (The block
    // limit is far above the sizes this is used for.)
    const int64_t words = int64_t(uint64_t(bytes) / 4);
    if (words < temp_detail::SMALL_STAND_INS && words < 1024 && temp_index < TEMP_BLOCK_SLOTS &&
        !session_manager_active && break_count.load(std::memory_order_relaxed) == 0 &&
        !error_number) {
        if (const Ref r = temp_detail::small_stand_ins[words]) {
            count_made_block(bytes);
            temp_slots[temp_index++] = r;
            return true;
        }
    }
    return enter_unmade_block_slow(bytes);
}

// Retains r deeply, frees everything made since the mark, and enters r (with its contents) again.
[[nodiscard]] Array* keep_result(Array* r, int32_t mark);
void keep_three_results(Array* a, Array* b, Array* c, int32_t mark);

// The entry position of a routine. It frees nothing by itself: a routine that returns null early
// leaves its temporaries to the next earlier mark.
struct TempMark {
    int32_t at = temp_position();
    [[nodiscard]] Array* keep(Array* r) const { return keep_result(r, at); }
};
