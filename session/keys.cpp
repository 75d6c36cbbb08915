// The two key maps and read_key.
#include "session/keys.h"

#include <array>

#include "platform/keyboard.h"
#include "session/screen.h"

namespace {

struct MapRow {
    uint8_t index;
    uint8_t code;
};

// Characters that are keys: character, command code.
constexpr MapRow ASCII_ROWS[] = {
    {0x03, KEY_CTRL_C_OTHER},     // Ctrl+C with another scan code (Alt and 3 on the keypad)
    {0x08, KEY_BACKSPACE},
    {0x09, KEY_TAB},
    {0x0A, KEY_CTRL_ENTER},
    {0x0D, KEY_ENTER},
    {0x1B, KEY_ESCAPE},
    {0x7F, KEY_CTRL_BACKSPACE},
};

// Extended keys: scan code, command code.
constexpr MapRow SCAN_ROWS[] = {
    {0x00, KEY_CTRL_C_OTHER},     // never used: the key word 0000h is skipped
    {0x3B, KEY_F1},
    {0x3C, 0x2C}, {0x3D, 0x2D}, {0x3E, 0x2E}, {0x3F, 0x2F}, {0x40, 0x30},   // F2 to F6
    {0x41, 0x31}, {0x42, 0x32}, {0x43, 0x33}, {0x44, 0x34},                 // F7 to F10
    {0x47, KEY_HOME},
    {0x48, KEY_UP},
    {0x49, KEY_PGUP},
    {0x4B, KEY_LEFT},
    {0x4D, KEY_RIGHT},
    {0x4F, KEY_END},
    {0x50, KEY_DOWN},
    {0x51, KEY_PGDN},
    {0x52, KEY_INS},
    {0x53, KEY_DEL},
    {0x5E, KEY_CTRL_F1},
    {0x73, KEY_CTRL_LEFT},
    {0x74, KEY_CTRL_RIGHT},
    {0x75, KEY_CTRL_END},
    {0x76, KEY_CTRL_PGDN},
    {0x77, KEY_CTRL_HOME},
    {0x84, KEY_CTRL_PGUP},
};

template <size_t N, size_t R>
constexpr std::array<uint8_t, N> map_of(const MapRow (&rows)[R]) {
    std::array<uint8_t, N> m{};
    for (const MapRow& r : rows) m[r.index] = r.code;
    return m;
}


constexpr uint16_t CTRL_BREAK_KEY = 0x0000;
constexpr uint16_t CTRL_C_KEY = 0x2E03;

uint16_t command(uint8_t code) { return uint16_t(code << 8); }

}  // namespace

constexpr std::array<uint8_t, 128> ascii_key_map = map_of<128>(ASCII_ROWS);
constexpr std::array<uint8_t, 256> scan_key_map = map_of<256>(SCAN_ROWS);

uint16_t read_key() {
    for (;;) {
        const uint16_t key = bios_read_key();
        if (key == CTRL_BREAK_KEY) continue;
        if (key == CTRL_C_KEY) {
            if (editor_active) {
                editor_abandoned = true;
                return command(KEY_CTRL_C_EDITOR);
            }
            if (line_editing) return command(KEY_CTRL_C);
            continue;
        }
        const uint8_t ch = uint8_t(key & 0xFF);
        if (ch != 0) {
            if (ch < 0x80 && ascii_key_map[ch] != 0) return command(ascii_key_map[ch]);
            return key;
        }
        return command(scan_key_map[key >> 8]);
    }
}
