// Grade and sort.
//
// The order is total: items compare atom by atom, exactly (booleans and characters as unsigned
// bytes, integers as signed values, floating values as doubles with both zeros equal and every
// NaN equal to every other and above +infinity), and equal items by their index, ascending in
// both directions. Any correct sort therefore gives the one permutation; the paths below differ
// only in speed.
//
// Special cases: one atom per item of booleans, characters, and integers that are all valid
// indices below # y (counting); one atom per integer or floating item otherwise (a stable radix
// sort on keys that keep the order, when there are many items); everything else by a comparison
// sort of the item indices.
#include "verbs/grade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/convert.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/tempstack.h"

namespace {

enum class Direction { up, down };

constexpr int64_t RADIX_THRESHOLD = 2048;   // fewer items sort faster by comparison
constexpr int32_t DIGIT_BITS = 16;
constexpr int32_t DIGIT_VALUES = 1 << DIGIT_BITS;
constexpr int32_t KEY_DIGITS = 64 / DIGIT_BITS;

// ---- Counting ----

// Runs body(from, to) over [0, n) in pieces of POLL_STEPS, asking between pieces whether to go
// on; false once broken off.
template <class F>
bool in_pieces(int64_t n, F&& body) {
    for (int64_t from = 0; from < n; from += POLL_STEPS) {
        if (!poll_break()) return false;
        body(from, std::min(n, from + POLL_STEPS));
    }
    return true;
}

// Grades one-byte or small integer values: v[i] below `values` for every i.
template <class T>
bool count_values(const T* v, int64_t n, int64_t values, Direction d, int32_t* start, int32_t* z) {
    std::memset(start, 0, size_t(values) * 4);
    if (!in_pieces(n, [&](int64_t a, int64_t b) {
            for (int64_t i = a; i < b; ++i) ++start[int64_t(v[i])];
        }))
        return false;
    int32_t sum = 0;
    if (d == Direction::up) {
        for (int64_t c = 0; c < values; ++c) sum += std::exchange(start[c], sum);
    } else {
        for (int64_t c = values - 1; c >= 0; --c) sum += std::exchange(start[c], sum);
    }
    return in_pieces(n, [&](int64_t a, int64_t b) {
        for (int64_t i = a; i < b; ++i) z[start[int64_t(v[i])]++] = int32_t(i);
    });
}

// Null without an error when an integer is no valid index below n, so that the general path
// takes over.
Array* counting_grade(const Array* y, int64_t n, Direction d) {
    int64_t values;
    if (y->type == T_INTEGER) {
        const int32_t* v = atoms<int32_t>(y);
        int32_t largest = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (v[i] < 0 || v[i] >= n) return nullptr;
            largest = std::max(largest, v[i]);
        }
        values = int64_t(largest) + 1;
    } else {
        values = y->type == T_BOOLEAN ? 2 : 256;
    }
    Array* start = alloc_array(T_INTEGER, values, 1, nullptr);
    Array* z = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!start || !z) return nullptr;
    int32_t* s = atoms<int32_t>(start);
    int32_t* g = atoms<int32_t>(z);
    const bool done = y->type == T_INTEGER ? count_values(atoms<int32_t>(y), n, values, d, s, g)
                                           : count_values(atoms<uint8_t>(y), n, values, d, s, g);
    return done ? z : nullptr;
}

// ---- Keys that keep the order, for one-atom items ----

inline uint64_t integer_key(int32_t v) { return uint64_t(uint32_t(v) ^ 0x80000000u); }

