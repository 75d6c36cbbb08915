// Signal handlers standing in for the PC's Ctrl-Break and Ctrl-C interrupts.
#include "platform/breaks.h"

#include <signal.h>

namespace {

std::atomic<int32_t>* break_counter = nullptr;
static_assert(std::atomic<int32_t>::is_always_lock_free);

void on_quit(int) {
    if (break_counter) break_counter->fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void install_break_signals(std::atomic<int32_t>* count) {
    break_counter = count;
    struct sigaction quit {};
    quit.sa_handler = on_quit;
    sigemptyset(&quit.sa_mask);
    quit.sa_flags = SA_RESTART;
    sigaction(SIGQUIT, &quit, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
}

void ignore_closed_pipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}
