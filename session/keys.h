// Keys as the session acts on them: read_key gives a typed character (low byte, never 0, its scan
// code riding in the high byte) or 0 in the low byte and a one-byte command code in the high
// byte. One key means one code everywhere: the input line, the session commands, the help pager
// and the text editor dispatch on these codes through their own tables.
#pragma once

#include <array>
#include <cstdint>

// Order: the command codes, by the keys that produce them.
enum KeyCode : uint8_t {
    KEY_NONE = 0x00,
    KEY_PGDN = 0x02, KEY_PGUP = 0x03, KEY_F1 = 0x04,
    KEY_CTRL_RIGHT = 0x08, KEY_CTRL_LEFT = 0x09, KEY_CTRL_PGDN = 0x0C, KEY_CTRL_PGUP = 0x0D,
    KEY_CTRL_HOME = 0x16, KEY_CTRL_END = 0x17, KEY_ESCAPE = 0x1B,
    KEY_UP = 0x24, KEY_DOWN = 0x25, KEY_CTRL_C_OTHER = 0x2A, KEY_CTRL_F1 = 0x2B,
    KEY_F2 = 0x2C, KEY_F3 = 0x2D, KEY_F4 = 0x2E, KEY_F5 = 0x2F, KEY_F6 = 0x30, KEY_F7 = 0x31,
    KEY_F8 = 0x32, KEY_F9 = 0x33, KEY_F10 = 0x34,
    KEY_ENTER = 0x40, KEY_CTRL_C = 0x41, KEY_BACKSPACE = 0x42, KEY_DEL = 0x43, KEY_LEFT = 0x44,
    KEY_RIGHT = 0x45, KEY_HOME = 0x46, KEY_END = 0x47, KEY_CTRL_BACKSPACE = 0x4D, KEY_INS = 0x53,
    KEY_CTRL_ENTER = 0x54, KEY_CTRL_C_EDITOR = 0x89, KEY_TAB = 0xFF,
};

// 0 for an ordinary character or an extended key without a command.
extern const std::array<uint8_t, 128> ascii_key_map;
extern const std::array<uint8_t, 256> scan_key_map;

// Waits for a key that gives a result: Ctrl+Break's key word is skipped; Ctrl+C is 41h while a
// line is edited, 89h in the editor (which it also marks abandoned), and ignored otherwise.
uint16_t read_key();

// The command code of a key from read_key, or KEY_NONE for a typed character.
[[nodiscard]] inline uint8_t key_command(uint16_t key) { return (key & 0xFF) ? uint8_t(KEY_NONE) : uint8_t(key >> 8); }
[[nodiscard]] inline bool is_typed_character(uint16_t key) { return (key & 0xFF) != 0; }
