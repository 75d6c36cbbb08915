// Host commands: a command line run through the command interpreter, its exit status checked.
//
// Whatever the interpreter has written is flushed before the command runs, so the command's own
// output follows it on the screen. The command line is the literal's text up to its first NUL.
#include "system/host.h"

#include <cstring>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/cells.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/startup.h"
#include "platform/shell.h"
#include "session/interface.h"

namespace {

bool is_command_text(const Array* y) { return y->type == T_LITERAL; }

// Output is read only while it can still become a literal list in the workspace.
bool fits_in_workspace(size_t length) {
    if (length > 2147483647) return false;
    const int64_t bytes = block_bytes(T_LITERAL, int64_t(length), 1);
    return bytes >= 0 && arena_has_spare(uint64_t(bytes));
}

}  // namespace

Array* host_command_output(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &host_command_output);
    if (!is_command_text(y)) return fail_with(ERR_DOMAIN);
    flush_output();
    ShellOutput out;
    const int status = shell_run_captured(atoms<char>(y), &out, &fits_in_workspace);
    if (status == SHELL_OUTPUT_REFUSED)
        return fail_with(out.length > 2147483647 ? ERR_LIMIT : ERR_WS_FULL);
    if (status != 0) return fail_with(ERR_INTERFACE);
    Array* z = make_literal_list(int64_t(out.length), out.bytes ? out.bytes : "");
    shell_output_free(&out);
    return z;
}

Array* host_command(Array* y, Array* self) {
    if (!y) return nullptr;
    if (y->rank > 1) return apply_monad_cells(y, self, 1, &host_command);
    if (!is_command_text(y)) return fail_with(ERR_DOMAIN);
    flush_output();
    // The session gives the terminal back to the command and repaints the screen afterwards.
    if (session_manager_active) session_leave_screen();
    const int status = shell_run(atoms<char>(y));
    if (session_manager_active) session_return_screen();
    return status == 0 ? empty_boolean_list : fail_with(ERR_INTERFACE);
}
