// Signal handlers standing in for the PC's Ctrl-Break and Ctrl-C interrupts.
#include "platform/breaks.h"

#include <signal.h>

namespace {

// Handlers here only add to a counter the caller owns and, for an ending key, set a flag; the
// ending action runs later, from ordinary code that calls end_if_ending_key.
std::atomic<int32_t>* break_counter = nullptr;
// A handler may interrupt code at any point, so an atomic built on a lock could deadlock here.
static_assert(std::atomic<int32_t>::is_always_lock_free);

volatile sig_atomic_t ending_key = 0;
void (*ending_action)() = nullptr;

void on_quit(int) {
    if (break_counter) break_counter->fetch_add(1, std::memory_order_relaxed);
}

void on_ending_key(int) {
    ending_key = 1;
    if (break_counter) break_counter->fetch_add(1, std::memory_order_relaxed);
}

void ignore_signal(int signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(signal, &ignore, nullptr);
}

}  // namespace

void install_break_signals(std::atomic<int32_t>* count) {
    // Stored before the handler is installed, so the first signal already finds its counter.
    break_counter = count;
    struct sigaction quit {};
    quit.sa_handler = on_quit;
    sigemptyset(&quit.sa_mask);
    // A slow call such as a terminal read resumes after the handler instead of failing with EINTR.
    quit.sa_flags = SA_RESTART;
    sigaction(SIGQUIT, &quit, nullptr);
    ignore_signal(SIGINT);
    ignore_signal(SIGPIPE);
}

void install_ending_signals(std::atomic<int32_t>* count, void (*end)()) {
    break_counter = count;
    ending_action = end;
    struct sigaction ending {};
    ending.sa_handler = on_ending_key;
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = 0;   // a read waiting for a line returns, so the end need not wait for one
    sigaction(SIGQUIT, &ending, nullptr);
    sigaction(SIGINT, &ending, nullptr);
    ignore_signal(SIGPIPE);
}

bool ending_key_pressed() { return ending_key != 0; }

void end_if_ending_key() {
    // The flag is never cleared, so if the action returns, the next call runs it again.
    if (ending_key && ending_action) ending_action();
}