inline uint64_t float_key(double v) {
    if (std::isnan(v)) return ~uint64_t(0);
    if (v == 0) v = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

Array* make_keys(const Array* y, int64_t n, Direction d) {
    Array* keys = alloc_array(T_FLOATING, n, 1, nullptr);
    if (!keys) return nullptr;
    uint64_t* k = atoms<uint64_t>(keys);
    const bool down = d == Direction::down;
    const bool made = y->type == T_INTEGER
        ? in_pieces(n, [&](int64_t a, int64_t b) {
              const int32_t* v = atoms<int32_t>(y);
              for (int64_t i = a; i < b; ++i) k[i] = integer_key(v[i]);
              if (down)
                  for (int64_t i = a; i < b; ++i) k[i] = 0xffffffffu - k[i];
          })
        : in_pieces(n, [&](int64_t a, int64_t b) {
              const double* v = atoms<double>(y);
              for (int64_t i = a; i < b; ++i) k[i] = float_key(v[i]);
              if (down)
                  for (int64_t i = a; i < b; ++i) k[i] = ~k[i];
          });
    return made ? keys : nullptr;
}

// A stable least-significant-digit sort of the keys, carrying the indices; a digit that every
// key shares is skipped.
Array* radix_grade(uint64_t* keys, int64_t n) {
    Array* counts_array = alloc_array(T_INTEGER, int64_t(KEY_DIGITS) * DIGIT_VALUES, 1, nullptr);
    Array* other_keys = alloc_array(T_FLOATING, n, 1, nullptr);
    Array* indices = make_progression(n, 0, 1);
    Array* other_indices = alloc_array(T_INTEGER, n, 1, nullptr);
    if (!counts_array || !other_keys || !indices || !other_indices) return nullptr;
    int32_t* counts = atoms<int32_t>(counts_array);
    std::memset(counts, 0, size_t(KEY_DIGITS) * DIGIT_VALUES * 4);
    if (!in_pieces(n, [&](int64_t a, int64_t b) {
            for (int64_t i = a; i < b; ++i)
                for (int32_t p = 0; p < KEY_DIGITS; ++p) {
                    const uint64_t digit = (keys[i] >> (p * DIGIT_BITS)) & (DIGIT_VALUES - 1);
                    ++counts[p * DIGIT_VALUES + int64_t(digit)];
                }
        }))
        return nullptr;
    uint64_t* from_keys = keys;
    uint64_t* to_keys = atoms<uint64_t>(other_keys);
    int32_t* from = atoms<int32_t>(indices);
    int32_t* to = atoms<int32_t>(other_indices);
    Array* result = indices;
    for (int32_t p = 0; p < KEY_DIGITS; ++p) {
        int32_t* start = counts + p * DIGIT_VALUES;
        const uint32_t shift = uint32_t(p * DIGIT_BITS);
        if (start[(from_keys[0] >> shift) & (DIGIT_VALUES - 1)] == n) continue;
        int32_t sum = 0;
        for (int32_t c = 0; c < DIGIT_VALUES; ++c) sum += std::exchange(start[c], sum);
        if (!in_pieces(n, [&](int64_t a, int64_t b) {
                for (int64_t i = a; i < b; ++i) {
                    const int32_t at = start[(from_keys[i] >> shift) & (DIGIT_VALUES - 1)]++;
                    to_keys[at] = from_keys[i];
                    to[at] = from[i];
                }
            }))
            return nullptr;
        std::swap(from_keys, to_keys);
        std::swap(from, to);
        result = result == indices ? other_indices : indices;
    }
    return result;
}

Array* sort_keys(uint64_t* keys, int64_t n) {
    Array* z = make_progression(n, 0, 1);
    if (!z) return nullptr;
    int32_t* v = atoms<int32_t>(z);
    std::sort(v, v + n, [keys](int32_t a, int32_t b) {
        return keys[a] < keys[b] || (keys[a] == keys[b] && a < b);
    });
    return z;
}

// ---- Comparison of whole items ----

inline int compare_atoms(uint8_t a, uint8_t b) { return (a > b) - (a < b); }
inline int compare_atoms(int32_t a, int32_t b) { return (a > b) - (a < b); }
inline int compare_atoms(double a, double b) {
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    return std::isnan(a) - std::isnan(b);
}

template <class T>
int compare_items(const T* a, const T* b, int64_t length) {
    for (int64_t i = 0; i < length; ++i)
        if (const int c = compare_atoms(a[i], b[i])) return c;
    return 0;
}

// Sorts g by a strict total order: runs sorted alone, then merged pass by pass, asking between
// pieces whether to go on (false once broken off). The order is total, so this is the one
// permutation any sort gives; without room for the second buffer it is one sort unbroken.
template <class Less>
bool sort_indices(int32_t* g, int64_t n, Less less) {
    constexpr int64_t RUN = 2048;
    const uint64_t bytes = uint64_t(n) * 4;
    if (n <= RUN) {
        std::sort(g, g + n, less);
        return true;
    }
    void* scratch = arena_allocate(bytes, 16);
    if (!scratch) {
        std::sort(g, g + n, less);
        return true;
    }
    bool going = true;
    for (int64_t a = 0; going && a < n; a += RUN) {
        std::sort(g + a, g + std::min(n, a + RUN), less);
        going = ((a / RUN) % 32 != 31) || poll_break();
    }
    int32_t* from = g;
    int32_t* to = static_cast<int32_t*>(scratch);
    int64_t since_poll = 0;
    for (int64_t width = RUN; going && width < n; width *= 2) {
        for (int64_t lo = 0; going && lo < n; lo += 2 * width) {
            const int64_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            int64_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                to[k++] = less(from[j], from[i]) ? from[j++] : from[i++];
                if (++since_poll == POLL_STEPS) {
                    since_poll = 0;
                    if (!(going = poll_break())) break;
                }
            }
            if (!going) break;
            std::memcpy(to + k, from + i, size_t(mid - i) * 4);
            k += mid - i;
            std::memcpy(to + k, from + j, size_t(hi - j) * 4);
        }
        std::swap(from, to);
    }
    if (going && from != g) std::memcpy(g, from, bytes);
    arena_free(scratch, bytes, 16);
    return going;
}

