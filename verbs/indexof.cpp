// Index-of and item hashing.
//
// Items of one byte are found through a 256-entry table, one-atom integers through a table
// addressed by value; everything else through an open-addressing table of prime size, at least
// twice the number of items of x, probed linearly from a slot given by a key of the item. The
// table keeps only the first of equal items, so the first occurrence is always the one found,
// and it always keeps empty slots, so every probe ends.
//
// Exact lookups (a zero tolerance, or items that are neither floating, complex nor boxed) find the
// same index whatever the keys are, so they hash the whole item. Tolerant lookups find an item
// only in the probe runs they visit, so their results in corner cases follow from the keys and
// the probe order: those keep the system's keys exactly. A cell of y is looked up tolerantly by
// two probes, from the keys of its first number scaled up and down by the tolerance; items of x
// are entered with the unscaled key. A first slot is the magnitude of the key, taken in 64 bits,
// modulo the size, and a zero of either sign is keyed as +0, so that i. agrees with = .
//
// The older level keeps no table: each item of x gets one hash byte, and a cell compares with
// the items of its byte in index order (twice, from its first number scaled down and up, when
// tolerant), so it finds the first equal item; boxes there are looked up once, by match.
//
// Special cases: one-byte items; one-atom integers within the table's size (the direct table);
// x i. x under exact lookup (one pass that builds and answers at once); fill-box items (looked up
// as their boxes); items of 4 and 8 bytes under exact lookup (compared as words); boxes under
// exact lookup (hashed by their whole contents); tolerant lookups whose walks grow long (the same
// table rebuilt with an index of its runs, see below).
#include "verbs/indexof.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "verbs/box.h"
#include "verbs/complex.h"
#include "verbs/match.h"

namespace {

// The first prime above each power of two from 2^7 to 2^30.
constexpr int64_t HASH_TABLE_PRIMES[] = {
    131,       257,       521,       1031,      2053,      4099,      8209,      16411,
    32771,     65537,     131101,    262147,    524309,    1048583,   2097169,   4194319,
    8388617,   16777259,  33554467,  67108879,  134217757, 268435459, 536870923, 1073741827};
static_assert(sizeof HASH_TABLE_PRIMES / sizeof HASH_TABLE_PRIMES[0] == 24);

int64_t hash_table_size(int64_t n) {
    const int64_t want = 2 * n;
    for (const int64_t p : HASH_TABLE_PRIMES)
        if (p >= want) return p;
    return want;
}

// ---- Keys ----

inline uint64_t first_slot(int32_t key, uint64_t size) {
    return uint64_t(key < 0 ? -int64_t(key) : int64_t(key)) % size;
}

inline int32_t end_bytes_key(const uint8_t* b, int64_t length) {
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[length - 2]) << 8 |
                   uint32_t(b[length - 1]));
}

inline double unsigned_zero(double v) { return v == 0 ? 0.0 : v; }

inline int32_t high_word(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return int32_t(uint32_t(bits >> 32));
}

// The key of a boxed item by the contents of its first box, numbers scaled first.
int32_t box_key(const Ref* item, double scale) {
    const Array* c = deref(item[0]);
    const int64_t n = c->atom_count;
    if ((c->type & T_TEXT) && n) {
        const uint8_t* b = atoms<uint8_t>(c);
        return n == 1 ? int32_t(b[0]) : end_bytes_key(b, n);
    }
    if (n == 0 || !(c->type & T_NUMERIC)) {
        if (c->rank == 0) return 32;
        return end_bytes_key(reinterpret_cast<const uint8_t*>(axes(c)), 4 * int64_t(c->rank));
    }
    double v;
    switch (c->type) {
    case T_BOOLEAN: v = atoms<uint8_t>(c)[0]; break;
    case T_INTEGER: v = atoms<int32_t>(c)[0]; break;
    case T_FLOATING: v = atoms<double>(c)[0]; break;
    default: v = atoms<Complex>(c)[0].re; break;
    }
    return high_word(unsigned_zero(v * scale));
}

inline uint64_t mix_word(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

uint64_t hash_bytes(const uint8_t* p, int64_t length) {
    uint64_t h = uint64_t(length) * 0x9e3779b97f4a7c15ULL;
    int64_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x9e3779b97f4a7c15ULL;
        h ^= h >> 29;
    }
    if (i < length) {
        uint64_t w = 0;
        std::memcpy(&w, p + i, size_t(length - i));
        h ^= w;
    }
    return mix_word(h);
}

// Runs body(a, b) over [0, n) in pieces of POLL_STEPS, polling the break between pieces (the
// loops inside the pieces hold no call); a break, or any pending error, stops it, body's false
// too. False when stopped; the search then fails on the pending error.
template <class F>
bool by_pieces(int64_t n, F&& body, int64_t piece = POLL_STEPS) {
    for (int64_t a = 0; a < n; a += piece) {
        if (a && !poll_break()) return false;
        if (!body(a, std::min(n, a + piece))) return false;
    }
    return true;
}

// Tolerant walks may pass long runs of slots for each item: their pieces are shorter.
constexpr int64_t WALK_PIECE = 4096;

