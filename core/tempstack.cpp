// The TempStack: a chain of 2000-slot boxed blocks whose slot 0 links to the previous block.
//
// Invariant: the first block is pushed by start-up's first allocation and never popped, since
// every mark lies at or above the position start-up left.
#include "core/tempstack.h"

#include <cstring>
#include <unordered_map>

#include "core/arrays.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/workstack.h"

int32_t temp_base = -TEMP_BLOCK_SLOTS;
int32_t temp_index = TEMP_BLOCK_SLOTS;
Array* temp_block = nullptr;
Ref* temp_slots = nullptr;
uint32_t temp_blocks_pushed = 0;

namespace {

inline bool enter(Array* a) {
    if (temp_index == TEMP_BLOCK_SLOTS && !push_temp_block()) return false;
    temp_slots[temp_index++] = ref_of(a);
    return true;
}

}  // namespace

void drop_entries_to(int32_t position) {
    while (position < temp_position()) {
        if (temp_index <= 1) {
            pop_temp_block();
        } else {
            const int32_t lowest = position - temp_base > 1 ? position - temp_base : 1;
            temp_index = lowest;
        }
    }
}

bool enter_run(const Ref* refs, int64_t n) {
    while (n > 0) {
        if (temp_index == TEMP_BLOCK_SLOTS && !push_temp_block()) return false;
        const int64_t room = TEMP_BLOCK_SLOTS - temp_index;
        const int64_t k = n < room ? n : room;
        std::memcpy(temp_slots + temp_index, refs, 4 * size_t(k));
        temp_index += int32_t(k);
        refs += k;
        n -= k;
    }
    return true;
}

bool push_temp_block() {
    int64_t bytes = block_bytes(T_BOXED, TEMP_BLOCK_SLOTS, 1);
    auto* b = static_cast<Array*>(allocate_block(bytes, 1));
    if (!b) return false;
    b->type = T_BOXED;
    b->use_count = 1;
    b->atom_count = TEMP_BLOCK_SLOTS;
    b->rank = 1;
    axes(b)[0] = TEMP_BLOCK_SLOTS;
    atoms<Ref>(b)[0] = ref_of(temp_block);
    temp_block = b;
    temp_slots = atoms<Ref>(b);
    temp_base += TEMP_BLOCK_SLOTS;
    temp_index = 1;
    ++temp_blocks_pushed;
    return true;
}

void pop_temp_block() {
    Array* popped = temp_block;
    temp_block = deref(temp_slots[0]);
    temp_slots = temp_block ? atoms<Ref>(temp_block) : nullptr;
    temp_index = TEMP_BLOCK_SLOTS;
    temp_base -= TEMP_BLOCK_SLOTS;
    release_shallow(popped);
}

namespace {

// The walk over every level, for arrays whose children hold references of their own.
Array* push_nested(Array* a) {
    // A push that cannot finish takes back what it entered, so that no entry stands for a use
    // its caller is about to give back.
    const int32_t start = temp_position();
    DeepWalk walk;
    if (walk.run(
            a,
            [](Array* x, uint64_t n) {
                for (uint64_t k = 0; k < n; ++k)
                    if (!enter(x)) return false;
                return true;
            },
            [](Array*, uint64_t) {}))
        return a;
    drop_entries_to(start);
    return nullptr;
}

}  // namespace

// The children of an array that hold no references are entered here directly; only those that
// do take the walk.
Array* push_temp_walk(Array* a) {
    if (!a) return nullptr;
    if (!(a->type & T_POINTER_ATOMS)) return enter(a) ? a : nullptr;
    const int32_t start = temp_position();
    const walk_detail::RefSpan span = walk_detail::child_refs(a);
    const Ref* r = span.refs;
    for (uint32_t i = 0; i < span.count; ++i) {
        Array* c = deref(r[i]);
        if (!c) continue;
        if (!((c->type & T_POINTER_ATOMS) ? push_nested(c) != nullptr : enter(c))) {
            drop_entries_to(start);
            return nullptr;
        }
    }
    if (!enter(a)) {
        drop_entries_to(start);
        return nullptr;
    }
    return a;
}

