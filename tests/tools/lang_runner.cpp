// The language-test runner: feeds a file's input lines to the real program and compares what it
// writes, byte for byte, with the file's expected output.
//
// A test file is read line by line:
//   > text          an input line (the text and a line feed are sent); ">" alone sends an empty line
//   #> text         input bytes with escapes (\n \r \t \b \\ \xHH), no line feed added
//   #< text         expected output bytes with escapes, no line feed added
//   \text           an expected output line "text" (for lines that begin with >, # or \)
//   # ...           a comment
//   #! directive    program NAME | args A B ... | pty | status N | nospacecheck | timeout SECONDS
//                   file NAME ... #! end          a file made in the working directory first
//                   fifo NAME                     a named pipe made there first (no one writes to it)
//                   expect-file NAME ... #! end   a file the run must leave, compared byte for byte
//                   expect-stderr ... #! end      what the standard error must hold (else nothing)
//   anything else   an expected output line
// Text is UTF-8 standing for code page 437: every other character is turned into its byte.
// Each test runs in a fresh working directory with VELL_SPACE_CHECK set (unless nospacecheck);
// anything written to the standard error fails it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

// One shape serves three uses: a file made before the run, a file compared after it, and the
// expected standard error, which leaves name empty.
struct FileSpec {
    std::string name;
    std::string bytes;
};

// The defaults are what a test with no directives gets: the program vell on pipes, exit status 0
// expected, and 120 seconds to finish. Input and expected output are gathered as two separate
// streams, so the way their lines alternate in a test file helps the reader but is not checked.
struct TestFile {
    std::string program = "vell";
    std::vector<std::string> args;
    bool pty = false;
    bool space_check = true;
    int status = 0;
    int timeout = 120;
    std::string input;
    std::string expected;
    std::vector<FileSpec> files;
    std::vector<FileSpec> expected_files;
    std::vector<FileSpec> expected_stderr;   // at most one
    std::vector<std::string> fifos;
};

// Exit status 2 keeps a setup failure apart from the 1 that main returns for a failed test.
[[noreturn]] void fail_setup(const std::string& why) {
    std::fprintf(stderr, "lang_runner: %s\n", why.c_str());
    std::exit(2);
}

// UTF-8 text to code page 437 bytes.
std::string to_cp437(const std::string& text, int line) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        // ASCII bytes stand for themselves and skip the decoder.
        if (s[i] < 0x80) {
            out += char(s[i++]);
            continue;
        }
        int used;
        int32_t code = decode_utf8(s + i, n - i, &used);
        // A sequence that does not decode and a character with no code page 437 byte both end as
        // -1 and stop the run. For example é, the two bytes C3 A9, becomes the single byte 82.
        int b = code >= 0 ? cp437_high_byte_of(char32_t(code)) : -1;
        if (b < 0) fail_setup("line " + std::to_string(line) + ": a character outside code page 437");
        out += char(b);
        i += size_t(used);
    }
    return out;
}

// Callers convert the text with to_cp437 first, so a byte written as \x82 reaches the output as it
// is and is not taken for broken UTF-8. A backslash at the very end of the text stands for itself.
std::string unescape(const std::string& text, int line) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case '\\': out += '\\'; break;
        case 'x':
            // Here i is at the x, and both digits must lie inside the text. "\x1B" has size 4 and
            // i is 1, so 3 < 4 passes; "\x1" has size 3 and is refused.
            if (i + 2 >= text.size()) fail_setup("line " + std::to_string(line) + ": bad \\x escape");
            out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
            break;
        default:
            fail_setup("line " + std::to_string(line) + ": unknown escape \\" + c);
        }
    }
    return out;
}

