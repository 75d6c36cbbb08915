// The tree representation: an entity drawn as a tree from left to right with the box-drawing
// characters, the root at the left and each node's parts stacked to its right.
#pragma once

#include "core/forward.h"

// The drawing of an entity or noun, a literal table.
[[nodiscard]] Array* tree_rep(Array* y);
