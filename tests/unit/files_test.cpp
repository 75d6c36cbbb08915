// Indexed reads and writes of data files: the checks of the (file ; index) pair, and the bytes
// that reach the file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sentence_helpers.h"
#include "system/files.h"

namespace {

// Each test gets a fresh directory holding a file of ten bytes and one of none. Results are turned
// into strings, so that bytes read and error numbers can be compared in the same way. The mark is
// made with the fixture, before SetUp, so TearDown frees every temporary the test created after
// it.
class IndexedFiles : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/vell-files-XXXXXX";
        // mkdtemp replaces the X's in place, so the name must be a writable array and is copied
        // only after the call.
        ASSERT_NE(mkdtemp(dir), nullptr);
        directory = dir;
        put("ten", "0123456789");
        put("empty", "");
    }
    void TearDown() override {
        for (const char* f : {"ten", "empty"}) unlink(path(f).c_str());
        // rmdir removes only an empty directory, so the files have to go first.
        rmdir(directory.c_str());
        error_number = 0;
        free_temps_to(mark.at);
    }
    std::string path(const char* name) const { return directory + "/" + name; }
    void put(const char* name, const std::string& bytes) const {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // anything reads the file.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string contents(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Array* pair(const char* name, Array* index) const {
        return test::boxes({make_literal_from_cstring(path(name).c_str()), index});
    }
    // The bytes read, or "error N".
    std::string read(const char* name, Array* index) {
        return text_or_error(run_quietly([&] { return indexed_read(pair(name, index), nullptr); }));
    }
    std::string write(const char* bytes, const char* name, Array* index) {
        Array* x = make_literal_from_cstring(bytes);
        Array* z = run_quietly([&] { return indexed_write(x, pair(name, index), nullptr); });
        return z ? "written" : text_or_error(z);
    }
    template <class F>
    Array* run_quietly(F&& call) {
        // The old value is put back rather than a fixed 1, so the helper leaves the flag as it
        // found it.
        const uint8_t display = error_display_enabled;
        error_display_enabled = 0;
        Array* z = call();
        error_display_enabled = display;
        return z;
    }
    std::string text_or_error(Array* z) {
        if (!z) {
            const std::string e = "error " + std::to_string(error_number);
            // Without this a second failing call in the same test would still report the first
            // error's number.
            error_number = 0;
            return e;
        }
        // The length comes from the atom count, not from a terminator, so an empty read gives ""
        // and not an error.
        return std::string(atoms<char>(z), size_t(z->atom_count));
    }
    static std::string error(ErrorNumber e) { return "error " + std::to_string(int(e)); }

    std::string directory;
    TempMark mark;
};

TEST_F(IndexedFiles, ReadsFromStartOrEnd) {
    using test::integers;
    // A negative start counts from the end: 10 - 3 = 7. Without a length the read runs to the end
    // of the file.
    EXPECT_EQ(read("ten", integers({-3})), "789");
    EXPECT_EQ(read("ten", integers({2, 4})), "2345");
    EXPECT_EQ(read("ten", integers({0})), "0123456789");
    EXPECT_EQ(read("ten", integers({-10})), "0123456789");
    EXPECT_EQ(read("ten", test::integer_scalar(9)), "9");
    EXPECT_EQ(read("ten", integers({4, 0})), "");
}

TEST_F(IndexedFiles, ReadChecks) {
    using test::integers;
    // Ten bytes allow starts from _10 to 9, so 10 fails even with length 0. With 8 3 the read
    // would end at 11, one past the size.
    const struct {
        Array* index;
        ErrorNumber e;
    } cases[] = {
        {integers({10, 0}), ERR_INDEX},           // the start must lie inside the file
        {integers({-11}), ERR_INDEX},
        {integers({8, 3}), ERR_INDEX},            // the extent passes the end
        {integers({5, 2147483647}), ERR_INDEX},   // no wrap-around in start + length
        {integers({2147483647}), ERR_INDEX},
        {integers({3, -1}), ERR_LENGTH},
        {integers({1, 2, 3}), ERR_LENGTH},
        {integers({}), ERR_LENGTH},
        {integers({1, 2}, {1, 2}), ERR_RANK},
        {make_literal_from_cstring("a"), ERR_DOMAIN},
    };
    for (const auto& c : cases) EXPECT_EQ(read("ten", c.index), error(c.e));
    // An empty file has no valid start at all, not even 0.
    EXPECT_EQ(read("empty", integers({0})), error(ERR_INDEX));
    EXPECT_EQ(read("missing", integers({0})), error(ERR_INTERFACE));
}

TEST_F(IndexedFiles, PairMustBeTwoBoxes) {
    Array* name = make_literal_from_cstring(path("ten").c_str());
    Array* three = test::boxes({name, test::integers({0}), test::integers({0})});
    EXPECT_EQ(text_or_error(run_quietly([&] { return indexed_read(three, nullptr); })),
              error(ERR_LENGTH));
    // Two atoms is the right count, so this fails only because they are not boxes.
    Array* unboxed = test::integers({0, 1});
    EXPECT_EQ(text_or_error(run_quietly([&] { return indexed_read(unboxed, nullptr); })),
              error(ERR_DOMAIN));
}

TEST_F(IndexedFiles, WritesInPlaceAndNeverExtends) {
    using test::integers;
    // Three bytes from 8 would end at 11. The write is refused whole: not even the two bytes that
    // fit are stored.
    EXPECT_EQ(write("abc", "ten", integers({8})), error(ERR_INDEX));
    EXPECT_EQ(contents("ten"), "0123456789");
    // 7 + 3 = 10 ends exactly at the end of the file, the last start that three bytes allow.
    EXPECT_EQ(write("abc", "ten", integers({7})), "written");
    EXPECT_EQ(contents("ten"), "0123456abc");
    EXPECT_EQ(write("XY", "ten", integers({-10})), "written");
    // A given length only bounds the start: all of x is written.
    EXPECT_EQ(write("pqr", "ten", integers({2, 1})), "written");
    EXPECT_EQ(contents("ten"), "XYpqr56abc");
    // The given length is checked even though the single byte of x would fit at 9.
    EXPECT_EQ(write("a", "ten", integers({9, 2})), error(ERR_INDEX));
    EXPECT_EQ(write("a", "empty", integers({0})), error(ERR_INDEX));
    // The file must exist: an indexed write creates nothing.
    EXPECT_EQ(write("a", "missing", integers({0})), error(ERR_INTERFACE));
    EXPECT_NE(access(path("missing").c_str(), F_OK), 0);
}

}  // namespace
