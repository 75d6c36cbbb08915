// Errors: the message table, signalling with the first-error rule, and the message lines.
#include "core/errors.h"

#include <cstring>

#include "core/arrays.h"
#include "core/debug.h"
#include "core/edition.h"
#include "core/execstack.h"
#include "core/lineio.h"
#include "core/make.h"

uint8_t error_number = 0;
uint8_t error_display_enabled = 1;
// While this is set, further errors are recorded but not displayed. pop_frame clears it when the
// execution stack becomes empty.
uint8_t error_shown = 0;
Array* error_messages = nullptr;

int edition_error_code(uint8_t e) { return e < ERROR_COUNT ? edition->error_codes[e] : 0; }

const char* error_message_text(uint8_t e) {
    int k = edition_error_code(e);
    // Code 0 must not reach the table, whose item 0 is never filled; an error the edition lacks
    // gives an empty text.
    if (!error_messages || k <= 0 || k >= error_messages->atom_count) return "";
    Array* text = box_item(error_messages, k);
    return text ? atoms<char>(text) : "";
}

bool init_error_messages() {
    Array* table = alloc_array(T_BOXED, edition->message_count, 1, nullptr);
    if (!table) return false;
    for (int k = 1; k < edition->message_count; ++k) {
        Array* text = make_literal_from_cstring(edition->messages[k]);
        if (!text) return false;
        set_box_item(table, k, text);
    }
    // Retained only after the loop has filled it, so that the deep retain covers the message texts
    // too.
    retain_deep(table);
    error_messages = table;
    return true;
}

void show_error_message() {
    output_enabled = 1;
    // A resume verb earlier in the same line may have cleared this; setting it again keeps the
    // suspension loop at its prompt after the failure.
    debug_suspended = 1;
    if (is_level_51a()) {
        if (log_file) log_write("", 1);
        write_string(error_message_text(error_number));
        write_char('\n');
        return;
    }
    if (debug_mode && !has_spare_memory()) {
        print_error_prefix();
        write_string("ws full (can not debug suspend)");
        write_char('\n');
        // With the mode off, suspend_on_error returns at once and show_error_stack prints the
        // whole stack.
        debug_mode = 0;
    }
    print_error_prefix();
    write_string(error_message_text(error_number));
    write_char('\n');
}

void show_error_stack() {
    if (is_level_51a()) return;
    if (debug_mode) {
        // error_shown stays 0 on this path, so errors in lines typed during the suspension are
        // displayed as well.
        print_stack_to_definition(exec_stack_top);
        return;
    }
    // With no frame the flag is left alone, since no pop_frame would follow to clear it and later
    // errors would stay hidden.
    if (exec_stack_top) {
        print_stack(exec_stack_top);
        error_shown = 1;
    }
}

void signal_error(ErrorNumber e) {
    if (error_number) return;
    error_number = e;
    // The number is already recorded here, which run_silently relies on to detect a failure while
    // the display is off.
    if (error_shown || !error_display_enabled) return;
    show_error_message();
    show_error_stack();
}

void signal_error_at(ErrorNumber e, const Array* text, int32_t position) {
    if (error_number) return;
    error_number = e;
    if (error_shown || !error_display_enabled) return;
    show_error_message();
    if (!is_level_51a()) {
        print_error_prefix();
        write_string("   ");
        const char* c = atoms<char>(text);
        for (int32_t i = 0; i < text->atom_count; ++i) write_char(c[i]);
        write_char('\n');
        // The position counts from 0, and -1 means no caret. Position 3 writes three blanks after
        // the same prefix and indent as the text line, which puts the caret under c[3].
        if (position != -1) {
            print_error_prefix();
            write_string("   ");
            for (int32_t i = 0; i < position; ++i) write_char(' ');
            write_string("^");
            write_char('\n');
        }
    }
    show_error_stack();
}
