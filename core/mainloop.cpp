// The read-execute loop and the line executor.
//
// With VELL_SPACE_CHECK set in the environment (the language tests set it), every line that
// changes no long-lived owner must leave bytes_in_use where it found it; a line that does not
// is reported on the standard error.
#include "core/mainloop.h"

#include <cstdio>
#include <cstdlib>

#include "core/arrays.h"
#include "core/debug.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/parser.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "display/results.h"
#include "edition16/redirect.h"
#include "platform/console.h"

void execute_and_display(Array* line) {
    Array* words = tokenize(line);
    if (!words) return;
    Array* z = parse_sentence(words);
    if (z && !assignment_flag) display_value(z);
}

void read_execute_loop() {
    const int32_t mark = temp_position();
    const bool space_check = std::getenv("VELL_SPACE_CHECK") != nullptr;
    const bool older_level = is_level_51a();
    for (int32_t line_number = 1; !debug_input_ended; ++line_number) {
        if (older_level && poll_session_request() != 0) {
            // A served request goes round again without reading a line.
            free_temps_to(mark);
            error_number = 0;
            continue;
        }
        if (!older_level) error_number = 0;
        const int64_t before = bytes_in_use;
        const uint32_t owners = owner_changes;
        Array* line = read_input_line(prompt);
        const bool refused = error_number != 0;
        if (!refused && !line) break;
        if (!refused) {
            if (older_level) bytes_peak = bytes_in_use;
            execute_and_display(line);
        }
        free_temps_to(mark);
        if (older_level) error_number = 0;
        if (space_check && owners == owner_changes && bytes_in_use != before) {
            flush_output();
            std::fprintf(stderr, "space check: line %d left %lld bytes in use\n", line_number,
                         static_cast<long long>(bytes_in_use - before));
        }
        if (console_output_failed()) break;
    }
}
