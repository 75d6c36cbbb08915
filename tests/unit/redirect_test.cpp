// The older level's request record: what the hook does with each letter, and that it reads the
// request name within its field.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/edition.h"
#include "core/lineio.h"
#include "edition16/redirect.h"
#include "platform/console.h"
#include "sentence_helpers.h"

namespace {

// Runs the tests at the older level in a directory of their own, with the standard output (the
// scripts' echo) thrown away.
class RequestRecord : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/vell-requests-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        directory = dir;
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        saved_edition = edition;
        edition = &EDITION_VELL16;
        console_flush();
        saved_stdout = dup(1);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        close(null_fd);
    }
    void TearDown() override {
        console_flush();
        dup2(saved_stdout, 1);
        close(saved_stdout);
        edition = saved_edition;
        error_number = 0;
        free_temps_to(mark.at);
        *session_record = SessionRecord{};
        ASSERT_EQ(chdir(home), 0);
        std::string rm = "rm -rf " + directory;
        ASSERT_EQ(std::system(rm.c_str()), 0);
    }
    static void put(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static bool exists(const char* name) {
        struct stat st;
        return stat(name, &st) == 0;
    }
    void post(uint8_t letter, uint32_t kind, const std::string& name) {
        session_record->request_letter = letter;
        session_record->request_kind = kind;
        std::memset(session_record->request_name, 0, sizeof session_record->request_name);
        std::memcpy(session_record->request_name, name.data(),
                    std::min(name.size(), sizeof session_record->request_name));
    }
    std::string directory;
    char home[4096];
    const Edition* saved_edition = nullptr;
    int saved_stdout = -1;
    TempMark mark;
};

TEST_F(RequestRecord, TheStartupRequestRunsTheProfileOnceWhenItExists) {
    post_startup_script_request();
    EXPECT_EQ(poll_session_request(), 'f');
    EXPECT_EQ(session_record->request_letter, 0);
    EXPECT_EQ(session_record->request_kind, 0u);   // no profile: nothing more is done
    put("profile.vls", "'ran' 1!:2 <'out'\n");
    post_startup_script_request();
    EXPECT_EQ(poll_session_request(), 'f');
    EXPECT_EQ(session_record->request_kind, KIND_TEXT);
    EXPECT_TRUE(exists("out"));
    EXPECT_EQ(poll_session_request(), 0);
}

TEST_F(RequestRecord, AnOpenRequestRunsAScriptAndOtherLettersDoNothing) {
    put("s.vls", "'ran' 1!:2 <'out'\n");
    post('x', KIND_TEXT, "s.vls");
    EXPECT_EQ(poll_session_request(), 'x');
    EXPECT_FALSE(exists("out"));
    post('o', 0, "s.vls");   // a kind other than a workspace counts as a script
    EXPECT_EQ(poll_session_request(), 'o');
    EXPECT_TRUE(exists("out"));
    EXPECT_EQ(error_number, 0);
}

// The name fills its 256 bytes with no NUL after them: exactly those bytes name the file.
TEST_F(RequestRecord, TheNameIsReadWithinItsField) {
    ASSERT_EQ(mkdir("d", 0755), 0);
    const std::string name = "d/" + std::string(254, 'a');
    put(name, "'ran' 1!:2 <'out'\n");
    post('o', KIND_TEXT, name);
    ASSERT_EQ(std::memchr(session_record->request_name, 0, 256), nullptr);
    EXPECT_EQ(poll_session_request(), 'o');
    EXPECT_TRUE(exists("out"));
}

// "s" saves the workspace into the named file; "o" of a workspace copies its names back.
TEST_F(RequestRecord, SaveAndOpenRequestsOfAWorkspace) {
    const TempMark here;
    ASSERT_NE(test::run("request_value =: 7"), nullptr);
    post('s', 0, "saved.ws");
    EXPECT_EQ(poll_session_request(), 's');
    EXPECT_TRUE(exists("saved.ws"));
    ASSERT_NE(test::run("request_value =: 8"), nullptr);
    post('o', KIND_WORKSPACE, "saved.ws");
    EXPECT_EQ(poll_session_request(), 'o');
    Array* z = test::run("request_value");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(atoms<int32_t>(z)[0], 7);
    ASSERT_NE(test::run("4!:55 <'request_value'"), nullptr);
    free_temps_to(here.at);
}

TEST_F(RequestRecord, ServingANullNameDoesNothing) {
    EXPECT_EQ(serve_session_request('o', nullptr), nullptr);
    EXPECT_EQ(error_number, 0);
}

}  // namespace
