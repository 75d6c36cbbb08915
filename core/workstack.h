// The walks over nested values (retain, release, push): depth first, once for every path from the
// value to an array, without the machine stack.
//
// The walk holds only the path it is on, one frame per array on it, never the arrays still to be
// visited, so its memory grows with the depth of nesting and not with the number of references
// (a box list of a hundred million references to one fill walks with a single frame). The frames
// live outside the workspace and are bounded: the first ones on the machine stack, then at most
// MAX_HEAP_FRAMES on the heap. Where the path goes deeper than that, or the heap refuses, the walk
// goes on below by reversing pointers: the reference it descends through holds, until it climbs
// back, the reference to the array above, tagged in its low bit (a block starts on a 4-byte
// boundary, so a reference never has that bit). Nothing outside the walk reads a value while it
// runs (an error signalled meanwhile, as when the TempStack cannot grow, is shown only once every
// reference is back), and every reversed reference is put back before the walk returns, so the
// walk never fails for want of memory and needs no more than a constant amount of it beyond the
// bounded frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/errors.h"
#include "core/forward.h"

namespace walk_detail {

// The references an array holds, in the order of its atoms; none for other types.
struct RefSpan {
    Ref* refs;
    uint32_t count;
};

static_assert(offsetof(FunctionBody, g) == offsetof(FunctionBody, f) + 4 &&
              offsetof(FunctionBody, h) == offsetof(FunctionBody, f) + 8 &&
              offsetof(FunctionBody, name) == offsetof(FunctionBody, f) + 12);

inline RefSpan child_refs(Array* a) {
    char* body = atoms<char>(a);
    switch (a->type) {
    case T_BOXED:
        return {reinterpret_cast<Ref*>(body), uint32_t(a->atom_count)};
    case T_FILLBOX:
    case T_SYMTAB:   // fill and contents, name and value: two references an atom
        return {reinterpret_cast<Ref*>(body), 2 * uint32_t(a->atom_count)};
    case T_VERB:
    case T_ADVERB:
    case T_CONJUNCTION:
        return {reinterpret_cast<Ref*>(body + offsetof(FunctionBody, f)), 4};
    default:
        return {nullptr, 0};
    }
}

struct Frame {
    Array* holder;
    Ref* refs;
    uint32_t next;
    uint32_t count;
    uint64_t times;   // the paths to the holder that this frame stands for
};

// a * b, held at a ceiling far above any count a block can have.
inline uint64_t times_of(uint64_t a, uint64_t b) {
    constexpr uint64_t CEILING = uint64_t(1) << 62;
    uint64_t z;
    return __builtin_mul_overflow(a, b, &z) || z > CEILING ? CEILING : z;
}

}  // namespace walk_detail

// Frames beyond the inline ones that one walk may take from the heap (32 bytes each).
constexpr size_t MAX_HEAP_FRAMES = size_t(1) << 20;

// For tests: how many frames beyond the inline ones walks may take (MAX_HEAP_FRAMES when not
// set), so that the reversing walk can be reached without a value a million levels deep.
inline size_t& walk_frame_limit() {
    static size_t limit = MAX_HEAP_FRAMES;
    return limit;
}

class DeepWalk {
public:
    DeepWalk() = default;
    DeepWalk(const DeepWalk&) = delete;
    DeepWalk& operator=(const DeepWalk&) = delete;
    ~DeepWalk() {
        if (frames_ != inline_) std::free(frames_);
    }

