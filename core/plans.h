// Sentence plans: a definition line that a loop runs again and again, made of local names,
// constants, parentheses, a few primitive verbs on nouns and a local assignment, is parsed once
// into the steps the parser takes on it (the holds of names, the verb calls, the assignment) in
// the parser's order; later runs take the steps without the parser's stack.
//
// Invariant: a run of a plan makes the parser's every counted block and TempStack entry, in the
// same order: the copy of the words and the sentence frame as stand-ins, the holds, the verbs'
// own blocks and the keep of the result. The space counters and the stack's positions are
// those of the parse. A plan only runs where none of its verbs can fail on the values at hand
// (a break aside), so that no error needs the sentence frame to show it.
#pragma once

#include <cstdint>

#include "core/forward.h"

constexpr int32_t PLAN_STEPS = 24;
constexpr int32_t PLAN_WORDS = 40;

enum PlanOp : uint8_t { PLAN_HOLD, PLAN_MONAD, PLAN_DYAD, PLAN_ASSIGN };

// Operands are registers: word k of the line is register k; the value of step s is register
// PLAN_WORDS + s.
struct PlanStep {
    PlanOp op;
    uint8_t kind;        // the verb's kind of arguments (PlanVerb of plans.cpp)
    uint8_t x, y, verb;  // registers (for an assignment, x is the register of the value it
                         // assigns, through any assignment); a hold uses none
    uint8_t atomic_id;   // the atomic dyad's id of an arithmetic verb with a one-atom path, or 0
    int32_t slot;        // the local slot of a held or assigned name
};

// What one run of a plan did to the space counters, for the values it met (their types, shapes
// and the atoms that chose a path: the key, a word for each step) from one index of the stack's
// block.
struct SpaceRecord {
    bool valid = false;
    int32_t temp_index = 0;
    int64_t allocated = 0, peak_above = 0, in_use = 0;
    uint64_t key[PLAN_STEPS];
};

struct SentencePlan {
    Array* table = nullptr;   // the local table whose slots the plan names
    int32_t step_count = 0;
    uint8_t result = 0;       // register of the sentence's value
    bool ends_assigned = false;
    bool direct_failed = false;   // a run by atoms once disagreed: never again
    bool direct_form = false;     // no verb reads an assignment's value; all assign the result
    uint8_t short_form = 0;       // a form with a short run by atoms (ShortForm of plans.cpp)
    uint8_t direct_result = 0;    // the register of the value the assignments assign
    int32_t assigned_slot = -1;   // the slot of the line's one assignment; -1 for none or several
    int64_t words_bytes = 0;      // the block size of the line's words
    PlanStep steps[PLAN_STEPS];
    SpaceRecord record;
};

// Makes the plan of a line's words for the running local table; false for a line outside the
// planned forms (it is then always parsed).
[[nodiscard]] bool make_sentence_plan(const Array* words, SentencePlan* plan);

// Runs a plan on the line's words: the sentence's value as parse_copy_of gives it (null with
// the error signalled), with *ran set; *ran false, and nothing done, when the values at hand
// are outside what the plan takes, so that the line is to be parsed.
[[nodiscard]] Array* run_sentence_plan(const Array* words, SentencePlan& plan, bool* ran);