template <class T>
Array* sort_items(const Array* y, int64_t n, int64_t length, Direction d) {
    Array* z = make_progression(n, 0, 1);
    if (!z) return nullptr;
    const T* v = atoms<T>(y);
    const int sign = d == Direction::up ? 1 : -1;
    int32_t* g = atoms<int32_t>(z);
    const bool sorted = sort_indices(g, n, [v, length, sign](int32_t a, int32_t b) {
        const int c = compare_items(v + a * length, v + b * length, length) * sign;
        return c < 0 || (c == 0 && a < b);
    });
    return sorted ? z : nullptr;
}

Array* general_grade(const Array* y, int64_t n, int64_t length, Direction d) {
    if (length == 1 && (y->type == T_INTEGER || y->type == T_FLOATING)) {
        Array* keys = make_keys(y, n, d);
        if (!keys) return nullptr;
        uint64_t* k = atoms<uint64_t>(keys);
        return n >= RADIX_THRESHOLD ? radix_grade(k, n) : sort_keys(k, n);
    }
    switch (y->type) {
    case T_INTEGER:
        return sort_items<int32_t>(y, n, length, d);
    case T_FLOATING:
        return sort_items<double>(y, n, length, d);
    default:
        return sort_items<uint8_t>(y, n, length, d);
    }
}

Array* grade(Direction d, Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    if (y->type == T_COMPLEX && !(y = convert_or_fail(T_FLOATING, y))) return nullptr;
    if (!(y->type & (T_BOOLEAN | T_LITERAL | T_INTEGER | T_FLOATING))) return fail_with(ERR_DOMAIN);
    const int64_t n = y->rank ? axes(y)[0] : 1;
    const int64_t length = atoms_per_item(y);
    if (n <= 1 || length == 0) return mark.keep(item_indices(y));
    if (length == 1 && y->type != T_FLOATING) {
        Array* z = counting_grade(y, n, d);
        if (z || error_number) return mark.keep(z);
    }
    return mark.keep(general_grade(y, n, length, d));
}