    // Calls pre(x, n) when the walk reaches x by n paths at once (every path to x is counted
    // once; a false result stops the walk) and, unless stopped, post(x, n) once everything below
    // x has been walked for them. False when stopped by pre. Null references are passed over.
    template <class Pre, class Post>
    bool run(Array* root, Pre&& pre, Post&& post) {
        using namespace walk_detail;
        if (!root) return true;
        if (!pre(root, 1)) return false;
        if (!enter(root, 1, pre, post)) return false;
        while (count_ > 0) {
            Frame& f = frames_[count_ - 1];
            if (f.next == f.count) {
                Array* done = f.holder;
                const uint64_t times = f.times;
                --count_;
                post(done, times);
                continue;
            }
            // A run of one reference (the fill of a long take, a reshaped box) is walked once
            // for all its paths.
            const Ref r = f.refs[f.next++];
            uint32_t run = 1;
            while (f.next < f.count && f.refs[f.next] == r) ++f.next, ++run;
            if (!r) continue;
            Array* c = deref(r);
            const uint64_t times = times_of(f.times, run);
            if (!pre(c, times)) return false;
            if (!(c->type & T_POINTER_ATOMS)) {
                post(c, times);
                continue;
            }
            if (!enter(c, times, pre, post)) return false;
        }
        return true;
    }

private:
    // After pre(x): a frame for x's references, or the walk below x done by reversal, or, for
    // an array without references, post(x) at once.
    template <class Pre, class Post>
    bool enter(Array* x, uint64_t times, Pre& pre, Post& post) {
        using namespace walk_detail;
        const RefSpan span = (x->type & T_POINTER_ATOMS) ? child_refs(x) : RefSpan{nullptr, 0};
        if (span.count == 0) {
            post(x, times);
            return true;
        }
        if (count_ == capacity_ && !grow()) {
            if (!walk_reversed(x, times, pre, post)) return false;
            post(x, times);
            return true;
        }
        frames_[count_++] = Frame{x, span.refs, 0, span.count, times};
        return true;
    }

    bool grow() {
        using walk_detail::Frame;
        const size_t inline_count = sizeof inline_ / sizeof inline_[0];
        const size_t limit = inline_count + walk_frame_limit();
        if (capacity_ >= limit) return false;
        size_t capacity = capacity_ * 2 < limit ? capacity_ * 2 : limit;
        auto* frames = static_cast<Frame*>(std::malloc(capacity * sizeof(Frame)));
        if (!frames) return false;
        std::memcpy(frames, frames_, count_ * sizeof(Frame));
        if (frames_ != inline_) std::free(frames_);
        frames_ = frames;
        capacity_ = capacity;
        return true;
    }

    // Walks everything below x (pre(x) done, post(x) left to the caller) with no memory but
    // the arrays' own references: descending from y through its reference i, that reference
    // holds the tagged reference to the array above y until the walk climbs back to y. Every
    // path below x stands for the same number of paths (no runs are gathered here).
    template <class Pre, class Post>
    static bool walk_reversed(Array* x, uint64_t times, Pre& pre, Post& post) {
        // The error display reads values, some of which may share arrays whose references are
        // reversed now: an error signalled during this walk is shown after it.
        const uint8_t display = error_display_enabled;
        const uint8_t pending = error_number;
        error_display_enabled = 0;
        const bool done = walk_reversed_silently(x, times, pre, post);
        error_display_enabled = display;
        if (!pending && error_number && display && !error_shown) {
            show_error_message();
            show_error_stack();
        }
        return done;
    }

    template <class Pre, class Post>
    static bool walk_reversed_silently(Array* x, uint64_t times, Pre& pre, Post& post) {
        using namespace walk_detail;
        constexpr Ref TAG = 1;
        Array* cur = x;
        Ref up = 0;       // the array above cur; 0 above x
        uint32_t i = 0;   // the next reference of cur to walk
        bool stopped = false;
        for (;;) {
            const RefSpan span = child_refs(cur);
            bool descended = false;
            while (!stopped && i < span.count) {
                Array* c = deref(span.refs[i]);
                if (!c) {
                    ++i;
                    continue;
                }
                if (!pre(c, times)) {
                    stopped = true;
                    break;
                }
                const RefSpan below =
                    (c->type & T_POINTER_ATOMS) ? child_refs(c) : RefSpan{nullptr, 0};
                if (below.count == 0) {
                    post(c, times);
                    ++i;
                    continue;
                }
                span.refs[i] = up | TAG;
                up = ref_of(cur);
                cur = c;
                i = 0;
                descended = true;
                break;
            }
            if (descended) continue;
            // Everything below cur is walked (or the walk stopped): climb to the array above,
            // putting back the reference that led down.
            if (cur == x) return !stopped;
            Array* above = deref(up);
            const RefSpan back = child_refs(above);
            uint32_t j = 0;
            while (!(back.refs[j] & TAG)) ++j;
            up = back.refs[j] & ~TAG;
            back.refs[j] = ref_of(cur);
            if (!stopped) post(cur, times);
            cur = above;
            i = j + 1;
        }
    }

    walk_detail::Frame inline_[32];
    walk_detail::Frame* frames_ = inline_;
    size_t count_ = 0;
    size_t capacity_ = 32;
};
