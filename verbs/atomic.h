// The atomic dyad: the atomic-dyad table, the column chosen by argument type, the conversions of
// arguments and results, and the loops of every kernel.
//
// A column holds the loops made for its kernel, not the kernel itself: the dyad loop over every
// pairing shape, and for a kernel whose result type is its argument type the in-place loops of
// insert and the scans. Arguments are converted to the column's argument type first, so a loop
// sees one atom type per argument. Insert and the scans (and the rank conjunction's fast path)
// read the table through the routines below.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/cells.h"
#include "core/forward.h"

// Column flag word: the argument type (one bit), the result type (one bit, or none for complex),
// the conversions of the result, and whether the function is associative.
constexpr uint32_t COLUMN_ARG_BOOLEAN = 0x1;
constexpr uint32_t COLUMN_ARG_INTEGER = 0x2;
constexpr uint32_t COLUMN_ARG_FLOATING = 0x4;
constexpr uint32_t COLUMN_ARG_COMPLEX = 0x8;
constexpr uint32_t COLUMN_RESULT_BOOLEAN = 0x10;
constexpr uint32_t COLUMN_RESULT_INTEGER = 0x20;
constexpr uint32_t COLUMN_RESULT_FLOATING = 0x40;
constexpr uint32_t COLUMN_RESULT_COMPLEX = 0x80;
constexpr uint32_t COLUMN_TO_FLOAT_IF_EXACT = 0x100;    // complex result to floating when exact
constexpr uint32_t COLUMN_DEMOTE_TO_INTEGER = 0x200;    // floating result to integer when it fits
constexpr uint32_t COLUMN_COMPLEX_TO_INTEGER = 0x400;   // complex to floating, then to integer
constexpr uint32_t COLUMN_ASSOCIATIVE = 0x800;

// Columns: 0 reduce and scan on booleans, 1 on integers, 2 floating (reduce, scan and dyad),
// 3 complex and every other type (reduce, scan and dyad), 4 dyad on booleans, 5 on integers.
constexpr int32_t COLUMN_COUNT = 6;

// Folds n items of g atoms into the accumulator: for the items from the last to the first,
// acc[j] = item[j] K acc[j]. The accumulator is separate from the items.
using FoldLoop = void (*)(const void* items, void* acc, int64_t n, int64_t g);
// In place over n items of g atoms: a prefix scan makes item k := item k-1 K item k from the
// first item on; a suffix scan makes item k := item k K item k+1 from the last item back.
using ScanLoop = void (*)(void* data, int64_t n, int64_t g);

struct AtomicColumn {
    DyadLoop dyad;
    FoldLoop fold;              // null when the result type differs from the argument type
    ScanLoop prefix_scan;       // likewise
    ScanLoop suffix_scan;       // likewise
    uint32_t flags;
};

struct AtomicDyadRow {
    uint32_t code;              // bits 0 to 7 the primitive id, bits 8 to 11 the truth table
    AtomicColumn columns[COLUMN_COUNT];
};

// The four truth bits, from the high bit down f(0,0) f(0,1) f(1,0) f(1,1); 0 for a function not
// closed on booleans. f(x,y) is (truth >> (3 - 2 * x - y)) & 1.
[[nodiscard]] constexpr uint32_t truth_table(const AtomicDyadRow& row) {
    return (row.code >> 8) & 15;
}
[[nodiscard]] constexpr uint8_t atomic_row_id(const AtomicDyadRow& row) {
    return uint8_t(row.code);
}

// Row 0 is all zero and stands for an id that is not atomic.
constexpr int32_t ATOMIC_ROW_COUNT = 21;
extern const AtomicDyadRow atomic_dyad_table[ATOMIC_ROW_COUNT];
// Primitive id -> row, one map per language level (the ids of the letter words differ).
extern const std::array<uint8_t, 256> ATOMIC_INDEX_7;
extern const std::array<uint8_t, 256> ATOMIC_INDEX_51A;

// Whether a primitive id of the running edition has a row in the atomic-dyad table.
[[nodiscard]] bool has_atomic_dyad_row(uint8_t id);
// The row of an id: row 0 for an id that is not atomic.
[[nodiscard]] const AtomicDyadRow& atomic_row_of_id(uint8_t id);
// The row of the operand f of a derived verb such as +/ (null for a null verb).
[[nodiscard]] const AtomicDyadRow* atomic_row_of_verb(const Array* verb);

