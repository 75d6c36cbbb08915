// The execution stack and the error stack display.
#include "core/execstack.h"

#include "core/lineio.h"
#include "display/boxes.h"

Array* exec_stack_top = nullptr;

void print_error_prefix() {
    if (log_file) log_write("", 1);
    write_char(static_cast<char>(box_chars[9]));
}

void print_stack(Array* frame) { (void)frame; }

void print_stack_to_definition(Array* frame) { (void)frame; }