namespace {

// Stand-ins are permanent in their own way: no count moves them, and releasing their entry gives
// back the bytes they stand for (their one atom). They are made once per size, outside the
// counters (they are not values), and never freed.
constexpr int32_t STAND_IN_USE_COUNT = PERMANENT_USE_COUNT + 1;
using temp_detail::SMALL_STAND_INS;
using temp_detail::small_stand_ins;
std::unordered_map<int64_t, Ref> large_stand_ins;

Array* make_stand_in(int64_t bytes) {
    auto* a = static_cast<Array*>(arena_allocate(20, 16));
    if (!a) return nullptr;
    *a = {T_INTEGER, STAND_IN_USE_COUNT, 1, 0};
    atoms<int32_t>(a)[0] = int32_t(bytes);
    return a;
}

[[gnu::noinline]] Array* new_stand_in(int64_t bytes) {
    Ref& r = bytes / 4 < SMALL_STAND_INS ? small_stand_ins[bytes / 4] : large_stand_ins[bytes];
    if (!r) r = ref_of(make_stand_in(bytes));
    return deref(r);
}

inline Array* stand_in_for(int64_t bytes) {
    if (bytes / 4 < SMALL_STAND_INS && small_stand_ins[bytes / 4])
        return deref(small_stand_ins[bytes / 4]);
    return new_stand_in(bytes);
}

// The entry of a block that is not made, released.
inline void release_stand_in(const Array* a) {
    if (a->use_count == STAND_IN_USE_COUNT) bytes_in_use -= atoms<int32_t>(a)[0];
}

// Lets go of one entry's hold; false, with nothing done, for the last hold of its block.
inline bool release_entry(Array* a) {
    if (a->use_count >= PERMANENT_USE_COUNT) {
        release_stand_in(a);
        return true;
    }
    if (a->use_count == 1) return false;
    --a->use_count;
    return true;
}

}  // namespace

Ref temp_detail::small_stand_ins[SMALL_STAND_INS];

bool enter_unmade_block_slow(int64_t bytes) {
    if (!poll_break()) return false;
    if (edition->block_limit && bytes >= edition->block_limit) {
        signal_error(ERR_LIMIT);
        return false;
    }
    Array* s = stand_in_for(bytes);
    if (!s) {
        signal_error(ERR_WS_FULL);
        return false;
    }
    count_made_block(bytes);
    if (temp_index < TEMP_BLOCK_SLOTS) {
        temp_slots[temp_index++] = ref_of(s);
        return true;
    }
    if (enter(s)) return true;
    bytes_in_use -= bytes;
    return false;
}

namespace {

[[gnu::noinline]] int32_t free_temps_from_here(int32_t mark) {
    while (mark < temp_position()) {
        if (temp_index <= 1) {
            pop_temp_block();
            continue;
        }
        const int32_t lowest = mark - temp_base > 1 ? mark - temp_base : 1;
        // Freeing touches no entry, so the index is kept here until the block's run is done.
        const Ref* const slots = temp_slots;
        int32_t i = temp_index;
        while (i > lowest) {
            Array* a = deref(slots[--i]);
            if (!release_entry(a)) {
                a->use_count = 0;
                free_block(a);
            }
        }
        temp_index = i;
    }
    return mark;
}

}  // namespace

int32_t free_temps_to(int32_t mark) {
    // The common case, without a call: the entries above the mark are in the current block and
    // none is the last hold of its block. From the first that is, the general walk goes on.
    const int32_t lowest = mark - temp_base;
    if (lowest >= 1 && lowest < temp_index) {
        const Ref* const slots = temp_slots;
        int32_t i = temp_index;
        do {
            if (!release_entry(deref(slots[i - 1]))) break;
        } while (--i > lowest);
        temp_index = i;
        if (i == lowest) return mark;
    }
    return mark < temp_position() ? free_temps_from_here(mark) : mark;
}

namespace {

// Whether the entries above the mark are exactly those that pushing r would make, in that order,
// within the current block: then the retain, the release of those entries and the push cancel
// out, and keeping r changes nothing. Only leaves and boxes of leaves are looked at.
bool already_kept(const Array* r, int32_t mark) {
    const int32_t above = temp_position() - mark;
    if (above < 1 || above >= temp_index) return false;
    const Ref* entry = temp_slots + (temp_index - above);
    if (entry[above - 1] != ref_of(r)) return false;
    if (!(r->type & T_POINTER_ATOMS)) return above == 1;
    const walk_detail::RefSpan span = walk_detail::child_refs(const_cast<Array*>(r));
    const Ref* items = span.refs;
    int32_t k = 0;
    for (uint32_t i = 0; i < span.count; ++i) {
        if (!items[i]) continue;
        if (k == above - 1 || entry[k] != items[i] || (deref(items[i])->type & T_POINTER_ATOMS))
            return false;
        ++k;
    }
    return k == above - 1;
}

}  // namespace

Array* keep_result(Array* r, int32_t mark) {
    if (!r) return nullptr;
    if (already_kept(r, mark)) return r;
    retain_deep(r);
    free_temps_to(mark);
    if (push_temp(r)) return r;
    // The retain above is this call's own: without an entry to stand for it, it is given back.
    release_deep(r);
    return nullptr;
}

void keep_three_results(Array* a, Array* b, Array* c, int32_t mark) {
    retain_deep(a);
    retain_deep(b);
    retain_deep(c);
    free_temps_to(mark);
    for (Array* r : {a, b, c}) {
        if (r && !push_temp(r)) release_deep(r);
    }
}
