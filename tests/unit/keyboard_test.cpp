// The terminal key decoder: every encoding of a key gives the PC's key word, and read_key turns
// key words into the session's characters and command codes.
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "session/keys.h"
#include "session/screen.h"

namespace {

// Runs byte strings through the terminal decoder and key words through read_key, and compares the
// outcomes with tables. The decoder answers with two numbers: the bytes it consumed, where 0 means
// that more bytes are needed, and the key word, where -1 means that the bytes were consumed but
// gave no key. The decoder tests keep no state between calls. The read_key test goes through the
// keyboard queue and the globals line_editing, editor_active and editor_abandoned, so it has to
// put them back before it ends.
struct Decoded {
    int used;
    int32_t key;
};

// With final true no more bytes will come, so an unfinished sequence must be settled now; with
// false the decoder may ask to wait. The length is passed separately, so a zero byte counts as
// input.
Decoded decode(const std::string& bytes, bool final = true) {
    const DecodedKey k = decode_terminal_key(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), final);
    return {k.used, k.key};
}

TEST(KeyDecoder, EveryEncodingOfAKey) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because the Ctrl+@ case is one zero byte, which a C
        // string would turn into empty input.
        std::string bytes;
        // Wider than the 16-bit key word, so that -1 can't be mistaken for a key.
        int32_t key;
    } cases[] = {
        {"Enter", "\r", 0x1C0D},
        {"Ctrl+J is Ctrl+Enter", "\n", 0x1C0A},
        {"Ctrl+Enter, xterm", "\x1b[27;5;13~", 0x1C0A},
        {"Ctrl+Enter, CSI u", "\x1b[13;5u", 0x1C0A},
        {"Backspace as DEL", "\x7f", 0x0E08},
        {"Backspace as BS", "\b", 0x0E08},
        {"Ctrl+K is Ctrl+Backspace", "\x0b", 0x0E7F},
        {"Ctrl+Backspace, CSI u", "\x1b[127;5u", 0x0E7F},
        {"Tab", "\t", 0x0F09},
        {"Shift+Tab", "\x1b[Z", 0x0F00},
        {"Ctrl+C", "\x03", 0x2E03},
        {"Ctrl+@ is not Ctrl+Break", std::string(1, '\0'), 0x0300},
        {"Ctrl+A", "\x01", 0x1E01},
        {"letter", "a", 0x1E61},
        {"capital", "A", 0x1E41},
        {"digit", "7", 0x0837},
        {"blank", " ", 0x3920},
        {"Escape alone", "\x1b", 0x011B},
        {"Up, CSI", "\x1b[A", 0x4800},
        {"Up, SS3", "\x1bOA", 0x4800},
        {"Down", "\x1b[B", 0x5000},
        {"Right", "\x1bOC", 0x4D00},
        {"Left", "\x1b[D", 0x4B00},
        {"Home, CSI H", "\x1b[H", 0x4700},
        {"Home, SS3 H", "\x1bOH", 0x4700},
        {"Home, CSI 1~", "\x1b[1~", 0x4700},
        {"Home, CSI 7~", "\x1b[7~", 0x4700},
        {"End, CSI F", "\x1b[F", 0x4F00},
        {"End, CSI 4~", "\x1b[4~", 0x4F00},
        {"End, CSI 8~", "\x1b[8~", 0x4F00},
        {"Ins", "\x1b[2~", 0x5200},
        {"Del", "\x1b[3~", 0x5300},
        {"PgUp", "\x1b[5~", 0x4900},
        {"PgDn", "\x1b[6~", 0x5100},
        {"F1, SS3", "\x1bOP", 0x3B00},
        {"F1, CSI 11~", "\x1b[11~", 0x3B00},
        {"F1, console", "\x1b[[A", 0x3B00},
        {"F5, console", "\x1b[[E", 0x3F00},
        {"F4", "\x1bOS", 0x3E00},
        {"F5", "\x1b[15~", 0x3F00},
        {"F6", "\x1b[17~", 0x4000},
        {"F10", "\x1b[21~", 0x4400},
        {"F12 is Ctrl+F1", "\x1b[24~", 0x5E00},
        {"Ctrl+F1", "\x1b[1;5P", 0x5E00},
        {"Ctrl+F1, tilde form", "\x1b[11;5~", 0x5E00},
        {"Alt+1 is F1", "\x1b" "1", 0x3B00},
        {"Alt+2 is F2", "\x1b" "2", 0x3C00},
        {"Alt+0 is F10", "\x1b" "0", 0x4400},
        {"Ctrl+Up", "\x1b[1;5A", 0x8D00},
        {"Ctrl+Down", "\x1b[1;5B", 0x9100},
        {"Ctrl+Right", "\x1b[1;5C", 0x7400},
        {"Ctrl+Left", "\x1b[1;5D", 0x7300},
        {"Ctrl+Home", "\x1b[1;5H", 0x7700},
        {"Ctrl+End", "\x1b[1;5F", 0x7500},
        {"Ctrl+PgUp", "\x1b[5;5~", 0x8400},
        {"Ctrl+PgDn", "\x1b[6;5~", 0x7600},
        {"Ctrl+Shift+Right", "\x1b[1;6C", 0x7400},
        {"Shift+Right is Right", "\x1b[1;2C", 0x4D00},
        {"Ctrl+Left, rxvt", "\x1bOd", 0x7300},
        {"Ctrl+PgUp, rxvt", "\x1b[5^", 0x8400},
        {"Ctrl+Right, SS3 with modifier", "\x1bO5C", 0x7400},
        {"keypad Enter", "\x1bOM", 0x1C0D},
        {"keypad digit", "\x1bOq", 0x0231},
        {"UTF-8 box corner", "\xe2\x94\x8c", 0xDA},
        {"UTF-8 accented letter", "\xc3\xa9", 0x82},
        {"UTF-8 Greek alpha", "\xce\xb1", 0xE0},
        {"character outside the code page", "\xe2\x82\xac", -1},
        {"code point of a control byte's glyph", "\xe2\x99\xa5", -1},
        {"broken UTF-8", "\xff", -1},
        {"unknown CSI", "\x1b[200~", -1},
        {"mouse-like CSI", "\x1b[<0;3;4M", -1},
        {"Alt with a letter", "\x1bx", -1},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.key, c.key) << c.name;
        // Input that gives no key must be consumed whole too: if fewer than the 6 bytes of ESC [ 2
        // 0 0 ~ were taken, the rest would turn up as typed characters.
        EXPECT_EQ(d.used, int(c.bytes.size())) << c.name;
    }
}

