// The older level's request record. Until script redirection is in place, the start-up request
// is recorded and dropped at the first prompt.
#include "edition16/redirect.h"

namespace {
bool startup_requested = false;
}

void post_startup_script_request() { startup_requested = true; }

bool serve_session_request() {
    startup_requested = false;
    return false;
}