// The items of x at the indices of a grade: index error when x has fewer items than the grade.
Array* items_in_order(Array* x, const Array* g) {
    const int64_t n = x->rank ? axes(x)[0] : 1;
    if (g->atom_count > n) return fail_with(ERR_INDEX);
    const int32_t r = x->rank ? x->rank : 1;
    int32_t shape[MAX_RANK];
    shape[0] = g->atom_count;
    std::memcpy(shape + 1, axes(x) + 1, 4 * size_t(r - 1));
    const int64_t item = atoms_per_item(x);
    Array* z = alloc_array(x->type, g->atom_count * item, r, shape);
    if (!z) return nullptr;
    const size_t bytes = size_t(item) * atom_size(x->type);
    const int32_t* gi = atoms<int32_t>(g);
    const char* from = atoms<char>(x);
    char* to = atoms<char>(z);
    for (int32_t i = 0; i < g->atom_count; ++i, to += bytes)
        std::memcpy(to, from + gi[i] * bytes, bytes);
    return z;
}

// ---- Sorting the values themselves ----

// y /: y (and y \: y) of many one-atom integers or doubles: the keys are sorted alone, by a
// stable least-significant-digit sort in 11-bit digits, and the values are read back from them.
// The keys are a one-to-one map of the values that keeps the order, so the values come back as
// they were; where the order holds distinct values equal (both zeros, NaNs) the keys could not
// give back which was which, and the grade serves instead. The counters are told of the blocks
// the grade and its radix sort make and give back (keys, digit counts, indices and second
// buffers); the sort's own scratch is not counted, as it stands for them.
constexpr int32_t SORT_DIGIT_BITS = 11;
constexpr int32_t SORT_DIGIT_VALUES = 1 << SORT_DIGIT_BITS;

template <class K>
bool radix_sort_keys(K* keys, K* other, int64_t n) {
    constexpr int32_t digits = (8 * int32_t(sizeof(K)) + SORT_DIGIT_BITS - 1) / SORT_DIGIT_BITS;
    static thread_local int32_t counts[digits][SORT_DIGIT_VALUES];
    std::memset(counts, 0, sizeof counts);
    if (!in_pieces(n, [&](int64_t a, int64_t b) {
            for (int64_t i = a; i < b; ++i) {
                const K k = keys[i];
                for (int32_t p = 0; p < digits; ++p)
                    ++counts[p][(k >> (p * SORT_DIGIT_BITS)) & (SORT_DIGIT_VALUES - 1)];
            }
        }))
        return false;
    K* from = keys;
    K* to = other;
    for (int32_t p = 0; p < digits; ++p) {
        int32_t* start = counts[p];
        const uint32_t shift = uint32_t(p * SORT_DIGIT_BITS);
        if (start[(from[0] >> shift) & (SORT_DIGIT_VALUES - 1)] == n) continue;
        int32_t sum = 0;
        for (int32_t c = 0; c < SORT_DIGIT_VALUES; ++c) sum += std::exchange(start[c], sum);
        if (!in_pieces(n, [&](int64_t a, int64_t b) {
                for (int64_t i = a; i < b; ++i)
                    to[start[(from[i] >> shift) & (SORT_DIGIT_VALUES - 1)]++] = from[i];
            }))
            return false;
        std::swap(from, to);
    }
    if (from != keys) std::memcpy(keys, from, size_t(n) * sizeof(K));
    return true;
}

// Whether the doubles hold a zero of negative sign or a NaN.
bool has_unkeyed_double(const double* v, int64_t n) {
    bool found = false;
    for (int64_t i = 0; i < n; ++i) {
        uint64_t bits;
        std::memcpy(&bits, v + i, 8);
        found |= bits == (uint64_t(1) << 63) || v[i] != v[i];
    }
    return found;
}

