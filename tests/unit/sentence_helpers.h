// Helpers for the tests that run sentences and build values: a line's result or error with the
// error display off, small arrays from C++ values, and test verbs given to names.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/names.h"
#include "core/parser.h"
#include "core/tempstack.h"
#include "core/words.h"

namespace test {

// The result of a sentence; null with error_number left set.
inline Array* run(const char* text) {
    const uint8_t display = error_display_enabled;
    error_display_enabled = 0;
    Array* z = parse_sentence(tokenize(make_literal_from_cstring(text)));
    error_display_enabled = display;
    return z;
}

// The error a sentence gives (0 for none), cleared afterwards.
inline int error_of(const char* text) {
    const TempMark mark;
    run(text);
    const int e = error_number;
    error_number = 0;
    free_temps_to(mark.at);
    return e;
}

inline Array* name(const char* text) {
    return make_name_word(int64_t(std::strlen(text)), text);
}

// assign_name with the name given as text; the mark, or null with the error pending.
inline Array* assign_in(const char* text, Array* value, Array* table) {
    return assign_name(name(text), value, table);
}

inline Array* integers(std::initializer_list<int32_t> values, std::vector<int32_t> shape = {}) {
    if (shape.empty()) shape = {int32_t(values.size())};
    Array* z = alloc_array(T_INTEGER, int64_t(values.size()), int32_t(shape.size()), shape.data());
    if (values.size()) std::memcpy(atoms<int32_t>(z), values.begin(), 4 * values.size());
    return z;
}

inline Array* integer_scalar(int32_t v) { return make_integer_scalar(v); }

inline Array* boxes(std::initializer_list<Array*> items) {
    Array* z = alloc_array(T_BOXED, int64_t(items.size()), 1, nullptr);
    int32_t i = 0;
    for (Array* a : items) set_box_item(z, i++, a);
    return z;
}

inline std::vector<int32_t> shape_of(const Array* a) {
    return std::vector<int32_t>(axes(a), axes(a) + a->rank);
}

inline std::vector<int32_t> int_atoms(const Array* a) {
    return std::vector<int32_t>(atoms<int32_t>(a), atoms<int32_t>(a) + a->atom_count);
}

inline int32_t plus_ints(int32_t x, int32_t y) { return x + y; }

// x + y for integer arguments, through the atom driver.
inline Array* plus_dyad(Array* x, Array* y, Array*) {
    return atomic_dyad_prefix(to_integer(x), to_integer(y), T_INTEGER, &dyad_loop<plus_ints>);
}
// i. y for an integer scalar, cell by cell above rank 0.
inline Array* iota_monad(Array* y, Array* self) {
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &iota_monad);
    return make_progression(integer_scalar_value(y), 0, 1);
}
// The argument itself, cell by cell above rank 0: a routine that breaks the engine's rule.
inline Array* same_monad(Array* y, Array* self) {
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &same_monad);
    return y;
}

inline Array* verb(MonadRoutine monad, DyadRoutine dyad, int32_t mr, int32_t lr, int32_t rr) {
    return make_function(0, T_VERB, monad, dyad, nullptr, nullptr, nullptr, 0, mr, lr, rr);
}

// Gives the test verbs their names once: tplus (dyad, ranks 0 0), tiota and tsame (rank 0).
inline void define_test_verbs() {
    static bool done = false;
    if (done) return;
    done = true;
    assign_in("tplus", verb(nullptr, &plus_dyad, 0, 0, 0), global_table);
    assign_in("tiota", verb(&iota_monad, nullptr, 0, 0, 0), global_table);
    assign_in("tsame", verb(&same_monad, nullptr, 0, 0, 0), global_table);
}

}  // namespace test
