// Boxed display: the box-drawing characters and the grid of formatted boxes.
#pragma once

#include <cstdint>

#include "core/forward.h"

constexpr int BOX_CHAR_COUNT = 11;

// Code page 437 characters: corners, tees, cross, vertical and horizontal lines, in that order.
// Replaced whole by the global-parameter verbs; every drawing reads the current contents.
extern uint8_t box_chars[BOX_CHAR_COUNT];

// Kinds of grid line, by the index of their first character in box_chars.
enum RuleKind : int32_t {
    RULE_TOP = 0,
    RULE_MIDDLE = 3,
    RULE_BOTTOM = 6,
    RULE_INTERIOR = 9,
};

// The grid lines and cells of one boxed array whose items are formatted tables: row heights by
// position along axis -2 and column widths by position along the last axis, shared by every
// 2-cell, each counting the rule or bar that ends its cell.
struct BoxGrid {
    int32_t rows;            // P
    int32_t columns;         // Q
    int32_t* row_start;      // P + 1 lines: where each grid row's first line is, then L
    int32_t* column_start;   // Q + 1 positions: where each column's first character is, then M
};

// Measures the grid; false with an error pending when its tables cannot be had.
bool measure_box_grid(Array* tables, BoxGrid* grid);
// Writes one line of M characters of a kind at out.
void draw_rule_line(RuleKind kind, const BoxGrid& grid, char* out);
// Copies a content table into its cell, top-left aligned; line is the grid line length M.
void copy_into_cell(char* cell, int64_t line, const Array* table);

// The grids of a boxed array whose items are formatted tables, one per 2-cell.
[[nodiscard]] Array* format_boxed_grid(Array* tables);
// Every box formatted as a table, then gridded; y is non-empty.
[[nodiscard]] Array* format_boxed(Array* y);
