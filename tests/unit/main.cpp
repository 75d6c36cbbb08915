// The unit tests' main: brings the interpreter up (edition vell, no session, no start-up script)
// and runs every test on the interpreter's large stack, as the programs run.
#include <gtest/gtest.h>

#include "core/arena.h"
#include "core/edition.h"
#include "core/startup.h"
#include "platform/stack.h"

namespace {

int run_tests(int, char**) {
    edition = &EDITION_VELL;
    if (!arena_open(0)) return 2;
    char program[] = "vell";
    char quiet[] = "/s";
    char* args[] = {program, quiet, nullptr};
    if (!initialise(2, args)) return 2;
    return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return run_on_large_stack(run_tests, argc, argv);
}
