// The default format: atom texts, numeric layout, empty nouns, flattening and the boxed grid,
// compared as exact rows of characters (box-drawing bytes as their glyphs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/tempstack.h"
#include "display/boxes.h"
#include "display/format.h"
#include "platform/codepage.h"

namespace {

using Rows = std::vector<std::string>;
using Shape = std::vector<int32_t>;

constexpr double INF = std::numeric_limits<double>::infinity();

// The product starts at 1, so an empty shape gives a scalar of one atom, and an axis of 0 gives no
// atoms. Filling them is left to the caller.
Array* shaped(uint32_t type, const Shape& shape) {
    int64_t n = 1;
    for (int32_t s : shape) n *= s;
    Array* a = alloc_array(type, n, int32_t(shape.size()), shape.data());
    EXPECT_NE(a, nullptr);
    return a;
}

// T must be the C++ type that matches the type tag, since the atoms are written through it. The
// count check ties the list to the shape.
template <class T>
Array* numbers(uint32_t type, std::initializer_list<T> values, const Shape& shape) {
    Array* a = shaped(type, shape);
    int64_t i = 0;
    for (T v : values) atoms<T>(a)[i++] = v;
    EXPECT_EQ(i, a->atom_count);
    return a;
}
Array* ints(std::initializer_list<int32_t> v, const Shape& shape) {
    return numbers(T_INTEGER, v, shape);
}
// Without a shape the values form a list. A scalar needs the explicit shape {}, and an empty list
// {0}.
Array* ints(std::initializer_list<int32_t> v) { return ints(v, {int32_t(v.size())}); }
Array* floats(std::initializer_list<double> v, const Shape& shape) {
    return numbers(T_FLOATING, v, shape);
}
Array* floats(std::initializer_list<double> v) { return floats(v, {int32_t(v.size())}); }

Array* text(const std::string& s, const Shape& shape) {
    Array* a = shaped(T_LITERAL, shape);
    // The shape decides how much is copied, so s must hold at least that many characters. A longer
    // s is cut: shape 2 2 1 3 takes the first 12 of 48 letters.
    std::memcpy(atoms<char>(a), s.data(), size_t(a->atom_count));
    return a;
}
Array* text(const std::string& s) { return text(s, {int32_t(s.size())}); }

Array* boxed(std::initializer_list<Array*> items, const Shape& shape) {
    Array* a = shaped(T_BOXED, shape);
    int64_t i = 0;
    for (Array* item : items) set_box_item(a, i++, item);
    return a;
}
Array* boxed(std::initializer_list<Array*> items) {
    return boxed(items, {int32_t(items.size())});
}
// The empty shape makes this a scalar box, not a list of one box.
Array* box(Array* item) { return boxed({item}, {}); }

// Bytes from 80h up shown as their code page 437 glyphs, so expectations read as drawn.
std::string glyphs(const char* s, int64_t n) {
    std::string out;
    for (int64_t i = 0; i < n; ++i) {
        // Plain char may be signed, which would make bytes from 80h up negative and send them down
        // the ASCII branch.
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += char(b);
            continue;
        }
        char u[4];
        // The return value is the number of bytes encoded, so u needs no terminator.
        out.append(u, size_t(encode_utf8(CP437_GLYPHS[b], u)));
    }
    return out;
}

// The rows of a formatted literal array of rank 1 or 2.
Rows rows_of(Array* t) {
    // EXPECT does not stop the function, so a null result still has to be caught before it is
    // dereferenced.
    EXPECT_NE(t, nullptr);
    if (!t) return {};
    EXPECT_EQ(t->type, T_LITERAL);
    Rows rows;
    // A scalar has no axes and is read as one row of one column.
    const int64_t columns = t->rank ? axes(t)[t->rank - 1] : 1;
    // With no columns the atom count says nothing about rows, and dividing by it is impossible. A
    // table then takes its first axis, so shape 3 0 gives three empty rows; a list gives one.
    const int64_t count = columns ? t->atom_count / columns : (t->rank == 2 ? axes(t)[0] : 1);
    for (int64_t i = 0; i < count; ++i) rows.push_back(glyphs(atoms<char>(t) + i * columns, columns));
    return rows;
}

