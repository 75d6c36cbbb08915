// The terminal key decoder and the BIOS key buffer.
//
// Every common encoding of a key is accepted whatever the terminal claims to send: the CSI and
// SS3 forms of the cursor keys, CSI 1~ 4~ 7~ 8~ and CSI H F for Home and End, the Linux console's
// CSI [A to [E for F1 to F5, the modifier forms CSI 1;mX, CSI n;m~, CSI 27;m;c~ and CSI c;mu, and
// the Ctrl forms of rxvt (SS3 a to d, CSI n^). A modifier counts only for Ctrl; Shift and Alt give
// the plain key. Alt with a digit (Escape, digit) stands for F1 to F10, since terminals often keep
// F1 and F10 for themselves; F12 stands for Ctrl+F1.
#include "platform/keyboard.h"

#include <array>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/pcscreen.h"
#include "platform/terminal.h"

int32_t keyboard_starved_reads = 0;
void (*keyboard_wait_hook)() = nullptr;
void (*keyboard_starved_hook)() = nullptr;

namespace {

constexpr uint8_t ESC = 0x1B;

struct ScanRow {
    const char* chars;
    uint8_t scan;
};

// Scan codes of the keys of the PC's US keyboard, by the characters they type.
constexpr ScanRow SCAN_ROWS[] = {
    {"\x1b", 0x01}, {"1!", 0x02}, {"2@", 0x03}, {"3#", 0x04}, {"4$", 0x05}, {"5%", 0x06},
    {"6^", 0x07},   {"7&", 0x08}, {"8*", 0x09}, {"9(", 0x0A}, {"0)", 0x0B}, {"-_", 0x0C},
    {"=+", 0x0D},   {"qQ", 0x10}, {"wW", 0x11}, {"eE", 0x12}, {"rR", 0x13}, {"tT", 0x14},
    {"yY", 0x15},   {"uU", 0x16}, {"iI", 0x17}, {"oO", 0x18}, {"pP", 0x19}, {"[{", 0x1A},
    {"]}", 0x1B},   {"aA", 0x1E}, {"sS", 0x1F}, {"dD", 0x20}, {"fF", 0x21}, {"gG", 0x22},
    {"hH", 0x23},   {"jJ", 0x24}, {"kK", 0x25}, {"lL", 0x26}, {";:", 0x27}, {"'\"", 0x28},
    {"`~", 0x29},   {"\\|", 0x2B}, {"zZ", 0x2C}, {"xX", 0x2D}, {"cC", 0x2E}, {"vV", 0x2F},
    {"bB", 0x30},   {"nN", 0x31}, {"mM", 0x32}, {",<", 0x33}, {".>", 0x34}, {"/?", 0x35},
    {" ", 0x39},
};

// The key word of each byte 00h to 7Fh typed alone.
constexpr auto ASCII_KEYS = [] {
    std::array<uint16_t, 128> keys{};
    for (const ScanRow& row : SCAN_ROWS)
        for (const char* c = row.chars; *c; ++c) keys[uint8_t(*c)] = uint16_t(row.scan << 8 | uint8_t(*c));
    for (int c = 1; c <= 26; ++c) keys[c] = uint16_t(keys['a' + c - 1] & 0xFF00) | uint16_t(c);
    keys[0x00] = 0x0300;   // Ctrl+@, never 0000h
    keys[0x03] = 0x2E03;   // Ctrl+C
    keys[0x08] = 0x0E08;   // Backspace, as Ctrl+H
    keys[0x09] = 0x0F09;   // Tab
    keys[0x0A] = 0x1C0A;   // Ctrl+J: Ctrl+Enter
    keys[0x0B] = 0x0E7F;   // Ctrl+K: Ctrl+Backspace
    keys[0x0D] = 0x1C0D;   // Enter
    keys[0x1C] = 0x2B1C;
    keys[0x1D] = 0x1B1D;
    keys[0x1E] = 0x071E;
    keys[0x1F] = 0x0C1F;
    keys[0x7F] = 0x0E08;   // the terminal's Backspace
    return keys;
}();
static_assert(ASCII_KEYS.size() == 128);

// The extended keys a sequence may name, with their plain and Ctrl key words.
enum Named : uint8_t { UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN, INS, DEL,
                       F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, NAMED_COUNT };

struct NamedKey {
    uint16_t plain, ctrl;
};

// Order: as the enum Named.
constexpr NamedKey NAMED_KEYS[] = {
    {0x4800, 0x8D00}, {0x5000, 0x9100}, {0x4B00, 0x7300}, {0x4D00, 0x7400},   // arrows
    {0x4700, 0x7700}, {0x4F00, 0x7500}, {0x4900, 0x8400}, {0x5100, 0x7600},   // Home End PgUp PgDn
    {0x5200, 0x9200}, {0x5300, 0x9300},                                       // Ins Del
    {0x3B00, 0x5E00}, {0x3C00, 0x5F00}, {0x3D00, 0x6000}, {0x3E00, 0x6100},   // F1 to F4
    {0x3F00, 0x6200}, {0x4000, 0x6300}, {0x4100, 0x6400}, {0x4200, 0x6500},   // F5 to F8
    {0x4300, 0x6600}, {0x4400, 0x6700}, {0x8500, 0x8900},                     // F9 F10 F11
    {0x5E00, 0x5E00},                                                         // F12: Ctrl+F1
};
static_assert(sizeof NAMED_KEYS / sizeof NAMED_KEYS[0] == NAMED_COUNT);

constexpr int32_t NO_KEY = -1;

int32_t named(int which, bool ctrl) {
    return ctrl ? NAMED_KEYS[which].ctrl : NAMED_KEYS[which].plain;
}

// The key of a letter final (CSI or SS3 A B C D H F P Q R S), or -1.
int letter_key(uint8_t final) {
    switch (final) {
        case 'A': return UP;
        case 'B': return DOWN;
        case 'C': return RIGHT;
        case 'D': return LEFT;
        case 'H': return HOME;
        case 'F': return END;
        case 'P': return F1;
        case 'Q': return F2;
        case 'R': return F3;
        case 'S': return F4;
        default: return -1;
    }
}

// The key of the number of a CSI n~ sequence, or -1.
int tilde_key(int n) {
    switch (n) {
        case 1: case 7: return HOME;
        case 2: return INS;
        case 3: return DEL;
        case 4: case 8: return END;
        case 5: return PGUP;
        case 6: return PGDN;
        case 11: case 12: case 13: case 14: case 15: return F1 + (n - 11);
        case 17: case 18: case 19: case 20: case 21: return F6 + (n - 17);
        case 23: return F11;
        case 24: return F12;
        default: return -1;
    }
}

bool ctrl_modifier(int m) { return m >= 2 && ((m - 1) & 4); }

// The key word of a character code sent with a modifier (CSI c;mu and CSI 27;m;c~).
int32_t modified_character(int code, int m) {
    const bool ctrl = ctrl_modifier(m);
    if (code == 13) return ctrl ? 0x1C0A : 0x1C0D;
    if (code == 127 || code == 8) return ctrl ? 0x0E7F : 0x0E08;
    if (code == 9) return 0x0F09;
    if (code == 27) return 0x011B;
    if (code < 0x80) {
        if (ctrl && ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')))
            return ASCII_KEYS[code & 0x1F];
        if (ctrl && code == '@') return 0x0300;
        return code >= 0x20 ? ASCII_KEYS[code] : NO_KEY;
    }
    int b = cp437_high_byte_of(char32_t(code));
    return b < 0 ? NO_KEY : b;
}

// A CSI sequence whose bytes after "ESC [" are params and final.
int32_t csi_key(const int* p, int count, uint8_t final) {
    const int first = count > 0 ? p[0] : 0;
    const int m = count > 1 ? p[1] : 1;
    int which = letter_key(final);
    if (which >= 0) return named(which, ctrl_modifier(m));
    if (final == '~' || final == '^') {
        if (first == 27 && count >= 3) return modified_character(p[2], p[1]);
        which = tilde_key(first);
        return which < 0 ? NO_KEY : named(which, final == '^' || ctrl_modifier(m));
    }
    if (final == 'u') return modified_character(first, m);
    if (final == 'Z') return 0x0F00;   // Shift+Tab
    return NO_KEY;
}

// An SS3 sequence "ESC O [digits] final".
int32_t ss3_key(int m, uint8_t final) {
    int which = letter_key(final);
    if (which >= 0) return named(which, ctrl_modifier(m));
    switch (final) {
        case 'a': return named(UP, true);
        case 'b': return named(DOWN, true);
        case 'c': return named(RIGHT, true);
        case 'd': return named(LEFT, true);
        case 'M': return 0x1C0D;   // keypad Enter
        case 'j': return ASCII_KEYS['*'];
        case 'k': return ASCII_KEYS['+'];
        case 'm': return ASCII_KEYS['-'];
        case 'n': return ASCII_KEYS['.'];
        case 'o': return ASCII_KEYS['/'];
        case 'X': return ASCII_KEYS['='];
        default:
            if (final >= 'p' && final <= 'y') return ASCII_KEYS['0' + (final - 'p')];
            return NO_KEY;
    }
}

DecodedKey decode_csi(const uint8_t* s, size_t n, bool final) {
    // s[0] is ESC, s[1] is '['.
    if (n < 3) return {final ? int(n) : 0, NO_KEY};
    if (s[2] == '[') {   // the Linux console's F1 to F5
        if (n < 4) return {final ? 3 : 0, NO_KEY};
        if (s[3] >= 'A' && s[3] <= 'E') return {4, named(F1 + (s[3] - 'A'), false)};
        return {4, NO_KEY};
    }
    int params[8] = {};
    int count = 0;
    size_t i = 2;
    for (; i < n; ++i) {
        const uint8_t c = s[i];
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (count <= 8 && params[count - 1] < 100000) params[count - 1] = params[count - 1] * 10 + (c - '0');
        } else if (c == ';' || c == ':') {
            if (count == 0) count = 1;
            ++count;
        } else if ((c < 0x3C || c > 0x3F) && (c < 0x20 || c > 0x2F)) {
            break;   // not a private marker or an intermediate: the final byte, or a break-off
        }
    }
    if (i >= n) return {final ? int(n) : 0, NO_KEY};
    const uint8_t last = s[i];
    const int used = int(i + 1);
    if (last < 0x40 || last > 0x7E) return {int(i), NO_KEY};   // broken off by a control byte
    return {used, csi_key(params, count > 8 ? 8 : count, last)};
}

DecodedKey decode_ss3(const uint8_t* s, size_t n, bool final) {
    size_t i = 2;
    int m = 1;
    if (i < n && s[i] >= '0' && s[i] <= '9') {
        m = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') m = m * 10 + (s[i++] - '0');
    }
    if (i >= n) return {final ? int(n) : 0, NO_KEY};
    return {int(i + 1), ss3_key(m, s[i])};
}

DecodedKey decode_escape(const uint8_t* s, size_t n, bool final) {
    if (n < 2) return {final ? 1 : 0, final ? 0x011B : NO_KEY};
    const uint8_t c = s[1];
    if (c == '[') return decode_csi(s, n, final);
    if (c == 'O') return decode_ss3(s, n, final);
    if (c == ESC) return {1, 0x011B};
    if (c >= '1' && c <= '9') return {2, named(F1 + (c - '1'), false)};
    if (c == '0') return {2, named(F10, false)};
    if (c >= 0x80) return {1, 0x011B};   // Escape, then a character of its own
    return {2, NO_KEY};                   // Alt with a key the PC gives no character for
}

DecodedKey decode_utf8_key(const uint8_t* s, size_t n, bool final) {
    int used;
    const int32_t code = decode_utf8(s, n, &used);
    if (code < 0) return {used == 0 && !final ? 0 : 1, NO_KEY};
    const int b = cp437_high_byte_of(char32_t(code));
    return {used, b < 0 ? NO_KEY : b};
}

// The terminal's bytes not yet decoded, and the key buffer.
struct Keyboard {
    uint8_t pending[256];
    size_t pending_count = 0;
    uint16_t keys[256];
    uint32_t head = 0, tail = 0;   // keys[head..tail) mod 256
    double last_look = -1;
} keyboard;

constexpr uint32_t KEY_BUFFER = 256;
constexpr int ESCAPE_WAIT_MS = 40;
constexpr double LOOK_INTERVAL = 0.005;

bool buffer_empty() { return keyboard.head == keyboard.tail; }

void store_key(uint16_t key) {
    if (keyboard.tail - keyboard.head >= KEY_BUFFER) return;   // a full buffer drops the key, as the PC's does
    keyboard.keys[keyboard.tail++ % KEY_BUFFER] = key;
}

// Decodes what the terminal has sent; a sequence begun but not finished stays pending.
void decode_pending(bool final) {
    size_t at = 0;
    while (at < keyboard.pending_count) {
        const uint8_t* s = keyboard.pending + at;
        const size_t n = keyboard.pending_count - at;
        const DecodedKey k = decode_terminal_key(s, n, final);
        if (k.used == 0) break;
        if (k.key >= 0) store_key(uint16_t(k.key));
        at += size_t(k.used);
    }
    for (size_t i = at; i < keyboard.pending_count; ++i) keyboard.pending[i - at] = keyboard.pending[i];
    keyboard.pending_count -= at;
}

// Reads what the terminal has, waiting at most timeout_ms (-1: until something comes). An
// unfinished sequence left at the end gets a short wait for its rest, then is taken as it is.
void pump_terminal(int timeout_ms) {
    const int got = terminal_read(keyboard.pending + keyboard.pending_count,
                                  sizeof keyboard.pending - keyboard.pending_count, timeout_ms);
    if (got > 0) keyboard.pending_count += size_t(got);
    decode_pending(false);
    while (keyboard.pending_count > 0) {
        const int more = terminal_read(keyboard.pending + keyboard.pending_count,
                                       sizeof keyboard.pending - keyboard.pending_count, ESCAPE_WAIT_MS);
        if (more > 0) {
            keyboard.pending_count += size_t(more);
            decode_pending(false);
        } else {
            decode_pending(true);
        }
    }
}

}  // namespace

