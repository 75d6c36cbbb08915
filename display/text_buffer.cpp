// A growing text outside the arena, turned into a literal list at the end.
#include "display/text_buffer.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/arrays.h"
#include "core/errors.h"
#include "core/make.h"

namespace {

// Non-empty appends get space from room, which has grow enlarge the block when needed, then write
// and advance size_; once failed_ is set, to_literal returns null.
constexpr size_t MAX_TEXT = 2147483647;

}  // namespace

TextBuffer::~TextBuffer() { std::free(data_); }

bool TextBuffer::ok() const { return !failed_ && !error_number; }

bool TextBuffer::grow(size_t n) {
    if (!ok()) return false;
    if (n > MAX_TEXT - size_) {
        failed_ = true;
        signal_error(ERR_WS_FULL);
        return false;
    }
    // Doubling from 256: size 250 plus 300 needs 550, so capacity becomes 1024.
    size_t capacity = capacity_ ? capacity_ : 256;
    while (capacity < size_ + n) capacity *= 2;
    // A separate pointer keeps the old block owned by data_ if realloc fails, so the destructor
    // still frees it.
    auto* data = static_cast<char*>(std::realloc(data_, capacity));
    if (!data) {
        failed_ = true;
        signal_error(ERR_WS_FULL);
        return false;
    }
    data_ = data;
    capacity_ = capacity;
    return true;
}

char* TextBuffer::room(size_t n) {
    if ((capacity_ - size_ < n || !data_) && !grow(n)) return nullptr;
    // With enough capacity grow is skipped, so a pending error must be caught here.
    if (!ok()) return nullptr;
    return data_ + size_;
}

bool TextBuffer::put(const char* s, size_t n) {
    if (n == 0) return ok();
    char* d = room(n);
    if (!d) return false;
    if (n) std::memcpy(d, s, n);
    size_ += n;
    return true;
}

bool TextBuffer::put(char c) {
    char* d = room(1);
    if (!d) return false;
    *d = c;
    ++size_;
    return true;
}

bool TextBuffer::put_array(const Array* text) {
    return put(atoms<char>(text), size_t(text->atom_count));
}

bool TextBuffer::put_integer(int64_t v) {
    // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars cannot run out
    // of space.
    char* d = room(24);
    if (!d) return false;
    const auto r = std::to_chars(d, d + 24, v);
    size_ += size_t(r.ptr - d);
    return true;
}

bool TextBuffer::put_blanks(size_t n) {
    char* d = room(n);
    if (!d) return false;
    std::memset(d, ' ', n);
    size_ += n;
    return true;
}

bool TextBuffer::insert(size_t at, const char* s, size_t n) {
    // Precondition: at <= size_, and s lies outside this buffer, since growing may move the block.
    if (!room(n)) return false;
    std::memmove(data_ + at + n, data_ + at, size_ - at);
    std::memcpy(data_ + at, s, n);
    size_ += n;
    return true;
}

Array* TextBuffer::to_literal() const {
    if (!ok()) return nullptr;
    // data_ is still null if nothing was ever stored.
    return make_literal_list(int64_t(size_), data_ ? data_ : "");
}