Shape shape_of(const Array* a) { return Shape(axes(a), axes(a) + a->rank); }

Rows formatted(Array* y) { return rows_of(format_noun(y)); }

std::string float_at(double v, int32_t precision) {
    char slot[FLOAT_SLOT];
    const int32_t n = float_text(v, precision, slot);
    // The returned length excludes the terminator.
    EXPECT_EQ(size_t(n), std::strlen(slot));
    return slot;
}

struct FloatCase {
    double value;
    const char* text;
};

TEST(AtomTexts, Floats) {
    // The underscore stands for minus, in exponents too, and exponents carry no plus sign or
    // padding zeros. At six digits 100000 stays plain while 1234567 is rounded to 1.23457e6.
    // Negative zero and a negative NaN lose their sign.
    const FloatCase cases[] = {
        {1e6, "1e6"},
        {0.5, "0.5"},
        {1.5e-7, "1.5e_7"},
        {123456789.0, "1.23457e8"},
        {1e100, "1e100"},
        {1e-5, "1e_5"},
        {-2.5, "_2.5"},
        {-1e-300, "_1e_300"},
        {100000, "100000"},
        {1234567, "1.23457e6"},
        {0.0001, "0.0001"},
        {INF, "_"},
        {-INF, "__"},
        {std::nan(""), "_."},
        {-std::nan(""), "_."},
        {0.0, "0"},
        {-0.0, "0"},
        {1.7976931348623157e308, "1.79769e308"},
        {4.9406564584124654e-324, "4.94066e_324"},
    };
    for (const auto& c : cases) EXPECT_EQ(float_at(c.value, 6), c.text) << c.value;
}

TEST(AtomTexts, FloatsAtEveryPrecisionFitTheirSlot) {
    // Signs, three-digit exponents and leading zeros make for long texts. The comparison is strict
    // because the slot must also hold the terminator.
    const double hard[] = {-1.2345678901234567e-300, -0.00012345678901234567, -1.7976931348623157e308,
                           -2.2250738585072014e-308, 1.0 / 3};
    for (int32_t p = 1; p <= MAX_PRECISION; ++p) {
        for (double v : hard) EXPECT_LT(float_at(v, p).size(), size_t(FLOAT_SLOT)) << p << " " << v;
    }
    // Twenty digits go beyond what a double can hold, so the tail shows the exact binary value
    // nearest to a third.
    EXPECT_EQ(float_at(1.0 / 3, 20), "0.33333333333333331483");
    EXPECT_EQ(float_at(2.0 / 3, 1), "0.7");
    // Leading zeros do not use up the precision: 22 digits follow the point here although 20 were
    // asked for.
    EXPECT_EQ(float_at(-0.00012345678901234567, 20), "_0.0001234567890123456713");
}

TEST(AtomTexts, IntegersBooleansComplex) {
    char slot[COMPLEX_SLOT];
    // The smallest 32-bit integer has no positive counterpart in 32 bits, so simply negating it
    // before printing would overflow.
    format_integer_atom(-2147483647 - 1, slot);
    EXPECT_STREQ(slot, "_2147483648");
    format_integer_atom(0, slot);
    EXPECT_STREQ(slot, "0");
    // Any nonzero byte counts as true and prints as 1.
    format_boolean_atom(7, slot);
    EXPECT_STREQ(slot, "1");
    // Each pair is a real and an imaginary part. An imaginary zero of either sign drops the j and
    // what follows, but a zero real part stays, as in 0j1.
    const double pairs[][2] = {{1, -2}, {3, 0}, {3, -0.0}, {0, 1}, {-INF, std::nan("")},
                               {-1.7976931348623157e308, -4.9406564584124654e-324}};
    const char* texts[] = {"1j_2", "3", "3", "0j1", "__j_.", "_1.79769e308j_4.94066e_324"};
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const int32_t n = format_complex_atom(pairs[i], slot);
        EXPECT_STREQ(slot, texts[i]);
        EXPECT_LT(n, COMPLEX_SLOT);
    }
}