DecodedKey decode_terminal_key(const uint8_t* s, size_t n, bool final) {
    if (n == 0) return {0, NO_KEY};
    if (s[0] == ESC) return decode_escape(s, n, final);
    if (s[0] < 0x80) return {1, ASCII_KEYS[s[0]]};
    return decode_utf8_key(s, n, final);
}

uint16_t bios_read_key() {
    for (;;) {
        if (!buffer_empty()) {
            if (keyboard_wait_hook) keyboard_wait_hook();
            return keyboard.keys[keyboard.head++ % KEY_BUFFER];
        }
        if (!terminal_is_open()) {
            if (keyboard_starved_hook) {
                keyboard_starved_hook();
                if (!buffer_empty()) continue;
            }
            if (keyboard_wait_hook) keyboard_wait_hook();
            ++keyboard_starved_reads;
            return 0x1C0D;
        }
        video_push_before_wait();
        pump_terminal(-1);
        keyboard.last_look = clock_seconds();
    }
}

bool bios_key_waiting() {
    if (!buffer_empty()) return true;
    if (!terminal_is_open()) return false;
    const double now = clock_seconds();
    if (now - keyboard.last_look < LOOK_INTERVAL && !terminal_has_events()) return false;
    keyboard.last_look = now;
    pump_terminal(0);
    return !buffer_empty();
}

void keyboard_push_key(uint16_t key) { store_key(key); }

void keyboard_clear() {
    keyboard.head = keyboard.tail = 0;
    keyboard.pending_count = 0;
    keyboard_starved_reads = 0;
}
