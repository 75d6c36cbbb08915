// The PC keyboard on a terminal: the bytes a terminal sends are decoded into BIOS key words
// (character in the low byte, scan code in the high byte; an extended key has character 0) and
// kept in a key buffer that the BIOS keyboard services read.
//
// Invariant: no key word 0000h is ever produced (that is the PC's Ctrl+Break); Ctrl+@ is 0300h.
// Ctrl-\ never reaches the decoder: the terminal turns it into the quit signal (Ctrl+Break).
#pragma once

#include <cstddef>
#include <cstdint>

// One decoded key: the bytes it used (0 when a longer sequence has only begun) and its key
// word, or -1 when the bytes stand for no key (an unknown sequence, a character outside the
// code page), which are then dropped whole.
struct DecodedKey {
    int used;
    int32_t key;
};

// Decodes the key at the front of bytes[0..n). When final is set no more bytes are coming soon,
// so a sequence cut short is taken as it stands (a lone Escape is the Escape key).
DecodedKey decode_terminal_key(const uint8_t* bytes, size_t n, bool final);

// INT 16h function 00h: the next key word, waiting for one; the screen is painted first.
// Headless, an empty buffer gives Enter (1C0Dh) so that a driven session never hangs.
uint16_t bios_read_key();
// INT 16h function 01h: whether a key waits (it is left in the buffer). Cheap: it looks at the
// terminal at most every few milliseconds.
bool bios_key_waiting();

// The headless model's side of the keyboard: keys put straight into the buffer.
void keyboard_push_key(uint16_t key);
void keyboard_clear();
// Called each time bios_read_key is about to hand out a key, with the screen as the user sees
// it then; null when not wanted.
extern void (*keyboard_wait_hook)();
// Called headless when a key is asked for and the buffer is empty; it may push keys, which are
// then handed out in place of Enter. Null when not wanted.
extern void (*keyboard_starved_hook)();
// Enter keys handed out by bios_read_key headless because the buffer was empty.
extern int32_t keyboard_starved_reads;
