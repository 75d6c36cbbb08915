// Start-up in its fixed order: script name, start time, session flag, switches, session buffers,
// symbol tables, constants, tolerances, messages, banner, start-up script.
#include "core/startup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/convert.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/mainloop.h"
#include "core/make.h"
#include "core/names.h"
#include "edition16/redirect.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/stack.h"
#include "session/interface.h"
#include "system/scripts.h"

// Brings the interpreter from process entry to its read loop. run_edition picks the edition, opens
// the workspace and moves to a large stack; interpreter_main then runs initialise, which fills the
// shared constants below, and enters the loop only if that succeeded. The globals here stay null
// or at their defaults until then, so code that reads the constants must run after make_constants.
char startup_script[256] = "profile.vls";
double session_start_time = 0;

Array* alphabet = nullptr;
Array* empty_boolean_list = nullptr;
Array* empty_literal_list = nullptr;
Array* boolean_zero = nullptr;
Array* boolean_one = nullptr;
Array* minus_char = nullptr;
Array* newline_char = nullptr;
Array* imaginary_unit = nullptr;
Array* boxed_empty = nullptr;
Array* integer_minus_one = nullptr;
Array* integer_two = nullptr;
Array* the_mark = nullptr;
Array* float_pi = nullptr;
Array* empty_table = nullptr;
Array* float_infinity = nullptr;

namespace {

// A start-up that cannot go on says why on the standard error; the program then ends with 1.
bool startup_failure(const char* why) {
    // Pending output is flushed first, so that it comes out ahead of the message on the other
    // stream.
    flush_output();
    std::fprintf(stderr, "%s: %s\n", edition->program, why);
    return false;
}

// Passes null through untouched, so a caller can wrap an allocation in it and test the result
// once.
Array* permanent(Array* a) {
    if (a) a->use_count = PERMANENT_USE_COUNT;
    return a;
}

double from_bits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Stops at the first allocation that fails, leaving the later constants null; the caller then
// gives up the whole start-up.
bool make_constants() {
    Array* a = alloc_array(T_LITERAL, 256, 1, nullptr);
    if (!a) return false;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int i = 0; i < 256; ++i) atoms<uint8_t>(a)[i] = uint8_t(i);
    alphabet = permanent(a);
    if (!(empty_boolean_list = permanent(alloc_array(T_BOOLEAN, 0, 1, nullptr)))) return false;
    if (!(empty_literal_list = permanent(alloc_array(T_LITERAL, 0, 1, nullptr)))) return false;
    if (!(boolean_zero = permanent(make_scalar(T_BOOLEAN, 0)))) return false;
    atoms<uint8_t>(boolean_zero)[0] = 0;
    if (!(boolean_one = permanent(alloc_array(T_BOOLEAN, 1, 0, nullptr)))) return false;
    atoms<uint8_t>(boolean_one)[0] = 1;
    if (!(minus_char = permanent(make_literal_scalar('-')))) return false;
    if (!(newline_char = permanent(make_literal_scalar('\n')))) return false;
    if (!(imaginary_unit = permanent(alloc_array(T_COMPLEX, 1, 0, nullptr)))) return false;
    // A complex atom is two doubles, real part first, so this pair is 0 + 1i.
    atoms<double>(imaginary_unit)[0] = 0.0;
    atoms<double>(imaginary_unit)[1] = 1.0;
    // The box refers to empty_boolean_list, which therefore has to be made earlier.
    if (!(boxed_empty = permanent(make_scalar(T_BOXED, ref_of(empty_boolean_list))))) return false;
    if (!(integer_minus_one = permanent(make_integer_scalar(-1)))) return false;
    if (!(integer_two = permanent(make_integer_scalar(2)))) return false;
    if (!(the_mark = permanent(make_scalar(T_MARK, 0)))) return false;
    // The bit pattern of the double nearest to pi, 3.141592653589793, given exactly rather than
    // through a decimal conversion.
    if (!(float_pi = permanent(make_floating_scalar(from_bits(0x400921FB54442D18ull))))) return false;
    const int32_t empty_shape[2] = {0, 0};
    if (!(empty_table = alloc_array(T_BOOLEAN, 0, 2, empty_shape))) return false;
    return true;
}

bool init_tolerances_and_infinity() {
    // Forty-four halvings of 1 give 2 to the power -44, about 5.7e-14, with no rounding because
    // each halving is exact in binary.
    double t = 1.0;
    for (int i = 0; i < 44; ++i) t /= 2;
    comparison_tolerance = t;
    default_tolerance = t;
    infinity_double = from_bits(0x7FF0000000000000ull);
    // A quiet NaN with its sign bit set; the line above has the same full exponent with a zero
    // fraction, which is infinity.
    indeterminate_double = from_bits(0xFFF8000000000000ull);
    return (float_infinity = permanent(make_floating_scalar(infinity_double))) != nullptr;
}

