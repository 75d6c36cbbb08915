// The console on the standard streams, and buffered output streams on files.
#include "platform/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/breaks.h"
#include "platform/codepage.h"

// Bytes wait in buffer[0..used) until a flush or a write that would overfill the buffer. Once
// failed is set it stays set, and later bytes are dropped rather than tried again.
struct OutStream {
    int fd;
    bool translate;   // code page 437 to UTF-8, for a terminal
    bool failed;
    size_t used;
    OutStream* next;  // the chain of open file streams
    char buffer[1 << 16];
};

// The unread bytes are bytes[start..end). When start reaches end the next request refills from the
// front, unless at_end is set, which is final.
struct InStream {
    int fd;
    bool translate;   // UTF-8 typed on a terminal to code page 437
    bool text;        // a text file: carriage return and line feed read as a line feed, Ctrl-Z ends it
    bool checked;     // the standard input has been looked at
    bool at_end;
    size_t start;
    size_t end;
    unsigned char bytes[1 << 14];
};

namespace {

OutStream standard_output{1, false, false, 0, nullptr, {}};
bool standard_output_checked = false;
OutStream* open_streams = nullptr;
InStream standard_input{0, false, false, false, false, 0, 0, {}};


void write_all(OutStream* s, const char* p, size_t n) {
    while (n > 0 && !s->failed) {
        ssize_t k = ::write(s->fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as a failure too, since repeating it could loop without
        // end.
        if (k <= 0) {
            s->failed = true;
            return;
        }
        p += k;
        n -= size_t(k);
    }
}

void flush_stream(OutStream* s) {
    if (s->used) write_all(s, s->buffer, s->used);
    // Emptied even when the write failed, so a failed stream's buffer cannot stay full.
    s->used = 0;
}

void put_bytes(OutStream* s, const char* p, size_t n) {
    if (s->failed) return;
    // Earlier bytes must go out first to keep the order. With 65530 bytes held and 10 more to add,
    // 65540 exceeds 65536, so the buffer is flushed and the 10 bytes are copied to its front.
    if (s->used + n > sizeof s->buffer) {
        flush_stream(s);
        // A piece larger than the whole buffer goes straight to the descriptor, which is in order
        // because the buffer has just been flushed.
        if (n > sizeof s->buffer) {
            write_all(s, p, n);
            return;
        }
    }
    std::memcpy(s->buffer + s->used, p, n);
    s->used += n;
}

// Every use of the standard output comes through here, so the terminal test runs once, before the
// first byte is written.
OutStream* standard() {
    if (!standard_output_checked) {
        standard_output.translate = isatty(1);
        standard_output_checked = true;
    }
    return &standard_output;
}

// Refills the input buffer; false at the end of input.
bool fill_input(InStream& input) {
    if (input.start < input.end) return true;
    // The end is remembered, so a terminal is not read again after it has reported end of input.
    if (input.at_end) return false;
    input.start = input.end = 0;
    for (;;) {
        // An ending key pressed while a line was awaited, or just before, ends the program here.
        end_if_ending_key();
        ssize_t k = ::read(input.fd, input.bytes, sizeof input.bytes);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            input.at_end = true;
            return false;
        }
        input.end = size_t(k);
        return true;
    }
}

// One byte of the line being read, a typed UTF-8 sequence turned into its code page 437 byte.
// -1 at the end of input.
int next_input_byte(InStream& input) {
    if (!fill_input(input)) return -1;
    unsigned char b = input.bytes[input.start];
    if (!input.translate || b < 0x80) {
        ++input.start;
        return b;
    }
    // Keep the whole sequence in the buffer before decoding it.
    if (input.end - input.start < 4 && !input.at_end) {
        // Moving the unread bytes, at most 3 here, to the front leaves room behind them for the
        // rest of the sequence.
        std::memmove(input.bytes, input.bytes + input.start, input.end - input.start);
        input.end -= input.start;
        input.start = 0;
        ssize_t k;
        int used;
        // Reads on only while the decoder asks for more bytes; a whole or an invalid sequence
        // stops the loop without another read, which could block.
        while (decode_utf8(input.bytes, input.end, &used) < 0 && used == 0 &&
               (k = ::read(input.fd, input.bytes + input.end, sizeof input.bytes - input.end)) != 0) {
            if (k < 0) {
                if (errno == EINTR) {
                    end_if_ending_key();
                    continue;
                }
                break;
            }
            input.end += size_t(k);
        }
    }
    int used;
    int32_t code = decode_utf8(input.bytes + input.start, input.end - input.start, &used);
    int mapped = code >= 0 ? cp437_high_byte_of(char32_t(code)) : -1;
    // An unmapped or invalid sequence is passed on raw, one byte per call: E2 82 AC (the euro
    // sign) comes out as E2, 82, AC. A mapped one is consumed whole: C3 A9 (e acute) gives the
    // single byte 82h.
    if (mapped < 0) {
        ++input.start;
        return b;
    }
    input.start += size_t(used);
    return mapped;
}

FileIdentity identity_of(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), true};
}

}  // namespace

