// Writing results: a value shown row by row through the console, and the display forms of
// verbs, adverbs and conjunctions.
#pragma once

#include <cstdint>

#include "core/forward.h"

constexpr int32_t MAX_DISPLAY_FORMS = 5;

// The representations an entity is shown in, in order: 1 atomic, 2 boxed, 3 transfer, 4 tree,
// 5 linear. Distinct, at most five; none at all shows entities as nothing. The list 2 at start.
struct DisplayForms {
    int32_t count;
    int32_t form[MAX_DISPLAY_FORMS];
};
extern DisplayForms display_forms;

// Writes a literal array's rows, its planes separated by empty lines, polling for a break after
// each row. empty_boolean_list, or null when an error stopped the writing.
[[nodiscard]] Array* write_rows(Array* t);

// Shows a noun, or an entity in the current display forms; other values show nothing. The value
// itself, or null when the showing failed.
Array* display_value(Array* v);
