// Script lines read from a text in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/lineio.h"

namespace {

// Reads every line of a script text held in a block of exactly its size, so that a read past
// its end is caught by the sanitizer builds.
std::string lines_of(const std::string& text) {
    std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    script_cursor = exact.get();
    script_end = exact.get() + text.size();
    const uint8_t shown = output_enabled;
    output_enabled = 0;
    std::string got;
    while (next_script_line("")) got += std::string(input_line) + "|";
    output_enabled = shown;
    script_cursor = nullptr;
    return got;
}

TEST(ScriptLines, Terminators) {
    EXPECT_EQ(lines_of("abc"), "abc|");
    EXPECT_EQ(lines_of("a\r\nb\r\n"), "a|b|");
    EXPECT_EQ(lines_of("a\nb"), "a|b|");
    EXPECT_EQ(lines_of("a\x1a" "b\n"), "a|b|");
    EXPECT_EQ(lines_of("a\n\x1a" "b\n"), "a|");
    EXPECT_EQ(lines_of(std::string("\0skip\nkept\n", 11)), "kept|");
    EXPECT_EQ(lines_of(std::string("\0", 1)), "");
    EXPECT_EQ(lines_of(""), "");
    EXPECT_EQ(lines_of("\n\n"), "||");
}

TEST(ScriptLines, LongLinesAreCut) {
    std::string longer(900, 'x');
    EXPECT_EQ(lines_of(longer + "\n").size(), size_t(INPUT_LINE_MAX + 1));
}

}  // namespace