TEST(AtomTexts, LibraryTextsAreThoseOfTheCLocale) {
    char out[NUMBER_TEXT_MAX];
    // These texts keep the C library's own spelling, with "-", "e+04" and "inf", unlike the atom
    // texts above.
    library_number_text(3.14159, NumberStyle::FIXED, 2, out);
    EXPECT_STREQ(out, "3.14");
    library_number_text(12346, NumberStyle::EXPONENT, 3, out);
    EXPECT_STREQ(out, "1.235e+04");
    library_number_text(1e6, NumberStyle::GENERAL, 6, out);
    EXPECT_STREQ(out, "1e+06");
    library_number_text(-INF, NumberStyle::FIXED, 2, out);
    EXPECT_STREQ(out, "-inf");
    const int32_t n = library_number_text(-1.7976931348623157e308, NumberStyle::FIXED, 9, out);
    // The longest fixed text: a sign, 309 digits, the point and 9 decimals make 1 + 309 + 1 + 9 =
    // 320.
    EXPECT_EQ(n, 320);
    EXPECT_LT(n, NUMBER_TEXT_MAX);
}

TEST(FloatFormat, SetAndRestoreReturnToSixDigits) {
    const TempMark mark;
    set_float_precision(10);
    EXPECT_EQ(formatted(floats({3.14159265358979}, {})), Rows{"3.141592654"});
    // Two settings are followed by one restore. It must return to the default 6, not to the 10
    // that was in force before the 12 and the 3.
    set_float_precision(3);
    set_float_precision(12);
    restore_float_format();
    EXPECT_EQ(float_format.precision, 6);
    EXPECT_EQ(formatted(floats({3.14159265358979}, {})), Rows{"3.14159"});
    free_temps_to(mark.at);
}

TEST(NumericLayout, ColumnsAreRightAlignedAndShared) {
    const TempMark mark;
    EXPECT_EQ(formatted(numbers<uint8_t>(T_BOOLEAN, {1, 0, 1}, {3})), Rows{"1 0 1"});
    EXPECT_EQ(formatted(numbers<uint8_t>(T_BOOLEAN, {1, 0, 0, 1}, {2, 2})), (Rows{"1 0", "0 1"}));
    EXPECT_EQ(formatted(ints({1, -20, 300})), Rows{"1 _20 300"});
    // Each column is as wide as its widest atom, with one space between columns. Both are 3 wide
    // here, from 300 and _20, so each row has 3 + 1 + 3 = 7 characters.
    EXPECT_EQ(formatted(ints({1, -20, 300, 4}, {2, 2})), (Rows{"  1 _20", "300   4"}));
    EXPECT_EQ(formatted(ints({5}, {})), Rows{"5"});
    EXPECT_EQ(formatted(floats({0.5, -1e6, 2}, {3, 1})), (Rows{" 0.5", "_1e6", "   2"}));
    // Real and imaginary parts alternate, two doubles to an atom, so eight doubles fill the four
    // atoms of a 2 by 2 table.
    const double re_im[] = {1, -2, 3, 0, 10, 0.5, 0, 0};
    Array* z = shaped(T_COMPLEX, {2, 2});
    std::memcpy(atoms<double>(z), re_im, sizeof re_im);
    EXPECT_EQ(formatted(z), (Rows{"  1j_2 3", "10j0.5 0"}));
    free_temps_to(mark.at);
}