bool console_input_is_device() { return isatty(0); }

int console_read_line(char* buf, int max) { return in_stream_read_line(console_in(), buf, max); }

InStream* console_in() {
    if (!standard_input.checked) {
        standard_input.translate = isatty(0);
        standard_input.checked = true;
    }
    return &standard_input;
}

int open_regular_descriptor(const char* path, int flags) {
    // O_NONBLOCK keeps the open of a pipe from waiting for its other end, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the type is checked afterwards on the open
    // descriptor.
    const int fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was wanted only for the open, so it is taken off again.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

InStream* in_stream_open_text(const char* path) {
    const int fd = open_regular_descriptor(path, O_RDONLY);
    if (fd < 0) return nullptr;
    auto* s = static_cast<InStream*>(std::malloc(sizeof(InStream)));
    if (!s) {
        ::close(fd);
        return nullptr;
    }
    *s = InStream{fd, false, true, true, false, 0, 0, {}};
    return s;
}

bool text_file_can_be_read(const char* path) {
    InStream* s = in_stream_open_text(path);
    in_stream_close(s);
    return s != nullptr;
}

int in_stream_read_line(InStream* s, char* buf, int max) {
    // Shows a buffered prompt before the program waits for the answer.
    if (s == &standard_input) console_flush();
    InStream& input = *s;
    int n = 0;
    while (n < max) {
        int c = next_input_byte(input);
        if (c < 0) break;
        if (input.text && c == 26) {
            input.at_end = true;
            // Discarding the rest of the buffer makes the next call return -1; text read before
            // the Ctrl-Z is still returned by this one.
            input.start = input.end;
            break;
        }
        // The refill lets a pair split across two reads be recognised. The carriage return is
        // skipped and the line feed stored on the next round; a lone carriage return is kept.
        if (input.text && c == '\r' && fill_input(input) && input.bytes[input.start] == '\n') continue;
        buf[n++] = char(c);
        if (c == '\n') break;
    }
    if (n == 0 && input.at_end && input.start >= input.end) return -1;
    return n;
}

void in_stream_close(InStream* s) {
    if (!s || s == &standard_input) return;
    ::close(s->fd);
    std::free(s);
}

FileIdentity in_stream_identity(const InStream* s) { return identity_of(s->fd); }

FileIdentity out_stream_identity(const OutStream* s) { return identity_of(s->fd); }

OutStream* console_out() { return standard(); }

void console_write(const char* text, size_t n) { out_stream_write(standard(), text, n); }

void console_flush() { flush_stream(standard()); }

bool console_output_failed() { return standard()->failed; }

OutStream* out_stream_open(const char* path, bool append) {
    const int fd = open_regular_descriptor(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
    if (fd < 0) return nullptr;
    auto* s = static_cast<OutStream*>(std::malloc(sizeof(OutStream)));
    if (!s) {
        ::close(fd);
        return nullptr;
    }
    s->fd = fd;
    // Files keep the raw code page bytes, even while the terminal shows glyphs.
    s->translate = false;
    s->failed = false;
    s->used = 0;
    s->next = open_streams;
    open_streams = s;
    return s;
}

void out_stream_write(OutStream* s, const char* text, size_t n) {
    if (!s->translate) {
        put_bytes(s, text, n);
        return;
    }
    // text[from..i) is the run not yet written. For 41h 82h 42h, the 41h goes out at the second
    // byte, followed by the glyph's UTF-8 form, and the last put_bytes writes the 42h.
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) continue;
        put_bytes(s, text + from, i - from);
        char utf8[4];
        int k = encode_utf8(CP437_GLYPHS[b], utf8);
        put_bytes(s, utf8, size_t(k));
        from = i + 1;
    }
    put_bytes(s, text + from, n - from);
}

void out_stream_flush(OutStream* s) { flush_stream(s); }

bool out_stream_failed(const OutStream* s) { return s->failed; }

void out_stream_close(OutStream* s) {
    flush_stream(s);
    // The standard output is a static object outside the chain, so it must be neither unlinked nor
    // freed.
    if (s == &standard_output) return;
    // Walking the links rather than the nodes lets the head be removed like any other stream. It
    // must leave the chain before it is freed, or out_streams_flush_all would follow a dangling
    // pointer.
    for (OutStream** p = &open_streams; *p; p = &(*p)->next) {
        if (*p == s) {
            *p = s->next;
            break;
        }
    }
    ::close(s->fd);
    std::free(s);
}

void out_streams_flush_all() {
    for (OutStream* s = open_streams; s; s = s->next) flush_stream(s);
    console_flush();
}