// The order of the prefix tests matters: "#! ", "#> " and "#< " must be tried before the plain "#"
// that marks a comment, or directives and escaped bytes would be dropped as comments.
TestFile read_test(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail_setup("cannot read " + path);
    TestFile t;
    std::string line;
    int number = 0;
    // Points at the last element of one of the vectors in t while a block is open. It stays valid
    // because lines inside a block never reach the directives, so nothing is pushed onto those
    // vectors until the block has ended.
    FileSpec* block = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (block) {
            // The match is exact: with a trailing blank the line would be stored as content and
            // the block would stay open.
            if (line == "#! end") {
                block = nullptr;
            } else if (line.rfind("#< ", 0) == 0 || line == "#<") {
                // This form adds no line feed, which is how a block can describe a file whose last
                // line is unfinished.
                block->bytes += unescape(to_cp437(line.size() > 3 ? line.substr(3) : "", number), number);
            } else {
                block->bytes += to_cp437(line, number) + "\n";
            }
            continue;
        }
        if (line.rfind("#! ", 0) == 0) {
            // Words are split at white space, so a name or an argument cannot contain a blank. A
            // second args line adds to the list.
            std::istringstream words(line.substr(3));
            std::string key;
            words >> key;
            std::string value;
            if (key == "program") {
                words >> t.program;
            } else if (key == "args") {
                while (words >> value) t.args.push_back(value);
            } else if (key == "pty") {
                t.pty = true;
            } else if (key == "nospacecheck") {
                t.space_check = false;
            } else if (key == "status") {
                words >> t.status;
            } else if (key == "timeout") {
                words >> t.timeout;
            } else if (key == "fifo") {
                words >> value;
                t.fifos.push_back(value);
            } else if (key == "expect-stderr") {
                t.expected_stderr.push_back({"", ""});
                block = &t.expected_stderr.back();
            } else if (key == "file" || key == "expect-file") {
                words >> value;
                auto& list = key == "file" ? t.files : t.expected_files;
                list.push_back({value, ""});
                block = &list.back();
            } else {
                fail_setup(path + ":" + std::to_string(number) + ": unknown directive " + key);
            }
        } else if (line.rfind("#> ", 0) == 0 || line == "#>") {
            // Conversion comes before unescaping; the other way round, a byte made by \xHH would
            // be read as UTF-8.
            t.input += unescape(to_cp437(line.size() > 3 ? line.substr(3) : "", number), number);
        } else if (line.rfind("#< ", 0) == 0 || line == "#<") {
            t.expected += unescape(to_cp437(line.size() > 3 ? line.substr(3) : "", number), number);
        } else if (line.rfind("#", 0) == 0) {
        } else if (line.rfind("> ", 0) == 0 || line == ">") {
            // Both ">" and "> " come out as a lone line feed.
            t.input += to_cp437(line.size() > 2 ? line.substr(2) : "", number) + "\n";
        } else if (line.rfind("\\", 0) == 0) {
            t.expected += to_cp437(line.substr(1), number) + "\n";
        } else {
            // An empty line in the test file lands here too and expects an empty output line.
            t.expected += to_cp437(line, number) + "\n";
        }
    }
    // An unclosed block has swallowed the rest of the test, so going on would compare against too
    // little.
    if (block) fail_setup(path + ": a file block has no #! end");
    return t;
}

// The stream creates no directories, so a name with a path in it needs that directory to exist
// already.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) fail_setup("cannot write " + path);
}

// False means the file could not be opened, which lets main tell a missing file from a different
// one. An empty file gives true and an empty string.
bool read_file(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *bytes = s.str();
    return true;
}

// The status is the exit code, or 128 plus the signal number if a signal ended the program; -1
// stands until pump has collected it.
struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
    bool timed_out = false;
};

