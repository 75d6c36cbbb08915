// The session's terminal: /dev/tty, curses, the PC colours and glyphs, and the way back.
//
// Invariant: while the terminal is open, either the session's modes are in force or a signal
// handler has just put the shell's back; the handlers use only the byte strings and modes made
// ready beforehand, never curses.
//
// Colours: PC colour n is curses colour [0,4,2,6,1,5,3,7][n & 7], plus 8 when bright; the
// attribute's high nibble is the background, its bit 7 a bright background. With only 8 colours
// a bright foreground is bold and a bright background is shown plain; without colours a light
// background is reverse video.
#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/codepage.h"

namespace {

constexpr int COLUMNS = 80;
constexpr int MAX_ROWS = 50;
constexpr short CURSES_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

enum class Palette : uint8_t { SIXTEEN, EIGHT, NONE };

struct Terminal {
    int fd = -1;
    std::FILE* file = nullptr;
    SCREEN* screen = nullptr;
    termios shell_modes{};
    termios session_modes{};
    int wake[2] = {-1, -1};
    Palette palette = Palette::NONE;
    bool pair_made[257] = {};
    wchar_t glyphs[256] = {};
    uint8_t shown[MAX_ROWS * COLUMNS * 2] = {};
    bool shown_valid = false;
    int shown_cursor = -2;   // curs_set state last given
    bool left = false;       // between terminal_leave and terminal_return
    void (*lost)() = nullptr;
    // For the signal handlers: what puts the terminal back, and what takes it again.
    char leave_bytes[256] = {};
    size_t leave_length = 0;
    char enter_bytes[128] = {};
    size_t enter_length = 0;
} tty;

std::atomic<bool> event_pending{false};

constexpr int FATAL_SIGNALS[] = {SIGHUP, SIGTERM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction earlier[sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]];

void write_raw(const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t k = ::write(tty.fd, bytes, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return;
        bytes += k;
        n -= size_t(k);
    }
}

void wake_reader() {
    const char b = 1;
    if (tty.wake[1] >= 0) {
        ssize_t k = ::write(tty.wake[1], &b, 1);
        (void)k;
    }
}

void append_capability(char* out, size_t* used, size_t room, const char* cap) {
    if (!cap || cap == reinterpret_cast<char*>(-1)) return;
    const size_t n = std::strlen(cap);
    if (*used + n >= room) return;
    std::memcpy(out + *used, cap, n);
    *used += n;
}

// The bytes that put the terminal back for the shell, for the current size.
void prepare_way_back() {
    tty.leave_length = 0;
    append_capability(tty.leave_bytes, &tty.leave_length, sizeof tty.leave_bytes, tigetstr("sgr0"));
    const char* cup = tigetstr("cup");
    if (cup && cup != reinterpret_cast<char*>(-1))
        append_capability(tty.leave_bytes, &tty.leave_length, sizeof tty.leave_bytes,
                          tiparm(cup, LINES - 1, 0));
    append_capability(tty.leave_bytes, &tty.leave_length, sizeof tty.leave_bytes, tigetstr("cnorm"));
    append_capability(tty.leave_bytes, &tty.leave_length, sizeof tty.leave_bytes, tigetstr("rmcup"));
    tty.enter_length = 0;
    append_capability(tty.enter_bytes, &tty.enter_length, sizeof tty.enter_bytes, tigetstr("smcup"));
}

void give_back_in_handler() {
    write_raw(tty.leave_bytes, tty.leave_length);
    tcsetattr(tty.fd, TCSADRAIN, &tty.shell_modes);
}

void on_fatal(int sig) {
    if (tty.fd >= 0 && !tty.left) give_back_in_handler();
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i)
        if (FATAL_SIGNALS[i] == sig) sigaction(sig, &earlier[i], nullptr);
    raise(sig);
}

// Suspended by the shell: the terminal goes back while the program is stopped.
void on_suspend(int) {
    const int saved = errno;
    if (!tty.left) give_back_in_handler();
    kill(getpid(), SIGSTOP);
    if (!tty.left) {
        tcsetattr(tty.fd, TCSADRAIN, &tty.session_modes);
        write_raw(tty.enter_bytes, tty.enter_length);
    }
    event_pending.store(true);
    wake_reader();
    errno = saved;
}

void on_resize(int) {
    const int saved = errno;
    event_pending.store(true);
    wake_reader();
    errno = saved;
}

void install_handler(int sig, void (*handler)(int), struct sigaction* old) {
    struct sigaction a {};
    a.sa_handler = handler;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESTART;
    sigaction(sig, &a, old);
}

