// Select and amend.
//
// Invariant: amend never writes into an array that anything else may read. It writes into a copy
// of y, except when the parser has handed over a y that only its stack holds (see
// amend_owned_argument), and every index is checked before the first atom is written, so a
// failing amend leaves y as it was.
//
// Special cases: writes go atom by atom in typed loops by atom size; the copy is one block copy.
#include "operators/amend.h"

#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/execstack.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/primitives.h"
#include "core/routines.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "edition16/level51.h"
#include "operators/verblists.h"
#include "verbs/complex.h"
#include "verbs/permute.h"

Array* amend_owned_argument = nullptr;

namespace {

constexpr int32_t I = INFINITE_RANK;

Array* operand_f(Array* self) { return deref(body_of(self)->f); }

int32_t item_count(const Array* y) { return y->rank ? axes(y)[0] : 1; }

// The indices: x u y, or m itself for the constant verb m"_ that a noun operand became (the
// same result without handing the arguments to the cell engine).
// For the monad x is null.
Array* indices_of(Array* x, Array* y, Array* u) {
    const FunctionBody* b = body_of(u);
    Array* m = deref(b->f);
    const bool whole = x ? b->lr == INFINITE_RANK && b->rr == INFINITE_RANK
                         : b->mr == INFINITE_RANK;
    if (b->id == '"' && m && is_noun(m) && whole) return m;
    return x ? call_dyad(x, y, u) : call_monad(y, u);
}

bool box_like(uint32_t type) { return (type & (T_BOXED | T_FILLBOX)) != 0; }

// Equal types, two numeric types, or two box-like types.
bool types_unify(uint32_t a, uint32_t b) {
    if (a == b) return true;
    if ((a & T_NUMERIC) && (b & T_NUMERIC)) return true;
    return box_like(a) && box_like(b);
}

// The atom at position from of s written to position to of d, for atoms of `width` bytes.
template <class T>
void scatter(char* d, const char* s, const int32_t* index, int32_t n, int32_t source_count) {
    T* z = reinterpret_cast<T*>(d);
    const T* x = reinterpret_cast<const T*>(s);
    if (source_count == 1) {
        const T v = x[0];
        for (int32_t k = 0; k < n; ++k) z[index[k]] = v;
        return;
    }
    for (int32_t k = 0, j = 0; k < n; ++k) {
        z[index[k]] = x[j];
        if (++j == source_count) j = 0;
    }
}

struct Atom16 {
    Complex c;
};

void write_atoms(Array* z, const Array* x, const Array* index) {
    const int32_t n = index->atom_count;
    const int32_t* i = atoms<int32_t>(index);
    char* d = atoms<char>(z);
    const char* s = atoms<char>(x);
    switch (atom_size(z->type)) {
    case 1: scatter<uint8_t>(d, s, i, n, x->atom_count); break;
    case 4: scatter<uint32_t>(d, s, i, n, x->atom_count); break;
    case 8: scatter<uint64_t>(d, s, i, n, x->atom_count); break;
    case 16: scatter<Atom16>(d, s, i, n, x->atom_count); break;
    default: break;
    }
}

// x at the larger of the two types, or x itself.
Array* at_type(uint32_t type, Array* a) {
    return a->type == type ? a : convert_or_fail(type, a);
}

// Whether the parser's offer is y, and y may still be written: nothing else has come to hold it
// (a verb computing the indices could have assigned it), it is not the indices or x.
bool may_write_in_place(Array* y, Array* x, Array* index, bool offered) {
    return offered && y->use_count == 1 && y != x && y != index &&
           !(y->type & T_POINTER_ATOMS);
}

}  // namespace

Array* select_items_monad(Array* y, Array* self) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* i = indices_of(nullptr, y, operand_f(self));
    if (!i) return nullptr;
    const int32_t n = item_count(y);
    Array* index = normalize_indices(n, i);
    if (!index) return nullptr;
    const int32_t item_rank = y->rank ? y->rank - 1 : 0;
    if (index->rank != item_rank) return fail_with(ERR_RANK);
    const int32_t* item_shape = y->rank ? axes(y) + 1 : nullptr;
    for (int32_t a = 0; a < item_rank; ++a)
        if (axes(index)[a] != item_shape[a]) return fail_with(ERR_LENGTH);
    const int64_t per = index->atom_count;
    Array* z = alloc_array(y->type, per, item_rank, item_shape);
    if (!z) return nullptr;
    const size_t width = atom_size(y->type);
    const int32_t* k = atoms<int32_t>(index);
    const char* s = atoms<char>(y);
    char* d = atoms<char>(z);
    for (int64_t p = 0; p < per; ++p)
        std::memcpy(d + size_t(p) * width, s + (size_t(k[p]) * size_t(per) + size_t(p)) * width,
                    width);
    return mark.keep(z);
}

Array* amend_dyad(Array* x, Array* y, Array* self) {
    const bool offered = y && y == amend_owned_argument;
    amend_owned_argument = nullptr;
    if (!x || !y) return nullptr;
    const TempMark mark;
    if (!is_empty(x) && !types_unify(x->type, y->type)) return fail_with(ERR_DOMAIN);
    Array* i = indices_of(x, y, operand_f(self));
    if (!i) return nullptr;
    Array* index = normalize_indices(y->atom_count, i);
    if (!index) return nullptr;
    if (index->rank < x->rank) return fail_with(ERR_RANK);
    const int32_t lead = index->rank - x->rank;
    for (int32_t a = 0; a < x->rank; ++a)
        if (axes(index)[lead + a] != axes(x)[a]) return fail_with(ERR_LENGTH);
    // An empty x takes the larger type too, when it can; it is never checked against y.
    uint32_t type = x->type > y->type ? x->type : y->type;
    if (is_empty(x) && !types_unify(x->type, y->type)) type = y->type;
    Array* source = at_type(type, x);
    if (!source) return nullptr;
    Array* z;
    if (y->type == type && may_write_in_place(y, x, index, offered)) {
        z = y;
    } else {
        z = y->type == type ? copy_array(y) : convert_or_fail(type, y);
        if (!z) return nullptr;
        if (z == y && !(z = copy_array(y))) return nullptr;
    }
    if (index->atom_count) write_atoms(z, source, index);
    return mark.keep(z);
}

void offer_to_amend(Array* y, Array* v) {
    amend_owned_argument = nullptr;
    if (!y || !v || y->use_count != 1 || v->type != T_VERB || is_level_51a()) return;
    if (dyad_routine(body_of(v)->dyad) != &amend_dyad) return;
    // Not one of the sentence's own words, which its frame shows again after an error.
    Array* frame = exec_stack_top;
    if (!frame || frame_items(frame)[1] != FRAME_SENTENCE) return;
    const int32_t n = frame_items(frame)[2];
    const Ref r = ref_of(y);
    for (int32_t k = 0; k < n; ++k)
        if (Ref(frame_items(frame)[6 + k]) == r) return;
    amend_owned_argument = y;
}

Array* make_amend(Array* u, Array*) {
    if (!u) return nullptr;
    if (u->type == T_VERB)
        return make_function(ID_AMEND, T_VERB, &select_items_monad, &amend_dyad, u, nullptr,
                             nullptr, 0, I, I, I);
    if (!is_noun(u)) return fail_with(ERR_DOMAIN);
    if (u->type == T_BOXED && !is_level_51a()) return make_adverb_with_verb_list(u, ID_AMEND);
    const TempMark mark;
    return mark.keep(make_amend(rank_conjunction(u, float_infinity, nullptr)));
}
