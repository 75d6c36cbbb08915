// Writing rows: lines, empty lines between planes, and the break poll after each row, read back
// from the log (every line there follows one NUL byte).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "display/results.h"
#include "platform/console.h"

namespace {

using Shape = std::vector<int32_t>;

Array* letters(const Shape& shape) {
    // Starting from 1 gives an empty shape one atom, as a scalar needs, while a single zero axis
    // makes the whole count 0.
    int64_t n = 1;
    for (int32_t s : shape) n *= s;
    Array* a = alloc_array(T_LITERAL, n, int32_t(shape.size()), shape.data());
    for (int64_t i = 0; i < n; ++i) atoms<char>(a)[i] = char('a' + i % 26);
    return a;
}

// What a call writes, as the log holds it with its NULs shown as "|".
template <class F>
std::string logged(F&& call) {
    // Tests run in parallel processes: each writes a log of its own.
    const std::string path = testing::TempDir() + "results_test_" + std::to_string(getpid()) + ".log";
    log_file = out_stream_open(path.c_str(), false);
    EXPECT_NE(log_file, nullptr);
    const uint8_t shown = output_enabled;
    // Screen output is off during the call, and the earlier setting is put back afterwards.
    output_enabled = 0;
    call();
    output_enabled = shown;
    // The log is closed before it is read, so that buffered output has reached it.
    out_stream_close(log_file);
    log_file = nullptr;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string s = bytes.str();
    // A NUL would end the C strings that the results are compared with, so each becomes a visible
    // mark.
    for (char& c : s)
        if (c == 0) c = '|';
    std::remove(path.c_str());
    return s;
}

struct RowsCase {
    Shape shape;
    const char* log;
};

TEST(WriteRows, LinesAndEmptyLinesBetweenPlanes) {
    // The number of empty lines grows with the axes that are crossed. In shape 2 2 1 3 one line
    // separates abc from def, and two separate def from ghi. A row of no atoms still gives a line,
    // so shape 2 2 0 gives four rows and one separator, while a zero in an earlier axis gives
    // nothing.
    const RowsCase cases[] = {
        {{}, "|a\n"},
        {{3}, "|abc\n"},
        {{0}, "|\n"},
        {{0, 3}, ""},
        {{3, 0}, "|\n|\n|\n"},
        {{2, 1, 2}, "|ab\n|\n|cd\n"},
        {{2, 2, 1, 3}, "|abc\n|\n|def\n|\n|\n|ghi\n|\n|jkl\n"},
        {{2, 0, 3}, ""},
        {{0, 2, 3}, ""},
        {{2, 2, 0}, "|\n|\n|\n|\n|\n"},
    };
    for (const auto& c : cases) {
        const TempMark mark;
        Array* t = letters(c.shape);
        Array* z = nullptr;
        EXPECT_EQ(logged([&] { z = write_rows(t); }), c.log) << c.shape.size();
        EXPECT_EQ(z, empty_boolean_list);
        free_temps_to(mark.at);
    }
}

TEST(WriteRows, ABreakStopsAfterTheCurrentRow) {
    const TempMark mark;
    Array* t = letters({3, 2});
    // Starts as a non-null value, so the null seen below must come from the call.
    Array* z = t;
    error_display_enabled = 0;
    const std::string log = logged([&] {
        // The break is pending before the first row. That row, ab, is still written whole; cd and
        // ef are not.
        break_count = 1;
        z = write_rows(t);
    });
    EXPECT_EQ(log, "|ab\n");
    EXPECT_EQ(z, nullptr);
    EXPECT_EQ(error_number, ERR_BREAK);
    error_number = 0;
    error_display_enabled = 1;
    free_temps_to(mark.at);
}

TEST(DisplayValue, NounsAreShownAndReturned) {
    const TempMark mark;
    Array* y = alloc_array(T_INTEGER, 2, 1, nullptr);
    atoms<int32_t>(y)[0] = -1;
    atoms<int32_t>(y)[1] = 25;
    // Showing a value must leave no memory in use, and the result must be the argument itself, not
    // a copy.
    const int64_t before = bytes_in_use;
    Array* z = nullptr;
    EXPECT_EQ(logged([&] { z = display_value(y); }), "|_1 25\n");
    EXPECT_EQ(z, y);
    EXPECT_EQ(bytes_in_use, before);
    EXPECT_EQ(logged([&] { z = display_value(the_mark); }), "");
    EXPECT_EQ(z, the_mark);
    free_temps_to(mark.at);
}

}  // namespace
