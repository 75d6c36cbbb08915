// The routine table and its index by routine address.
//
// Invariant: routine_table[0] is the domain-error pair, and every entry's other slot is the
// domain-error routine of that valence.
#include "core/routines.h"

#include <cstdio>
#include <cstdlib>

#include "core/errors.h"

Array* domain_error_monad(Array*, Array*) { return fail_with(ERR_DOMAIN); }
Array* domain_error_dyad(Array*, Array*, Array*) { return fail_with(ERR_DOMAIN); }

RoutineEntry routine_table[ROUTINE_CAPACITY] = {{&domain_error_monad, &domain_error_dyad}};

namespace {

constexpr uint32_t INDEX_SLOTS = 2 * ROUTINE_CAPACITY;   // open addressing, half full at most
struct IndexSlot {
    const void* address;
    RoutineRef ref;
};
IndexSlot index_slots[INDEX_SLOTS];
uint32_t routine_count = 1;

uint32_t slot_of(const void* address) {
    auto bits = reinterpret_cast<uintptr_t>(address);
    return uint32_t((bits >> 2) * 0x9E3779B97F4A7C15ull >> 40) % INDEX_SLOTS;
}

RoutineRef enter(const void* address, MonadRoutine monad, DyadRoutine dyad) {
    if (!address) return NO_ROUTINE;
    uint32_t i = slot_of(address);
    while (index_slots[i].address) {
        if (index_slots[i].address == address) return index_slots[i].ref;
        i = (i + 1) % INDEX_SLOTS;
    }
    if (routine_count == ROUTINE_CAPACITY) {
        // A fixed program has a fixed number of routines; running out is a build fault.
        std::fprintf(stderr, "the routine table is full\n");
        std::abort();
    }
    RoutineRef r = routine_count++;
    routine_table[r] = {monad ? monad : &domain_error_monad, dyad ? dyad : &domain_error_dyad};
    index_slots[i] = {address, r};
    return r;
}

}  // namespace

RoutineRef routine_ref(MonadRoutine r) {
    return enter(reinterpret_cast<const void*>(r), r, nullptr);
}

RoutineRef routine_ref(DyadRoutine r) {
    return enter(reinterpret_cast<const void*>(r), nullptr, r);
}
