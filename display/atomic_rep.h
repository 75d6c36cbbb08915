// The atomic and boxed representations of verbs, adverbs and conjunctions, and the rebuilding of
// a value from its atomic representation.
//
// The atomic representation is exact: rebuilding it gives an entity whose atomic representation
// matches it. The boxed one is for reading: the entity's parts in nested boxes.
#pragma once

#include <cstdint>

#include "core/forward.h"

// How deeply representations may nest, in either direction. Rebuilding reads outside input, so a
// nesting beyond this is "limit error" rather than a walk down the machine stack.
constexpr int32_t MAX_REP_NESTING = 10000;

// The operands an entity is shown by, in order: f, g and, for forks and modifier triples, h; with
// each whether it is a verb list (a boxed noun of atomic representations). Their number, 0 for
// a primitive.
int32_t entity_operands(const Array* v, Array* parts[3], uint32_t verb_list[3]);
// What a named reference shows: a proper name as its text, else the spelling of the primitive
// whose id the text holds.
[[nodiscard]] Array* named_reference_shown(const Array* v);
// Runs one level of a representation walk: null with "limit error" when the walks are nested
// MAX_REP_NESTING deep already. Keeps the walk's result.
[[nodiscard]] Array* rep_walk_level(Array* (*walk)(Array*), Array* y);

// A noun n is ("0" ; n); a primitive its spelling; a derived entity (spelling ; its parts).
[[nodiscard]] Array* atomic_rep_parts(Array* v);
// atomic_rep_parts boxed once more: a boxed scalar.
[[nodiscard]] Array* atomic_rep(Array* v);

// A noun or a name is itself; a primitive its spelling; a derived entity its parts with the
// spelling of its modifier between or after them; trains their parts alone.
[[nodiscard]] Array* boxed_rep_parts(Array* v);
// boxed_rep_parts, boxed into a one-box list unless it is boxed already.
[[nodiscard]] Array* boxed_rep(Array* v);

// The noun or entity an atomic representation stands for, built by the ordinary builders.
[[nodiscard]] Array* from_atomic_rep(Array* y);
// As from_atomic_rep, but an adverb or conjunction is "domain error".
[[nodiscard]] Array* from_atomic_rep_operand(Array* y);