TEST(NumericLayout, HigherRanksKeepTheirShape) {
    const TempMark mark;
    // Column widths are shared by all planes: 1 for the first and 3, from 666, for the second.
    // With the space that is 5 characters, which replace the last axis of 2.
    Array* z = format_noun(ints({1, 22, 3, 4, 5, 666, 7, 8}, {2, 2, 2}));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shape_of(z), (Shape{2, 2, 5}));
    EXPECT_EQ(glyphs(atoms<char>(z), z->atom_count), "1  223   45 6667   8");
    EXPECT_EQ(shape_of(format_noun(ints({7}, {1}))), Shape{1});
    // A numeric scalar becomes a list of characters, even when there is only one.
    EXPECT_EQ(shape_of(format_noun(ints({7}, {}))), Shape{1});
    free_temps_to(mark.at);
}

struct EmptyCase {
    uint32_t type;
    Shape shape;
    Shape format;
};

TEST(EmptyNouns, GiveEmptyLiteralArrays) {
    // Most empty nouns keep their shape. A boxed one gives at least a table, with its last two
    // axes 0 and earlier ones kept: 2 0 3 gives 2 0 0, and a plain 0 gives 0 0.
    const EmptyCase cases[] = {
        {T_INTEGER, {0}, {0}},
        {T_FLOATING, {3, 0}, {3, 0}},
        {T_BOOLEAN, {0, 3}, {0, 3}},
        {T_LITERAL, {2, 0, 4}, {2, 0, 4}},
        {T_BOXED, {0}, {0, 0}},
        {T_BOXED, {2, 0, 3}, {2, 0, 0}},
        {T_BOXED, {0, 5}, {0, 0}},
        {T_FILLBOX, {0}, {0}},
        {T_COMPLEX, {1, 0, 2}, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        const TempMark mark;
        Array* z = format_noun(shaped(c.type, c.shape));
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->type, T_LITERAL);
        EXPECT_EQ(shape_of(z), c.format) << c.type;
        free_temps_to(mark.at);
    }
}

TEST(Literals, AreTheirOwnFormat) {
    const TempMark mark;
    Array* y = text("abcdef", {2, 3});
    Array* z = format_noun(y);
    ASSERT_NE(z, nullptr);
    // The characters are the same, but the result is a separate array.
    EXPECT_NE(z, y);
    EXPECT_EQ(shape_of(z), (Shape{2, 3}));
    EXPECT_EQ(rows_of(z), (Rows{"abc", "def"}));
    // A literal scalar stays a scalar, unlike a number.
    EXPECT_EQ(format_noun(text("x", {}))->rank, 0);
    free_temps_to(mark.at);
}

TEST(Flatten, StacksPlanesWithOneEmptyRowPerBoundary) {
    const TempMark mark;
    std::string letters;
    for (int i = 0; i < 48; ++i) letters += char('a' + i % 26);
    // Every axis above the rows adds its own empty row at its boundary. Four planes of one row
    // have 1, 2 and 1 between them: 4 + 4 = 8 rows.
    Rows three = rows_of(flatten_to_table(text(letters, {2, 2, 1, 3})));
    EXPECT_EQ(three, (Rows{"abc", "   ", "def", "   ", "   ", "ghi", "   ", "jkl"}));
    Array* t = flatten_to_table(text(letters, {2, 3, 4}));
    EXPECT_EQ(shape_of(t), (Shape{7, 4}));
    EXPECT_EQ(rows_of(t)[3], "    ");
    EXPECT_EQ(shape_of(flatten_to_table(text(letters, {2, 2, 2, 3}))), (Shape{12, 3}));
    // Planes without rows get no separating row either, so the result has 0 rows and not 1.
    EXPECT_EQ(shape_of(flatten_to_table(text(letters, {2, 0, 3}))), (Shape{0, 3}));
    EXPECT_EQ(shape_of(flatten_to_table(text(letters, {0, 2, 3}))), (Shape{0, 3}));
    // Rows without columns still count: 3 planes of 2 rows and 2 separators give 8.
    EXPECT_EQ(shape_of(flatten_to_table(text(letters, {3, 2, 0}))), (Shape{8, 0}));
    EXPECT_EQ(shape_of(flatten_to_table(text("q", {}))), (Shape{1, 1}));
    EXPECT_EQ(shape_of(flatten_to_table(text("qr"))), (Shape{1, 2}));
    EXPECT_EQ(shape_of(flatten_to_table(text("", {0}))), (Shape{1, 0}));
    free_temps_to(mark.at);
}

