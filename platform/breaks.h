// The break keys of the PC, on a terminal: the quit key (Ctrl-\, SIGQUIT) stands for Ctrl-Break
// and counts a break at any moment; the interrupt key (Ctrl-C, SIGINT) is ignored, as the PC's
// Ctrl-C interrupt is; a closed pipe (SIGPIPE) is reported by the write instead of ending the
// program.
#pragma once

#include <atomic>
#include <cstdint>

// Installs the handlers; each quit key adds one to *count.
void install_break_signals(std::atomic<int32_t>* count);

// Where no break handler is hooked, both keys end the program, as on a PC without one. The end
// is taken at the next safe moment rather than inside the signal: the next break poll (each key
// adds one to *count, so the poll looks) or a read of the input, which the key interrupts. There
// `end` runs (it flushes the output and leaves). A closed pipe is reported by the write.
void install_ending_signals(std::atomic<int32_t>* count, void (*end)());
// Whether an ending key was pressed; if so, ends the program.
void end_if_ending_key();
[[nodiscard]] bool ending_key_pressed();