TEST(KeyDecoder, SplitSequencesWaitForTheirRest) {
    // Each part is the beginning of some longer encoding; the last is two bytes of a three-byte
    // UTF-8 character.
    for (const char* part : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x94"}) {
        EXPECT_EQ(decode(part, false).used, 0) << part;
        // Cut short for good: taken as it stands, never left pending.
        EXPECT_GT(decode(part, true).used, 0) << part;
    }
    // Once nothing can follow, a lone ESC is the Escape key, but a sequence cut after its
    // introducer is dropped as a whole: it gives neither Escape nor the characters "[1;5".
    EXPECT_EQ(decode("\x1b", true).key, 0x011B);
    EXPECT_EQ(decode("\x1b[1;5", true).key, -1);
}

TEST(KeyDecoder, OneKeyAtATime) {
    const Decoded d = decode("\x1b[Aabc", false);
    // The complete sequence ESC [ A is taken without waiting, although final is false, and "abc"
    // is left for later calls.
    EXPECT_EQ(d.used, 3);
    EXPECT_EQ(d.key, 0x4800);
    // A second ESC settles the first as the Escape key. Only one byte is used, so the next call
    // can still decode ESC [ A as Up.
    EXPECT_EQ(decode("\x1b\x1b[A", false).key, 0x011B);
    EXPECT_EQ(decode("\x1b\x1b[A", false).used, 1);
    // A control byte breaks off a sequence; it is a key of its own.
    EXPECT_EQ(decode("\x1b[1\r", false).used, 3);
}

TEST(ReadKey, KeyWordsBecomeCodes) {
    struct Case {
        uint16_t word;
        uint16_t result;
    } cases[] = {
        {0x1C0D, 0x4000}, {0x1C0A, 0x5400}, {0x0E08, 0x4200}, {0x0E7F, 0x4D00}, {0x0F09, 0xFF00},
        {0x011B, 0x1B00}, {0x0403, 0x2A00}, {0x3B00, 0x0400}, {0x3C00, 0x2C00}, {0x4400, 0x3400},
        {0x4800, 0x2400}, {0x5000, 0x2500}, {0x4B00, 0x4400}, {0x4D00, 0x4500}, {0x4700, 0x4600},
        {0x4F00, 0x4700}, {0x4900, 0x0300}, {0x5100, 0x0200}, {0x5200, 0x5300}, {0x5300, 0x4300},
        {0x5E00, 0x2B00}, {0x7300, 0x0900}, {0x7400, 0x0800}, {0x7500, 0x1700}, {0x7600, 0x0C00},
        {0x7700, 0x1600}, {0x8400, 0x0D00}, {0x8500, 0x0000}, {0x1E61, 0x1E61}, {0x00DA, 0x00DA},
    };
    // Words and results overlap, so a result must not be translated again: End's word 0x4F00
    // becomes 0x4700, which as a word is Home and becomes 0x4600. Characters such as 0x1E61 and
    // 0x00DA pass unchanged.
    for (const Case& c : cases) {
        keyboard_push_key(c.word);
        EXPECT_EQ(read_key(), c.result) << std::hex << c.word;
    }
    // Ctrl+Break's word is skipped; Ctrl+C depends on what is being edited.
    keyboard_push_key(0x0000);
    // Queued behind the zero word, so that read_key has a key to return after the skip.
    keyboard_push_key('x');
    EXPECT_EQ(read_key(), 'x');
    line_editing = true;
    keyboard_push_key(0x2E03);
    EXPECT_EQ(read_key(), 0x4100);
    line_editing = false;
    // In the editor the same word gives another code and also sets editor_abandoned, a side effect
    // that callers have to clear.
    editor_active = true;
    keyboard_push_key(0x2E03);
    EXPECT_EQ(read_key(), 0x8900);
    EXPECT_TRUE(editor_abandoned);
    // These globals outlive the test, and a flag left set would change what Ctrl+C means in later
    // ones.
    editor_active = editor_abandoned = false;
    keyboard_clear();
}

}  // namespace