// Failure here is not fatal: if a buffer or session_init fails, the session flag is cleared and
// the program goes on with the plain break handlers, as it does when no session was wanted.
void init_session_buffers() {
    if (session_manager_active) {
        const int32_t sizes[4] = {SESSION_LOG_BYTES, SESSION_INPUT_BYTES, SESSION_SMALL_BYTES,
                                  SESSION_EDITOR_BYTES};
        SessionBuffer made[4];
        bool ok = true;
        for (int i = 0; i < 4; ++i) {
            // 15 spare atoms let the address be rounded up to 16; atoms start aligned already.
            Array* a = alloc_array(T_LITERAL, sizes[i] + 15, 1, nullptr);
            if (!a) {
                ok = false;
                break;
            }
            // The recorded size leaves out the 15 spare atoms.
            made[i] = {atoms<char>(a), sizes[i]};
        }
        if (ok) {
            editor_text_buffer = made[3].address;
            if (session_init({made[0], made[1], made[2], made[3]})) return;
        }
        session_manager_active = 0;
    }
    session_install_break_handlers();
}

// The older level takes at most one argument: "/s", or anything not beginning with "/".
ErrorNumber check_older_level_arguments(int argc, char** argv) {
    // argc counts the program name too, so 2 means one argument.
    if (argc > 2) return ERR_LENGTH;
    if (argc == 2 && argv[1][0] == '/' && std::strncmp(argv[1], "/s", 2) != 0) return ERR_DOMAIN;
    return ERR_NONE;
}

void write_banner() {
    char banner[96];
    std::snprintf(banner, sizeof banner, "Vell, edition %s, language level %s", edition->program,
                  edition->level_text);
    write_string_logged(banner);
    write_string("\n\n");
}

}  // namespace

// An argument error of the older level is only remembered in refused and signalled after the
// message tables exist. A false result makes the process end with 1.
bool initialise(int argc, char** argv) {
    std::strcpy(startup_script, "profile.vls");
    session_start_time = clock_seconds();
    log_file = nullptr;
    const bool interactive = console_input_is_device();
    // The switch /s clears this flag but not interactive, so a console run with /s still shows the
    // banner.
    session_manager_active = interactive;
    bool silent_script = false;
    ErrorNumber refused = ERR_NONE;
    if (is_level_51a()) {
        refused = check_older_level_arguments(argc, argv);
        if (argc == 2 && std::strncmp(argv[1], "/s", 2) == 0) session_manager_active = 0;
    } else {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], "/s", 2) == 0) session_manager_active = 0;
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], "/n", 2) == 0) silent_script = true;
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == '/') continue;
            // A name of 255 characters still fits with its terminator; one of 256 is refused
            // before the copy. With several names the last one wins.
            if (std::strlen(argv[i]) >= sizeof startup_script)
                return startup_failure("the start-up script's name is longer than 255 characters");
            std::strcpy(startup_script, argv[i]);
        }
    }
    init_session_buffers();
    init_symbol_tables();
    if (!make_constants() || !init_tolerances_and_infinity() || !init_error_messages())
        return startup_failure("not enough memory to start");
    if (refused != ERR_NONE) {
        signal_error(refused);
        flush_output();
        return false;
    }
    if (interactive) {
        write_banner();
    } else {
        // Input from a pipe or file gets an empty prompt, which keeps prompts out of the output.
        prompt[0] = 0;
    }
    if (is_level_51a()) {
        post_startup_script_request();
        return true;
    }
    // Only a regular file is a start-up script: a pipe or a device is passed over as missing
    // rather than waited on.
    if (text_file_can_be_read(startup_script)) {
        // If the name or its box cannot be allocated, the script is skipped and start-up still
        // succeeds.
        Array* name = make_literal_from_cstring(startup_script);
        Array* boxed = name ? make_scalar(T_BOXED, ref_of(name)) : nullptr;
        if (boxed) (void)run_script_file(nullptr, boxed, !silent_script);
        // An error left by the script must not carry over into the first sentence of the loop.
        error_number = 0;
    }
    return true;
}

int interpreter_main(int argc, char** argv) {
    if (!initialise(argc, argv)) {
        flush_output();
        return 1;
    }
    read_execute_loop();
    exit_program();
}

int run_edition(const Edition& chosen, int argc, char** argv) {
    // Set before anything else, since failure messages, the level test and the primitive lookup
    // all read edition.
    edition = &chosen;
    if (!arena_open(0)) {
        std::fprintf(stderr, "%s: the workspace cannot be reserved\n", chosen.program);
        return 1;
    }
    // Test hook: VELL_ARENA_LIMIT caps the workspace at that many bytes (the random-sentence
    // test reaches "ws full" everywhere with it). Without the variable nothing changes.
    if (const char* cap = std::getenv("VELL_ARENA_LIMIT"))
        arena_set_limit(std::strtoull(cap, nullptr, 10));
    // The limit is in force before the first array is made, so start-up's own allocations count
    // against it.
    return run_on_large_stack(interpreter_main, argc, argv);
}
