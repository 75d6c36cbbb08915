// The PC text screen model: text memory, mode, font, cursor and tick count.
//
// Invariant: rows is 25, or 50 while the 8x8 font is loaded on a VGA; the cells beyond rows are
// kept but not shown.
#include "platform/pcscreen.h"

#include <cmath>
#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

uint8_t text_memory[TEXT_MEMORY_BYTES];
int32_t video_pushes = 0;

namespace {

struct Video {
    bool terminal = false;
    int headless_rows = 25;          // what a headless display can show
    uint16_t headless_ticks = 0;
    uint8_t mode = 3;
    bool small_font = false;
    uint16_t cursor_shape = 0x0607;
    int cursor_row = 0, cursor_column = 0;
    bool repaint = true;
} video;

int display_rows() { return video.terminal ? terminal_rows() : video.headless_rows; }

int shown_rows() { return video.small_font ? 50 : 25; }

void paint() {
    ++video_pushes;
    if (!video.terminal) {
        video.repaint = false;
        return;
    }
    // A cursor shape with bit 13 set shows no cursor: the terminal's is put off the screen.
    const int row = video.cursor_shape & 0x2000 ? shown_rows() + 1 : video.cursor_row;
    terminal_paint(text_memory, shown_rows(), row, video.cursor_column, video.repaint);
    video.repaint = false;
}

}  // namespace

uint8_t video_current_mode(int* columns) {
    *columns = SCREEN_COLUMNS;
    return video.mode;
}

void video_set_mode(uint8_t mode) {
    video.mode = mode;
    video.small_font = false;
    for (int i = 0; i < TEXT_MEMORY_BYTES; i += 2) {
        text_memory[i] = ' ';
        text_memory[i + 1] = 0x07;
    }
    video.repaint = true;
}

void video_load_small_font() {
    if (!video_is_vga()) return;
    video.small_font = true;
    video.repaint = true;
}

int video_font_rows() { return shown_rows(); }

bool video_is_vga() { return video.small_font || display_rows() >= 50; }

void video_set_cursor_shape(uint16_t shape) { video.cursor_shape = shape; }

uint16_t video_cursor_shape() { return video.cursor_shape; }

void video_set_cursor(int row, int column) {
    video.cursor_row = row;
    video.cursor_column = column;
}

void video_get_cursor(int* row, int* column) {
    *row = video.cursor_row;
    *column = video.cursor_column;
}

void video_push() {
    if (video.terminal && (bios_key_waiting() || terminal_input_pending())) return;
    if (!video.terminal && bios_key_waiting()) return;
    paint();
}

void video_push_before_wait() { paint(); }

void video_repaint_all() { video.repaint = true; }

void video_service() {
    if (video.terminal && terminal_has_events()) paint();
}

uint16_t bios_tick_word() {
    if (!video.terminal) return video.headless_ticks;
    return uint16_t(int64_t(std::floor(clock_seconds() * 18.2065)) & 0xFFFF);
}

void pc_model_headless(int rows) {
    video = Video{};
    video.headless_rows = rows;
}

void headless_set_ticks(uint16_t ticks) { video.headless_ticks = ticks; }

bool pc_model_terminal() {
    if (!terminal_open()) return false;
    video = Video{};
    video.terminal = true;
    return true;
}
