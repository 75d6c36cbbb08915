// Fill atoms, box and open: what padding is made of, the fill in force around one call, boxes
// that carry their own fill, and the two verbs < (box) and > (open).
#pragma once

#include <cstdint>

#include "core/forward.h"

// The fill a fit puts in force around one call of take, reshape or copy; null when none. It is
// borrowed from the running derived verb, never retained.
extern Array* current_fill_atom;

// Writes n default fill atoms of a noun type.
void fill_atoms(uint32_t type, int64_t n, void* destination);
[[nodiscard]] Array* fill_atom_of(Array* y);
[[nodiscard]] bool types_compatible(uint32_t a, uint32_t b);

// The fills (which 0) or the contents (which 1) of a fill-box array, as a boxed array.
[[nodiscard]] Array* fill_pair_members(int which, Array* y);
// A fill-box array as boxes along one more axis of length 2 (fill, contents); a scalar gives 1 2.
[[nodiscard]] Array* fill_pairs_to_boxes(Array* y);

[[nodiscard]] Array* box(Array* y);
// The contents of a boxed scalar come back themselves; every other result is new.
[[nodiscard]] Array* open_box(Array* y);
// Copies an item into one cell of the given shape, aligned on the right; the cell is filled
// already. The item's rank is at most the cell's.
void copy_into_padded_cell(int32_t d, const int32_t* cell_shape, const Array* item, void* destination);

// The monads of < and >.
[[nodiscard]] Array* box_monad(Array* y, Array* self);
[[nodiscard]] Array* open_monad(Array* y, Array* self);
