// A growing text for the writers of representations and records: the text is built here and
// becomes one literal list at the end.
//
// It is a work area, not a value: it lives outside the arena and is not counted, as the walk
// stacks are not. Its length is bounded by that of a literal list; a text that would pass
// 2147483647 characters, or room that cannot be had, is "ws full". After a failure (or while any
// error is pending) every append does nothing and reports false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/forward.h"

class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer();

    // Room for n more characters at the end; null with "ws full". commit(n) takes them.
    [[nodiscard]] char* room(size_t n);
    void commit(size_t n) { size_ += n; }

    bool put(const char* s, size_t n);
    bool put(std::string_view s) { return put(s.data(), s.size()); }
    bool put(char c);
    bool put_array(const Array* text);   // the characters of a literal array
    bool put_integer(int64_t v);         // "%ld"
    bool put_blanks(size_t n);
    // Inserts n characters at a position, moving what follows it.
    bool insert(size_t at, const char* s, size_t n);

    [[nodiscard]] bool ok() const;
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] const char* data() const { return data_; }
    [[nodiscard]] std::string_view view() const { return {data_, size_}; }
    [[nodiscard]] char back() const { return size_ ? data_[size_ - 1] : 0; }
    void clear() { size_ = 0; }

    // The text as a literal list; null when a step failed.
    [[nodiscard]] Array* to_literal() const;

private:
    bool grow(size_t n);

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool failed_ = false;
};
