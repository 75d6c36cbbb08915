// What the tests of the full-screen session and of the editor share: the BIOS codes of the keys
// they press, the session's buffers (each of exactly its size, so that the sanitizers see any
// write past one), the headless start, and the screen read back from text memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/keyboard.h"
#include "platform/pcscreen.h"
#include "session/interface.h"

namespace headless {

constexpr uint16_t ENTER = 0x1C0D, UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00,
                   HOME = 0x4700, END = 0x4F00, INS = 0x5200, DEL = 0x5300, BKSP = 0x0E08,
                   CTRL_BKSP = 0x0E7F, CTRL_ENTER = 0x1C0A, ESC = 0x011B, F1 = 0x3B00, F2 = 0x3C00,
                   F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00, F6 = 0x4000, F7 = 0x4100, F8 = 0x4200,
                   F10 = 0x4400, PGUP = 0x4900, PGDN = 0x5100, CTRL_F1 = 0x5E00, CTRL_C = 0x2E03,
                   TAB = 0x0F09, CTRL_RIGHT = 0x7400, CTRL_LEFT = 0x7300;

alignas(16) inline char log_buffer[SESSION_LOG_BYTES];
alignas(16) inline char input_buffer[SESSION_INPUT_BYTES];
alignas(16) inline char small_buffer[SESSION_SMALL_BYTES];
alignas(16) inline char editor_buffer[SESSION_EDITOR_BYTES];

inline void start(int display_rows = 25) {
    session_init_headless({{log_buffer, SESSION_LOG_BYTES},
                           {input_buffer, SESSION_INPUT_BYTES},
                           {small_buffer, SESSION_SMALL_BYTES},
                           {editor_buffer, SESSION_EDITOR_BYTES}},
                          display_rows);
}

inline void keys(std::initializer_list<uint16_t> list) {
    for (uint16_t k : list) keyboard_push_key(k);
}

inline void type(const std::string& text) {
    for (unsigned char c : text) keyboard_push_key(c);
}

// A screen row as text, without its trailing blanks (a cell never written reads as a blank).
inline std::string row_text(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) {
        const char ch = char(text_memory[(row * 80 + c) * 2]);
        s += ch == 0 ? ' ' : ch;
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace headless