// Leaves LC_NUMERIC alone ("C"): only the character type follows the environment, and it must be
// UTF-8 for the glyphs, since the terminal is taken to be a UTF-8 one.
void choose_character_locale() {
    std::setlocale(LC_CTYPE, "");
    const char* set = nl_langinfo(CODESET);
    if (!set || std::strcmp(set, "UTF-8") != 0) {
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
    }
    std::setlocale(LC_NUMERIC, "C");
}

void make_glyphs() {
    for (int b = 0; b < 256; ++b) {
        wchar_t g = wchar_t(CP437_GLYPHS[b]);
        if (b == 0xFF) g = L' ';
        if (wcwidth(g) != 1) g = b < 0x80 && b >= 0x20 ? wchar_t(b) : L'?';
        tty.glyphs[b] = g;
    }
}

void choose_palette() {
    tty.palette = Palette::NONE;
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 257) {
        tty.palette = Palette::SIXTEEN;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        tty.palette = Palette::EIGHT;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
}

void set_session_modes() {
    termios t = tty.shell_modes;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | IUCLC);
    t.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | IEXTEN);
    t.c_lflag |= ISIG | NOFLSH;
    t.c_cc[VINTR] = _POSIX_VDISABLE;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tty.session_modes = t;
    tcsetattr(tty.fd, TCSADRAIN, &t);
    def_prog_mode();
}

// The curses cell of one attribute and character.
void cell_of(uint8_t ch, uint8_t attr, cchar_t* cell) {
    const int fg = attr & 15, bg = attr >> 4;
    attr_t look = A_NORMAL;
    short pair = 0;
    switch (tty.palette) {
        case Palette::SIXTEEN:
            pair = short(attr + 1);
            if (!tty.pair_made[pair]) {
                init_pair(pair, short(CURSES_OF_PC[fg & 7] + (fg & 8)), short(CURSES_OF_PC[bg & 7] + (bg & 8)));
                tty.pair_made[pair] = true;
            }
            break;
        case Palette::EIGHT: {
            const int n = (bg & 7) * 8 + (fg & 7);
            pair = short(n == 7 ? 0 : n < 7 ? n + 1 : n);
            if (pair && !tty.pair_made[pair]) {
                init_pair(pair, CURSES_OF_PC[fg & 7], CURSES_OF_PC[bg & 7]);
                tty.pair_made[pair] = true;
            }
            if (fg & 8) look |= A_BOLD;
            break;
        }
        case Palette::NONE:
            if ((bg & 7) > (fg & 7)) look |= A_REVERSE;
            if (fg & 8) look |= A_BOLD;
            break;
    }
    const wchar_t text[2] = {tty.glyphs[ch], 0};
    setcchar(cell, text, look, pair, nullptr);
}

void take_new_size() {
    winsize w{};
    if (ioctl(tty.fd, TIOCGWINSZ, &w) == 0 && w.ws_row > 0 && w.ws_col > 0) resize_term(w.ws_row, w.ws_col);
    prepare_way_back();
}

void show_notice(int rows) {
    erase();
    char text[160];
    std::snprintf(text, sizeof text,
                  "Vell needs a terminal of at least %d columns and %d rows; this one has %d by %d. "
                  "Make it larger to go on.",
                  COLUMNS, rows, COLS, LINES);
    attrset(A_NORMAL);
    mvaddstr(0, 0, text);
    curs_set(0);
    tty.shown_cursor = 0;
    wnoutrefresh(stdscr);
    doupdate();
}

// Undoes a set-up that cannot go on: the terminal's file, the wake pipe and the resize handler
// are given back, and the standard streams serve instead.
bool abandon_terminal() {
    if (tty.file) {
        std::fclose(tty.file);
    } else if (tty.fd >= 0) {
        ::close(tty.fd);
    }
    tty.file = nullptr;
    tty.fd = -1;
    ::close(tty.wake[0]);
    ::close(tty.wake[1]);
    tty.wake[0] = tty.wake[1] = -1;
    signal(SIGWINCH, SIG_DFL);
    return false;
}

}  // namespace

