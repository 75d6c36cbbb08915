// Boxed display: the box-drawing characters and the grid of formatted boxes.
//
// Invariant: every 2-cell of a boxed array draws the same frame; a grid row is as tall as its
// tallest content and a column as wide as its widest, across all 2-cells, plus the line that ends
// the cell. Contents sit at the top left of their cells; the rest of a cell is blank.
#include "display/boxes.h"

#include <cstring>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/tempstack.h"
#include "display/format.h"

// Order: top-left, top tee, top-right, left tee, cross, right tee, bottom-left, bottom tee,
// bottom-right, vertical line, horizontal line.
uint8_t box_chars[BOX_CHAR_COUNT] = {0xDA, 0xC2, 0xBF, 0xC3, 0xC5, 0xB4,
                                     0xC0, 0xC1, 0xD9, 0xB3, 0xC4};

namespace {

// Each level of nesting frames its contents with two more lines and two more columns, so boxes
// nested deeper than this draw more characters than a block can hold: "ws full" before the
// walk descends further, whatever the machine stack would allow.
constexpr int32_t MAX_BOX_NESTING = 23170;
int32_t box_nesting = 0;

// Running sums of the extents, each plus 1, into starts[0..n]: starts[i] is 1 + the sum before i.
// False when the total passes what a block can hold.
bool extents_to_starts(int32_t* starts, int32_t n) {
    int64_t at = 1;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t extent = int64_t(starts[i]) + 1;
        starts[i] = int32_t(at);
        at += extent;
        if (at > 2147483647) return false;
    }
    starts[n] = int32_t(at);
    return true;
}

}  // namespace

bool measure_box_grid(Array* tables, BoxGrid* grid) {
    const int32_t r = tables->rank;
    const int32_t p_count = r < 2 ? 1 : axes(tables)[r - 2];
    const int32_t q_count = r < 1 ? 1 : axes(tables)[r - 1];
    Array* rows = alloc_array(T_INTEGER, int64_t(p_count) + 1, 1, nullptr);
    Array* columns = alloc_array(T_INTEGER, int64_t(q_count) + 1, 1, nullptr);
    if (!rows || !columns) return false;
    int32_t* height = atoms<int32_t>(rows);
    int32_t* width = atoms<int32_t>(columns);
    std::memset(height, 0, 4 * (size_t(p_count) + 1));
    std::memset(width, 0, 4 * (size_t(q_count) + 1));
    const Ref* t = atoms<Ref>(tables);
    for (int64_t k = 0; k < tables->atom_count;) {
        for (int32_t p = 0; p < p_count; ++p) {
            for (int32_t q = 0; q < q_count; ++q, ++k) {
                const int32_t* s = axes(deref(t[k]));
                if (s[0] > height[p]) height[p] = s[0];
                if (s[1] > width[q]) width[q] = s[1];
            }
        }
    }
    if (!extents_to_starts(height, p_count) || !extents_to_starts(width, q_count)) {
        signal_error(ERR_WS_FULL);
        return false;
    }
    *grid = {p_count, q_count, height, width};
    return true;
}

void draw_rule_line(RuleKind kind, const BoxGrid& grid, char* out) {
    const bool interior = kind == RULE_INTERIOR;
    const char left = char(box_chars[kind]);
    const char fill = interior ? ' ' : char(box_chars[10]);
    const char separator = interior ? left : char(box_chars[kind + 1]);
    const char right = interior ? left : char(box_chars[kind + 2]);
    const int32_t* start = grid.column_start;
    out[0] = left;
    for (int32_t q = 0; q < grid.columns; ++q) {
        std::memset(out + start[q], fill, size_t(start[q + 1] - start[q] - 1));
        out[start[q + 1] - 1] = separator;
    }
    out[start[grid.columns] - 1] = right;
}

void copy_into_cell(char* cell, int64_t line, const Array* table) {
    const int32_t rows = axes(table)[0];
    const int32_t columns = axes(table)[1];
    const char* s = atoms<char>(table);
    for (int32_t i = 0; i < rows; ++i, cell += line, s += columns)
        std::memcpy(cell, s, size_t(columns));
}

Array* format_boxed_grid(Array* tables) {
    if (!tables) return nullptr;
    const TempMark mark;
    BoxGrid grid;
    if (!measure_box_grid(tables, &grid)) return nullptr;
    const int64_t lines = grid.row_start[grid.rows];
    const int64_t line = grid.column_start[grid.columns];
    const int64_t per_plane = int64_t(grid.rows) * grid.columns;
    const int64_t planes = tables->atom_count / per_plane;
    const int64_t plane_bytes = lines * line;
    if (plane_bytes * planes > 2147483647) return fail_with(ERR_WS_FULL);
    const int32_t r = tables->rank;
    const int32_t rank = r < 2 ? 2 : r;
    Array* z = alloc_array(T_LITERAL, plane_bytes * planes, rank, nullptr);
    if (!z) return nullptr;
    int32_t* shape = axes(z);
    for (int32_t i = 0; i < rank - 2; ++i) shape[i] = axes(tables)[i];
    shape[rank - 2] = int32_t(lines);
    shape[rank - 1] = int32_t(line);
    char* base = atoms<char>(z);
    draw_rule_line(RULE_INTERIOR, grid, base + line);
    for (int64_t l = 2; l < lines - 1; ++l) std::memcpy(base + l * line, base + line, size_t(line));
    draw_rule_line(RULE_TOP, grid, base);
    for (int32_t p = 1; p < grid.rows; ++p)
        draw_rule_line(RULE_MIDDLE, grid, base + (grid.row_start[p] - 1) * line);
    draw_rule_line(RULE_BOTTOM, grid, base + (lines - 1) * line);
    for (int64_t k = 1; k < planes; ++k)
        std::memcpy(base + k * plane_bytes, base, size_t(plane_bytes));
    const Ref* t = atoms<Ref>(tables);
    char* plane = base;
    for (int64_t k = 0; k < tables->atom_count; plane += plane_bytes) {
        for (int32_t p = 0; p < grid.rows; ++p) {
            char* row = plane + grid.row_start[p] * line;
            for (int32_t q = 0; q < grid.columns; ++q, ++k)
                copy_into_cell(row + grid.column_start[q], line, deref(t[k]));
        }
    }
    return mark.keep(z);
}

Array* format_boxed(Array* y) {
    if (!y) return nullptr;
    if (box_nesting >= MAX_BOX_NESTING) return fail_with(ERR_WS_FULL);
    const TempMark mark;
    Array* tables = alloc_array(T_BOXED, y->atom_count, y->rank, axes(y));
    ++box_nesting;
    for (int32_t i = 0; tables && i < y->atom_count; ++i) {
        Array* content = box_item(y, i);
        Array* table = content ? format_as_table(content) : fail_with(ERR_SYSTEM);
        if (!table) tables = nullptr;
        if (tables) set_box_item(tables, i, table);
    }
    --box_nesting;
    return mark.keep(format_boxed_grid(tables));
}
