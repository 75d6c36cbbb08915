// The execution stack: a frame for each sentence, definition line, script line, debug suspension
// and call into another namespace, newest first; written below an error's message.
//
// A frame is an integer list made as an ordinary temporary: item 0 refers to the next older frame,
// item 1 is the kind, the rest depend on the kind.
#pragma once

#include <cstdint>

#include "core/arrays.h"
#include "core/forward.h"

enum FrameKind : int32_t {
    FRAME_SENTENCE = 1,     // 2 word count n, 3 slot being executed, 6.. the words, then positions
    FRAME_DEFINITION = 2,   // 2 line index, 3 valence (1 monad), 4 the definition's name
    FRAME_SCRIPT = 3,       // 2 line number
    FRAME_ERROR = 4,        // 2 the suspended error
    FRAME_NAMESPACE = 5,    // 4 the global table before the call, 5 the name
};

extern Array* exec_stack_top;
// Whether the last word written was a number or a name, so that the next needs a blank.
extern uint8_t needs_blank;

[[nodiscard]] inline int32_t* frame_items(Array* frame) { return atoms<int32_t>(frame); }
// The position array of a sentence frame: for each parser slot, the sentence position of the
// word whose value it holds.
[[nodiscard]] inline int32_t* sentence_positions(Array* frame) {
    return frame_items(frame) + 6 + frame_items(frame)[2];
}

// Pushes a sentence frame for the n words of a token list (marks included); null on failure.
[[nodiscard]] Array* push_sentence_frame(const Ref* words, int32_t n);
// Pushes a six-item frame of the kind, items 2 to 5 left 0 for the caller; null on failure.
[[nodiscard]] Array* push_frame(int32_t kind);
// When the stack becomes empty, errors are shown again and a requested debug mode takes effect.
void pop_frame();

// The prefix of every error line: a NUL to the log, then the vertical box-drawing character.
void print_error_prefix();
void print_frame(Array* frame);
void print_stack(Array* frame);
// From the frame down, stopping after the first definition or script frame and before any error
// frame.
void print_stack_to_definition(Array* frame);
void print_word(Array* word);
void print_primitive(uint8_t id);
