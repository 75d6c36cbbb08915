// The first-error rule and the silent callers.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/lineio.h"

namespace {

TEST(Errors, OnlyTheFirstErrorCounts) {
    error_display_enabled = 0;
    signal_error(ERR_DOMAIN);
    signal_error(ERR_LENGTH);
    // ERR_LENGTH came second and left no trace. The number is then zeroed by hand, since a pending
    // error would also mask those of later tests.
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    error_display_enabled = 1;
}

TEST(Errors, RunSilentlyClearsTheErrorAndRestoresTheFlag) {
    Array* z = run_silently([] { return fail_with(ERR_INDEX); });
    EXPECT_EQ(z, nullptr);
    // The lambda did fail, so the null result is the only sign of it left to the caller.
    EXPECT_EQ(error_number, 0);
    EXPECT_EQ(error_display_enabled, 1);
}

TEST(Errors, MessagesByEdition) {
    EXPECT_STREQ(error_message_text(ERR_WS_FULL), "ws full");
    EXPECT_STREQ(error_message_text(ERR_NOT_REASSIGNABLE), "not reassignable");
    EXPECT_EQ(edition_error_code(ERR_VALUE), 20);
}

}  // namespace