TEST(BoxedGrid, SimpleBoxes) {
    const TempMark mark;
    EXPECT_EQ(formatted(box(ints({1, 2, 3}))), (Rows{"┌─────┐", "│1 2 3│", "└─────┘"}));
    // An empty numeric list formats as one row of no columns, so the frame keeps a content row.
    // The empty boxed list in the next check formats as 0 by 0 and leaves none.
    EXPECT_EQ(formatted(box(ints({}, {0}))), (Rows{"┌┐", "││", "└┘"}));
    EXPECT_EQ(formatted(box(boxed({}, {0}))), (Rows{"┌┐", "└┘"}));
    EXPECT_EQ(formatted(boxed({text("ab"), ints({5}, {})})), (Rows{"┌──┬─┐", "│ab│5│", "└──┴─┘"}));
    free_temps_to(mark.at);
}

TEST(BoxedGrid, RowsAndColumnsTakeTheLargestContent) {
    const TempMark mark;
    // The first row is 3 high because of the column "abc", and the first column 6 wide because of
    // "10 200". Smaller contents sit at the top left and are padded with blanks.
    Array* y = boxed({ints({1}, {}), text("abc", {3, 1}), ints({10, 200}), text("", {0})}, {2, 2});
    EXPECT_EQ(formatted(y), (Rows{"┌──────┬─┐",
                                  "│1     │a│",
                                  "│      │b│",
                                  "│      │c│",
                                  "├──────┼─┤",
                                  "│10 200│ │",
                                  "└──────┴─┘"}));
    free_temps_to(mark.at);
}

TEST(BoxedGrid, NestedBoxesAndPlanes) {
    const TempMark mark;
    EXPECT_EQ(formatted(boxed({box(text("a")), ints({2}, {})})),
              (Rows{"┌───┬─┐", "│┌─┐│2│", "││a││ │", "│└─┘│ │", "└───┴─┘"}));
    // Two planes of one row: every plane draws the same frame, columns shared across planes.
    Array* y = boxed({ints({1}, {}), ints({2}, {}), ints({333}, {}), ints({4}, {})}, {2, 1, 2});
    Array* z = format_noun(y);
    ASSERT_NE(z, nullptr);
    // 333 in the second plane sets the first column to 3 in both, so the width is 1 + 3 + 1 + 1 +
    // 1 = 7.
    EXPECT_EQ(shape_of(z), (Shape{2, 3, 7}));
    EXPECT_EQ(rows_of(flatten_to_table(z)), (Rows{"┌───┬─┐", "│1  │2│", "└───┴─┘", "       ",
                                                  "┌───┬─┐", "│333│4│", "└───┴─┘"}));
    // A content of rank 3 is flattened before it is placed.
    EXPECT_EQ(formatted(box(text("abcd", {2, 1, 2}))),
              (Rows{"┌──┐", "│ab│", "│  │", "│cd│", "└──┘"}));
    free_temps_to(mark.at);
}

TEST(BoxedGrid, FillBoxesShowTheirContentsOnly) {
    const TempMark mark;
    Array* y = shaped(T_FILLBOX, {2});
    // The first of each pair is the fill, the second the content. The "*" and the 0 must therefore
    // not show up in the grid.
    auto* pairs = atoms<FillBoxAtom>(y);
    pairs[0] = {ref_of(text("*", {})), ref_of(ints({7}, {}))};
    pairs[1] = {ref_of(ints({0}, {})), ref_of(text("xy"))};
    EXPECT_EQ(formatted(y), (Rows{"┌─┬──┐", "│7│xy│", "└─┴──┘"}));
    free_temps_to(mark.at);
}

