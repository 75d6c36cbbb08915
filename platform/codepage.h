// Code page 437: the PC's character set, shown on a terminal as its Unicode glyphs.
#pragma once

#include <cstddef>
#include <cstdint>

// The glyph of every byte as the PC's screen draws it (0x00 as a blank).
extern const char16_t CP437_GLYPHS[256];

// Writes the UTF-8 form of a code point; returns its length (1 to 4).
int encode_utf8(char32_t code, char* out);

// The code page 437 byte 0x80 to 0xFF that shows a code point, or -1 when none does.
int cp437_high_byte_of(char32_t code);

// Decodes one UTF-8 sequence at text[0..n); the code point, with its length in *used, or -1 when
// the bytes do not begin a whole, valid sequence (then *used is 1, or 0 when more bytes are needed).
int32_t decode_utf8(const unsigned char* text, size_t n, int* used);