// The dyad column of an id for the larger argument type: 4 boolean, 5 integer, 2 floating, 3
// every other type.
[[nodiscard]] const AtomicColumn& dyad_column(uint8_t id, uint32_t type);
// The reduce column of the operand f of a derived verb for its argument's type: 0 boolean,
// 1 integer, 2 floating, 3 every other type; null for a null verb or one whose f is not atomic.
[[nodiscard]] const AtomicColumn* reduce_column_of_verb(const Array* verb, uint32_t type);

[[nodiscard]] uint32_t column_argument_type(uint32_t flags);
[[nodiscard]] uint32_t column_result_type(uint32_t flags);
// The array in the column's argument type, always a new array the caller may overwrite.
[[nodiscard]] Array* convert_to_column_argument(uint32_t flags, Array* a);
// The result brought back to floating or integer as the column's flags ask.
[[nodiscard]] Array* convert_column_result(uint32_t flags, Array* z);

// x u y for the atomic primitive of the id: the column chosen by the larger argument type, the
// frames brought together by prefix agreement.
// One atom of a scalar type (boolean, integer, floating).
struct AtomValue {
    uint32_t type;
    union {
        uint8_t b;
        int32_t i;
        double f;
    };
};
// The atom atomic_dyad makes of two one-atom arguments by its one-atom path (the result's
// rank is the higher argument's), without making it; false where that path does not apply.
[[nodiscard]] bool atomic_scalar_atom(uint8_t id, const Array* x, const Array* y, AtomValue* z);
[[nodiscard]] Array* atomic_dyad(Array* x, Array* y, uint8_t id);
// The same through a row number, for the primitives whose id differs between levels.
[[nodiscard]] Array* atomic_dyad_of_row(Array* x, Array* y, int32_t row);
// x u y for the atomic primitive of the id at the cell ranks kx and ky, run straight through the
// ranked atom driver; = and ~: go to their own driver.
[[nodiscard]] Array* atomic_dyad_at_ranks(Array* x, Array* y, uint8_t id, int32_t kx, int32_t ky);
[[nodiscard]] Array* atomic_dyad_of_row_at_ranks(Array* x, Array* y, int32_t row, int32_t kx,
                                                 int32_t ky);

// The row of o., whose id differs between levels.
constexpr int32_t ROW_CIRCLE = 20;

// The loops of one kernel K: Z K(X, Y). The in-place loops need X, Y and Z alike.
template <auto K>
void fold_loop(const void* items, void* acc, int64_t n, int64_t g) {
    using T = typename KernelTypes<decltype(K)>::z_type;
    const T* x = static_cast<const T*>(items);
    T* a = static_cast<T*>(acc);
    if (g == 1) {
        T s = a[0];
        for (int64_t i = n; i-- > 0;) s = K(x[i], s);
        a[0] = s;
        return;
    }
    for (int64_t i = n; i-- > 0;) {
        const T* xi = x + i * g;
        for (int64_t j = g; j-- > 0;) a[j] = K(xi[j], a[j]);
    }
}

template <auto K>
void prefix_scan_loop(void* data, int64_t n, int64_t g) {
    using T = typename KernelTypes<decltype(K)>::z_type;
    T* d = static_cast<T*>(data);
    if (g == 1) {
        for (int64_t k = 1; k < n; ++k) d[k] = K(d[k - 1], d[k]);
        return;
    }
    for (int64_t k = 1; k < n; ++k) {
        const T* before = d + (k - 1) * g;
        T* item = d + k * g;
        for (int64_t j = 0; j < g; ++j) item[j] = K(before[j], item[j]);
    }
}

template <auto K>
void suffix_scan_loop(void* data, int64_t n, int64_t g) {
    using T = typename KernelTypes<decltype(K)>::z_type;
    T* d = static_cast<T*>(data);
    if (g == 1) {
        for (int64_t k = n - 1; k-- > 0;) d[k] = K(d[k], d[k + 1]);
        return;
    }
    for (int64_t k = n - 1; k-- > 0;) {
        T* item = d + k * g;
        const T* after = item + g;
        for (int64_t j = 0; j < g; ++j) item[j] = K(item[j], after[j]);
    }
}

// A column of the table: every loop of the kernel, with its flag word.
template <auto K>
constexpr AtomicColumn column(uint32_t flags) {
    using T = KernelTypes<decltype(K)>;
    using X = typename T::x_type;
    if constexpr (std::is_same_v<X, typename T::y_type> && std::is_same_v<X, typename T::z_type>)
        return {&dyad_loop<K>, &fold_loop<K>, &prefix_scan_loop<K>, &suffix_scan_loop<K>, flags};
    else
        return {&dyad_loop<K>, nullptr, nullptr, nullptr, flags};
}
