// The tree representation.
//
// Invariant: a node's drawing is a boxed list of blocks (literal tables), one per depth level:
// level 0 holds the node's label or leaf text, level 1 its parts' level-0 blocks stacked with the
// connector in front, level 2 their level-1 blocks, and so on; every block of one drawing has the
// same number of rows, and the blocks of one level are equally wide, so that laying the levels
// side by side lines the parts up. Lines that end short of their level's width are continued to
// its edge; where the levels meet, the connectors are joined to the lines (├ ┤ ┼ ┴).
//
// Special cases: a part that is a verb list is drawn as the parts of a node labelled "0" (the
// line alone); a label that is empty or a train's digit is the line alone; adjacent parts whose
// connectors would touch are kept apart by one blank row.
#include "display/tree.h"

#include <algorithm>
#include <cstring>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "display/atomic_rep.h"
#include "display/boxes.h"
#include "display/format.h"

namespace {

constexpr int32_t MAX_PARTS = 3;

// The characters of the current box-drawing set.
inline char top_char() { return char(box_chars[0]); }
inline char cross_char() { return char(box_chars[4]); }
inline char left_tee_char() { return char(box_chars[3]); }
inline char right_tee_char() { return char(box_chars[5]); }
inline char bottom_char() { return char(box_chars[6]); }
inline char bottom_tee_char() { return char(box_chars[7]); }
inline char bar_char() { return char(box_chars[9]); }
inline char line_char() { return char(box_chars[10]); }

inline int32_t rows_of(const Array* b) { return axes(b)[0]; }
inline int32_t columns_of(const Array* b) { return axes(b)[1]; }
inline char* row_of(Array* b, int64_t r) { return atoms<char>(b) + r * columns_of(b); }
inline const char* row_of(const Array* b, int64_t r) {
    return atoms<char>(b) + r * columns_of(b);
}
inline char first_of_row(const Array* b, int64_t r) {
    return columns_of(b) ? row_of(b, r)[0] : ' ';
}

Array* blank_block(int64_t rows, int64_t columns) {
    if (rows > 2147483647 || columns > 2147483647 || rows * columns > 2147483647)
        return fail_with(ERR_WS_FULL);
    const int32_t shape[2] = {int32_t(rows), int32_t(columns)};
    Array* b = alloc_array(T_LITERAL, rows * columns, 2, shape);
    if (b) std::memset(atoms<char>(b), ' ', size_t(b->atom_count));
    return b;
}

Array* list_of_blocks(int64_t n, Array* const* blocks) {
    Array* z = alloc_array(T_BOXED, n, 1, nullptr);
    if (!z) return nullptr;
    for (int64_t i = 0; i < n; ++i) {
        if (!blocks[i]) return nullptr;
        set_box_item(z, i, blocks[i]);
    }
    return z;
}

// The first and the last row whose first character is not blank; false when there is none.
bool marked_rows(const Array* b, int32_t* first, int32_t* last) {
    *first = -1;
    for (int32_t r = 0; r < rows_of(b); ++r) {
        if (first_of_row(b, r) == ' ') continue;
        if (*first < 0) *first = r;
        *last = r;
    }
    return *first >= 0;
}

// A leaf: a spelling or name as one row after the line and a blank; any other noun as its
// format, with the line and a blank before its middle row.
Array* tree_leaf(Array* y) {
    Array* block;
    if (y->type & T_TEXT && y->rank <= 1) {
        block = blank_block(1, y->atom_count + 2);
        if (!block) return nullptr;
        row_of(block, 0)[0] = line_char();
        std::memcpy(row_of(block, 0) + 2, atoms<char>(y), size_t(y->atom_count));
    } else {
        Array* table = format_as_table(y);
        if (!table) return nullptr;
        const int32_t rows = std::max(rows_of(table), 1);
        block = blank_block(rows, int64_t(columns_of(table)) + 2);
        if (!block) return nullptr;
        for (int32_t r = 0; r < rows_of(table); ++r)
            std::memcpy(row_of(block, r) + 2, row_of(table, r), size_t(columns_of(table)));
        row_of(block, rows / 2)[0] = line_char();
    }
    return list_of_blocks(1, &block);
}

// The label in a column of the children's height, on the row halfway between their first and
// last marked rows, followed by the children's blocks.
Array* tree_label(const char* text, int64_t n, Array* children) {
    Array* level0 = box_item(children, 0);
    const int32_t height = rows_of(level0);
    int32_t first, last;
    const int32_t row = marked_rows(level0, &first, &last) ? first + (last - first + 1) / 2 : 0;
    const bool line_only = n == 0 || (text[0] >= '0' && text[0] <= '9');
    Array* label = blank_block(height, line_only ? 1 : n + 4);
    if (!label) return nullptr;
    char* d = row_of(label, row);
    d[0] = line_char();
    if (!line_only) {
        std::memcpy(d + 2, text, size_t(n));
        d[n + 3] = line_char();
    }
    const int64_t levels = children->atom_count;
    Array* z = alloc_array(T_BOXED, levels + 1, 1, nullptr);
    if (!z) return nullptr;
    set_box_item(z, 0, label);
    for (int64_t k = 0; k < levels; ++k) set_box_item(z, k + 1, box_item(children, k));
    return z;
}

// Copies a part's block into its slot of a level block; a row that ends in the line and is
// shorter than the slot has its line continued to the slot's edge.
void copy_block(Array* level, int64_t at, const Array* b) {
    const int32_t width = columns_of(level), columns = columns_of(b);
    const char line = line_char();
    for (int32_t r = 0; r < rows_of(b); ++r) {
        char* d = row_of(level, at + r);
        const char* s = row_of(b, r);
        std::memcpy(d, s, size_t(columns));
        if (columns && columns < width && s[columns - 1] == line)
            std::memset(d + columns, line, size_t(width - columns));
    }
}

// The vertical connector in front of a level-0 block: ┌ on its first marked row, └ on its last,
// │ between; the line alone on a single marked row.
Array* with_connector(Array* level0) {
    const int32_t height = rows_of(level0), width = columns_of(level0);
    Array* z = blank_block(height, int64_t(width) + 1);
    if (!z) return nullptr;
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(row_of(z, r) + 1, row_of(level0, r), size_t(width));
    int32_t first, last;
    if (!marked_rows(level0, &first, &last)) return z;
    if (first == last) {
        row_of(z, first)[0] = line_char();
        return z;
    }
    row_of(z, first)[0] = top_char();
    for (int32_t r = first + 1; r < last; ++r) row_of(z, r)[0] = bar_char();
    row_of(z, last)[0] = bottom_char();
    return z;
}

// The parts' drawings (a boxed list) stacked level by level, the level-0 block with its
// connector in front.
Array* tree_children(Array* drawings) {
    const int64_t parts = drawings->atom_count;
    int64_t levels = 0;
    for (int64_t i = 0; i < parts; ++i) levels = std::max<int64_t>(levels, box_item(drawings, i)->atom_count);
    Array* heights = alloc_array(T_INTEGER, parts, 1, nullptr);
    if (!heights) return nullptr;
    int32_t* height = atoms<int32_t>(heights);
    for (int64_t i = 0; i < parts; ++i) height[i] = rows_of(box_item(box_item(drawings, i), 0));
    // A part grows by one blank row, once, where its connector would touch the next part's.
    const char top = top_char(), bottom = bottom_char();
    for (int64_t i = 1; i < parts; ++i) {
        const Array* d = box_item(drawings, i);
        const Array* p = box_item(drawings, i - 1);
        for (int32_t k = 0; k < std::min(d->atom_count, p->atom_count); ++k) {
            const Array* b = box_item(d, k);
            const Array* previous = box_item(p, k);
            const char begins = first_of_row(b, 0);
            const char ended = first_of_row(previous, rows_of(previous) - 1);
            if ((begins == top && ended != ' ') || (begins != ' ' && ended == bottom)) {
                ++height[i - 1];
                break;
            }
        }
    }
    int64_t total = 0;
    for (int64_t i = 0; i < parts; ++i) total += height[i];
    Array* z = alloc_array(T_BOXED, levels, 1, nullptr);
    if (!z) return nullptr;
    for (int64_t k = 0; k < levels; ++k) {
        int64_t width = 0;
        for (int64_t i = 0; i < parts; ++i) {
            const Array* d = box_item(drawings, i);
            if (d->atom_count > k) width = std::max<int64_t>(width, columns_of(box_item(d, k)));
        }
        Array* level = blank_block(total, width);
        if (!level) return nullptr;
        int64_t at = 0;
        for (int64_t i = 0; i < parts; ++i) {
            const Array* d = box_item(drawings, i);
            if (d->atom_count > k) copy_block(level, at, box_item(d, k));
            at += height[i];
        }
        if (k == 0) level = with_connector(level);
        if (!level) return nullptr;
        set_box_item(z, k, level);
    }
    return z;
}

Array* tree_rep_node(Array* y);

Array* tree_node(Array* y) { return rep_walk_level(tree_rep_node, y); }

// The verbs of a verb list as the parts of a node labelled "0".
Array* tree_verb_list(Array* list) {
    const int64_t n = list->atom_count;
    if (n == 0) return tree_leaf(list);
    Array* drawings = alloc_array(T_BOXED, n, 1, nullptr);
    if (!drawings) return nullptr;
    for (int64_t i = 0; i < n; ++i) {
        Array* d = tree_node(from_atomic_rep(box_item(list, i)));
        if (!d) return nullptr;
        set_box_item(drawings, i, d);
    }
    Array* children = tree_children(drawings);
    return children ? tree_label("0", 1, children) : nullptr;
}

Array* tree_rep_node(Array* y) {
    if (y->type & (T_NOUN | T_NAME)) return tree_leaf(y);
    if (!(y->type & T_FUNCTION)) return fail_with(ERR_DOMAIN);
    if (is_named_reference(y)) return tree_leaf(named_reference_shown(y));
    Array* parts[MAX_PARTS];
    uint32_t verb_list[MAX_PARTS];
    const int32_t k = entity_operands(y, parts, verb_list);
    const uint8_t id = body_of(y)->id;
    if (k == 0) return tree_leaf(spell_id(id));
    Array* drawings = alloc_array(T_BOXED, k, 1, nullptr);
    if (!drawings) return nullptr;
    for (int32_t i = 0; i < k; ++i) {
        Array* d = verb_list[i] ? tree_verb_list(parts[i]) : tree_node(parts[i]);
        if (!d) return nullptr;
        set_box_item(drawings, i, d);
    }
    Array* children = tree_children(drawings);
    if (!children) return nullptr;
    char spelling[2];
    const int n = id_to_spelling(id, spelling);
    return tree_label(spelling, n, children);
}

// The levels laid side by side; where a block meets the one before it, its first column joins
// the lines that reach it.
Array* join_blocks(Array* blocks) {
    const int64_t n = blocks->atom_count;
    const int32_t height = rows_of(box_item(blocks, 0));
    int64_t width = 0;
    for (int64_t j = 0; j < n; ++j) width += columns_of(box_item(blocks, j));
    Array* z = blank_block(height, width);
    if (!z) return nullptr;
    const char line = line_char(), bar = bar_char(), bottom = bottom_char();
    int64_t at = 0;
    for (int64_t j = 0; j < n; ++j) {
        const Array* b = box_item(blocks, j);
        const int32_t columns = columns_of(b);
        for (int32_t r = 0; r < height; ++r) {
            char* d = row_of(z, r) + at;
            std::memcpy(d, row_of(b, r), size_t(columns));
            if (at == 0 || columns == 0) continue;
            const bool left = d[-1] == line;
            const bool right = columns > 1 && d[1] == line;
            if (d[0] == bar && left) d[0] = right ? cross_char() : right_tee_char();
            else if (d[0] == bar && right) d[0] = left_tee_char();
            else if (d[0] == bottom && left) d[0] = bottom_tee_char();
        }
        at += columns;
    }
    return z;
}

}  // namespace

Array* tree_rep(Array* y) {
    if (!y) return nullptr;
    const TempMark mark;
    Array* drawing = tree_node(y);
    if (!drawing) return nullptr;
    Array* blocks = tree_label("", 0, drawing);
    return mark.keep(blocks ? join_blocks(blocks) : nullptr);
}