// ---- Item policies: the first slot of an item and the equality of two items ----

template <class W>
struct ExactWords {
    static W load(const uint8_t* p) {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    uint64_t start(const uint8_t* item, uint64_t size) const { return mix_word(load(item)) % size; }
    bool equal(const uint8_t* a, const uint8_t* b) const { return load(a) == load(b); }
};

struct ExactBytes {
    int64_t length;
    uint64_t start(const uint8_t* item, uint64_t size) const {
        return hash_bytes(item, length) % size;
    }
    bool equal(const uint8_t* a, const uint8_t* b) const {
        return std::memcmp(a, b, size_t(length)) == 0;
    }
};

struct TolerantFloats {
    int64_t count;
    static double first(const uint8_t* item) {
        double v;
        std::memcpy(&v, item, 8);
        return v;
    }
    uint64_t start(const uint8_t* item, uint64_t size) const {
        return first_slot(high_word(unsigned_zero(first(item))), size);
    }
    uint64_t start_scaled(const uint8_t* item, double scale, uint64_t size) const {
        return first_slot(high_word(unsigned_zero(first(item) * scale)), size);
    }
    bool equal(const uint8_t* a, const uint8_t* b) const {
        const double* x = reinterpret_cast<const double*>(a);
        const double* y = reinterpret_cast<const double*>(b);
        for (int64_t i = 0; i < count; ++i)
            if (!tolerant_equal(x[i], y[i])) return false;
        return true;
    }
};

struct TolerantComplex {
    int64_t count;
    uint64_t start(const uint8_t* item, uint64_t size) const {
        return TolerantFloats{1}.start(item, size);
    }
    uint64_t start_scaled(const uint8_t* item, double scale, uint64_t size) const {
        return TolerantFloats{1}.start_scaled(item, scale, size);
    }
    bool equal(const uint8_t* a, const uint8_t* b) const {
        const Complex* x = reinterpret_cast<const Complex*>(a);
        const Complex* y = reinterpret_cast<const Complex*>(b);
        for (int64_t i = 0; i < count; ++i)
            if (!complex_tolerant_equal(x[i], y[i])) return false;
        return true;
    }
};

struct Boxes {
    int64_t count;
    static const Ref* refs(const uint8_t* item) { return reinterpret_cast<const Ref*>(item); }
    uint64_t start(const uint8_t* item, uint64_t size) const {
        return first_slot(box_key(refs(item), 1.0), size);
    }
    uint64_t start_scaled(const uint8_t* item, double scale, uint64_t size) const {
        return first_slot(box_key(refs(item), scale), size);
    }
    // A failed match counts as a mismatch; its pending error fails the search afterwards.
    bool equal(const uint8_t* a, const uint8_t* b) const {
        const Ref* x = refs(a);
        const Ref* y = refs(b);
        for (int64_t i = 0; i < count; ++i)
            if (!arrays_match(deref(x[i]), deref(y[i]))) return false;
        return true;
    }
};

// A hash of a box's contents that all contents matching exactly share: the shape; the bytes of
// text; numbers as doubles whatever their type (a zero as +0, a complex number with no
// imaginary part as its real part); nothing more for empty or boxed contents.
uint64_t contents_hash(const Array* c) {
    uint64_t h = hash_bytes(reinterpret_cast<const uint8_t*>(axes(c)), 4 * int64_t(c->rank));
    if (is_empty(c)) return h;
    const int64_t n = c->atom_count;
    auto add = [&h](double v) {
        v = unsigned_zero(v);
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        h = (h ^ bits) * 0x9e3779b97f4a7c15ULL;
        h ^= h >> 29;
    };
    switch (c->type) {
    case T_BOOLEAN: for (int64_t i = 0; i < n; ++i) add(atoms<uint8_t>(c)[i]); break;
    case T_INTEGER: for (int64_t i = 0; i < n; ++i) add(atoms<int32_t>(c)[i]); break;
    case T_FLOATING: for (int64_t i = 0; i < n; ++i) add(atoms<double>(c)[i]); break;
    case T_COMPLEX:
        for (int64_t i = 0; i < n; ++i) {
            const Complex z = atoms<Complex>(c)[i];
            add(z.re);
            if (z.im != 0) add(z.im);
        }
        break;
    case T_LITERAL:
    case T_NAME: return mix_word(h ^ hash_bytes(atoms<uint8_t>(c), n) ^ c->type);
    case T_BOXED:
        // Nested contents are hashed whole, so that nested boxes do not all share one key.
        for (int64_t i = 0; i < n; ++i) h = mix_word(h ^ contents_hash(box_item(c, i)));
        return mix_word(h ^ T_BOXED);
    case T_FILLBOX:
        for (int64_t i = 0; i < n; ++i)
            h = mix_word(h ^ contents_hash(deref(atoms<FillBoxAtom>(c)[i].contents)));
        return mix_word(h ^ T_BOXED);
    default: return mix_word(h ^ c->type);
    }
    return mix_word(h);
}

// What tolerantly matching nested contents share, depth first: every shape, the class of every
// array (empty, numeric, text of its type, box-like), the bytes of text, and the first non-empty
// numeric array met, whose first atom alone may key the contents (numbers compare tolerantly).
struct NestedDigest {
    uint64_t hash = 0;
    const Array* numbers = nullptr;
};

void digest_nested(const Array* c, NestedDigest& d) {
    const auto* shape = reinterpret_cast<const uint8_t*>(axes(c));
    uint64_t h = d.hash ^ hash_bytes(shape, 4 * int64_t(c->rank));
    const int64_t n = c->atom_count;
    if (n == 0) {
        d.hash = mix_word(h ^ 1);
    } else if (c->type & T_NUMERIC) {
        if (!d.numbers) d.numbers = c;
        d.hash = mix_word(h ^ 2);
    } else if (c->type & T_TEXT) {
        d.hash = mix_word(h ^ hash_bytes(atoms<uint8_t>(c), n) ^ c->type);
    } else if (c->type == T_BOXED || c->type == T_FILLBOX) {
        d.hash = mix_word(h ^ 3);
        for (int64_t i = 0; i < n; ++i)
            digest_nested(c->type == T_BOXED ? box_item(c, i)
                                             : deref(atoms<FillBoxAtom>(c)[i].contents),
                          d);
    } else {
        d.hash = mix_word(h ^ c->type);
    }
}

// Contents that are themselves boxes with atoms: the system's keys give them all one key.
inline bool is_nested(const Array* c) {
    return c->atom_count && (c->type == T_BOXED || c->type == T_FILLBOX);
}

// Boxed items under a zero tolerance: matching is then exact, so the whole contents are hashed.
struct ExactBoxes {
    int64_t count;
    uint64_t start(const uint8_t* item, uint64_t size) const {
        const Ref* r = Boxes::refs(item);
        uint64_t h = 0;
        for (int64_t i = 0; i < count; ++i) h = mix_word(h ^ contents_hash(deref(r[i])));
        return h % size;
    }
    bool equal(const uint8_t* a, const uint8_t* b) const { return Boxes{count}.equal(a, b); }
};

// ---- The hash table ----

struct Table {
    int32_t* slots;
    uint64_t size;
};

void clear_table(const Table& t) { std::memset(t.slots, 0xff, size_t(t.size) * 4); }

struct Items {
    const uint8_t* base;
    int64_t length;   // bytes per item
    const uint8_t* at(int64_t i) const { return base + i * length; }
};

// The index of the first stored item equal to the cell along the run from slot s, else n.
template <class P>
int32_t probe(const P& p, const Items& x, const Table& t, uint64_t s, const uint8_t* cell,
              int32_t n) {
    for (;;) {
        const int32_t v = t.slots[s];
        if (v < 0) return n;
        if (p.equal(x.at(v), cell)) return v;
        if (++s == t.size) s = 0;
    }
}

constexpr int64_t AHEAD = 16;   // items whose first slot is fetched before they are probed

// Items from..to-1 of x entered in the table, each where its probe ends unless an equal item is
// there already. Counted, each probe step spends one of `steps`, and the entering stops (false)
// when they run out.
template <bool COUNTED, class P>
bool enter_range(const P& p, const Items& x, int64_t from, int64_t to, int64_t n, const Table& t,
                 int64_t& steps) {
    for (int64_t i = from; i < to; ++i) {
        if (i + AHEAD < n) __builtin_prefetch(t.slots + p.start(x.at(i + AHEAD), t.size));
        const uint8_t* item = x.at(i);
        for (uint64_t s = p.start(item, t.size);;) {
            if constexpr (COUNTED) {
                if (steps <= 0) return false;
            }
            const int32_t v = t.slots[s];
            if (v < 0) {
                t.slots[s] = int32_t(i);
                break;
            }
            if (p.equal(x.at(v), item)) break;
            if (++s == t.size) s = 0;
            if constexpr (COUNTED) --steps;
        }
    }
    return true;
}

template <class P>
void enter_items(const P& p, const Items& x, int64_t n, const Table& t) {
    int64_t unused = 0;
    by_pieces(n, [&](int64_t a, int64_t b) { return enter_range<false>(p, x, a, b, n, t, unused); });
}

// x i. x in one pass: each item finds its first occurrence or becomes it.
template <class P>
void index_self(const P& p, const Items& x, int64_t n, const Table& t, int32_t* z) {
    by_pieces(n, [&](int64_t a, int64_t b) {
        for (int64_t i = a; i < b; ++i) {
            if (i + AHEAD < n) __builtin_prefetch(t.slots + p.start(x.at(i + AHEAD), t.size));
            const uint8_t* item = x.at(i);
            for (uint64_t s = p.start(item, t.size);;) {
                const int32_t v = t.slots[s];
                if (v < 0) {
                    t.slots[s] = int32_t(i);
                    z[i] = int32_t(i);
                    break;
                }
                if (p.equal(x.at(v), item)) {
                    z[i] = v;
                    break;
                }
                if (++s == t.size) s = 0;
            }
        }
        return true;
    });
}

// The first slots are computed ahead into z, so that the slot of a later cell, and then the item
// it holds, are already on their way from memory when that cell is probed.
template <class P>
void look_up_exact(const P& p, const Items& x, int64_t n, const Items& y, int64_t cells,
                   const Table& t, int32_t* z) {
    enter_items(p, x, n, t);
    by_pieces(cells, [&](int64_t a, int64_t b) {
        for (int64_t j = a; j < b; ++j) z[j] = int32_t(p.start(y.at(j), t.size));
        return true;
    }) && by_pieces(cells, [&](int64_t a, int64_t b) {
        for (int64_t j = a; j < b; ++j) {
            if (j + 2 * AHEAD < cells) __builtin_prefetch(t.slots + z[j + 2 * AHEAD]);
            if (j + AHEAD < cells) {
                const int32_t v = t.slots[z[j + AHEAD]];
                if (v >= 0) __builtin_prefetch(x.at(v));
            }
            z[j] = probe(p, x, t, uint64_t(z[j]), y.at(j), int32_t(n));
        }
        return true;
    });
}

// ---- Tolerant lookup ----

// The walks of the tolerant table, counting the slots they pass: false once the count runs out.
template <class P>
bool probe_counted(const P& p, const Items& x, const Table& t, uint64_t s, const uint8_t* cell,
                   int32_t n, int64_t& steps, int32_t* found) {
    for (;; --steps) {
        if (steps <= 0) return false;
        const int32_t v = t.slots[s];
        if (v < 0 || p.equal(x.at(v), cell)) {
            *found = v < 0 ? n : v;
            return true;
        }
        if (++s == t.size) s = 0;
    }
}

// Each cell is probed from its first number scaled up, then scaled down where that starts
// elsewhere; the smaller index found wins.
template <class P, class Probe>
bool probe_cells(const P& p, const Items& y, int64_t cells, uint64_t size, int32_t* z,
                 Probe&& probe_from) {
    const double up = 1 / (1 - comparison_tolerance), down = 1 - comparison_tolerance;
    return by_pieces(cells, [&](int64_t a, int64_t b) {
        for (int64_t j = a; j < b; ++j) {
            const uint8_t* cell = y.at(j);
            const uint64_t s1 = p.start_scaled(cell, up, size);
            const uint64_t s2 = p.start_scaled(cell, down, size);
            int32_t r, r2;
            if (!probe_from(s1, cell, &r)) return false;
            if (s2 != s1) {
                if (!probe_from(s2, cell, &r2)) return false;
                if (r2 < r) r = r2;
            }
            z[j] = r;
        }
        return true;
    }, WALK_PIECE);
}

// Long runs. Items whose keys crowd together (floating values closer than the key's resolution)
// fill long runs of slots, and every walk along such a run costs its length. When the walks pass
// too many slots, the same table is built again, slot for slot, with two aids: the first empty
// slot at or after any slot (a union-find over the slots), and the stored items chained by a
// fine key, such that tolerantly equal values have fine keys at most 1 apart. A walk from s ends
// at the first empty slot e, and what it finds is the stored item equal to the cell whose slot
// comes first after s before e; only the items of the three fine keys around the cell's can be
// equal to it, so only those are looked at.

inline uint64_t order_key(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

// The shift that makes a fine key of an order key: tolerantly equal doubles lie fewer than
// 2 t / (1 - t) * 2^52 doubles apart (twice that within one binade, for the rounding).
int32_t fine_shift(double t) {
    if (!(t < 1)) return 63;
    const double bound = 2 * t / (1 - t) * 4503599627370496.0 + 16;
    if (!(bound < 4.0e18)) return 63;
    int32_t d = 0;
    while (double(uint64_t(1) << d) < bound) ++d;
    return d;
}

// The fine key of a floating item's first atom; false for a NaN, which equals nothing.
struct FineFloats {
    int32_t shift;
    bool of(const uint8_t* item, uint64_t* key) const {
        const double v = TolerantFloats::first(item);
        if (v != v) return false;
        *key = order_key(v) >> shift;
        return true;
    }
};

// The fine key of a boxed item by the contents of its first box: numbers by their first atom,
// anything else by its exact key (which matching contents share).
struct FineBoxes {
    int32_t shift;
    bool of(const uint8_t* item, uint64_t* key) const {
        const Array* c = deref(Boxes::refs(item)[0]);
        if (is_nested(c)) {
            // Nested boxes: their digest, moved by the fine key of their first number.
            NestedDigest d;
            digest_nested(c, d);
            *key = d.hash;
            if (!d.numbers) return true;
            const Array* m = d.numbers;
            const double v = m->type == T_BOOLEAN ? atoms<uint8_t>(m)[0]
                           : m->type == T_INTEGER ? atoms<int32_t>(m)[0]
                                                  : atoms<double>(m)[0];
            if (v != v) return false;
            *key += order_key(unsigned_zero(v)) >> shift;
            return true;
        }
        if (is_empty(c) || !(c->type & T_NUMERIC)) {
            // An empty array matches every empty array of its shape, text or not.
            *key = (c->type & T_TEXT) && !is_empty(c) ? contents_hash(c)
                                                      : uint32_t(box_key(Boxes::refs(item), 1.0));
            return true;
        }
        const double v = c->type == T_BOOLEAN ? atoms<uint8_t>(c)[0]
                       : c->type == T_INTEGER ? atoms<int32_t>(c)[0]
                                              : atoms<double>(c)[0];
        if (v != v) return false;
        *key = order_key(unsigned_zero(v)) >> shift;
        return true;
    }
};

// Complex first contents (or a complex first number inside nested first contents) compare by
// their magnitudes, which no fine key of the real part bounds.
bool has_complex_first_box(const Items& items, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        const Array* c = deref(Boxes::refs(items.at(i))[0]);
        if (c->type == T_COMPLEX) return true;
        if (is_nested(c)) {
            NestedDigest d;
            digest_nested(c, d);
            if (d.numbers && d.numbers->type == T_COMPLEX) return true;
        }
    }
    return false;
}

bool has_nested_first_box(const Items& items, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        if (is_nested(deref(Boxes::refs(items.at(i))[0]))) return true;
    return false;
}

struct RunIndex {
    int32_t* parent;    // per slot: itself when empty, else towards the next slot
    int32_t* slot_of;   // per item of x: its slot, when stored
    int32_t* next;      // per item of x: the next stored item of its fine key, or -1
    uint64_t* keys;     // the fine keys met, open addressing
    int32_t* heads;     // per key entry: the last stored item of that key, -1 for an empty entry
    uint64_t mask;
    uint64_t size;

