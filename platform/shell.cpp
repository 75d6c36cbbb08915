// Host commands through /bin/sh -c, started by posix_spawn.
//
// Invariant: a captured command's output is read while the command runs, so a command that writes
// more than a pipe holds is never stalled, and no further than its caller accepts; the pipe's read
// end is close-on-exec and its write end exists in the child only as the standard output.
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

constexpr const char* SHELL_PATH = "/bin/sh";

// Every signal to its default action and an empty mask: an ignored signal would stay ignored
// across exec, and the interpreter ignores the interrupt key and a closed pipe.
bool set_default_signals(posix_spawnattr_t* attr) {
    sigset_t all, none;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    return posix_spawnattr_init(attr) == 0 &&
           posix_spawnattr_setsigdefault(attr, &all) == 0 &&
           posix_spawnattr_setsigmask(attr, &none) == 0 &&
           posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
}

// The child's pid, or -1. output_fd >= 0 becomes the child's standard output.
pid_t spawn_shell(const char* command, int output_fd) {
    posix_spawnattr_t attr;
    if (!set_default_signals(&attr)) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output_fd >= 0) posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, SHELL_PATH, &actions, &attr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// The exit status of the child: its exit code, 128 + the signal that ended it, -1 when lost.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

constexpr size_t READ_CHUNK = size_t(64) << 10;

enum class ReadEnd { DONE, FAILED, REFUSED };

// Reads a descriptor to its end into a growing buffer, asking accept before the bytes held pass
// what it has already allowed; stops at its first refusal, with out->length the refused length.
ReadEnd read_all(int fd, ShellOutput* out, bool (*accept)(size_t length)) {
    size_t capacity = 0;
    size_t allowed = 0;
    for (;;) {
        if (capacity - out->length < READ_CHUNK) {
            const size_t grown = capacity ? 2 * capacity : 4 * READ_CHUNK;
            char* bigger = static_cast<char*>(std::realloc(out->bytes, grown));
            if (!bigger) return ReadEnd::FAILED;
            out->bytes = bigger;
            capacity = grown;
        }
        const ssize_t k = ::read(fd, out->bytes + out->length, capacity - out->length);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return ReadEnd::FAILED;
        if (k == 0) return ReadEnd::DONE;
        out->length += size_t(k);
        if (out->length > allowed) {
            // Room for twice as much spares most of the questions; near the end, exactly this.
            if (accept(2 * out->length)) {
                allowed = 2 * out->length;
            } else if (accept(out->length)) {
                allowed = out->length;
            } else {
                return ReadEnd::REFUSED;
            }
        }
    }
}

}  // namespace

int shell_run(const char* command) {
    const pid_t pid = spawn_shell(command, -1);
    return pid < 0 ? -1 : wait_for(pid);
}

int shell_run_captured(const char* command, ShellOutput* out, bool (*accept)(size_t length)) {
    *out = {nullptr, 0};
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    const pid_t pid = spawn_shell(command, ends[1]);
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return -1;
    }
    const ReadEnd end = read_all(ends[0], out, accept);
    // A command whose output is refused is ended; what it started dies of the closed pipe at
    // its next write.
    if (end == ReadEnd::REFUSED) kill(pid, SIGKILL);
    ::close(ends[0]);
    const int status = wait_for(pid);
    if (end == ReadEnd::REFUSED) {
        const size_t refused = out->length;
        shell_output_free(out);
        out->length = refused;
        return SHELL_OUTPUT_REFUSED;
    }
    if (status != 0 || end != ReadEnd::DONE) {
        shell_output_free(out);
        return status != 0 ? status : -1;
    }
    return 0;
}

void shell_output_free(ShellOutput* out) {
    std::free(out->bytes);
    *out = {nullptr, 0};
}