TEST(BoxedGrid, UsesTheCurrentBoxCharacters) {
    const TempMark mark;
    uint8_t saved[BOX_CHAR_COUNT];
    // The box characters are global, so later tests would draw with the wrong ones if they were
    // not put back.
    std::memcpy(saved, box_chars, sizeof saved);
    std::memset(box_chars, '+', sizeof box_chars);
    EXPECT_EQ(formatted(boxed({ints({1}, {}), ints({2}, {})}, {2, 1})),
              (Rows{"+++", "+1+", "+++", "+2+", "+++"}));
    // A different character in each position shows where it is used: 0 to 8 are the corners and
    // junctions, row by row from the top left, 9 is the vertical line and - the horizontal one.
    std::memcpy(box_chars, "0123456789-", BOX_CHAR_COUNT);
    EXPECT_EQ(formatted(boxed({ints({1}, {}), ints({2}, {}), ints({3}, {}), ints({4}, {})}, {2, 2})),
              (Rows{"0-1-2", "91929", "3-4-5", "93949", "6-7-8"}));
    std::memcpy(box_chars, saved, sizeof saved);
    free_temps_to(mark.at);
}

TEST(Format, LeavesNothingBehindAndFailsCleanlyWhenFull) {
    const int64_t before = bytes_in_use;
    {
        const TempMark mark;
        Array* y = boxed({box(ints({1, 2})), floats({1.5, -INF}), text("ab", {1, 2})});
        ASSERT_NE(y, nullptr);
        // Taken after y is built, so the difference below is the result's own block. Any working
        // storage left over by the formatter would make it larger.
        const int64_t made = bytes_in_use;
        Array* z = format_noun(y);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(bytes_in_use - made, block_bytes(T_LITERAL, z->atom_count, z->rank));
        free_temps_to(mark.at);
    }
    EXPECT_EQ(bytes_in_use, before);
    const TempMark mark;
    Array* big = shaped(T_FLOATING, {100000});
    for (int32_t i = 0; i < big->atom_count; ++i) atoms<double>(big)[i] = i * 1.25;
    const int64_t held = bytes_in_use;
    // The limit leaves about 4096 bytes of growth, while the text of 100000 numbers needs at least
    // one byte for each.
    arena_set_limit(uint64_t(arena_extent()) + 4096);
    error_display_enabled = 0;
    EXPECT_EQ(format_noun(big), nullptr);
    EXPECT_EQ(error_number, ERR_WS_FULL);
    error_number = 0;
    error_display_enabled = 1;
    // The limit and the display flag outlive this test, so both are reset before others run.
    arena_set_limit(0);
    free_temps_to(mark.at);
    // Only the block of the big array may have gone since the count was taken. Anything more in
    // use would be a remnant of the failed format.
    EXPECT_EQ(bytes_in_use, held - block_bytes(T_FLOATING, 100000, 1));
}

}  // namespace

namespace {

// Nesting too deep for its grid to fit in a block is "ws full" at once, not a walk down the
// machine stack.
TEST(BoxedGrid, DeepNestingIsWsFull) {
    const TempMark mark;
    Array* y = alloc_array(T_INTEGER, 1, 0, nullptr);
    for (int i = 0; i < 1000000 && y; ++i) y = box(y);
    // The nesting itself has to fit, or the "ws full" below would come from building it and not
    // from formatting.
    ASSERT_NE(y, nullptr);
    error_display_enabled = 0;
    EXPECT_EQ(format_noun(y), nullptr);
    EXPECT_EQ(error_number, ERR_WS_FULL);
    error_number = 0;
    error_display_enabled = 1;
    Array* shallow = alloc_array(T_INTEGER, 1, 0, nullptr);
    for (int i = 0; i < 100; ++i) shallow = box(shallow);
    Array* z = format_noun(shallow);
    ASSERT_NE(z, nullptr);
    // Each box adds two rows and two columns around the single character inside: 1 + 2 * 100 =
    // 201. A million levels would need a side of 2000001, some 4e12 characters.
    EXPECT_EQ(shape_of(z), (Shape{201, 201}));
    free_temps_to(mark.at);
}

}  // namespace
