// The input line and the session commands: the prompt the core has just written is taken out of
// the log and becomes the editable start of the line; Enter hands the line to the core and puts
// it back into the log as one line. Every key that is not an editing key is a session command.
//
// Invariants: 0 <= input_cursor <= input_end <= input_limit <= INPUT_BUFFER_BYTES; the line
// starts at offset 0 of its buffer. No character is stored at or beyond input_limit.
#pragma once

#include <cstdint>

constexpr int32_t INPUT_BUFFER_BYTES = 224;

// The line request in progress: status 0 while editing, 8 when delivered, 4 when no line could
// be started; length is the greatest length on the way in and the bytes delivered (the NUL
// counted) on the way out.
struct SessionRequest {
    uint8_t code;
    uint8_t status;
    char* buffer;
    uint32_t length;
};

constexpr uint8_t REQUEST_READ_LINE = 8;
constexpr uint8_t REQUEST_EDITING = 0;
constexpr uint8_t REQUEST_DELIVERED = 8;
constexpr uint8_t REQUEST_REFUSED = 4;

struct InputLine {
    char* text;
    int32_t input_end;
    int32_t input_cursor;
    int32_t input_limit;
    bool replace_mode;
    // The text moved in from the log when editing began, kept to recognise an untouched prompt.
    char moved[INPUT_BUFFER_BYTES];
    int32_t moved_length;
};

extern InputLine input;
extern SessionRequest* current_request;
// The five bytes of the line that the core reports as "input interrupt".
extern const char INPUT_INTERRUPT_LINE[5];

void input_attach(char* buffer);
void input_clear();
void edit_input_line(SessionRequest* request);
void dispatch_session_command(uint8_t code);