// Runs in the forked child. It leaves with _exit, since exit would flush stdio buffers and run
// exit handlers copied from the runner. A failed chdir or execv shows up in the parent as status
// 126 or 127.
[[noreturn]] void exec_program(const std::string& program, const TestFile& t, const char* dir) {
    if (chdir(dir) != 0) _exit(126);
    if (t.space_check) setenv("VELL_SPACE_CHECK", "1", 1);
    // The pointers borrow the strings of program and t, which outlive the execv call; the null at
    // the end is required by execv.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : t.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // An ignored signal stays ignored across exec, so a SIGPIPE ignored by whatever started the
    // runner would be passed on. The default is put back first.
    signal(SIGPIPE, SIG_DFL);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Moves bytes between the child and us until it has exited and its output has ended.
void pump(int in_fd, int out_fd, int err_fd, const std::string& input, RunResult& r, pid_t pid,
          int timeout, bool pty) {
    size_t sent = 0;
    // Whole seconds are compared with >, so the cut can come up to about a second after the stated
    // limit.
    const time_t deadline = time(nullptr) + timeout;
    // Closing at once lets the program read end of file from the start. On a terminal the
    // descriptor is also the output side and must stay open.
    if (in_fd >= 0 && input.empty() && !pty) {
        close(in_fd);
        in_fd = -1;
    }
    bool eof_sent = false;
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        // Closed descriptors get no slot in fds. The three indexes remember where the others went,
        // and -1 means not polled this round.
        int n = 0;
        int out_i = -1, err_i = -1, in_i = -1;
        if (out_fd >= 0) fds[out_i = n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[err_i = n++] = {err_fd, POLLIN, 0};
        if (in_fd >= 0 && !pty) fds[in_i = n++] = {in_fd, POLLOUT, 0};
        // Once the end-of-file character is out, the terminal is no longer polled for writing; it
        // would nearly always be ready and turn the loop into a busy wait.
        if (pty && in_fd >= 0 && (sent < input.size() || !eof_sent)) fds[in_i = n++] = {in_fd, POLLOUT, 0};
        // The one-second limit makes the deadline get checked even when the program is silent.
        int k = poll(fds, nfds_t(n), 1000);
        if (time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            r.timed_out = true;
            break;
        }
        if (k < 0 && errno == EINTR) continue;
        if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
            if (sent < input.size()) {
                // What a write accepts is added to sent, so a partial write continues from there
                // in the next round.
                size_t chunk = std::min<size_t>(input.size() - sent, pty ? 256 : 65536);
                ssize_t w = write(in_fd, input.data() + sent, chunk);
                if (w > 0) sent += size_t(w);
                if (w < 0 && errno != EAGAIN && errno != EINTR) sent = input.size();
            } else if (pty) {
                // The end of input on a terminal: the end-of-file character on an empty line.
                char eof = 4;
                if (write(in_fd, &eof, 1) == 1) eof_sent = true;
            }
            // Closing the pipe is what tells the program that its input has ended.
            if (!pty && sent >= input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        char buf[65536];
        for (int* fd : {&out_fd, &err_fd}) {
            int i = fd == &out_fd ? out_i : err_i;
            // A hang-up is read as well, because bytes may still be waiting in the pipe; the
            // stream counts as ended only when read says so.
            if (i < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = read(*fd, buf, sizeof buf);
            if (got > 0) {
                (fd == &out_fd ? r.out : r.err).append(buf, size_t(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                // On a terminal in_fd and out_fd are the same descriptor, so its close is left to
                // the end of the function. Linux reports the end of a terminal as a read error
                // rather than 0 bytes, which is why an error also ends the stream.
                if (*fd != in_fd) close(*fd);
                *fd = -1;
            }
        }
    }
    if (in_fd >= 0 && !pty) close(in_fd);
    if (pty && in_fd >= 0) close(in_fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal 11 becomes 128 + 11 = 139, so a test can expect it with "status 139".
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

RunResult run_piped(const std::string& program, const TestFile& t, const char* dir) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) fail_setup("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The copies at 0, 1 and 2 remain. Were the child to keep in[1], its own standard input
        // would never reach end of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        exec_program(program, t, dir);
    }
    // The parent drops the child's ends; while it held out[1] or err[1] open, pump would never see
    // those streams end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Being ready for writing promises room for some bytes, not for a whole chunk. A blocking
    // write could hang while the program itself waits for its full output pipe to be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    RunResult r;
    pump(in[1], out[0], err[0], t.input, r, pid, t.timeout, false);
    return r;
}

// Standard input and output go through the terminal, but standard error gets its own pipe so that
// it can be compared separately.
RunResult run_on_pty(const std::string& program, const TestFile& t, const char* dir) {
    int err[2];
    if (pipe(err)) fail_setup("pipe");
    termios mode{};
    // Starting from raw mode means no echo and no output processing: the input does not reappear
    // in the output, and a line feed is not turned into CR LF. Line editing and signals are then
    // switched back on.
    cfmakeraw(&mode);
    mode.c_lflag |= ICANON | ISIG;
    // A carriage return in the input reaches the program as a line feed.
    mode.c_iflag |= ICRNL;
    mode.c_cc[VEOF] = 4;
    // With ISIG on, the input byte \x1C raises SIGQUIT. The interrupt and erase characters stay 0,
    // which Linux treats as disabled, so bytes 3 and 8 arrive as data.
    mode.c_cc[VQUIT] = 0x1c;
    mode.c_cc[VMIN] = 1;
    winsize size{25, 80, 0, 0};
    int master;
    pid_t pid = forkpty(&master, nullptr, &mode, &size);
    if (pid < 0) fail_setup("forkpty");
    if (pid == 0) {
        // forkpty has put the terminal on descriptors 0, 1 and 2; this replaces the last one.
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        exec_program(program, t, dir);
    }
    close(err[1]);
    RunResult r;
    pump(master, master, err[0], t.input, r, pid, t.timeout, true);
    // What the terminal showed, in code page 437.
    std::string shown;
    const auto* s = reinterpret_cast<const unsigned char*>(r.out.data());
    for (size_t i = 0; i < r.out.size();) {
        int used;
        int32_t code = decode_utf8(s + i, r.out.size() - i, &used);
        // The expected text is already in code page 437, so C3 A9 must become 82 here to match.
        // ASCII, undecodable bytes and characters outside the code page take the other branch,
        // which copies one byte and tries again from the next.
        int b = code >= 0x80 ? cp437_high_byte_of(char32_t(code)) : -1;
        if (b >= 0) {
            shown += char(b);
            i += size_t(used);
        } else {
            shown += char(s[i++]);
        }
    }
    r.out = shown;
    return r;
}

// "a\nb" gives "a" and "b  (no line feed)". The mark makes a missing final line feed visible and
// keeps that line from matching a finished "b". An empty string gives no lines.
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < s.size()) {
        size_t nl = s.find('\n', from);
        if (nl == std::string::npos) {
            lines.push_back(s.substr(from) + "  (no line feed)");
            break;
        }
        lines.push_back(s.substr(from, nl - from));
        from = nl + 1;
    }
    return lines;
}

// Turns program bytes back into readable UTF-8, with control characters shown as \x0D and the
// like. The loop variable is unsigned so that bytes from 80 up can index the glyph table.
std::string printable(const std::string& line) {
    std::string out;
    for (unsigned char c : line) {
        if (c >= 0x80) {
            char u[4];
            out.append(u, size_t(encode_utf8(CP437_GLYPHS[c], u)));
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

void show_diff(const std::string& expected, const std::string& actual) {
    auto a = split_lines(expected), b = split_lines(actual);
    std::printf("--- expected\n+++ actual\n");
    size_t n = a.size(), m = b.size();
    // The table needs one cell per pair of lines. 2000 by 2000 lines still get a full diff; 2001
    // by 2000 is 4002000 pairs and reports just the first difference.
    if (n * m > 4000000) {
        size_t i = 0;
        while (i < n && i < m && a[i] == b[i]) ++i;
        std::printf("first difference at output line %zu\n", i + 1);
        if (i < n) std::printf("-%s\n", printable(a[i]).c_str());
        if (i < m) std::printf("+%s\n", printable(b[i]).c_str());
        return;
    }
    // l[i][j] is the length of the longest common run of lines, gaps allowed, between a from i on
    // and b from j on. The extra row and column of zeros stand for an exhausted side. Filling from
    // the end lets the walk below go forward.
    std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    size_t i = 0, j = 0;
    // Ties go to the actual side: for expected x, y and actual x, z it prints " x", "+z", "-y".
    // The test for i == n comes before the table is read, since row n + 1 does not exist.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            std::printf(" %s\n", printable(a[i]).c_str());
            ++i, ++j;
        } else if (j < m && (i == n || l[i][j + 1] >= l[i + 1][j])) {
            std::printf("+%s\n", printable(b[j++]).c_str());
        } else {
            std::printf("-%s\n", printable(a[i++]).c_str());
        }
    }
}

// A failure here is reported but does not change the test's result.
void remove_tree(const std::string& dir) {
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "lang_runner: cannot remove %s\n", dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string programs = ".";
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--programs") == 0 && i + 1 < argc) {
            programs = argv[++i];
        } else {
            path = argv[i];
        }
    }
    if (path.empty()) fail_setup("usage: lang_runner [--programs DIR] TEST.txt");
    // The test is parsed before the working directory is made, so a malformed one leaves nothing
    // behind.
    TestFile t = read_test(path);
    char program_path[4096];
    // The child changes directory before execv, so a relative program path would no longer lead to
    // the program.
    if (!realpath((programs + "/" + t.program).c_str(), program_path))
        fail_setup("no program " + programs + "/" + t.program);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vell-lang-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable, NUL-terminated
    // buffer.
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back(0);
    if (!mkdtemp(dir.data())) fail_setup("mkdtemp");
    for (const auto& f : t.files) write_file(std::string(dir.data()) + "/" + f.name, f.bytes);
    for (const auto& f : t.fifos)
        if (mkfifo((std::string(dir.data()) + "/" + f).c_str(), 0600) != 0) fail_setup("mkfifo " + f);

    RunResult r = t.pty ? run_on_pty(program_path, t, dir.data()) : run_piped(program_path, t, dir.data());

    // Later checks still run after one fails, so a single run reports every kind of difference. A
    // timeout normally brings a status mismatch too, as SIGKILL gives 128 + 9 = 137.
    bool ok = true;
    if (r.timed_out) {
        std::printf("the program did not finish within %d seconds\n", t.timeout);
        ok = false;
    }
    if (r.out != t.expected) {
        std::printf("standard output differs:\n");
        show_diff(t.expected, r.out);
        ok = false;
    }
    const std::string expected_err = t.expected_stderr.empty() ? "" : t.expected_stderr[0].bytes;
    if (r.err != expected_err) {
        std::printf("standard error differs:\n");
        show_diff(expected_err, r.err);
        ok = false;
    }
    if (r.status != t.status) {
        std::printf("exit status %d, expected %d\n", r.status, t.status);
        ok = false;
    }
    for (const auto& f : t.expected_files) {
        std::string got;
        if (!read_file(std::string(dir.data()) + "/" + f.name, &got)) {
            std::printf("the file %s was not made\n", f.name.c_str());
            ok = false;
        } else if (got != f.bytes) {
            std::printf("the file %s differs:\n", f.name.c_str());
            show_diff(f.bytes, got);
            ok = false;
        }
    }
    // Comes after the expected files have been read, since they live in this directory, and runs
    // for failed tests too.
    remove_tree(dir.data());
    return ok ? 0 : 1;
}
