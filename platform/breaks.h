// The break keys of the PC, on a terminal: the quit key (Ctrl-\, SIGQUIT) stands for Ctrl-Break
// and counts a break at any moment; the interrupt key (Ctrl-C, SIGINT) is ignored, as the PC's
// Ctrl-C interrupt is; a closed pipe (SIGPIPE) is reported by the write instead of ending the
// program.
#pragma once

#include <atomic>
#include <cstdint>

// Installs the handlers; each quit key adds one to *count.
void install_break_signals(std::atomic<int32_t>* count);
// Only the closed pipe is reported by the write: the quit and interrupt keys keep their default
// action of ending the program, as on a PC where no break handler was hooked.
void ignore_closed_pipes();
