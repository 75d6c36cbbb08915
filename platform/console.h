// The console: the standard input read as lines of bytes, the standard output and log files
// written as bytes.
//
// On a terminal, bytes 80h to FFh leave as their code page 437 glyphs in UTF-8 and UTF-8 typed
// there comes back as those bytes where it maps; on pipes and files every byte passes unchanged.
// A stream whose writes make no progress (closed pipe, full disk) is marked failed and drops the
// rest, so no caller ever repeats a write forever.
#pragma once

#include <cstddef>
#include <cstdint>

bool console_input_is_device();

// Opens a regular file with the open(2) flags given, close-on-exec; -1 when it cannot be opened
// or is not a regular file. Opening never waits on a pipe or a device.
int open_regular_descriptor(const char* path, int flags);

struct InStream;

// The standard input.
InStream* console_in();
// A regular file opened for reading as text: a carriage return before a line feed is read as
// the line feed alone, and a Ctrl-Z ends the text. Null when it cannot be opened or is not a
// regular file (a directory, device or pipe).
InStream* in_stream_open_text(const char* path);
// Whether in_stream_open_text would open the file; nothing stays open.
bool text_file_can_be_read(const char* path);
// As console_read_line, on any input stream (the standard output is flushed only before the
// standard input is read).
int in_stream_read_line(InStream* s, char* buf, int max);
// Closes a file stream; the standard input and null are left alone.
void in_stream_close(InStream* s);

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
// Flushes every stream opened and not yet closed, and the standard output.
void out_streams_flush_all();

// The file behind a stream, by device and inode; known is false when it cannot be told.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool known = false;
};
FileIdentity in_stream_identity(const InStream* s);
FileIdentity out_stream_identity(const OutStream* s);
[[nodiscard]] inline bool is_same_file(FileIdentity a, FileIdentity b) {
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
}
