// The console: the standard input read as lines of bytes, the standard output and log files
// written as bytes.
//
// On a terminal, bytes 80h to FFh leave as their code page 437 glyphs in UTF-8 and UTF-8 typed
// there comes back as those bytes where it maps; on pipes and files every byte passes unchanged.
// A stream whose writes make no progress (closed pipe, full disk) is marked failed and drops the
// rest, so no caller ever repeats a write forever.
#pragma once

#include <cstddef>

bool console_input_is_device();

// Reads one line into buf: bytes up to and including a line feed, or max bytes, whichever comes
// first (the rest of a longer line is the next read). The count, or -1 at the end of input.
// The standard output is flushed first.
int console_read_line(char* buf, int max);

struct OutStream;

// The standard output.
OutStream* console_out();
void console_write(const char* text, size_t n);
void console_flush();
bool console_output_failed();

// A log or data stream on a file, created or appended to; null when it cannot be opened.
OutStream* out_stream_open(const char* path, bool append);
void out_stream_write(OutStream* s, const char* text, size_t n);
void out_stream_flush(OutStream* s);
bool out_stream_failed(const OutStream* s);
// Flushes and closes; the standard output is only flushed.
void out_stream_close(OutStream* s);
