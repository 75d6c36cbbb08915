// The cell engine, the atom drivers and the rank conjunction.
//
// A verb routine whose rank is below its argument's hands the argument to apply_monad_cells or
// apply_dyad_cells, which applies the routine cell by cell and joins the results with open. The
// atom drivers run one typed loop over raw atoms instead: a loop is chosen once per array (or per
// cell pair) and is instantiated from an inline kernel, so no call is made per atom.
#pragma once

#include <cstdint>

#include "core/forward.h"

#ifndef RESTRICT
#define RESTRICT __restrict
#endif
// A hot typed loop built twice, for the wider vector unit and for the baseline one, the loader
// choosing by the processor: the same operations in either, so the same bits.
#ifndef VECTOR_CLONES
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The cell rank for an argument of rank r and a verb rank k (negative: r + k, at least 0).
[[nodiscard]] inline int32_t effective_rank(int32_t r, int32_t k) {
    if (k >= 0) return k < r ? k : r;
    return r + k < 0 ? 0 : r + k;
}

// The routine gets each cell in one reused array and must return a new array; a routine that
// returns its cell, or lets anything keep it, gets a fresh array for the next cell.
[[nodiscard]] Array* apply_monad_cells(Array* y, Array* self, int32_t k, MonadRoutine routine);
[[nodiscard]] Array* apply_dyad_cells(Array* x, Array* y, Array* self, int32_t kx, int32_t ky,
                                      DyadRoutine routine);

// One run of an atom loop: n atoms of the shorter side, each meeting the next b atoms of the
// other (b = 1: the atoms pair one to one); x_repeats says that the shorter side is x. Results
// are written in order. The kernel is always called with the x atom first.
struct DyadRun {
    const void* x;
    const void* y;
    void* z;
    int64_t n;
    int64_t b;
    bool x_repeats;
};
using DyadLoop = void (*)(const DyadRun& run);
using MonadLoop = void (*)(const void* y, void* z, int64_t n);

template <class F>
struct KernelTypes;
template <class Z, class X, class Y>
struct KernelTypes<Z (*)(X, Y)> {
    using x_type = X;
    using y_type = Y;
    using z_type = Z;
};
template <class Z, class Y>
struct KernelTypes<Z (*)(Y)> {
    using y_type = Y;
    using z_type = Z;
};

// The loops of a kernel K: Z K(X, Y) or Z K(Y). A kernel that meets a bad atom signals its error
// and goes on; the driver tests the error once, after the loop.
template <auto K>
void dyad_loop(const DyadRun& run) {
    using T = KernelTypes<decltype(K)>;
    using X = typename T::x_type;
    using Y = typename T::y_type;
    using Z = typename T::z_type;
    const X* x = static_cast<const X*>(run.x);
    const Y* y = static_cast<const Y*>(run.y);
    Z* z = static_cast<Z*>(run.z);
    const int64_t n = run.n, b = run.b;
    if (b == 1) {
        const X* RESTRICT xs = x;
        const Y* RESTRICT ys = y;
        Z* RESTRICT zs = z;
        for (int64_t i = 0; i < n; ++i) zs[i] = K(xs[i], ys[i]);
    } else if (run.x_repeats) {
        for (int64_t i = 0; i < n; ++i, y += b, z += b) {
            const X xi = x[i];
            const Y* RESTRICT ys = y;
            Z* RESTRICT zs = z;
            for (int64_t j = 0; j < b; ++j) zs[j] = K(xi, ys[j]);
        }
    } else {
        for (int64_t i = 0; i < n; ++i, x += b, z += b) {
            const Y yi = y[i];
            const X* RESTRICT xs = x;
            Z* RESTRICT zs = z;
            for (int64_t j = 0; j < b; ++j) zs[j] = K(xs[j], yi);
        }
    }
}

template <auto K>
void monad_loop(const void* y, void* z, int64_t n) {
    using T = KernelTypes<decltype(K)>;
    const auto* RESTRICT ys = static_cast<const typename T::y_type*>(y);
    auto* RESTRICT zs = static_cast<typename T::z_type*>(z);
    for (int64_t i = 0; i < n; ++i) zs[i] = K(ys[i]);
}

// A new array of y's shape and the given type, each atom made by the loop; null when an error is
// pending afterwards.
[[nodiscard]] Array* atomic_monad_map(Array* y, uint32_t type, MonadLoop loop);
// The shape of the lower-rank argument must be a prefix of the other's ("length error").
[[nodiscard]] Array* atomic_dyad_prefix(Array* x, Array* y, uint32_t type, DyadLoop loop);
// The same with cell ranks: the frames agree on their common prefix, and within a cell pair the
// smaller cell's shape is a prefix of the larger's.
[[nodiscard]] Array* atomic_dyad_ranked(Array* x, Array* y, uint32_t type, int32_t kx, int32_t ky,
                                        DyadLoop loop);

// The builder of ": u"n for a verb or noun u and a verb or noun n.
[[nodiscard]] Array* rank_conjunction(Array* u, Array* n, Array* self);
[[nodiscard]] Array* rank_monad(Array* y, Array* self);
[[nodiscard]] Array* rank_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* rank_atomic_dyad(Array* x, Array* y, Array* self);
[[nodiscard]] Array* rank_constant_monad(Array* y, Array* self);
[[nodiscard]] Array* rank_constant_dyad(Array* x, Array* y, Array* self);
// The noun f of the body, whatever the cell.
[[nodiscard]] Array* constant_noun_monad(Array* y, Array* self);
[[nodiscard]] Array* constant_noun_dyad(Array* x, Array* y, Array* self);
