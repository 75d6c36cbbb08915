// Host commands: the POSIX shell /bin/sh stands for the PC's command interpreter.
//
// The child starts with every signal at its default action and none blocked, whatever the
// interpreter itself catches or ignores; it inherits only the standard streams, since every other
// descriptor of the interpreter is opened close-on-exec.
#pragma once

#include <cstddef>

// Bytes a command wrote to its standard output, in a buffer of the platform's own (not the
// workspace's); shell_output_free gives it back.
struct ShellOutput {
    char* bytes;
    size_t length;
};

// Runs a command line through the shell with the standard streams of the interpreter. The exit
// status: 0 for success, another number for failure, -1 when the shell could not be started.
int shell_run(const char* command);
// The same with the command's standard output captured through a pipe. On success *out holds the
// bytes (possibly none); otherwise it is empty. accept(n) says whether n bytes may be held: at its
// first refusal the command is ended and the result is SHELL_OUTPUT_REFUSED, with out->length the
// refused length and no bytes.
constexpr int SHELL_OUTPUT_REFUSED = -2;
int shell_run_captured(const char* command, ShellOutput* out, bool (*accept)(size_t length));
void shell_output_free(ShellOutput* out);