bool terminal_open() {
    if (tty.screen) return true;
    const char* type = std::getenv("TERM");
    if (!type || !*type) return false;
    tty.fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty.fd < 0) return false;
    if (tcgetattr(tty.fd, &tty.shell_modes) != 0 || pipe(tty.wake) != 0) {
        ::close(tty.fd);
        tty.fd = -1;
        return false;
    }
    fcntl(tty.wake[0], F_SETFL, O_NONBLOCK);
    fcntl(tty.wake[1], F_SETFL, O_NONBLOCK);
    choose_character_locale();
    // Our own resize handler first, so that curses does not put one of its own in.
    install_handler(SIGWINCH, on_resize, nullptr);
    tty.file = fdopen(tty.fd, "r+");
    tty.screen = tty.file ? newterm(type, tty.file, tty.file) : nullptr;
    if (!tty.screen) return abandon_terminal();
    set_term(tty.screen);
    // A terminal that cannot place the cursor cannot show the screen: the standard streams serve.
    const char* cup = tigetstr("cup");
    if (!cup || cup == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(tty.screen);
        tty.screen = nullptr;
        tcsetattr(tty.fd, TCSADRAIN, &tty.shell_modes);
        return abandon_terminal();
    }
    nonl();
    noecho();
    raw();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    choose_palette();
    make_glyphs();
    set_session_modes();
    take_new_size();
    install_handler(SIGTSTP, on_suspend, nullptr);
    for (size_t i = 0; i < sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0]; ++i)
        install_handler(FATAL_SIGNALS[i], on_fatal, &earlier[i]);
    std::atexit(terminal_close);
    tty.shown_valid = false;
    return true;
}

bool terminal_is_open() { return tty.screen != nullptr; }

void terminal_close() {
    if (!tty.screen) return;
    if (!tty.left) {
        attrset(A_NORMAL);
        move(LINES - 1, 0);
        curs_set(1);
        wnoutrefresh(stdscr);
        doupdate();
        endwin();
    }
    tcsetattr(tty.fd, TCSADRAIN, &tty.shell_modes);
    signal(SIGTSTP, SIG_DFL);
    tty.screen = nullptr;
}

void terminal_leave() {
    if (!tty.screen || tty.left) return;
    def_prog_mode();
    endwin();
    tty.left = true;
}

void terminal_return() {
    if (!tty.screen || !tty.left) return;
    tty.left = false;
    reset_prog_mode();
    tcsetattr(tty.fd, TCSADRAIN, &tty.session_modes);
    clearok(curscr, TRUE);
    tty.shown_valid = false;
    event_pending.store(true);
}

void terminal_on_lost(void (*handler)()) { tty.lost = handler; }

int terminal_read(uint8_t* buffer, size_t max, int timeout_ms) {
    if (!tty.screen || max == 0) return 0;
    pollfd p[2] = {{tty.fd, POLLIN, 0}, {tty.wake[0], POLLIN, 0}};
    const int ready = poll(p, 2, timeout_ms);
    if (ready <= 0) return 0;
    if (p[1].revents & POLLIN) {
        char drain[64];
        while (::read(tty.wake[0], drain, sizeof drain) > 0) {
        }
    }
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    const ssize_t k = ::read(tty.fd, buffer, max);
    if (k > 0) return int(k);
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    if (tty.lost) tty.lost();
    return 0;
}

bool terminal_has_events() { return event_pending.load(std::memory_order_relaxed); }

bool terminal_input_pending() {
    if (!tty.screen) return false;
    pollfd p{tty.fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

int terminal_rows() { return tty.screen ? LINES : 0; }

void terminal_paint(const uint8_t* cells, int rows, int cursor_row, int cursor_column, bool full) {
    if (!tty.screen || tty.left) return;
    if (event_pending.exchange(false)) {
        take_new_size();
        full = true;
    }
    if (LINES < rows || COLS < COLUMNS) {
        show_notice(rows);
        tty.shown_valid = false;
        return;
    }
    if (full || !tty.shown_valid) {
        attrset(A_NORMAL);
        erase();
        clearok(curscr, TRUE);
        tty.shown_valid = false;
    }
    cchar_t cell;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            const int at = (r * COLUMNS + c) * 2;
            if (tty.shown_valid && cells[at] == tty.shown[at] && cells[at + 1] == tty.shown[at + 1])
                continue;
            cell_of(cells[at], cells[at + 1], &cell);
            mvwadd_wch(stdscr, r, c, &cell);
        }
    }
    std::memcpy(tty.shown, cells, size_t(rows) * COLUMNS * 2);
    // Rows the screen no longer has (after 50 lines became 25) were cleared by the full repaint.
    tty.shown_valid = true;
    const bool visible = cursor_row >= 0 && cursor_row < rows && cursor_column >= 0 && cursor_column < COLUMNS;
    if (visible) move(cursor_row, cursor_column);
    if (int(visible) != tty.shown_cursor) {
        curs_set(visible ? 1 : 0);
        tty.shown_cursor = visible;
    }
    wnoutrefresh(stdscr);
    doupdate();
}
