// The parser: a token list executed by the rule table.
#pragma once

#include "core/forward.h"

// Set when the last reduction of the sentence just parsed was an assignment.
extern bool assignment_flag;

[[nodiscard]] Array* parse_sentence(Array* words);
