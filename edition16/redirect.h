// The older level's request record: start-up posts the running of the start-up script, which the
// read loop carries out at the first prompt.
#pragma once

void post_startup_script_request();
// Serves a pending request; true when it did something (the loop then goes round again).
bool serve_session_request();