// The blocks the grade's radix path makes and gives back before its result is kept.
int64_t radix_grade_blocks(int64_t n) {
    return 2 * block_bytes(T_FLOATING, n, 1) +
           block_bytes(T_INTEGER, int64_t(KEY_DIGITS) * DIGIT_VALUES, 1) +
           2 * block_bytes(T_INTEGER, n, 1);
}

// Null, with nothing signalled, when the values cannot be sorted by themselves.
Array* sort_values(Direction d, Array* y) {
    if (y->rank != 1 || !(y->type == T_INTEGER || y->type == T_FLOATING)) return nullptr;
    const int64_t n = y->atom_count;
    if (n < RADIX_THRESHOLD) return nullptr;
    if (y->type == T_INTEGER) {
        // Integers that are all valid indices below # y are graded by counting, kept as before.
        const int32_t* v = atoms<int32_t>(y);
        bool all_indices = true;
        for (int64_t i = 0; i < n; ++i) all_indices &= v[i] >= 0 && v[i] < n;
        if (all_indices) return nullptr;
    } else if (has_unkeyed_double(atoms<double>(y), n)) {
        return nullptr;
    }
    const uint64_t scratch_bytes = uint64_t(n) * (y->type == T_INTEGER ? 4 : 8);
    void* scratch = arena_allocate(scratch_bytes, 16);
    if (!scratch) return nullptr;
    count_unmade_blocks(radix_grade_blocks(n));
    Array* z = alloc_array(y->type, n, 1, nullptr);
    if (!z) {
        arena_free(scratch, scratch_bytes, 16);
        return nullptr;
    }
    const bool up = d == Direction::up;
    bool sorted;
    if (y->type == T_INTEGER) {
        const uint32_t* v = atoms<uint32_t>(y);
        uint32_t* k = atoms<uint32_t>(z);
        const uint32_t flip = up ? 0x80000000u : 0x7fffffffu;
        for (int64_t i = 0; i < n; ++i) k[i] = v[i] ^ flip;
        sorted = radix_sort_keys(k, static_cast<uint32_t*>(scratch), n);
        for (int64_t i = 0; i < n; ++i) k[i] ^= flip;
    } else {
        const double* v = atoms<double>(y);
        uint64_t* k = atoms<uint64_t>(z);
        for (int64_t i = 0; i < n; ++i) {
            const uint64_t key = float_key(v[i]);
            k[i] = up ? key : ~key;
        }
        sorted = radix_sort_keys(k, static_cast<uint64_t*>(scratch), n);
        for (int64_t i = 0; i < n; ++i) {
            const uint64_t key = up ? k[i] : ~k[i];
            k[i] = key >> 63 ? key & ~(uint64_t(1) << 63) : ~key;
        }
    }
    arena_free(scratch, scratch_bytes, 16);
    return sorted ? z : nullptr;
}

Array* sort_by(Direction d, Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    if (x == y) {
        if (Array* z = sort_values(d, y)) return mark.keep(z);
        if (error_number) return nullptr;
    }
    Array* g = grade(d, y);
    if (!g) return nullptr;
    return mark.keep(items_in_order(x, g));
}

}  // namespace

Array* grade_up(Array* y) { return grade(Direction::up, y); }
Array* grade_down(Array* y) { return grade(Direction::down, y); }
Array* sort_up(Array* x, Array* y) { return sort_by(Direction::up, x, y); }
Array* sort_down(Array* x, Array* y) { return sort_by(Direction::down, x, y); }

Array* grade_up_monad(Array* y, Array*) { return grade_up(y); }
Array* grade_down_monad(Array* y, Array*) { return grade_down(y); }
Array* sort_up_dyad(Array* x, Array* y, Array*) { return sort_up(x, y); }
Array* sort_down_dyad(Array* x, Array* y, Array*) { return sort_down(x, y); }