    uint64_t first_empty(uint64_t s) {
        while (uint64_t(parent[s]) != s) {
            parent[s] = parent[parent[s]];
            s = uint64_t(parent[s]);
        }
        return s;
    }
    void fill(uint64_t s) { parent[s] = int32_t(s + 1 == size ? 0 : s + 1); }
    int32_t* head_of(uint64_t key, bool make) {
        for (uint64_t e = mix_word(key) & mask;; e = (e + 1) & mask) {
            if (heads[e] < 0) {
                if (!make) return nullptr;
                keys[e] = key;
                return heads + e;
            }
            if (keys[e] == key) return heads + e;
        }
    }
};

bool make_run_index(int64_t n, const Table& t, RunIndex* r) {
    uint64_t entries = 16;
    while (entries < 2 * uint64_t(n)) entries *= 2;
    Array* parent = alloc_array(T_INTEGER, int64_t(t.size), 1, nullptr);
    Array* slot_of = alloc_array(T_INTEGER, n, 1, nullptr);
    Array* next = alloc_array(T_INTEGER, n, 1, nullptr);
    Array* keys = alloc_array(T_FLOATING, int64_t(entries), 1, nullptr);
    Array* heads = alloc_array(T_INTEGER, int64_t(entries), 1, nullptr);
    if (!parent || !slot_of || !next || !keys || !heads) return false;
    *r = {atoms<int32_t>(parent), atoms<int32_t>(slot_of), atoms<int32_t>(next),
          atoms<uint64_t>(keys), atoms<int32_t>(heads), entries - 1, t.size};
    for (uint64_t s = 0; s < t.size; ++s) r->parent[s] = int32_t(s);
    std::memset(r->heads, 0xff, size_t(entries) * 4);
    return true;
}

// What the walk from slot s finds: the stored item equal to the cell that comes first after s.
template <class P, class F>
int32_t find_in_run(const P& p, const F& fine, const Items& x, RunIndex& r, uint64_t s,
                    const uint8_t* cell, int32_t n) {
    const uint64_t span = (r.first_empty(s) + r.size - s) % r.size;
    uint64_t key;
    if (span == 0 || !fine.of(cell, &key)) return n;
    int32_t best = n;
    uint64_t best_distance = span;
    for (const uint64_t k : {key - 1, key, key + 1}) {
        const int32_t* head = r.head_of(k, false);
        for (int32_t j = head ? *head : -1; j >= 0; j = r.next[j]) {
            const uint64_t d = (uint64_t(r.slot_of[j]) + r.size - s) % r.size;
            if (d < best_distance && p.equal(x.at(j), cell)) {
                best = j;
                best_distance = d;
            }
        }
    }
    return best;
}

template <class P, class F>
bool look_up_by_runs(const P& p, const F& fine, const Items& x, int64_t n, const Items& y,
                     int64_t cells, const Table& t, int32_t* z) {
    RunIndex r;
    if (!make_run_index(n, t, &r)) return false;
    clear_table(t);
    for (int64_t i = 0; i < n; ++i) {
        if ((i & (WALK_PIECE - 1)) == WALK_PIECE - 1 && !poll_break()) return false;
        const uint8_t* item = x.at(i);
        const uint64_t s = p.start(item, t.size);
        if (find_in_run(p, fine, x, r, s, item, int32_t(n)) < n) continue;
        const uint64_t e = r.first_empty(s);
        t.slots[e] = int32_t(i);
        r.fill(e);
        r.slot_of[i] = int32_t(e);
        uint64_t key;
        if (!fine.of(item, &key)) continue;
        int32_t* head = r.head_of(key, true);
        r.next[i] = *head;
        *head = int32_t(i);
    }
    auto probe_from = [&](uint64_t s, const uint8_t* cell, int32_t* found) {
        *found = find_in_run(p, fine, x, r, s, cell, int32_t(n));
        return true;
    };
    return probe_cells(p, y, cells, t.size, z, probe_from);
}

// The walks first, within a budget of slots passed; past it, or at once when asked (items whose
// keys are known to crowd), the table built again by runs.
template <class P, class F>
void look_up_tolerant(const P& p, const F* fine, const Items& x, int64_t n, const Items& y,
                      int64_t cells, const Table& t, int32_t* z, bool by_runs_at_once = false) {
    if (fine && by_runs_at_once) {
        look_up_by_runs(p, *fine, x, n, y, cells, t, z);
        return;
    }
    int64_t steps = fine ? 6 * (n + cells) + 4096 : INT64_MAX;
    const bool walked = by_pieces(n, [&](int64_t a, int64_t b) {
        return enter_range<true>(p, x, a, b, n, t, steps);
    }, WALK_PIECE) &&
        probe_cells(p, y, cells, t.size, z, [&](uint64_t s, const uint8_t* cell, int32_t* found) {
            return probe_counted(p, x, t, s, cell, int32_t(n), steps, found);
        });
    if (!walked && !error_number) look_up_by_runs(p, *fine, x, n, y, cells, t, z);
}

template <class P>
void look_up(const P& p, const Items& x, int64_t n, const Items& y, int64_t cells, bool same,
             const Table& t, int32_t* z) {
    if (same) {
        index_self(p, x, n, t, z);
    } else {
        look_up_exact(p, x, n, y, cells, t, z);
    }
}

// ---- The older level: one hash byte per item, scanned in index order ----

// Any fixed permutation of the byte values serves; multiplying by an odd number is one.
constexpr uint8_t fold_byte(uint8_t h, uint8_t b) { return uint8_t((h ^ b) * 167u + 13u); }

inline uint8_t fold_bytes(uint8_t h, const uint8_t* p, int64_t n) {
    for (int64_t i = 0; i < n; ++i) h = fold_byte(h, p[i]);
    return h;
}

// The five highest bytes of a double, a zero of either sign as +0.
inline uint8_t fold_double_head(double v) {
    v = unsigned_zero(v);
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    uint8_t h = 0;
    for (int shift = 56; shift >= 24; shift -= 8) h = fold_byte(h, uint8_t(bits >> shift));
    return h;
}

// Contents that can match share a hash: all numbers are one class, boxes and fill pairs one, and
// an empty array matches any empty array of its shape.
uint8_t fold_contents(uint8_t h, const Array* c) {
    const uint8_t kind = is_empty(c)                            ? 0
                         : (c->type & T_NUMERIC)                ? 1
                         : (c->type & (T_BOXED | T_FILLBOX))    ? 3
                                                                : uint8_t(c->type);
    h = fold_byte(h, kind);
    h = fold_byte(h, uint8_t(c->rank));
    h = fold_bytes(h, reinterpret_cast<const uint8_t*>(axes(c)), 4 * int64_t(c->rank));
    if ((c->type & T_TEXT) && !is_empty(c)) h = fold_bytes(h, atoms<uint8_t>(c), c->atom_count);
    return h;
}

struct ByteHash {
    uint32_t type;
    int64_t a, length;
    bool tolerant;
    uint8_t of(const uint8_t* item) const {
        if (type == T_BOXED) {
            const Ref* r = reinterpret_cast<const Ref*>(item);
            uint8_t h = 0;
            for (int64_t i = 0; i < a; ++i) h = fold_contents(h, deref(r[i]));
            return h;
        }
        if (tolerant) return fold_double_head(TolerantFloats::first(item));
        return fold_bytes(0, item, length);
    }
    uint8_t scaled(const uint8_t* item, double scale) const {
        return fold_double_head(TolerantFloats::first(item) * scale);
    }
};

// The items of x grouped by hash byte, each group in index order.
struct ByteBuckets {
    int32_t start[257];
    const int32_t* order;
};

template <class P>
int32_t scan_bucket(const P& p, const Items& x, const ByteBuckets& b, uint8_t h,
                    const uint8_t* cell, int32_t n) {
    for (int32_t k = b.start[h]; k < b.start[h + 1]; ++k)
        if (p.equal(x.at(b.order[k]), cell)) return b.order[k];
    return n;
}

template <class P>
void scan_cells(const P& p, const ByteHash& hash, const Items& x, const Items& y, int64_t cells,
                const ByteBuckets& b, int32_t n, int32_t* z) {
    const double low = 1 - comparison_tolerance, high = 1 + comparison_tolerance;
    for (int64_t j = 0; j < cells; ++j) {
        if ((j & (WALK_PIECE - 1)) == WALK_PIECE - 1 && !poll_break()) return;
        const uint8_t* cell = y.at(j);
        if (!hash.tolerant) {
            z[j] = scan_bucket(p, x, b, hash.of(cell), cell, n);
            continue;
        }
        const uint8_t h1 = hash.scaled(cell, low), h2 = hash.scaled(cell, high);
        int32_t r = scan_bucket(p, x, b, h1, cell, n);
        if (h2 != h1) r = std::min(r, scan_bucket(p, x, b, h2, cell, n));
        z[j] = r;
    }
}

// ---- The plan of one search ----

struct Search {
    Array* x;
    Array* y;
    int64_t n;       // items of x
    int64_t a;       // atoms per item
    int64_t cells;   // cells of y
    uint32_t type;
    bool same;       // x and y are one array
};

// The direct table addressed by value; false (and the table left empty) when a value of x lies
// outside it.
bool look_up_direct(const Search& s, const Table& t, int32_t* z) {
    const int32_t* xv = atoms<int32_t>(s.x);
    const int64_t size = int64_t(t.size);
    for (int64_t i = 0; i < s.n; ++i)
        if (xv[i] < 0 || xv[i] >= size) return false;
    for (int64_t i = s.n - 1; i >= 0; --i) t.slots[xv[i]] = int32_t(i);
    const int32_t* yv = atoms<int32_t>(s.y);
    if (s.same) {
        by_pieces(s.cells, [&](int64_t a, int64_t b) {
            for (int64_t j = a; j < b; ++j) z[j] = t.slots[yv[j]];
            return true;
        });
        return true;
    }
    const int32_t n = int32_t(s.n);
    by_pieces(s.cells, [&](int64_t a, int64_t b) {
        for (int64_t j = a; j < b; ++j) {
            const int32_t v = yv[j];
            const int32_t found = v >= 0 && v < size ? t.slots[v] : -1;
            z[j] = found < 0 ? n : found;
        }
        return true;
    });
    return true;
}

void look_up_hashed(const Search& s, const Table& t, int32_t* z) {
    const int64_t length = s.a * atom_size(s.type);
    const Items x{atoms<uint8_t>(s.x), length}, y{atoms<uint8_t>(s.y), length};
    const bool tolerant =
        comparison_tolerance != 0 && (s.type & (T_FLOATING | T_COMPLEX | T_BOXED));
    if (tolerant) {
        const int32_t shift = fine_shift(comparison_tolerance);
        switch (s.type) {
        case T_FLOATING: {
            const FineFloats fine{shift};
            return look_up_tolerant(TolerantFloats{s.a}, &fine, x, s.n, y, s.cells, t, z);
        }
        case T_COMPLEX:
            return look_up_tolerant<TolerantComplex, FineFloats>(TolerantComplex{s.a}, nullptr,
                                                                 x, s.n, y, s.cells, t, z);
        default: {
            const FineBoxes fine{shift};
            const bool complex = has_complex_first_box(x, s.n) ||
                                 (!s.same && has_complex_first_box(y, s.cells));
            const FineBoxes* by_runs = complex ? nullptr : &fine;
            // Nested first boxes all share one key, and each step along their run compares
            // whole values: they go by runs, where their digests tell them apart.
            const bool nested = has_nested_first_box(x, s.n) ||
                                (!s.same && has_nested_first_box(y, s.cells));
            return look_up_tolerant(Boxes{s.a}, by_runs, x, s.n, y, s.cells, t, z, nested);
        }
        }
    }
    if (s.type == T_BOXED) return look_up(ExactBoxes{s.a}, x, s.n, y, s.cells, s.same, t, z);
    if (length == 4) return look_up(ExactWords<uint32_t>{}, x, s.n, y, s.cells, s.same, t, z);
    if (length == 8) return look_up(ExactWords<uint64_t>{}, x, s.n, y, s.cells, s.same, t, z);
    look_up(ExactBytes{length}, x, s.n, y, s.cells, s.same, t, z);
}

// The older level's lookup: each cell compares with the items of x that share its hash byte, in
// index order, so the first equal one is found; boxes are looked up once, by match.
bool look_up_by_hash_bytes(const Search& s, int32_t* z) {
    const int64_t length = s.a * atom_size(s.type);
    const Items x{atoms<uint8_t>(s.x), length}, y{atoms<uint8_t>(s.y), length};
    const bool tolerant = comparison_tolerance != 0 && (s.type & (T_FLOATING | T_COMPLEX));
    const ByteHash hash{s.type, s.a, length, tolerant};
    Array* hashes = alloc_array(T_LITERAL, s.n, 1, nullptr);
    Array* order = alloc_array(T_INTEGER, s.n, 1, nullptr);
    if (!hashes || !order) return false;
    uint8_t* h = atoms<uint8_t>(hashes);
    ByteBuckets b{{}, atoms<int32_t>(order)};
    for (int64_t i = 0; i < s.n; ++i) ++b.start[(h[i] = hash.of(x.at(i))) + 1];
    for (int32_t k = 0; k < 256; ++k) b.start[k + 1] += b.start[k];
    int32_t next[256];
    std::memcpy(next, b.start, sizeof next);
    for (int64_t i = 0; i < s.n; ++i) atoms<int32_t>(order)[next[h[i]]++] = int32_t(i);
    const int32_t n = int32_t(s.n);
    switch (s.type) {
    case T_BOXED: scan_cells(Boxes{s.a}, hash, x, y, s.cells, b, n, z); break;
    case T_FLOATING:
        if (tolerant) scan_cells(TolerantFloats{s.a}, hash, x, y, s.cells, b, n, z);
        else scan_cells(ExactBytes{length}, hash, x, y, s.cells, b, n, z);
        break;
    case T_COMPLEX:
        if (tolerant) scan_cells(TolerantComplex{s.a}, hash, x, y, s.cells, b, n, z);
        else scan_cells(ExactBytes{length}, hash, x, y, s.cells, b, n, z);
        break;
    default: scan_cells(ExactBytes{length}, hash, x, y, s.cells, b, n, z); break;
    }
    return true;
}

// A copy of a floating or complex array with every zero made +0; the array itself when it holds
// no -0.
Array* unsigned_zeros(Array* a) {
    const int64_t n = int64_t(a->atom_count) * (a->type == T_COMPLEX ? 2 : 1);
    const double* v = atoms<double>(a);
    int64_t first = 0;
    while (first < n && !(v[first] == 0 && std::signbit(v[first]))) ++first;
    if (first == n) return a;
    Array* z = copy_array(a);
    if (!z) return nullptr;
    double* d = atoms<double>(z);
    for (int64_t i = first; i < n; ++i) d[i] = unsigned_zero(d[i]);
    return z;
}

// y's frame (its first h axes) filled with v.
Array* filled_result(const Array* y, int32_t h, int32_t v) {
    const int64_t count = checked_product(h, axes(y));
    if (count < 0) return fail_with(ERR_WS_FULL);
    Array* z = alloc_array(T_INTEGER, count, h, axes(y));
    if (!z) return nullptr;
    int32_t* d = atoms<int32_t>(z);
    for (int64_t i = 0; i < count; ++i) d[i] = v;
    return z;
}

// Items of one byte: the entry of each byte is its first index in x.
Array* index_of_characters(const Array* x, const Array* y, int32_t r) {
    const int32_t n = x->rank ? axes(x)[0] : 1;
    int32_t first[256];
    for (int32_t& e : first) e = n;
    const uint8_t* xb = atoms<uint8_t>(x);
    for (int32_t i = n - 1; i >= 0; --i) first[xb[i]] = i;
    Array* z = alloc_array(T_INTEGER, y->atom_count, y->rank - r, axes(y));
    if (!z) return nullptr;
    const uint8_t* yb = atoms<uint8_t>(y);
    int32_t* d = atoms<int32_t>(z);
    for (int32_t j = 0; j < y->atom_count; ++j) d[j] = first[yb[j]];
    return z;
}

Array* search(Search& s, int32_t h) {
    if (s.x->type != s.type && !(s.x = convert_or_fail(s.type, s.x))) return nullptr;
    if (s.y->type != s.type && !(s.y = convert_or_fail(s.type, s.y))) return nullptr;
    if (s.type == T_FILLBOX) return index_of(fill_pairs_to_boxes(s.x), fill_pairs_to_boxes(s.y));
    if (s.type & (T_FLOATING | T_COMPLEX)) {
        if (!(s.x = unsigned_zeros(s.x))) return nullptr;
        if (!(s.y = s.same ? s.x : unsigned_zeros(s.y))) return nullptr;
    }
    if (is_level_51a()) {
        Array* z = alloc_array(T_INTEGER, s.cells, h, axes(s.y));
        if (!z || !look_up_by_hash_bytes(s, atoms<int32_t>(z))) return nullptr;
        return error_number ? nullptr : z;
    }
    const int64_t size = hash_table_size(s.n);
    if (size > 2147483647) return fail_with(ERR_WS_FULL);
    Array* slots = alloc_array(T_INTEGER, size, 1, nullptr);
    Array* z = alloc_array(T_INTEGER, s.cells, h, axes(s.y));
    if (!slots || !z) return nullptr;
    const Table t{atoms<int32_t>(slots), uint64_t(size)};
    clear_table(t);
    int32_t* d = atoms<int32_t>(z);
    const bool direct = s.type == T_INTEGER && s.a == 1;
    if (!direct || !look_up_direct(s, t, d)) look_up_hashed(s, t, d);
    return error_number ? nullptr : z;
}

}  // namespace

Array* index_of(Array* x, Array* y) {
    if (!x || !y) return nullptr;
    const TempMark mark;
    const int64_t n = x->rank ? axes(x)[0] : 1;
    const int64_t a = atoms_per_item(x);
    const int32_t r = x->rank ? x->rank - 1 : 0;
    const int32_t h = y->rank > r ? y->rank - r : 0;
    const bool agree = y->rank >= r && std::memcmp(axes(y) + y->rank - r, axes(x) + x->rank - r,
                                                   4 * size_t(r)) == 0;
    const int64_t cells = a ? y->atom_count / a : 0;
    if (!agree || n == 0 || a == 0 || cells == 0 || !types_compatible(x->type, y->type))
        return mark.keep(filled_result(y, h, agree && a == 0 ? 0 : int32_t(n)));
    const uint32_t t = x->type > y->type ? x->type : y->type;
    if (a * atom_size(t) == 1) return mark.keep(index_of_characters(x, y, r));
    Search s{x, y, n, a, cells, t, x == y};
    return mark.keep(search(s, h));
}

Array* index_of_dyad(Array* x, Array* y, Array*) { return index_of(x, y); }
