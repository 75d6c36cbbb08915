// Constructors of scalars and lists, small properties of arrays and function bodies, type
// unification and argument checks.
//
// Every result is a fresh temporary with use count 1; none of these calls keep_result.
#pragma once

#include <cstddef>

#include "core/forward.h"

[[nodiscard]] Array* make_integer_scalar(int32_t v);
[[nodiscard]] Array* make_scalar(uint32_t type, uint32_t word);
[[nodiscard]] Array* make_literal_scalar(char c);
[[nodiscard]] Array* make_floating_scalar(double v);
[[nodiscard]] Array* make_name_char(uint8_t id);
[[nodiscard]] Array* make_literal_list(int64_t n, const char* chars);
[[nodiscard]] Array* make_literal_from_cstring(const char* text);
[[nodiscard]] Array* make_integer_pair(int32_t a, int32_t b);
[[nodiscard]] Array* make_progression(int64_t n, int32_t start, int32_t step);
[[nodiscard]] Array* item_indices(const Array* a);
// A scalar as a one-atom list; any other rank is returned as it is.
[[nodiscard]] Array* list_from_scalar(Array* a);

[[nodiscard]] int64_t atoms_per_item(const Array* a);
// 0 when any length is 0, else the product; -1 when it passes 2147483647.
[[nodiscard]] int64_t shape_product(int64_t count, const int32_t* lengths);
[[nodiscard]] uint8_t first_char(const Array* a);
[[nodiscard]] uint8_t last_char(const Array* a);
[[nodiscard]] bool all_zero(const Array* a);
[[nodiscard]] bool all_one(const Array* a);
void fill_by_doubling(size_t n, void* destination, size_t pattern_size, const void* pattern);

[[nodiscard]] int32_t monad_rank_of(const Array* v);
[[nodiscard]] int32_t left_rank_of(const Array* v);
[[nodiscard]] int32_t right_rank_of(const Array* v);
[[nodiscard]] bool is_named_reference(const Array* v);

// Reads a non-negative decimal integer (at most 2147483647); the position after it, or null with
// "domain error".
const char* parse_decimal(const char* text, int32_t* value);

// Converts *a in place to at least the minimum type; the target type, 0 on failure.
uint32_t raise_type(Array** a, uint32_t minimum);
// Brings *x and *y to their common type (at least the minimum); the target type, 0 on failure.
uint32_t unify_types(Array** x, Array** y, uint32_t minimum);

[[nodiscard]] Array* to_integer(Array* a);
[[nodiscard]] int32_t integer_scalar_value(Array* a);
[[nodiscard]] Array* to_integer_clamped(int32_t bound, Array* a);
[[nodiscard]] Array* require_noun(Array* a);
[[nodiscard]] Array* require_literal_list(Array* a);
